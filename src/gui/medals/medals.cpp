// Medal norms from the skin, the level rules and the in-game medal strip.
#include "gui/medals/medals.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "base/errors/exception.hpp"
#include "base/values/int_bounds.hpp"
#include "core/campaign_player.hpp"
#include "core/profile.hpp"
#include "core/session.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/skin.hpp"
#include "platform/codepage.hpp"

namespace tolva::orx::gui {

namespace {

// Measures counts and times against three-part norms read from the skin, words the medal tooltips
// and keeps the strip of medals won. A norm is looked up by medal name, parsed into three
// thresholds and compared to give a level from 0 to 2, or -1. In the strip, add_medal claims a
// cell and launches a flight, and medal_arrived then creates or increments the resting medal
// there. The order of this table is part of the rules: the medal_index constants, the skin keys
// and the saved cells all depend on it.
constexpr const char* kNames[kMedalCount] = {
    "consume_red", "consume_grey", "consume_white", "chain", "knock_zarvok_red", "knock_zarvok_grey",
    "knock_zarvok_white", "sniper_shot_grey", "sniper_shot_red", "sniper_shot_white", "indirect", "combo",
    "jewels", "zarvoks_destroying_sublevel", "zarvoks_destroying_global", "zarvoks_back_home", "play_time",
    "completing_sublevels", "catching_bonuses", "quick_complete_sublevels", "game_complete",
    "game_complete_without_continues", "game_complete_without_lost_life", "prize_place"};

bool in_table(int medal) { return medal >= 0 && medal < kMedalCount; }

// Splits "a;b;c" into the starts of its three parts; false with fewer than three.
bool norm_parts(const std::string& text, std::array<const char*, 3>& parts) {
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        // The parts point into the caller's text and are not cut off: "10;20;30" gives "10;20;30",
        // "20;30" and "30". The number readers stop at the semicolon, and the text must outlive
        // the pointers.
        parts[static_cast<std::size_t>(i)] = p;
        if (i == 2) break;
        p = std::strchr(p, ';');
        if (p == nullptr) return false;
        ++p;
    }
    return true;
}

// atoi's reading, with a value past the int range kept at its edge instead of undefined.
std::uint32_t read_int(const char* p) {
    errno = 0;
    long long v = std::strtoll(p, nullptr, 10);
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    // The sign is dropped by wrapping, so "-1" becomes 4294967295, a threshold that a count hardly
    // reaches, while "3000000000" has already been held at 2147483647.
    return static_cast<std::uint32_t>(static_cast<int>(v));
}

// Indexes the name table unchecked, so callers must test in_table first.
std::string norm_node(int medal) { return std::string(tuning::kTrophyMedalsPrefix) + kNames[medal] + "/norm"; }

// Tells only whether the threshold is a finite number; the callers make the actual comparison with
// the time.
bool reached(float threshold) { return std::isfinite(threshold); }

// Far more wins of one medal level than a game can hold: a larger count is damage, and the
// strip's counts stay clear of overflow.
constexpr int kMostWins = 1'000'000;

bool is_sound(const MedalStrip::Cell& c) {
    return c.times_won >= 0 && c.times_won <= kMostWins && tolva::math::is_within_coordinate_reach(c.x) && tolva::math::is_within_coordinate_reach(c.y);
}

}  // namespace

std::string medal_name(int medal) { return in_table(medal) ? kNames[medal] : ""; }

std::optional<std::array<std::uint32_t, 3>> parse_value_norm(const std::string& text) {
    std::array<const char*, 3> parts{};
    if (!norm_parts(text, parts)) return std::nullopt;
    return std::array<std::uint32_t, 3>{read_int(parts[0]), read_int(parts[1]), read_int(parts[2])};
}

std::optional<std::array<float, 3>> parse_time_norm(const std::string& text) {
    std::array<const char*, 3> parts{};
    if (!norm_parts(text, parts)) return std::nullopt;
    std::array<float, 3> t{};
    // A part without a number reads as 0, while "inf" or "nan" parse as such and are skipped later
    // by the finite test.
    for (std::size_t i = 0; i < 3; ++i) t[i] = std::strtof(parts[i], nullptr);
    return t;
}

