// A real window manager (openbox unless another is named, such as icewm) on the test's virtual
// display for as long as the object lives: one that frames each window with a border and a title
// bar, so that a window's client area lies off its frame's corner, as on a player's desktop, and
// that grants full screen.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "x_session.hpp"

namespace program_test {

class FramingWindowManager {
public:
    explicit FramingWindowManager(XSession& x, const std::string& name = "openbox") {
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            // openbox would ask a session manager to keep it; the tests have none.
            if (name == "openbox") execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            execlp(name.c_str(), name.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (x.window_manager_runs()) return;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                failure_ = name + " did not start (deps/debian-packages.txt lists it; scripts/setup installs it)";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        failure_ = name + " did not announce itself on the display within 30 s";
    }
    ~FramingWindowManager() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    FramingWindowManager(const FramingWindowManager&) = delete;
    FramingWindowManager& operator=(const FramingWindowManager&) = delete;

    // Why it does not run; empty when it does.
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string failure_;
};

}  // namespace program_test
