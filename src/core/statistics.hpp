// The twelve statistics of a played sub-level, each with the stage and player where its value was
// reached, and the merge that keeps the best of two records. One type serves the game-wide, the
// per-sub-level and the player's own records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/stage.hpp"

namespace tolva::orx::core {

class KeyMap;

template <typename T>
struct BasicStatisticsEntry {
    T value{};
    Stage stage;
    std::string player;
};

using StatisticsEntry = BasicStatisticsEntry<std::uint32_t>;
using TimeStatisticsEntry = BasicStatisticsEntry<float>;

class Statistics {
public:
    // Indices of the unsigned entries, in record order; the time entry (11) follows them.
    enum Index : unsigned {
        kChainNum, kComboNum, kIndirectNum, kSniperNum, kCoinsNum, kWordsNum,
        kChainMax, kComboMax, kIndirectMax, kScore, kLifesExpend, kCountEntries
    };
    // Attribute names of the defaults file, in record order (time_expend last).
    static const std::array<const char*, 12> kEntryNames;

    void reset() { *this = Statistics(); }

    bool used() const { return used_; }
    void set_used(bool used) { used_ = used; }

    StatisticsEntry& entry(Index index) { return counts_[index]; }
    const StatisticsEntry& entry(Index index) const { return counts_[index]; }

    StatisticsEntry& chain_num() { return counts_[kChainNum]; }
    StatisticsEntry& combo_num() { return counts_[kComboNum]; }
    StatisticsEntry& indirect_num() { return counts_[kIndirectNum]; }
    StatisticsEntry& sniper_num() { return counts_[kSniperNum]; }
    StatisticsEntry& coins_num() { return counts_[kCoinsNum]; }
    StatisticsEntry& words_num() { return counts_[kWordsNum]; }
    StatisticsEntry& chain_max() { return counts_[kChainMax]; }
    StatisticsEntry& combo_max() { return counts_[kComboMax]; }
    StatisticsEntry& indirect_max() { return counts_[kIndirectMax]; }
    StatisticsEntry& score() { return counts_[kScore]; }
    StatisticsEntry& lifes_expend() { return counts_[kLifesExpend]; }
    TimeStatisticsEntry& time_expend() { return time_; }
    const TimeStatisticsEntry& time_expend() const { return time_; }

    void add_chain() { ++counts_[kChainNum].value; }
    void add_combo() { ++counts_[kComboNum].value; }
    void add_indirect() { ++counts_[kIndirectNum].value; }
    void add_sniper() { ++counts_[kSniperNum].value; }
    void add_word() { ++counts_[kWordsNum].value; }
    void add_life_expended() { ++counts_[kLifesExpend].value; }

    void set_chain_max(std::uint32_t n) { raise_to(counts_[kChainMax], n); }
    void set_combo_max(std::uint32_t n) { raise_to(counts_[kComboMax], n); }
    void set_indirect_max(std::uint32_t n) { raise_to(counts_[kIndirectMax], n); }

    void set_coins_at_start(std::uint32_t coins) { coins_at_start_ = coins; }
    void set_score_at_start(std::uint32_t score) { score_at_start_ = score; }
    void set_last_time(float seconds) { last_time_ = seconds; }
    std::uint32_t coins_at_start() const { return coins_at_start_; }
    std::uint32_t score_at_start() const { return score_at_start_; }
    float last_time() const { return last_time_; }

    // Differences wrap modulo 2^32, as every unsigned statistic does.
    void set_coins(std::uint32_t coins) { counts_[kCoinsNum].value = coins - coins_at_start_; }
    void set_score(std::uint32_t score) { counts_[kScore].value = score - score_at_start_; }
    void update_time(float game_clock);

    void set_stage(const Stage& stage);
    void set_player_name(const std::string& name);

    // Keeps the better value of each entry with its stage and player; a record not yet used
    // takes the other one whole.
    void merge_best(const Statistics& other);

    // Fills the record with the defaults of the sub-level at `stage` from the records file.
    void read_defaults(const KeyMap& defaults, const Stage& stage);

private:
    static void raise_to(StatisticsEntry& entry, std::uint32_t n) {
        if (n > entry.value) entry.value = n;
    }

    bool used_ = false;
    std::array<StatisticsEntry, kCountEntries> counts_{};
    TimeStatisticsEntry time_{};
    std::uint32_t coins_at_start_ = 0;
    std::uint32_t score_at_start_ = 0;
    float last_time_ = 0.0f;
};

}  // namespace tolva::orx::core