namespace {

std::optional<std::array<std::uint32_t, 3>> medal_value_norm(int medal) {
    if (!in_table(medal)) return std::nullopt;
    std::string text;
    if (!tolva::lyra::skin().try_get_string(norm_node(medal), "value", text)) return std::nullopt;
    return parse_value_norm(text);
}

}  // namespace

int medal_level_by_value(int medal, std::uint32_t v, bool range) {
    const auto norm = medal_value_norm(medal);
    if (!norm) return -1;
    const auto [t0, t1, t2] = *norm;
    if (!range) {
        if (v == t0) return 0;
        if (v == t1) return 1;
        if (v == t2) return 2;
        return -1;
    }
    // With the norm 5;10;20 a value of 12 passes 5 and 10 but not 20, which gives level 1.
    if (v >= t0) {
        if (v < t1) return 0;
        return v < t2 ? 1 : 2;
    }
    // Reached only when the first threshold is above the value, which still leaves a later, lower
    // one to match: with 10;5;20 a value of 7 gives level 1.
    if (v >= t1) return v < t2 ? 1 : 2;
    return v >= t2 ? 2 : -1;
}

namespace {

// The highest of the medal's goals that `count` reaches; 0 below the first, or without a norm.
std::uint32_t goal_met_by(int medal, std::uint32_t count) {
    const auto norm = medal_value_norm(medal);
    const int level = medal_level_by_value(medal, count, true);
    return norm && level >= 0 ? (*norm)[static_cast<std::size_t>(level)] : 0;
}

}  // namespace

int medal_level_by_time(int medal, float t) {
    const TimeNorm norm = medal_time_norm(medal);
    if (!norm || !std::isfinite(t)) return -1;
    // Levels are tried from 0 upwards and the limit itself still counts: with 60;120;180 a time of
    // 60 gives level 0 and 90 gives level 1.
    for (int level = 0; level < kMedalLevels; ++level) {
        const float limit = (*norm)[static_cast<std::size_t>(level)];
        if (reached(limit) && t <= limit) return level;
    }
    return -1;
}

int medal_level_by_time_crossing(int medal, float before, float after) {
    return time_norm_level_crossing(medal_time_norm(medal), before, after);
}

TimeNorm medal_time_norm(int medal) {
    if (!in_table(medal)) return std::nullopt;
    std::string text;
    if (!tolva::lyra::skin().try_get_string(norm_node(medal), "time", text)) return std::nullopt;
    return parse_time_norm(text);
}

int time_norm_level_crossing(const TimeNorm& norm, float before, float after) {
    if (!norm || !std::isfinite(before) || !std::isfinite(after)) return -1;
    for (int level = 0; level < kMedalLevels; ++level) {
        const float limit = (*norm)[static_cast<std::size_t>(level)];
        // Open below and closed above, so adjoining steps report a limit once: 59.9 to 60 crosses
        // 60, the next step from 60 does not. A step that passes several limits reports only the
        // lowest level among them.
        if (reached(limit) && before < limit && limit <= after) return level;
    }
    return -1;
}

std::wstring medal_tooltip_text(const core::CampaignPlayer& p, float session_time, const std::vector<std::string>& best_names,
                                int medal, int level, bool won) {
    if (!in_table(medal) || level < 0 || level >= kMedalLevels) return {};
    const auto decimal = [](long long v) {
        const std::string text = std::to_string(v);
        return std::wstring(text.begin(), text.end());
    };
    std::map<std::wstring, std::wstring> values;
    bool goal_met = true;
    if (medal == medal_index::play_time) {
        // Seconds become whole minutes with the rest cut off: 150 seconds show as 2.
        values[L"%time%"] = decimal(static_cast<long long>(p.best_session_time() / 60.0f));
        values[L"%curtime%"] = decimal(static_cast<long long>(session_time / 60.0f));
    } else if (medal == medal_index::quick_complete_sublevels) {
        values[L"%count%"] = decimal(p.quick_best(static_cast<unsigned>(level)));
    } else if (medal == medal_index::prize_place) {
        const auto place = static_cast<std::size_t>(level);
        // The level doubles as the index into the best results; a list too short for it gives an
        // empty name.
        const std::string name = place < best_names.size() ? best_names[place] : std::string();
        values[L"%name%"] = platform::utf8_to_wide(name);
    } else if (medal < medal_index::game_complete || medal > medal_index::game_complete_without_lost_life) {
        // The three game_complete medals skip this branch and get no placeholder values, having no
        // count to show.
        const std::uint32_t kept = p.medal_best(static_cast<unsigned>(medal));
        const std::uint32_t goal = goal_met_by(medal, kept);
        values[L"%count%"] = decimal(kept);
        values[L"%goal%"] = decimal(goal);
        // goal_met_by returns 0 when no threshold is reached or no norm is readable, and both
        // select the unmet wording below.
        goal_met = goal != 0;
    }
    const std::string key = std::string(tuning::kTrophyMedalsPrefix) + kNames[medal] + std::to_string(level) +
                            (won ? "/@exist" : "/@not_exist");
    // Most medals are kept only from their first goal on: until then the kept 0 is no count of
    // the player's, and a skin may say so in a text of its own.
    tolva::lyra::Skin& skin = tolva::lyra::skin();
    const std::string unmet = key + "_unmet";
    return skin.text(!goal_met && skin.text_exists(unmet) ? unmet : key, values);
}

