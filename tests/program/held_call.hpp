// A program's main thread held as it enters a function of a shared library, as a debugger's
// breakpoint holds it: the thread stops there, the rest of the process runs on, and the test does
// what it must before letting the call go on. Through ptrace(2) on the main thread alone; the
// program must be a child of this process and run the same library file as this process. The
// function's first byte is changed for the whole process while the hold is set, so it suits
// functions that only the main thread calls.
#pragma once

#include <dlfcn.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace program_test {

// Where `function` of the shared library `library` (e.g. "libX11.so.6") lies in `program`: at the
// same distance from the start of the library's file in memory as in this process.
inline std::optional<std::uintptr_t> FunctionInProgram(pid_t program, const char* library, const char* function) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) handle = dlopen(library, RTLD_NOW);
    if (handle == nullptr) return std::nullopt;
    void* here = dlsym(handle, function);
    Dl_info info{};
    if (here == nullptr || dladdr(here, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, ignored);
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(here) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    std::ifstream maps("/proc/" + std::to_string(program) + "/maps");
    std::string line;
    std::optional<std::uintptr_t> lowest;
    while (std::getline(maps, line)) {
        const std::size_t path_at = line.find('/');
        if (path_at == std::string::npos || std::filesystem::canonical(line.substr(path_at), ignored) != file) continue;
        std::istringstream fields(line);
        std::uintptr_t start = 0;
        fields >> std::hex >> start;
        if (!lowest || start < *lowest) lowest = start;
    }
    if (!lowest) return std::nullopt;
    return *lowest + offset;
}

#if defined(__x86_64__)

// The text at `address` in the stopped, traced program, up to its '\0' or `longest` bytes.
inline std::string TextInProgram(pid_t program, std::uintptr_t address, std::size_t longest = 256) {
    std::string text;
    while (text.size() < longest) {
        errno = 0;
        const long word = ptrace(PTRACE_PEEKDATA, program, reinterpret_cast<void*>(address + text.size()), nullptr);
        if (errno != 0) break;
        char bytes[sizeof word];
        std::memcpy(bytes, &word, sizeof word);
        for (const char byte : bytes) {
            if (byte == '\0' || text.size() == longest) return text;
            text += byte;
        }
    }
    return text;
}

// Whether `address` lies in the program's memory where it maps `file` (its code, say).
inline bool IsInFile(pid_t program, std::uintptr_t address, const std::filesystem::path& file) {
    std::error_code ignored;
    const std::filesystem::path wanted = std::filesystem::canonical(file, ignored);
    std::ifstream maps("/proc/" + std::to_string(program) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t path_at = line.find('/');
        if (path_at == std::string::npos || std::filesystem::canonical(line.substr(path_at), ignored) != wanted) continue;
        std::istringstream fields(line);
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        fields >> std::hex >> start >> dash >> end;
        if (address >= start && address < end) return true;
    }
    return false;
}

// The address a call held at a function's entry returns to.
inline std::uintptr_t ReturnAddress(pid_t program, const user_regs_struct& registers) {
    return static_cast<std::uintptr_t>(ptrace(PTRACE_PEEKDATA, program, reinterpret_cast<void*>(registers.rsp), nullptr));
}

class HeldCall {
public:
    // Which calls to hold, from the program (stopped at the function's entry, so that its arguments
    // and return address can be read) and its registers there; the others go on as if no hold
    // were set. Every call is held when none is given.
    using Wanted = std::function<bool(pid_t program, const user_regs_struct& registers)>;

    HeldCall(pid_t program, std::uintptr_t address, Wanted wanted = {})
        : program_(program), address_(address), wanted_(std::move(wanted)) {
        if (ptrace(PTRACE_SEIZE, program_, nullptr, nullptr) != 0) {
            error_ = std::string("ptrace: ") + std::strerror(errno);
            return;
        }
        is_traced_ = true;
        // Memory is changed only while the thread is held.
        if (ptrace(PTRACE_INTERRUPT, program_, nullptr, nullptr) != 0 || !WaitForStop()) {
            error_ = "the main thread could not be stopped";
            return;
        }
        errno = 0;
        original_ = ptrace(PTRACE_PEEKTEXT, program_, reinterpret_cast<void*>(address_), nullptr);
        if (errno != 0) {
            error_ = std::string("the function cannot be read: ") + std::strerror(errno);
            return;
        }
        const long trap = (original_ & ~0xFFL) | 0xCC;  // int3
        if (ptrace(PTRACE_POKETEXT, program_, reinterpret_cast<void*>(address_), reinterpret_cast<void*>(trap)) != 0) {
            error_ = std::string("the hold cannot be set: ") + std::strerror(errno);
            return;
        }
        is_set_ = true;
        ptrace(PTRACE_CONT, program_, nullptr, nullptr);
    }
    ~HeldCall() { LetGo(); }
    HeldCall(const HeldCall&) = delete;
    HeldCall& operator=(const HeldCall&) = delete;

    // Whether the hold is set; why not, if not (a container may forbid ptrace).
    bool IsSet() const { return is_set_; }
    const std::string& Error() const { return error_; }

