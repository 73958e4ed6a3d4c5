// A second copy of the real program started while one runs: it ends with exit code 0, and the
// first one's window, minimised by the player under a window manager, shows again. The copy that
// holds the lock is the one copy whatever stands beside it, answering or not: each road gives one
// game or a clear line, and the player's files as the running copy has them. Starts in other
// environments reach the running copy; the screensaver beside it writes none of its files.
#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "answer_calls.hpp"
#include "held_end.hpp"
#include "held_sync.hpp"
#include "platform/paths.hpp"
#include "platform/single_instance_io.hpp"
#include "report_close.hpp"
#include "started_program.hpp"
#include "test_support/local_sockets.hpp"
#include "test_support/signal_masks.hpp"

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

// ---- one copy on the player's files: the lock's holder, answering or not

// Everything under the player's folders, by path: a file written, added, moved or taken away shows.
std::map<std::string, FileState> PlayersFolders() {
    std::map<std::string, FileState> found;
    for (const std::string& folder : {platform::user_data_folder(), platform::user_config_folder()}) {
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(folder, error);
             !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            const bool is_file = entry->is_regular_file(error);
            found[entry->path().string()] = is_file ? StateOf(entry->path()) : FileState{true, 0, "(not a file)"};
        }
    }
    return found;
}

// The lines a process said on its terminal; the leak checker's closing report of the sanitized
// build (between two rules of dashes) and blank lines are not the program's.
std::vector<std::string> LinesOf(const fs::path& terminal) {
    std::vector<std::string> lines;
    std::istringstream text(ReadIfThere(terminal));
    bool is_in_report = false;
    for (std::string line; std::getline(text, line);) {
        const bool is_rule = line.size() > 8 && line.find_first_not_of('-') == std::string::npos;
        if (is_rule) is_in_report = !is_in_report;
        if (!is_rule && !is_in_report && !line.empty()) lines.push_back(line);
    }
    return lines;
}

// Names beside the lock such as earlier versions wrote, or a backup, a folder sync or another
// machine brings: well-formed owner names of processes that hold nothing, one past any process.
void LeaveOwnerNames() {
    const std::string boot = "0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0";
    for (const char* number : {"0000099999", "0000000001", "4294971688"}) {
        test_support::write_file(platform::user_data_folder() + "Zarvok.owner." + number + "_" + boot +
                                     "_{11111111-2222-3333-4444-555555555555}",
                                 "");
    }
}

std::vector<std::string> OwnerNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform::user_data_folder())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Zarvok.owner.", 0) == 0) names.push_back(name);
    }
    return names;
}

