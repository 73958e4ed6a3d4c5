// The real program with its generated data on the virtual display, toured as a player walks it:
// every screen is recognised from what the X server shows of the window (the screen's own picture
// from the data), kept as a PNG screenshot in the test output folder (program-tour/), and reached
// by input injected through the X server. The run ends through the close confirmation, and the
// user configuration and profiles it wrote load again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/campaign_player.hpp"
#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "lyra/key_value_file.hpp"
#include "platform/paths.hpp"
#include "program_process.hpp"
#include "screen_pictures.hpp"
#include "screen_watch.hpp"
#include "x_session.hpp"

namespace {

using namespace program_test;

constexpr int kPlayfieldWidth = 800;
constexpr int kPlayfieldHeight = 600;

class ProgramTour : public ScreenWatchTest {
protected:
    void SetUp() override {
        ScreenWatchTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        logo = FullScreen("logo", data_picture_file("data/gui/logo/splash2.png"));
        logo.threshold = 0.9;
        loading = FullScreen("loading", data_picture("menu/loading/background"));
        main_menu = FullScreen("main-menu", data_picture("menu/main/background"));
        help = FullScreen("help", data_picture("menu/help/background"));
        trophy_room = FullScreen("trophy-room", data_picture("menu/trophy-room/background"));
        best_results = FullScreen("best-results", data_picture("menu/best-results/background"));
        credits = FullScreen("credits", data_picture("menu/credits/background"));
        campaign = FullScreen("campaign-map", data_picture("menu/campaign/background"));
        new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
        select_player =
            Modal("select-player", "select-player", data_picture("menu/select-player/background"));
        options = Modal("options", "options", data_picture("menu/options/background"));
        confirm_clear = Modal("confirm-clear-results", "confirm-remove-results",
                              data_dialog_picture("confirm-remove-results"));
        confirm_close =
            Modal("confirm-close", "confirm-close-game", data_dialog_picture("confirm-close-game"));
        game_mode = Modal("game-mode-choice", "select-gamemode", data_dialog_picture("select-gamemode"));
        statistics = FullScreen("statistics", data_picture("menu/mission-complete/background"));
        // The first stage's playfield, drawn at the background shift.
        playfield = {"playfield-1-1", data_picture_file("data/gui/backgrounds/level01_1.png"), 14, 10, true};
        game_menu = Modal("in-game-menu", "game-break", data_dialog_picture("game-break"));
        pause = Modal("pause", "game-pause", data_dialog_picture("game-pause"));
        continue_game = Modal("continue-saved-game", "continue-saved-game", data_dialog_picture("continue-saved-game"));
        for (const ScreenLook* look :
             {&logo, &loading, &main_menu, &help, &trophy_room, &best_results, &credits, &campaign,
              &new_player, &select_player, &options, &confirm_clear, &confirm_close, &game_mode, &statistics, &playfield,
              &game_menu, &pause, &continue_game}) {
            ASSERT_FALSE(look->picture.empty()) << "no picture of " << look->name << " in the data";
        }
        full_screens = {&logo,    &loading,  &main_menu,  &help,     &trophy_room,
                        &best_results, &credits, &campaign, &statistics, &playfield};
        folder = output_folder() / "program-tour" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static ScreenLook FullScreen(const std::string& name, Picture picture) {
        return {name, std::move(picture), 0, 0, true};
    }
    // A click in the middle of a control of the screen on top, where the skin puts it.
    void Press(const std::string& screen, const std::string& control) {
        const PlayfieldRect place = skin_control(screen, control);
        ASSERT_GT(place.width, 0) << screen << "/" << control << " is not in the skin";
        x.click(Window(), place.centre_x(), place.centre_y());
    }
    // A click at a share of a control's width, in its middle row (a point on a slider's track).
    void PressAlong(const std::string& screen, const std::string& control, double share) {
        const PlayfieldRect place = skin_control(screen, control);
        ASSERT_GT(place.width, 0) << screen << "/" << control << " is not in the skin";
        x.click(Window(), place.left + static_cast<int>(place.width * share), place.centre_y());
    }

    // For a person to look at: the pointer resting on a control (its tooltip or hover shown).
    void PointAtAndKeep(const std::string& screen, const std::string& control, const std::string& name) {
        const PlayfieldRect place = skin_control(screen, control);
        ASSERT_GT(place.width, 0) << screen << "/" << control << " is not in the skin";
        x.move_pointer(Window(), place.centre_x(), place.centre_y());
        // Tooltips come after the pointer has rested a while; the picture is only kept, not judged.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Keep(x.picture(Window()), name);
    }

    // For a person to look at: from resting on one control, the pointer slides in 4-pixel steps
    // onto another; a picture as it arrives (the first control's tooltip gone) and one after it
    // has rested there (the second's shown).
    void SlideOntoAndKeep(const std::string& screen, const std::string& from, const std::string& to, const std::string& name) {
        const PlayfieldRect start = skin_control(screen, from);
        const PlayfieldRect end = skin_control(screen, to);
        ASSERT_TRUE(start.width > 0 && end.width > 0) << screen << "/" << from << " or " << to << " is not in the skin";
        const int dx = end.centre_x() > start.centre_x() ? 4 : -4;
        int at = start.centre_x();
        while ((dx > 0 ? at + dx <= end.centre_x() : at + dx >= end.centre_x())) {
            at += dx;
            x.move_pointer(Window(), at, start.centre_y());
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        Keep(x.picture(Window()), name + "-arriving");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Keep(x.picture(Window()), name + "-rested");
    }

    void Start() { program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal); }
    // Through the logos (a click ends them, as a player's does) and loading. The loading screen
    // stays only as long as the loading takes, which a fast build may finish between two looks:
    // it is kept when it was seen, and the screen after it (`next`) stands for it otherwise.
    void PassTheLogoAndLoading(const ScreenLook& next) {
        ASSERT_NE(PassTheLogos(logo, {&loading, &next}, std::chrono::seconds(120)), nullptr);
        const WindowPlace window = Window();
        EXPECT_EQ(window.width, kPlayfieldWidth) << "the picture fits the window the system really shows";
        EXPECT_EQ(window.height, kPlayfieldHeight);
    }

    // What the run wrote loads again: the user configuration with its screen, sound and music
    // values, and the profiles without damage (a damaged file would be kept aside as ".bak").
    void ExpectTheWrittenFilesLoadAgain(const std::vector<std::string>& players) {
        const std::string config = platform::user_config_folder() + "Orbix_user.cfg.xml";
        const tolva::lyra::KeyValueFile user(config);
        ASSERT_TRUE(user.loaded()) << config << ": " << user.last_error();
        for (const char* key : {"screen/@full_screen", "screen/@acceleration_3d", "screen/@custom_cursors",
                                "sound/@volume", "music/@volume", "profiles/@last_logged"}) {
            EXPECT_NE(user.find(key), nullptr) << key << " in " << ReadIfThere(config);
        }
        tolva::orx::core::Profiles profiles;
        profiles.set_file(ProfilesFile().c_str());
        std::vector<std::string> names;
        for (unsigned i = 0; i < profiles.size(); ++i) names.push_back(profiles.at(i)->name());
        EXPECT_EQ(names, players);
        EXPECT_FALSE(std::filesystem::exists(ProfilesFile() + ".bak")) << "the profiles file was damaged";
    }

    // Image cursors on, and the music no longer at its first 50 %.
    void ExpectTheChangedOptions() {
        const std::string config = platform::user_config_folder() + "Orbix_user.cfg.xml";
        const tolva::lyra::KeyValueFile user(config);
        const tolva::lyra::ConfigAttribute* cursors = user.find("screen/@custom_cursors");
        const tolva::lyra::ConfigAttribute* music = user.find("music/@volume");
        ASSERT_TRUE(cursors != nullptr && music != nullptr) << ReadIfThere(config);
        EXPECT_TRUE(cursors->as_bool()) << ReadIfThere(config);
        EXPECT_NE(music->as_int(), 50) << ReadIfThere(config);
    }

    static std::string ProfilesFile() { return platform::user_data_folder() + "saves/profiles.dat"; }

    void MarkTheCampaignWon() {
        tolva::orx::core::Profiles profiles;
        profiles.set_file(ProfilesFile().c_str());
        for (unsigned i = 0; i < profiles.size(); ++i) {
            std::shared_ptr<tolva::orx::core::CampaignPlayer> campaign =
                profiles.at(i)->property<tolva::orx::core::CampaignPlayer>();
            if (campaign == nullptr) {
                campaign = std::make_shared<tolva::orx::core::CampaignPlayer>();
                profiles.at(i)->set_property(campaign);
            }
            campaign->campaign_finished = true;
        }
        ASSERT_TRUE(profiles.save());
    }

    ScreenLook logo, loading, main_menu, help, trophy_room, best_results, credits, campaign;
    ScreenLook new_player, select_player, options, confirm_clear, confirm_close, game_mode;
    ScreenLook statistics, playfield, game_menu, pause, continue_game;
};

// The first start walks every menu; a second start, with the campaign marked as won, shows the
// choice of game mode that a won campaign brings. Each run ends through the close confirmation,
// once asked for by the window's close and once by the exit button.
TEST_F(ProgramTour, EveryMenuFromTheLogoToTheGameModeChoice) {
    using std::chrono::seconds;
    Start();
    PassTheLogoAndLoading(new_player);
    if (HasFatalFailure()) return;
    // No profile yet: the main menu asks for the first player at once.
    ASSERT_TRUE(WaitFor(new_player, seconds(120)));
    x.type("tourist");
    x.key("Return");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    Press("main", "logoff");
    ASSERT_TRUE(WaitFor(select_player, seconds(30)));
    Press("select-player", "new-player");
    ASSERT_TRUE(WaitFor(new_player, seconds(30)));
    x.type("guest");
    x.key("Return");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    // The options: music louder, image cursors on, kept with OK.
    Press("main", "options");
    ASSERT_TRUE(WaitFor(options, seconds(30)));
    // Behind the dialog the menu has drained to black and white (its fade takes under a second):
    // its corners and the row of balls along the bottom edge are grey.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    {
        const Picture behind = x.picture(Window());
        ASSERT_FALSE(behind.empty());
        for (const auto& [px, py] : {std::pair{5, 5}, std::pair{795, 300}, std::pair{30, 585}, std::pair{400, 590}}) {
            const int r = static_cast<int>(behind.at(px, py) >> 16 & 0xFF);
            const int g = static_cast<int>(behind.at(px, py) >> 8 & 0xFF);
            const int b = static_cast<int>(behind.at(px, py) & 0xFF);
            EXPECT_LE(std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}), 2)
                << "a colour behind the options at " << px << ", " << py;
        }
    }
    PressAlong("options", "music", 0.9);
    Press("options", "custom-cursors");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // a few frames, so the changes are drawn
    Keep(x.picture(Window()), "options-changed");
    Press("options", "ok");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    Press("main", "help");
    ASSERT_TRUE(WaitFor(help, seconds(30)));
    Press("help", "ok");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    Press("main", "trophy_room");
    ASSERT_TRUE(WaitFor(trophy_room, seconds(60)));
    PointAtAndKeep("trophy-room", "medals/consume_red/level1", "trophy-room-tooltip");
    SlideOntoAndKeep("trophy-room", "medals/consume_red/level1", "medals/consume_red/level0", "trophy-room-neighbour");
    Press("trophy-room", "ok");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    Press("main", "results");
    ASSERT_TRUE(WaitFor(best_results, seconds(30)));
    Press("best-results", "clear");
    ASSERT_TRUE(WaitFor(confirm_clear, seconds(30)));
    Press("confirm-remove-results", "ok");
    ASSERT_TRUE(WaitFor(best_results, seconds(30)));
    Press("best-results", "cancel");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    // The credits are the options' own page.
    Press("main", "options");
    ASSERT_TRUE(WaitFor(options, seconds(30)));
    Press("options", "credits");
    ASSERT_TRUE(WaitFor(credits, seconds(30)));
    Press("credits", "ok");
    ASSERT_TRUE(WaitFor(options, seconds(30)));
    Press("options", "cancel");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    // A campaign not won yet goes straight to the map, whose statistics have their own title.
    Press("main", "play");
    ASSERT_TRUE(WaitFor(campaign, seconds(60)));
    PointAtAndKeep("campaign", "sublevel-button/stage0-0", "campaign-map-hovered");
    Press("campaign", "stats");
    ASSERT_TRUE(WaitFor(statistics, seconds(30)));
    Press("mission-complete", "ok");
    ASSERT_TRUE(WaitFor(campaign, seconds(30)));
    // The first start shows How to Play before the game; in the game, the menu and the pause.
    Press("campaign", "start");
    ASSERT_TRUE(WaitFor(help, seconds(30)));
    Press("help", "show-again");  // ticked: later starts go straight to the game
    Press("help", "ok");
    ASSERT_TRUE(WaitFor(playfield, seconds(60)));
    x.key("Escape");
    ASSERT_TRUE(WaitFor(game_menu, seconds(30)));
    Press("game-break", "continue");
    ASSERT_TRUE(WaitFor(playfield, seconds(30)));
    x.key("space");
    ASSERT_TRUE(WaitFor(pause, seconds(30)));
    x.click(Window(), kPlayfieldWidth / 2, kPlayfieldHeight / 2);
    ASSERT_TRUE(WaitFor(playfield, seconds(30)));
    // Leaving through the menu keeps the game, which the next Play offers to continue.
    x.key("Escape");
    ASSERT_TRUE(WaitFor(game_menu, seconds(30)));
    Press("game-break", "exit");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));
    Press("main", "play");
    ASSERT_TRUE(WaitFor(continue_game, seconds(30)));
    // The continued game waits behind the pause screen, its HUD already showing the game's values.
    Press("continue-saved-game", "load-saved-game");
    ASSERT_TRUE(WaitFor(pause, seconds(60)));
    x.click(Window(), kPlayfieldWidth / 2, kPlayfieldHeight / 2);
    ASSERT_TRUE(WaitFor(playfield, seconds(30)));
    x.key("Escape");
    ASSERT_TRUE(WaitFor(game_menu, seconds(30)));
    Press("game-break", "exit");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));

    x.ask_to_close(Window());
    ASSERT_TRUE(WaitFor(confirm_close, seconds(30)));
    x.key("Return");
    ExpectEndedWithZero(seconds(60));
    ExpectTheWrittenFilesLoadAgain({"tourist", "guest"});
    ExpectTheChangedOptions();

    // Between the runs the players' campaign is marked as won, in their own profiles file.
    MarkTheCampaignWon();
    Start();
    PassTheLogoAndLoading(main_menu);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor(main_menu, seconds(120))) << "the last player is logged on again";
    Press("main", "play");
    ASSERT_TRUE(WaitFor(game_mode, seconds(30)));
    Press("select-gamemode", "back");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));
    Press("main", "exit");
    ASSERT_TRUE(WaitFor(confirm_close, seconds(30)));
    Press("confirm-close-game", "ok");
    ExpectEndedWithZero(seconds(60));
    ExpectTheWrittenFilesLoadAgain({"tourist", "guest"});
    ExpectTheChangedOptions();  // they stand after a run that read them
}

}  // namespace
