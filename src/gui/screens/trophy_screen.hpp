// The trophy room: a tile for every medal level the game awards with the times the current
// player earned it, and three tiles for the first three places of the best results.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/flow/screen_bases.hpp"
#include "lyra/config_value.hpp"

namespace tolva::lyra {
class ImageTextPushButton;
}

namespace tolva::orx::gui {

class TrophyRoomMedalControl;

extern const char* const kTrophyNode;  // "menu/trophy-room"

// A developer switch: the room shows every medal as earned.
extern tolva::lyra::ConfigValueReadOnly<bool> show_all_medals;

class TrophyScreen final : public BasicScreen {
public:
    // Reads the player's record and the best results once, here.
    explicit TrophyScreen(ScreenSystem* system);
    ~TrophyScreen() override;

    void on_escape() override;
    // The tiles stand still (a medal's picture is not advanced), the button marks its own looks and
    // a tooltip marks what it covered when it goes.
    bool draws_only_when_marked() const override { return true; }

    // 72 tiles: medals 0..22 by grade, then the three places of the best results (medal 23).
    const std::vector<std::shared_ptr<TrophyRoomMedalControl>>& tiles() const { return tiles_; }
    lyra::ImageTextPushButton* ok_button() const { return ok_button_.get(); }

private:
    std::unique_ptr<lyra::ImageTextPushButton> ok_button_;
    std::vector<std::shared_ptr<TrophyRoomMedalControl>> tiles_;
};

}  // namespace tolva::orx::gui
