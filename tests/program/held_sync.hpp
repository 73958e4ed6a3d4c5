// A program's main thread held at the start of its fsync(2) of one file, as a disk that stalls in the
// middle of a save holds it: the save's new content is written beside the file and not yet in its
// place, and what the program does after the sync (the look whether it may still put it there, the
// rename) waits until the hold is let go. Or held where it is, as a long step of its loop holds it,
// while the program's other threads run on. Through ptrace(2), on x86-64 Linux; the program must be
// a child of this process.
#pragma once

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <sys/user.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace program_test {

class HeldSync {
public:
    static constexpr bool kIsAvailable =
#if defined(__x86_64__)
        true;
#else
        false;
#endif

    // Stops the thread where it is now; HoldAtTheSync follows it from there.
    HeldSync(pid_t thread, std::string name_part) : thread_(thread), name_part_(std::move(name_part)) {
        if (!kIsAvailable) return;
        is_traced_ = ptrace(PTRACE_SEIZE, thread_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) == 0 &&
                     ptrace(PTRACE_INTERRUPT, thread_, nullptr, nullptr) == 0;
        if (!is_traced_) trace_error_ = std::strerror(errno);
    }
    ~HeldSync() { LetGo(); }
    HeldSync(const HeldSync&) = delete;
    HeldSync& operator=(const HeldSync&) = delete;

    // Whether the thread could be followed at all (a container may forbid ptrace); why not, if not.
    bool IsTraced() const { return is_traced_; }
    const std::string& TraceError() const { return trace_error_; }

    // Lets the thread run, call after call, until one enters fsync(2) on a file whose path holds
    // the name part, and holds it there. False when that did not happen within the limit, or the
    // program ended.
    bool HoldAtTheSync(std::chrono::seconds limit) {
        is_held_ = is_traced_ && FollowUntilTheSync(std::chrono::steady_clock::now() + limit);
        return is_held_;
    }

    // Holds the thread where it is until LetGo; a signal on its way to it goes on first. False when
    // it did not stop within the limit, or the program ended.
    bool HoldWhereItIs(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (is_traced_ && std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t got = waitpid(thread_, &status, __WALL | WNOHANG);
            if (got == 0) {
                usleep(10000);
                continue;
            }
            if (got != thread_ || !WIFSTOPPED(status)) break;
            if ((status >> 16) == PTRACE_EVENT_STOP) {
                is_held_ = true;
                return true;
            }
            ptrace(PTRACE_CONT, thread_, nullptr, reinterpret_cast<void*>(static_cast<long>(WSTOPSIG(status))));
            ptrace(PTRACE_INTERRUPT, thread_, nullptr, nullptr);
        }
        return false;
    }

    // Stops the whole program, as kill -STOP does, and lets the held thread go into that stop: it
    // syncs, looks and renames only once the program is continued. False when the program's other
    // threads did not stop within the limit.
    bool StopTheProgramAndLetGo(std::chrono::seconds limit) {
        if (!is_held_ || kill(thread_, SIGSTOP) != 0) return false;
        const auto end = std::chrono::steady_clock::now() + limit;
        // Let go before the stop is in force, the thread would finish the save at once.
        while (!AreTheOtherThreadsStopped()) {
            if (std::chrono::steady_clock::now() > end) return false;
            usleep(10000);
        }
        LetGo();
        return true;
    }

    // The thread goes on: into its sync, or first into a stop the whole program is in by now.
    void LetGo() {
        if (is_traced_) ptrace(PTRACE_DETACH, thread_, nullptr, nullptr);
        is_traced_ = false;
        is_held_ = false;
    }

private:
    bool FollowUntilTheSync(std::chrono::steady_clock::time_point end) {
#if defined(__x86_64__)
        for (;;) {
            int status = 0;
            if (waitpid(thread_, &status, __WALL) != thread_ || WIFEXITED(status) || WIFSIGNALED(status)) {
                is_traced_ = false;
                return false;
            }
            int passed_signal = 0;
            if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
                user_regs_struct registers{};
                ptrace(PTRACE_GETREGS, thread_, nullptr, &registers);
                // At a call's entry its result is not there yet.
                const bool enters = static_cast<long>(registers.rax) == -ENOSYS;
                const bool syncs = enters && registers.orig_rax == SYS_fsync;
                if (syncs && IsTheFile(static_cast<int>(registers.rdi))) return true;
            } else if ((status >> 16) == 0) {
                // A signal on its way to the thread, passed on as it is.
                passed_signal = WSTOPSIG(status);
            }
            if (std::chrono::steady_clock::now() > end) return false;
            ptrace(PTRACE_SYSCALL, thread_, nullptr, reinterpret_cast<void*>(static_cast<long>(passed_signal)));
        }
#else
        (void)end;
        return false;
#endif
    }

    bool AreTheOtherThreadsStopped() const {
        std::error_code error;
        const std::filesystem::path tasks = std::filesystem::path("/proc") / std::to_string(thread_) / "task";
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            if (task.path().filename() == std::to_string(thread_)) continue;
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // The state follows the name, which is in parentheses and may hold any character.
            const std::size_t name_end = line.rfind(')');
            if (name_end == std::string::npos || name_end + 2 >= line.size()) continue;  // the thread ended
            if (line[name_end + 2] != 'T') return false;
        }
        return !error;
    }

    bool IsTheFile(int descriptor) const {
        std::error_code error;
        const std::filesystem::path link =
            std::filesystem::path("/proc") / std::to_string(thread_) / "fd" / std::to_string(descriptor);
        return std::filesystem::read_symlink(link, error).string().find(name_part_) != std::string::npos;
    }

    pid_t thread_;
    std::string name_part_;
    bool is_traced_ = false;
    bool is_held_ = false;
    std::string trace_error_;
};

}  // namespace program_test
