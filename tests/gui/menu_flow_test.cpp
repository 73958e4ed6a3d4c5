// The session flow past loading, played through window messages: the main menu with its player
// check and welcome, the player selection, the new player dialog with its name rules, removing a
// player with the confirmation, the exit question, the credits, the debug start and the default
// records the menu merges into the statistics.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "base/files/text_convert.hpp"
#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "game_app_fixture.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/confirm_remove_player_screen.hpp"
#include "gui/screens/credits_screen.hpp"
#include "gui/screens/help_screen.hpp"
#include "gui/screens/kept_aside_screen.hpp"
#include "gui/screens/main_menu_screen.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "gui/screens/options_screen.hpp"
#include "gui/screens/select_player_screen.hpp"
#include "gui/screens/trophy_screen.hpp"
#include "lyra/config_store.hpp"
#include "lyra/gui/edit_box.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/list_box.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/skin.hpp"
#include "menu_driver.hpp"
#include "pipe_nobody_writes_to.hpp"
#include "platform/open_url.hpp"
#include "platform/paths.hpp"

namespace {

using namespace game_test;
namespace gui = tolva::orx::gui;
namespace core = tolva::orx::core;

// Built anew at each call from the user's data folder, so the tests and the game they launch mean
// the same file.
std::string profiles_file() { return platform::user_data_folder() + "saves/profiles.dat"; }

// Keeps the order in which the profiles are stored; the test that removes a player depends on it.
std::vector<std::string> names_in(const core::Profiles& profiles) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < profiles.size(); ++i) names.push_back(profiles.at(i)->name());
    return names;
}

// What the list shows, as opposed to what the session holds. Tests compare both, so a list that
// was not refreshed would be noticed.
std::vector<std::wstring> lines_of(gui::SelectPlayerScreen& selection) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < selection.list()->line_count(); ++i) lines.push_back(selection.list()->line_text(i));
    return lines;
}

// The order of calls matters: write_profiles, and any other file the game is to find, comes before
// launch, since the game reads its files as it starts. The driver keeps references into the
// running app, so after the app is replaced it may not be used until launch has made a new one.
class MenuFlow : public GameAppTest {
protected:
    // The profiles file the game finds at its start, in this order.
    static void write_profiles(const std::vector<std::string>& names) {
        core::Profiles profiles;
        // set_file also reads the file if there is one, which is why tests can look at the saved
        // state by giving a second Profiles the same path.
        profiles.set_file(profiles_file().c_str());
        for (const std::string& name : names) profiles.add(std::make_shared<core::Profile>(name));
        ASSERT_TRUE(profiles.save());
    }
    void launch() {
        start();
        // The driver takes references to the app, its desktop and its screen system, so all three
        // have to exist first.
        player = std::make_unique<MenuDriver>(*app, desktop->desktop(), *app->game_screen_system());
    }
    core::Session& session() { return *app->game_screen_system()->screen_factory()->session(); }
    // The session is asked first whether anybody is logged on, and "(none)" stands for nobody, so
    // tests can compare this state like any name.
    std::string current_name() { return session().has_current_profile() ? session().current_profile()->name() : "(none)"; }
    gui::SessionControllerBase& factory() { return *app->game_screen_system()->screen_factory(); }
    // Until the main menu has been pushed and has run its player check.
    bool reach_main_menu() {
        // Two waits, because the menu exists before the loading screen has gone. The second allows
        // ten steps. What is then on top may be the menu or the player screen it has opened, so
        // callers check that themselves.
        return player->step_until([&] { return factory().screen_in_slot(gui::ScreenKind::main_menu) != nullptr; }) &&
               player->step_until([&] { return player->top_as<gui::LoadingScreen>() == nullptr; }, 10);
    }
    void clear_name_field() {
        // Key 8 is Backspace. One press more than the longest name empties the field however much
        // was typed, and pressing it on an empty field does no harm.
        for (int i = 0; i < gui::NewPlayerScreen::kMaxNameLength + 1; ++i) player->key(8);
    }

    std::unique_ptr<MenuDriver> player;
};