// A socket file beside the lock that nobody listens on, as a copy killed while it ran leaves.
void LeaveADeadSocket() {
    ASSERT_TRUE(platform::create_folders(platform::user_data_folder()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = platform::user_data_folder() + "Zarvok.sock";
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    close(fd);
}

// The process the kernel names as the lock's holder now; 0 for none.
pid_t LockHolder() {
    const int fd = open(LockFile().c_str(), O_RDONLY | O_CLOEXEC);
    const pid_t holder = platform::single_instance_io::flock_holder(fd);
    if (fd >= 0) close(fd);
    return holder;
}

enum class Road {
    StoppedHolder,
    NamesWhileAGameRuns,
    NamesWhileNoneRuns,
    SocketNobodyListensOn,
    ReadOnlyLockFile,
    TenStartsAtOnce,
    StartStoppedBeforeItHoldsTheLock,
    StartStoppedHoldingTheLock,
    StartsWhileTheCopyEnds,
    HolderKilledThenAStart,
    CrashedCopySlowToDie,
    StoppedHolderEndedAsItsLineSays,
    EmptyFolderAtTheSocketsName,
    FolderAtTheSocketsName,
    HolderKilledWhileAsked,
    StoppedHolderEndedWhileAsked,
    LockHandedToAChildOfAGoneProcess,
    FolderThePlayerCannotWrite,
    LockHeldByAnotherUsersProcess,
    LeftoversOfAnInterruptedSave,
    AnsweredWithoutAPause,
    AnotherUsersStart,
    AnotherUsersStartShutOut,
};

// The text between the n-th pair of backquotes in a line: a command it advises; "" when none.
std::string Advice(const std::string& line, std::size_t n) {
    std::vector<std::string> commands;
    for (std::size_t open = line.find('`'); open != std::string::npos;) {
        const std::size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        commands.push_back(line.substr(open + 1, close - open - 1));
        open = line.find('`', close + 1);
    }
    return n < commands.size() ? commands[n] : std::string();
}

// A command as a player types it at a shell prompt; true when the shell ran it and it succeeded.
bool TypeAtTheShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A user who is not root, for a test that runs as root.
constexpr uid_t kPlayer = 65534;

// In a started program's child: from now on it runs as the player, whom the permissions bind.
bool BecomeThePlayer() {
    return setgroups(0, nullptr) == 0 && setresgid(kPlayer, kPlayer, kPlayer) == 0 &&
           setresuid(kPlayer, kPlayer, kPlayer) == 0;
}

// The line of a start that waits for the game while it ends.
std::string WaitingLine(pid_t ending) {
    return "Zarvok: waiting up to 5 minutes for the copy that is ending (process " + std::to_string(ending) +
           ", zarvok) to close; then this start runs, or hands over to the copy that runs by then";
}

// A road and its name among the test's rows.
using RoadRow = std::pair<Road, const char*>;

class ProgramOneCopy : public ProgramSecondCopy, public ::testing::WithParamInterface<RoadRow> {
protected:
    using InTheChild = bool (*)();

    struct LaterStart {
        fs::path terminal;
        std::unique_ptr<ProgramProcess> process;
    };

    LaterStart Later(const std::string& name, InTheChild in_the_child = nullptr) {
        LaterStart later{test_support::current_home().root() / (name + "-terminal.txt"), nullptr};
        later.process = std::make_unique<ProgramProcess>(std::vector<std::string>{}, later.terminal,
                                                         std::vector<std::string>{}, in_the_child);
        return later;
    }

    // The game that runs, named "alpha", at its main menu.
    void StartAlpha(InTheChild in_the_child = nullptr) {
        WriteScreenSettings({.full_screen = false});
        program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal, std::vector<std::string>{},
                                                   in_the_child);
        PassToTheNewPlayerDialog();
        if (!HasFatalFailure()) NameThePlayer("alpha");
    }

    // A later start ends within the time with exit code 0, having said just these lines.
    void ExpectItEnds(LaterStart& later, const std::vector<std::string>& said_parts) {
        const std::optional<int> status = later.process->WaitForEnd(seconds(120));
        ASSERT_TRUE(status.has_value()) << "the later start runs beside the game\n" << ReadIfThere(later.terminal);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << ReadIfThere(later.terminal);
        const std::vector<std::string> lines = LinesOf(later.terminal);
        ASSERT_EQ(lines.size(), said_parts.size()) << ReadIfThere(later.terminal);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(said_parts[i]), std::string::npos) << lines[i];
        }
    }

    // The game runs on: its window shows, it ends as a logout ends it, saving its settings, and
    // its player is in the players' file.
    void ExpectTheGameGoesOnAndSaves() {
        EXPECT_TRUE(WindowShows(true, seconds(30))) << "the game is gone\n" << ReadIfThere(terminal);
        const FileState settings = StateOf(SettingsFile());
        End();
        EXPECT_FALSE(StateOf(SettingsFile()) == settings) << "the game saved no settings as it ended";
        EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
    }

    // The later start ran: it is the game now, past its logos to the main menu of the known player
    // (or, after a run that was killed and so kept no last player, the choice of the known players).
    void TheLaterStartIsTheGame(LaterStart& later) {
        program = std::move(later.process);
        terminal = later.terminal;
        ASSERT_NE(PassTheLogos(FirstLogo(), {&main_menu, &select_player}, seconds(120)), nullptr)
            << ReadIfThere(terminal);
    }

    // Starts made at one time: all but one end with exit code 0, each having said `lines_each` lines,
    // as they hand over to the one that runs. That one; nothing (a failure noted) when not exactly
    // one still runs once each has had its time.
    LaterStart* TheOneThatRuns(std::vector<LaterStart>& starts, std::size_t lines_each) {
        std::vector<LaterStart*> running;
        const auto end = std::chrono::steady_clock::now() + seconds(180);
        do {
            running.clear();
            for (LaterStart& start : starts) {
                if (!start.process->WaitForEnd(seconds(0))) running.push_back(&start);
            }
            std::this_thread::sleep_for(100ms);
        } while (running.size() > 1 && std::chrono::steady_clock::now() < end);
        EXPECT_EQ(running.size(), 1u);
        if (running.size() != 1) return nullptr;
        for (LaterStart& start : starts) {
            if (&start == running.front()) continue;
            const std::optional<int> status = start.process->WaitForEnd(seconds(0));
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << *status << "\n" << ReadIfThere(start.terminal);
            EXPECT_EQ(LinesOf(start.terminal).size(), lines_each) << ReadIfThere(start.terminal);
        }
        return running.front();
    }

    // The later start, still running, has said that it waits for the ending game, and nothing else.
    void SaysItWaits(LaterStart& later, pid_t ending) {
        for (int i = 0; i < 600 && LinesOf(later.terminal).empty(); ++i) {
            if (later.process->WaitForEnd(seconds(0))) break;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(LinesOf(later.terminal), std::vector<std::string>{WaitingLine(ending)});
        EXPECT_FALSE(later.process->WaitForEnd(seconds(0)).has_value()) << "the start did not wait";
    }

    // The later start has asked the stopped game: its connection waits in the game's queue.
    void WaitUntilItAsks(LaterStart& later) {
        const std::string socket = platform::user_data_folder() + "Zarvok.sock";
        const auto end = std::chrono::steady_clock::now() + seconds(60);
        while (!test_support::is_connection_queued_at(socket) && std::chrono::steady_clock::now() < end) {
            ASSERT_FALSE(later.process->WaitForEnd(seconds(0)).has_value()) << ReadIfThere(later.terminal);
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(test_support::is_connection_queued_at(socket)) << "the later start never asked\n"
                                                                   << ReadIfThere(later.terminal);
    }

    // The game runs, stopped, and `later` has asked it: its question waits unanswered.
    void AStartAsksTheStoppedGame(LaterStart& later) {
        StartAlpha();
        if (HasFatalFailure()) return;
        ASSERT_EQ(kill(program->Pid(), SIGSTOP), 0);
        later = Later("later");
        WaitUntilItAsks(later);
    }

    // The start that waited while the game was asked runs once the game is gone, on what it saved,
    // and never says that it ends.
    void TheWaitingStartRunsOnWhatWasSaved(LaterStart& later) {
        TheLaterStartIsTheGame(later);
        if (HasFatalFailure()) return;
        Keep(Playfield(), "the-start-runs");
        for (const std::string& line : LinesOf(terminal)) {
            EXPECT_EQ(line.find("this start ends"), std::string::npos) << line;
        }
        End();
        EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
    }

    // The game that runs goes from its main menu into the first level, which it saves as it ends.
    void IntoTheFirstLevel() {
        const ScreenLook campaign{"campaign-map", data_picture("menu/campaign/background")};
        const ScreenLook help{"help", data_picture("menu/help/background")};
        const ScreenLook playfield{"playfield-1-1", data_picture_file("data/gui/backgrounds/level01_1.png"), 14, 10};
        full_screens = {&main_menu, &loading, &campaign, &help, &playfield};
        Press("main", "play");
        ASSERT_TRUE(WaitFor(campaign, seconds(60))) << ReadIfThere(terminal);
        Press("campaign", "start");
        ASSERT_TRUE(WaitFor(help, seconds(30))) << ReadIfThere(terminal);
        Press("help", "ok");
        ASSERT_TRUE(WaitFor(playfield, seconds(60))) << ReadIfThere(terminal);
        full_screens = {&main_menu, &loading};
    }

    static fs::path Autosaves() { return fs::path(platform::user_data_folder()) / "saves/autosave"; }

    // The game ended with exit code 0, as a close ends it.
    void ExpectTheGameEnded() {
        const std::optional<int> status = program->WaitForEnd(seconds(60));
        ASSERT_TRUE(status.has_value()) << "the game still runs\n" << ReadIfThere(terminal);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << ReadIfThere(terminal);
    }

    // As root, the player's files, the way to them and the display's key become the player's, and
    // the programs started are to run as the player (whom permissions bind); the lock file is there.
    InTheChild ThePlayersFilesAreThePlayers(std::optional<std::string>& saved_authority) {
        WriteScreenSettings({.full_screen = false});
        EXPECT_TRUE(platform::create_folders(platform::user_data_folder()));
        test_support::write_file(LockFile(), "");
        if (geteuid() != 0) return nullptr;
        const fs::path root = test_support::current_home().root();
        for (fs::path folder = root; folder != root.root_path(); folder = folder.parent_path()) {
            fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
        }
        if (const char* authority = std::getenv("XAUTHORITY")) {
            saved_authority = authority;
            fs::copy_file(authority, root / "Xauthority", fs::copy_options::overwrite_existing);
            setenv("XAUTHORITY", (root / "Xauthority").c_str(), 1);
        }
        EXPECT_EQ(chown(root.c_str(), kPlayer, kPlayer), 0);
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            EXPECT_EQ(lchown(entry.path().c_str(), kPlayer, kPlayer), 0) << entry.path();
        }
        return &BecomeThePlayer;
    }

    void StoppedHolder();
    void NamesWhileAGameRuns();
    void NamesWhileNoneRuns();
    void SocketNobodyListensOn();
    void ReadOnlyLockFile();
    void TenStartsAtOnce();
    void StartStoppedBeforeItHoldsTheLock();
    void StartStoppedHoldingTheLock();
    void StartsWhileTheCopyEnds();
    void HolderKilledThenAStart();
    void CrashedCopySlowToDie();
    void StoppedHolderEndedAsItsLineSays();
    void EmptyFolderAtTheSocketsName();
    void FolderAtTheSocketsName();
    void HolderKilledWhileAsked();
    void StoppedHolderEndedWhileAsked();
    void LockHandedToAChildOfAGoneProcess();
    void FolderThePlayerCannotWrite();
    void LockHeldByAnotherUsersProcess();
    void LeftoversOfAnInterruptedSave();
    void AnsweredWithoutAPause();
    void AnotherUsersStart() { AnotherUsersStartEnds(false); }
    void AnotherUsersStartShutOut() { AnotherUsersStartEnds(true); }
    void AnotherUsersStartEnds(bool is_shut_out);
};

