// The confirmation before a player is removed.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class ConfirmRemovePlayerScreen final : public BasicModalScreen {
public:
    ConfirmRemovePlayerScreen(ScreenSystem* system, const std::wstring& player_name);
    ~ConfirmRemovePlayerScreen() override;
};

extern const char* const kConfirmRemovePlayerNode;  // "menu/confirm-remove-player"

}  // namespace tolva::orx::gui
