// A demo of the real program on the virtual display: a session recorded with "-record" (the logo
// clicked away, a name typed, Play, the map's Start, How to Play's OK, four shots, the in-game
// menu's way back, Exit) plays back with "-play" on a fresh per-user folder through the same
// screens, ends by itself as the recording did, and leaves the same files with the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.hpp"
#include "program_process.hpp"
#include "screen_pictures.hpp"
#include "screen_watch.hpp"
#include "x_session.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

// Every file under a folder, by its path inside it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = test_support::read_file(entry.path());
        }
    }
    return files;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    for (const auto& entry : files) names.push_back(entry.first);
    return names;
}

class ProgramDemo : public ScreenWatchTest {
protected:
    void SetUp() override {
        ScreenWatchTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        shot_prefix = "recorded-";
        logo = {"logo", data_picture_file("data/gui/logo/splash2.png")};
        logo.threshold = 0.9;
        main_menu = {"main-menu", data_picture("menu/main/background")};
        help = {"help", data_picture("menu/help/background")};
        campaign = {"campaign-map", data_picture("menu/campaign/background")};
        playfield = {"playfield-1-1", data_picture_file("data/gui/backgrounds/level01_1.png"), 14, 10};
        new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
        game_menu = Modal("in-game-menu", "game-break", data_dialog_picture("game-break"));
        confirm_close = Modal("confirm-close", "confirm-close-game", data_dialog_picture("confirm-close-game"));
        full_screens = {&logo, &main_menu, &help, &campaign, &playfield};
        for (const ScreenLook* look : {&logo, &main_menu, &help, &campaign, &playfield, &new_player, &game_menu,
                                       &confirm_close}) {
            ASSERT_FALSE(look->picture.empty()) << "no picture of " << look->name << " in the data";
        }
        folder = output_folder() / "program-demo";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void Start(std::vector<std::string> options) {
        program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal, std::move(options));
    }
    // The recording's input comes a while after each screen shows, so that each screen stays long
    // enough in the playback, which repeats the recording's pace, to be seen there too.
    void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(700)); }
    void Press(const std::string& screen, const std::string& control) {
        Settle();
        const PlayfieldRect place = skin_control(screen, control);
        ASSERT_GT(place.width, 0) << screen << "/" << control << " is not in the skin";
        x.click(Window(), place.centre_x(), place.centre_y());
    }

    ScreenLook logo, main_menu, help, campaign, playfield, new_player, game_menu, confirm_close;
};

TEST_F(ProgramDemo, APlayedDemoGoesThroughTheRecordedScreensAndWritesTheSameFiles) {
    const fs::path data_folder = platform::user_data_folder();
    const fs::path config_folder = platform::user_config_folder();

    Start({"-record"});
    ASSERT_NE(PassTheLogos(logo, {&new_player}, seconds(120), std::chrono::milliseconds(700)), nullptr);
    Settle();
    x.type("tourist");
    x.key("Return");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));
    Press("main", "play");
    ASSERT_TRUE(WaitFor(campaign, seconds(60)));
    Press("campaign", "start");
    ASSERT_TRUE(WaitFor(help, seconds(30)));
    Press("help", "ok");
    ASSERT_TRUE(WaitFor(playfield, seconds(60)));
    for (const int shot_x : {250, 400, 550, 320}) {
        Settle();
        x.click(Window(), shot_x, 300);
    }
    Settle();
    x.key("Escape");
    ASSERT_TRUE(WaitFor(game_menu, seconds(30)));
    Press("game-break", "exit");
    ASSERT_TRUE(WaitFor(main_menu, seconds(30)));
    Press("main", "exit");
    ASSERT_TRUE(WaitFor(confirm_close, seconds(30)));
    Press("confirm-close-game", "ok");
    ExpectEndedWithZero(seconds(60));

    // A relative demo name lands in the application's data folder, the one shared by all users.
    const fs::path demo = fs::path(platform::all_users_folder()) / "lyraapp.dmo";
    ASSERT_TRUE(fs::exists(demo)) << "no demo written\n" << ReadIfThere(terminal);
    const fs::path kept_demo = test_support::current_home().root() / "kept.dmo";
    fs::rename(demo, kept_demo);
    std::map<std::string, std::string> recorded = FilesUnder(data_folder);
    ASSERT_TRUE(recorded.count("saves/profiles.dat")) << "the recording made no player";
    ASSERT_FALSE(FilesUnder(data_folder / "saves/autosave").empty()) << "the recording left no game";

    // The playback starts from a folder as fresh as the recording's.
    fs::remove_all(data_folder);
    fs::remove_all(config_folder);
    shot_prefix = "played-";
    Start({"-play", "-demofile=" + kept_demo.string()});
    for (const ScreenLook* look : {&new_player, &main_menu, &campaign, &help, &playfield, &game_menu, &main_menu,
                                   &confirm_close}) {
        ASSERT_TRUE(WaitFor(*look, seconds(120))) << "the playback";
    }
    ExpectEndedWithZero(seconds(60));
    const std::map<std::string, std::string> played = FilesUnder(data_folder);
    EXPECT_EQ(Names(played), Names(recorded)) << "the playback wrote other files than the recording";
    for (const auto& [name, bytes] : recorded) {
        const auto same = played.find(name);
        if (same == played.end() || same->second == bytes) continue;
        const auto [at, ignored] = std::mismatch(bytes.begin(), bytes.end(), same->second.begin(), same->second.end());
        ADD_FAILURE() << name << " differs from the recording's from byte " << (at - bytes.begin()) << " ("
                      << bytes.size() << " bytes recorded, " << same->second.size() << " played); both are kept in "
                      << folder;
        const std::string kept = fs::path(name).filename().string();
        test_support::write_file(folder / ("recorded-" + kept), bytes);
        test_support::write_file(folder / ("played-" + kept), same->second);
    }
}

}  // namespace
