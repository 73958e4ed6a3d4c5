// The real program losing its display: the X server it runs on ends under it, as a logout that
// takes the server down first does. In a game the program ends as on a logout, with exit code 0,
// its settings written and the game in progress saved; with a box standing, the program and the
// copy drawing the box both end, the lock is free and a new start on a new X server runs. A
// logout's signal whose server goes while the program ends, even while it waits on that server,
// ends it the same way, its saving done before it waits. So does a server that goes while the
// program writes to it or asks it something, and one that goes after the reader of the program's
// output has gone. A program started with its standard streams closed keeps its lines out of the
// server's connection, and ends on a hang-up with its saves. Before its window has shown, the loss
// fails the start instead, and the terminal's line says which.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "held_call.hpp"
#include "platform/activation_token.hpp"
#include "platform/paths.hpp"
#include "platform/single_instance.hpp"
#include "platform/single_instance_io.hpp"
#include "started_program.hpp"
#include "test_support/map_request_window_manager.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;
using test_support::MapRequestWindowManager;

// Sends a child of the test the signal and waits until it has gone; the child is then no more.
void end_and_wait(pid_t& child, int signal) {
    if (child <= 0) return;
    kill(child, signal);
    waitpid(child, nullptr, 0);
    child = -1;
}

// A virtual X server of the test's own, which the test may end, named in DISPLAY while it lives
// (for the programs the test starts and its own X session).
class OwnXServer {
public:
    OwnXServer() {
        if (const char* display = std::getenv("DISPLAY")) mOuterDisplay = display;
        int numbers[2];
        if (pipe(numbers) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            close(numbers[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(numbers[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-noreset", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(numbers[1]);
        // The server writes its display's number once it takes clients.
        std::string number;
        pollfd readable{numbers[0], POLLIN, 0};
        char digit = 0;
        while (mPid > 0 && poll(&readable, 1, 30000) > 0 && read(numbers[0], &digit, 1) == 1 && digit != '\n') {
            number += digit;
        }
        close(numbers[0]);
        if (number.empty()) return;
        mDisplay = ":" + number;
        setenv("DISPLAY", mDisplay.c_str(), 1);
    }
    ~OwnXServer() {
        EndTheServer();
        if (mOuterDisplay) setenv("DISPLAY", mOuterDisplay->c_str(), 1);
        else unsetenv("DISPLAY");
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool IsUp() const { return !mDisplay.empty(); }
    // Ends the server and waits until it has gone: as it is asked to at a session's end (SIGTERM), or
    // at once with nothing said to its clients (SIGKILL).
    void EndTheServer(int signal = SIGTERM) { end_and_wait(mPid, signal); }

private:
    pid_t mPid = -1;
    std::string mDisplay;
    std::optional<std::string> mOuterDisplay;
};

// The first line of a process's file under /proc; empty once the process has gone.
std::string ProcessLine(pid_t pid, const std::string& file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The processes the program started that still run (a box's helper copy), by their ids.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    const std::string listed = ProcessLine(pid, "task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    std::size_t at = 0;
    while (at < listed.size()) {
        const std::size_t end = listed.find(' ', at);
        const std::string id = listed.substr(at, end - at);
        if (!id.empty()) children.push_back(static_cast<pid_t>(std::stoi(id)));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return children;
}

// Whether the process still runs after a few seconds; one that ended and waits to be collected
// (a zombie) does not.
bool StaysRunning(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        const std::string line = ProcessLine(pid, "stat");
        const std::size_t name_end = line.rfind(')');
        if (name_end == std::string::npos || line.compare(name_end, 3, ") Z") == 0) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

bool IsSavedAsEnded(const std::string& settings) {
    return settings.find("\"InProgress\"=dword:00000000") != std::string::npos;
}

fs::path AutosaveFolder() { return fs::path(platform::user_data_folder()) / "saves/autosave"; }

bool HasAGameSaved() {
    std::error_code ignored;
    return fs::exists(AutosaveFolder(), ignored) && !fs::is_empty(AutosaveFolder(), ignored);
}

// Its server comes before the X session of the fixture, which is made on it.
class LosingTheDisplay : public OwnXServer, public StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(IsUp()) << "no X server of the test's own could be started";
        full_screens = road.full_screens();
    }

    // A first player's first level, in play; nothing saved yet.
    void IntoTheFirstLevel() {
        ToTheMainMenu(road.main_menu, "Ann");
        if (HasFatalFailure()) return;
        IntoTheFirstStage(road);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(HasAGameSaved()) << "a game saved before the display went";
    }

    const FirstStageRoad road;
};

// The terminal's line on the loss, which says what follows it.
const std::string kLossLineOnceTheWindowShowed =
    "zarvok: the connection to the X server was lost: the program ends as on a logout\n";
const std::string kLossLineBeforeTheWindowShowed =
    "zarvok: the connection to the X server was lost before the program's window showed: the start fails, and "
    "nothing is saved\n";

TEST_F(LosingTheDisplay, InASubLevelEndsAsALogoutDoesWithTheSettingsWrittenAndTheGameSaved) {
    Start({});
    IntoTheFirstLevel();
    if (HasFatalFailure()) return;

    EndTheServer();
    ExpectEndedWithZero(seconds(60));
    const std::string settings = ReadIfThere(SettingsFile());
    EXPECT_TRUE(IsSavedAsEnded(settings)) << settings;
    EXPECT_TRUE(HasAGameSaved()) << "the game in progress was not saved\n" << ReadIfThere(terminal);
    const std::string said = ReadIfThere(terminal);
    EXPECT_NE(said.find(kLossLineOnceTheWindowShowed), std::string::npos) << said;
    EXPECT_EQ(said.find(kLossLineBeforeTheWindowShowed), std::string::npos) << said;
}

// While the program waits for its window (a window manager that loses every map request holds it
// there), the loss fails the start: exit code 1, the run not written as over, and the terminal's
// line says so rather than promise a logout's end.
TEST_F(LosingTheDisplay, WhileItWaitsForItsWindowFailsTheStartAndSaysSo) {
    {
        MapRequestWindowManager manager(MapRequestWindowManager::kEveryRequest);
        ASSERT_TRUE(manager.running()) << "another window manager holds the display's requests";
        Start({});
        for (int i = 0; i < 600 && manager.map_requests_seen() == 0; ++i) std::this_thread::sleep_for(100ms);
        ASSERT_GT(manager.map_requests_seen(), 0) << "the program asked for no window\n" << ReadIfThere(terminal);

        EndTheServer();
        const std::optional<int> status = program->WaitForEnd(seconds(60));
        ASSERT_TRUE(status.has_value()) << "still running\n" << ReadIfThere(terminal);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << "\n" << ReadIfThere(terminal);
    }
    EXPECT_FALSE(IsSavedAsEnded(ReadIfThere(SettingsFile()))) << ReadIfThere(SettingsFile());
    const std::string said = ReadIfThere(terminal);
    EXPECT_NE(said.find(kLossLineBeforeTheWindowShowed), std::string::npos) << said;
    EXPECT_EQ(said.find(kLossLineOnceTheWindowShowed), std::string::npos) << said;
}

// The program's output (standard output and error) goes through a pipe to a reader that copies it
// into a file, as `zarvok 2>&1 | tee zarvok.txt` has it, until the reader goes (tee is the first to
// go when a logout closes the terminal).
class ReaderOfThePipe {
public:
    // The pipe is a named one, for the program's start to open as its output.
    ReaderOfThePipe(const fs::path& pipe, const fs::path& copy) {
        if (mkfifo(pipe.c_str(), 0600) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Opened for writing as well, so that the open does not wait for a writer: the spawn waits
        // until the reader's program runs. The reader's end goes with it all the same.
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, pipe.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* arguments[] = {const_cast<char*>("cat"), nullptr};
        if (posix_spawnp(&mPid, "cat", &files, nullptr, arguments, environ) != 0) mPid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~ReaderOfThePipe() { Go(); }
    ReaderOfThePipe(const ReaderOfThePipe&) = delete;
    ReaderOfThePipe& operator=(const ReaderOfThePipe&) = delete;

    bool Reads() const { return mPid > 0; }
    // The reader ends, and with it the pipe's only reading end.
    void Go() { end_and_wait(mPid, SIGKILL); }

private:
    pid_t mPid = -1;
};

// A logout that closes the terminal first: the reader of the program's output has gone when the
// server goes, and the line that says so finds nobody to read it. The program goes on without it.
TEST_F(LosingTheDisplay, WithItsOutputToAPipeNobodyReadsAnyMoreEndsAsALogoutDoes) {
    const fs::path pipe = test_support::current_home().root() / "terminal.pipe";
    ReaderOfThePipe reader(pipe, terminal);
    ASSERT_TRUE(reader.Reads()) << "no reader for the program's output";
    WriteScreenSettings({});
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, pipe);
    IntoTheFirstLevel();
    if (HasFatalFailure()) return;

    reader.Go();
    EndTheServer();
    ExpectEndedWithZero(seconds(60));
    EXPECT_TRUE(IsSavedAsEnded(ReadIfThere(SettingsFile()))) << ReadIfThere(SettingsFile());
    EXPECT_TRUE(HasAGameSaved()) << "the game in progress was not saved";
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";
}

// A launcher or a script that closes the program's standard streams (`zarvok >&- 2>&-`): their
// numbers stay the program's own, held on the null device, so the line it writes to its error
// output (here "no sound", as no sound driver can start) goes nowhere rather than into the X
// server's connection, which would then hang as it closes. A hang-up in a level ends the program as
// any other, with its saves.
struct ClosedStreamsCase {
    const char* name;
    bool input_too;  // standard input closed as well as output and error
};
void PrintTo(const ClosedStreamsCase& row, std::ostream* out) { *out << row.name; }

// What the process's descriptor is open on, when that is not the null device; empty when it is.
// The device is compared, not the name: a link to it, or a node of its own elsewhere, is it too.
std::string OtherThanTheNullDevice(pid_t pid, int descriptor) {
    const fs::path link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
    struct stat null_device {};
    struct stat open_on {};
    if (stat("/dev/null", &null_device) != 0) return "(the null device cannot be asked)";
    // stat follows the link to what the descriptor holds open, a socket or an eventfd as well.
    const bool is_null_device =
        stat(link.c_str(), &open_on) == 0 && S_ISCHR(open_on.st_mode) && open_on.st_rdev == null_device.st_rdev;
    if (is_null_device) return {};
    std::error_code unread;
    const std::string target = fs::read_symlink(link, unread).string();
    return unread ? "(not open)" : target;
}

class StartedWithItsStandardStreamsClosed : public LosingTheDisplay,
                                            public ::testing::WithParamInterface<ClosedStreamsCase> {};

TEST_P(StartedWithItsStandardStreamsClosed, AHangUpInALevelEndsItWithItsSaves) {
    const char* const driver = std::getenv("SDL_AUDIODRIVER");
    const std::optional<std::string> kept_driver = driver != nullptr ? std::optional<std::string>(driver) : std::nullopt;
    setenv("SDL_AUDIODRIVER", "zarvok-no-such-driver", 1);
    WriteScreenSettings({});
    const auto output_and_error = [] {
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        return true;
    };
    const auto all_three = [] {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        return true;
    };
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal, std::vector<std::string>{},
                                               GetParam().input_too ? +all_three : +output_and_error);
    if (kept_driver) setenv("SDL_AUDIODRIVER", kept_driver->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    IntoTheFirstLevel();
    if (HasFatalFailure()) return;
    // The descriptors the starter closed; the one it left open is its own.
    for (int descriptor = GetParam().input_too ? STDIN_FILENO : STDOUT_FILENO; descriptor <= STDERR_FILENO;
         ++descriptor) {
        EXPECT_EQ(OtherThanTheNullDevice(program->Pid(), descriptor), "") << "descriptor " << descriptor;
    }

    ASSERT_EQ(kill(program->Pid(), SIGHUP), 0);
    ExpectEndedWithZero(seconds(60));
    EXPECT_TRUE(IsSavedAsEnded(ReadIfThere(SettingsFile()))) << ReadIfThere(SettingsFile());
    EXPECT_TRUE(HasAGameSaved()) << "the game in progress was not saved";
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";
}

INSTANTIATE_TEST_SUITE_P(Program, StartedWithItsStandardStreamsClosed,
                         ::testing::Values(ClosedStreamsCase{"OutputAndError", false},
                                           ClosedStreamsCase{"InputOutputAndError", true}),
                         [](const ::testing::TestParamInfo<ClosedStreamsCase>& info) {
                             return std::string(info.param.name);
                         });

#if defined(__x86_64__)
// Whether the descriptor a held write goes to (its first argument) is a socket: on the main thread,
// the X server's connection.
bool WritesToASocket(pid_t program, const user_regs_struct& registers) {
    std::error_code ignored;
    const fs::path descriptor = "/proc/" + std::to_string(program) + "/fd/" + std::to_string(registers.rdi);
    return fs::read_symlink(descriptor, ignored).string().rfind("socket:", 0) == 0;
}
#endif

// The server killed while the program is about to write to it, so that the write meets a
// connection whose other end has gone: held as it enters the write, in a level.
TEST_F(LosingTheDisplay, AWriteToTheServerAfterItHasGoneEndsAsALogoutDoes) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the program is held only on x86-64";
#else
    Start({});
    IntoTheFirstLevel();
    if (HasFatalFailure()) return;
    const std::optional<std::uintptr_t> write = FunctionInProgram(program->Pid(), "libc.so.6", "writev");
    ASSERT_TRUE(write.has_value()) << "the C library's writev is not found in the program";
    HeldCall held(program->Pid(), *write, WritesToASocket);
    if (!held.IsSet()) GTEST_SKIP() << "the program cannot be held: " << held.Error();
    ASSERT_TRUE(held.WaitUntilHeld(seconds(60))) << held.Error() << "\n" << ReadIfThere(terminal);

    EndTheServer(SIGKILL);
    held.LetGo();
    ExpectEndedWithZero(seconds(60));
    EXPECT_TRUE(IsSavedAsEnded(ReadIfThere(SettingsFile()))) << ReadIfThere(SettingsFile());
    EXPECT_TRUE(HasAGameSaved()) << "the game in progress was not saved\n" << ReadIfThere(terminal);
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";
#endif
}

// A copy that says it ends, played by the test: it holds the lock and answers one start so, and
// lets the lock go when told. The start waits meanwhile, its display open, and runs once it is free.
class EndingCopyStandIn {
public:
    EndingCopyStandIn() {
        fs::create_directories(fs::path(LockFile()).parent_path());
        mLock = open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const platform::single_instance_io::SocketAddress address(platform::single_instance_socket_path("Zarvok"));
        mListening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        mHolds = mLock >= 0 && flock(mLock, LOCK_EX | LOCK_NB) == 0 && address.ok() &&
                 bind(mListening, address.get(), address.size()) == 0 && listen(mListening, 8) == 0;
    }
    ~EndingCopyStandIn() { LetTheLockGo(); }
    EndingCopyStandIn(const EndingCopyStandIn&) = delete;
    EndingCopyStandIn& operator=(const EndingCopyStandIn&) = delete;

    bool Holds() const { return mHolds; }
    // Answers the first start that asks, within the limit, that this copy ends.
    bool AnswerThatItEnds(std::chrono::seconds limit) {
        pollfd asked{mListening, POLLIN, 0};
        if (poll(&asked, 1, static_cast<int>(limit.count() * 1000)) != 1) return false;
        const int start = accept4(mListening, nullptr, nullptr, SOCK_CLOEXEC);
        std::string pending, question;
        const bool answered =
            start >= 0 &&
            platform::single_instance_io::read_line(start, pending, question, static_cast<int>(limit.count() * 1000)) &&
            platform::read_activation_question(question).has_value() &&
            platform::single_instance_io::send_all(start, "running-copy:ending\n");
        if (start >= 0) close(start);
        return answered;
    }
    void LetTheLockGo() {
        if (mListening >= 0) close(mListening);
        if (mLock >= 0) close(mLock);
        mListening = mLock = -1;
        std::error_code ignored;
        fs::remove(platform::single_instance_socket_path("Zarvok"), ignored);
    }

private:
    int mLock = -1;
    int mListening = -1;
    bool mHolds = false;
};

// The server killed while the program asks it which number its input extension's events carry,
// which it asks once it has its window: the program is held as it enters that question. Its
// answer never comes, and the program ends as on a logout, with its settings written.
TEST_F(LosingTheDisplay, WhileItAsksTheServerAboutItsInputEndsAsALogoutDoes) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the program is held only on x86-64";
#else
    // The hold must be set before the program makes its window: it waits, display open, for a
    // copy that ends.
    EndingCopyStandIn ending;
    ASSERT_TRUE(ending.Holds()) << "the test cannot hold the lock";
    Start({});
    ASSERT_TRUE(ending.AnswerThatItEnds(seconds(60))) << "the start did not ask\n" << ReadIfThere(terminal);
    const std::optional<std::uintptr_t> question = FunctionInProgram(program->Pid(), "libX11.so.6", "XQueryExtension");
    ASSERT_TRUE(question.has_value()) << "Xlib's question for an extension is not found in the program";
    const fs::path program_file = ZARVOK_PROGRAM;
    HeldCall held(program->Pid(), *question, [&program_file](pid_t pid, const user_regs_struct& registers) {
        return TextInProgram(pid, registers.rsi) == "XInputExtension" &&
               IsInFile(pid, ReturnAddress(pid, registers), program_file);
    });
    if (!held.IsSet()) GTEST_SKIP() << "the program cannot be held: " << held.Error();
    ending.LetTheLockGo();
    // Wherever the program asks, once its window is there: the pointer moves over the window
    // meanwhile, so that the input extension's first events come too.
    const auto end = std::chrono::steady_clock::now() + seconds(120);
    bool is_held = false;
    for (int step = 0; !is_held && held.IsSet() && std::chrono::steady_clock::now() < end; ++step) {
        if (const std::optional<WindowPlace> window = x.window_of(program->Pid())) {
            x.move_pointer(*window, window->width / 2 + step % 2 * 40, window->height / 2);
        }
        is_held = held.WaitUntilHeld(seconds(1));
    }
    ASSERT_TRUE(is_held) << held.Error() << "\n" << ReadIfThere(terminal);

    EndTheServer(SIGKILL);
    held.LetGo();
    ExpectEndedWithZero(seconds(60));
    EXPECT_TRUE(IsSavedAsEnded(ReadIfThere(SettingsFile()))) << ReadIfThere(SettingsFile());
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";
#endif
}

struct EndingCase {
    const char* name;
    bool in_a_level;
    int signal;
};
void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }

// A logout's signal, and the server gone while the program waits on it as it ends: the program is
// held as it enters Xlib's wait for an event (SDL's wait for its window's unmap), the first wait on
// the server that nothing bounds, and the server is killed then.
class LosingTheDisplayWhileItEnds : public LosingTheDisplay, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(LosingTheDisplayWhileItEnds, HasSavedBeforeItWaitsAndEndsWithZero) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the program is held only on x86-64";
#else
    Start({});
    if (GetParam().in_a_level) IntoTheFirstLevel();
    else ToTheMainMenu(road.main_menu, "Ann");
    if (HasFatalFailure()) return;
    const std::optional<std::uintptr_t> wait = FunctionInProgram(program->Pid(), "libX11.so.6", "XIfEvent");
    ASSERT_TRUE(wait.has_value()) << "Xlib's wait for an event is not found in the program";
    HeldCall held(program->Pid(), *wait);
    if (!held.IsSet()) GTEST_SKIP() << "the program cannot be held: " << held.Error();

    kill(program->Pid(), GetParam().signal);
    ASSERT_TRUE(held.WaitUntilHeld(seconds(120))) << held.Error() << "\n" << ReadIfThere(terminal);
    const std::string settings_at_the_wait = ReadIfThere(SettingsFile());
    const bool game_saved_at_the_wait = HasAGameSaved();
    EndTheServer(SIGKILL);
    held.LetGo();

    // A few seconds: nothing the program does then is slow, and a hang is for ever.
    ExpectEndedWithZero(seconds(60));
    EXPECT_TRUE(IsSavedAsEnded(settings_at_the_wait)) << "the settings were not written before the program waited "
                                                         "on the display\n" << settings_at_the_wait;
    EXPECT_TRUE(IsSavedAsEnded(ReadIfThere(SettingsFile()))) << ReadIfThere(SettingsFile());
    if (GetParam().in_a_level) {
        EXPECT_TRUE(game_saved_at_the_wait) << "the game in progress was not saved before the program waited on "
                                               "the display";
        EXPECT_TRUE(HasAGameSaved()) << "the game in progress was not saved";
    }
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";
#endif
}

INSTANTIATE_TEST_SUITE_P(Ending, LosingTheDisplayWhileItEnds,
                         ::testing::Values(EndingCase{"AtTheMenuOnAHangUp", false, SIGHUP},
                                           EndingCase{"AtTheMenuOnATerminate", false, SIGTERM},
                                           EndingCase{"InALevelOnAHangUp", true, SIGHUP},
                                           EndingCase{"InALevelOnATerminate", true, SIGTERM}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// A logout as it comes: the hang-up, then the server killed a moment later, whichever step of its
// end the program has reached by then. By the microseconds between the two.
class LosingTheDisplayJustAfterAHangUp : public LosingTheDisplay, public ::testing::WithParamInterface<int> {};

TEST_P(LosingTheDisplayJustAfterAHangUp, EndsWithZeroAndTheSettingsWritten) {
    Start({});
    ASSERT_TRUE(program->WaitUntilRunning()) << ReadIfThere(terminal);
    kill(program->Pid(), SIGHUP);
    if (GetParam() > 0) std::this_thread::sleep_for(std::chrono::microseconds(GetParam()));
    EndTheServer(SIGKILL);
    ExpectEndedWithZero(seconds(60));
    EXPECT_TRUE(IsSavedAsEnded(ReadIfThere(SettingsFile()))) << ReadIfThere(SettingsFile());
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";
}

INSTANTIATE_TEST_SUITE_P(Microseconds, LosingTheDisplayJustAfterAHangUp, ::testing::Range(0, 4001, 500));

TEST_F(LosingTheDisplay, WithABoxStandingEndsTheProgramAndTheBoxSoThatANewStartRuns) {
    Start({});
    const ScreenLook new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
    ASSERT_TRUE(ComesUp({&new_player}, seconds(120))) << ReadIfThere(terminal);
    const std::optional<WindowPlace> box = OpenTheVideoStatsBox();
    ASSERT_TRUE(box.has_value()) << "no box\n" << ReadIfThere(terminal);
    const std::vector<pid_t> helpers = ChildrenOf(program->Pid());
    ASSERT_FALSE(helpers.empty()) << "no copy draws the box";

    EndTheServer();
    // A few seconds: nothing the program does is slow, and a hang is for ever.
    const std::optional<int> ended = program->WaitForEnd(seconds(20));
    ASSERT_TRUE(ended.has_value()) << "still running\n" << ReadIfThere(terminal);
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << *ended << "\n" << ReadIfThere(terminal);
    for (const pid_t helper : helpers) EXPECT_FALSE(StaysRunning(helper)) << "the box's copy " << helper << " runs on";
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";

    const OwnXServer next;
    ASSERT_TRUE(next.IsUp());
    ProgramProcess again({}, terminal);
    EXPECT_TRUE(again.WaitUntilRunning()) << "the new start did not run\n" << ReadIfThere(terminal);
    kill(again.Pid(), SIGTERM);
    const std::optional<int> status = again.WaitForEnd(seconds(60));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(terminal);
}

}  // namespace
