// The main menu.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class MainMenuScreen final : public BasicScreen {
public:
    explicit MainMenuScreen(ScreenSystem* system);
    ~MainMenuScreen() override;
};

extern const char* const kMainMenuNode;  // "menu/main"

}  // namespace tolva::orx::gui
