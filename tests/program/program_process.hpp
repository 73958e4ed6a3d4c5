// The real program as a process of the test's own: started with the test's environment (its
// temporary home included) less some variables, its terminal output in one file, watched through
// its settings file, and killed if the test ends before it does.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.hpp"
#include "test_support/temp_home.hpp"

extern "C" char** environ;

namespace program_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline fs::path SettingsFile() {
    return test_support::current_home().root() / "config/Tolvarin/Zarvok/registry.txt";
}

inline std::string LockFile() { return platform::user_data_folder() + "Zarvok.lock"; }

// Whether a process could take the lock now: nobody holds it. With no lock file (a start that
// ended before it made the player's folder) nobody can; the look makes none.
inline bool IsLockFree() {
    const int fd = open(LockFile().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const bool is_free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return is_free;
}

inline std::string ReadIfThere(const fs::path& path) {
    return fs::exists(path) ? test_support::read_file(path) : std::string();
}

// The program started with this process's environment (its temporary home included), less the
// named variables, and with the command-line arguments given; its standard output and error go to
// one file. `in_the_child`, when given, runs in the child before the program replaces it (system
// calls only); when it fails, the program is not started and the child ends with 126. `program` is
// the built one unless a copy elsewhere is given.
class ProgramProcess {
public:
    ProgramProcess(const std::vector<std::string>& unset, const fs::path& output,
                   std::vector<std::string> options = {}, bool (*in_the_child)() = nullptr,
                   const fs::path& program_file = ZARVOK_PROGRAM) {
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
        std::string program = program_file.string();
        std::vector<char*> arguments{program.data()};
        for (std::string& option : options) arguments.push_back(option.data());
        arguments.push_back(nullptr);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        mPid = fork();
        if (mPid == 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            if (in_the_child != nullptr && !in_the_child()) _exit(126);
            execve(program.c_str(), arguments.data(), environment.data());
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

// Sends the running program the signal and expects it to end as the window's close ends it: exit
// code 0, and the run written as over in its settings.
inline void ExpectASignalToEndItAsTheCloseDoes(ProgramProcess& program, int signal, const fs::path& output) {
    ASSERT_EQ(kill(program.Pid(), signal), 0);
    const std::optional<int> status = program.WaitForEnd(60s);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << ReadIfThere(output);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadIfThere(output);
    const std::string settings = ReadIfThere(SettingsFile());
    EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
}

// The log settings file beside the program for the scope of a test, so that the program logs.
class LogSettingsBesideTheProgram {
public:
    LogSettingsBesideTheProgram() { test_support::write_file(path_, "[!] +*\n[*] +*\n"); }
    ~LogSettingsBesideTheProgram() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }

private:
    fs::path path_ = fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.log.ini";
};

}  // namespace program_test
