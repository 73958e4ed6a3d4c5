// Statistics records: time keeping, merging of bests and the defaults of "data/records.xml".
#include "core/statistics.hpp"

#include "core/key_map.hpp"
#include "core/skin_access.hpp"

namespace tolva::orx::core {

// Must stay in step with Index: the first eleven names match counts_, and the last, at
// kCountEntries, is the time. A swapped pair would load defaults into the wrong entries.
const std::array<const char*, 12> Statistics::kEntryNames = {
    "chain_num", "combo_num", "indirect_num", "sniper_num", "coins_num", "words_num",
    "chain_max", "combo_max", "indirect_max", "score",      "lifes_expend", "time_expend"};

// Adds the time since the previous call: with last_time_ at 10 and a clock of 12.5, 2.5 is added.
void Statistics::update_time(float game_clock) {
    used_ = true;
    time_.value += game_clock - last_time_;
    last_time_ = game_clock;
}

void Statistics::set_stage(const Stage& stage) {
    for (auto& entry : counts_) entry.stage = stage;
    time_.stage = stage;
}

void Statistics::set_player_name(const std::string& name) {
    for (auto& entry : counts_) entry.player = name;
    time_.player = name;
}

void Statistics::merge_best(const Statistics& other) {
    if (!used_) {
        *this = other;
        // The copy includes the used flag, so taking over an unused record leaves this one unused.
        return;
    }
    // Ties keep the holder we already have: the first to reach a value keeps the record.
    for (unsigned i = 0; i < kLifesExpend; ++i)
        if (other.counts_[i].value > counts_[i].value) counts_[i] = other.counts_[i];
    // For lives and time the lower value is the better one, hence the reversed comparison.
    if (other.counts_[kLifesExpend].value < counts_[kLifesExpend].value)
        counts_[kLifesExpend] = other.counts_[kLifesExpend];
    if (other.time_.value < time_.value) time_ = other.time_;
}

// The key uses the stage as given, while the record stores it counted from one: stage (2, 1) reads
// "sub_level_2_1" and is stored as (3, 2).
void Statistics::read_defaults(const KeyMap& defaults, const Stage& stage) {
    const std::string prefix =
        "sub_level_" + std::to_string(stage.level()) + "_" + std::to_string(stage.sub_level());
    // The name attribute is the last part of a skin text key, not the name itself.
    const std::string name = skin_text_narrow("menu/best-results/default/" + defaults.text(prefix + "/@name"));
    used_ = true;
    set_player_name(name);
    set_stage(Stage(stage.level() + 1, stage.sub_level() + 1));
    for (unsigned i = 0; i < kCountEntries; ++i)
        counts_[i].value = defaults.to_uint(prefix + "/@" + kEntryNames[i]);
    time_.value = defaults.to_float(prefix + "/@" + kEntryNames[kCountEntries]);
}

}  // namespace tolva::orx::core