// The line of a start that finds the game stopped.
std::string StoppedLine(pid_t game) {
    const std::string number = std::to_string(game);
    return "Zarvok: the copy that holds the player's files (process " + number +
           ", zarvok) is stopped, so this start ends; `kill -CONT " + number + "` lets it go on, `kill " + number +
           "; kill -CONT " + number + "` ends it, saving as it ends";
}

// Stopped (as `kill -STOP` does), the game still holds the lock: a later start says it is stopped
// and how to let it go on or end it, and ends, writing nothing. Let go on as the line says, the game
// goes on and saves.
void ProgramOneCopy::StoppedHolder() {
    StartAlpha();
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(program->Pid(), SIGSTOP), 0);
    const auto before = PlayersFolders();
    LaterStart later = Later("later");
    ExpectItEnds(later, {StoppedLine(program->Pid())});
    EXPECT_TRUE(PlayersFolders() == before) << "the start that ended wrote the player's files";
    const std::vector<std::string> said = LinesOf(later.terminal);
    ASSERT_FALSE(said.empty());
    ASSERT_TRUE(TypeAtTheShell(Advice(said.front(), 0))) << Advice(said.front(), 0);
    Keep(Playfield(), "resumed");
    ExpectTheGameGoesOnAndSaves();
}

// Stopped in a level, the game is ended as the later start's line says: typed as printed, the
// advice ends it as a close does, with its settings written and the level saved.
void ProgramOneCopy::StoppedHolderEndedAsItsLineSays() {
    StartAlpha();
    if (!HasFatalFailure()) IntoTheFirstLevel();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(fs::exists(Autosaves()) && !fs::is_empty(Autosaves())) << "a game saved before it was stopped";
    Keep(Playfield(), "level-before-the-stop");
    ASSERT_EQ(kill(program->Pid(), SIGSTOP), 0);
    LaterStart later = Later("later");
    ExpectItEnds(later, {StoppedLine(program->Pid())});
    const std::vector<std::string> said = LinesOf(later.terminal);
    ASSERT_FALSE(said.empty());
    ASSERT_TRUE(TypeAtTheShell(Advice(said.front(), 1))) << Advice(said.front(), 1);
    ExpectTheGameEnded();
    const std::string settings = ReadIfThere(SettingsFile());
    EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
    EXPECT_TRUE(fs::exists(Autosaves()) && !fs::is_empty(Autosaves())) << "the level in progress was not saved\n"
                                                                       << ReadIfThere(terminal);
}

// An empty folder where the game listens is cleared by the game, as a dead socket is: a later start
// hands over to it and says nothing.
void ProgramOneCopy::EmptyFolderAtTheSocketsName() {
    const fs::path socket = platform::user_data_folder() + "Zarvok.sock";
    fs::create_directories(socket);
    StartAlpha();
    if (HasFatalFailure()) return;
    LaterStart later = Later("later");
    ExpectItEnds(later, {});
    ExpectTheGameGoesOnAndSaves();
}

