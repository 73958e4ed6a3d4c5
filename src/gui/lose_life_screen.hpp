// The notice after a lost life.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class LoseLifeScreen final : public BasicModalScreen {
public:
    explicit LoseLifeScreen(ScreenSystem* system);
    ~LoseLifeScreen() override;
};

extern const char* const kLoseLifeNode;  // "menu/lose-life"

}  // namespace tolva::orx::gui
