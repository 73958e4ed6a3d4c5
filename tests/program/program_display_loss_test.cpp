// The real program losing its display: the X server it runs on ends under it, as a logout that
// takes the server down first does. In a game the program ends as on a logout, with exit code 0,
// its settings written and the game in progress saved; with a box standing, the program and the
// copy drawing the box both end, the lock is free and a new start on a new X server runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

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
    // Ends the server as a session's end does, and waits until it has gone.
    void EndTheServer() {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }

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

// Its server comes before the X session of the fixture, which is made on it.
class LosingTheDisplay : public OwnXServer, public StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(IsUp()) << "no X server of the test's own could be started";
    }
};

TEST_F(LosingTheDisplay, InASubLevelEndsAsALogoutDoesWithTheSettingsWrittenAndTheGameSaved) {
    const ScreenLook main_menu{"main-menu", data_picture("menu/main/background")};
    const ScreenLook campaign{"campaign-map", data_picture("menu/campaign/background")};
    const ScreenLook help{"help", data_picture("menu/help/background")};
    const ScreenLook playfield{"playfield-1-1", data_picture_file("data/gui/backgrounds/level01_1.png"), 14, 10};
    full_screens = {&main_menu, &campaign, &help, &playfield};
    Start({});
    ToTheMainMenu(main_menu, "Ann");
    if (HasFatalFailure()) return;
    Press("main", "play");
    ASSERT_TRUE(WaitFor(campaign, seconds(60)));
    Press("campaign", "start");
    ASSERT_TRUE(WaitFor(help, seconds(30)));
    Press("help", "ok");
    ASSERT_TRUE(WaitFor(playfield, seconds(60)));
    const fs::path autosave = fs::path(platform::user_data_folder()) / "saves/autosave";
    ASSERT_FALSE(fs::exists(autosave) && !fs::is_empty(autosave)) << "a game saved before the display went";

    EndTheServer();
    ExpectEndedWithZero(seconds(60));
    const std::string settings = ReadIfThere(SettingsFile());
    EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
    EXPECT_TRUE(fs::exists(autosave) && !fs::is_empty(autosave)) << "the game in progress was not saved\n"
                                                                   << ReadIfThere(terminal);
}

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
