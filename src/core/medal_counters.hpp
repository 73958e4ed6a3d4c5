// Running medal counters of one game mode: values that grow over several sub-levels and the two
// "whole game without ..." flags. Stored in the campaign progress of a player.
#pragma once

#include <cstdint>
#include <vector>

namespace tolva::orx::core {

struct MedalCounters {
    std::uint32_t zarvoks_destroying_global = 0;
    std::uint32_t catching_bonuses = 0;
    std::uint32_t completing_sublevels = 0;
    bool need_medal_without_loose_life = true;
    bool need_medal_without_continue = true;
    std::vector<std::uint32_t> quick_complete_sublevels;

    void reset() { *this = MedalCounters(); }
    // A lost run: the counters and the "without losing a life" chance are gone.
    void clear_run() {
        zarvoks_destroying_global = 0;
        catching_bonuses = 0;
        completing_sublevels = 0;
        need_medal_without_loose_life = false;
    }
    void clear_flags() {
        need_medal_without_loose_life = false;
        need_medal_without_continue = false;
    }
    void clear_without_continue() { need_medal_without_continue = false; }

    std::uint32_t add_zarvoks_destroying_global() { return ++zarvoks_destroying_global; }
    std::uint32_t add_catching_bonuses() { return ++catching_bonuses; }
    std::uint32_t add_completing_sublevels() { return ++completing_sublevels; }
    void reset_zarvoks_destroying_global() { zarvoks_destroying_global = 0; }
    void reset_catching_bonuses() { catching_bonuses = 0; }

    std::uint32_t add_quick_complete(unsigned grade) {
        if (quick_complete_sublevels.size() <= grade) quick_complete_sublevels.resize(grade + 1, 0);
        return ++quick_complete_sublevels[grade];
    }
    std::uint32_t quick_complete(unsigned grade) const {
        return grade < quick_complete_sublevels.size() ? quick_complete_sublevels[grade] : 0;
    }
};

}  // namespace tolva::orx::core
