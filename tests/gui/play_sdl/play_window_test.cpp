// The game played in its window as a player plays it: from the logos through the menus (a new
// player, play, the campaign, its first sub-level) to the playfield, where the pointer follows the
// aiming player's choice read from the running game and the left button shoots. One player wins
// the first sub-level and reaches the statistics page with the next stage booked; another never
// shoots and sees the lost-life notice with one life fewer. A third chases a falling bonus and
// sees its name in the language. A fourth rests the pointer on a medal won in play, reads its
// tooltip beside the medal row, and pauses and opens the in-game menu with the pointer still there.
// The playfield, points pop-ups at its edges, the statistics page, the notice, the bonus name and
// the medal's tooltip, alone and under the pause and menu panels, are kept as screenshots.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "../../tools/content/aiming_player.hpp"
#include "core/campaign_player.hpp"
#include "core/levels.hpp"
#include "core/profile.hpp"
#include "engine/graphics/image.hpp"
#include "engine/resources/image_file.hpp"
#include "play_window_fixture.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "base/files/text_convert.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/desktop/game_desktop_hud.hpp"
#include "gui/desktop/game_desktop_impl.hpp"
#include "gui/render/renderer_still.hpp"
#include "gui/desktop/lose_life_screen.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/medals/medals.hpp"
#include "gui/screens/game_break_screen.hpp"
#include "gui/screens/game_pause_screen.hpp"
#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/continue_saved_game_screen.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/help_screen.hpp"
#include "gui/screens/main_menu_screen.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "gui/screens/select_game_mode_screen.hpp"
#include "gui/screens/stats_screen.hpp"
#include "logic/bonus.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/mission.hpp"
#include "logic/platform.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "lyra/skin.hpp"

