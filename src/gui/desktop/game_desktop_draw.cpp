// The game desktop's picture: the level background, then every renderer layer by layer, then the
// developer overlays (ways, game values, medal counters) when their switches are on.
#include <sstream>

#include "base/timing/profile_timer.hpp"
#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "gui/desktop/game_desktop_impl.hpp"
#include "gui/render/renderer_still.hpp"
#include "gui/support/tuning.hpp"
#include "logic/bonus.hpp"
#include "logic/medals.hpp"
#include "logic/way.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace logic = tolva::orx::logic;
namespace core = tolva::orx::core;

namespace {

// Paints one frame in a fixed order and, outside demos, also moves the renderers: draw() advances
// them by the game time passed since time_mark_ before it paints them. The overlays come last, so
// they lie over the picture; they read the running game, and the medal one also the session and
// the medal player. Each overlay sets its own font and colours on the shared graphics object
// before it draws. Their text is built by joined() and widened here byte by byte, which suits
// plain ASCII labels.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Works for whatever type an output stream accepts, so counts and float times share one helper:
// joined("Coins: ", 7) gives "Coins: 7".
template <class T>
std::string joined(const std::string& name, const T& value) {
    std::ostringstream out;
    out << name << value;
    return out.str();
}

// Joins the way's points with orange lines, then puts the marks on top: entry red, end green,
// first hittable point blue, third mark cyan. A later mark covers an earlier one at the same
// place.
void draw_way(Lyra::Graphics* g, const logic::Way& way) {
    const auto& points = way.points();
    g->SetColor(Lyra::Color(255, 128, 64));
    for (std::size_t i = points.size(); i-- > 1;) {
        g->DrawLine(static_cast<int>(points[i].x), static_cast<int>(points[i].y), static_cast<int>(points[i - 1].x),
                    static_cast<int>(points[i - 1].y));
    }
    // The offset of 2 centres the 4 by 4 square: a point at (100, 50) fills from (98, 48).
    const auto mark = [g](const logic::Point& p, const Lyra::Color& color) {
        g->SetColor(color);
        g->FillRect(static_cast<int>(p.x) - 2, static_cast<int>(p.y) - 2, 4, 4);
    };
    // A negative segment means the way has no such mark, so its point is not drawn.
    if (way.entry_mark().segment >= 0) mark(way.entry_mark().point, Lyra::Color(255, 0, 0));
    if (way.end_mark().segment >= 0) mark(way.end_mark().point, Lyra::Color(0, 255, 0));
    for (const auto& p : points) {
        if (p.hittable) {
            mark(p.point(), Lyra::Color(0, 0, 255));
            break;
        }
    }
    if (way.third_mark().segment >= 0) mark(way.third_mark().point, Lyra::Color(0, 255, 255));
}

}  // namespace

void GameDesktop::Impl_::draw(Lyra::Graphics* graphics) {
    tolva::ProfileTimer timer("GameDesktop::Impl_::draw()");
    if (background_) background_->draw(graphics);
    // While a demo is recorded or played the renderers move with the game's steps; advancing them
    // here too would tie them to the frame rate.
    if (!follows_demo()) advance_renderers();
    renderers_.draw(graphics, game_.is_paused());
    if (tuning::draw_ways.get()) draw_ways(graphics);
    if (tuning::draw_stats.get()) draw_game_values(graphics);
    if (tuning::draw_medals_stats.get()) draw_medal_values(graphics);
}

// Passes on only the time since the last call: with the mark at 12.0 and the clock at 12.5,
// renderers get 0.5. Moving the mark afterwards keeps that time from being counted twice, so a
// second call at the same game time passes 0.
void GameDesktop::Impl_::advance_renderers() {
    renderers_.update(game_.time() - time_mark_);
    time_mark_ = game_.time();
}

void GameDesktop::Impl_::draw_ways(Lyra::Graphics* g) {
    for (const auto& way : game_.ways()) {
        if (way) draw_way(g, *way);
    }
    // These four ways are held outside the list above, and each may be null. The loop takes their
    // addresses, so no shared pointer is copied.
    for (const std::shared_ptr<logic::Way>* way : {&game_.contour(), &game_.supply_way(), &game_.start_way(), &game_.end_way()}) {
        if (*way) draw_way(g, **way);
    }
}