TEST_F(MenuFlow, FirstStartWalksFromTheLogoToTheMainMenuThroughThePlayerScreens) {
    launch();
    // The waits follow the order of the start. Waiting for the dialog at once would also succeed,
    // but would not show that loading came before it.
    ASSERT_TRUE(player->wait_for_top<gui::LoadingScreen>());
    ASSERT_TRUE(player->wait_for_top<gui::NewPlayerScreen>()) << "no profile yet: the first player is asked for";
    EXPECT_FALSE(gui::logo_screen_exists()) << "the logo screen went when loading had finished";
    // The front of the stack is the bottom screen: the menu is already there, and the dialog lies
    // on it.
    ASSERT_EQ(app->game_screen_system()->stack().size(), 2u);
    EXPECT_NE(dynamic_cast<gui::MainMenuScreen*>(app->game_screen_system()->stack().front()), nullptr)
        << "the main menu is the bottom screen";

    // The first player's dialog cannot be cancelled: no cancel, ok centred, Escape does nothing.
    auto* first = player->top_as<gui::NewPlayerScreen>();
    EXPECT_FALSE(first->cancellable());
    EXPECT_EQ(player->find("cancel"), nullptr);
    // The dialog is 420 wide and the button 100, so a centred button leaves 160 on each side.
    EXPECT_EQ(first->ok_button()->position().x, (420 - 100) / 2);
    EXPECT_FALSE(first->ok_button()->is_enabled()) << "nothing typed yet";
    player->escape();
    // Compared with the pointer from before, so that a dialog closed and opened again would not
    // pass as the same one.
    EXPECT_EQ(player->top_as<gui::NewPlayerScreen>(), first);

    player->type(L"Ann");
    EXPECT_TRUE(first->ok_button()->is_enabled());
    player->press("ok");
    // Pressing has already run two steps. Two more give the screens time to close and the menu to
    // take over.
    player->step(2);
    auto* menu = player->top_as<gui::MainMenuScreen>();
    ASSERT_NE(menu, nullptr) << player->top_name();
    EXPECT_EQ(current_name(), "Ann");
    EXPECT_EQ(menu->welcome().text(), L"Welcome, Ann!");
    // Centred on a screen 800 wide. The text's own width is measured, since it changes with the
    // player's name.
    EXPECT_EQ(menu->welcome().position().x, (800 - menu->welcome().text_size().width) / 2);
    EXPECT_EQ(menu->welcome().position().y, 150);
    // A second Profiles reads the file itself, so this checks what was saved and not what the
    // session has in memory.
    core::Profiles on_disk;
    on_disk.set_file(profiles_file().c_str());
    EXPECT_EQ(names_in(on_disk), std::vector<std::string>{"Ann"}) << "the new player is saved at once";

    // Change player, then make a second one from the selection, confirmed with Enter.
    player->press("logoff");
    auto* selection = player->top_as<gui::SelectPlayerScreen>();
    ASSERT_NE(selection, nullptr) << player->top_name();
    EXPECT_EQ(lines_of(*selection), std::vector<std::wstring>{L"Ann"});
    EXPECT_EQ(selection->list()->selected_index(), 0);
    player->press("new-player");
    auto* second = player->top_as<gui::NewPlayerScreen>();
    ASSERT_NE(second, nullptr) << player->top_name();
    EXPECT_TRUE(second->cancellable());
    EXPECT_NE(player->find("cancel"), nullptr);
    player->type(L"Bob");
    // Enter does what the ok button does. It ends the new player dialog and the selection below it
    // as well, because the new player is logged on directly.
    player->enter();
    player->step(2);
    ASSERT_EQ(player->top_as<gui::MainMenuScreen>(), menu) << "the dialog and the selection both closed";
    EXPECT_EQ(current_name(), "Bob");
    EXPECT_EQ(menu->welcome().text(), L"Welcome, Bob!");
    // A new profile goes to the end of the list.
    EXPECT_EQ(names_in(session().profiles()), (std::vector<std::string>{"Ann", "Bob"}));

    // Escape on the main menu does nothing.
    player->escape();
    EXPECT_EQ(player->top_as<gui::MainMenuScreen>(), menu);
    EXPECT_FALSE(app->exit_requested());
}

