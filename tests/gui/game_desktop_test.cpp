// The game desktop: the sounds' volumes, the start of a sub-level, the frame step's booking of a won
// or lost mission, the layered draw's rules, the bonus names, the rolling sound's silence and the
// player's input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/level_result.hpp"
#include "core/session.hpp"
#include "engine/support/mersenne_twister.hpp"
#include "game_desktop_fixture.hpp"
#include "gui/desktop/game_action_host.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/desktop/game_desktop_impl.hpp"
#include "gui/render/renderer_still.hpp"
#include "logic/ball.hpp"
#include "logic/mission.hpp"
#include "logic/platform.hpp"

namespace gui_test {
namespace {

namespace core = tolva::orx::core;
namespace gui = tolva::orx::gui;
namespace logic = tolva::orx::logic;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(RollingSound, VolumeFollowsTheFastestChainAndNeverDividesByZero) {
    const struct {
        float fastest, reference, threshold;
        int percent;
    } cases[] = {
        {100, 300, 100, 0},          // at the threshold: silent
        {50, 300, 100, 0},           // below it
        {200, 300, 100, 50},         // half way
        {400, 300, 100, 100},        // faster than the reference: full
        {150, 100, 100, 100},        // reference equal to the threshold: a step, no division
        {100, 100, 100, 0},          //   ... and at the step itself silent
        {500, kInf, 100, 0},         // a sub-level without ways
        {std::nanf(""), 300, 100, 0},
        {250, 50, 100, 0},           // a reference below the threshold gives no negative volume
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gui::rolling_sound_percent(c.fastest, c.reference, c.threshold), c.percent)
            << c.fastest << " " << c.reference << " " << c.threshold;
    }
}

TEST(RollingSound, ReferenceIsTheSlowestRollOfAnyWay) {
    logic::WaySettings a;
    a.speed_roll_out = {0, 300, 0};
    a.speed_roll_in = {0, 250, 0};
    logic::WaySettings b;
    b.speed_roll_out = {0, 400, 0};
    b.speed_roll_in = {0, 180, 0};
    EXPECT_FLOAT_EQ(gui::rolling_reference_speed({a, b}), 180.0f);
    EXPECT_EQ(gui::rolling_reference_speed({}), kInf);
}

TEST(CompletionSound, FadesOverItsWindowAndIsSilentWhilePaused) {
    EXPECT_DOUBLE_EQ(gui::completion_sound_fraction(1.0f, 0.0f, 2.0f, false), 0.5);
    EXPECT_DOUBLE_EQ(gui::completion_sound_fraction(1.0f, 0.0f, 2.0f, true), 0.0);
    EXPECT_DOUBLE_EQ(gui::completion_sound_fraction(3.0f, 0.0f, 2.0f, false), 0.0);
    EXPECT_DOUBLE_EQ(gui::completion_sound_fraction(1.0f, 1.0f, 1.0f, false), 0.0);  // an empty window
}

// Notes its updates and draws; finishes after a given number of updates.
class NotingRenderer : public gui::BasicRenderer {
public:
    NotingRenderer(gui::RendererHost* host, int layer, bool while_paused, int finish_after = -1)
        : BasicRenderer(host, layer), while_paused_(while_paused), finish_after_(finish_after) {}
    bool is_finished() const override { return finish_after_ >= 0 && updates >= finish_after_; }
    void draw(Lyra::Graphics*) override { ++draws; }
    void draw_under(Lyra::Graphics*) override { ++unders; }
    void update(float dt) override {
        ++updates;
        last_dt = dt;
    }
    bool visible_while_paused() const override { return while_paused_; }

    int updates = 0, draws = 0, unders = 0;
    float last_dt = -1.0f;

private:
    bool while_paused_;
    int finish_after_;
};

class GameDesktop : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // A won campaign may win a prize place, whose medal flies in.
        for (int place = 0; place < 3; ++place)
            resources.add_picture("menu/game/medals/prize_place" + std::to_string(place), 4, 4, 0xFFC0A020u);
    }
    std::string skin_nodes() const override {
        return DesktopTest::skin_nodes() +
               "<trophy-room><medals><appearance_in_game position=\"400,300\" speed=\"100\" acceleration=\"10\" "
               "scale_start=\"1\" dtime_effect=\"0.1\"/></medals></trophy-room>";
    }
    void start() {
        desktop->start_game();
        ASSERT_TRUE(desktop->is_game_running());
    }
    void frame() {
        desktop->update();
        Lyra::Graphics graphics(&canvas.image);
        desktop->draw(&graphics);
    }
    Canvas canvas{800, 600};
    void win() {
        desktop->game().mission()->set_won();
        desktop->update();
    }
    gui::GameActionHost& host() { return desktop->action_host(); }
};

