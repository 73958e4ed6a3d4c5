// A real window manager (openbox unless another is named, such as icewm or metacity) on the test's
// virtual display for as long as the object lives: one that frames each window with a border and a
// title bar, so that a window's client area lies off its frame's corner, as on a player's desktop,
// and that grants full screen. The desktops' own managers run as their sessions start them, each
// on a message bus of its own; the manager's whole process group ends with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "x_session.hpp"

namespace program_test {

class FramingWindowManager {
public:
    explicit FramingWindowManager(XSession& x, const std::string& name = "openbox") : x_(x) {
        std::vector<std::string> command = CommandOf(name);
        std::vector<char*> arguments;
        for (std::string& argument : command) arguments.push_back(argument.data());
        arguments.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execvp(arguments[0], arguments.data());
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
        // The bus a session's manager runs on, and whatever the manager started, go with it.
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // The bus's launcher ends at once, the manager itself a moment later: the next test's
        // manager finds the display free only once this one's hold on its requests has gone.
        for (int tries = 0; tries < 300 && x_.window_requests_held(); ++tries) {
            if (tries == 100) kill(-pid_, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    FramingWindowManager(const FramingWindowManager&) = delete;
    FramingWindowManager& operator=(const FramingWindowManager&) = delete;

    // Why it does not run; empty when it does.
    const std::string& failure() const { return failure_; }

private:
    static std::vector<std::string> CommandOf(const std::string& name) {
        // openbox would ask a session manager to keep it; the tests have none.
        if (name == "openbox") return {"openbox", "--sm-disable"};
        // GNOME's own manager wants a session bus, and takes over from whatever ran before.
        if (name == "metacity") return {"dbus-run-session", "--", "metacity", "--replace"};
        if (name == "mutter") return {"dbus-run-session", "--", "mutter", "--x11", "--replace"};
        if (name == "xfwm4") return {"dbus-run-session", "--", "xfwm4", "--compositor=off"};
        if (name == "kwin_x11") return {"dbus-run-session", "--", "env", "KWIN_COMPOSE=N", "QT_QPA_PLATFORM=xcb",
                                        "kwin_x11", "--replace"};
        return {name};
    }

    XSession& x_;
    pid_t pid_ = -1;
    std::string failure_;
};

}  // namespace program_test
