// Medals of the in-game view: the medal table, the norms read from the skin with the rules that turn
// a measured value or time into a medal level, and the strip in which the medals won in the
// running game come to rest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/streams/object_stream.hpp"
#include "base/values/point2.hpp"
#include "base/values/rect.hpp"
#include "logic/medals.hpp"

namespace tolva::lyra {
class Skin;
}

namespace tolva::orx::core {
class CampaignPlayer;
class Session;
}

namespace tolva::orx::gui {

inline constexpr int kMedalCount = 24;
inline constexpr int kMedalLevels = 3;

namespace medal_index {
inline constexpr int chain = 3;
inline constexpr int combo = 11;
inline constexpr int zarvoks_destroying_global = 14;
inline constexpr int play_time = 16;
inline constexpr int completing_sublevels = 17;
inline constexpr int catching_bonuses = 18;
inline constexpr int quick_complete_sublevels = 19;
inline constexpr int game_complete = 20;
inline constexpr int game_complete_without_continues = 21;
inline constexpr int game_complete_without_lost_life = 22;
inline constexpr int prize_place = 23;
}  // namespace medal_index

// The medal's name in the table (every skin key of the medal is built from it); "" outside 0..23.
std::string medal_name(int medal);

// Three thresholds "a;b;c" read like atoi / atof; empty when the text has fewer than three parts.
std::optional<std::array<std::uint32_t, 3>> parse_value_norm(const std::string& text);
std::optional<std::array<float, 3>> parse_time_norm(const std::string& text);

// Level 0..2 or -1. Exact mode (range false): the first threshold equal to the value; range mode:
// the highest level whose threshold the value has reached. A medal without a readable norm, or
// outside the table, is never reached.
int medal_level_by_value(int medal, std::uint32_t value, bool range);
// Faster is better: the first threshold the time does not exceed. A time or threshold that is not
// a finite number (a division by zero, NaN) is never reached.
int medal_level_by_time(int medal, float seconds);
// The first threshold that a time growing from `before` to `after` passed.
int medal_level_by_time_crossing(int medal, float before, float after);
// The same against a norm read beforehand (medal_time_norm), for a time that grows every step.
using TimeNorm = std::optional<std::array<float, 3>>;
TimeNorm medal_time_norm(int medal);
int time_norm_level_crossing(const TimeNorm& norm, float before, float after);

// The tooltip of a medal level: the skin text "menu/trophy-room/medals/" + name + level +
// "/@exist" (won) or "/@not_exist", with its placeholders filled from the player's records:
// %count% the count kept, %goal% the highest goal it reaches. While that count reaches no goal,
// the text "/@exist_unmet" or "/@not_exist_unmet" stands instead where the skin has one.
// `best_names` are the player names of the best results, best first.
std::wstring medal_tooltip_text(const tolva::orx::core::CampaignPlayer& player, float session_time,
                                const std::vector<std::string>& best_names, int medal, int level, bool won);
// The same for the current player of the session (the medal's own text when there is none).
std::wstring medal_tooltip_text(tolva::orx::core::Session& session, int medal, int level, bool won);

// The logic measures its own medals through the skin's norms.
class SkinMedalRule : public tolva::orx::logic::MedalRule {
public:
    int level(int medal, unsigned int value, bool at_least) const override {
        return medal_level_by_value(medal, value, at_least);
    }
};

// A medal resting in the strip, drawn by the desktop with its count.
class RestingMedal {
public:
    virtual ~RestingMedal() = default;
    virtual void set_count(int count) = 0;
    virtual void increment_count() = 0;
};

// What the strip needs of the desktop: the renderers of flying and resting medals, the game
// sounds and the current player whose medal counts grow.
class MedalStripHost {
public:
    virtual ~MedalStripHost() = default;
    // A medal flies from its place of winning to (x, y); it calls MedalStrip::medal_arrived there.
    virtual void add_flying_medal(int medal, int level, float x, float y) = 0;
    virtual std::shared_ptr<RestingMedal> add_resting_medal(int medal, int level, float x, float y) = 0;
    virtual void play_game_sound(const std::string& name) = 0;
    virtual tolva::orx::core::CampaignPlayer* medal_player() = 0;
};

// The centre of the strip's cell of that number (counted from 0 in the order medals are first won),
// from the skin's first centre, step, medals a row and rows ("num_rows", none for no limit): the
// cells past the last place share it.
math::Point2<int> medal_cell_centre(tolva::lyra::Skin& skin, int cell);
// The rows of the strip that hold the first `used_cells` medals and the place of the next one, each
// whole: every place in them, filled or not, one step wide and high round its centre.
math::Rect<int> medal_rows_area(tolva::lyra::Skin& skin, int used_cells);

class MedalStrip {
public:
    struct Cell {
        int times_won = 0;
        int x = 0;
        int y = 0;
        std::shared_ptr<RestingMedal> resting;
    };
    static constexpr int kCells = kMedalCount * kMedalLevels;

    explicit MedalStrip(MedalStripHost& host) : host_(&host) {}

    // A medal level won in this game: counted for the player, placed in the strip the first time
    // and sent flying to its cell. Medals or levels outside the table are ignored.
    void add_medal(int medal, int level);
    void medal_arrived(int medal, int level);
    void reset();
    void write(tolva::io::OStream& s) const;
    // Rebuilds the resting medals with the counts and places of the stream.
    void read(tolva::io::IStream& s);

    int used_cells() const { return used_cells_; }
    const Cell& cell(int medal, int level) const { return cells_[static_cast<std::size_t>(medal * kMedalLevels + level)]; }

private:
    MedalStripHost* host_;
    int used_cells_ = 0;
    std::array<Cell, kCells> cells_{};
};

}  // namespace tolva::orx::gui
