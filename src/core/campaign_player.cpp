// Campaign progress: its rules of change and its stream body, with the readers of every older
// version of that body.
#include "core/campaign_player.hpp"

#include <algorithm>

#include "base/streams/object_stream.hpp"
#include "core/shared_io.hpp"
#include "core/stream_forms.hpp"
#include "platform/guid.hpp"

namespace tolva::orx::core {
namespace {

// Counts go out as 32-bit signed numbers; the caller writes exactly that many items right after,
// because the readers rely on the count alone to find the end of a list.
void write_count(tolva::io::OStream& out, std::size_t count) { out.write_i32(static_cast<std::int32_t>(count)); }

// Older versions stored a text that is no longer used.
bool skip_string(tolva::io::IStream& in) {
    // The text has to be read even though it is dropped, since the fields after it start only
    // where it ends.
    std::string dropped;
    in.read_string(dropped);
    return in.ok();
}

// Reads a count and that many values into a local list and moves it over at the end, so a stream
// that breaks off leaves `out` as it was.
bool read_u32_vector(tolva::io::IStream& in, std::vector<std::uint32_t>& out) {
    std::uint32_t count = 0;
    if (!in.read_count(count)) return false;
    std::vector<std::uint32_t> values;
    // Only a starting capacity: for a count of 40 it reserves 10, and push_back grows the list as
    // values really arrive.
    values.reserve(count / 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        if (!in.read_u32(value)) return false;
        values.push_back(value);
    }
    out = std::move(values);
    return true;
}

// Like read_u32_vector, it replaces `out` only after success; the bytes are fetched in one call,
// and a short read counts as failure. A count of 0 gives an empty vector without touching the
// stream further.
bool read_byte_vector(tolva::io::IStream& in, std::vector<std::uint8_t>& out) {
    std::uint32_t count = 0;
    if (!in.read_count(count)) return false;
    std::vector<std::uint8_t> bytes(count);
    if (count != 0 && in.read(bytes.data(), count) != count) return false;
    out = std::move(bytes);
    return true;
}

// Empties `map`, then reads a count and that many (key, value) pairs, a later key replacing an
// earlier one; stops quietly at the first key or value the stream cannot deliver.
template <class Value, class ReadValue>
void read_keyed_map(tolva::io::IStream& in, std::map<std::string, Value>& map, ReadValue read_value) {
    map.clear();
    std::uint32_t count = 0;
    if (!in.read_count(count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        in.read_string(key);
        Value value{};
        // The key's read is checked here, before the value's, so a broken key never has a value
        // read for it and no half-read pair enters the map.
        if (!in.ok() || !read_value(value)) return;
        map[key] = std::move(value);
    }
}

}  // namespace

namespace {

// The source lives inside the function so that it is constructed on first use, whichever
// translation unit asks for it first.
PlayerIdSource& player_id_source() {
    static PlayerIdSource source;
    return source;
}

}  // namespace

// Affects only ids made afterwards; a player whose id is already set keeps it.
void set_player_id_source(PlayerIdSource source) { player_id_source() = std::move(source); }

std::string guid_text_from_bytes(const std::array<std::uint8_t, 16>& bytes) {
    static const char kDigits[] = "1234567890ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        // Low half first: 0x1A gives 'A' from its low 10, then '2' from its high 1, because the
        // digit table starts at '1' and holds '0' at index 9. Saved games are named by this text,
        // so a changed order would no longer match existing names.
        text += kDigits[b & 0x0F];
        text += kDigits[b >> 4];
    }
    return text;
}

// Stores the stage for the current mode only, so `mode` must be set before the call. The highest
// level never falls when an earlier stage is chosen again.
void CampaignPlayer::set_current_stage(const Stage& stage) {
    current_stage_[mode] = stage;
    if (mode == 0 && stage.level() > highest_level_) highest_level_ = stage.level();
}

void CampaignPlayer::set_result(const std::string& key, std::shared_ptr<LevelResultI> result) {
    // Tested before the map is touched, as results_[key] would otherwise create an empty entry for
    // the key.
    if (!result) return;
    auto& stored = results_[key];
    // On equal scores the stored result stays, because is_less is strict: 500 does not replace
    // 500, but 501 does.
    if (!stored || stored->is_less(*result)) stored = std::move(result);
}

std::string CampaignPlayer::saved_game_name() {
    if (guid_.empty()) {
        // Without a random source the id is all zero bytes; the player still gets one saved game.
        platform::GuidBytes bytes{};
        if (player_id_source()) {
            player_id_source()(bytes);
        } else {
            platform::new_guid(bytes);
        }
        // Kept in the player, so both modes and later calls share one id; it lasts beyond this run
        // only once the player is written.
        guid_ = guid_text_from_bytes(bytes);
    }
    return mode != 0 ? guid_ + "S" : guid_;
}

// Writes the version 13 layout, field by field in the order that read() expects. A change to the
// order, a width or an array size needs a new version number and a matching branch in read().
void CampaignPlayer::write(tolva::io::OStream& out) const {
    out.write_i32(kVersion);
    write_count(out, results_.size());
    for (const auto& [key, result] : results_) {
        out.write_string(key);
        tolva::io::write_shared_level_result(out, result);
    }
    out.write_bool(show_help_);
    out.write_string(guid_);
    for (unsigned m = 0; m < kModes; ++m) {
        out.write_u32(saved_score[m]);
        write_stage(out, saved_stage[m]);
        write_statistics(out, sub_level_statistics[m]);
        write_stage(out, current_stage_[m]);
    }
    out.write_bool(carry_valid_);
    // The carry's own version byte, which read_carry takes between the valid flag and the lives.
    out.write_u8(0);
    out.write_i32(carry_.lives);
    out.write_i32(carry_.coins);
    out.write_i32(carry_.score);
    write_count(out, carry_.letters.size());
    if (!carry_.letters.empty()) out.write(carry_.letters.data(), static_cast<std::uint32_t>(carry_.letters.size()));
    write_statistics(out, best_statistics);
    out.write_u32(highest_level_);
    write_count(out, sub_level_bests_.size());
    for (const auto& [key, record] : sub_level_bests_) {
        out.write_string(key);
        write_statistics(out, record);
    }
    out.write_u32(mode);
    out.write_bool(campaign_finished);
    // These tables carry no count: 24 kinds by 3 grades are 72 plain numbers, so the reader
    // depends on the same constants.
    for (const auto& grades : medal_wins_)
        for (std::uint32_t wins : grades) out.write_u32(wins);
    for (const auto& counters : medal_counters) {
        out.write_u8(0);
        out.write_u32(counters.catching_bonuses);
        out.write_u32(counters.zarvoks_destroying_global);
        out.write_u32(counters.completing_sublevels);
        out.write_bool(counters.need_medal_without_loose_life);
        out.write_bool(counters.need_medal_without_continue);
        write_count(out, counters.quick_complete_sublevels.size());
        for (std::uint32_t value : counters.quick_complete_sublevels) out.write_u32(value);
    }
    for (std::uint32_t best : medal_bests_) out.write_u32(best);
    out.write_f32(best_session_time_);
    for (std::uint32_t best : quick_bests_) out.write_u32(best);
}

void CampaignPlayer::read_results(tolva::io::IStream& in) {
    read_keyed_map(in, results_, [&](std::shared_ptr<LevelResultI>& result) {
        tolva::io::read_shared_level_result(in, result);
        return in.ok();
    });
}

void CampaignPlayer::read_sub_level_bests(tolva::io::IStream& in) {
    read_keyed_map(in, sub_level_bests_, [&](Statistics& record) { return read_statistics(in, record); });
}

bool CampaignPlayer::read_carry(tolva::io::IStream& in) {
    std::uint8_t valid = 0;
    std::uint8_t version = 0;
    tolva::orx::logic::GameStats carry;
    // All parts land in a local carry first, so a short or rejected record leaves the player's
    // carry untouched. The false result also makes read() stop there.
    if (!in.read_u8(valid) || !in.read_u8(version) || !in.read_i32(carry.lives) || !in.read_i32(carry.coins) ||
        !in.read_i32(carry.score) || !read_byte_vector(in, carry.letters))
        return false;
    // A carry in use starts the next sub-level as it stands. Play carries at least the life being
    // played and never a negative count: without a life the game could no longer be lost, and the
    // start's score and coins are taken as unsigned. The record is damaged like any unreadable one.
    if (valid != 0 && (carry.lives < 1 || carry.coins < 0 || carry.score < 0)) return false;
    carry_valid_ = valid != 0;
    carry_ = std::move(carry);
    return true;
}

// Fills the members directly, in the order write() uses for each mode, and stops at the first
// failure; parts already read stay changed.
bool CampaignPlayer::read_mode_block(tolva::io::IStream& in, unsigned m, bool with_current_stage) {
    return in.read_u32(saved_score[m]) && read_stage(in, saved_stage[m]) &&
           read_statistics(in, sub_level_statistics[m]) && (!with_current_stage || read_stage(in, current_stage_[m]));
}

void CampaignPlayer::read(tolva::io::IStream& in) {
    // Layouts up to version 9 hold a score and saved stage for mode 0 alone, so mode 1's are
    // cleared first instead of surviving from an earlier load.
    saved_score[1] = 0;
    saved_stage[1] = Stage();
    std::int32_t version = 0;
    if (!in.read_i32(version)) return;

    auto read_show_help = [&] { return in.read_bool(show_help_); };
    auto read_guid = [&] {
        in.read_string(guid_);
        return in.ok();
    };
    auto read_saved_mode0 = [&] { return in.read_u32(saved_score[0]) && read_stage(in, saved_stage[0]); };

    if (version <= 8) {
        // The oldest layouts grow one field at a time.
        if (version >= 2) {
            read_results(in);
            if (!in.ok()) return;
        }
        // Present in every version up to 8, after the results when there are any. A version 3 body
        // is thus results, dropped text, help flag, id.
        if (!skip_string(in)) return;
        if (version >= 1 && !read_show_help()) return;
        if (version >= 3 && !read_guid()) return;
        if (version >= 4 && !read_saved_mode0()) return;
        if (version >= 5 && !read_carry(in)) return;
        if (version >= 6 && !read_statistics(in, sub_level_statistics[0])) return;
        if (version >= 7 && !read_statistics(in, best_statistics)) return;
        if (version >= 8) skip_string(in);
        return;
    }
    if (version == 9) {
        read_results(in);
        // Unlike later layouts, version 9 puts mode 0's current stage after the best statistics
        // instead of inside a mode block.
        if (!in.ok() || !read_show_help() || !read_guid() || !read_saved_mode0() || !read_carry(in) ||
            !read_statistics(in, sub_level_statistics[0]) || !read_statistics(in, best_statistics) ||
            !read_stage(in, current_stage_[0]))
            return;
        in.read_u32(highest_level_);
        return;
    }
    if (version > kVersion) return;  // a newer body: left for the record's length check to report

    // Versions 10 to 13 share everything down to the finished flag; each later version only
    // appends, so reading stops where the stored version ends.
    read_results(in);
    if (!in.ok() || !read_show_help() || !read_guid()) return;
    for (unsigned m = 0; m < kModes; ++m)
        if (!read_mode_block(in, m, true)) return;
    if (!read_carry(in) || !read_statistics(in, best_statistics) || !in.read_u32(highest_level_)) return;
    read_sub_level_bests(in);
    std::uint8_t finished = 0;
    std::uint32_t stored_mode = 0;
    if (!in.ok() || !in.read_u32(stored_mode) || !in.read_u8(finished)) return;
    // The mode indexes every per-mode field; a damaged value falls back to the campaign.
    mode = stored_mode < kModes ? stored_mode : 0;
    campaign_finished = finished != 0;
    if (version < 11) return;
    for (auto& grades : medal_wins_) {
        for (auto& wins : grades) {
            if (!in.read_u32(wins)) return;
            // Holds the same limit as add_medal_win: a stored 5000 becomes 999.
            wins = std::min(wins, kMostMedalWins);
        }
    }
    if (version < 12) return;
    for (auto& counters : medal_counters) {
        std::uint8_t counters_version = 0;
        // Read apart from the member, so counters that break off halfway leave that mode's old
        // ones whole.
        MedalCounters read_counters;
        if (!in.read_u8(counters_version) || !in.read_u32(read_counters.catching_bonuses) ||
            !in.read_u32(read_counters.zarvoks_destroying_global) || !in.read_u32(read_counters.completing_sublevels) ||
            !in.read_bool(read_counters.need_medal_without_loose_life) ||
            !in.read_bool(read_counters.need_medal_without_continue) ||
            !read_u32_vector(in, read_counters.quick_complete_sublevels))
            return;
        counters = std::move(read_counters);
    }
    if (version < 13) return;
    for (auto& best : medal_bests_)
        if (!in.read_u32(best)) return;
    if (!in.read_f32(best_session_time_)) return;
    for (auto& best : quick_bests_)
        if (!in.read_u32(best)) return;
}

}  // namespace tolva::orx::core