TEST_F(GameDesktop, StartsTheStageOfThePlayerWithItsBackgroundAndHud) {
    start();
    EXPECT_EQ(desktop->stage(), core::Stage(1, 1));
    ASSERT_NE(desktop->background(), nullptr);
    EXPECT_EQ(desktop->background()->top_left(), (tolva::math::Point2<int>{14, 10}));
    EXPECT_EQ(desktop->hud().word(), "ZARVOK");
    EXPECT_EQ(desktop->hud().collected_letters(), std::vector<bool>(6, false));
    desktop->update();
    EXPECT_NEAR(desktop->elapsed_time(), 0.01f, 1e-6f) << "one step of the screen system's length";
    EXPECT_EQ(desktop->hud().stage_text(), L"Stage 1-1");
    const float played = session->session_time();
    for (int i = 0; i < 10; ++i) desktop->update();
    EXPECT_NEAR(session->session_time() - played, 0.1f, 1e-4f) << "each step books its time as play time";
    EXPECT_FLOAT_EQ(player().best_session_time(), session->session_time());
    desktop->pause();
    const float before = desktop->elapsed_time();
    const float booked = session->session_time();
    desktop->update();
    EXPECT_FLOAT_EQ(desktop->elapsed_time(), before) << "paused: the logic stands";
    EXPECT_FLOAT_EQ(session->session_time(), booked) << "and no play time is booked";
    desktop->resume();
    EXPECT_FALSE(desktop->is_paused());
}

// Start-up seeds the application's generator from its clock, and a played-back demo with the seed it
// recorded: a game dealt from that generator comes again with the seed.
TEST_F(GameDesktop, AGameIsDealtFromTheApplicationsSeed) {
    std::vector<std::uint32_t> dealt;
    for (const std::uint32_t seed : {7u, 7u, 8u}) {
        scene.reset();
        Lyra::SeedRandom(seed);
        scene = std::make_unique<playfield_scene::Scene>(&manager, &resources);
        dealt.push_back(scene->desktop->game().random().state());
    }
    EXPECT_EQ(dealt[0], dealt[1]);
    EXPECT_NE(dealt[0], dealt[2]);
    session = scene->session.get();
    system = scene->system.get();
    root = scene->root.get();
    desktop = scene->desktop.get();
}

TEST_F(GameDesktop, AWonMissionBooksTheResultAndMovesToTheNextStage) {
    const struct {
        unsigned mode;
        core::Stage from;
        core::Stage next;
        bool carried;
        bool completed;
    } cases[] = {
        {0, {0, 0}, {0, 1}, true, false},   // the next sub-level of the level
        {0, {0, 1}, {1, 0}, true, false},   // the last sub-level: the next level
        {0, {1, 0}, {0, 0}, false, true},   // the last of the campaign: nothing left to continue
        {1, {0, 0}, {0, 0}, false, false},  // a single game never moves
    };
    for (const auto& c : cases) {
        player().mode = c.mode;
        player().current_stage() = c.from;
        player().set_carry_valid(false);
        player().campaign_finished = false;
        int won = 0;
        desktop->set_won_callback([&] { ++won; });
        start();
        desktop->game().add_score(70);
        win();
        EXPECT_EQ(won, 1);
        EXPECT_EQ(player().current_stage(), c.next) << c.from.level() << "-" << c.from.sub_level();
        EXPECT_EQ(player().carry_valid(), c.carried);
        EXPECT_EQ(player().campaign_finished, c.completed);
        const std::string id = session->levels().get(c.from.level()).get(c.from.sub_level()).id();
        ASSERT_TRUE(player().results().count(id)) << id;
        desktop->clear_game();
    }
    EXPECT_TRUE(player().results().count("1")) << "a finished level counts as completed";
}

