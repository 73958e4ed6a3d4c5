// The autosave: the running game of a player written to one file per player and game mode, and
// read back when the player continues. A save replaces the old file whole or not at all.
#pragma once

#include <functional>
#include <string>

#include "gui/desktop/game_creator.hpp"
#include "gui/medals/medals.hpp"

namespace tolva::orx::core {
class Session;
}  // namespace tolva::orx::core

namespace tolva::orx::gui {

// Whether the logged-on player's autosave of the current mode would continue: it is read whole,
// as a continue reads it, into a game and a medal strip of its own over a desktop that shows
// nothing, and the player's record stays untouched. False without an autosave.
bool saved_game_reads_whole(tolva::orx::core::Session& session);

// The steps of a save, for tests that interrupt one.
enum class AutosaveStep { folder, serialise, open_temporary, write, commit };

class Autosave {
public:
    static constexpr std::uint8_t kFormat = 2;

    Autosave(GameDesktopHost& desktop, SimpleGameCreator& creator, MedalStrip& strip)
        : desktop_(&desktop), creator_(&creator), strip_(&strip) {}

    static std::string folder();
    std::string path();

    // Writes the file: stage, game and medal strip. Never throws; a failure is logged, the old
    // autosave stays as it was, and the player's saved-game summary changes only on success.
    bool save(tolva::orx::logic::Game& game);
    // Continues the player's autosave in `game`. False when there is none, it cannot be opened,
    // or it is damaged; after a failure past the header the player's stage is restored and the
    // game, the strip and the desktop's renderers are empty.
    bool load(tolva::orx::logic::Game& game);

    // Test seam: called before each step of a save; throwing from it interrupts the save there.
    static void set_fault_for_tests(std::function<void(AutosaveStep)> fault);

private:
    GameDesktopHost* desktop_;
    SimpleGameCreator* creator_;
    MedalStrip* strip_;
};

}  // namespace tolva::orx::gui