TEST_F(MenuFlow, ABlankOrTakenNameIsRefusedByOkAndByEnter) {
    write_profiles({"Ann"});
    launch();
    ASSERT_TRUE(player->wait_for_top<gui::SelectPlayerScreen>()) << "profiles but no last player: the selection";
    player->press("new-player");
    auto* dialog = player->top_as<gui::NewPlayerScreen>();
    ASSERT_NE(dialog, nullptr);
    // Each name is tried by both ways of confirming, since disabling the button does not by itself
    // stop the Enter key.
    struct Case {
        const wchar_t* typed;
        bool by_enter;
    } cases[] = {{L"", false}, {L"", true}, {L"   ", false}, {L"   ", true}, {L"Ann", false}, {L"Ann", true}};
    for (const Case& c : cases) {
        // The refused name of the round before is still in the dialog's field.
        clear_name_field();
        player->type(c.typed);
        EXPECT_FALSE(dialog->ok_button()->is_enabled()) << "\"" << tolva::narrow(c.typed) << "\"";
        // press looks only for a visible control, so it really clicks the disabled button and the
        // click has to come to nothing.
        if (c.by_enter) player->enter();
        else player->press("ok");
        player->step(2);
        EXPECT_EQ(player->top_as<gui::NewPlayerScreen>(), dialog) << "\"" << tolva::narrow(c.typed) << "\" refused";
        EXPECT_EQ(names_in(session().profiles()), std::vector<std::string>{"Ann"});
        // Nobody has been logged on since the start, and a refused name must not change that.
        EXPECT_EQ(current_name(), "(none)");
    }
    // Cancel hands back nothing and leaves the selection open.
    player->press("cancel");
    EXPECT_NE(player->top_as<gui::SelectPlayerScreen>(), nullptr) << player->top_name();
    EXPECT_EQ(names_in(session().profiles()), std::vector<std::string>{"Ann"});
}

TEST_F(MenuFlow, TheNameFieldRefusesAThirteenthCharacter) {
    launch();
    ASSERT_TRUE(player->wait_for_top<gui::NewPlayerScreen>());
    // Thirteen letters, all posted before the shell takes a step. The first twelve stay and the
    // "m" is dropped, leaving the rest of the name as it was.
    player->type(L"abcdefghijklm");
    EXPECT_EQ(player->top_as<gui::NewPlayerScreen>()->name_field()->text(), L"abcdefghijkl");
}

