// The campaign map over a small catalogue: its buttons, the states they get from the player's
// progress in each view, the records and tooltips, and starting the chosen sub-level; the trophy
// room's tiles from the player's medals and the best-results places.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "../core/level_fixture.hpp"
#include "core/campaign_player.hpp"
#include "core/level_result.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "game_app_fixture.hpp"
#include "whole_frame.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/screens/campaign_buttons.hpp"
#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/help_screen.hpp"
#include "gui/screens/stats_screen.hpp"
#include "gui/screens/trophy_screen.hpp"
#include "lyra/config_store.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/string_spot.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "platform/messages.hpp"

namespace game_test {
namespace {

namespace gui = tolva::orx::gui;
namespace core = tolva::orx::core;
using core::testing::InHome;

// Level 0 has two sub-levels, level 1 one, level 2 none; buttons are 20 x 20, level i at
// (100 i, 0), sub-level (i, j) at (100 i + 30 j, 100).
std::string campaign_skin() {
    std::string nodes = "<campaign><your/><level-button>";
    for (int i = 0; i < 3; ++i) {
        const std::string at = std::to_string(100 * i) + ",0";
        nodes += "<stage" + std::to_string(i) + " position=\"" + at + "\" dimensions=\"20,20\"><image position=\"" + at +
                 "\"/></stage" + std::to_string(i) + ">";
    }
    nodes += "</level-button><sublevel-button>";
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const std::string at = std::to_string(100 * i + 30 * j) + ",100";
            const std::string name = "stage" + std::to_string(i) + "-" + std::to_string(j);
            nodes += "<" + name + " position=\"" + at + "\" dimensions=\"20,20\"/>";
        }
    }
    nodes += "</sublevel-button></campaign>";
    // What the whole-game statistics page needs to lay out its table.
    nodes += "<mission-complete><table position=\"10,10\" string_height=\"20\" column1=\"200\" column2=\"300\" "
             "tooltip_width=\"80\"/></mission-complete>";
    // The help page without decorations.
    nodes += "<help static_effects_size=\"0\" movable_effects_size=\"0\"/>";
    // The trophy room over a picture of its own, the chain's three tiles in it with their counts
    // beside them, outside the tiles.
    nodes += "<trophy-room dimensions=\"800,600\"><medals><num color=\"250,250,40\">"
             "<level0 align=\"right\" offset=\"29,45\"/><level1 offset=\"19,45\"/><level2 offset=\"41,29\"/>"
             "</num><chain><level0 position=\"310,112\" dimensions=\"48,48\"/>"
             "<level1 position=\"354,112\" dimensions=\"48,48\"/>"
             "<level2 position=\"332,154\" dimensions=\"48,48\"/></chain></medals></trophy-room>";
    return nodes;
}

void write_picture_of(const std::filesystem::path& path, int width, int height, std::uint32_t argb) {
    std::filesystem::create_directories(path.parent_path());
    ImageLib::Image image(width, height);
    image.mBits.assign(static_cast<std::size_t>(width) * height, argb);
    ASSERT_TRUE(ImageLib::WritePNG(path.string(), image)) << ImageLib::GetLastError();
}

