// The dialog after a lost sub-level.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class MissionFailedScreen final : public BasicModalScreen {
public:
    explicit MissionFailedScreen(ScreenSystem* system);
    ~MissionFailedScreen() override;
};

extern const char* const kMissionFailedNode;  // "menu/mission-failed"

}  // namespace tolva::orx::gui
