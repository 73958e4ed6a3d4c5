// The pause screen.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class GamePauseScreen final : public BasicModalScreen {
public:
    explicit GamePauseScreen(ScreenSystem* system);
    ~GamePauseScreen() override;
};

extern const char* const kGamePauseNode;  // "menu/game-pause"

}  // namespace tolva::orx::gui