class CampaignMap : public GameAppTest {
protected:
    CampaignMap() {
        InHome::write("data/levels-xml/GraphicsSettings/g.xml",
                      R"(<file><sub-level><settings background-image="bg.jpg"><frame file="frame.xml"></frame></settings></sub-level></file>)");
        InHome::write("data/levels-xml/GraphicsSettings/frame.xml", "<file><sub-level></sub-level></file>");
        InHome::level("a", "LA", {{0, "a0"}, {1, "a1"}});
        InHome::level("b", "LB", {{0, "b0"}});
        InHome::level("c", "LC", {});
        test_support::write_file(folder / "data" / "Skin.xml",
                                 "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu window_name=\"Zarvok\">" +
                                     campaign_skin() + "</menu>\r\n");
        // The cursors and the HUD pictures, without which the game screen cannot be built.
        std::string init;
        for (const char* name : {"pointer", "hand", "dragging", "aiming"}) {
            init += std::string("<Image path=\"data/cursors/") + name + ".png\" id=\"cursor/" + name + "\"/>";
        }
        for (const char* name : {"life-image", "coin-image", "level-progress"}) {
            init += std::string("<Image path=\"data/gui/one.png\" id=\"menu/game/interface/") + name + "\"/>";
        }
        // The trophy room's picture, the chain's medals and the fonts of its counts and tooltips.
        write_picture_of(folder / "data" / "gui" / "room.png", 800, 600, 0xFF203040u);
        write_picture_of(folder / "data" / "gui" / "medal.png", 40, 40, 0xFFC08020u);
        write_picture_of(folder / "data" / "gui" / "bubble.png", 30, 30, 0xFFE0E0D0u);
        init += "<Image path=\"data/gui/room.png\" id=\"menu/trophy-room/background\"/>";
        init += "<Image path=\"data/gui/bubble.png\" id=\"menu/trophy-room/tooltip\"/>";
        for (int level = 0; level < 3; ++level) {
            const std::string id = "menu/game/medals/chain" + std::to_string(level);
            init += "<Image path=\"data/gui/medal.png\" id=\"" + id + "\"/>";
        }
        for (const char* font : {"menu/trophy-room/medals/num/font", "menu/trophy-room/tooltip/font"}) {
            init += std::string("<Font path=\"!sys:DejaVu Sans\" id=\"") + font + "\" size=\"12\"/>";
        }
        // The main menu, which follows the loading screen.
        init += "<Image path=\"data/gui/one.png\" id=\"menu/main/publisher\"/>"
                "<Image path=\"data/gui/one.png\" id=\"menu/main/developer\"/>";
        test_support::write_file(folder / "data" / "resources.xml",
                                 "<ResourceManifest><Resources id=\"Init\">"
                                 "<Font path=\"!sys:DejaVu Sans\" id=\"font_dialog\" size=\"14\"/>" +
                                     init + "</Resources></ResourceManifest>");
        test_support::write_file(folder / "Data" / "en.xml",
                                 "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu><campaign><your>Yours:</your>"
                                 "<best>Best:</best></campaign></menu>\r\n");
    }
    ~CampaignMap() override {
        tolva::lyra::app_config().clear();
        gui::open_all_levels.read();
        gui::show_all_medals.read();
    }

    gui::ScreenSystem& screens() { return *app->game_screen_system(); }
    gui::SessionControllerBase& factory() { return *screens().screen_factory(); }
    core::Session& session() { return *factory().session(); }

    // The program up to its loading screen, with a player logged on.
    core::CampaignPlayer& start_with_player(const std::string& name = "Ann") {
        start();
        for (int i = 0; i < 500 && dynamic_cast<gui::LoadingScreen*>(screens().top_screen()) == nullptr; ++i) step();
        EXPECT_NE(dynamic_cast<gui::LoadingScreen*>(screens().top_screen()), nullptr);
        log_on(name);
        return player();
    }
    void log_on(const std::string& name) {
        auto profile = factory().profiles().find(name);
        if (!profile) {
            profile = std::make_shared<core::Profile>(name);
            factory().profiles().add(profile);
        }
        session().set_current_profile(profile);
    }
    // After the start, which reads the application configuration.
    static void switch_on(const char* key, tolva::lyra::ConfigValueReadOnly<bool>& value) {
        tolva::lyra::config_set_bool(tolva::lyra::app_config(), key, true);
        value.read();
    }
    core::CampaignPlayer& player() { return *session().current_profile()->property<core::CampaignPlayer>(); }

    gui::CampaignScreen* open_map(bool start_at_once = false, bool continuation = false) {
        gui::CampaignScreen* map = factory().create_campaign_screen(start_at_once, continuation);
        screens().push_screen(map);
        step();
        return map;
    }
    // A game screen made and its push waiting for the next update. The tests stop there: the
    // game that the screen would start needs a playable sub-level and the game's pictures.
    bool game_screen_pushed() {
        gui::BasicScreen* game = factory().screen_in_slot(gui::ScreenKind::game);
        return dynamic_cast<gui::GameScreen*>(game) != nullptr && !screens().contains_screen(game) &&
               !screens().command_queue_empty();
    }
    // A best record of the sub-level by the player with the score.
    void best_record(const std::string& id, const std::string& who, std::uint32_t score) {
        core::Statistics& best = session().player_statistics(id);
        best.update_time(10.0f);
        best.score().value = score;
        best.score().player = who;
    }
    // The tooltip installed on the button (the button itself offers it only under the cursor).
    static std::wstring tooltip_of(gui::SubLevelButton& button) {
        auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(button.tolva::lyra::Control::tooltip());
        return tooltip ? tooltip->text() : L"<none>";
    }
    // A left click through the window, as a player makes it.
    void click_at(int x, int y) {
        const auto lparam = static_cast<std::intptr_t>(x | (y << 16));
        app->WindowProc(platform::Message{app->mMainWindow, platform::wm::kMouseMove, 0, lparam, 0});
        step();
        app->WindowProc(platform::Message{app->mMainWindow, platform::wm::kLeftButtonDown, 1, lparam, 0});
        app->WindowProc(platform::Message{app->mMainWindow, platform::wm::kLeftButtonUp, 0, lparam, 0});
        step();
    }
};

