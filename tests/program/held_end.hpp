// A program that crashes held at the moment its crash would end it, as a core dump being written
// holds a crashed process: its crash handler has run (the report's copy has started), and the
// process lives on, holding all it held, until the hold is let go. Through ptrace(2) on the main
// thread, which the fault is sent to; the program must be a child of this process.
#pragma once

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace program_test {

class HeldEnd {
public:
    explicit HeldEnd(pid_t program) : program_(program) {
        is_traced_ = ptrace(PTRACE_SEIZE, program_, nullptr, nullptr) == 0;
        if (!is_traced_) trace_error_ = std::strerror(errno);
    }
    ~HeldEnd() { LetItEnd(); }
    HeldEnd(const HeldEnd&) = delete;
    HeldEnd& operator=(const HeldEnd&) = delete;

    // Whether the program could be followed at all (a container may forbid ptrace); why not, if not.
    bool IsTraced() const { return is_traced_; }
    const std::string& TraceError() const { return trace_error_; }

    // Sends the main thread a fault and lets its handler run; holds the thread when the fault comes
    // again, the handler done, to end the process. False when that did not happen within the limit.
    bool CrashAndHoldAtTheEnd(std::chrono::seconds limit) {
        if (!is_traced_ || syscall(SYS_tgkill, program_, program_, SIGSEGV) != 0) return false;
        const auto end = std::chrono::steady_clock::now() + limit;
        int faults = 0;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t got = waitpid(program_, &status, __WALL | WNOHANG);
            if (got == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (got != program_ || !WIFSTOPPED(status)) {
                is_traced_ = false;
                return false;
            }
            int passed_signal = 0;
            if ((status >> 16) == 0) {
                // A signal on its way to the thread: the fault's second coming is held, all else passed on.
                passed_signal = WSTOPSIG(status);
                if (passed_signal == SIGSEGV && ++faults == 2) {
                    is_held_ = true;
                    return true;
                }
            }
            ptrace(PTRACE_CONT, program_, nullptr, reinterpret_cast<void*>(static_cast<long>(passed_signal)));
        }
        return false;
    }

    // The held fault goes on and ends the process.
    void LetItEnd() {
        if (!is_traced_) return;
        ptrace(PTRACE_DETACH, program_, nullptr, reinterpret_cast<void*>(static_cast<long>(is_held_ ? SIGSEGV : 0)));
        is_traced_ = false;
        is_held_ = false;
    }

private:
    pid_t program_;
    bool is_traced_ = false;
    bool is_held_ = false;
    std::string trace_error_;
};

}  // namespace program_test
