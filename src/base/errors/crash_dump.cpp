// The crash handler: the call-stack listing into the log under a time limit, then the dump file.
// Everything that runs after the crash works on paths prepared beforehand and on fixed buffers.
#include "base/errors/crash_dump.hpp"

#include <atomic>
#include <cstring>

#include "base/files/fixed_path.hpp"
#include "base/logging/log.hpp"
#include "base/logging/program_log.hpp"
#include "platform/paths.hpp"

namespace tolva {
namespace {

// Also the most folders that fallback_folders() can return; its arrays are sized by this.
constexpr int kMaxCandidates = 4;
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kStackBytes = 64 * 1024;

// Paths a crash tries in order; filled by ordinary code, read by the handler.
struct Candidates {
    char paths[kMaxCandidates][kMaxPath];
    std::atomic<int> count{0};
};

Candidates g_log_paths;
std::atomic<CrashLogUse> g_log_use{CrashLogUse::add};
Candidates g_dump_paths;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_paths_chosen{false};  // set_crash_report_paths() was called: keep its paths
std::atomic<void (*)()> g_walk_hook{nullptr};
std::atomic<unsigned> g_time_limit_seconds{kCallStackTimeoutMs / 1000};

void set_candidates(Candidates& candidates, const std::string* paths, int count) {
    // The count drops to 0 before any path is touched and rises only when the copies are complete,
    // so a crash in between finds no candidates instead of half a path.
    candidates.count.store(0);
    int kept = 0;
    for (int i = 0; i < count && kept < kMaxCandidates; ++i) {
        // A path needs room for its closing zero: 4095 characters fit, 4096 do not. Skipped paths
        // leave no gap, since the kept ones are packed together.
        if (paths[i].empty() || paths[i].size() >= kMaxPath) continue;
        std::memcpy(candidates.paths[kept], paths[i].c_str(), paths[i].size() + 1);
        ++kept;
    }
    candidates.count.store(kept);
}

// The folders a file of the program falls back to, as the file layer tries them for writing.
int fallback_folders(std::string folders[kMaxCandidates]) {
    int count = 0;
    folders[count++] = platform::program_folder();
    folders[count++] = platform::user_data_folder();
    FixedPath temp;
    // Callers append a file name directly to a folder, hence the closing slash. A folder that
    // cannot be found is left out.
    if (temp_directory(temp) != 0) folders[count++] = platform::to_forward_slashes(temp.view()) + "/";
    FixedPath current;
    if (current_directory(current) != 0) folders[count++] = platform::to_forward_slashes(current.view()) + "/";
    return count;
}

void on_crash(const platform::CrashContext& context) { write_minidump(context); }

// The arguments and the result of CallStack::write(), bundled because run_with_time_limit() hands
// its function a single pointer. The count is used only when the walk ended in time.
struct Walk {
    platform::SignalSafeWriter* out;
    const void* machine_context;
    std::uint64_t* frames;
    int capacity;
    int count;
};

void run_walk(void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    // The hook runs inside the time limit, so a slow hook can bring about the timeout.
    if (void (*hook)() = g_walk_hook.load()) hook();
    walk.count = CallStack::write(*walk.out, walk.machine_context, walk.frames, walk.capacity);
}

// "name.ext" -> "name.prev.ext" ("name" -> "name.prev"), in a fixed buffer.
bool previous_generation(const char* path, char* out, std::size_t size) {
    constexpr char kMark[] = ".prev";
    constexpr std::size_t kMarkLength = sizeof kMark - 1;
    const std::size_t length = std::strlen(path);
    std::size_t base = length;
    // The search stops at a separator, so a dot in a folder's name is not taken for an extension:
    // "/a.b/game" becomes "/a.b/game.prev", and "/a.b/game.log" becomes "/a.b/game.prev.log".
    for (std::size_t i = length; i > 0 && path[i - 1] != '/' && path[i - 1] != '\\'; --i) {
        if (path[i - 1] == '.') {
            base = i - 1;
            break;
        }
    }
    if (length + kMarkLength + 1 > size) return false;
    std::memcpy(out, path, base);
    std::memcpy(out + base, kMark, kMarkLength);
    // The extra byte carries the closing zero across, also when there is no extension.
    std::memcpy(out + base + kMarkLength, path + base, length - base + 1);
    return true;
}

// The first candidate that opens for the listing: added to, or made anew with the file that was
// there kept as its previous generation, as the log itself replaces a file.
int open_crash_log(CrashLogUse use) {
    if (use == CrashLogUse::none) return -1;
    const int count = g_log_paths.count.load();
    for (int i = 0; i < count; ++i) {
        const char* path = g_log_paths.paths[i];
        if (use == CrashLogUse::add) {
            const int fd = platform::open_for_append(path);
            if (fd >= 0) return fd;
            continue;
        }
        // The 8 spare bytes hold the 5 characters of the mark, so the longest candidate still fits
        // with its closing zero.
        char previous[kMaxPath + 8];
        // The rename comes before the file is made anew, or the earlier content would be lost. Its
        // result is not looked at: with no earlier file there is nothing to keep.
        if (previous_generation(path, previous, sizeof previous)) platform::rename_path(path, previous);
        const int fd = platform::create_for_writing(path);
        if (fd >= 0) return fd;
    }
    return -1;
}

struct ModuleWriting {
    platform::SignalSafeWriter* out;
    std::uint32_t count;
};

// One module record: start, end, offset, a 16-bit path length and the path without a closing zero.
// A longer path is cut to 65535 bytes so that the length field and the bytes agree.
void write_module(std::uint64_t start, std::uint64_t end, std::uint64_t offset, const char* path, void* data) {
    auto& writing = *static_cast<ModuleWriting*>(data);
    std::size_t length = std::strlen(path);
    if (length > 0xFFFF) length = 0xFFFF;
    writing.out->u64(start).u64(end).u64(offset).u16(static_cast<std::uint16_t>(length)).bytes(path, length);
    ++writing.count;
}

// The parts follow one another without a table of offsets, so a reader must take them in this same
// order; a change to it changes the format. Registers, frames, stack bytes and modules are each
// preceded by their count.
bool write_dump_file(int fd, const platform::CrashContext& context, const std::uint64_t* frames, int frame_count) {
    platform::SignalSafeWriter out(fd);
    out.bytes(kCrashDumpMagic, sizeof kCrashDumpMagic).u32(kCrashDumpVersion);
    out.u32(static_cast<std::uint32_t>(context.signal)).u32(static_cast<std::uint32_t>(context.code));
    out.u64(reinterpret_cast<std::uint64_t>(context.fault_address));
    out.u32(platform::current_process_id()).u32(platform::current_thread_id());

    std::uint64_t registers[64];
    const std::size_t register_count = platform::read_registers(context.machine_context, registers, 64);
    out.u32(static_cast<std::uint32_t>(register_count));
    for (std::size_t i = 0; i < register_count; ++i) out.u64(registers[i]);

    out.u32(static_cast<std::uint32_t>(frame_count));
    for (int i = 0; i < frame_count; ++i) out.u64(frames[i]);

    static unsigned char stack[kStackBytes];  // static: the alternate stack is smaller than this
    const std::uint64_t stack_pointer = platform::stack_address(context.machine_context);
    // Without a stack pointer the dump still gets its address and length fields, both 0, and the
    // parts after them stay in place.
    const std::size_t stack_bytes = stack_pointer ? platform::read_memory(stack_pointer, stack, sizeof stack) : 0;
    out.u64(stack_pointer).u32(static_cast<std::uint32_t>(stack_bytes)).bytes(stack, stack_bytes);

    // The number of modules is known only after the walk over them, so a 0 holds the place and is
    // patched afterwards. The offset must be taken before that 0 is written.
    const std::uint64_t count_offset = out.offset();
    ModuleWriting modules{&out, 0};
    out.u32(0);
    platform::for_each_module(&write_module, &modules);
    out.patch_u32(count_offset, modules.count);
    return out.flush() && out.ok();
}

}  // namespace

void install_crash_handler() {
    // The exchange lets only the first call through, so the signals are installed once.
    if (g_installed.exchange(true)) return;
    // The paths come before the signals, so that a crash right after the installation already
    // finds where to write.
    if (!g_paths_chosen.load()) refresh_crash_report_paths();
    platform::install_crash_signals(&on_crash);
}

void refresh_crash_report_paths() {
    if (g_paths_chosen.load()) return;
    std::string folders[kMaxCandidates];
    const int folder_count = fallback_folders(folders);

    std::string log_paths[kMaxCandidates];
    int log_count = 0;
    const std::string opened = log_file_path();
    // An opened log is the only candidate. Otherwise the log's name is tried in each fall-back
    // folder in turn.
    if (!opened.empty()) {
        log_paths[log_count++] = opened;
    } else {
        const std::string name(log_file_name().view());
        for (int i = 0; i < folder_count; ++i) log_paths[log_count++] = folders[i] + name;
    }
    set_candidates(g_log_paths, log_paths, log_count);
    g_log_use.store(crash_log_use());

    // The dump goes beside the log that was opened, so that one folder holds the whole report;
    // the fall-back folders follow in case that one takes no new file.
    const std::string dump_name = crash_dump_name(platform::program_path());
    std::string dump_paths[kMaxCandidates];
    int dump_count = 0;
    // With no opened log the search finds no slash, and the list starts with the fall-back
    // folders.
    const std::size_t log_folder_end = opened.find_last_of('/');
    if (log_folder_end != std::string::npos) dump_paths[dump_count++] = opened.substr(0, log_folder_end + 1) + dump_name;
    for (int i = 0; i < folder_count && dump_count < kMaxCandidates; ++i) {
        const std::string path = folders[i] + dump_name;
        // A folder equal to the log's own is not listed again. When the log's folder is a fifth
        // one, the last fall-back folder drops out.
        if (dump_count == 0 || path != dump_paths[0]) dump_paths[dump_count++] = path;
    }
    set_candidates(g_dump_paths, dump_paths, dump_count);
}

// A null or empty path leaves its list without candidates, which turns that output off: no
// listing, or no dump file.
void set_crash_report_paths(const char* log_path, const char* dump_path) {
    const std::string log(log_path ? log_path : "");
    const std::string dump(dump_path ? dump_path : "");
    g_paths_chosen.store(true);
    set_candidates(g_log_paths, &log, 1);
    g_log_use.store(CrashLogUse::add);
    set_candidates(g_dump_paths, &dump, 1);
}

std::string crash_dump_name(std::string_view executable_path) {
    std::string name(executable_path);
    // The last dot counts only when no separator follows it: "/opt/v1.2/play" keeps its folder's
    // dot and gives "play.dmp", as does "/opt/play.exe".
    const std::size_t last_mark = name.find_last_of(".\\/");
    if (last_mark != std::string::npos && name[last_mark] == '.') name.erase(last_mark);
    const std::size_t last_separator = name.find_last_of("\\/");
    if (last_separator != std::string::npos) name.erase(0, last_separator + 1);
    if (executable_path.empty()) name = "minidump";
    return name + ".dmp";
}

int CallStack::write(platform::SignalSafeWriter& out, const void* machine_context, std::uint64_t* frames_out,
                     int frames_capacity) {
    constexpr int kCaptureLimit = kCallStackMaxFrames + 64;  // room for the handler's own frames
    void* frames[kCaptureLimit];
    const int captured = platform::capture_call_stack(frames, kCaptureLimit);

    // Skip the frames of the handler itself: the listing starts where the thread was stopped.
    int first = 0;
    // When the stopped address is unknown or not among the captured frames, the listing starts at
    // the first captured frame, the handler's own included.
    if (const std::uint64_t stopped_at = platform::instruction_address(machine_context)) {
        for (int i = 0; i < captured; ++i) {
            if (reinterpret_cast<std::uint64_t>(frames[i]) == stopped_at) {
                first = i;
                break;
            }
        }
    }
    int count = captured - first;
    if (count > kCallStackMaxFrames) count = kCallStackMaxFrames;

    out.text("\n");
    // Flushed piece by piece, so that the lines already listed are in the file if the time limit
    // cuts the walk short.
    out.flush();
    out.text("CallStack:\n");
    out.flush();
    out.text("\n");
    out.flush();
    char name[992];
    int listed = 0;
    for (int i = 0; i < count; ++i) {
        void* address = frames[first + i];
        if (!address) continue;
        if (platform::symbol_name(address, name, sizeof name)) out.text(name);
        else out.hex(reinterpret_cast<std::uint64_t>(address), 8);
        out.text("();\n");
        out.flush();
        // Empty addresses are skipped above, so the stored frames are packed and the index is the
        // number listed, not i.
        if (frames_out && listed < frames_capacity) frames_out[listed] = reinterpret_cast<std::uint64_t>(address);
        ++listed;
    }
    out.text("\n");
    out.flush();
    // With an array given, the result never exceeds its capacity, so the caller can read that many
    // entries from it.
    return frames_out && listed > frames_capacity ? frames_capacity : listed;
}

// A log that cannot be opened costs only the listing: the dump is still written, with a frame
// count of 0.
bool write_minidump(const platform::CrashContext& context) {
    static std::uint64_t frames[kCallStackMaxFrames];
    int frame_count = 0;

    // The listing goes straight into the log file, past the log's own locks: the other threads
    // of a crashing process are not to be waited for.
    const int log = open_crash_log(g_log_use.load());
    if (log >= 0) {
        platform::SignalSafeWriter out(log);
        Walk walk{&out, context.machine_context, frames, kCallStackMaxFrames, 0};
        // After a timeout the frame count stays 0, so the dump takes nothing from a walk that did
        // not finish.
        if (platform::run_with_time_limit(g_time_limit_seconds.load(), &run_walk, &walk)) {
            frame_count = walk.count;
        } else {
            out.text("\n");
            out.flush();
            out.text("CallStack - log timeout error ( ").decimal(std::int64_t{g_time_limit_seconds.load()} * 1000).text(" ms )\n");
            out.flush();
        }
        platform::close_descriptor(log);
    }

    const int dump_count = g_dump_paths.count.load();
    for (int i = 0; i < dump_count; ++i) {
        const char* path = g_dump_paths.paths[i];
        char previous[kMaxPath + 8];
        if (previous_generation(path, previous, sizeof previous)) platform::rename_path(path, previous);
        const int fd = platform::create_for_writing(path);
        if (fd < 0) continue;
        // The first file that opens settles the result; a failed write does not move on to the
        // next candidate.
        const bool written = write_dump_file(fd, context, frames, frame_count);
        platform::close_descriptor(fd);
        return written;
    }
    return false;
}

void set_call_stack_hook_for_tests(void (*hook)()) { g_walk_hook.store(hook); }
// A limit of 0 is raised to 1 second.
void set_call_stack_time_limit_for_tests(unsigned seconds) { g_time_limit_seconds.store(seconds ? seconds : 1); }

}  // namespace tolva