// A folder holding something where the game would listen stays: the game runs but cannot be asked,
// and a later start says so and why, and ends without waiting for an answer that cannot come.
void ProgramOneCopy::FolderAtTheSocketsName() {
    const fs::path socket = platform::user_data_folder() + "Zarvok.sock";
    fs::create_directories(socket);
    test_support::write_file(socket / "kept.txt", "the player's");
    StartAlpha();
    if (HasFatalFailure()) return;
    LaterStart later = Later("later");
    ExpectItEnds(later, {"Zarvok: the copy that holds the player's files (process " + std::to_string(program->Pid()) +
                         ", zarvok) runs but cannot be asked to come to the front, as a folder stands at \"" +
                         socket.string() + "\", where it would listen; this start ends"});
    EXPECT_EQ(ReadIfThere(socket / "kept.txt"), "the player's");
    Keep(Playfield(), "runs-on-unasked");
    ExpectTheGameGoesOnAndSaves();
}

// Killed while a later start waits for its answer (stopped, it could not give one), the game leaves
// the lock free: the start runs, on what the game saved, instead of refusing.
void ProgramOneCopy::HolderKilledWhileAsked() {
    LaterStart later;
    AStartAsksTheStoppedGame(later);
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(program->Pid(), SIGKILL), 0);
    ASSERT_TRUE(program->WaitForEnd(seconds(60)).has_value());
    TheWaitingStartRunsOnWhatWasSaved(later);
}

// Ended as the stopped-copy line says while a later start waits for its answer, the game answers as
// a copy that ends, also while its main loop cannot take the request yet (held where it is, as a
// long step holds it): its listener, the one thread the request can reach, notes it before it reads
// the question. The start says at once that it waits, and runs once the game is gone, after its
// saves.
void ProgramOneCopy::StoppedHolderEndedWhileAsked() {
    if (!HeldSync::kIsAvailable) GTEST_SKIP() << "a thread is held only on x86-64";
    StartAlpha();
    if (HasFatalFailure()) return;
    const pid_t game = program->Pid();
    // The request is noted on the listener's own thread before it reads the question after it.
    const std::vector<pid_t> reached = test_support::threads_termination_signals_reach(std::to_string(game));
    ASSERT_EQ(reached.size(), 1u) << "threads the game's termination signals reach";
    EXPECT_NE(reached.front(), game) << "the game's main thread takes them, not its listener";
    LaterStart later;
    {
        HeldSync loop(game, "");
        if (!loop.IsTraced()) GTEST_SKIP() << "the game's loop cannot be held: ptrace: " << loop.TraceError();
        ASSERT_TRUE(loop.HoldWhereItIs(seconds(60))) << "the game's loop did not stop\n" << ReadIfThere(terminal);
        ASSERT_EQ(kill(game, SIGSTOP), 0);
        later = Later("later");
        WaitUntilItAsks(later);
        if (HasFatalFailure()) return;
        const std::string number = std::to_string(game);
        ASSERT_TRUE(TypeAtTheShell("kill " + number + "; kill -CONT " + number));
        SaysItWaits(later, game);
        if (HasFailure()) return;
    }
    // What it saved is the later start's to read and rewrite as soon as it is gone.
    ExpectTheGameEnded();
    TheWaitingStartRunsOnWhatWasSaved(later);
}

