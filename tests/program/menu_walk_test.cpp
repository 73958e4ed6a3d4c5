// The session controller walking the whole menu road on the headless desktop, driven by scripted
// window messages against the game's generated data (every screen's skin is there, the logo
// pictures left out): each screen
// comes on top in its turn, a close request over each kind of screen asks first and cancelling it
// leaves that screen on top, the options land in the user configuration, the best results are
// cleared only when confirmed, and a campaign under way is offered to go on in the content's words.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../engine/app/app_fixture.hpp"
#include "../gui/menu_driver.hpp"
#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "gui/app/game_app.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/confirm_remove_results_screen.hpp"
#include "gui/screens/continue_saved_game_screen.hpp"
#include "gui/screens/credits_screen.hpp"
#include "gui/screens/help_screen.hpp"
#include "gui/screens/main_menu_screen.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "gui/screens/options_screen.hpp"
#include "gui/screens/select_game_mode_screen.hpp"
#include "gui/screens/select_player_screen.hpp"
#include "gui/screens/trophy_screen.hpp"
#include "gui/support/game_settings.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/message_box.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace gui = tolva::orx::gui;
namespace core = tolva::orx::core;
using game_test::MenuDriver;

class WalkedGameApp : public tolva::orx::GameApp {
public:
    ~WalkedGameApp() override { Shutdown(); }
    // A machine without a usable 3D device: the display's test result is spoilt before the game
    // reads it.
    tolva::lyra::ShellScreenSystem* create_screen_system() override {
        if (no_3d_device && mDDInterface != nullptr && mDDInterface->mD3DTester != nullptr) {
            mDDInterface->mD3DTester->mFailureReason = "no usable 3D device";
        }
        return GameApp::create_screen_system();
    }
    bool no_3d_device = false;
    void RestoreResolutionAndExit(int exitCode) override { throw app_test::ExitRequested{exitCode}; }
    bool OverrideChangeDir(const std::string&) override { return true; }
};

class MenuWalk : public ::testing::Test {
protected:
    MenuWalk() {
        boxes.set_sink([](const std::string&) {});
        platform::set_message_box_backend(&boxes);
        saved_folder = std::filesystem::current_path();
        // The program's generated data, less the logo pictures: the logo sequence is then empty
        // and ends at once (the tour on the virtual display shows the logos).
        const std::filesystem::path data = std::filesystem::path(ZARVOK_PROGRAM).parent_path() / "data";
        const std::filesystem::path folder = test_support::current_home().root() / "walk";
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            if (entry.path().filename() != "gui")
                link(entry.path(), folder / "data" / entry.path().filename());
        }
        for (const auto& entry : std::filesystem::directory_iterator(data / "gui")) {
            if (entry.path().filename() != "logo")
                link(entry.path(), folder / "data" / "gui" / entry.path().filename());
        }
        std::filesystem::current_path(folder);
        tolva::lyra::app_config().clear();
        tolva::lyra::user_config().clear();
    }
    static void link(const std::filesystem::path& target, const std::filesystem::path& name) {
        std::filesystem::create_directories(name.parent_path());
        std::filesystem::create_symlink(target, name);
    }
    ~MenuWalk() override {
        // As the program ends: the skins' pictures go before the application that shares them.
        if (app != nullptr) {
            tolva::lyra::skin().clear_image_cache();
            tolva::lyra::common_skin().clear_image_cache();
        }
        app.reset();
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        std::filesystem::current_path(saved_folder);
        platform::set_message_box_backend(nullptr);
    }

    // The game started on the headless desktop; on a poor machine its display refuses full
    // screen and its 3D test fails.
    void Start(bool poor_machine = false) {
        app = std::make_unique<WalkedGameApp>();
        app->no_3d_device = poor_machine;
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock);
        desktop = windows.get();
        auto display = std::make_unique<platform::HeadlessDisplay>(windows.get());
        if (poor_machine) display->inject_faults({.refuse_mode_change = true});
        app->SetDisplay(std::move(display));
        app->SetWindowSystem(std::move(windows));
        app->Init();
        player = std::make_unique<MenuDriver>(*app, desktop->desktop(), *app->game_screen_system());
    }
    gui::ScreenSystem& screens() { return *app->game_screen_system(); }
    core::Session& session() { return *screens().screen_factory()->session(); }

    // Waits for the screen of the class to come on top, and checks that a close request over
    // it asks first and that cancelling the question leaves it on top.
    template <class Screen>
    Screen* Reach(const char* what) {
        if (!player->wait_for_top<Screen>(3000)) {
            ADD_FAILURE() << what << " did not come on top; on top: \"" << player->top_name() << "\"";
            return nullptr;
        }
        Screen* reached = player->template top_as<Screen>();
        EXPECT_FALSE(app->can_close()) << what;
        player->step(2);
        EXPECT_NE(player->top_as<gui::ConfirmCloseGameScreen>(), nullptr)
            << "the close request over " << what << " asks";
        player->escape();
        EXPECT_EQ(player->top_as<Screen>(), reached) << what << " is on top again after the cancelled close";
        return reached;
    }

    platform::FakeClock clock{1000};
    platform::ScopedClock scoped_clock{clock};
    platform::HeadlessMessageBoxes boxes;
    app_test::FakeTimeDesktop* desktop = nullptr;
    std::filesystem::path saved_folder;
    std::unique_ptr<WalkedGameApp> app;
    std::unique_ptr<MenuDriver> player;
};

