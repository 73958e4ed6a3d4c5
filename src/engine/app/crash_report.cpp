// The crash catcher's handler side: the report written from prepared buffers with the platform
// layer's signal-safe tools, then report mode started through a bare fork and exec. Ordinary code
// prepares every path, argument and text here before a crash can need it.
#include "engine/app/crash_report.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "engine/app/lyra_app_base.hpp"
#include "platform/crash_report_lock.hpp"
#include "platform/paths.hpp"

extern char** environ;

namespace Lyra {
namespace {

constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxText = 256;
constexpr int kMaxFrames = 128;
constexpr int kMaxModules = 512;
constexpr unsigned kCallStackTimeLimitSeconds = 5;
constexpr unsigned kAttachmentTimeLimitSeconds = 2;

struct ExceptionName {
    std::uint32_t code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},   {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},            {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},       {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},                {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},   {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},       {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},              {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"}, {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},  {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},         {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"}, {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},      {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"}, {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"}, {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},            {0xFFFFFFFF, nullptr},
};

// What the handler reads; each text is complete before the pointer or flag that publishes it.
struct Prepared {
    char crashPath[kMaxPath] = {};
    char tempPath[kMaxPath + 8] = {};
    char program[kMaxPath] = "/proc/self/exe";
    char name[kMaxText] = {};  // this process's name, report mode's first argument
    char system[kMaxText * 2] = {};
    char product[kMaxText] = {};
    char version[kMaxText] = {};
    char submitHost[kMaxText] = {};
    char attachment[kMaxPath] = {};
    // The arguments of report mode, rebuilt whenever one of their sources changes; the last place is
    // for the lock's descriptors, which the fresh copy adds.
    char arguments[6][kMaxPath + 32] = {};
    char* argv[7] = {};
    char lockDescriptors[32] = {};
};

Prepared gPrepared;
std::mutex gPrepareLock;  // ordinary code only; the handler never takes it
std::atomic<LyraAppBase*> gReportedApp{nullptr};
std::atomic<std::int64_t> gAppStartMs{0};
std::atomic<std::uint32_t> gAppThreadId{0};
std::atomic<platform::CrashHandler> gFirstHandler{nullptr};
std::atomic<bool> gArgumentsReady{false};
std::string gSubmitHost;

std::int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void CopyText(char* out, std::size_t size, const std::string& text) {
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// out := the pieces joined, cut to the buffer (signal-safe).
void JoinText(char* out, std::size_t size, std::initializer_list<const char*> pieces) {
    std::size_t used = 0;
    for (const char* piece : pieces)
        for (const char* c = piece; *c != '\0' && used + 1 < size; ++c) out[used++] = *c;
    out[used] = '\0';
}

// Caller holds gPrepareLock, or is the crash handler, which runs alone. Signal-safe.
void RebuildArguments() {
    gArgumentsReady = false;
    Prepared& p = gPrepared;
    int count = 0;
    auto argument = [&](std::initializer_list<const char*> pieces) {
        p.argv[count] = p.arguments[count];
        JoinText(p.arguments[count++], sizeof p.arguments[0], pieces);
    };
    // Named as this process is, not after the path it is started through.
    argument({p.name[0] != '\0' ? p.name : p.program});
    argument({kCrashReportOption, "=", p.crashPath});
    if (p.submitHost[0] != '\0') argument({kCrashHostOption, "=", p.submitHost});
    if (p.attachment[0] != '\0') argument({kCrashAttachOption, "=", p.attachment});
    if (gReportedApp.load() != nullptr) argument({kCrashHadAppOption});
    p.argv[count] = nullptr;
    gArgumentsReady = true;
}

// Fixed-width upper-case hexadecimal without a prefix (signal-safe).
void Hex(platform::SignalSafeWriter& out, std::uint64_t value, int minDigits, bool upper = true) {
    char digits[17];
    int count = 0;
    do {
        const int digit = static_cast<int>(value & 0xF);
        digits[16 - ++count] = static_cast<char>(digit < 10 ? '0' + digit : (upper ? 'A' : 'a') + digit - 10);
        value >>= 4;
    } while ((value != 0 || count < minDigits) && count < 16);
    out.bytes(digits + 16 - count, static_cast<std::size_t>(count));
}

void Decimal2(platform::SignalSafeWriter& out, std::int64_t value) {
    const char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    out.bytes(digits, 2);
}

struct Module {
    std::uint64_t start;
    std::uint64_t end;
    int section;  // the mapping's place among the mappings of its file, from 1
    char name[kMaxText];
};

Module gModules[kMaxModules];
int gModuleCount = 0;

void CollectModule(std::uint64_t start, std::uint64_t end, std::uint64_t, const char* path, void*) {
    if (gModuleCount >= kMaxModules) return;
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    Module& module = gModules[gModuleCount];
    module.start = start;
    module.end = end;
    std::size_t length = std::strlen(name);
    if (length >= kMaxText) length = kMaxText - 1;
    std::memcpy(module.name, name, length);
    module.name[length] = '\0';
    module.section = 1;
    for (int i = 0; i < gModuleCount; ++i)
        if (std::strcmp(gModules[i].name, module.name) == 0) ++module.section;
    ++gModuleCount;
}

// The module, section and offset of an address; section 0, offset 0 and no module when it lies
// in none.
const Module* Locate(std::uint64_t address, std::uint32_t& section, std::uint32_t& offset) {
    section = 0;
    offset = 0;
    for (int i = 0; i < gModuleCount; ++i) {
        if (address >= gModules[i].start && address < gModules[i].end) {
            section = static_cast<std::uint32_t>(gModules[i].section);
            offset = static_cast<std::uint32_t>(address - gModules[i].start);
            return &gModules[i];
        }
    }
    return nullptr;
}

void LogicalAddress(platform::SignalSafeWriter& out, std::uint32_t section, std::uint32_t offset) {
    Hex(out, section, 4);
    out.text(":");
    Hex(out, offset, 8);
}

struct StackWalk {
    platform::SignalSafeWriter* out;
    std::uint64_t stoppedAt;
};

// One line per frame: the address, its logical address, its module and, where the loader knows
// one, the symbol. The symbol lookup takes the loader's lock, hence the time limit around this.
void WriteCallStack(void* data) {
    StackWalk& walk = *static_cast<StackWalk*>(data);
    platform::SignalSafeWriter& out = *walk.out;
    void* frames[kMaxFrames];
    const int captured = platform::capture_call_stack(frames, kMaxFrames);
    int first = 0;
    for (int i = 0; i < captured && walk.stoppedAt != 0; ++i) {
        if (reinterpret_cast<std::uint64_t>(frames[i]) == walk.stoppedAt) {
            first = i;
            break;
        }
    }
    char symbol[kMaxText];
    for (int i = first; i < captured; ++i) {
        const auto address = reinterpret_cast<std::uint64_t>(frames[i]);
        std::uint32_t section = 0, offset = 0;
        const Module* module = Locate(address, section, offset);
        Hex(out, address, 8);
        out.text("  ");
        LogicalAddress(out, section, offset);
        out.text(" ").text(module ? module->name : "");
        if (platform::symbol_name(frames[i], symbol, sizeof symbol)) out.text(" ").text(symbol);
        out.text("\r\n");
        out.flush();
    }
}

void WriteRegisters(platform::SignalSafeWriter& out, const void* machineContext) {
    std::uint64_t r[64];
    const std::size_t count = platform::read_registers(machineContext, r, 64);
#if defined(__x86_64__)
    // The kernel's order: r8-r15, rdi, rsi, rbp, rbx, rdx, rax, rcx, rsp, rip, eflags, cs/gs/fs.
    if (count >= 19) {
        const struct {
            const char* name;
            int index;
        } general[] = {{"RAX:", 13}, {" RBX:", 11}, {" RCX:", 14}, {" RDX:", 12}, {" RSI:", 9}, {" RDI:", 8}};
        for (const auto& entry : general) {
            out.text(entry.name);
            Hex(out, r[entry.index], 16);
        }
        out.text("\r\nRIP:");
        Hex(out, r[16], 16);
        out.text(" RSP:");
        Hex(out, r[15], 16);
        out.text("  RBP:");
        Hex(out, r[10], 16);
        const std::uint64_t segments = r[18];
        out.text("\r\nCS:");
        Hex(out, segments & 0xFFFF, 4);
        out.text(" GS:");
        Hex(out, (segments >> 16) & 0xFFFF, 4);
        out.text(" FS:");
        Hex(out, (segments >> 32) & 0xFFFF, 4);
        out.text("\r\nFlags:");
        Hex(out, r[17], 8);
        out.text("\r\n");
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        out.text(i % 4 == 0 ? "" : " ").text("R").decimal(static_cast<std::int64_t>(i)).text(":");
        Hex(out, r[i], 16);
        if (i % 4 == 3 || i + 1 == count) out.text("\r\n");
    }
}

}  // namespace

std::string CrashCatcher::sErrorTitle;
std::string CrashCatcher::sErrorText;
std::string CrashCatcher::sUserText;
std::string CrashCatcher::sAttachmentPath;
bool CrashCatcher::sHasAttachment = false;

bool CrashCatcher::Install(platform::CrashHandler first) {
    {
        std::lock_guard<std::mutex> hold(gPrepareLock);
        if (gPrepared.crashPath[0] == '\0') {
            const std::string folder = platform::user_data_folder();
            platform::create_folders(folder);
            CopyText(gPrepared.crashPath, sizeof gPrepared.crashPath, folder + kCrashFileName);
            CopyText(gPrepared.tempPath, sizeof gPrepared.tempPath, folder + kCrashFileName + ".tmp");
        }
        CopyText(gPrepared.name, sizeof gPrepared.name, platform::own_process_name());
        utsname names{};
        if (uname(&names) == 0) {
            CopyText(gPrepared.system, sizeof gPrepared.system,
                     std::string("System Ver: ") + names.sysname + " " + names.release + " " + names.version + " " +
                         names.machine + "\r\n");
        }
        RebuildArguments();
    }
    gFirstHandler = first;
    return platform::install_crash_signals(&CrashCatcher::OnCrashSignal);
}

void CrashCatcher::SetApplication(LyraAppBase* application) {
    std::lock_guard<std::mutex> hold(gPrepareLock);
    gReportedApp = nullptr;  // the texts below change: the handler must not read them meanwhile
    if (application != nullptr) {
        CopyText(gPrepared.product, sizeof gPrepared.product, application->mProductName);
        CopyText(gPrepared.version, sizeof gPrepared.version, application->mProductVersion);
        gAppStartMs = MonotonicMs();
        gAppThreadId = platform::current_thread_id();
    }
    gReportedApp = application;
    RebuildArguments();
}

void CrashCatcher::SetSubmitHost(const std::string& host) {
    std::lock_guard<std::mutex> hold(gPrepareLock);
    gSubmitHost = host;
    CopyText(gPrepared.submitHost, sizeof gPrepared.submitHost, host);
    RebuildArguments();
}

std::string CrashCatcher::GetSubmitHost() {
    std::lock_guard<std::mutex> hold(gPrepareLock);
    return gSubmitHost;
}

void CrashCatcher::SetCrashFilePath(const std::string& path) {
    std::lock_guard<std::mutex> hold(gPrepareLock);
    CopyText(gPrepared.crashPath, sizeof gPrepared.crashPath, path);
    CopyText(gPrepared.tempPath, sizeof gPrepared.tempPath, path + ".tmp");
    RebuildArguments();
}

std::string CrashCatcher::GetCrashFilePath() {
    std::lock_guard<std::mutex> hold(gPrepareLock);
    return gPrepared.crashPath;
}

void CrashCatcher::SetReportProgram(const std::string& path) {
    std::lock_guard<std::mutex> hold(gPrepareLock);
    CopyText(gPrepared.program, sizeof gPrepared.program, path);
    RebuildArguments();
}

void CrashCatcher::WriteReport(const platform::CrashContext& context, int fd) {
    platform::SignalSafeWriter out(fd);
    gModuleCount = 0;
    platform::for_each_module(&CollectModule, nullptr);

    const std::uint32_t code = ExceptionCodeOfSignal(context.signal, context.code);
    std::uint64_t address = platform::instruction_address(context.machine_context);
    if (address == 0) address = reinterpret_cast<std::uint64_t>(context.fault_address);
    if (const char* name = GetExceptionName(code)) out.text("Exception: ").text(name).text(" (code 0x");
    else out.text("Unknown exception: (code 0x");
    Hex(out, code, 1, false);
    out.text(") at address ");
    Hex(out, address, 8);
    out.text(" in thread ");
    Hex(out, platform::current_thread_id(), 1);
    out.text("\r\n");

    std::uint32_t section = 0, offset = 0;
    const Module* module = Locate(address, section, offset);
    out.text("Module: ").text(module ? module->name : "").text("\r\n");
    out.text("Logical Address: ");
    LogicalAddress(out, section, offset);
    out.text("\r\n\r\n");
    out.flush();

    out.text("CallStack:\r\n");
    StackWalk walk{&out, platform::instruction_address(context.machine_context)};
    if (!platform::run_with_time_limit(kCallStackTimeLimitSeconds, &WriteCallStack, &walk))
        out.text("(the call stack could not be read in time)\r\n");
    out.text("\r\n");

    WriteRegisters(out, context.machine_context);
    out.text("\r\n");
    out.text(gPrepared.system);

    if (LyraAppBase* application = gReportedApp.load()) {
        const std::int64_t seconds = (MonotonicMs() - gAppStartMs.load()) / 1000;
        out.text("\r\nProduct: ").text(gPrepared.product).text("\r\nVersion: ").text(gPrepared.version);
        out.text("\r\nTime Loaded: ");
        Decimal2(out, seconds / 3600);
        out.text(":");
        Decimal2(out, seconds / 60 % 60);
        out.text(":");
        Decimal2(out, seconds % 60);
        out.text("\r\nFullscreen: ").text(application->mIsWindowed ? "No" : "Yes");
        out.text("\r\nPrimary ThreadId: ");
        Hex(out, gAppThreadId.load(), 1);
        out.text("\r\n");
    }
    // The file holds the text and one line feed after it.
    out.text("\n");
    out.flush();
}

namespace {

struct AttachmentQuery {
    LyraAppBase* application;
    char* path;
    std::size_t size;
};

// The application's own attachment, asked for at the crash. Its answer is a string the crashed
// process must allocate, so this runs under a time limit like the symbol lookup.
void AskForAttachment(void* data) {
    AttachmentQuery& query = *static_cast<AttachmentQuery*>(data);
    const std::string path = query.application->GetCrashAttachmentPath();
    if (!path.empty()) CopyText(query.path, query.size, path);
}

// What goes with the report: the demo being recorded, written now, unless the application names
// a file of its own. Neither demo is carried on: the process is about to end.
void PrepareAttachment(LyraAppBase& application) {
    char* attachment = gPrepared.attachment;
    attachment[0] = '\0';
    if (!application.WriteDemoFileAtCrash(attachment, sizeof gPrepared.attachment)) attachment[0] = '\0';
    char own[kMaxPath] = {};
    AttachmentQuery query{&application, own, sizeof own};
    if (platform::run_with_time_limit(kAttachmentTimeLimitSeconds, &AskForAttachment, &query) && own[0] != '\0')
        JoinText(attachment, sizeof gPrepared.attachment, {own});
    application.mRecordingDemo = false;
    application.mPlayingDemo = false;
}

}  // namespace

void CrashCatcher::OnCrashSignal(const platform::CrashContext& context) {
    if (const platform::CrashHandler first = gFirstHandler.load()) first(context);

    // Written beside and renamed over, so a crash while writing never leaves half a report.
    const int fd = platform::create_for_writing(gPrepared.tempPath);
    if (fd < 0) return;
    WriteReport(context, fd);
    fsync(fd);
    platform::close_descriptor(fd);
    // Without a finished argument list (a setting changing on another thread) there is a report
    // but no report mode.
    if (!platform::rename_path(gPrepared.tempPath, gPrepared.crashPath) || !gArgumentsReady.load()) return;

    // The application is not hidden first as it would be on the other platform: hiding the
    // window, muting the music and giving the system cursor back all go through the window system
    // and the sound mixer, whose locks the crashed thread may hold. The process ends as soon as
    // report mode has started, and report mode shows the report in a window of its own.
    if (LyraAppBase* application = gReportedApp.load()) {
        PrepareAttachment(*application);
        RebuildArguments();
    }

    // A bare fork: the C library's fork runs handlers registered by others, which a crashed
    // process must not. The copy only restores the signal mask, keeps the single-instance lock open
    // for report mode (so that no game starts while the report stands, however long this process
    // takes to end) and becomes report mode. It writes into its own copy of the prepared buffers.
    const long child = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        Prepared& p = gPrepared;
        if (platform::keep_lock_across_exec(p.lockDescriptors, sizeof p.lockDescriptors)) {
            int count = 0;
            while (p.argv[count] != nullptr) ++count;
            p.argv[count] = p.arguments[count];
            JoinText(p.arguments[count], sizeof p.arguments[0], {kCrashLockOption, "=", p.lockDescriptors});
            p.argv[count + 1] = nullptr;
        }
        execve(gPrepared.program, gPrepared.argv, environ);
        _exit(127);
    }
}

