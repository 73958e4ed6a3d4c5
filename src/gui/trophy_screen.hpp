// The trophy room.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class TrophyScreen final : public BasicScreen {
public:
    explicit TrophyScreen(ScreenSystem* system);
    ~TrophyScreen() override;
};

extern const char* const kTrophyNode;  // "menu/trophy-room"

}  // namespace tolva::orx::gui