// `flock Zarvok.lock sleep 600`, its flock killed: the lock table lists a process that is gone, and
// the sleep holds the lock. A start names the sleep and how to end it; typed as printed, the advice
// frees the lock and the next start runs.
void ProgramOneCopy::LockHandedToAChildOfAGoneProcess() {
    WriteScreenSettings({.full_screen = false});
    ASSERT_TRUE(platform::create_folders(platform::user_data_folder()));
    const pid_t taker = fork();
    if (taker == 0) {
        execlp("flock", "flock", LockFile().c_str(), "sleep", "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(taker, 0);
    const auto end = std::chrono::steady_clock::now() + seconds(60);
    pid_t sleeper = 0;
    while (sleeper == 0 && std::chrono::steady_clock::now() < end) {
        std::ifstream children("/proc/" + std::to_string(taker) + "/task/" + std::to_string(taker) + "/children");
        children >> sleeper;
        if (sleeper == 0 || LockHolder() != taker) sleeper = 0, std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(sleeper, 0) << "flock did not take the lock and start its command";
    ASSERT_EQ(kill(taker, SIGKILL), 0);
    ASSERT_EQ(waitpid(taker, nullptr, 0), taker);
    ASSERT_FALSE(IsLockFree()) << "the sleep let the lock go";
    LaterStart later = Later("later");
    ExpectItEnds(later, {"Zarvok: the process that holds the player's files (process " + std::to_string(sleeper) +
                         ", sleep) runs but does not answer, so this start ends; `kill " + std::to_string(sleeper) +
                         "` asks it to end"});
    const std::vector<std::string> said = LinesOf(later.terminal);
    const bool typed = !said.empty() && TypeAtTheShell(Advice(said.front(), 0));
    if (!typed) kill(sleeper, SIGKILL);
    ASSERT_TRUE(typed) << ReadIfThere(later.terminal);
    for (int i = 0; i < 6000 && !IsLockFree(); ++i) std::this_thread::sleep_for(10ms);
    LaterStart next = Later("next");
    program = std::move(next.process);
    terminal = next.terminal;
    PassToTheNewPlayerDialog();
    End();
}

// Owner names of earlier versions, or any names, beside the lock of a running game change nothing:
// the game runs on, a later start hands over and says nothing (it opens no sound device either).
void ProgramOneCopy::NamesWhileAGameRuns() {
    StartAlpha();
    if (HasFatalFailure()) return;
    LeaveOwnerNames();
    EXPECT_FALSE(program->WaitForEnd(seconds(4)).has_value()) << "the game ended\n" << ReadIfThere(terminal);
    const auto before = PlayersFolders();
    LaterStart later = Later("later");
    ExpectItEnds(later, {});
    EXPECT_TRUE(PlayersFolders() == before) << "the start that handed over wrote the player's files";
    ExpectTheGameGoesOnAndSaves();
}

// With nobody running, names beside the lock keep no start from running; the game takes them away.
void ProgramOneCopy::NamesWhileNoneRuns() {
    ASSERT_TRUE(platform::create_folders(platform::user_data_folder()));
    LeaveOwnerNames();
    StartAlpha();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(OwnerNames().empty()) << OwnerNames().front();
    LaterStart later = Later("later");
    ExpectItEnds(later, {});
    ExpectTheGameGoesOnAndSaves();
}

// A socket file left by a copy that was killed: the next start runs and listens there.
void ProgramOneCopy::SocketNobodyListensOn() {
    LeaveADeadSocket();
    if (HasFatalFailure()) return;
    StartAlpha();
    if (HasFatalFailure()) return;
    LaterStart later = Later("later");
    ExpectItEnds(later, {});
    ExpectTheGameGoesOnAndSaves();
}

// The player (not root) makes the lock file read-only while the game runs: a later start still
// hands over to it, as a lock needs no write access.
void ProgramOneCopy::ReadOnlyLockFile() {
    std::optional<std::string> saved_authority;
    const InTheChild as_the_player = ThePlayersFilesAreThePlayers(saved_authority);
    if (!HasFailure()) StartAlpha(as_the_player);
    if (!HasFailure()) {
        fs::permissions(LockFile(), fs::perms::owner_read);
        const auto before = PlayersFolders();
        LaterStart later = Later("later", as_the_player);
        ExpectItEnds(later, {});
        EXPECT_TRUE(PlayersFolders() == before) << "the start that handed over wrote the player's files";
        ExpectTheGameGoesOnAndSaves();
    }
    if (saved_authority) setenv("XAUTHORITY", saved_authority->c_str(), 1);
}

// The per-user folder is one the player cannot write: the game runs (on the lock it finds there) but
// can make no socket, and a later start says so and why at once, and ends; the game runs on.
void ProgramOneCopy::FolderThePlayerCannotWrite() {
    std::optional<std::string> saved_authority;
    const InTheChild as_the_player = ThePlayersFilesAreThePlayers(saved_authority);
    const std::string folder = platform::user_data_folder();
    if (!HasFailure()) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal, std::vector<std::string>{},
                                                   as_the_player);
        const auto end = std::chrono::steady_clock::now() + seconds(120);
        while (LockHolder() != program->Pid() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(LockHolder(), program->Pid()) << "the game took no lock\n" << ReadIfThere(terminal);
        LaterStart later = Later("later", as_the_player);
        ExpectItEnds(later, {"Zarvok: the copy that holds the player's files (process " +
                             std::to_string(program->Pid()) +
                             ", zarvok) runs but cannot be asked to come to the front, as it cannot make its "
                             "socket in \"" + folder + "\", which cannot be written; this start ends"});
        EXPECT_TRUE(WindowShows(true, seconds(30))) << "the game is gone\n" << ReadIfThere(terminal);
        End();
    }
    fs::permissions(folder, fs::perms::owner_all);
    if (saved_authority) setenv("XAUTHORITY", saved_authority->c_str(), 1);
}

// Root's `flock Zarvok.lock sleep 600` holds the lock in the folder of a player who is not root: a
// start by the player names the process and whose it is, gives no command (the player may not
// signal root's process), and ends, writing nothing; once root's process is gone, a start runs.
void ProgramOneCopy::LockHeldByAnotherUsersProcess() {
    if (geteuid() != 0) GTEST_SKIP() << "the player and another user are told apart only when the tests run as root";
    std::optional<std::string> saved_authority;
    const InTheChild as_the_player = ThePlayersFilesAreThePlayers(saved_authority);
    if (!HasFailure()) {
        const pid_t taker = fork();
        if (taker == 0) {
            setpgid(0, 0);  // with its sleep, ended as one group
            execlp("flock", "flock", LockFile().c_str(), "sleep", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(taker, 0);
        struct Ender {
            pid_t group;
            ~Ender() {
                kill(-group, SIGKILL);
                waitpid(group, nullptr, 0);
            }
        } ender{taker};
        for (int i = 0; i < 6000 && LockHolder() != taker; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_EQ(LockHolder(), taker) << "flock did not take the lock";
        const auto before = PlayersFolders();
        LaterStart later = Later("later", as_the_player);
        const std::string number = std::to_string(taker);
        ExpectItEnds(later, {"Zarvok: the process that holds the player's files (process " + number +
                             ", flock) runs but does not answer, so this start ends; it belongs to root, so only "
                             "root can end it"});
        EXPECT_TRUE(PlayersFolders() == before) << "the start that ended wrote the player's files";
        for (const std::string& line : LinesOf(later.terminal)) EXPECT_EQ(Advice(line, 0), "") << line;
    }
    if (!HasFailure()) {
        for (int i = 0; i < 6000 && !IsLockFree(); ++i) std::this_thread::sleep_for(10ms);
        LaterStart next = Later("next", as_the_player);
        program = std::move(next.process);
        terminal = next.terminal;
        PassToTheNewPlayerDialog();
        End();
    }
    if (saved_authority) setenv("XAUTHORITY", saved_authority->c_str(), 1);
}

// A user beside the player and root, with no name and no files of their own.
constexpr uid_t kOtherUser = 12345;

bool BecomeTheOtherUser() {
    return setgroups(0, nullptr) == 0 && setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
           setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

// The game runs as the player; another user with the same home starts it. The start may not ask the
// game (its socket is the player's alone): it says whose copy it is and that this user cannot ask
// it. Where the player's folders keep other users out (umask 077), it cannot even look for the game:
// it says which folder it may not enter, and whose, rather than run a second game. Either way it
// ends with exit code 0, writing nothing, and the game runs on.
void ProgramOneCopy::AnotherUsersStartEnds(bool is_shut_out) {
    if (geteuid() != 0) GTEST_SKIP() << "the player and another user are told apart only when the tests run as root";
    std::optional<std::string> saved_authority;
    const InTheChild as_the_player = ThePlayersFilesAreThePlayers(saved_authority);
    // The display is open to the other user too: only the player's files are not.
    if (saved_authority) {
        fs::permissions(test_support::current_home().root() / "Xauthority", fs::perms::others_read,
                        fs::perm_options::add);
    }
    const fs::path vendor = fs::path(platform::user_data_folder()).parent_path().parent_path();
    if (is_shut_out) fs::permissions(vendor, fs::perms::owner_all);
    if (!HasFailure()) StartAlpha(as_the_player);
    if (!HasFailure()) {
        const auto before = PlayersFolders();
        LaterStart later = Later("later", &BecomeTheOtherUser);
        ExpectItEnds(later, {is_shut_out ? "Zarvok: this start cannot look for a copy that runs on the player's files, "
                                           "as this user may not enter the folder \"" +
                                               vendor.string() + "/\" (it belongs to the user nobody), so this start ends"
                                         : "Zarvok: the copy that holds the player's files (process " +
                                               std::to_string(program->Pid()) +
                                               ", zarvok) belongs to the user nobody, and this user cannot ask it to "
                                               "come to the front; this start ends"});
        EXPECT_TRUE(PlayersFolders() == before) << "the other user's start wrote the player's files";
        ExpectTheGameGoesOnAndSaves();
    }
    if (saved_authority) setenv("XAUTHORITY", saved_authority->c_str(), 1);
}

// A number no process has now: a child's, once it is gone.
pid_t NumberOfAGoneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Saves cut off by a kill leave their temporaries beside the player's files: the game that takes the
// lock removes those of processes that no longer run, from the data, configuration and cache
// folders, and keeps one whose process still runs; a start that hands over to it removes nothing.
void ProgramOneCopy::LeftoversOfAnInterruptedSave() {
    const std::string gone = std::to_string(NumberOfAGoneProcess());
    const fs::path data = platform::user_data_folder(), config = platform::user_config_folder();
    const std::vector<fs::path> left = {data / "saves" / (".profiles.dat.tmp-" + gone + "-0"),
                                        data / "all-users" / (".stats.dat.tmp-" + gone + "-2"),
                                        config / (".registry.txt.tmp-" + gone + "-1"),
                                        fs::path(platform::cache_folder()) / (".music.cache.tmp-" + gone + "-0")};
    const fs::path still_written = config / (".Orbix_user.cfg.xml.tmp-" + std::to_string(getpid()) + "-0");
    for (const fs::path& file : left) {
        fs::create_directories(file.parent_path());
        test_support::write_file(file, "cut off");
    }
    test_support::write_file(still_written, "being written");
    StartAlpha();
    if (HasFatalFailure()) return;
    for (const fs::path& file : left) EXPECT_FALSE(fs::exists(file)) << file << " is still there";
    EXPECT_EQ(ReadIfThere(still_written), "being written") << "a save still running lost its temporary";
    const fs::path while_it_runs = config / (".registry.txt.tmp-" + gone + "-7");
    test_support::write_file(while_it_runs, "cut off");
    LaterStart later = Later("later");
    ExpectItEnds(later, {});
    EXPECT_TRUE(fs::exists(while_it_runs)) << "a start that handed over removed a file of the player's folders";
    ExpectTheGameGoesOnAndSaves();
}

// A start is answered as soon as it has asked: between reading its question and sending the answer,
// the game's listener makes no call that waits, as a pause there would hold up every start behind
// it. The start hands over and says nothing.
void ProgramOneCopy::AnsweredWithoutAPause() {
    if (!AnswerCalls::kIsAvailable) GTEST_SKIP() << "the listener's calls are followed only on x86-64";
    StartAlpha();
    if (HasFatalFailure()) return;
    // While the game holds its lock, its listener is the one thread the termination signals reach.
    const std::vector<pid_t> reached = test_support::threads_termination_signals_reach(std::to_string(program->Pid()));
    ASSERT_EQ(reached.size(), 1u) << "threads the game's termination signals reach";
    LaterStart later;
    std::optional<std::vector<AnswerCalls::Call>> between;
    {
        AnswerCalls listener(reached.front());
        if (!listener.IsTraced()) GTEST_SKIP() << "the game's listener cannot be followed: ptrace: " << listener.TraceError();
        later = Later("later");
        between = listener.FollowOneAnswer(seconds(120));
    }
    ASSERT_TRUE(between.has_value()) << "the listener answered no start\n" << ReadIfThere(later.terminal);
    for (const AnswerCalls::Call& call : *between) EXPECT_FALSE(call.Waits()) << call.Describe();
    ExpectItEnds(later, {});
    ExpectTheGameGoesOnAndSaves();
}

// Ten starts at the same moment give one game; each other start hands over to it.
void ProgramOneCopy::TenStartsAtOnce() {
    WriteScreenSettings({.full_screen = false});
    std::vector<LaterStart> starts;
    for (int i = 0; i < 10; ++i) starts.push_back(Later("start-" + std::to_string(i)));
    // All but one end, saying nothing; each has had its time once the others are gone.
    LaterStart* const runs = TheOneThatRuns(starts, 0);
    ASSERT_NE(runs, nullptr);
    program = std::move(runs->process);
    terminal = runs->terminal;
    PassToTheNewPlayerDialog();
    End();
}

// Stopped before it takes the lock, a start finds, back, the game that ran meanwhile and hands over.
void ProgramOneCopy::StartStoppedBeforeItHoldsTheLock() {
    WriteScreenSettings({.full_screen = false});
    LaterStart stopped = Later("stopped");
    ASSERT_EQ(kill(stopped.process->Pid(), SIGSTOP), 0);
    StartAlpha();
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(stopped.process->Pid(), SIGCONT), 0);
    ExpectItEnds(stopped, {});
    ExpectTheGameGoesOnAndSaves();
}

// Stopped as soon as it holds the lock (before it listens, or just after), a start is the one copy:
// a start made meanwhile names it and ends, and the stopped one, back, runs.
void ProgramOneCopy::StartStoppedHoldingTheLock() {
    WriteScreenSettings({.full_screen = false});
    ASSERT_TRUE(platform::create_folders(platform::user_data_folder()));
    test_support::write_file(LockFile(), "");
    LaterStart stopped = Later("stopped");
    const auto end = std::chrono::steady_clock::now() + seconds(120);
    while (LockHolder() != stopped.process->Pid() && std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
    ASSERT_EQ(kill(stopped.process->Pid(), SIGSTOP), 0);
    ASSERT_EQ(LockHolder(), stopped.process->Pid()) << "the start never held the lock";
    LaterStart meanwhile = Later("meanwhile");
    ExpectItEnds(meanwhile, {StoppedLine(stopped.process->Pid())});
    ASSERT_EQ(kill(stopped.process->Pid(), SIGCONT), 0);
    program = std::move(stopped.process);
    terminal = stopped.terminal;
    PassToTheNewPlayerDialog();
    if (!HasFatalFailure()) NameThePlayer("alpha");
    if (!HasFatalFailure()) ExpectTheGameGoesOnAndSaves();
}

// Starts made while the game ends (held in its last save of the settings, as a slow disk holds it)
// each say once that they wait for it, named as the process that answered, and promise no more than
// holds: they wait while its save is held; then one runs on the files it saved and the others hand
// over to that one.
void ProgramOneCopy::StartsWhileTheCopyEnds() {
    if (!HeldSync::kIsAvailable) GTEST_SKIP() << "a save is held only on x86-64";
    StartAlpha();
    if (HasFatalFailure()) return;
    const pid_t ending = program->Pid();
    std::vector<LaterStart> later;
    {
        HeldSync save(ending, "/.registry.txt.tmp-");
        if (!save.IsTraced()) GTEST_SKIP() << "the game's save cannot be held: ptrace: " << save.TraceError();
        ASSERT_EQ(kill(ending, SIGTERM), 0);
        ASSERT_TRUE(save.HoldAtTheSync(seconds(60))) << "the game saved no settings as it ended\n"
                                                     << ReadIfThere(terminal);
        for (int i = 0; i < 3; ++i) later.push_back(Later("later-" + std::to_string(i)));
        for (LaterStart& start : later) SaysItWaits(start, ending);
        // Past the time in which a silent holder would have been named.
        for (LaterStart& start : later) {
            EXPECT_FALSE(start.process->WaitForEnd(seconds(4)).has_value()) << ReadIfThere(start.terminal);
            EXPECT_FALSE(x.window_of(start.process->Pid()).has_value()) << "a later start runs beside the ending game";
        }
    }
    const std::optional<int> status = program->WaitForEnd(seconds(60));
    ASSERT_TRUE(status.has_value()) << ReadIfThere(terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(terminal);
    // One runs; the others hand over to it, having said only that they waited.
    LaterStart* const runs = TheOneThatRuns(later, 1);
    ASSERT_NE(runs, nullptr);
    TheLaterStartIsTheGame(*runs);
    if (HasFatalFailure()) return;
    // Said once; what the game says once it runs (no sound here) follows.
    const std::vector<std::string> said = LinesOf(terminal);
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& line) { return line.find("waiting up to") != std::string::npos; }),
              1)
        << ReadIfThere(terminal);
    End();
    EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
}

// Killed, the game leaves the lock free: the next start runs on what it saved.
void ProgramOneCopy::HolderKilledThenAStart() {
    StartAlpha();
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(program->Pid(), SIGKILL), 0);
    ASSERT_TRUE(program->WaitForEnd(seconds(60)).has_value());
    LaterStart later = Later("later");
    TheLaterStartIsTheGame(later);
    if (HasFatalFailure()) return;
    End();
    EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
}

// The running copy of the program that a process started and then left: its child, once that
// process has ended, is this process's.
std::optional<pid_t> ProgramChildOf(pid_t parent) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, command, state;
        pid_t its_parent = 0;
        if (!(stat >> pid >> command >> state >> its_parent) || its_parent != parent) continue;
        std::error_code ignored;
        if (fs::equivalent(entry.path() / "exe", ZARVOK_PROGRAM, ignored)) return static_cast<pid_t>(std::stol(name));
    }
    return std::nullopt;
}

// The game crashes and its process is slow to end (held where its crash ends it, as writing a core
// dump holds it). The lock passes to the copy that shows the report, named as the game, without a
// gap: a start while the crashed process lives, and one after it is gone, each say that a report
// stands and end, as does one while the report is stopped; closing the report leaves the player's
// settings as the game had them; then a start runs.
void ProgramOneCopy::CrashedCopySlowToDie() {
    StartAlpha();
    if (HasFatalFailure()) return;
    // The report's copy is this process's child once the crashed process has ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    struct NoLongerReaper {
        ~NoLongerReaper() { prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0); }
    } no_longer_reaper;
    const FileState settings = StateOf(SettingsFile());
    ASSERT_TRUE(settings.exists) << "the game wrote no settings";
    const pid_t crashed = program->Pid();
    std::optional<pid_t> report;
    struct Ender {
        std::optional<pid_t>& pid;
        ~Ender() {
            if (!pid) return;
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
        }
    } ender{report};
    {
        HeldEnd held(crashed);
        if (!held.IsTraced()) GTEST_SKIP() << "the crashed game cannot be held: ptrace: " << held.TraceError();
        ASSERT_TRUE(held.CrashAndHoldAtTheEnd(seconds(60))) << "the game did not crash\n" << ReadIfThere(terminal);
        for (int i = 0; i < 600 && !report; ++i) {
            report = ProgramChildOf(crashed);
            if (!report) std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(report.has_value()) << "no report started\n" << ReadIfThere(terminal);
        for (int i = 0; i < 600 && !x.window_of(*report); ++i) std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(x.window_of(*report).has_value()) << "the report shows no window\n" << ReadIfThere(terminal);
        // Named as the game is, so that `pgrep zarvok` finds it and a start's line names it so.
        EXPECT_EQ(platform::single_instance_io::process_name(*report), fs::path(ZARVOK_PROGRAM).filename().string());
        LaterStart during = Later("during");
        const std::string number = std::to_string(*report);
        const std::string line = "Zarvok: a copy that crashed is showing its report (process " + number +
                                 ") and holds the player's files until the report is closed; this start ends";
        ExpectItEnds(during, {line});
        held.LetItEnd();
        const std::optional<int> status = program->WaitForEnd(seconds(60));
        ASSERT_TRUE(status.has_value()) << "the crashed game does not end";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << *status;
        LaterStart after = Later("after");
        ExpectItEnds(after, {line});
        // Stopped, the report cannot say so itself: the start says it, and promises no save.
        ASSERT_EQ(kill(*report, SIGSTOP), 0);
        LaterStart stopped = Later("stopped");
        ExpectItEnds(stopped, {"Zarvok: the crash report that holds the player's files (process " + number +
                               ", zarvok) is stopped, so this start ends; `kill -CONT " + number +
                               "` lets it go on, `kill " + number + "; kill -CONT " + number + "` ends it"});
        ASSERT_EQ(kill(*report, SIGCONT), 0);
    }
    EXPECT_TRUE(StateOf(SettingsFile()) == settings) << "the player's settings changed while the report stood";

    const std::optional<WindowPlace> window = x.window_of(*report);
    ASSERT_TRUE(window.has_value()) << "the report is gone";
    const std::optional<int> status = CloseTheReport(x, *window, *report);
    ASSERT_TRUE(status.has_value()) << "Close Now did not end the report";
    report.reset();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_TRUE(StateOf(SettingsFile()) == settings) << "closing the report wrote the player's settings:\n"
                                                      << ReadIfThere(SettingsFile());

    LaterStart next = Later("next");
    TheLaterStartIsTheGame(next);
    if (HasFatalFailure()) return;
    End();
    EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});
}