TEST_F(MenuFlow, RemovingThePlayerWhoIsLoggedOnLogsThemOffAndTheMenuAsksAgain) {
    write_profiles({"A", "B", "C", "D"});
    launch();
    // Set after the launch and before the first step, so it is in place when the menu looks for
    // the last player.
    tolva::lyra::config_set_string(tolva::lyra::user_config(), "profiles/@last_logged", "B");
    ASSERT_TRUE(reach_main_menu());
    auto* menu = player->top_as<gui::MainMenuScreen>();
    ASSERT_NE(menu, nullptr) << "the last player is logged on again without a question: " << player->top_name();
    EXPECT_EQ(current_name(), "B");

    player->press("logoff");
    auto* selection = player->top_as<gui::SelectPlayerScreen>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->list()->selected_index(), 1) << "the last player's line is selected";

    // Cancel (and Escape) only take the question away.
    player->press("remove-player");
    auto* confirm = player->top_as<gui::ConfirmRemovePlayerScreen>();
    ASSERT_NE(confirm, nullptr) << player->top_name();
    EXPECT_EQ(confirm->name_line().text(), L"B");
    // The name is centred by its measured width within the dialog, not within the screen.
    EXPECT_EQ(confirm->name_line().position().x, (confirm->control()->dimensions().width - confirm->name_line().text_size().width) / 2);
    player->press("cancel");
    EXPECT_EQ(player->top_as<gui::SelectPlayerScreen>(), selection);
    player->press("remove-player");
    player->escape();
    EXPECT_EQ(player->top_as<gui::SelectPlayerScreen>(), selection);
    EXPECT_EQ(names_in(session().profiles()), (std::vector<std::string>{"A", "B", "C", "D"}));

    player->press("remove-player");
    ASSERT_NE(player->top_as<gui::ConfirmRemovePlayerScreen>(), nullptr);
    player->press("ok");
    EXPECT_EQ(player->top_as<gui::SelectPlayerScreen>(), selection);
    // The last profile moves into the gap instead of all later ones moving up: from A, B, C, D
    // without B comes A, D, C. An index kept from before a removal may therefore mean another
    // player.
    EXPECT_EQ(names_in(session().profiles()), (std::vector<std::string>{"A", "D", "C"})) << "the last one fills the place";
    // The selection that was open all the time shows the new order without being opened again.
    EXPECT_EQ(lines_of(*selection), (std::vector<std::wstring>{L"A", L"D", L"C"}));
    EXPECT_EQ(current_name(), "(none)") << "the removed player is logged off";
    core::Profiles on_disk;
    on_disk.set_file(profiles_file().c_str());
    EXPECT_EQ(names_in(on_disk), (std::vector<std::string>{"A", "D", "C"})) << "the removal is saved";

    // Closing the selection with nobody logged on brings it straight back.
    player->escape();
    player->step(2);
    EXPECT_NE(player->top_as<gui::SelectPlayerScreen>(), nullptr) << player->top_name();
    EXPECT_EQ(current_name(), "(none)");
}

TEST_F(MenuFlow, AGoneLastPlayerOpensTheSelectionWhoseListChoosesByDoubleClick) {
    write_profiles({"Ann", "Bob"});
    launch();
    // No profile is called "Zed", so the saved name leads nowhere. The menu then asks, as it does
    // when no name was saved.
    tolva::lyra::config_set_string(tolva::lyra::user_config(), "profiles/@last_logged", "Zed");
    ASSERT_TRUE(player->wait_for_top<gui::SelectPlayerScreen>());
    auto* selection = player->top_as<gui::SelectPlayerScreen>();
    EXPECT_EQ(selection->list()->selected_index(), 0) << "no last player: the first line";
    EXPECT_TRUE(selection->ok_button()->is_enabled());
    // The second row, clicked twice: the driver sends the second press as a double-click message,
    // and that alone chooses the player without the ok button.
    player->click_row(*selection->list(), 1, 2);
    player->step(2);
    EXPECT_NE(player->top_as<gui::MainMenuScreen>(), nullptr) << player->top_name();
    EXPECT_EQ(current_name(), "Bob");
}

TEST_F(MenuFlow, TheLastPlayerIsLoggedOnAgainAtTheNextStart) {
    launch();
    ASSERT_NE(walk_to_main_menu_as_first_player(*player, L"Ann"), nullptr);
    // The first game is ended completely before the next begins, and the driver that refers to it
    // is not used until launch replaces it.
    app.reset();
    // Both configuration stores outlive the app. Emptying them makes sure that the second start
    // learns the last player from what was saved and not from values still in memory.
    tolva::lyra::app_config().clear();
    tolva::lyra::user_config().clear();
    launch();
    ASSERT_TRUE(reach_main_menu());
    EXPECT_NE(player->top_as<gui::MainMenuScreen>(), nullptr) << player->top_name();
    EXPECT_EQ(current_name(), "Ann");
}

