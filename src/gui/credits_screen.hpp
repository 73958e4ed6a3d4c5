// The credits.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class CreditsScreen final : public BasicScreen {
public:
    explicit CreditsScreen(ScreenSystem* system);
    ~CreditsScreen() override;
};

extern const char* const kCreditsNode;  // "menu/credits"

}  // namespace tolva::orx::gui
