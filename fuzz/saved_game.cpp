// links: zarvok_logic zarvok_base
// A saved game's body, loaded into the sub-level it was saved from as the in-game view loads the
// autosave. What loads is played on for a while and saved again, and that save must load: a save the
// game writes must always load, or the next autosave is lost.
#include <exception>
#include <sstream>

#include "base/streams/object_stream.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_game_level.hpp"

namespace {

std::string save_game(zarvok_fuzz::logic::Game& game) {
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    out.write_header();
    game.save(out);
    return buffer.str();
}

void load_game(zarvok_fuzz::logic::Game& game, const std::string& bytes) {
    std::stringbuf buffer(bytes);
    tolva::io::IStream in(&buffer);
    in.read_header();
    game.load(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::logic::Game game(1);
    zarvok_fuzz::build_saved_game_level(game);
    try {
        load_game(game, zarvok_fuzz::as_text(data, size));
    } catch (const std::exception&) {
        return 0;  // refused with a message, which the view shows
    }
    platform::CrtRandom dice(static_cast<std::uint32_t>(size));
    zarvok_fuzz::play_saved_game_level(game, 60, dice);
    std::string saved;
    try {
        saved = save_game(game);
    } catch (const std::exception& e) {
        zarvok_fuzz::fail(std::string("a loaded game played on cannot be saved: ") + e.what());
    }
    zarvok_fuzz::logic::Game reloaded(1);
    zarvok_fuzz::build_saved_game_level(reloaded);
    try {
        load_game(reloaded, saved);
    } catch (const std::exception& e) {
        zarvok_fuzz::fail(std::string("a game the game saved does not load: ") + e.what());
    }
    return 0;
}
