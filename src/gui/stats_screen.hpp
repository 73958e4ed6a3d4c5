// The statistics of a sub-level or of the whole game.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class StatsScreen final : public BasicModalScreen {
public:
    explicit StatsScreen(ScreenSystem* system);
    ~StatsScreen() override;
};

extern const char* const kStatsNode;  // "menu/mission-complete"

}  // namespace tolva::orx::gui