TEST_P(ProgramOneCopy, EachRoadGivesOneGameOrAClearLineWithNothingLost) {
    switch (GetParam().first) {
        case Road::StoppedHolder: return StoppedHolder();
        case Road::NamesWhileAGameRuns: return NamesWhileAGameRuns();
        case Road::NamesWhileNoneRuns: return NamesWhileNoneRuns();
        case Road::SocketNobodyListensOn: return SocketNobodyListensOn();
        case Road::ReadOnlyLockFile: return ReadOnlyLockFile();
        case Road::TenStartsAtOnce: return TenStartsAtOnce();
        case Road::StartStoppedBeforeItHoldsTheLock: return StartStoppedBeforeItHoldsTheLock();
        case Road::StartStoppedHoldingTheLock: return StartStoppedHoldingTheLock();
        case Road::StartsWhileTheCopyEnds: return StartsWhileTheCopyEnds();
        case Road::HolderKilledThenAStart: return HolderKilledThenAStart();
        case Road::CrashedCopySlowToDie: return CrashedCopySlowToDie();
        case Road::StoppedHolderEndedAsItsLineSays: return StoppedHolderEndedAsItsLineSays();
        case Road::EmptyFolderAtTheSocketsName: return EmptyFolderAtTheSocketsName();
        case Road::FolderAtTheSocketsName: return FolderAtTheSocketsName();
        case Road::HolderKilledWhileAsked: return HolderKilledWhileAsked();
        case Road::StoppedHolderEndedWhileAsked: return StoppedHolderEndedWhileAsked();
        case Road::LockHandedToAChildOfAGoneProcess: return LockHandedToAChildOfAGoneProcess();
        case Road::FolderThePlayerCannotWrite: return FolderThePlayerCannotWrite();
        case Road::LockHeldByAnotherUsersProcess: return LockHeldByAnotherUsersProcess();
        case Road::LeftoversOfAnInterruptedSave: return LeftoversOfAnInterruptedSave();
        case Road::AnsweredWithoutAPause: return AnsweredWithoutAPause();
        case Road::AnotherUsersStart: return AnotherUsersStart();
        case Road::AnotherUsersStartShutOut: return AnotherUsersStartShutOut();
    }
}

