// Seeds of saved games: the fuzz target's own sub-level saved after several stretches of random play.
#include <sstream>

#include "base/streams/object_stream.hpp"
#include "seeds.hpp"
#include "support/saved_game_level.hpp"

ZARVOK_SEEDS(saved_game) {
    for (const int ticks : {0, 200, 800}) {
        zarvok_fuzz::logic::Game game(7);
        zarvok_fuzz::build_saved_game_level(game);
        platform::CrtRandom dice(static_cast<std::uint32_t>(ticks) + 1);
        zarvok_fuzz::play_saved_game_level(game, ticks, dice);
        std::stringbuf buffer;
        tolva::io::OStream out(&buffer);
        out.write_header();
        game.save(out);
        seeds.add("after-" + std::to_string(ticks) + "-ticks.sav", buffer.str());
    }
}
