// The player selection.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class SelectPlayerScreen final : public BasicModalScreen {
public:
    explicit SelectPlayerScreen(ScreenSystem* system);
    ~SelectPlayerScreen() override;
};

extern const char* const kSelectPlayerNode;  // "menu/select-player"

}  // namespace tolva::orx::gui