const char* CrashCatcher::GetExceptionName(std::uint32_t code) {
    for (const ExceptionName& entry : kExceptionNames) {
        if (entry.code == 0xFFFFFFFF) break;
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

std::uint32_t CrashCatcher::ExceptionCodeOfSignal(int signal, int signalCode) {
    switch (signal) {
        case SIGSEGV: return 0xC0000005;
        case SIGBUS: return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
        case SIGILL: return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
        case SIGTRAP: return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV: return 0xC0000094;
                case FPE_INTOVF: return 0xC0000095;
                case FPE_FLTDIV: return 0xC000008E;
                case FPE_FLTOVF: return 0xC0000091;
                case FPE_FLTUND: return 0xC0000093;
                case FPE_FLTRES: return 0xC000008F;
                case FPE_FLTSUB: return 0xC000008C;
                default: return 0xC0000090;
            }
        default: return static_cast<std::uint32_t>(signal);
    }
}

std::string CrashCatcher::StripDirectory(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string::npos ? path : path.substr(last + 1);
}

bool CrashCatcher::HexToUInt(const std::string& text, std::uint32_t& value) {
    value = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else return false;
        const std::size_t shift = 4 * (n - 1 - i);
        if (shift < 32) value |= digit << shift;
    }
    return true;
}

bool CrashCatcher::ParseCrashText(const std::string& bytes, CrashReportText& out) {
    out = CrashReportText();
    if (bytes.size() > kMaxCrashFileBytes) return false;
    static const std::string kMarker = "\r\nLogical Address: ";
    const std::size_t at = bytes.find(kMarker);
    if (at == std::string::npos || at + kMarker.size() + 13 > bytes.size()) return false;
    const std::string logical = bytes.substr(at + kMarker.size(), 13);
    std::uint32_t section = 0, offset = 0;
    if (logical[4] != ':' || !HexToUInt(logical.substr(0, 4), section) || !HexToUInt(logical.substr(5, 8), offset))
        return false;
    char title[64];
    std::snprintf(title, sizeof title, "Exception at %04X:%08X", section, offset);
    out.title = title;
    out.text = bytes;
    if (!out.text.empty() && out.text.back() == '\n' && (out.text.size() < 2 || out.text[out.text.size() - 2] != '\r'))
        out.text.pop_back();
    return true;
}

}  // namespace Lyra