std::wstring medal_tooltip_text(core::Session& session, int medal, int level, bool won) {
    // Stands in when there is no profile or campaign player, so the text is still built, from
    // default records.
    static const core::CampaignPlayer nobody;
    auto profile = session.current_profile();
    auto player = profile ? profile->property<core::CampaignPlayer>() : nullptr;
    std::vector<std::string> names;
    for (const auto& entry : session.shown_best_results(kMedalLevels)) names.push_back(entry.player_name());
    return medal_tooltip_text(player ? *player : nobody, session.session_time(), names, medal, level, won);
}

namespace {

constexpr const char* kStripNode = "menu/game/medals/game-screen";

struct StripGrid {
    math::Point2<int> origin;
    math::Dimensions2<int> step;
    long long per_row = 1;
    long long places = MedalStrip::kCells;
};

StripGrid strip_grid(tolva::lyra::Skin& skin) {
    StripGrid grid{skin.position(kStripNode), skin.dimensions(kStripNode)};
    // A row of no medals would divide by zero: read it as one medal a row.
    grid.per_row = std::max(skin.get_int(kStripNode, "num_at_row", 1), 1);
    // The rows that fit where no way runs; without a number, rows go on as far as the cells do.
    const int rows = skin.get_int(kStripNode, "num_rows", 0);
    // per_row is a long long, so the product is formed in 64 bits and cannot overflow. With 8 a
    // row and 2 rows, 16 of the 72 places remain.
    if (rows > 0) grid.places = std::min<long long>(grid.places, grid.per_row * rows);
    return grid;
}

math::Point2<int> place_centre(const StripGrid& grid, long long place) {
    // Held within the reach the autosave's reader accepts, so a saved strip always loads.
    return {tolva::math::within_coordinate_reach(grid.origin.x + place % grid.per_row * grid.step.width),
            tolva::math::within_coordinate_reach(grid.origin.y + place / grid.per_row * grid.step.height)};
}

}  // namespace

math::Point2<int> medal_cell_centre(tolva::lyra::Skin& skin, int cell) {
    const StripGrid grid = strip_grid(skin);
    // Medals past the last place rest on it, the newest on top: a place further on would cover the
    // ways.
    return place_centre(grid, std::min<long long>(std::max(cell, 0), grid.places - 1));
}

math::Rect<int> medal_rows_area(tolva::lyra::Skin& skin, int used_cells) {
    const StripGrid grid = strip_grid(skin);
    const long long next = std::min<long long>(std::max(used_cells, 0), grid.places - 1);
    const math::Point2<int> first = place_centre(grid, 0);
    // Rounds up to the last place of the row that holds the next medal: with 8 a row and 10 used
    // cells, 10 / 8 * 8 + 7 gives place 15.
    const math::Point2<int> last = place_centre(grid, next / grid.per_row * grid.per_row + grid.per_row - 1);
    // The skin's step may be negative, with rows running left or up; the absolute values here and
    // the minimum below still give a proper rectangle.
    const int half_width = std::abs(grid.step.width) / 2;
    const int half_height = std::abs(grid.step.height) / 2;
    const int left = std::min(first.x, last.x) - half_width;
    const int top = std::min(first.y, last.y) - half_height;
    return {{left, top}, {std::abs(last.x - first.x) + 2 * half_width, std::abs(last.y - first.y) + 2 * half_height}};
}