// The game screen shows the best results as soon as the campaign's last sub-level is won: by then
// the won game stands in them, with its prize-place medal, once, as a game that ended with its last
// life does.
TEST_F(GameDesktop, AWonCampaignEntersItsScoreInTheBestResultsOnce) {
    const struct {
        unsigned mode;
        core::Stage stage;
        bool entered;
    } cases[] = {
        {0, {1, 0}, true},   // the campaign's last sub-level
        {0, {0, 1}, false},  // the last of a level, not of the campaign
        {1, {1, 0}, false},  // a single game
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(session->clear_results());
        player().mode = c.mode;
        player().current_stage() = c.stage;
        player().set_carry_valid(false);
        const std::uint32_t firsts = player().medal_wins({23, 0});
        std::vector<core::ResultEntry> shown;
        // As the game screen does: the won game pauses, and the screens that follow read the list.
        desktop->set_won_callback([&] {
            desktop->pause();
            shown = session->best_results(10);
        });
        start();
        desktop->game().add_score(135680);
        win();
        for (int i = 0; i < 3; ++i) desktop->update();
        const std::vector<core::ResultEntry> after = session->best_results(10);
        if (c.entered) {
            ASSERT_EQ(shown.size(), 1u) << "the list holds the won game when the best results show";
            EXPECT_EQ(shown[0].player_name(), "Ann");
            EXPECT_EQ(core::result_score(shown[0].result().get()), 135680);
            EXPECT_EQ(after.size(), 1u) << "entered once";
            EXPECT_EQ(player().medal_wins({23, 0}), firsts + 1) << "first place wins its medal";
        } else {
            EXPECT_TRUE(shown.empty()) << c.mode << " " << c.stage.level() << "-" << c.stage.sub_level();
            EXPECT_TRUE(after.empty());
            EXPECT_EQ(player().medal_wins({23, 0}), firsts);
        }
        desktop->resume();
        desktop->clear_game();
    }
}

TEST_F(GameDesktop, ALostMissionShowsAgainTheTotalOfTheStartAndDropsTheCarry) {
    player().set_carry_valid(true);
    int lost = 0;
    desktop->set_lost_callback([&] { ++lost; });
    start();
    desktop->game().add_score(40);
    desktop->update();
    EXPECT_EQ(desktop->hud().score_text(), L"40");
    desktop->game().mission()->set_lost();
    desktop->update();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(player().carry_valid());
    desktop->clear_game();
    start();
    EXPECT_EQ(desktop->hud().score_text(), L"0") << "the restart shows the total of the failed start";
}

// A restart after a failed sub-level plays it again from the score the campaign carried into it,
// whether the failed game was begun on this desktop or continued from its autosave on a new one.
TEST_F(GameDesktop, ARestartAfterAFailedSubLevelBeginsWithTheScoreTheSubLevelBeganWith) {
    for (const bool continued : {false, true}) {
        SCOPED_TRACE(continued ? "continued from its autosave" : "begun on this desktop");
        player().set_carry_valid(true);
        player().set_carry({5, 2, 27290, {}});
        start();
        desktop->game().add_score(600);
        desktop->update();
        if (continued) {
            // Leaving a running game autosaves it; the next desktop continues it.
            desktop->save_game_if_running();
            scene->desktop = std::make_unique<gui::GameDesktop>(scene->root.get(), system, scene->controller);
            desktop = scene->desktop.get();
            start();
            ASSERT_EQ(desktop->game().score(), 27890) << "the autosave was continued";
            while (desktop->is_paused()) desktop->resume();
        }
        desktop->game().mission()->set_lost();
        desktop->update();
        ASSERT_FALSE(player().carry_valid());
        desktop->clear_game();
        start();
        EXPECT_EQ(desktop->game().score(), 27290);
        EXPECT_EQ(desktop->hud().score_text(), L"27290") << "the total shown when the failed sub-level started";
        desktop->update();
        EXPECT_EQ(desktop->hud().score_text(), L"27290") << "counted once";
        EXPECT_EQ(player().sub_level_statistics[0].score_at_start(), 27290u) << "the restart's points are its own";
        desktop->clear_game();
    }
}

// A game that starts from carried or saved values waits behind the pause screen, where no logic
// step runs: the HUD shows those values from the first frame all the same, and counts the score
// once.
TEST_F(GameDesktop, TheHudShowsTheGamesOwnValuesBeforeTheFirstStep) {
    player().set_carry_valid(true);
    player().set_carry({5, 2, 3500, {}});
    start();
    EXPECT_EQ(desktop->hud().score_text(), L"3500");
    EXPECT_EQ(desktop->hud().lives_text(), L"5");
    EXPECT_EQ(desktop->hud().coins_text(), L"2");
    EXPECT_EQ(desktop->hud().stage_text(), L"Stage 1-1");
    desktop->update();
    EXPECT_EQ(desktop->hud().score_text(), L"3500") << "the carried score is counted once";
}

