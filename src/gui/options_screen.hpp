// The options screen.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class OptionsScreen final : public BasicModalScreen {
public:
    explicit OptionsScreen(ScreenSystem* system);
    ~OptionsScreen() override;
};

extern const char* const kOptionsNode;  // "menu/options"

}  // namespace tolva::orx::gui