// Which sub-level buttons are open, as "1101" per level joined by "|".
std::string open_sub_levels(const gui::CampaignScreen& map) {
    std::string text;
    for (const auto& row : map.sub_level_buttons()) {
        if (!text.empty()) text += "|";
        for (const auto& button : row) text += button->is_available() ? "1" : "0";
    }
    return text;
}
std::string open_levels(const gui::CampaignScreen& map) {
    std::string text;
    for (const auto& button : map.level_buttons()) text += button->is_available() ? "1" : "0";
    return text;
}

TEST_F(CampaignMap, OneButtonPerLevelAndPerSubLevelNamedByTheirIndices) {
    start_with_player();
    gui::CampaignScreen* map = open_map();
    ASSERT_EQ(map->level_buttons().size(), 3u);
    EXPECT_EQ(map->level_buttons()[2]->skin_path(), "menu/campaign/level-button/stage2");
    ASSERT_EQ(map->sub_level_buttons().size(), 3u);
    EXPECT_EQ(map->sub_level_buttons()[0].size(), 2u);
    EXPECT_EQ(map->sub_level_buttons()[1].size(), 1u);
    EXPECT_TRUE(map->sub_level_buttons()[2].empty()) << "a level without sub-levels";
    EXPECT_EQ(map->sub_level_buttons()[0][1]->skin_path(), "menu/campaign/sublevel-button/stage0-1");
    EXPECT_EQ(screens().top_screen(), map);
}

TEST_F(CampaignMap, ACampaignChoiceOpensTheLevelsReachedAndTheFirstSubLevelOfTheChosenOne) {
    core::CampaignPlayer& p = start_with_player();
    p.set_current_stage(core::Stage(1, 0));
    gui::CampaignScreen* map = open_map();
    EXPECT_EQ(map->selected_stage(), core::Stage(1, 0)) << "the highest level reached";
    EXPECT_EQ(open_levels(*map), "110");
    EXPECT_EQ(open_sub_levels(*map), "11|1|");
    EXPECT_TRUE(map->level_buttons()[1]->is_shining());
    EXPECT_TRUE(map->sub_level_buttons()[1][0]->is_shining());
    EXPECT_FALSE(map->level_buttons()[1]->is_lit());

    map->on_level_clicked(2);
    EXPECT_EQ(map->selected_stage(), core::Stage(1, 0)) << "a closed level does nothing";
    map->on_level_clicked(0);
    EXPECT_EQ(map->selected_stage(), core::Stage(0, 0));
    EXPECT_EQ(open_sub_levels(*map), "10|0|");
    EXPECT_TRUE(map->level_buttons()[0]->is_shining());
    EXPECT_FALSE(map->level_buttons()[1]->is_shining());

    // An open sub-level of an earlier level only chooses that level.
    map->on_level_clicked(1);
    map->on_sub_level_clicked(0, 1);
    EXPECT_EQ(map->selected_stage(), core::Stage(0, 0));
    EXPECT_EQ(factory().screen_in_slot(gui::ScreenKind::game), nullptr);
    EXPECT_EQ(player().current_stage(), core::Stage(1, 0)) << "choosing changes nothing of the player";
}