TEST_F(GameDesktop, TheLayeredDrawSkipsUnsetLayersAndHidesWhatPausingHides) {
    start();
    auto hidden = std::make_shared<NotingRenderer>(host().renderer_host(), 5000, false);
    auto shown = std::make_shared<NotingRenderer>(host().renderer_host(), 6500, true);
    auto unset = std::make_shared<NotingRenderer>(host().renderer_host(), gui::BasicRenderer::kLayerUnset, true);
    auto brief = std::make_shared<NotingRenderer>(host().renderer_host(), 10, true, 1);
    for (const auto& r : {hidden, shown, unset, brief}) desktop->add_renderer(r);
    frame();
    EXPECT_EQ(brief->updates, 1);
    EXPECT_EQ(brief->draws, 0) << "finished by its update: removed undrawn";
    EXPECT_EQ(unset->updates, 1);
    EXPECT_EQ(unset->draws, 0) << "a layer never set is not drawn";
    EXPECT_EQ(hidden->draws, 1);
    EXPECT_EQ(hidden->unders, 1);
    desktop->pause();
    frame();
    EXPECT_EQ(hidden->draws, 1) << "not visible while paused";
    EXPECT_EQ(hidden->updates, 2) << "but kept and updated";
    EXPECT_FLOAT_EQ(hidden->last_dt, 0.0f);
    EXPECT_EQ(shown->draws, 2);
    EXPECT_EQ(brief->updates, 1);
}

TEST_F(GameDesktop, BonusNamesComeOneAtATimeAtLeastTheirIntervalApart) {
    std::vector<std::string> drawn;
    resources.add_font("BonusName", new BoxFont(&drawn, 20));
    start();
    host().queue_bonus_name("Stop");
    host().queue_bonus_name("Bomb");
    int first_bomb = -1;
    for (int step = 0; step < 300 && first_bomb < 0; ++step) {
        drawn.clear();
        frame();
        for (const auto& d : drawn) {
            if (d.find("Bomb") != std::string::npos) first_bomb = step;
        }
        if (step == 0) {
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_NE(drawn[0].find("Stop"), std::string::npos);
        }
    }
    // The first frame shows "Stop" with age 0; "Bomb" waits until its age reaches 2 s (200 steps).
    EXPECT_GE(first_bomb, 199);
    EXPECT_LE(first_bomb, 202);
}

TEST_F(GameDesktop, PointsPopUpsAtTheEdgesAreDrawnWholeInsideThePlayfieldBelowTheHud) {
    std::vector<std::string> drawn;
    resources.add_font("Points", new BoxFont(&drawn, 20));
    start();
    // The scene's background fills (14, 10)-(786, 590); its HUD covers the top 40 rows.
    const struct {
        float x, y;
    } spots[] = {{14, 300}, {786, 300}, {770, 30}, {400, 600}};
    for (const auto& spot : spots) {
        auto data = std::make_shared<logic::GameActionPoints>();
        data->position = {spot.x, spot.y};
        data->points = 120;
        data->chain.value = 2;
        gui::on_game_action(host(), logic::GameAction(logic::action::points, data));
    }
    int lines = 0;
    for (int step = 0; step < 310; ++step) {
        drawn.clear();
        frame();
        for (const std::string& d : drawn) {
            // "text@x,y", the baseline's y; each letter 10 wide, 16 above the baseline and 4 below.
            const std::size_t at = d.rfind('@'), comma = d.rfind(',');
            const int letters = static_cast<int>(at - (d[0] == '~' ? 1 : 0));
            const int x = std::stoi(d.substr(at + 1)), y = std::stoi(d.substr(comma + 1));
            EXPECT_TRUE(x >= 14 && x + 10 * letters <= 786 && y - 16 >= 40 && y + 4 <= 590) << d << " at step " << step;
            ++lines;
        }
    }
    EXPECT_GT(lines, 8 * 250) << "both lines of all four pop-ups show for most of their 3 s";
}