    // True once the main thread stands at the function's entry, within the limit. Signals on their
    // way to the thread are passed on meanwhile.
    bool WaitUntilHeld(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (is_set_ && !is_held_ && std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t got = waitpid(program_, &status, __WALL | WNOHANG);
            if (got == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (got != program_ || !WIFSTOPPED(status)) {
                // Ended: nothing is held, and there is nothing to let go.
                is_set_ = is_traced_ = false;
                error_ = "the program ended before it reached the function";
                return false;
            }
            int passed_signal = 0;
            if ((status >> 16) == 0) {
                passed_signal = WSTOPSIG(status);
                if (passed_signal == SIGTRAP && TrappedHere()) {
                    if (IsWanted()) {
                        is_held_ = true;
                        return true;
                    }
                    if (!StepOver()) {
                        error_ = "a call that is not held could not go on";
                        return false;
                    }
                    continue;
                }
            }
            ptrace(PTRACE_CONT, program_, nullptr, reinterpret_cast<void*>(static_cast<long>(passed_signal)));
        }
        return is_held_;
    }

    // The function as it was, the held thread at its entry again, and the program left to itself.
    void LetGo() {
        if (!is_traced_) return;
        if (!is_held_ && is_set_) {
            // Running: stopped first, to change the memory back.
            if (ptrace(PTRACE_INTERRUPT, program_, nullptr, nullptr) != 0 || !WaitForStop()) is_set_ = false;
        }
        if (is_set_) {
            ptrace(PTRACE_POKETEXT, program_, reinterpret_cast<void*>(address_), reinterpret_cast<void*>(original_));
        }
        if (is_held_ || is_at_other_call_) {
            user_regs_struct registers{};
            ptrace(PTRACE_GETREGS, program_, nullptr, &registers);
            registers.rip = address_;
            ptrace(PTRACE_SETREGS, program_, nullptr, &registers);
        }
        ptrace(PTRACE_DETACH, program_, nullptr, nullptr);
        is_traced_ = is_set_ = is_held_ = is_at_other_call_ = false;
    }

private:
    // Waits for the thread's stop after an interrupt; signals that come first are kept for it.
    bool WaitForStop() {
        for (;;) {
            int status = 0;
            if (waitpid(program_, &status, __WALL) != program_ || !WIFSTOPPED(status)) return false;
            if ((status >> 16) == PTRACE_EVENT_STOP) return true;
            const int passed_signal = (status >> 16) == 0 ? WSTOPSIG(status) : 0;
            // The function reached meanwhile: held there, its trap not passed on; a call that is
            // not wanted is stopped there as well, and the stop is all that is needed.
            if (passed_signal == SIGTRAP && is_set_ && TrappedHere()) {
                if (IsWanted()) is_held_ = true;
                else is_at_other_call_ = true;
                return true;
            }
            ptrace(PTRACE_CONT, program_, nullptr, reinterpret_cast<void*>(static_cast<long>(passed_signal)));
        }
    }
    bool TrappedHere() {
        user_regs_struct registers{};
        return ptrace(PTRACE_GETREGS, program_, nullptr, &registers) == 0 && registers.rip == address_ + 1;
    }
    // Whether the call trapped now is one to hold; its registers are read as at the entry.
    bool IsWanted() {
        if (!wanted_) return true;
        user_regs_struct registers{};
        if (ptrace(PTRACE_GETREGS, program_, nullptr, &registers) != 0) return false;
        registers.rip = address_;
        return wanted_(program_, registers);
    }
    // A call not to hold goes on: its first instruction runs from the function's own bytes, one
    // step, and the trap is set again behind it. A signal that comes meanwhile is passed on after.
    bool StepOver() {
        user_regs_struct registers{};
        if (ptrace(PTRACE_GETREGS, program_, nullptr, &registers) != 0) return false;
        registers.rip = address_;
        ptrace(PTRACE_SETREGS, program_, nullptr, &registers);
        ptrace(PTRACE_POKETEXT, program_, reinterpret_cast<void*>(address_), reinterpret_cast<void*>(original_));
        int passed_signal = 0;
        for (;;) {
            int status = 0;
            if (ptrace(PTRACE_SINGLESTEP, program_, nullptr, nullptr) != 0 ||
                waitpid(program_, &status, __WALL) != program_ || !WIFSTOPPED(status)) {
                return false;
            }
            if ((status >> 16) != 0) continue;  // a stop of the tracer's own: the step is still to come
            if (WSTOPSIG(status) == SIGTRAP) break;
            passed_signal = WSTOPSIG(status);
        }
        const long trap = (original_ & ~0xFFL) | 0xCC;
        ptrace(PTRACE_POKETEXT, program_, reinterpret_cast<void*>(address_), reinterpret_cast<void*>(trap));
        return ptrace(PTRACE_CONT, program_, nullptr, reinterpret_cast<void*>(static_cast<long>(passed_signal))) == 0;
    }

    pid_t program_;
    std::uintptr_t address_;
    Wanted wanted_;
    long original_ = 0;
    bool is_traced_ = false;
    bool is_set_ = false;
    bool is_held_ = false;
    bool is_at_other_call_ = false;  // stopped at the trap of a call that is not held, as the hold ends
    std::string error_;
};

#endif

}  // namespace program_test