TEST_F(MenuWalk, EveryMenuInItsTurnFromTheLogoToTheGameModeChoice) {
    Start();
    ASSERT_TRUE(player->step_until([&] { return gui::logo_screen_exists(); }, 50))
        << "the logo screen comes first";
    ASSERT_TRUE(player->wait_for_top<gui::LoadingScreen>(100)) << "on top: \"" << player->top_name() << "\"";
    EXPECT_TRUE(app->can_close()) << "while loading, the close needs no question";

    // The first start asks for the first player over the main menu.
    ASSERT_NE(Reach<gui::NewPlayerScreen>("the first new player dialog"), nullptr);
    player->type(L"Tourist");
    player->enter();
    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu"), nullptr);
    EXPECT_EQ(session().current_profile()->name(), "Tourist");

    ASSERT_TRUE(player->press("logoff"));
    ASSERT_NE(Reach<gui::SelectPlayerScreen>("the player selection"), nullptr);
    ASSERT_TRUE(player->press("new-player"));
    ASSERT_NE(Reach<gui::NewPlayerScreen>("the new player dialog"), nullptr);
    player->type(L"Guest");
    player->enter();
    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu after the new player"), nullptr);
    EXPECT_EQ(session().current_profile()->name(), "Guest");

    ASSERT_TRUE(player->press("options"));
    ASSERT_NE(Reach<gui::OptionsScreen>("the options"), nullptr);
    ASSERT_TRUE(player->press("custom-cursors"));
    ASSERT_TRUE(player->press("full-screen"));
    ASSERT_TRUE(player->press("ok"));
    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu after the options"), nullptr);
    EXPECT_TRUE(tolva::lyra::user_config().find("screen/@custom_cursors")->as_bool());
    EXPECT_FALSE(tolva::lyra::user_config().find("screen/@full_screen")->as_bool());

    ASSERT_TRUE(player->press("help"));
    ASSERT_NE(Reach<gui::HelpScreen>("the help"), nullptr);
    ASSERT_TRUE(player->press("ok"));

    ASSERT_TRUE(player->press("trophy_room"));
    ASSERT_NE(Reach<gui::TrophyScreen>("the trophy room"), nullptr);
    ASSERT_TRUE(player->press("ok"));

    ASSERT_TRUE(player->press("results"));
    ASSERT_NE(Reach<gui::BestResultsScreen>("the best results"), nullptr);
    ASSERT_TRUE(player->press("clear"));
    ASSERT_NE(Reach<gui::ConfirmRemoveResultsScreen>("the clearing question"), nullptr);
    ASSERT_TRUE(player->press("ok"));
    ASSERT_NE(Reach<gui::BestResultsScreen>("the best results after clearing"), nullptr);
    ASSERT_TRUE(player->press("cancel"));

    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu"), nullptr);
    ASSERT_TRUE(player->press("options"));
    ASSERT_NE(Reach<gui::OptionsScreen>("the options again"), nullptr);
    ASSERT_TRUE(player->press("credits"));
    ASSERT_NE(Reach<gui::CreditsScreen>("the credits"), nullptr);
    ASSERT_TRUE(player->press("ok"));
    ASSERT_NE(Reach<gui::OptionsScreen>("the options under the credits"), nullptr);
    ASSERT_TRUE(player->press("cancel"));

    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu"), nullptr);
    ASSERT_TRUE(player->press("play"));
    ASSERT_NE(Reach<gui::CampaignScreen>("the campaign map"), nullptr);
    ASSERT_TRUE(player->press("back"));

    // A campaign won once brings the choice of game mode.
    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu"), nullptr);
    session().current_profile()->property<core::CampaignPlayer>()->campaign_finished = true;
    ASSERT_TRUE(player->press("play"));
    ASSERT_NE(Reach<gui::SelectGameModeScreen>("the game-mode choice"), nullptr);
    ASSERT_TRUE(player->press("back"));
    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu at the end"), nullptr);

    ASSERT_TRUE(player->press("exit"));
    ASSERT_NE(player->top_as<gui::ConfirmCloseGameScreen>(), nullptr);
    ASSERT_TRUE(player->press("ok"));
    player->step(2);
    EXPECT_TRUE(app->exit_requested());
}

