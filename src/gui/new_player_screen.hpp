// The new player dialog.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class NewPlayerScreen final : public BasicModalScreen {
public:
    NewPlayerScreen(ScreenSystem* system, bool cancellable);
    ~NewPlayerScreen() override;
};

extern const char* const kNewPlayerNode;  // "menu/new-player"

}  // namespace tolva::orx::gui