// The map is drawn again only where its buttons' shines and lights change, and the frame is then
// what a whole drawing makes.
TEST_F(CampaignMap, OnlyWhereItsButtonsChangeIsTheMapDrawnAgain) {
    core::CampaignPlayer& p = start_with_player();
    p.set_current_stage(core::Stage(1, 0));
    gui::CampaignScreen* map = open_map();
    // The screen's size, as the game's skin gives it.
    map->control()->set_dimensions({800, 600});
    for (int update = 0; update < 50; ++update) step();
    Lyra::WidgetManager& manager = *app->mWidgetManager;
    Lyra::MemoryImage canvas;
    game_test::draw_whole(manager, canvas, 800, 600);
    const game_test::CanvasAsScreen on_canvas(manager, canvas);
    const Lyra::Rect whole_map = map->control()->impl()->GetRect();
    int drawn = 0;
    for (int update = 0; update < 60; ++update) {
        // The cursor over a level not chosen lights it, and leaving it puts the light out.
        if (update == 20) map->level_buttons()[0]->on_selected();
        if (update == 40) map->level_buttons()[0]->on_deselected();
        screens().update();
        if (!game_test::draw_marked_frame(manager)) continue;
        ++drawn;
        SCOPED_TRACE("update " + std::to_string(update));
        game_test::expect_marked_frame_as_whole(manager, canvas, whole_map);
    }
    EXPECT_GT(drawn, 0) << "the chosen buttons shine";
}

TEST_F(CampaignMap, ClickingTheChosenSubLevelStartsTheGameThere) {
    core::CampaignPlayer& p = start_with_player();
    p.set_show_help(false);
    p.set_current_stage(core::Stage(1, 0));
    p.set_carry_valid(true);
    gui::CampaignScreen* map = open_map();
    // Level 0's button lies at (0, 0) and is 20 x 20: a click chooses it.
    click_at(10, 10);
    EXPECT_EQ(map->selected_stage(), core::Stage(0, 0));
    click_at(110, 10);
    EXPECT_EQ(map->selected_stage(), core::Stage(1, 0));
    EXPECT_EQ(factory().screen_in_slot(gui::ScreenKind::game), nullptr);
    // A click on the chosen sub-level, (1, 0) at (100, 100), starts the game; a real click would
    // also run the game screen's first update in the same step, so the test makes the call the
    // button makes.
    map->on_sub_level_clicked(1, 0);
    EXPECT_TRUE(game_screen_pushed());
    EXPECT_EQ(p.current_stage(), core::Stage(1, 0));
    EXPECT_TRUE(map->in_continuation());
    EXPECT_FALSE(p.carry_valid()) << "a fresh campaign start takes no carried lives or score";
    // Started past the first sub-level: no whole-game medals in this run.
    EXPECT_FALSE(p.medal_counters[0].need_medal_without_loose_life);
    EXPECT_FALSE(p.medal_counters[0].need_medal_without_continue);
}

TEST_F(CampaignMap, InContinuationTheMapShowsTheProgressAndOnlyTheCurrentStageStarts) {
    core::CampaignPlayer& p = start_with_player();
    p.set_show_help(false);
    p.set_current_stage(core::Stage(1, 0));
    p.set_current_stage(core::Stage(0, 1));
    gui::CampaignScreen* map = open_map(false, true);
    EXPECT_EQ(map->selected_stage(), core::Stage(0, 1));
    EXPECT_EQ(open_levels(*map), "100");
    EXPECT_EQ(open_sub_levels(*map), "11|0|");
    EXPECT_TRUE(map->level_buttons()[0]->is_lit());
    EXPECT_TRUE(map->level_buttons()[1]->is_lit());
    EXPECT_EQ(tooltip_of(*map->sub_level_buttons()[0][1]), L"<none>") << "the current stage has no scores yet";
    EXPECT_NE(tooltip_of(*map->sub_level_buttons()[0][0]), L"<none>");
    map->on_level_clicked(1);
    EXPECT_EQ(map->selected_stage(), core::Stage(0, 1)) << "level clicks are ignored in the progress view";
    map->on_sub_level_clicked(0, 0);
    EXPECT_FALSE(game_screen_pushed()) << "an earlier stage does not start";
    map->on_sub_level_clicked(0, 1);
    EXPECT_TRUE(game_screen_pushed());
}