// A players' file damaged inside the second record: the first player is still there, the file is
// kept aside, and the player hears of it once, before the game goes on as with what was read.
TEST_F(MenuFlow, ADamagedPlayersFileIsToldOnceAndKeptAside) {
    write_profiles({"Ann", "Bob"});
    std::string bytes = test_support::read_file(profiles_file());
    // The file ends with Bob's record, so three bytes less cut into that one and leave Ann's
    // whole.
    bytes.resize(bytes.size() - 3);
    test_support::write_file(profiles_file(), bytes);
    launch();
    // The notice comes before the selection, which opens only after it has been answered.
    ASSERT_TRUE(player->wait_for_top<gui::KeptAsideScreen>()) << player->top_name();
    auto* notice = player->top_as<gui::KeptAsideScreen>();
    EXPECT_EQ(notice->text().text(), L"The players' file could not be read. It was kept aside.");
    // The copy holds the damaged bytes unchanged, so nothing that could not be read is lost.
    EXPECT_EQ(test_support::read_file(profiles_file() + ".bak"), bytes);
    EXPECT_EQ(names_in(session().profiles()), std::vector<std::string>{"Ann"});
    player->press("ok");
    player->step(2);
    // "Ann" is not the last player of this fresh configuration: the selection asks who plays.
    ASSERT_NE(player->top_as<gui::SelectPlayerScreen>(), nullptr) << player->top_name();
    // The selection starts on its first line, so ok chooses "Ann" without a click in the list.
    player->press("ok");
    player->step(2);
    ASSERT_NE(player->top_as<gui::MainMenuScreen>(), nullptr) << player->top_name();
    EXPECT_EQ(current_name(), "Ann");
    // Twenty steps on the menu give a second notice time to appear. The assertion is fatal, so one
    // failure ends the loop.
    for (int i = 0; i < 20; ++i) {
        player->step();
        ASSERT_EQ(player->top_as<gui::KeptAsideScreen>(), nullptr) << "told once";
    }
}

// Options and help come modally and the menu takes them away whatever their answer; results,
// the trophy room and, for a new player, the campaign map come as full screens over it.
TEST_F(MenuFlow, TheButtonsOpenTheirScreens) {
    launch();
    auto* menu = walk_to_main_menu_as_first_player(*player, L"Ann");
    ASSERT_NE(menu, nullptr);
    // The screen the button opens, on top and modal or not; it is then closed by Escape (the
    // dialogs answer it) or taken off the stack (the full screens), and the menu is back on top.
    const auto opens_over_menu = [&](const char* button, auto* expected, bool modal) {
        player->press(button);
        using Screen = std::remove_pointer_t<decltype(expected)>;
        auto* shown = player->top_as<Screen>();
        EXPECT_NE(shown, nullptr) << button << " opened " << player->top_name();
        // Not fatal to the test: the lambda returns because it reads the screen next, and the
        // calls after it still run.
        if (shown == nullptr) return;
        EXPECT_EQ(shown->is_modal(), modal) << button;
        if (modal) {
            player->escape();
        } else {
            // This is called on the screen system directly and not through a message, so the steps
            // after it let the stack settle before the menu is looked for.
            app->game_screen_system()->pop_screen();
            player->step(2);
        }
        EXPECT_EQ(player->top_as<gui::MainMenuScreen>(), menu) << button << ": " << player->top_name();
    };
    opens_over_menu("options", static_cast<gui::OptionsScreen*>(nullptr), true);
    opens_over_menu("help", static_cast<gui::HelpScreen*>(nullptr), true);
    opens_over_menu("results", static_cast<gui::BestResultsScreen*>(nullptr), false);
    opens_over_menu("trophy_room", static_cast<gui::TrophyScreen*>(nullptr), false);
    // Here the current player has only just been made, and for such a player the button leads to
    // the campaign map.
    opens_over_menu("play", static_cast<gui::CampaignScreen*>(nullptr), false);
}

TEST_F(MenuFlow, ExitAsksAndOnlyOkEndsTheProgram) {
    launch();
    ASSERT_NE(walk_to_main_menu_as_first_player(*player, L"Ann"), nullptr);
    player->press("exit");
    ASSERT_NE(player->top_as<gui::ConfirmCloseGameScreen>(), nullptr) << player->top_name();
    // Escape refuses the question: the menu is still there and no exit has been asked for. The
    // second round confirms with Enter.
    player->escape();
    EXPECT_NE(player->top_as<gui::MainMenuScreen>(), nullptr);
    EXPECT_FALSE(app->exit_requested());
    player->press("exit");
    player->enter();
    // The stack is empty once the exit is confirmed, so from here on there is no top screen for
    // the driver to press anything on.
    EXPECT_TRUE(app->game_screen_system()->stack_empty()) << "the confirmation and then the menu are gone";
    EXPECT_TRUE(app->exit_requested());
}

