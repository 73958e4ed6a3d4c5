// A position in the campaign: a level index and a sub-level index into the level catalogue.
// Every progress record of the game data carries stages; screens show them as "level-sub-level".
#pragma once

#include <cstdint>
#include <string>

namespace tolva::orx::core {

class Stage {
public:
    Stage() = default;
    Stage(std::uint32_t level, std::uint32_t sub_level) : level_(level), sub_level_(sub_level) {}

    void set(std::uint32_t level, std::uint32_t sub_level) {
        level_ = level;
        sub_level_ = sub_level;
    }
    std::uint32_t level() const { return level_; }
    std::uint32_t sub_level() const { return sub_level_; }

    friend bool operator==(const Stage&, const Stage&) = default;

private:
    std::uint32_t level_ = 0;
    std::uint32_t sub_level_ = 0;
};

// "3-2" for the stage (3, 2).
std::string stage_to_string(const Stage& stage);

}  // namespace tolva::orx::core
