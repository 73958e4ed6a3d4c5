// Closing the crash report's window as a player does, for the tests that end a report they brought up.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/app/crash_report_windows.hpp"
#include "x_session.hpp"

namespace program_test {

// Clicks Close Now on the report's window and waits, a minute at most, for the report's process (a
// child of this process) to end. Its wait status; nothing when it did not end.
inline std::optional<int> CloseTheReport(XSession& x, const WindowPlace& window, pid_t report) {
    x.click(window, window.width / 2, Lyra::CrashReportWindows::ErrorWindowButtonTop(window.height) + 12);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 600 && ended == 0; ++i) {
        ended = waitpid(report, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ended != report) return std::nullopt;
    return status;
}

}  // namespace program_test