void MedalStrip::add_medal(int medal, int level) {
    if (!in_table(medal) || level < 0 || level >= kMedalLevels) return;
    if (auto* player = host_->medal_player()) player->add_medal_win({static_cast<unsigned>(medal), static_cast<unsigned>(level)});
    // Cells are stored medal by medal, three levels each: medal 3 at level 1 is cell 10. This
    // fixed index is separate from the place on screen, which follows the order of first wins.
    Cell& c = cells_[static_cast<std::size_t>(medal * kMedalLevels + level)];
    // The count doubles as the mark that a cell has its place, so this test must come before the
    // increment below; a repeated win flies to the same spot.
    if (c.times_won == 0) {
        const math::Point2<int> at = medal_cell_centre(tolva::lyra::skin(), used_cells_);
        c.x = at.x;
        c.y = at.y;
        ++used_cells_;
    }
    host_->add_flying_medal(medal, level, static_cast<float>(c.x), static_cast<float>(c.y));
    // Stops at the largest count that is_sound accepts, so that a strip written by write passes
    // that check in read.
    if (c.times_won < kMostWins) ++c.times_won;
    host_->play_game_sound("medal_start_fly");
}

void MedalStrip::medal_arrived(int medal, int level) {
    if (!in_table(medal) || level < 0 || level >= kMedalLevels) return;
    Cell& c = cells_[static_cast<std::size_t>(medal * kMedalLevels + level)];
    // The first arrival creates the resting medal and later ones only raise its count. The cell's
    // own times_won was already raised at launch, so it can run ahead of the count shown.
    if (c.resting) {
        c.resting->increment_count();
    } else {
        c.resting = host_->add_resting_medal(medal, level, static_cast<float>(c.x), static_cast<float>(c.y));
    }
    host_->play_game_sound("medal_arrive");
}

void MedalStrip::reset() {
    // Also releases the strip's hold on each resting medal.
    for (Cell& c : cells_) c = Cell{};
    used_cells_ = 0;
}

void MedalStrip::write(tolva::io::OStream& s) const {
    // read takes the fields back in exactly this order: one byte, the used count, then three
    // numbers for every cell, won or not.
    s.write_u8(0);
    s.write_i32(used_cells_);
    for (const Cell& c : cells_) {
        // Resting medals are not written. Since wins are counted at launch, a medal still in
        // flight when the game is saved comes back as already landed.
        s.write_i32(c.times_won);
        s.write_i32(c.x);
        s.write_i32(c.y);
    }
}

void MedalStrip::read(tolva::io::IStream& s) {
    std::uint8_t format = 0;
    std::int32_t used = 0;
    s.read_u8(format);
    s.read_i32(used);
    // Everything is read into locals and checked first, so a stream that is rejected leaves the
    // present strip untouched.
    std::array<Cell, kCells> cells{};
    for (Cell& c : cells) {
        s.read_i32(c.times_won);
        s.read_i32(c.x);
        s.read_i32(c.y);
    }
    if (!s.good()) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: the medal strip is cut short");
    // Nothing of a damaged strip is taken: the counts and places feed cell arithmetic and drawing.
    if (used < 0 || used > kCells) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: the medal strip has too many cells");
    for (const Cell& c : cells) {
        if (!is_sound(c)) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: a medal of the strip is out of bounds");
    }
    used_cells_ = used;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // The local cell carries no resting medal, so this also drops the one held before.
        cells_[i] = cells[i];
        if (cells[i].times_won != 0) {
            // Undoes the index used in add_medal: cell 10 is medal 3, level 1.
            const int medal = static_cast<int>(i) / kMedalLevels;
            const int level = static_cast<int>(i) % kMedalLevels;
            cells_[i].resting = host_->add_resting_medal(medal, level, static_cast<float>(cells[i].x), static_cast<float>(cells[i].y));
            // The count is set outright, because the wins behind it are not flown in again.
            if (cells_[i].resting) cells_[i].resting->set_count(cells[i].times_won);
        }
    }
}

}  // namespace tolva::orx::gui
