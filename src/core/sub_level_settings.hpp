// The game rules of one sub-level as its file gives them: colours in play, bonus chances, bonus and
// coin intervals, coins per life, balls to complete the mission, the pause after a shot, the
// contour's speed triple and the chain settings of every way.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "a3d/vector.hpp"
#include "core/key_map.hpp"
#include "logic/game_settings.hpp"

namespace tolva::orx::core {

class SubLevelSettings {
public:
    SubLevelSettings();
    SubLevelSettings(const SubLevelSettings& other);
    SubLevelSettings& operator=(const SubLevelSettings& other);
    ~SubLevelSettings();

    // Reads the sub-level file's key map; true, or an exception on a bad value or colour name.
    bool load(const KeyMap& keys);

    int storage() const;
    std::pair<float, float> num_balls_for_bonus() const;
    std::pair<float, float> num_balls_for_coin() const;
    int num_conis_for_life() const;
    int num_balls_for_complete_level() const;
    float time_block_shoot() const;
    const std::vector<int>& colors() const;
    const std::vector<std::pair<int, float>>& bonus_probabilities() const;
    tolva::math::Vector3<float> contour_speed() const;
    unsigned ways_count() const;
    // Requires index < ways_count().
    const tolva::orx::logic::WaySettings& way(unsigned index) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A speed triple "a;b;c": each part read like atof (leading blanks, longest numeric prefix, 0 when
// there is none); text after a number up to the next ';' is ignored, as is a fourth part. Parts
// that the text does not supply read as 0.
std::array<float, 3> parse_speed_triple(const std::string& text);

}  // namespace tolva::orx::core
