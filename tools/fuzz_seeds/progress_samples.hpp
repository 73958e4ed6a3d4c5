// Progress records for the seeds of the progress files: a played statistics record and campaign
// progress with every part filled, built through the game's own rules of change.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "base/streams/object_stream.hpp"

#include "core/campaign_player.hpp"
#include "core/level_result.hpp"
#include "core/statistics.hpp"

namespace zarvok_seeds {

inline tolva::orx::core::Statistics played_statistics(const std::string& player, std::uint32_t chains) {
    using tolva::orx::core::Stage;
    tolva::orx::core::Statistics s;
    s.set_coins_at_start(4);
    s.set_score_at_start(100);
    for (std::uint32_t i = 0; i < chains; ++i) s.add_chain();
    s.add_combo();
    s.add_word();
    s.add_life_expended();
    s.set_chain_max(chains);
    s.set_coins(11);
    s.set_score(2600);
    s.update_time(75.5f);
    s.set_stage(Stage(1, 2));
    s.set_player_name(player);
    return s;
}

// The player id is made at random when it is first asked for; seeds must come out the same on every
// run, so theirs is read in from the smallest stored form that holds one (version 3: no results, a
// dropped text, the help flag, the id).
inline void set_fixed_player_id(tolva::orx::core::CampaignPlayer& c) {
    std::stringbuf written(std::ios::out | std::ios::binary);
    {
        tolva::io::OStream out(&written);
        out.write_i32(3);
        out.write_i32(0);
        out.write_string("");
        out.write_bool(true);
        out.write_string("0123456789ABCDEF0123456789ABCDEF");
    }
    std::stringbuf stored(written.str(), std::ios::in | std::ios::binary);
    tolva::io::IStream in(&stored);
    c.read(in);
}

inline std::shared_ptr<tolva::orx::core::CampaignPlayer> played_campaign() {
    using namespace tolva::orx::core;
    auto c = std::make_shared<CampaignPlayer>();
    set_fixed_player_id(*c);
    c->set_result("S-alpha-0", std::make_shared<ScoreLevelResult>(1500, Stage(0, 1)));
    c->set_result("S-beta-0", std::make_shared<ScoreLevelResult>(-20, Stage(1, 0)));
    c->set_show_help(false);
    c->saved_score[0] = 700;
    c->saved_stage[0] = Stage(1, 2);
    c->sub_level_statistics[0] = played_statistics("Ann", 3);
    c->set_current_stage(Stage(2, 1));
    c->set_carry_valid(true);
    c->set_carry(tolva::orx::logic::GameStats{3, 9, 1500, {2, 5}});
    c->best_statistics = played_statistics("Ann", 6);
    c->statistics("S-alpha-0") = played_statistics("Ann", 2);
    c->add_medal_win({1, 2});
    c->add_medal_win({23, 0});
    c->medal_counters[0].add_catching_bonuses();
    c->medal_counters[0].add_quick_complete(1);
    c->medal_counters[1].clear_flags();
    c->raise_medal_best(23, 9);
    c->raise_best_session_time(2.5f);
    c->raise_quick_best(0, 4);
    c->mode = 1;
    c->set_current_stage(Stage(0, 3));
    c->saved_score[1] = 40;
    c->campaign_finished = true;
    return c;
}

}  // namespace zarvok_seeds
