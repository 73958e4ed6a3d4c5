// The game creator: fills the desktop's logic game with the sub-level of the current stage (its
// game settings, graphics settings, way file and way-contour file), or continues the player's
// autosave instead, and starts the game.
#pragma once

#include "gui/desktop/game_desktop_host.hpp"
#include "logic/game_creator.hpp"

namespace tolva::orx::gui {

// The design-space scaling of a way's lengths, speeds and roll-out braking.
tolva::orx::logic::WaySettings scaled_way_settings(tolva::orx::logic::WaySettings settings, float factor);

class SimpleGameCreator : public tolva::orx::logic::GameCreator {
public:
    explicit SimpleGameCreator(GameDesktopHost& desktop) : desktop_(&desktop) {}

    // A new sub-level: the autosave when there is one that loads (it is removed either way),
    // otherwise a fresh game of the current stage, started. True when the autosave was continued.
    // A fresh game takes the player's carried values when they hold, else it begins with
    // `uncarried_score` (the score of a failed sub-level's start, when it is played again).
    bool start_game(tolva::orx::logic::Game& game, int uncarried_score = 0);

    // The part the autosave shares: callbacks, level pictures, level, colour and way settings.
    void build_level(tolva::orx::logic::GameAccess& access);

protected:
    // Everything of a fresh sub-level: build_level, then mission, platform, bonus chances and ways.
    void build(tolva::orx::logic::GameAccess& access) override;

private:
    void set_ways(tolva::orx::logic::GameAccess& access);

    GameDesktopHost* desktop_;
};

}  // namespace tolva::orx::gui
