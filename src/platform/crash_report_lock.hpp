// The single-instance lock carried from a crashed copy to the copy that shows its report. The crashed
// process starts report mode and ends; a lock taken afresh by report mode would leave a moment (or,
// with a crashed process slow to die, a long while) in which a start could run a whole game beside
// the report. So the descriptors that hold the lock stay open across the crash handler's exec: flock(2)
// locks belong to the open file, which the report's copy then shares, and the lock is held without a
// gap until the report ends. The report's copy listens where the game did and tells each start that a
// report stands, so that the start can say so and end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/local_listener.hpp"

namespace platform {

// What the report's copy answers a start; a start that hears it ends.
inline constexpr std::string_view kShowingReportMessage = "running-copy:crash-report\n";
// The command-line word, followed by "=" and the report file, that starts report mode: a start
// that cannot ask the lock's holder tells a report from a game by it.
inline constexpr char kCrashReportOption[] = "-crashreport";

// The lock's holder offers the descriptors that hold the lock (-1 for one it has not) to a crash
// report, and withdraws them before it closes them. Ordinary code.
void offer_lock_to_crash_report(int lock_fd, int folder_fd);
void withdraw_lock_from_crash_report(int lock_fd, int folder_fd);

// In the crash handler's fresh copy, before it becomes report mode (signal-safe): keeps the offered
// descriptors open across exec and writes their numbers ("L,F") into `out` for report mode's command
// line. False when no lock is offered.
bool keep_lock_across_exec(char* out, std::size_t size);

// This process's short name, as `pgrep` and a start's line name it. Report mode is started through
// /proc/self/exe, which would name it "exe": the crashed copy passes its own name as report mode's
// first argument, and report mode takes the last part of that as its name, before it starts a thread.
std::string own_process_name();
void take_process_name(std::string_view first_argument);

// The line a start says when a crash report holds the player's files.
std::string crash_report_holder_line(std::string_view product, pid_t report);

// The process that listens on the other end of a connected local socket; 0 when it cannot tell.
pid_t listening_process(int connected_fd);

// Report mode's hold on the lock of `product`'s copies, from construction to destruction.
class CrashReportLock {
public:
    // Takes over the descriptors named by `passed` ("L,F", as keep_lock_across_exec wrote them) when
    // they are this product's lock file and folder and hold the lock; otherwise takes the lock when it
    // is free. Holding it, listens beside it and answers each start with kShowingReportMessage. Where
    // another copy holds the lock (the crashed one held none: the screensaver), the report runs beside
    // that copy and holds nothing.
    CrashReportLock(std::string_view product, std::string_view passed);
    ~CrashReportLock();
    CrashReportLock(const CrashReportLock&) = delete;
    CrashReportLock& operator=(const CrashReportLock&) = delete;

    bool holds() const { return lock_fd_ >= 0 || folder_fd_ >= 0; }
    bool is_listening() const { return listener_.is_listening(); }
    // Why it holds or listens not; empty when it does both.
    const std::string& error() const { return error_; }

private:
    void adopt(std::string_view passed);
    void take_when_free();
    void start_listening();

    std::string folder_;
    std::string lock_path_;
    std::string socket_path_;
    std::string error_;
    int lock_fd_ = -1;
    int folder_fd_ = -1;
    LocalListener listener_;
};

}  // namespace platform
