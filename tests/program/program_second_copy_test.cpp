// A second copy of the real program started while one runs: it ends with exit code 0, and the
// first one's window, minimised by the player under a window manager, shows again. A copy that
// was stopped while a later start ran in its place ends by itself when it is resumed, also from
// behind a box of its own, and the players' file stays as the copy in its place wrote it. A copy
// behind a box of the engine's own is no hung copy. Starts in other environments reach the running
// copy; the screensaver beside it writes none of its files.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "held_sync.hpp"
#include "platform/paths.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

class ProgramSecondCopy : public StartedUnderAWindowManagerTest {
protected:
    void SetUp() override {
        StartedUnderAWindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        main_menu = {"main-menu", data_picture("menu/main/background"), 0, 0, true};
        loading = {"loading", data_picture("menu/loading/background"), 0, 0, true};
        full_screens = {&main_menu, &loading};
        new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
        select_player = Modal("select-player", "select-player", data_picture("menu/select-player/background"));
    }

    // Whether the program's window shows within the limit (or, asked the other way, stops showing).
    bool WindowShows(bool shows, seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (x.window_of(program->Pid()).has_value() == shows) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The name typed into the new-player dialog on top, and the main menu after it.
    void NameThePlayer(const std::string& name) {
        ASSERT_TRUE(WaitFor(new_player, seconds(60)));
        x.focus(Window());
        x.type(name);
        x.key("Return");
        ASSERT_TRUE(WaitFor(main_menu, seconds(60)));
    }

    // The players in the players' file, in name order.
    static std::vector<std::string> PlayersInTheFile() {
        tolva::orx::core::Profiles profiles;
        profiles.set_file((platform::user_data_folder() + "saves/profiles.dat").c_str());
        std::vector<std::string> names;
        for (unsigned i = 0; i < profiles.size(); ++i) names.push_back(profiles.at(i)->name());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScreenLook main_menu, loading, new_player, select_player;
};

TEST_F(ProgramSecondCopy, RestoresTheMinimisedFirstWindowAndEnds) {
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    x.minimise(Window());
    ASSERT_TRUE(WindowShows(false, seconds(30))) << "the window manager did not minimise the window";

    const fs::path second_terminal = test_support::current_home().root() / "second-terminal.txt";
    ProgramProcess second(std::vector<std::string>{}, second_terminal);
    const std::optional<int> status = second.WaitForEnd(seconds(120));
    ASSERT_TRUE(status.has_value()) << "the second copy still runs\n" << ReadIfThere(second_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(second_terminal);

    EXPECT_TRUE(WindowShows(true, seconds(30))) << "the first window stays minimised\n" << ReadIfThere(terminal);
    Keep(Playfield(), "restored");
    End();
}

// How the player brings back the copy that was stopped: it is resumed, or told to end (as
// `kill` does) while stopped and then resumed, so that the close and its look at the lock race.
enum class ComesBack { resumed, told_to_end_then_resumed };

class ProgramStoppedCopy : public ProgramSecondCopy, public ::testing::WithParamInterface<ComesBack> {};

// The player stops the first copy (as `kill -STOP` does) in the middle of saving a second player:
// the players' file with "charlie" is written beside the old one, not yet in its place. A later
// start hears nothing from it, runs in its place and adds a player of its own. Back, the first copy
// ends with exit code 0 without putting its older players in place (the save it comes back into
// looks whether the files are still its own); a start after that hands over to the copy in its place.
// Stopped anywhere else, the copy would end at its first look at the lock when it comes back,
// before it wrote anything, and the save's own look would go unseen.
TEST_P(ProgramStoppedCopy, EndsWhenItComesBackWithoutWritingOverTheCopyInItsPlace) {
    if (!HeldSync::kIsAvailable) GTEST_SKIP() << "a save is held only on x86-64";
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    NameThePlayer("alpha");
    if (HasFatalFailure()) return;
    ASSERT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
    Press("main", "logoff");
    ASSERT_TRUE(WaitFor(select_player, seconds(60)));
    Press("select-player", "new-player");
    ASSERT_TRUE(WaitFor(new_player, seconds(60)));
    x.focus(Window());
    x.type("charlie");

    const std::unique_ptr<ProgramProcess> stopped = std::move(program);
    const fs::path stopped_terminal = terminal;
    {
        HeldSync save(stopped->Pid(), "/.profiles.dat.tmp-");
        if (!save.IsTraced()) GTEST_SKIP() << "the copy's save cannot be held: ptrace: " << save.TraceError();
        x.key("Return");
        ASSERT_TRUE(save.HoldAtTheSync(seconds(60))) << "the copy did not save its new player\n"
                                                     << ReadIfThere(stopped_terminal);
        ASSERT_TRUE(save.StopTheProgramAndLetGo(seconds(30)));
    }
    ASSERT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"}) << "the stopped copy's save was not held";
    terminal = test_support::current_home().root() / "in-its-place-terminal.txt";
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
    // The stopped copy keeps the last player to itself until it ends: this one asks who plays.
    ASSERT_NE(PassTheLogos(FirstLogo(), {&select_player}, seconds(120)), nullptr);
    Press("select-player", "new-player");
    NameThePlayer("bravo");
    if (HasFatalFailure()) return;
    ASSERT_EQ(PlayersInTheFile(), (std::vector<std::string>{"alpha", "bravo"}));

    if (GetParam() == ComesBack::told_to_end_then_resumed) {
        ASSERT_EQ(kill(stopped->Pid(), SIGTERM), 0);
    }
    ASSERT_EQ(kill(stopped->Pid(), SIGCONT), 0);
    std::optional<int> status = stopped->WaitForEnd(seconds(60));
    if (!status.has_value()) {
        ADD_FAILURE() << "the resumed copy runs beside the one in its place\n" << ReadIfThere(stopped_terminal);
        // Ended as a logout ends it, which writes whatever it holds.
        kill(stopped->Pid(), SIGTERM);
        status = stopped->WaitForEnd(seconds(60));
    }
    ASSERT_TRUE(status.has_value()) << ReadIfThere(stopped_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(stopped_terminal);
    EXPECT_EQ(PlayersInTheFile(), (std::vector<std::string>{"alpha", "bravo"}))
        << "the copy that came back wrote its players over the file of the copy in its place";

    const fs::path third_terminal = test_support::current_home().root() / "third-terminal.txt";
    ProgramProcess third(std::vector<std::string>{}, third_terminal);
    status = third.WaitForEnd(seconds(120));
    ASSERT_TRUE(status.has_value()) << "the third copy runs beside the one in its place\n"
                                    << ReadIfThere(third_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(third_terminal);
    Keep(Playfield(), "in-its-place");
    End();
    EXPECT_EQ(PlayersInTheFile(), (std::vector<std::string>{"alpha", "bravo"}));
}

INSTANTIATE_TEST_SUITE_P(HowItComesBack, ProgramStoppedCopy,
                         ::testing::Values(ComesBack::resumed, ComesBack::told_to_end_then_resumed),
                         [](const ::testing::TestParamInfo<ComesBack>& info) {
                             return info.param == ComesBack::resumed ? "Resumed" : "ToldToEndThenResumed";
                         });


// ---- every start on the same files reaches the running copy, whatever its environment

struct Environments {
    const char* name;
    std::optional<std::string> first_runtime;  // under the test's home; nothing: unset
    std::optional<std::string> later_runtime;
    bool is_data_folder_deep;  // a per-user folder whose socket path no socket address holds
};

void PrintTo(const Environments& environments, std::ostream* out) { *out << environments.name; }

class ProgramStartsInOtherEnvironments : public ProgramSecondCopy, public ::testing::WithParamInterface<Environments> {
protected:
    static void SetRuntime(const std::optional<std::string>& folder) {
        if (!folder) {
            unsetenv("XDG_RUNTIME_DIR");
            return;
        }
        const fs::path path = test_support::current_home().root() / *folder;
        fs::create_directories(path);
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
};

// The running copy answers where its files are: a later start with another runtime folder, with
// none, or with a per-user folder too deep for a socket address, hands over to it instead of running
// beside it, and the players' file keeps what the running copy wrote.
TEST_P(ProgramStartsInOtherEnvironments, HandOverToTheCopyThatRunsOnTheSameFiles) {
    const Environments& c = GetParam();
    const std::optional<std::string> saved_runtime =
        std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR")) : std::nullopt;
    const std::string saved_data = std::getenv("XDG_DATA_HOME");
    if (c.is_data_folder_deep) {
        const fs::path deep = test_support::current_home().root() / std::string(100, 'd');
        fs::create_directories(deep);
        setenv("XDG_DATA_HOME", deep.c_str(), 1);
    }
    SetRuntime(c.first_runtime);
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (!HasFatalFailure()) NameThePlayer("alpha");

    if (!HasFatalFailure()) {
        SetRuntime(c.later_runtime);
        const fs::path later_terminal = test_support::current_home().root() / "later-terminal.txt";
        ProgramProcess later(std::vector<std::string>{}, later_terminal);
        const std::optional<int> status = later.WaitForEnd(seconds(120));
        EXPECT_TRUE(status.has_value()) << "the later start runs beside the running copy\n"
                                        << ReadIfThere(later_terminal);
        if (status) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(later_terminal);
        }
        EXPECT_TRUE(WindowShows(true, seconds(5))) << "the running copy ended\n" << ReadIfThere(terminal);
        End();
        EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
    }
    if (saved_runtime) setenv("XDG_RUNTIME_DIR", saved_runtime->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
}

const Environments kEnvironments[] = {
    {"DeepRuntimeFolder", "run-" + std::string(92, 'r'), "run-" + std::string(92, 'r'), false},
    {"LaterWithoutARuntimeFolder", std::string("run"), std::nullopt, false},
    {"DeepDataFolder", std::nullopt, std::nullopt, true},
};

INSTANTIATE_TEST_SUITE_P(Program, ProgramStartsInOtherEnvironments, ::testing::ValuesIn(kEnvironments),
                         [](const ::testing::TestParamInfo<Environments>& info) { return info.param.name; });

// ---- the screensaver beside the game

struct FileState {
    bool exists = false;
    ino_t inode = 0;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const fs::path& path) {
    struct stat found {};
    if (stat(path.c_str(), &found) != 0) return {};
    return {true, found.st_ino, ReadIfThere(path)};
}

// The files the running game owns, and its log beside the program.
std::vector<fs::path> GamesFiles() {
    return {platform::user_data_folder() + "saves/profiles.dat", SettingsFile(),
            platform::user_config_folder() + "Orbix_user.cfg.xml", fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.log",
            fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.prev.log"};
}

// The screensaver runs beside the game on the same files: from its start to its end it writes none
// of the game's files (players, engine and user settings) and moves none of its logs.
TEST_F(ProgramSecondCopy, AScreensaverBesideTheGameLeavesTheGamesFilesAndLogAsTheyAre) {
    const LogSettingsBesideTheProgram logging;
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    NameThePlayer("alpha");
    if (HasFatalFailure()) return;
    std::vector<FileState> before;
    for (const fs::path& file : GamesFiles()) before.push_back(StateOf(file));
    ASSERT_TRUE(before[0].exists && before[3].exists) << "the game wrote no players' file or log";

    const fs::path saver_terminal = test_support::current_home().root() / "saver-terminal.txt";
    ProgramProcess saver(std::vector<std::string>{}, saver_terminal, {"-screensaver"});
    std::optional<WindowPlace> saver_window;
    for (int i = 0; i < 1200 && !saver_window; ++i) {
        saver_window = x.window_of(saver.Pid());
        if (!saver_window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(saver_window.has_value()) << "the screensaver shows no window\n" << ReadIfThere(saver_terminal);
    // Its first second forgives everything; a key after it ends the screensaver.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::optional<int> status;
    for (int i = 0; i < 12 && !status; ++i) {
        x.move_pointer(*saver_window, saver_window->width / 2, saver_window->height / 2);
        x.key("a");
        status = saver.WaitForEnd(seconds(5));
    }
    ASSERT_TRUE(status.has_value()) << "the screensaver still runs\n" << ReadIfThere(saver_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(saver_terminal);

    const std::vector<fs::path> files = GamesFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(StateOf(files[i]) == before[i]) << files[i] << " was written or moved by the screensaver";
    }
    End();
    EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
}

// ---- a replaced copy behind a box of its own

// The first copy shows an error box that comes after it took the lock (a demo it cannot play) and
// is stopped; a later start runs in its place. Back, the first copy ends by itself, its box
// unanswered, with exit code 0, and leaves the settings of the copy in its place as they are.
TEST_P(ProgramStoppedCopy, BehindItsBoxEndsWhenItComesBackWithoutAnAnswer) {
    test_support::write_file(platform::all_users_folder() + "lyraapp.dmo", "not a demo at all");
    WriteScreenSettings({.full_screen = false});
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal, std::vector<std::string>{"-play"});
    std::optional<WindowPlace> box;
    for (int i = 0; i < 1200 && !box; ++i) {
        box = x.window_titled("Zarvok");
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(box.has_value()) << "no error box\n" << ReadIfThere(terminal);

    const std::unique_ptr<ProgramProcess> stopped = std::move(program);
    const fs::path stopped_terminal = terminal;
    ASSERT_EQ(kill(stopped->Pid(), SIGSTOP), 0);
    terminal = test_support::current_home().root() / "in-its-place-terminal.txt";
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
    // The logos go by themselves: a click to pass one would land on the box in the middle of the
    // screen and answer it.
    ASSERT_TRUE(WaitFor(new_player, seconds(120))) << ReadIfThere(terminal);
    ASSERT_FALSE(x.picture(*box).empty()) << "the box of the stopped copy went";
    const FileState settings = StateOf(SettingsFile());
    const FileState user_settings = StateOf(platform::user_config_folder() + "Orbix_user.cfg.xml");

    if (GetParam() == ComesBack::told_to_end_then_resumed) {
        ASSERT_EQ(kill(stopped->Pid(), SIGTERM), 0);
    }
    ASSERT_EQ(kill(stopped->Pid(), SIGCONT), 0);
    const std::optional<int> status = stopped->WaitForEnd(seconds(60));
    ASSERT_TRUE(status.has_value()) << "the copy that came back still waits on its box\n" << ReadIfThere(stopped_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << ReadIfThere(stopped_terminal);
    // The box stood on the screen: the terminal says why it went, not that it could not be shown. A
    // copy told to end closes its box as it was asked, and says nothing of it.
    const std::string said = ReadIfThere(stopped_terminal);
    EXPECT_EQ(said.find("could not be shown"), std::string::npos) << said;
    if (GetParam() == ComesBack::resumed) {
        EXPECT_NE(
            said.find("message box \"Zarvok\" closed: another copy of the game runs in this one's place\n"),
            std::string::npos)
            << said;
    }
    EXPECT_TRUE(StateOf(SettingsFile()) == settings) << "the copy that came back wrote the engine's settings";
    EXPECT_TRUE(StateOf(platform::user_config_folder() + "Orbix_user.cfg.xml") == user_settings)
        << "the copy that came back wrote the user settings";
    EXPECT_TRUE(WindowShows(true, seconds(5))) << "the copy in its place ended\n" << ReadIfThere(terminal);
    End();
}

// ---- a running copy behind a box of the engine's own

// The debug keys' video statistics stand in a box over the main menu past the time after which a
// still main loop counts as hung: the player sees the box, so the copy is not hung. A later start
// hands over to it and ends with exit code 0; the game runs on with its box, its files as they were,
// and takes the player's answer afterwards.
TEST_F(ProgramSecondCopy, BehindABoxOfTheEnginesOwnIsNoHungCopyAndALaterStartHandsOver) {
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    NameThePlayer("alpha");
    if (HasFatalFailure()) return;
    const std::optional<WindowPlace> box = OpenTheVideoStatsBox();
    ASSERT_TRUE(box.has_value()) << "no box\n" << ReadIfThere(terminal);
    std::vector<FileState> before;
    for (const fs::path& file : GamesFiles()) before.push_back(StateOf(file));
    // Longer than a still loop may stand before a later start takes its copy for hung.
    std::this_thread::sleep_for(seconds(11));

    const fs::path later_terminal = test_support::current_home().root() / "later-terminal.txt";
    ProgramProcess later(std::vector<std::string>{}, later_terminal);
    const std::optional<int> status = later.WaitForEnd(seconds(120));
    ASSERT_TRUE(status.has_value()) << "the later start runs in the place of the copy behind its box\n"
                                    << ReadIfThere(later_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(later_terminal);
    EXPECT_FALSE(program->WaitForEnd(seconds(2)).has_value()) << "the copy behind its box ended\n"
                                                              << ReadIfThere(terminal);
    EXPECT_TRUE(x.window_titled("Video Stats").has_value()) << "the box went\n" << ReadIfThere(terminal);
    const std::vector<fs::path> files = GamesFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(StateOf(files[i]) == before[i]) << files[i] << " was written or moved";
    }

    // Answered, the box gives the game back, which has kept its player.
    for (int i = 0; i < 12 && x.window_titled("Video Stats"); ++i) {
        x.focus(*box);
        x.key("Return");
        for (int look = 0; look < 50 && x.window_titled("Video Stats"); ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_FALSE(x.window_titled("Video Stats").has_value()) << "the box takes no answer";
    EXPECT_TRUE(WaitFor(main_menu, seconds(60)));
    Keep(Playfield(), "after-the-box");
    End();
    EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
}

}  // namespace