TEST_F(MenuFlow, CreditsShowThePublisherLineAndCloseWithOkOrEscape) {
    launch();
    ASSERT_NE(walk_to_main_menu_as_first_player(*player, L"Ann"), nullptr);
    for (bool by_button : {true, false}) {
        // Each round makes its own screen, because the one before has been closed. It is pushed by
        // hand, without going through a menu button.
        gui::CreditsScreen* credits = factory().create_credits_screen();
        app->game_screen_system()->push_screen(credits);
        player->step(2);
        ASSERT_EQ(player->top_as<gui::CreditsScreen>(), credits);
        // The line takes exactly the size of its text. The next check rules out that both are
        // merely zero.
        EXPECT_EQ(credits->publisher_line()->dimensions(), credits->publisher_line()->text_size());
        EXPECT_GT(credits->publisher_line()->text_size().width, 0);
        if (by_button) player->press("ok");
        else player->escape();
        EXPECT_NE(player->top_as<gui::MainMenuScreen>(), nullptr) << player->top_name();
    }
}

TEST_F(MenuFlow, AConfirmationWithoutCallbackOnlyPopsAndAnEmptyNameIsCentred) {
    launch();
    ASSERT_NE(walk_to_main_menu_as_first_player(*player, L"Ann"), nullptr);
    // Made directly by the factory and not by the selection, so nobody has given it anything to
    // call when it is confirmed.
    gui::ConfirmRemovePlayerScreen* confirm = factory().create_confirm_remove_player_screen("");
    EXPECT_EQ(confirm->name_line().text_size().width, 0);
    // With a text width of 0, centring leaves half of the dialog's width as the position.
    EXPECT_EQ(confirm->name_line().position().x, confirm->control()->dimensions().width / 2);
    app->game_screen_system()->push_modal_screen(confirm);
    player->step(2);
    // Enter confirms, yet without a callback the dialog only closes and the profile stays.
    player->enter();
    EXPECT_NE(player->top_as<gui::MainMenuScreen>(), nullptr) << player->top_name();
    EXPECT_EQ(names_in(session().profiles()), std::vector<std::string>{"Ann"});
}

TEST_F(MenuFlow, TheDebugStartMovesTheStageOnEveryReturnToTheMenu) {
    launch();
    ASSERT_NE(walk_to_main_menu_as_first_player(*player, L"Ann"), nullptr);
    auto campaign = session().current_profile()->property<core::CampaignPlayer>();
    ASSERT_TRUE(campaign);
    EXPECT_FALSE(campaign->campaign_finished);
    // The texts alone change nothing yet: read_all_values has to follow them before the menu sees
    // the new settings. "usual_start" must be false for the start level to count.
    tolva::lyra::ConfigStore& config = tolva::lyra::app_config();
    tolva::lyra::config_set_string(config, "debug/@usual_start", "false");
    tolva::lyra::config_set_string(config, "debug/@start_level", "2");
    tolva::lyra::config_set_string(config, "debug/@start_sublevel", "1");
    tolva::lyra::config_set_string(config, "debug/@open_single_mode", "true");
    config.read_all_values();
    // Two rounds show that the stage is moved on every return to the menu. Setting it back to (0,
    // 0) first means that the second round cannot pass on the result of the first.
    for (int round = 0; round < 2; ++round) {
        campaign->set_current_stage(core::Stage(0, 0));
        // Opening the selection and leaving it by Escape is a short way off the menu and back that
        // keeps the same player.
        player->press("logoff");
        player->escape();
        player->step(2);
        ASSERT_NE(player->top_as<gui::MainMenuScreen>(), nullptr);
        EXPECT_EQ(campaign->current_stage(), core::Stage(2, 1));
        EXPECT_TRUE(campaign->campaign_finished);
    }
    // The store is not part of this test's app and could carry the debug start into later tests,
    // so the two switches are put back and read again.
    tolva::lyra::config_set_string(config, "debug/@usual_start", "true");
    tolva::lyra::config_set_string(config, "debug/@open_single_mode", "false");
    config.read_all_values();
}

