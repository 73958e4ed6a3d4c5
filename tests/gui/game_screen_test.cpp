// The game screen's reactions, over a stand-in desktop: pausing while another screen is on top or
// the window lost the focus (unless auto-testing), one in-game menu and no pause screen over a
// paused game, the end of a won sub-level with its statistics booked and, after the campaign's
// last one, the best results; a restart after a failure replays the stage.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/campaign_player.hpp"
#include "core/profile.hpp"
#include "core/session.hpp"
#include "gui/desktop/game_desktop_hud.hpp"
#include "gui/desktop/lose_life_screen.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/game_break_screen.hpp"
#include "gui/screens/game_pause_screen.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/mission_failed_screen.hpp"
#include "gui/screens/options_screen.hpp"
#include "gui/screens/stats_screen.hpp"
#include "ingame_menus_fixture.hpp"
#include "lyra/config_store.hpp"

namespace {

using namespace game_test;
using tolva::orx::core::CampaignPlayer;
using tolva::orx::core::Stage;
using namespace tolva::orx::gui;

// What the stand-in desktop was asked, kept beyond the screen's life.
struct GameLog {
    int starts = 0;
    int updates = 0;
    int clears = 0;
    int saves = 0;
    int pauses = 0;  // the pause counter
};

class StandInGame final : public PlayedGame {
public:
    StandInGame(std::shared_ptr<GameLog> log, Stage stage) : log_(std::move(log)), stage_(stage) {}
    void start_game() override { ++log_->starts; }
    void update() override { ++log_->updates; }
    void clear_game() override { ++log_->clears; }
    void pause() override { ++log_->pauses; }
    void resume() override {
        if (log_->pauses > 0) --log_->pauses;
    }
    bool is_paused() const override { return log_->pauses > 0; }
    void save_game_if_running() override { ++log_->saves; }
    Stage stage() const override { return stage_; }
    void set_callbacks(Callback on_break, Callback on_pause, Callback on_won, Callback on_lost) override {
        escape = std::move(on_break);
        space = std::move(on_pause);
        won = std::move(on_won);
        lost = std::move(on_lost);
    }
    void redraw() override {}

    Callback escape, space, won, lost;

private:
    std::shared_ptr<GameLog> log_;
    Stage stage_;
};

class GameScreenFlow : public InGameMenus {
protected:
    GameScreenFlow() {
        // Two levels: the first with one sub-level, the second with two.
        using test_support::write_file;
        const auto levels = folder / "data" / "levels-xml";
        write_file(levels / "GraphicsSettings" / "g.xml",
                   "<file><sub-level><settings background-image=\"bg.jpg\"><frame file=\"frame.xml\"></frame>"
                   "</settings></sub-level></file>");
        write_file(levels / "GraphicsSettings" / "frame.xml", "<file><sub-level></sub-level></file>");
        const auto level = [&](const std::string& name, const std::string& id, std::vector<std::string> subs) {
            std::string attributes;
            for (std::size_t i = 0; i < subs.size(); ++i) {
                const std::string file = "s" + std::to_string(i + 1) + ".xml";
                attributes += " sub-level" + std::to_string(i) + "-file=\"" + file + "\"";
                write_file(levels / name / file, "<file><sub-level id=\"" + subs[i] +
                                                     "\" graphics_settings=\"g.xml\"><settings storage=\"5\"/></sub-level></file>");
            }
            write_file(levels / name / "level_description.xml",
                       "<file><level id=\"" + id + "\"><sub-levels" + attributes + "></sub-levels></level></file>");
        };
        level("level1", "L1", {"one-one"});
        level("level2", "L2", {"two-one", "two-two"});
    }
    ~GameScreenFlow() override { set_auto_testing(false); }

    static void set_auto_testing(bool on) {
        tolva::lyra::config_set_bool(tolva::lyra::app_config(), "debug/@auto_testing", on);
        tolva::lyra::app_config().read_all_values();
    }

    tolva::orx::core::Session& session() { return *factory().session(); }
    CampaignPlayer& player() { return *session().current_profile()->property<CampaignPlayer>(); }

    // Logs a player on and puts "beneath" (the menu the game was started from) and the game on
    // the stack, then lets the first update start the game.
    void play(Stage stage, std::uint32_t mode = 0) {
        open();
        ASSERT_EQ(session().levels().size(), 2u);
        session().set_current_profile(std::make_shared<tolva::orx::core::Profile>("Me"));
        player().mode = mode;
        beneath = std::make_unique<BasicScreen>(&screens(), "menu/beneath");
        screens().push_screen(beneath.get());
        game_screen = std::make_unique<GameScreen>(&screens(), [&](tolva::lyra::Control*, ScreenSystem*, SessionControllerBase*) {
            auto made = std::make_unique<StandInGame>(log, stage);
            game = made.get();
            return made;
        });
        screens().push_screen(game_screen.get());
        step();
        ASSERT_EQ(screens().top_screen(), game_screen.get());
        step();
        ASSERT_EQ(log->starts, 1);
    }
    template <class Screen>
    Screen* top() { return dynamic_cast<Screen*>(screens().top_screen()); }
    std::size_t depth() { return screens().stack().size(); }

