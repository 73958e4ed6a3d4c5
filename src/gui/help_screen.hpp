// The help screen.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class HelpScreen final : public BasicScreen {
public:
    explicit HelpScreen(ScreenSystem* system);
    ~HelpScreen() override;
};

extern const char* const kHelpNode;  // "menu/help"

}  // namespace tolva::orx::gui
