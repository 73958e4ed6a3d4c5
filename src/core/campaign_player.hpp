// A player's campaign progress, the one property of a profile: game mode and stage per mode, the
// best result of every sub-level, the saved game's id and summary, what a won sub-level carries into
// the next, statistics and the medal progress of the trophy room. Stored at version 13; every
// older version from 0 on is read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/level_result.hpp"
#include "core/medal_counters.hpp"
#include "core/profile.hpp"
#include "core/stage.hpp"
#include "core/statistics.hpp"
#include "logic/game_settings.hpp"

namespace tolva::orx::core {

class CampaignPlayer final : public ProfileProperty {
public:
    static constexpr std::int32_t kVersion = 13;
    static constexpr unsigned kModes = 2;  // 0 the campaign, 1 the single game
    static constexpr unsigned kMedalKinds = 24;
    static constexpr unsigned kMedalGrades = 3;

    using Results = std::map<std::string, std::shared_ptr<LevelResultI>>;

    void write(tolva::io::OStream& stream) const;
    void read(tolva::io::IStream& stream);
    void save(tolva::io::OStream& stream) const override { write(stream); }
    void load(tolva::io::IStream& stream) override { read(stream); }

    Stage& current_stage() { return current_stage_[mode]; }
    // In the campaign the highest level follows the stage upwards.
    void set_current_stage(const Stage& stage);
    std::uint32_t highest_level() const { return highest_level_; }

    bool show_help() const { return show_help_; }
    void set_show_help(bool show) { show_help_ = show; }

    // The carry exists only in the campaign: in the single game it reads false and is not set.
    bool carry_valid() const { return mode == 0 && carry_valid_; }
    void set_carry_valid(bool valid) {
        if (mode == 0) carry_valid_ = valid;
    }
    void set_carry(const tolva::orx::logic::GameStats& stats) {
        if (mode == 0) carry_ = stats;
    }
    const tolva::orx::logic::GameStats& carry() const { return carry_; }

    // Keeps the better of the stored and the new result.
    void set_result(const std::string& key, std::shared_ptr<LevelResultI> result);
    const Results& results() const { return results_; }

    // The saved game's file name: a 32-character id made once per player, plus "S" in the
    // single game, so a player has one saved game per mode.
    std::string saved_game_name();
    const std::string& guid() const { return guid_; }

    Statistics& statistics(const std::string& sub_level_id) { return sub_level_bests_[sub_level_id]; }
    const std::map<std::string, Statistics>& sub_level_bests() const { return sub_level_bests_; }

    // A grade's wins are kept up to this many, also from a file that holds more: the trophy room
    // has room for three digits beside each medal, and the most frequent grade comes some thirty
    // times in a whole campaign.
    static constexpr std::uint32_t kMostMedalWins = 999;
    void add_medal_win(std::pair<unsigned, unsigned> kind_grade) {
        std::uint32_t& wins = medal_wins_[kind_grade.first][kind_grade.second];
        if (wins < kMostMedalWins) ++wins;
    }
    std::uint32_t medal_wins(std::pair<unsigned, unsigned> kind_grade) const {
        return medal_wins_[kind_grade.first][kind_grade.second];
    }
    void raise_medal_best(unsigned kind, std::uint32_t value) {
        if (value > medal_bests_[kind]) medal_bests_[kind] = value;
    }
    std::uint32_t medal_best(unsigned kind) const { return medal_bests_[kind]; }
    void raise_best_session_time(float seconds) {
        if (seconds > best_session_time_) best_session_time_ = seconds;
    }
    float best_session_time() const { return best_session_time_; }
    void raise_quick_best(unsigned grade, std::uint32_t value) {
        if (value > quick_bests_[grade]) quick_bests_[grade] = value;
    }
    std::uint32_t quick_best(unsigned grade) const { return quick_bests_[grade]; }

    // Read and written directly by the view and the menus.
    std::array<std::uint32_t, kModes> saved_score{};
    std::array<Stage, kModes> saved_stage{};
    std::array<Statistics, kModes> sub_level_statistics{};
    Statistics best_statistics;
    std::uint32_t mode = 0;
    bool campaign_finished = false;
    std::array<MedalCounters, kModes> medal_counters{};

private:
    void read_results(tolva::io::IStream& stream);
    void read_sub_level_bests(tolva::io::IStream& stream);
    bool read_carry(tolva::io::IStream& stream);
    bool read_mode_block(tolva::io::IStream& stream, unsigned mode_index, bool with_current_stage);

    std::array<Stage, kModes> current_stage_{};
    std::uint32_t highest_level_ = 0;
    Results results_;
    bool show_help_ = true;
    std::string guid_;
    bool carry_valid_ = false;
    tolva::orx::logic::GameStats carry_;
    std::map<std::string, Statistics> sub_level_bests_;
    std::array<std::array<std::uint32_t, kMedalGrades>, kMedalKinds> medal_wins_{};
    std::array<std::uint32_t, kMedalKinds> medal_bests_{};
    float best_session_time_ = 0.0f;
    std::array<std::uint32_t, kMedalGrades> quick_bests_{};
};

// Two characters per byte of a 16-byte id, low 4 bits first, from "1234567890ABCDEF".
std::string guid_text_from_bytes(const std::array<std::uint8_t, 16>& bytes);

// Where a player's new id comes from: the system's random identifiers, unless the application
// passes them through a source of its own (a demo keeps them, so that a played demo names the
// recorded saved game). An empty source brings the system's back.
using PlayerIdSource = std::function<void(std::array<std::uint8_t, 16>&)>;
void set_player_id_source(PlayerIdSource source);

}  // namespace tolva::orx::core

TOLVA_READABLE_NAME(tolva::orx::core::CampaignPlayer, "class tolva::orx::core::CampaignPlayer");
