// The sub-level that the saved-game fuzz target loads bodies into, and that its seeds are played on:
// two feeder ways with a jump, a contour round the playfield, every bonus kind enabled, so that saved
// bodies hold every kind of object the game stores. Header-only: the seed tool builds the same level.
#pragma once

#include <cstdint>
#include <memory>

#include "logic/game.hpp"
#include "logic/mission.hpp"
#include "lyra/config_store.hpp"
#include "platform/crt_random.hpp"

namespace zarvok_fuzz {

namespace logic = tolva::orx::logic;

inline void build_saved_game_level(logic::Game& game) {
    // The program reads its configuration before any game exists; the logic's tunables (ball radius,
    // speeds) come from there, so a game built without it would play with every tunable at 0.
    static const bool configuration_read = [] {
        tolva::lyra::app_config().read_all_values();
        return true;
    }();
    (void)configuration_read;
    game.clear();
    game.set_object_changed_callback([](logic::Obj*) {});
    game.set_cursor_callback([] { return logic::Point(300, 150); });
    logic::GameLevelSettings s;
    s.storage = 4;
    s.bonus_range = {2, 4};
    s.coin_range = {3, 6};
    s.num_coins_for_life = 3;
    s.time_block_shoot = 0.2f;
    s.desktop_lx = 800;
    s.desktop_ly = 600;
    game.set_level_settings(s);
    game.set_level_colors({1, 2, 3, 4});
    logic::WaySettings w;
    w.sequences_size = 16;
    w.sequences_uniformity = 3;
    w.sequences_dtime = 6;
    w.bonus_increment_for_seqs = 0.5f;
    w.path_roll_out = 60;
    w.path_for_next_sequence = 80;
    w.speed_roll_out = logic::Motion(90, 90, 300);
    w.roll_out_braking = -200;
    w.speed_roll_in = logic::Motion(0, 300, 400);
    w.speed_forward = logic::Motion(0, 35, 200);
    w.speed_backward = logic::Motion(0, 60, -200);
    w.speed_go_back = logic::Motion(0, 70, -250);
    w.speed_bonus_slowing = logic::Motion(0, 12, 200);
    w.speed_bonus_go_back = logic::Motion(0, 50, -300);
    w.speed_zarvok_region = logic::Motion(0, 100, 200);
    game.set_way_settings(0, w);
    game.set_way_settings(1, w);
    game.set_contour_speed(logic::Motion(0, 60, 200));
    game.set_mission(std::make_shared<logic::Mission>(400));
    game.set_platform_limits(560, 50, 750);
    std::vector<logic::BonusProbability> every_kind;
    for (int kind = 1; kind <= 14; ++kind) every_kind.push_back({kind, 1});
    game.set_bonus_probabilities(every_kind);
    for (const float y : {80.0f, 240.0f}) {
        logic::WayDesc d;
        d.points = {logic::WayPoint{-100, y, 2, true, -1}, logic::WayPoint{400, y, 2, true, 2},
                    logic::WayPoint{420, y + 40, 2, true, -1}, logic::WayPoint{760, y + 40, 2, true, -1},
                    logic::WayPoint{760, y + 110, 3, true, -1}, logic::WayPoint{-100, y + 110, 3, true, -1}};
        d.entry_mark = logic::WayPos{0, logic::Point(40, y)};
        d.end_mark = logic::WayPos{4, logic::Point(100, y + 110)};
        d.third_mark = logic::WayPos{4, logic::Point(200, y + 110)};
        game.add_way(std::make_shared<logic::Way>(d));
    }
    logic::WayDesc contour;
    for (const logic::Point p : {logic::Point(330, 590), logic::Point(10, 590), logic::Point(10, 10),
                                 logic::Point(790, 10), logic::Point(790, 590), logic::Point(470, 590)}) {
        contour.points.push_back(logic::WayPoint{p.x, p.y, 1, true, -1});
    }
    game.set_contour(std::make_shared<logic::Way>(contour));
    game.check_playable();
    game.start();
}

// Plays as a restless player would: moves, shots and swaps drawn from the dice, the lose-life
// screen over at once.
inline void play_saved_game_level(logic::Game& game, int ticks, platform::CrtRandom& dice) {
    bool life_lost = false;
    game.set_action_callback([&life_lost](const std::shared_ptr<logic::GameAction>& a) {
        if (a->type() == logic::action::life_lost) life_lost = true;
    });
    for (int tick = 0; tick < ticks && !game.mission()->is_finished(); ++tick) {
        const int roll = dice.next() % 100;
        if (roll < 10) game.move_platform(static_cast<float>(dice.next() % 800));
        else if (roll < 16) game.shoot();
        else if (roll < 18) game.take_next_ball();
        game.update(0.01f);
        if (life_lost) {
            life_lost = false;
            game.restart_after_life_lost();
        }
    }
    game.set_action_callback([](const std::shared_ptr<logic::GameAction>&) {});
}

}  // namespace zarvok_fuzz
