// Demos of the real program on the virtual display. A session recorded with "-record" (the logo
// clicked away, a name typed, Play, the map's Start, How to Play's OK, four shots, the in-game
// menu's way back, Exit) plays back with "-play" in the folder it was recorded in, where the
// player it made now exists, through the same screens, ends by itself as the recording did, and
// leaves the player's files as they were, not even written again with the same bytes. A session
// ended by the window's close and the answer to its question plays back to the same question and
// ends by the same answer, in its own folder and in a fresh one, where it makes no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// A file as a playback must leave it: its bytes, and the file itself (a file written again with the
// same bytes is another file or has another time).
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    std::int64_t modified_ns = 0;
};

// Every file under a folder, by its path inside it.
std::map<std::string, FileState> FilesUnder(const fs::path& folder) {
    std::map<std::string, FileState> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        FileState& file = files[fs::relative(entry.path(), folder).string()];
        file.bytes = test_support::read_file(entry.path());
        struct stat status {};
        if (stat(entry.path().c_str(), &status) == 0) {
            file.inode = status.st_ino;
            file.modified_ns = std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
        }
    }
    return files;
}

std::vector<std::string> Names(const std::map<std::string, FileState>& files) {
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
        // One folder a test, since each runs its own recording and playback.
        folder = output_folder() / "program-demo" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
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

    // Records into the all-users folder, where a relative demo name lands, and moves the demo out
    // of it: what is left there is the player's, which a playback must not change.
    fs::path KeepDemo() {
        const fs::path demo = fs::path(platform::all_users_folder()) / "lyraapp.dmo";
        EXPECT_TRUE(fs::exists(demo)) << "no demo written\n" << ReadIfThere(terminal);
        const fs::path kept = test_support::current_home().root() / "kept.dmo";
        fs::rename(demo, kept);
        return kept;
    }
    // The player's files: the per-user folder (profiles, saved games, best results, statistics)
    // and the settings.
    std::map<std::string, FileState> PlayersFiles() const {
        std::map<std::string, FileState> files = FilesUnder(platform::user_data_folder());
        // The single-instance lock is the running program's, whoever plays.
        files.erase("Zarvok.lock");
        for (auto& [name, file] : FilesUnder(platform::user_config_folder())) files["settings/" + name] = file;
        return files;
    }
    void ExpectUnchanged(const std::map<std::string, FileState>& before) {
        const std::map<std::string, FileState> after = PlayersFiles();
        EXPECT_EQ(Names(after), Names(before)) << "the playback made or removed files of the player's";
        for (const auto& [name, file] : before) {
            const auto same = after.find(name);
            if (same == after.end()) continue;
            EXPECT_TRUE(same->second.inode == file.inode && same->second.modified_ns == file.modified_ns)
                << name << " was written by the playback";
            const std::string& bytes = file.bytes;
            const std::string& now = same->second.bytes;
            if (now == bytes) continue;
            const auto [at, ignored] = std::mismatch(bytes.begin(), bytes.end(), now.begin(), now.end());
            ADD_FAILURE() << name << " was changed by the playback from byte " << (at - bytes.begin()) << " ("
                          << bytes.size() << " bytes before, " << now.size() << " after); both are kept in " << folder;
            const std::string kept = fs::path(name).filename().string();
            test_support::write_file(folder / ("before-" + kept), bytes);
            test_support::write_file(folder / ("after-" + kept), now);
        }
    }
    // The logo clicked away and a first player named: the main menu shows.
    void StartAsANewPlayer() {
        ASSERT_NE(PassTheLogos(logo, {&new_player}, seconds(120), std::chrono::milliseconds(700)), nullptr);
        Settle();
        x.type("tourist");
        x.key("Return");
        ASSERT_TRUE(WaitFor(main_menu, seconds(30)));
    }

    ScreenLook logo, main_menu, help, campaign, playfield, new_player, game_menu, confirm_close;
};

TEST_F(ProgramDemo, APlayedDemoGoesThroughTheRecordedScreensInItsOwnFolderAndLeavesThePlayersFiles) {
    Start({"-record"});
    StartAsANewPlayer();
    if (HasFatalFailure()) return;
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

    const fs::path demo = KeepDemo();
    const std::map<std::string, FileState> recorded = PlayersFiles();
    ASSERT_TRUE(recorded.count("saves/profiles.dat")) << "the recording made no player";
    ASSERT_FALSE(FilesUnder(fs::path(platform::user_data_folder()) / "saves/autosave").empty())
        << "the recording left no game";

    // Played where it was recorded: the player is there now, with a game to continue, yet the
    // playback meets what the recording met.
    shot_prefix = "played-";
    Start({"-play", "-demofile=" + demo.string()});
    for (const ScreenLook* look : {&new_player, &main_menu, &campaign, &help, &playfield, &game_menu, &main_menu,
                                   &confirm_close}) {
        ASSERT_TRUE(WaitFor(*look, seconds(120))) << "the playback";
    }
    ExpectEndedWithZero(seconds(60));
    ExpectUnchanged(recorded);
}

TEST_F(ProgramDemo, ADemoEndedByTheWindowsCloseAsksAgainAndEndsByTheRecordedAnswer) {
    Start({"-record"});
    StartAsANewPlayer();
    if (HasFatalFailure()) return;
    Settle();
    x.ask_to_close(Window());
    ASSERT_TRUE(WaitFor(confirm_close, seconds(30)));
    Press("confirm-close-game", "ok");
    ExpectEndedWithZero(seconds(60));
    const fs::path demo = KeepDemo();
    const std::map<std::string, FileState> recorded = PlayersFiles();

    shot_prefix = "played-closed-";
    Start({"-play", "-demofile=" + demo.string()});
    for (const ScreenLook* look : {&new_player, &main_menu, &confirm_close}) {
        ASSERT_TRUE(WaitFor(*look, seconds(120))) << "the playback";
    }
    ExpectEndedWithZero(seconds(60));
    ExpectUnchanged(recorded);

    // Played where the player has no files at all: it makes none, settings included.
    fs::remove_all(platform::user_data_folder());
    fs::remove_all(platform::user_config_folder());
    shot_prefix = "played-fresh-";
    Start({"-play", "-demofile=" + demo.string()});
    for (const ScreenLook* look : {&new_player, &main_menu, &confirm_close}) {
        ASSERT_TRUE(WaitFor(*look, seconds(120))) << "the playback in a fresh folder";
    }
    ExpectEndedWithZero(seconds(60));
    ExpectUnchanged({});
}

}  // namespace