void GameDesktop::Impl_::draw_game_values(Lyra::Graphics* g) {
    Lyra::Font* font = lyra::skin().find_font("DebugFont");
    // Without the font the whole overlay is left out and the frame goes on.
    if (font == nullptr) return;
    g->SetFont(font);
    g->SetColor(Lyra::Color(255, 255, 255));
    const auto line = [g](int y, const std::string& text) { g->DrawString(wide(text), 30, y); };
    line(100, joined("Lifes: ", game_.lives()));
    line(120, joined("Points: ", game_.score()));
    line(140, joined("Progress: ", game_.mission_progress()) + "%");
    line(160, joined("Coins: ", game_.coins()));
    // Shows the count with its target in brackets: 3 of 10 reads "BonusProgress: 3(10)".
    line(180, joined("BonusProgress: ", game_.bonus_counter().count) + joined("(", game_.bonus_counter().target) + ")");
    line(200, joined("CoinProgress: ", game_.coin_counter().count) + joined("(", game_.coin_counter().target) + ")");
    // The front entry is a moment on the game clock, so the difference is the time left: 42.5 at
    // time 40 shows 2.5. An empty queue has no front to read, and its row stays blank.
    if (!game_.next_sequence_time().empty())
        line(220, joined("TimeForNextSequence: ", game_.next_sequence_time().front() - game_.time()));
    // From here the rows depend on the number of words: each takes 20 pixels, so two words put the
    // three bonus flags at 280, 300 and 320.
    int y = 240;
    for (const auto& word : game_.bonuses().words()) {
        if (!word) continue;
        int x = 30;
        for (const logic::WordLetter& letter : word->letters()) {
            g->SetColor(letter.collected ? Lyra::Color(255, 255, 255) : Lyra::Color(100, 100, 100));
            // The cast through unsigned char keeps a byte above 127 from becoming a negative
            // character value.
            g->DrawString(std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(letter.letter))), x, y);
            x += 15;
        }
        y += 20;
    }
    // The last letter may have left the colour grey.
    g->SetColor(Lyra::Color(255, 255, 255));
    line(y, joined("BonusGoBack: ", game_.bonuses().is_go_back_active() ? 1 : 0));
    line(y + 20, joined("BonusStop: ", game_.bonuses().is_stop_active() ? 1 : 0));
    line(y + 40, joined("BonusSlowing: ", game_.bonuses().is_slowing_active() ? 1 : 0));
}

// Uses a column at x 400, clear of the game values' left edge at 30, so both overlays can be on
// together.
void GameDesktop::Impl_::draw_medal_values(Lyra::Graphics* g) {
    Lyra::Font* font = lyra::skin().find_font("DebugFont");
    if (font == nullptr) return;
    g->SetFont(font);
    g->SetColor(lyra::skin().color("menu/game/text_colors/debug"));
    int y = 100;
    // Captures y by reference, so each call moves the next row down and optional rows leave no
    // gap.
    const auto line = [g, &y](const std::string& name, const auto& value) {
        g->DrawString(wide(joined(name + ": ", value)), 400, y);
        y += 20;
    };
    line("play_time", session_ != nullptr ? session_->session_time() : 0.0f);
    if (core::CampaignPlayer* p = medal_player()) {
        // The remainder wraps the mode into the range of modes: a mode equal to kModes picks entry
        // 0.
        const core::MedalCounters& run = p->medal_counters[p->mode % core::CampaignPlayer::kModes];
        line("zarvoks_destroying_global", run.zarvoks_destroying_global);
        line("completing_sublevels", run.completing_sublevels);
        line("catching_bonuses", run.catching_bonuses);
        for (unsigned grade = 0; grade < 3; ++grade) line("quick_complete_sublevels" + std::to_string(grade), run.quick_complete(grade));
        line("need_medal_without_continue", run.need_medal_without_continue ? 1 : 0);
        line("need_medal_without_loose_life", run.need_medal_without_loose_life ? 1 : 0);
    }
    // These counts come from the game itself, so they are shown even when there is no medal
    // player.
    const logic::MedalsStats& stats = game_.medal_stats();
    line("sniper_shot_grey", stats.sniper_grey);
    line("sniper_shot_red", stats.sniper_red);
    line("sniper_shot_white", stats.sniper_white);
    line("indirect", stats.indirect);
    line("jewels", stats.jewels);
    line("zarvoks_destroying_sublevel", stats.zarvoks_destroyed);
    line("zarvoks_back_home", stats.zarvoks_back_home);
    for (const logic::KnockEntry& knock : stats.knocks) {
        line("knock_zarvok_red", knock.red);
        line("knock_zarvok_grey", knock.grey);
        line("knock_zarvok_white", knock.white);
    }
}

}  // namespace tolva::orx::gui
