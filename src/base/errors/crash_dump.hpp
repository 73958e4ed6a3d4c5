// What a crash leaves behind: the call stack of the failing thread written into the program log
// after "CallStack:", and a dump file beside the program (or in the first fall-back folder that
// can be written) named after the executable with ".dmp", the previous one kept as ".prev.dmp".
//
// The dump file is our own small format, little-endian, field by field:
//   8 bytes  "ZVKDUMP" and a zero byte
//   u32      format version (1)
//   u32      signal number;  i32 signal code;  u64 fault address
//   u32      process id;  u32 thread id
//   u32      register count, then that many u64: the general registers in the kernel's order
//            (x86-64: r8-r15, rdi, rsi, rbp, rbx, rdx, rax, rcx, rsp, rip, eflags, cs/gs/fs,
//            err, trapno, oldmask, cr2)
//   u32      frame count, then that many u64 return addresses, innermost first
//   u64      stack address (the stack pointer);  u32 byte count, then the bytes from there up
//            (at most 64 KiB, fewer where the stack ends)
//   u32      module count, then per file-backed mapping: u64 start, u64 end, u64 file offset,
//            u16 path length and the path bytes
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crash_signals.hpp"

namespace tolva {

inline constexpr char kCrashDumpMagic[8] = {'Z', 'V', 'K', 'D', 'U', 'M', 'P', '\0'};
inline constexpr std::uint32_t kCrashDumpVersion = 1;
inline constexpr int kCallStackMaxFrames = 512;
inline constexpr unsigned kCallStackTimeoutMs = 5000;

// Installs the crash handler for the process; only the first call acts. The program entry calls
// it first thing (a static library drops objects nothing refers to, so a static initialiser alone
// would not be linked in).
void install_crash_handler();

// Takes again where a crash would write: the log file actually opened (or, before the log has
// made its file, the places it would make it) and the dump's folders. Call it from ordinary code,
// never from a handler; the log calls it once its file is open.
void refresh_crash_report_paths();

// Makes a crash write the listing to `log_path` and the dump to `dump_path` instead, from now on.
void set_crash_report_paths(const char* log_path, const char* dump_path);

// The dump file's name for an executable path: its base name without the extension and ".dmp";
// "minidump.dmp" when the path is empty.
std::string crash_dump_name(std::string_view executable_path);

class CallStack {
public:
    // Writes "CallStack:" and one line per frame (the exported symbol's name, or the address as
    // 0x and at least eight hex digits, then "();"), innermost first, at most 512 frames. With a
    // machine context, the listing starts at the interrupted instruction. Signal-safe.
    static int write(platform::SignalSafeWriter& out, const void* machine_context, std::uint64_t* frames_out = nullptr,
                     int frames_capacity = 0);
};

// Writes the call stack into the log and the dump file for a crash; true when the dump was
// written. Signal-safe: this is what the crash handler runs.
bool write_minidump(const platform::CrashContext& context);

// Test seams: a hook run inside the call-stack walk (a test makes it hang), and the walk's time
// limit in whole seconds (5 unless changed).
void set_call_stack_hook_for_tests(void (*hook)());
void set_call_stack_time_limit_for_tests(unsigned seconds);

}  // namespace tolva
