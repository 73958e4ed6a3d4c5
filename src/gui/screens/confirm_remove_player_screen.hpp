// The question asked before a player profile is deleted: the dialog shows the player's name; ok
// (or Enter) pops it and then reports to the opener, cancel (or Escape) only pops it.
#pragma once

#include <string>

#include "gui/flow/modal_screen_with_text.hpp"
#include "lyra/gui/string_spot.hpp"

namespace tolva::orx::gui {

class ConfirmRemovePlayerScreen final : public ConfirmationScreen {
public:
    ConfirmRemovePlayerScreen(ScreenSystem* system, const std::string& player_name);

    void draw(Lyra::Graphics* graphics) override;

    const lyra::StringSpot& name_line() const { return name_; }

private:
    lyra::StringSpot name_;
};

extern const char* const kConfirmRemovePlayerNode;  // "menu/confirm-remove-player"

}  // namespace tolva::orx::gui