TEST_F(CampaignMap, TheHelpComesFirstWhileThePlayerAsksForItThenTheGame) {
    core::CampaignPlayer& p = start_with_player();
    ASSERT_TRUE(p.show_help()) << "a new player sees the help";
    gui::CampaignScreen* map = open_map();
    map->start_game();
    step();
    auto* help = dynamic_cast<gui::HelpScreen*>(screens().top_screen());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->is_modal());
    EXPECT_EQ(factory().screen_in_slot(gui::ScreenKind::game), nullptr);
    help->on_escape();
    EXPECT_TRUE(game_screen_pushed()) << "closing the help starts the game";
    EXPECT_TRUE(screens().has_queued_pop()) << "and takes the help away";
    EXPECT_TRUE(screens().contains_screen(map));
}

// The run record after a start from the stage, with a series of 4 and both whole-game flags as given.
class RunRecord : public CampaignMap {
protected:
    core::MedalCounters& after_start(core::Stage from, bool continuation, bool flags) {
        core::CampaignPlayer& p = start_with_player();
        p.set_show_help(false);
        p.set_current_stage(from);
        core::MedalCounters& run = p.medal_counters[0];
        run.completing_sublevels = 4;
        run.need_medal_without_continue = flags;
        run.need_medal_without_loose_life = flags;
        gui::CampaignScreen* map = open_map(false, continuation);
        map->start_game();
        EXPECT_TRUE(game_screen_pushed());
        return run;
    }
};

TEST_F(RunRecord, AFreshStartAtTheFirstStageResetsItWithTheWholeGameFlagsSet) {
    const core::MedalCounters& run = after_start(core::Stage(0, 0), false, false);
    EXPECT_EQ(run.completing_sublevels, 0u);
    EXPECT_TRUE(run.need_medal_without_continue);
    EXPECT_TRUE(run.need_medal_without_loose_life);
}

TEST_F(RunRecord, AFreshStartPastTheFirstStageResetsItWithoutTheWholeGameFlags) {
    const core::MedalCounters& run = after_start(core::Stage(1, 0), false, true);
    EXPECT_EQ(run.completing_sublevels, 0u);
    EXPECT_FALSE(run.need_medal_without_continue);
    EXPECT_FALSE(run.need_medal_without_loose_life);
}

TEST_F(RunRecord, AStartInContinuationKeepsIt) {
    const core::MedalCounters& run = after_start(core::Stage(1, 0), true, true);
    EXPECT_EQ(run.completing_sublevels, 4u);
    EXPECT_TRUE(run.need_medal_without_continue);
    EXPECT_TRUE(run.need_medal_without_loose_life);
}

TEST_F(CampaignMap, TheSingleGameOpensEverySubLevelToChooseAndStart) {
    core::CampaignPlayer& p = start_with_player();
    p.set_show_help(false);
    p.mode = 1;
    gui::CampaignScreen* map = open_map();
    EXPECT_EQ(open_levels(*map), "111");
    EXPECT_EQ(open_sub_levels(*map), "11|1|");
    EXPECT_EQ(map->selected_stage(), core::Stage(0, 0));
    map->on_sub_level_clicked(1, 0);
    EXPECT_EQ(map->selected_stage(), core::Stage(1, 0));
    EXPECT_TRUE(map->sub_level_buttons()[1][0]->is_shining());
    EXPECT_FALSE(map->sub_level_buttons()[0][0]->is_shining());
    EXPECT_FALSE(game_screen_pushed());
    map->on_sub_level_clicked(1, 0);
    EXPECT_TRUE(game_screen_pushed());
    EXPECT_EQ(p.current_stage(), core::Stage(1, 0));
    EXPECT_EQ(p.highest_level(), 0u) << "the single game does not raise the campaign's progress";
}

TEST_F(CampaignMap, RecordsAreMarkedForTheirHolderOnlyAndTooltipsGiveBothScores) {
    core::CampaignPlayer& p = start_with_player("Ann");
    p.set_current_stage(core::Stage(1, 0));
    best_record("a0", "Ann", 900);
    best_record("a1", "Bob", 700);
    p.statistics("a1").score().value = 650;
    gui::CampaignScreen* map = open_map();
    EXPECT_TRUE(map->sub_level_buttons()[0][0]->shows_record());
    EXPECT_FALSE(map->sub_level_buttons()[0][1]->shows_record());
    EXPECT_FALSE(map->sub_level_buttons()[1][0]->shows_record()) << "never played";
    EXPECT_EQ(tooltip_of(*map->sub_level_buttons()[0][1]), L"Yours: 650\nBest: 700 (Bob)");
    EXPECT_EQ(tooltip_of(*map->sub_level_buttons()[1][0]), L"<none>") << "the chosen level's sub-levels have none";
}

