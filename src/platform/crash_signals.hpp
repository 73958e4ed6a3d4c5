// What a crash handler needs from the system: handlers for the fatal signals on an alternate
// stack, and tools that are safe to use inside them (writing without allocation or locks, the
// call stack from the unwinder, memory reads that cannot fault, the registers and the loaded
// modules). Everything here marked "signal-safe" may run in a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct CrashContext {
    int signal = 0;
    int code = 0;                          // the signal's si_code
    const void* fault_address = nullptr;   // si_addr
    const void* machine_context = nullptr; // the interrupted thread's ucontext_t
};

using CrashHandler = void (*)(const CrashContext& context);

// Installs `handler` for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP on an alternate stack
// of the calling thread (other threads that crash use their own stack). After the handler returns,
// the signal's default action ends the process, so a crash still ends as a crash. A second thread
// that crashes meanwhile waits for the first one's report to end the process. Warms up the
// unwinder so its first use inside a handler does not load anything. False when the system refused.
bool install_crash_signals(CrashHandler handler);

// Buffered writing to a descriptor (signal-safe).
class SignalSafeWriter {
public:
    explicit SignalSafeWriter(int fd) : fd_(fd) {}
    ~SignalSafeWriter() { flush(); }
    SignalSafeWriter(const SignalSafeWriter&) = delete;
    SignalSafeWriter& operator=(const SignalSafeWriter&) = delete;

    SignalSafeWriter& text(const char* text);
    SignalSafeWriter& bytes(const void* data, std::size_t size);
    SignalSafeWriter& decimal(std::int64_t value);
    // "0x" and upper-case hex digits, at least min_digits of them.
    SignalSafeWriter& hex(std::uint64_t value, int min_digits);
    SignalSafeWriter& u16(std::uint16_t value);  // little-endian
    SignalSafeWriter& u32(std::uint32_t value);
    SignalSafeWriter& u64(std::uint64_t value);
    // Overwrites four bytes already written, at an offset from the start of this writer.
    void patch_u32(std::uint64_t offset, std::uint32_t value);
    bool flush();

    std::uint64_t offset() const { return written_ + used_; }
    bool ok() const { return ok_; }
    int fd() const { return fd_; }

private:
    int fd_;
    char buffer_[512];
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    bool ok_ = true;
};

// Descriptor operations (signal-safe). Each returns -1 or false on failure.
int open_for_append(const char* path);  // created when missing
int create_for_writing(const char* path);  // created or truncated
void close_descriptor(int fd);
bool rename_path(const char* from, const char* to);

// Return addresses of the calling thread's stack, innermost first (signal-safe after install).
int capture_call_stack(void** frames, int max_frames);
// The instruction address and the stack pointer of an interrupted thread, or 0.
std::uint64_t instruction_address(const void* machine_context);
std::uint64_t stack_address(const void* machine_context);
// The interrupted thread's general registers in the kernel's order; the number written.
std::size_t read_registers(const void* machine_context, std::uint64_t* out, std::size_t max);
// The exported symbol that contains an address, or false. Takes the loader's lock: run it under a
// time limit when the crashed thread may hold that lock.
bool symbol_name(const void* address, char* out, std::size_t size);
// Copies readable memory; stops at the first unreadable page and returns the bytes copied, so a
// damaged pointer never faults (signal-safe).
std::size_t read_memory(std::uint64_t address, void* out, std::size_t size);

// Visits every file-backed mapping of the process (signal-safe; reads /proc/self/maps).
using ModuleVisitor = void (*)(std::uint64_t start, std::uint64_t end, std::uint64_t offset, const char* path,
                               void* context);
void for_each_module(ModuleVisitor visit, void* context);

// Runs work and cuts it off after the time limit (whole seconds); true when it finished. One
// thread at a time. Signal-safe: meant for a crash handler, whose work may hang on a lock the
// crashed thread held.
bool run_with_time_limit(unsigned seconds, void (*work)(void*), void* context);

std::uint32_t current_process_id();
std::uint32_t current_thread_id();

}  // namespace platform