    std::shared_ptr<GameLog> log = std::make_shared<GameLog>();
    StandInGame* game = nullptr;
    std::unique_ptr<BasicScreen> beneath;
    std::unique_ptr<GameScreen> game_screen;
};

TEST_F(GameScreenFlow, PausedWhileAnotherScreenIsOnTopAndResumedAfter) {
    play(Stage(1, 1));
    const int updates = log->updates;
    step();
    EXPECT_EQ(log->updates, updates + 1) << "the desktop is stepped every update";
    EXPECT_EQ(log->pauses, 0);

    LoseLifeScreen* notice = factory().create_lose_life_screen();
    screens().push_modal_screen(notice);
    step();
    step();
    EXPECT_EQ(log->pauses, 1) << "paused once, not once per update";
    screens().pop_screen();
    step();
    step();
    EXPECT_EQ(log->pauses, 0);
}

TEST_F(GameScreenFlow, EscapeWithTheMenuOnTopOpensNoSecondMenu) {
    play(Stage(1, 1));
    const std::size_t before = depth();
    game->escape();
    step();
    GameBreakScreen* menu = top<GameBreakScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(log->pauses, 1);
    game->escape();
    step();
    EXPECT_EQ(top<GameBreakScreen>(), menu);
    EXPECT_EQ(depth(), before + 1);
    EXPECT_EQ(log->pauses, 1);

    key(27);  // continue
    EXPECT_EQ(screens().top_screen(), game_screen.get());
    EXPECT_EQ(log->pauses, 0);
}

TEST_F(GameScreenFlow, SpaceWhilePausedOpensNoPauseScreen) {
    play(Stage(1, 1));
    game->escape();
    step();
    ASSERT_NE(top<GameBreakScreen>(), nullptr);
    game->space();
    step();
    EXPECT_NE(top<GameBreakScreen>(), nullptr);
    for (auto* screen : screens().stack()) EXPECT_EQ(dynamic_cast<GamePauseScreen*>(screen), nullptr);
}

TEST_F(GameScreenFlow, PauseScreenClosesOnceAndResumes) {
    play(Stage(1, 1));
    const std::size_t before = depth();
    game->space();
    step();
    GamePauseScreen* pause = top<GamePauseScreen>();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(log->pauses, 1);
    key(13);
    EXPECT_EQ(top<GamePauseScreen>(), pause) << "only Space or a click closes it";
    send(platform::wm::kKeyDown, 32, 0);
    send(platform::wm::kKeyDown, 32, 0);
    step();
    step();
    step();
    EXPECT_EQ(screens().top_screen(), game_screen.get());
    EXPECT_EQ(depth(), before) << "exactly one pop";
    EXPECT_EQ(log->pauses, 0) << "resumed once by the close, never below zero";
}

TEST_F(GameScreenFlow, PauseScreenIgnoresSpaceWhileAnotherDialogCoversIt) {
    play(Stage(1, 1));
    game->space();
    step();
    GamePauseScreen* pause = top<GamePauseScreen>();
    ASSERT_NE(pause, nullptr);
    LoseLifeScreen* notice = factory().create_lose_life_screen();
    push_modal(notice);
    key(32);
    screens().pop_screen();
    step();
    step();
    EXPECT_EQ(screens().top_screen(), pause);
    EXPECT_EQ(log->pauses, 1);
}

TEST_F(GameScreenFlow, FocusLossOpensThePauseScreen) {
    play(Stage(1, 1));
    app->OnLostFocus();
    step();
    step();
    EXPECT_NE(top<GamePauseScreen>(), nullptr);
    EXPECT_EQ(log->pauses, 1);
}

TEST_F(GameScreenFlow, AutoTestingKeepsTheGameRunningWithoutFocusAndUnderOtherScreens) {
    play(Stage(1, 1));
    set_auto_testing(true);
    app->OnLostFocus();
    step();
    step();
    EXPECT_EQ(screens().top_screen(), game_screen.get());
    screens().push_modal_screen(factory().create_lose_life_screen());
    step();
    const int updates = log->updates;
    step();
    EXPECT_EQ(log->pauses, 0);
    EXPECT_EQ(log->updates, updates + 1);
}

TEST_F(GameScreenFlow, BreakMenuExitSavesAndLeavesTheGameAndTheScreenBeneath) {
    play(Stage(1, 1));
    game->escape();
    step();
    click(top<GameBreakScreen>()->exit_button());
    EXPECT_EQ(screens().top_screen(), opener.get());
    EXPECT_EQ(log->saves, 1);
    EXPECT_EQ(log->clears, 1);
}

TEST_F(GameScreenFlow, BreakMenuOptionsKeepTheGamePausedUntilClosed) {
    play(Stage(1, 1));
    game->escape();
    step();
    click(top<GameBreakScreen>()->options_button());
    OptionsScreen* options = top<OptionsScreen>();
    ASSERT_NE(options, nullptr);
    step();
    EXPECT_EQ(log->pauses, 1);
    key(27);
    EXPECT_EQ(screens().top_screen(), game_screen.get());
    EXPECT_EQ(log->pauses, 0);
}

TEST_F(GameScreenFlow, WonSubLevelBooksItsStatisticsAndShowsThem) {
    play(Stage(1, 1));
    auto& played = player().sub_level_statistics[0];
    played.set_used(true);
    played.score().value = 1234;
    game->won();
    step();
    StatsScreen* stats = top<StatsScreen>();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->stage_line().text(), L"Stage 1-1 complete!");
    EXPECT_EQ(stats->row_cells()[1]->text(), L"1234");
    EXPECT_EQ(stats->row_cells()[2]->text(), L"1234") << "the sub-level's best now holds it";
    EXPECT_EQ(session().statistics().score().value, 1234u);
    EXPECT_EQ(session().player_statistics("one-one").score().value, 1234u);
    EXPECT_EQ(session().player_statistics("one-one").score().player, "Me");
    EXPECT_EQ(player().statistics("one-one").score().value, 1234u);
    EXPECT_EQ(player().best_statistics.score().value, 1234u);