TEST_F(CampaignMap, TheDeveloperSwitchOpensEveryLevelAndUsesEveryRecord) {
    core::CampaignPlayer& p = start_with_player();
    switch_on("debug/@open_all_levels", gui::open_all_levels);
    gui::CampaignScreen* map = open_map();
    EXPECT_EQ(p.highest_level(), 2u);
    EXPECT_EQ(open_levels(*map), "111");
    EXPECT_EQ(map->selected_stage(), core::Stage(2, 0));
    for (const char* id : {"a0", "a1", "b0"}) {
        EXPECT_TRUE(session().player_statistics(id).used()) << id;
        EXPECT_TRUE(p.statistics(id).used()) << id;
    }
}

TEST_F(CampaignMap, StartAtOnceGoesStraightToTheGameTheFirstTimeOnly) {
    start_with_player();
    gui::CampaignScreen* map = factory().create_campaign_screen(true, true);
    // What the stack calls as the map comes up (its push would run the game at once).
    map->on_enter_top();
    EXPECT_TRUE(game_screen_pushed());
    EXPECT_FALSE(map->level_buttons()[0]->is_available()) << "not refreshed: still as built";
}

TEST_F(CampaignMap, BackAndEscapePopTheMap) {
    start_with_player();
    gui::CampaignScreen* map = open_map();
    map->back_button()->set_selected(true);
    step();
    EXPECT_FALSE(screens().contains_screen(map));
    map = open_map();
    map->on_escape();
    step();
    EXPECT_FALSE(screens().contains_screen(map));
}

TEST_F(CampaignMap, AStageTheCatalogueLacksIsNotStarted) {
    core::CampaignPlayer& p = start_with_player();
    p.set_show_help(false);
    // A profile from a longer campaign: its level 2 has no sub-levels here, level 5 none at all.
    for (const core::Stage stage : {core::Stage(2, 0), core::Stage(5, 0)}) {
        p.set_current_stage(stage);
        gui::CampaignScreen* map = open_map(false, true);
        EXPECT_EQ(map->selected_stage(), stage);
        map->start_game();
        step();
        EXPECT_EQ(screens().top_screen(), map) << "no game screen";
        EXPECT_EQ(factory().screen_in_slot(gui::ScreenKind::game), nullptr);
        EXPECT_EQ(p.current_stage(), stage);
        screens().pop_screen();
        step();
    }
}

TEST_F(CampaignMap, TheStatisticsButtonShowsTheWholeGameAndItsOkReturns) {
    core::CampaignPlayer& p = start_with_player();
    p.best_statistics.update_time(30.0f);
    p.best_statistics.score().value = 4321;
    gui::CampaignScreen* map = open_map();
    map->stats_button()->set_selected(true);
    step();
    auto* stats = dynamic_cast<gui::StatsScreen*>(screens().top_screen());
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->is_modal());
    bool shown = false;
    for (const auto& cell : stats->row_cells()) shown = shown || cell->text() == L"4321";
    EXPECT_TRUE(shown) << "the player's whole-game score is in the table";
    stats->ok_button()->set_selected(true);
    step();
    EXPECT_EQ(screens().top_screen(), map);
}

// ---- the trophy room ----

class TrophyRoom : public CampaignMap {
protected:
    gui::TrophyScreen* open_room() {
        gui::TrophyScreen* room = factory().create_trophy_screen();
        screens().push_screen(room);
        step();
        return room;
    }
    static int count_of(const gui::TrophyScreen& room, int medal, int level) {
        for (const auto& tile : room.tiles()) {
            if (tile->medal() == medal && tile->level() == level) return tile->times_won();
        }
        return -1;
    }
    void add_result(const std::string& who, int score) {
        session().add_result(core::ResultEntry(who, std::make_shared<core::ScoreLevelResult>(score, core::Stage(0, 0))));
    }
};

