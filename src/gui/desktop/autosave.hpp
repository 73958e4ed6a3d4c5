// The autosave: the running game of a player written to one file per player and game mode, and
// read back when the player continues. A save replaces the old file whole or not at all.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "gui/desktop/game_creator.hpp"
#include "gui/medals/medals.hpp"

namespace tolva::orx::core {
class Session;
}  // namespace tolva::orx::core

namespace tolva::orx::gui {

// Out of a continue that the game's own data fails (the saved stage is not in the level catalogue,
// or the stage's data cannot be built): the saved game's bytes are not at fault, and it stays
// where it is, untouched.
class GameDataFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SavedGameRead { reads, damaged, data_failed };

// Whether the logged-on player's autosave of the current mode would continue: it is read whole,
// as a continue reads it, into a game and a medal strip of its own over a desktop that shows
// nothing, and the player's record stays untouched. Damaged without an autosave; with data_failed
// the failure's text is in *why.
SavedGameRead read_saved_game(tolva::orx::core::Session& session, std::string* why);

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
    // game, the strip and the desktop's renderers are empty. Where the game's data fails it, the
    // same, but GameDataFailure is thrown in place of the false.
    bool load(tolva::orx::logic::Game& game);

    // Test seam: called before each step of a save; throwing from it interrupts the save there.
    static void set_fault_for_tests(std::function<void(AutosaveStep)> fault);

private:
    GameDesktopHost* desktop_;
    SimpleGameCreator* creator_;
    MedalStrip* strip_;
};

}  // namespace tolva::orx::gui