// A desktop whose skin names the dens' size and places the strip of earned medals.
class DesktopPopUps : public GameDesktop {
protected:
    std::string skin_nodes() const override {
        std::string nodes = GameDesktop::skin_nodes();
        nodes.insert(nodes.find("</game>"),
                     "<den size=\"60\"/><medals><game-screen position=\"700,100\" dimensions=\"54,54\" num_at_row=\"3\"/></medals>");
        return nodes;
    }
    std::string skin_texts() const override {
        return GameDesktop::skin_texts() + "<zarvok-back-home-word>Home</zarvok-back-home-word>";
    }
    struct Line {
        std::string text;
        float left, top, right, bottom;
    };
    // What one frame draws through a box font's log: "text@x,y" at the baseline, each letter 10
    // wide, 16 above the baseline and 4 below.
    static std::vector<Line> lines_of(const std::vector<std::string>& drawn) {
        std::vector<Line> lines;
        for (const std::string& d : drawn) {
            const std::size_t at = d.rfind('@'), comma = d.rfind(',');
            const std::string text = d.substr(d[0] == '~' ? 1 : 0, at - (d[0] == '~' ? 1 : 0));
            const float x = std::stof(d.substr(at + 1)), y = std::stof(d.substr(comma + 1));
            lines.push_back({text, x, y - 16, x + 10.0f * static_cast<float>(text.size()), y + 4});
        }
        return lines;
    }
    static bool overlap(const Line& a, float left, float top, float right, float bottom) {
        return a.left < right && left < a.right && a.top < bottom && top < a.bottom;
    }
    void raise_points(float x, float y, int points) {
        auto data = std::make_shared<logic::GameActionPoints>();
        data->position = {x, y};
        data->points = points;
        gui::on_game_action(host(), logic::GameAction(logic::action::points, data));
    }
    // Steps and draws the 3 s the texts show, handing each frame's lines to `check` until one fails;
    // gives the number of lines drawn.
    int watch(std::vector<std::string>& drawn, const std::function<void(int step, const std::vector<Line>&)>& check) {
        int shown = 0;
        for (int step = 0; step < 300 && !HasFailure(); ++step) {
            drawn.clear();
            frame();
            const std::vector<Line> lines = lines_of(drawn);
            shown += static_cast<int>(lines.size());
            check(step, lines);
        }
        return shown;
    }
};

TEST_F(DesktopPopUps, AChainSentHomeAgainAndAgainShowsOneHomeWordWithItsCount) {
    std::vector<std::string> drawn;
    resources.add_font("BonusName", new BoxFont(&drawn, 20));
    start();
    logic::Way* way = desktop->game().ways().front().get();
    for (int i = 0; i < 14; ++i) {
        gui::on_game_action(host(), logic::GameAction(logic::action::zarvok_back_home,
                                                      std::make_shared<logic::GameActionZarvokBackHome>(way)));
        frame();
    }
    drawn.clear();
    frame();
    std::vector<std::string> homes;
    for (const Line& line : lines_of(drawn))
        if (line.text.rfind("Home", 0) == 0) homes.push_back(line.text);
    EXPECT_EQ(homes, (std::vector<std::string>{"Home x14"}));
}

TEST_F(DesktopPopUps, PointsKeepOffTheDensAndTheEarnedMedalsAndOffEachOther) {
    std::vector<std::string> drawn;
    resources.add_font("Points", new BoxFont(&drawn, 20));
    resources.add_picture("menu/game/medals/chain1", 48, 48, 0xFFC0A000u);
    start();
    desktop->medal_strip().add_medal(3, 1);
    desktop->medal_strip().medal_arrived(3, 1);
    // The medal rests centred on (700, 100); each den is 60 wide round the end of its way.
    struct Box {
        float left, top, right, bottom;
    };
    std::vector<Box> keep_clear{{676, 76, 724, 124}};
    std::vector<tolva::orx::gui::PointF> spots{{700, 100}, {700, 130}};
    for (const auto& way : desktop->game().ways()) {
        const logic::WayPoint& end = way->points().back();
        keep_clear.push_back({end.x - 30, end.y - 30, end.x + 30, end.y + 30});
        spots.push_back({end.x, end.y});
        spots.push_back({end.x, end.y + 25});
    }
    for (const auto& spot : spots) raise_points(spot.x, spot.y, 2000);
    const int shown = watch(drawn, [&](int step, const std::vector<Line>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (const Box& box : keep_clear)
                EXPECT_FALSE(overlap(lines[i], box.left, box.top, box.right, box.bottom))
                    << lines[i].text << " at " << lines[i].left << "," << lines[i].top << " step " << step;
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                EXPECT_FALSE(overlap(lines[i], lines[j].left, lines[j].top, lines[j].right, lines[j].bottom))
                    << lines[i].text << " on " << lines[j].text << " step " << step;
        }
    });
    EXPECT_GT(shown, static_cast<int>(spots.size()) * 250) << "every pop-up shows for most of its 3 s";
}