TEST_F(MenuFlow, TheDefaultRecordsAreMergedAndABadOneIsSkipped) {
    using test_support::write_file;
    // The records are matched to sub-levels of the catalogue, so a small level with its graphics
    // files has to exist before the launch.
    write_file(folder / "data/levels-xml/GraphicsSettings/g.xml",
               "<file><sub-level><settings background-image=\"bg.jpg\"><frame file=\"frame.xml\"></frame></settings>"
               "</sub-level></file>");
    write_file(folder / "data/levels-xml/GraphicsSettings/frame.xml", "<file><sub-level></sub-level></file>");
    for (const char* id : {"s0", "s1"}) {
        write_file(folder / "data/levels-xml/a" / (std::string(id) + ".xml"),
                   std::string("<file><sub-level id=\"") + id +
                       "\" graphics_settings=\"g.xml\"><settings storage=\"5\"></settings></sub-level></file>");
    }
    // The order here gives the sub-levels their numbers: s0 is 0 and s1 is 1. In the records,
    // sub_level_0_1 is therefore level 0, sub-level 1, which is s1.
    write_file(folder / "data/levels-xml/a/level_description.xml",
               "<file><level id=\"LA\"><sub-levels sub-level0-file=\"s0.xml\" sub-level1-file=\"s1.xml\"></sub-levels>"
               "</level></file>");
    // The second record is broken only by its score, which is no number. It is dropped whole, and
    // the good one before it still counts.
    write_file(folder / "data/records.xml",
               "<records><sub_level_0_0 name=\"ada\" score=\"1234\" chain_max=\"7\"/>"
               "<sub_level_0_1 name=\"milo\" score=\"lots\"/></records>");
    launch();
    ASSERT_TRUE(reach_main_menu());
    EXPECT_EQ(session().player_statistics("s0").score().value, 1234u);
    EXPECT_TRUE(session().player_statistics("s0").used());
    // The overall statistics take the same score, as it comes from the only record that was
    // accepted.
    EXPECT_EQ(session().statistics().score().value, 1234u);
    EXPECT_FALSE(session().player_statistics("s1").used()) << "the record with a bad number is left out";
}

// The Website button stands only where "website.url" beside the program names a page the game would
// open, and its click opens that page; a shortcut naming anything else counts as none, and the menu
// then has no such button: a click where it would stand opens nothing. A folder or a pipe under that
// name is no shortcut, and the menu comes all the same, at once.
struct WebsiteCase {
    // Used as the test's name as well, so it must be unique and without spaces or punctuation.
    const char* name;
    // The content of "website.url"; none when null. For a pipe, what a reader stuck on it gets.
    const char* file;
    const char* page;  // what the button opens; no button when null
    // Last and with a default, so that only the rows for a folder and a pipe need to give it.
    enum Kind { regular, folder, pipe } kind = regular;
};
void PrintTo(const WebsiteCase& row, std::ostream* out) { *out << row.name; }

// MenuFlow is already a test fixture, so only the parameter interface is added beside it;
// TestWithParam would bring in a second base of the same kind.
class WebsiteButton : public MenuFlow, public ::testing::WithParamInterface<WebsiteCase> {};

