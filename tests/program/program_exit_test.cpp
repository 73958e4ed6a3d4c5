// The program as a real process on the virtual display: a termination signal (a logout, a kill,
// Ctrl+C) ends it as the window's close does, with its settings written and exit code 0; and on a
// machine without a sound device its terminal says so in one line, without the sound library's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

extern "C" char** environ;

fs::path SettingsFile() { return test_support::current_home().root() / "config/Tolvarin/Zarvok/registry.txt"; }

std::string ReadIfThere(const fs::path& path) {
    return fs::exists(path) ? test_support::read_file(path) : std::string();
}

// The program started with this process's environment (its temporary home included), less the
// named variables; its standard output and error go to one file.
class ProgramProcess {
public:
    ProgramProcess(const std::vector<std::string>& unset, const fs::path& output) {
        std::vector<std::string> kept;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            bool drop = name == "LSAN_OPTIONS";
            for (const std::string& unwanted : unset) drop = drop || name == unwanted;
            if (!drop) kept.push_back(text);
        }
        // SDL's D-Bus connection keeps a buffer to the end, which is not the program's leak.
        kept.push_back(std::string("LSAN_OPTIONS=suppressions=") + ZARVOK_LSAN_SUPPRESSIONS);
        std::vector<char*> environment;
        for (std::string& text : kept) environment.push_back(text.data());
        environment.push_back(nullptr);
        const std::string program = ZARVOK_PROGRAM;
        char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        mPid = fork();
        if (mPid == 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execve(program.c_str(), arguments, environment.data());
            _exit(127);
        }
        close(out);
    }
    ~ProgramProcess() {
        if (mPid > 0 && !mStatus) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    // Whether its main loop runs: the settings read at start mark the run as in progress.
    bool WaitUntilRunning() {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            if (ReadIfThere(SettingsFile()).find("\"InProgress\"=dword:00000001") != std::string::npos) {
                // A few passes of the loop, so that the signal meets the running program.
                std::this_thread::sleep_for(300ms);
                return true;
            }
            if (Ended()) return false;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The wait status once it ended within the time, else nothing.
    std::optional<int> WaitForEnd(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!Ended() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
        return mStatus;
    }
    pid_t Pid() const { return mPid; }

private:
    bool Ended() {
        if (mStatus) return true;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) mStatus = status;
        return mStatus.has_value();
    }

    pid_t mPid = -1;
    std::optional<int> mStatus;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
            GTEST_SKIP() << reason << ": the program needs a virtual X display";
        }
    }
    fs::path mOutput = test_support::current_home().root() / "terminal.txt";
};

class TerminationSignal : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminationSignal, EndsTheProgramAsTheWindowCloseDoesWithItsSettingsWritten) {
    ProgramProcess program({"SDL_AUDIODRIVER"}, mOutput);
    ASSERT_TRUE(program.WaitUntilRunning()) << ReadIfThere(mOutput);
    ASSERT_EQ(kill(program.Pid(), GetParam()), 0);
    const std::optional<int> status = program.WaitForEnd(60s);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << ReadIfThere(mOutput);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadIfThere(mOutput);
    // What the close writes at the end of the run: the run is over, and the sound settings stand.
    const std::string settings = ReadIfThere(SettingsFile());
    EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"MusicVolume\"="), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"Muted\"="), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(Program, TerminationSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGINT ? "Int"
                                                                       : "Hup");
                         });

TEST_F(ProgramTest, WithoutASoundDeviceTheTerminalSaysSoInOneLineOnly) {
    ProgramProcess program({"SDL_AUDIODRIVER", "AUDIODEV"}, mOutput);
    ASSERT_TRUE(program.WaitUntilRunning()) << ReadIfThere(mOutput);
    kill(program.Pid(), SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(60s).has_value());
    const std::string terminal = ReadIfThere(mOutput);
    std::istringstream lines(terminal);
    std::vector<std::string> noSound;
    std::vector<std::string> soundLibrary;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("zarvok: no sound: ", 0) == 0) noSound.push_back(line);
        if (line.rfind("ALSA lib ", 0) == 0) soundLibrary.push_back(line);
    }
    if (noSound.empty()) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(noSound.size(), 1u) << terminal;
    // The one line keeps the real reason.
    EXPECT_GT(noSound.front().size(), std::string("zarvok: no sound: ").size() + 10) << terminal;
    EXPECT_TRUE(soundLibrary.empty()) << terminal;
}

}  // namespace