TEST_F(DesktopPopUps, PointsKeepOffTheWholeRowsOfTheMedalStripWhereMedalsAreStillToLand) {
    std::vector<std::string> drawn;
    resources.add_font("Points", new BoxFont(&drawn, 20));
    for (int level = 0; level < 3; ++level) resources.add_picture("menu/game/medals/chain" + std::to_string(level), 48, 48, 0xFFC0A000u);
    start();
    // The strip's places lie 54 apart from (700, 100), three a row: before any medal is won the
    // first row is where the first one will land, all of it.
    struct Box {
        float left, top, right, bottom;
    };
    Box rows{673, 73, 835, 127};
    const auto off_the_rows = [&](int step, const std::vector<Line>& lines) {
        for (const Line& line : lines)
            EXPECT_FALSE(overlap(line, rows.left, rows.top, rows.right, rows.bottom))
                << line.text << " at " << line.left << "," << line.top << " step " << step;
    };
    raise_points(800, 100, 300);
    int shown = watch(drawn, off_the_rows);
    EXPECT_GT(shown, 250) << "the pop-up shows for most of its 3 s";
    // A full first row sends the next medal to the second, which joins the rows kept clear.
    for (int level = 0; level < 3; ++level) desktop->medal_strip().add_medal(3, level);
    rows.bottom = 181;
    raise_points(760, 150, 400);
    shown = watch(drawn, off_the_rows);
    EXPECT_GT(shown, 250) << "the pop-up shows for most of its 3 s";
}

TEST_F(DesktopPopUps, PointsFromTheShootersBandStartJustAboveItAndStayAboveItAllTheirRise) {
    std::vector<std::string> drawn;
    resources.add_font("Points", new BoxFont(&drawn, 20));
    start();
    // The shooter slides at y 550 (its rail at 540, shifted down with the background) and holds its
    // ball 20 above its middle: a ball of radius 12.5 reaches up to 517.5, above its 16 high picture.
    ASSERT_EQ(desktop->game().platform()->position().y, 550.0f);
    constexpr float kBandTop = 517.5f;
    const struct {
        float x, y;
    } spots[] = {
        {400, 550},  // on the shooter
        {20, 585},   // the track under the rail, at the left wall
        {780, 540},  // at the right wall
        {230, 519},  // just inside the band's top
    };
    // Each its own number, so that none merges with another.
    for (const auto& spot : spots) raise_points(spot.x, spot.y, 310 + 10 * static_cast<int>(&spot - spots));
    const int shown = watch(drawn, [&](int step, const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            EXPECT_FALSE(overlap(line, 14, kBandTop, 786, 590)) << line.text << " at " << line.left << "," << line.top << " step " << step;
            // Further up it would read as another spot's.
            if (step == 0) {
                EXPECT_GT(line.bottom, kBandTop - 10) << line.text << " starts far above the band";
            }
        }
    });
    EXPECT_GT(shown, static_cast<int>(std::size(spots)) * 250) << "every pop-up shows for most of its 3 s";
}

TEST_F(GameDesktop, TheRollingSoundFallsSilentHalfASecondAfterTheLastRoll) {
    start();
    for (int i = 0; i < 30; ++i) desktop->update();
    // The chains' own roll reports would move the end on: hold the logic still (not through the
    // desktop's pause, which silences the sound itself).
    desktop->game().pause();
    gui::RollingSoundState& rolling = host().rolling_sound();
    rolling.active = true;
    rolling.end_time = desktop->elapsed_time() + 0.5f;
    rolling.speeds = {500.0f};
    desktop->update();
    EXPECT_TRUE(rolling.speeds.empty()) << "the reported speeds were turned into a volume";
    EXPECT_TRUE(rolling.active);
    rolling.end_time = desktop->elapsed_time() - 0.001f;
    desktop->update();
    EXPECT_FALSE(rolling.active) << "the game time passed its end";
    EXPECT_FLOAT_EQ(rolling.end_time, 0.0f);
    desktop->game().resume();
    rolling.active = true;
    desktop->pause();
    EXPECT_FALSE(rolling.active) << "pausing silences it";
}

TEST_F(GameDesktop, MouseAndButtonsPlayOnlyWhileRunningAndKeysFollowTheirRules) {
    start();
    tolva::lyra::Input input;
    input.set_position({300, 200});
    const float before = desktop->game().platform()->position().x;
    {
        desktop->pause();
        tolva::lyra::PositionEvent moved(input, {5, 0});
        tolva::lyra::SelectPressEvent click(input);
        tolva::lyra::ContextPressEvent right(input);
        EXPECT_FALSE(desktop->on_event(moved).handled);
        EXPECT_FALSE(desktop->on_event(click).handled);
        EXPECT_FALSE(desktop->on_event(right).handled);
        EXPECT_FLOAT_EQ(desktop->game().platform()->position().x, before);
        desktop->resume();
    }
    tolva::lyra::PositionEvent moved(input, {5, 0});
    EXPECT_TRUE(desktop->on_event(moved).handled);
    EXPECT_FLOAT_EQ(desktop->game().platform()->position().x, 300.0f);

    // Already taken by the HUD's button: no shot.
    tolva::lyra::SelectPressEvent taken(input);
    taken.set_handler(root);
    EXPECT_FALSE(desktop->on_event(taken).handled);

    int breaks = 0, pauses = 0;
    tolva::lyra::KeyPressEvent escape(input, 27, false);
    EXPECT_FALSE(desktop->on_event(escape).handled) << "without a break callback";
    desktop->set_break_callback([&] { ++breaks; });
    desktop->set_pause_callback([&] { ++pauses; });
    EXPECT_TRUE(desktop->on_event(escape).handled);
    tolva::lyra::KeyPressEvent space(input, 32, false);
    EXPECT_FALSE(desktop->on_event(space).handled);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(pauses, 1);

    tolva::lyra::ContextOpenEvent open(input);
    tolva::lyra::WheelEvent wheel(input, 120);
    EXPECT_FALSE(desktop->wants_event(open).accepted);
    EXPECT_TRUE(desktop->wants_event(wheel).accepted);
    EXPECT_FALSE(desktop->on_event(wheel).handled);
}

