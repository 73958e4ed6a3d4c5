// The screen on which a sub-level is played.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class GameScreen final : public BasicScreen {
public:
    explicit GameScreen(ScreenSystem* system);
    ~GameScreen() override;
};

extern const char* const kGameNode;  // "menu/game"

}  // namespace tolva::orx::gui
