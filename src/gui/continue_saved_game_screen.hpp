// The question whether to continue the saved game.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class ContinueSavedGameScreen final : public BasicModalScreen {
public:
    explicit ContinueSavedGameScreen(ScreenSystem* system);
    ~ContinueSavedGameScreen() override;
};

extern const char* const kContinueSavedGameNode;  // "menu/continue-saved-game"

}  // namespace tolva::orx::gui