// A campaign under way and no saved game: Play offers to go on from the stage reached, in the
// content's words, which speak of no saved game since none stands.
TEST_F(MenuWalk, PlayOffersToGoOnWithACampaignsProgressAloneInWordsTrueOfIt) {
    Start();
    ASSERT_NE(Reach<gui::NewPlayerScreen>("the first new player dialog"), nullptr);
    player->type(L"Tourist");
    player->enter();
    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu"), nullptr);
    session().current_profile()->property<core::CampaignPlayer>()->set_current_stage(core::Stage(0, 2));
    ASSERT_FALSE(session().saved_game_exists());
    ASSERT_TRUE(player->press("play"));
    const auto* offer = Reach<gui::ContinueSavedGameScreen>("the offer to go on");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->title().text(), L"Welcome back!");
    EXPECT_EQ(offer->text().text(), L"Go on where you left off, or start a new game?");
    EXPECT_EQ(offer->stage_line().text(), L"Stage: 1-3");
    ASSERT_TRUE(player->press("cancel"));
    EXPECT_TRUE(player->wait_for_top<gui::MainMenuScreen>(3000)) << "on top: \"" << player->top_name() << "\"";
}

// The first run with full screen and 3D asked for (the defaults) on a machine that has neither.
TEST_F(MenuWalk, AFirstRunWithoutFullScreenOr3DStillReachesTheMainMenu) {
    Start(true);
    ASSERT_NE(Reach<gui::NewPlayerScreen>("the first new player dialog"), nullptr);
    player->type(L"Tourist");
    player->enter();
    ASSERT_NE(Reach<gui::MainMenuScreen>("the main menu"), nullptr);
    EXPECT_TRUE(app->mIsWindowed) << "a refused full screen falls back to a window";
    EXPECT_FALSE(app->Is3DAccelerated());
    EXPECT_FALSE(tolva::orx::g_acceleration_3d.get())
        << "the failed 3D test is written into the user's choice";
}

}  // namespace
