// The in-game menu.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class GameBreakScreen final : public BasicModalScreen {
public:
    explicit GameBreakScreen(ScreenSystem* system);
    ~GameBreakScreen() override;
};

extern const char* const kGameBreakNode;  // "menu/game-break"

}  // namespace tolva::orx::gui