namespace play_sdl_test {
namespace {

TEST_F(PlayWindow, AnAimingPlayerWinsTheFirstSubLevelAndSeesTheStatistics) {
    gui::GameScreen* screen = walk_to_first_sub_level("Winner");
    ASSERT_NE(screen, nullptr);
    gui::GameDesktop& desktop = *screen->desktop();
    ASSERT_TRUE(run_until([&] { return desktop.is_game_running() && !desktop.is_paused(); }, 10));

    // Points pop-ups at the playfield's edges and under the menu button, kept as a picture to look at.
    for (const logic::Point spot : {logic::Point{14, 300}, logic::Point{786, 300}, logic::Point{770, 30}, logic::Point{400, 590}}) {
        auto data = std::make_shared<logic::GameActionPoints>();
        data->position = spot;
        data->points = 120;
        data->color = 1;
        data->high_speed.shown = true;
        gui::on_game_action(desktop.action_host(), logic::GameAction(logic::action::points, data));
    }
    const float posted = desktop.game().time();
    ASSERT_TRUE(run_until([&] { return desktop.game().time() > posted + 0.3f; }, 10));
    keep_shot("play-pop-ups-at-the-edges");

    // The pointer goes where the aiming player looks and the left button fires; the next shot
    // waits until the game has taken this one (the shooter reloads).
    Aim aim;
    bool kept_playfield = false;
    Screenshot playfield;
    const bool won = run_until([&] {
        if (top<gui::StatsScreen>() != nullptr) return true;
        if (top<gui::GameScreen>() != screen || desktop.is_paused()) return false;
        const logic::Game& game = desktop.game();
        if (!kept_playfield && game.mission_progress() >= 30) {
            kept_playfield = true;
            playfield = keep_shot("play-playfield");
        }
        aim_and_shoot(game, aim);
        return false;
    }, 600);
    const int shots = aim.shots;
    ASSERT_TRUE(won) << "no statistics page after " << shots << " shots; the mission stands at "
                     << desktop.game().mission_progress() << "% with " << desktop.game().lives() << " lives";
    EXPECT_GT(shots, 20);
    std::printf("the first sub-level won after %.0f s of play with %d shots and %d points\n", desktop.game().time(), shots,
                desktop.game().score());
    EXPECT_EQ(desktop.game().mission()->result(), logic::Mission::kWon);
    // The win is booked: the player goes on with the next sub-level.
    EXPECT_EQ(player().current_stage(), tolva::orx::core::Stage(0, 1));

    const Screenshot statistics = keep_shot("play-statistics");
    ASSERT_TRUE(kept_playfield);
    EXPECT_GT(colours(playfield), 200u) << "the playfield frame is no blank frame";
    const BackgroundSeen seen = background_seen(playfield);
    EXPECT_GT(seen.share, 0.3) << "the playfield frame shows the level's background";
    EXPECT_NEAR(seen.dimming, 1.0, 0.05);
    EXPECT_GT(colours(statistics), 50u);
    EXPECT_NE(statistics.pixels, playfield.pixels);
}

// The texts in play are the language file's: the word the HUD shows is the word whose letters the
// game drops, and a caught bonus is shown by its name in the language, not by its text key. The
// player aims and shoots as the winner does, and chases each falling bonus that has a name.
TEST_F(PlayWindow, ACaughtBonusShowsItsNameAndTheHudShowsTheWordInPlay) {
    gui::GameScreen* screen = walk_to_first_sub_level("Catcher");
    ASSERT_NE(screen, nullptr);
    gui::GameDesktop& desktop = *screen->desktop();
    ASSERT_TRUE(run_until([&] { return desktop.is_game_running() && !desktop.is_paused(); }, 10));

    const auto word_in_play = [&] {
        std::string letters;
        for (const auto& word : desktop.game().bonuses().words())
            for (const logic::WordLetter& l : word->letters()) letters += l.letter;
        return letters;
    };
    EXPECT_TRUE(tolva::lyra::skin().text_exists(logic::config::kBonusWordKey));
    EXPECT_EQ(desktop.hud().word(), word_in_play());

    std::set<std::string> names;  // what the language file calls the bonuses that have a name
    for (const char* kind : {"wild_ball", "slowing", "go_back", "stop", "bomb", "lightning", "ColorBomb", "PullIn",
                             "Intensifier", "Progress", "aiming_hit", "SequenceAcceleration"}) {
        const std::string key = std::string(logic::config::kBonusNamesPath) + "/" + kind;
        EXPECT_TRUE(tolva::lyra::skin().text_exists(key)) << key;
        names.insert(tolva::narrow(tolva::lyra::skin().text(key)));
    }
    const auto is_points = [](const std::string& name) {
        return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto shown = [&](const std::string& name) {
        auto& impl = dynamic_cast<gui::GameDesktop::Impl_&>(desktop.action_host());
        for (const auto& renderer : impl.renderers().renderers()) {
            const auto* text = dynamic_cast<const gui::TextRenderer*>(renderer.get());
            if (text != nullptr && !text->lines().empty() && text->lines().front() == tolva::widen(name)) return true;
        }
        return false;
    };

    std::weak_ptr<logic::BonusFall> chased;
    std::string chased_name;
    Aim aim;
    const bool caught = run_until([&] {
        if (!chased_name.empty() && shown(chased_name)) return true;
        if (top<gui::GameScreen>() != screen || desktop.is_paused()) return false;
        const logic::Game& game = desktop.game();
        if (chased.expired()) {
            for (const auto& bonus : game.bonuses().falling()) {
                if (is_points(bonus->name())) continue;
                chased = bonus;
                chased_name = bonus->name();
            }
        }
        if (const auto bonus = chased.lock()) {
            move_pointer(bonus->position().x, 300);
            return false;
        }
        aim_and_shoot(game, aim);
        return false;
    }, 600);
    ASSERT_TRUE(caught) << "no named bonus caught; the last one chased was \"" << chased_name << "\"";
    std::printf("caught a bonus named \"%s\" after %.0f s\n", chased_name.c_str(), desktop.game().time());
    EXPECT_EQ(names.count(chased_name), 1u) << "\"" << chased_name << "\" is not a bonus name of the language file";
    keep_shot("play-bonus-name");
    EXPECT_EQ(desktop.hud().word(), word_in_play());
}

TEST_F(PlayWindow, APlayerWhoNeverShootsLosesALife) {
    gui::GameScreen* screen = walk_to_first_sub_level("Waiter");
    ASSERT_NE(screen, nullptr);
    gui::GameDesktop& desktop = *screen->desktop();
    ASSERT_TRUE(run_until([&] { return desktop.is_game_running() && !desktop.is_paused(); }, 10));
    const int lives = desktop.game().lives();
    // The pointer rests on the playfield; no button is pressed.
    move_pointer(400, 300);
    ASSERT_TRUE(run_until([&] { return top<gui::LoseLifeScreen>() != nullptr; }, 600))
        << "no lost-life notice; the mission stands at " << desktop.game().mission_progress() << "%";
    EXPECT_EQ(desktop.game().lives(), lives - 1);
    std::printf("a life lost after %.0f s without a shot\n", desktop.game().time());
    EXPECT_TRUE(desktop.is_paused()) << "the game waits behind the notice";
    const Screenshot notice = keep_shot("play-lost-life");
    EXPECT_GT(colours(notice), 200u) << "the notice's frame is no blank frame";
    const BackgroundSeen seen = background_seen(notice);
    EXPECT_GT(seen.share, 0.3) << "the playfield shows under the notice";
    EXPECT_LT(seen.dimming, 0.9) << "dimmed by the notice over it";
}

// A medal won in play comes to rest in the row at the top of the playfield; the pointer rests on
// it until the router shows its tooltip: the text on one line, beside the medal inside the row,
// not over the ways below it. Space with the pointer still there opens the pause panel and the
// tooltip goes; so it does when Escape opens the in-game menu.
TEST_F(PlayWindow, AMedalsTooltipStaysInItsRowAndGoesWhenAPanelOpensOverThePlayfield) {
    gui::GameScreen* screen = walk_to_first_sub_level("Hoverer");
    ASSERT_NE(screen, nullptr);
    gui::GameDesktop& desktop = *screen->desktop();
    ASSERT_TRUE(run_until([&] { return desktop.is_game_running() && !desktop.is_paused(); }, 10));
    const int medal = gui::medal_index::combo;
    desktop.medal_strip().add_medal(medal, 0);
    const gui::MedalStrip::Cell& cell = desktop.medal_strip().cell(medal, 0);
    ASSERT_TRUE(run_until([&] { return cell.resting != nullptr; }, 10)) << "the medal did not come to rest";

    tolva::lyra::TextTooltip one_line(gui::kTrophyTooltipNode, L"W");
    one_line.set_max_width(tolva::lyra::skin().get_int(gui::kTrophyTooltipNode, "max_width", 0));
    const tolva::math::Rect<int> row = gui::medal_rows_area(tolva::lyra::skin(), gui::MedalStrip::kCells);
    const auto shown = [&] { return screens().current_tooltip(); };
    // Onto the medal from elsewhere on the playfield, then at rest until the tooltip shows.
    const auto hover_the_medal = [&] {
        move_pointer(400, 300);
        run_until([] { return false; }, 0.2);
        move_pointer(static_cast<float>(cell.x), static_cast<float>(cell.y));
        return run_until([&] { return shown() != nullptr; }, 5);
    };

    ASSERT_TRUE(hover_the_medal()) << "no tooltip while the pointer rests on the medal";
    const auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(shown());
    ASSERT_NE(tooltip, nullptr);
    const tolva::math::Rect<int> at(tooltip->position(), tooltip->dimensions());
    const std::string text = tolva::narrow(tooltip->text());
    std::printf("the medal's tooltip \"%s\" stands at (%d, %d), %d x %d\n", text.c_str(), at.left(), at.top(), at.width(),
                at.height());
    EXPECT_NE(text.find("combo of 3"), std::string::npos) << text;
    EXPECT_EQ(at.height(), one_line.dimensions().height) << "\"" << text << "\" takes more than one line";
    EXPECT_TRUE(at.left() >= row.left() && at.top() >= row.top() && at.right() <= row.right() && at.bottom() <= row.bottom())
        << "the tooltip at (" << at.left() << ", " << at.top() << ") leaves the medal row " << row.left() << "," << row.top()
        << "-" << row.right() << "," << row.bottom();
    Lyra::Image* picture = gui::medal_picture(medal, 0);
    ASSERT_NE(picture, nullptr);
    const tolva::math::Rect<int> own({cell.x - picture->GetWidth() / 2, cell.y - picture->GetHeight() / 2},
                                     {picture->GetWidth(), picture->GetHeight()});
    EXPECT_TRUE(at.left() >= own.right() || at.right() <= own.left() || at.top() >= own.bottom() || at.bottom() <= own.top())
        << "the tooltip lies on its medal";
    keep_shot("play-medal-tooltip");

    push(sdl_test::key(window_id(), SDL_SCANCODE_SPACE, SDLK_SPACE, true));
    push(sdl_test::key(window_id(), SDL_SCANCODE_SPACE, SDLK_SPACE, false));
    ASSERT_TRUE(run_until([&] { return top<gui::GamePauseScreen>() != nullptr; }, 5)) << "Space opened no pause panel";
    keep_shot("play-medal-pause");
    EXPECT_EQ(shown(), nullptr) << "the tooltip stays over the pause panel";
    EXPECT_FALSE(tooltip->is_shown());

    push(sdl_test::key(window_id(), SDL_SCANCODE_SPACE, SDLK_SPACE, true));
    push(sdl_test::key(window_id(), SDL_SCANCODE_SPACE, SDLK_SPACE, false));
    ASSERT_TRUE(run_until([&] { return top<gui::GameScreen>() == screen && !desktop.is_paused(); }, 5));
    ASSERT_TRUE(hover_the_medal()) << "no tooltip on the medal after the pause";
    push(sdl_test::key(window_id(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true));
    push(sdl_test::key(window_id(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false));
    ASSERT_TRUE(run_until([&] { return top<gui::GameBreakScreen>() != nullptr; }, 5)) << "Escape opened no in-game menu";
    keep_shot("play-medal-menu");
    EXPECT_EQ(shown(), nullptr) << "the tooltip stays over the in-game menu";
}

}  // namespace
}  // namespace play_sdl_test
