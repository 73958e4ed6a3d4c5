// The system calls a program's listening thread makes while it answers one start: followed through
// ptrace(2) on x86-64 Linux from the read that brings the start's question whole to the send of the
// answer, so that a test can tell whether anything in between waits (a pause there holds up every
// start behind this one). The program must be a child of this process, or this process root.
#pragma once

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace program_test {

class AnswerCalls {
public:
    static constexpr bool kIsAvailable =
#if defined(__x86_64__)
        true;
#else
        false;
#endif

    // One call the thread entered: its number and its first three arguments.
    struct Call {
        long number = 0;
        unsigned long long arguments[3] = {};

        // Whether it may wait for time to pass: a sleep, or a poll or select with a time limit.
        bool Waits() const {
#if defined(__x86_64__)
            switch (number) {
                case SYS_nanosleep:
                case SYS_clock_nanosleep:
                case SYS_pause:
                    return true;
                case SYS_poll:
                    return static_cast<int>(arguments[2]) != 0;
                case SYS_ppoll:
                    return arguments[2] != 0;  // a limit given (a zero one is rare enough to count)
                case SYS_select:
                case SYS_pselect6:
                    return true;
                default:
                    return false;
            }
#else
            return false;
#endif
        }
        std::string Describe() const {
            return "call " + std::to_string(number) + "(" + std::to_string(arguments[0]) + ", " +
                   std::to_string(arguments[1]) + ", " + std::to_string(arguments[2]) + ")";
        }
    };

    // Stops the thread where it is now; FollowOneAnswer follows it from there.
    explicit AnswerCalls(pid_t thread) : thread_(thread) {
        if (!kIsAvailable) return;
        is_traced_ = ptrace(PTRACE_SEIZE, thread_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) == 0 &&
                     ptrace(PTRACE_INTERRUPT, thread_, nullptr, nullptr) == 0;
        if (!is_traced_) trace_error_ = std::strerror(errno);
    }
    ~AnswerCalls() {
        if (is_traced_) ptrace(PTRACE_DETACH, thread_, nullptr, nullptr);
    }
    AnswerCalls(const AnswerCalls&) = delete;
    AnswerCalls& operator=(const AnswerCalls&) = delete;

    bool IsTraced() const { return is_traced_; }
    const std::string& TraceError() const { return trace_error_; }

    // Lets the thread run, call after call, until it enters a send after a read that brought bytes,
    // and holds it there: the calls it entered in between. Nothing when that did not happen within
    // the limit, or the thread ended.
    std::optional<std::vector<Call>> FollowOneAnswer(std::chrono::seconds limit) {
#if defined(__x86_64__)
        const auto end = std::chrono::steady_clock::now() + limit;
        std::vector<Call> between;
        bool has_read = false;
        while (is_traced_ && std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t got = waitpid(thread_, &status, __WALL | WNOHANG);
            if (got == 0) {
                usleep(1000);
                continue;
            }
            if (got != thread_ || !WIFSTOPPED(status)) {
                is_traced_ = false;
                break;
            }
            // A signal on its way to the thread goes on; a stop of ptrace's own is passed over.
            int passed_signal = 0;
            if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
                __ptrace_syscall_info info{};
                if (ptrace(PTRACE_GET_SYSCALL_INFO, thread_, reinterpret_cast<void*>(sizeof info), &info) > 0) {
                    if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
                        const bool was_read =
                            last_entered_ == SYS_recvfrom || last_entered_ == SYS_recvmsg || last_entered_ == SYS_read;
                        if (was_read && !info.exit.is_error && info.exit.rval > 0) {
                            has_read = true;
                            between.clear();
                        }
                    } else if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                        last_entered_ = static_cast<long>(info.entry.nr);
                        const bool is_send =
                            last_entered_ == SYS_sendto || last_entered_ == SYS_sendmsg || last_entered_ == SYS_write;
                        if (has_read && is_send) return between;  // held at the send until detached
                        if (has_read) {
                            Call call;
                            call.number = last_entered_;
                            for (int i = 0; i < 3; ++i) call.arguments[i] = info.entry.args[i];
                            between.push_back(call);
                        }
                    }
                }
            } else if ((status >> 16) == 0) {
                passed_signal = WSTOPSIG(status);
            }
            if (ptrace(PTRACE_SYSCALL, thread_, nullptr, reinterpret_cast<void*>(static_cast<long>(passed_signal))) != 0) {
                break;
            }
        }
#else
        (void)limit;
#endif
        return std::nullopt;
    }

private:
    pid_t thread_;
    bool is_traced_ = false;
    long last_entered_ = -1;
    std::string trace_error_;
};

}  // namespace program_test