TEST_P(WebsiteButton, StandsOnlyWhereItOpensAPage) {
    std::vector<std::string> opened;
    // Stands in for the real launcher, so no browser starts. The page is the last word of the
    // command line, and returning true reports that it was opened.
    platform::set_url_launcher_for_tests([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    const std::filesystem::path shortcut = folder / "website.url";
    // Kept to the end of the test, so the pipe exists for as long as the game might look at it.
    std::unique_ptr<PipeNobodyWritesTo> pipe;
    if (GetParam().kind == WebsiteCase::folder) std::filesystem::create_directory(shortcut);
    if (GetParam().kind == WebsiteCase::pipe) {
        pipe = std::make_unique<PipeNobodyWritesTo>(shortcut, GetParam().file);
        ASSERT_TRUE(pipe->is_made());
    }
    // A null content leaves the folder without the file, which is the row NoFile.
    if (GetParam().kind == WebsiteCase::regular && GetParam().file != nullptr) {
        test_support::write_file(shortcut, GetParam().file);
    }
    // The shortcut has to be in place before this, because the menu settles whether it has the
    // button when it is made.
    launch();
    ASSERT_NE(walk_to_main_menu_as_first_player(*player, L"Ann"), nullptr);
    if (GetParam().page == nullptr) {
        EXPECT_EQ(player->find("publisher_button"), nullptr) << "a button that can open nothing";
        // Where the skin puts the button, the menu's background takes the click.
        player->click_at(650 + 130 / 2, 20 + 40 / 2);
        EXPECT_TRUE(opened.empty());
        EXPECT_NE(player->top_as<gui::MainMenuScreen>(), nullptr) << player->top_name();
    } else {
        ASSERT_NE(player->find("publisher_button"), nullptr);
        player->press("publisher_button");
        // The whole list is compared, so one click must open one page, with the line ending of the
        // shortcut not part of it.
        EXPECT_EQ(opened, std::vector<std::string>{GetParam().page});
    }
    // The launcher refers to the local list "opened" and belongs to the platform layer, so it must
    // not stay set once the list is gone.
    platform::set_url_launcher_for_tests(nullptr);
}

// A page is accepted only as a web address with a usable host. The rows around that limit vary one
// thing each: the scheme, an empty or odd host, brackets, a zone, the port. The bare address fails
// for lack of the "URL=" key, while the row with the byte order mark shows that the section
// heading may be left out.
INSTANTIATE_TEST_SUITE_P(
    Menu, WebsiteButton,
    ::testing::Values(WebsiteCase{"NoFile", nullptr, nullptr},
                      WebsiteCase{"NoAddress", "[InternetShortcut]\r\n", nullptr},
                      WebsiteCase{"ALocalFile", "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", nullptr},
                      WebsiteCase{"AScript", "[InternetShortcut]\r\nURL=javascript:alert(1)\r\n", nullptr},
                      WebsiteCase{"AWebPage", "[InternetShortcut]\r\nURL=https://example.org/zarvok\r\n",
                                  "https://example.org/zarvok"},
                      WebsiteCase{"NoHost", "[InternetShortcut]\r\nURL=http://\r\n", nullptr},
                      WebsiteCase{"ABracketThatNeverCloses", "[InternetShortcut]\r\nURL=http://[::1\r\n", nullptr},
                      WebsiteCase{"ASpaceForAHost", "[InternetShortcut]\r\nURL=http:// /\r\n", nullptr},
                      WebsiteCase{"ADotForAHost", "[InternetShortcut]\r\nURL=http://.\r\n", nullptr},
                      WebsiteCase{"BracketsRoundNoIPv6Address", "[InternetShortcut]\r\nURL=http://[1:2]/\r\n",
                                  nullptr},
                      WebsiteCase{"AnAddressWithAZone", "[InternetShortcut]\r\nURL=http://[fe80::1%25eth0]/\r\n",
                                  nullptr},
                      WebsiteCase{"APortOfLetters", "[InternetShortcut]\r\nURL=http://example.com:abc/\r\n",
                                  nullptr},
                      WebsiteCase{"OnlyTheAddress", "https://example.org/zarvok\r\n", nullptr},
                      WebsiteCase{"AByteOrderMarkBeforeTheAddress", "\xEF\xBB\xBFURL=https://example.org/zarvok\r\n",
                                  "https://example.org/zarvok"},
                      WebsiteCase{"AFolder", nullptr, nullptr, WebsiteCase::folder},
                      WebsiteCase{"APipe", "[InternetShortcut]\r\nURL=https://example.org/zarvok\r\n",
                                  nullptr, WebsiteCase::pipe}),
    [](const ::testing::TestParamInfo<WebsiteCase>& info) { return std::string(info.param.name); });

}  // namespace