TEST_F(TrophyRoom, ANewPlayerSeesEveryTileEmpty) {
    start_with_player();
    gui::TrophyScreen* room = open_room();
    // Three grades of 21 medals and the three places; the whole-game medals have one grade.
    ASSERT_EQ(room->tiles().size(), 66u);
    EXPECT_EQ(count_of(*room, 20, 1), -1) << "a tile where the room draws no medal";
    for (const auto& tile : room->tiles()) {
        EXPECT_EQ(tile->times_won(), 0);
        EXPECT_FALSE(tile->shows_medal());
    }
    EXPECT_EQ(room->tiles()[65]->medal(), 23);
    EXPECT_EQ(room->tiles()[65]->level(), 2);
    room->on_escape();
    step();
    EXPECT_FALSE(screens().contains_screen(room));
}

TEST_F(TrophyRoom, MedalCountsAndTheBestResultsPlacesOfThePlayer) {
    core::CampaignPlayer& p = start_with_player("Ann");
    p.add_medal_win({3, 1});
    p.add_medal_win({3, 1});
    p.add_medal_win({22, 0});
    add_result("Bob", 900);
    add_result("Ann", 500);
    gui::TrophyScreen* room = open_room();
    EXPECT_EQ(count_of(*room, 3, 1), 2);
    EXPECT_EQ(count_of(*room, 22, 0), 1);
    EXPECT_EQ(count_of(*room, 3, 0), 0);
    EXPECT_EQ(count_of(*room, 23, 0), 0) << "first place is Bob's";
    EXPECT_EQ(count_of(*room, 23, 1), 1) << "second place is Ann's";
    EXPECT_EQ(count_of(*room, 23, 2), 0) << "there is no third place";
}

// The room is drawn again only where a tile's tooltip comes and goes, and the frame is then what a
// whole drawing makes: the tiles, which draw beyond their rectangles, stand still and mark nothing,
// and the pointer moving over them draws nothing either.
TEST_F(TrophyRoom, OnlyWhereItsTooltipsComeAndGoIsTheRoomDrawnAgain) {
    core::CampaignPlayer& p = start_with_player();
    for (int win = 0; win < 12; ++win) p.add_medal_win({3, 0});
    p.add_medal_win({3, 1});
    for (int win = 0; win < 3; ++win) p.add_medal_win({3, 2});
    gui::TrophyScreen* room = open_room();
    for (int update = 0; update < 50; ++update) step();
    Lyra::WidgetManager& manager = *app->mWidgetManager;
    Lyra::MemoryImage canvas;
    game_test::draw_whole(manager, canvas, 800, 600);
    const game_test::CanvasAsScreen on_canvas(manager, canvas);
    const Lyra::Rect whole_room = room->control()->impl()->GetRect();
    ASSERT_EQ(whole_room, Lyra::Rect(0, 0, 800, 600));
    const auto pointer = [&](std::uint32_t message, int x, int y) {
        screens().handle_input_message(message, 0, static_cast<int>(x | (y << 16)));
    };
    int drawn = 0;
    for (int update = 0; update < 60; ++update) {
        // The pointer rests on the chain's gold tile, whose tooltip comes, then it moves off.
        if (update == 20) {
            pointer(platform::wm::kMouseMove, 330, 130);
            pointer(platform::wm::kMouseHover, 330, 130);
        }
        if (update == 40) pointer(platform::wm::kMouseMove, 700, 400);
        screens().update();
        if (!game_test::draw_marked_frame(manager)) continue;
        ++drawn;
        SCOPED_TRACE("update " + std::to_string(update));
        game_test::expect_marked_frame_as_whole(manager, canvas, whole_room);
    }
    EXPECT_EQ(drawn, 2) << "drawn when the tooltip came and when it went, and only then";
}

TEST_F(TrophyRoom, TheDeveloperSwitchShowsOnlyTheFirstGradeOfTheWholeGameMedals) {
    start_with_player();
    switch_on("debug/@show_all_medals", gui::show_all_medals);
    gui::TrophyScreen* room = open_room();
    for (int medal = 0; medal < 24; ++medal) {
        for (int level = 0; level < 3; ++level) {
            const bool whole_game = medal >= 20 && medal <= 22;
            // -1: no tile at all.
            const int expected = medal == 23 ? 1 : (whole_game && level > 0 ? -1 : 2);
            EXPECT_EQ(count_of(*room, medal, level), expected) << medal << "/" << level;
        }
    }
}

}  // namespace
}  // namespace game_test
