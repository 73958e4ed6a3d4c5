// The choice between campaign and single game.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class SelectGameModeScreen final : public BasicModalScreen {
public:
    explicit SelectGameModeScreen(ScreenSystem* system);
    ~SelectGameModeScreen() override;
};

extern const char* const kSelectGameModeNode;  // "menu/select-gamemode"

}  // namespace tolva::orx::gui