    click(stats->ok_button());
    EXPECT_EQ(screens().top_screen(), beneath.get()) << "not the campaign's last sub-level";
    EXPECT_EQ(log->clears, 1);
}

struct LastWin {
    std::uint32_t mode;
    Stage stage;
    bool best_results;
    friend void PrintTo(const LastWin& c, std::ostream* out) {
        *out << "mode " << c.mode << ", stage " << c.stage.level() << "-" << c.stage.sub_level();
    }
};

class LastSubLevel : public GameScreenFlow, public ::testing::WithParamInterface<LastWin> {};

TEST_P(LastSubLevel, ShowsTheBestResultsOnlyAtTheEndOfTheCampaign) {
    const LastWin& c = GetParam();
    play(c.stage, c.mode);
    game->won();
    step();
    ASSERT_NE(top<StatsScreen>(), nullptr);
    click(top<StatsScreen>()->ok_button());
    if (c.best_results) {
        EXPECT_NE(top<BestResultsScreen>(), nullptr);
        EXPECT_FALSE(screens().contains_screen(beneath.get()));
    } else {
        EXPECT_EQ(screens().top_screen(), beneath.get());
    }
    EXPECT_FALSE(screens().contains_screen(game_screen.get()));
}

INSTANTIATE_TEST_SUITE_P(Modes, LastSubLevel,
                         ::testing::Values(LastWin{0, Stage(2, 2), true}, LastWin{1, Stage(2, 2), false},
                                           LastWin{0, Stage(2, 1), false}, LastWin{0, Stage(1, 1), false}));

TEST_F(GameScreenFlow, RestartAfterFailureReplaysTheStageAndClearsTheNoContinueFlag) {
    play(Stage(2, 1), 1);
    ASSERT_TRUE(player().medal_counters[1].need_medal_without_continue);
    game->lost();
    step();
    MissionFailedScreen* dialog = top<MissionFailedScreen>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(log->pauses, 1);
    click(dialog->restart_button());
    EXPECT_EQ(screens().top_screen(), game_screen.get());
    EXPECT_EQ(log->clears, 1);
    EXPECT_EQ(log->starts, 2) << "the next update starts the same stage again";
    EXPECT_EQ(log->pauses, 0);
    EXPECT_FALSE(player().medal_counters[1].need_medal_without_continue);
    EXPECT_TRUE(player().medal_counters[0].need_medal_without_continue) << "only the mode played";
}

TEST_F(GameScreenFlow, QuitAfterFailureLeavesTheGameAndTheScreenBeneath) {
    play(Stage(1, 1));
    game->lost();
    step();
    click(top<MissionFailedScreen>()->quit_button());
    EXPECT_EQ(screens().top_screen(), opener.get());
}

TEST_F(GameScreenFlow, DestroyingTheScreenAutosaves) {
    play(Stage(1, 1));
    screens().pop_screen();
    step();
    game_screen.reset();
    EXPECT_EQ(log->saves, 1);
}

}  // namespace