const RoadRow kRoads[] = {
    {Road::StoppedHolder, "StoppedHolder"},
    {Road::NamesWhileAGameRuns, "NamesWhileAGameRuns"},
    {Road::NamesWhileNoneRuns, "NamesWhileNoneRuns"},
    {Road::SocketNobodyListensOn, "SocketNobodyListensOn"},
    {Road::ReadOnlyLockFile, "ReadOnlyLockFile"},
    {Road::TenStartsAtOnce, "TenStartsAtOnce"},
    {Road::StartStoppedBeforeItHoldsTheLock, "StartStoppedBeforeItHoldsTheLock"},
    {Road::StartStoppedHoldingTheLock, "StartStoppedHoldingTheLock"},
    {Road::StartsWhileTheCopyEnds, "StartsWhileTheCopyEnds"},
    {Road::HolderKilledThenAStart, "HolderKilledThenAStart"},
    {Road::CrashedCopySlowToDie, "CrashedCopySlowToDie"},
    {Road::StoppedHolderEndedAsItsLineSays, "StoppedHolderEndedAsItsLineSays"},
    {Road::EmptyFolderAtTheSocketsName, "EmptyFolderAtTheSocketsName"},
    {Road::FolderAtTheSocketsName, "FolderAtTheSocketsName"},
    {Road::HolderKilledWhileAsked, "HolderKilledWhileAsked"},
    {Road::StoppedHolderEndedWhileAsked, "StoppedHolderEndedWhileAsked"},
    {Road::LockHandedToAChildOfAGoneProcess, "LockHandedToAChildOfAGoneProcess"},
    {Road::FolderThePlayerCannotWrite, "FolderThePlayerCannotWrite"},
    {Road::LockHeldByAnotherUsersProcess, "LockHeldByAnotherUsersProcess"},
    {Road::LeftoversOfAnInterruptedSave, "LeftoversOfAnInterruptedSave"},
    {Road::AnsweredWithoutAPause, "AnsweredWithoutAPause"},
    {Road::AnotherUsersStart, "AnotherUsersStart"},
    {Road::AnotherUsersStartShutOut, "AnotherUsersStartShutOut"},
};

INSTANTIATE_TEST_SUITE_P(Program, ProgramOneCopy, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<RoadRow>& info) { return std::string(info.param.second); });

}  // namespace
