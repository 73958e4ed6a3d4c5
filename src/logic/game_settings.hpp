// The settings a sub-level hands to the logic game, the snapshot of lives, coins, score and letters
// carried between the game and the view, and the counter that paces falling bonuses and coins.
#pragma once

#include <cstdint>
#include <vector>

#include "a3d/vector.hpp"

namespace tolva::orx::logic {

// Speed, speed limit and acceleration of a chain, a flying ball or the store chains.
using Motion = tolva::math::Vector3<float>;

struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
};

struct GameLevelSettings {
    unsigned int storage = 0;  // balls of each store chain
    FloatRange bonus_range;    // destroyed balls between falling bonuses
    FloatRange coin_range;     // destroyed balls between falling coins
    int num_coins_for_life = 0;
    float time_block_shoot = 0.0f;  // seconds from the start of an attempt without shots
    float desktop_lx = 0.0f;
    float desktop_ly = 0.0f;
};

struct WaySettings {
    int sequences_size = 0;
    int sequences_uniformity = 0;
    float sequences_dtime = 0.0f;
    float bonus_increment_for_seqs = 0.0f;
    float path_roll_out = 0.0f;
    float path_for_next_sequence = 0.0f;
    Motion speed_roll_out;
    Motion speed_roll_in;
    Motion speed_forward;
    Motion speed_backward;
    Motion speed_go_back;
    Motion speed_bonus_slowing;
    Motion speed_bonus_go_back;
    Motion speed_zarvok_region;
    float roll_out_braking = 0.0f;
};

struct GameStats {
    int lives = 0;
    int coins = 0;
    int score = 0;
    std::vector<std::uint8_t> letters;
};

class Random;

// Counts destroyed balls and fires when the drawn target is reached, then draws a new target.
struct RandomCounter {
    float count = 0.0f;
    float target = 0.0f;
    float min = 0.0f;
    float max = 0.0f;

    void restart(FloatRange range, Random& random);
    void restart(Random& random) { restart(FloatRange{min, max}, random); }
    bool add(float amount, Random& random);
    void zero() { count = target = min = max = 0.0f; }
};

}  // namespace tolva::orx::logic