TEST_F(GameDesktop, QuickSaveAndLoadGiveBackTheSameGame) {
    start();
    for (int i = 0; i < 50; ++i) desktop->update();
    const std::string saved = saved_bytes(desktop->game());
    tolva::lyra::Input input;
    tolva::lyra::KeyPressEvent f2(input, 113, false);
    EXPECT_FALSE(desktop->on_event(f2).handled);
    for (int i = 0; i < 50; ++i) desktop->update();
    EXPECT_NE(saved_bytes(desktop->game()), saved);
    int pauses = 0;
    desktop->set_pause_callback([&] { ++pauses; });
    tolva::lyra::KeyPressEvent f3(input, 114, false);
    EXPECT_FALSE(desktop->on_event(f3).handled);
    EXPECT_EQ(saved_bytes(desktop->game()), saved);
    EXPECT_EQ(pauses, 1) << "a continued game waits behind the pause screen";
}

TEST_F(GameDesktop, TheAimingCursorShowsOnlyForAnAimingBallOffTheHud) {
    start();
    desktop->game().platform()->make_special_ball(logic::ball_type::aiming_hit);
    system->handle_input_message(0x200, 0, 300 | (300 << 16));
    desktop->update();
    EXPECT_EQ(system->cursor(), 5);
    system->handle_input_message(0x200, 0, 300 | (20 << 16));
    desktop->update();
    EXPECT_EQ(system->cursor(), 0) << "over the HUD";
    system->handle_input_message(0x200, 0, 300 | (300 << 16));
    desktop->update();
    EXPECT_EQ(system->cursor(), 5);
    desktop->pause();
    desktop->update();
    EXPECT_EQ(system->cursor(), 0) << "pausing brings the pointer back";
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

class Overlays : public GameDesktop {
protected:
    std::vector<std::string> drawn_with_debug_font() {
        std::vector<std::string> drawn;
        resources.add_font("DebugFont", new BoxFont(&drawn, 12));
        for (const char* key : {"debug/@draw_stats", "debug/@draw_medals_stats"})
            tolva::lyra::config_set_bool(tolva::lyra::app_config(), key, true);
        tolva::lyra::app_config().read_all_values();
        Lyra::Graphics graphics(&canvas.image);
        desktop->draw(&graphics);
        return drawn;
    }
};

std::vector<std::string> lines_at_x(const std::vector<std::string>& drawn, const std::string& x) {
    std::vector<std::string> out;
    for (const auto& d : drawn) {
        if (d.find("@" + x + ",") != std::string::npos) out.push_back(d);
    }
    return out;
}

TEST_F(Overlays, GameValuesLeaveOutTheNextChainWhenNoneIsPendingAndMedalLinesStep20) {
    start();
    const std::vector<std::string> drawn = drawn_with_debug_font();
    const auto values = lines_at_x(drawn, "30");
    ASSERT_GE(values.size(), 6u);
    EXPECT_EQ(values[0], "Lifes: " + std::to_string(desktop->game().lives()) + "@30,100");
    EXPECT_EQ(values[1], "Points: 0@30,120");
    const bool pending = !desktop->game().next_sequence_time().empty();
    bool has_next = false;
    for (const auto& v : values) has_next = has_next || v.rfind("TimeForNextSequence: ", 0) == 0;
    EXPECT_EQ(has_next, pending);
    // The word's letters start at y 240 whether or not the chain line is there.
    bool word_at_240 = false;
    for (const auto& d : drawn) word_at_240 = word_at_240 || d.find("@30,240") != std::string::npos;
    EXPECT_TRUE(word_at_240);

    const auto medals = lines_at_x(drawn, "400");
    ASSERT_GE(medals.size(), 10u);
    EXPECT_EQ(medals[0].rfind("play_time: ", 0), 0u);
    for (std::size_t i = 0; i < medals.size(); ++i) {
        EXPECT_NE(medals[i].find("@400," + std::to_string(100 + 20 * i)), std::string::npos) << medals[i];
    }
}

TEST_F(Overlays, WaysAreDrawnAsTheirPolylinesWithTheirMarks) {
    start();
    tolva::lyra::config_set_bool(tolva::lyra::app_config(), "debug/@draw_ways", true);
    tolva::lyra::app_config().read_all_values();
    Canvas blank(800, 600);
    Lyra::Graphics graphics(&blank.image);
    desktop->draw(&graphics);
    const auto& way = *desktop->game().ways().front();
    const auto a = way.points()[0];
    const auto b = way.points()[1];
    // Half way along the first segment the line is drawn in its orange.
    const int x = static_cast<int>((a.x + b.x) / 2), y = static_cast<int>((a.y + b.y) / 2);
    EXPECT_EQ(blank.rgb(x, y), 0xFF8040u);
    // The contour's end mark is a green square centred on its point; its entry mark lies on its
    // first flagged point, whose blue square is drawn over the red one.
    const auto& contour = *desktop->game().contour();
    const auto end = contour.end_mark().point;
    EXPECT_EQ(blank.rgb(static_cast<int>(end.x) - 1, static_cast<int>(end.y) + 1), 0x00FF00u);
    const auto entry = contour.entry_mark().point;
    EXPECT_EQ(blank.rgb(static_cast<int>(entry.x) - 1, static_cast<int>(entry.y) + 1), 0x0000FFu);
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

TEST_F(GameDesktop, AutomaticTestingPlaysByItselfAndSavesAndReloadsEveryThousandSteps) {
    tolva::lyra::config_set_bool(tolva::lyra::app_config(), "debug/@auto_testing", true);
    tolva::lyra::app_config().read_all_values();
    int pauses = 0;
    desktop->set_pause_callback([&] { ++pauses; });
    start();
    const std::string file = gui::Autosave::folder() + "/" + player().saved_game_name();
    int first_saved = -1;
    for (int i = 0; i < 1000 && first_saved < 0; ++i) {
        desktop->update();
        if (std::filesystem::exists(file)) first_saved = i;
    }
    tolva::lyra::config_set_bool(tolva::lyra::app_config(), "debug/@auto_testing", false);
    tolva::lyra::app_config().read_all_values();
    EXPECT_EQ(first_saved, 999) << "the thousandth step saves";
    EXPECT_EQ(desktop->game().mission()->result(), 0);
    EXPECT_GT(desktop->elapsed_time(), 9.9f) << "it played on after reloading";
    EXPECT_EQ(pauses, 0) << "a reload under automatic testing does not wait behind the pause screen";
    EXPECT_TRUE(desktop->is_game_running());
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

// The thousandth automatic step may fall while a won or lost sub-level waits behind its screens:
// the game is over then, and a save and reload of it would offer it again and book it twice.
TEST_F(GameDesktop, AutomaticTestingNeverSavesOrReloadsASubLevelThatIsOver) {
    tolva::lyra::config_set_bool(tolva::lyra::app_config(), "debug/@auto_testing", true);
    tolva::lyra::app_config().read_all_values();
    const std::string file = gui::Autosave::folder() + "/" + player().saved_game_name();
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "won the campaign" : "lost the last life");
        ASSERT_TRUE(session->clear_results());
        player().mode = 0;
        player().current_stage() = core::Stage(1, 0);
        int ends = 0;
        // As the game screen does: the ended game pauses behind the screens that follow.
        desktop->set_won_callback([&] { ++ends; desktop->pause(); });
        desktop->set_lost_callback([&] { ++ends; desktop->pause(); });
        start();
        desktop->game().add_score(135680);
        if (won) {
            win();
        } else {
            desktop->game().mission()->set_lost();
            desktop->update();
        }
        ASSERT_EQ(ends, 1);
        for (int i = 0; i < 1001; ++i) desktop->update();
        EXPECT_EQ(ends, 1) << "the sub-level ended once";
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is left to continue";
        EXPECT_EQ(session->best_results(10).size(), won ? 1u : 0u);
        if (won) {
            EXPECT_EQ(player().current_stage(), core::Stage(0, 0)) << "the next campaign starts at its first stage";
        }
        desktop->resume();
        desktop->clear_game();
    }
    tolva::lyra::config_set_bool(tolva::lyra::app_config(), "debug/@auto_testing", false);
    tolva::lyra::app_config().read_all_values();
}

}  // namespace
}  // namespace gui_test
