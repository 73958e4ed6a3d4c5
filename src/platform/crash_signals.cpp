// Fatal-signal handling over sigaction and sigaltstack, with glibc's backtrace as the unwinder and
// process_vm_readv for reads that must not fault.
#include "platform/crash_signals.hpp"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t kAlternateStackSize = 256 * 1024;  // the handler walks and formats there

std::atomic<CrashHandler> g_handler{nullptr};
std::atomic<std::uint32_t> g_handling_thread{0};  // the thread writing the report, or 0
alignas(16) char g_alternate_stack[kAlternateStackSize];

void on_fatal_signal(int signal, siginfo_t* info, void* machine_context) {
    const auto self = static_cast<std::uint32_t>(syscall(SYS_gettid));
    std::uint32_t handling = 0;
    if (g_handling_thread.compare_exchange_strong(handling, self)) {
        if (const CrashHandler handler = g_handler.load()) {
            CrashContext context;
            context.signal = signal;
            context.code = info ? info->si_code : 0;
            context.fault_address = info ? info->si_addr : nullptr;
            context.machine_context = machine_context;
            handler(context);
        }
    } else if (handling != self) {
        // Another thread is writing the report and will end the process: wait for that.
        for (;;) pause();
    }
    // Back to the default action (also for a fault inside the handler itself): a fault repeats
    // when the handler returns and now ends the process; a signal that was sent (abort, kill) is
    // sent again and is delivered once this handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    if (!info || info->si_code <= 0 || signal == SIGABRT || signal == SIGTRAP) raise(signal);
}

sigjmp_buf g_time_limit_jump;

void on_time_limit(int) { siglongjmp(g_time_limit_jump, 1); }

char* format_unsigned(std::uint64_t value, int base, int min_digits, char* end) {
    char* p = end;
    do {
        const int digit = static_cast<int>(value % static_cast<std::uint64_t>(base));
        *--p = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= static_cast<std::uint64_t>(base);
        --min_digits;
    } while (value != 0 || min_digits > 0);
    return p;
}

}  // namespace

bool install_crash_signals(CrashHandler handler) {
    // The unwinder loads its library on first use, which a signal handler must not do.
    void* warm_up[4];
    backtrace(warm_up, 4);

    stack_t stack{};
    stack.ss_sp = g_alternate_stack;
    stack.ss_size = sizeof g_alternate_stack;
    if (sigaltstack(&stack, nullptr) != 0) return false;

    g_handler.store(handler);
    struct sigaction action {};
    action.sa_sigaction = &on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        if (sigaction(signal, &action, nullptr) != 0) return false;
    return true;
}

SignalSafeWriter& SignalSafeWriter::bytes(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (used_ == sizeof buffer_ && !flush()) return *this;
        const std::size_t room = sizeof buffer_ - used_;
        const std::size_t count = size < room ? size : room;
        std::memcpy(buffer_ + used_, p, count);
        used_ += count;
        p += count;
        size -= count;
    }
    return *this;
}

SignalSafeWriter& SignalSafeWriter::text(const char* text) { return text ? bytes(text, std::strlen(text)) : *this; }

SignalSafeWriter& SignalSafeWriter::decimal(std::int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* p = format_unsigned(magnitude, 10, 1, end);
    if (value < 0) *--p = '-';
    return bytes(p, static_cast<std::size_t>(end - p));
}

SignalSafeWriter& SignalSafeWriter::hex(std::uint64_t value, int min_digits) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = format_unsigned(value, 16, min_digits > 16 ? 16 : min_digits, end);
    *--p = 'x';
    *--p = '0';
    return bytes(p, static_cast<std::size_t>(end - p));
}

SignalSafeWriter& SignalSafeWriter::u16(std::uint16_t value) {
    const unsigned char le[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return bytes(le, 2);
}

SignalSafeWriter& SignalSafeWriter::u32(std::uint32_t value) {
    unsigned char le[4];
    for (int i = 0; i < 4; ++i) le[i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes(le, 4);
}

SignalSafeWriter& SignalSafeWriter::u64(std::uint64_t value) {
    unsigned char le[8];
    for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes(le, 8);
}

void SignalSafeWriter::patch_u32(std::uint64_t offset, std::uint32_t value) {
    if (!flush()) return;
    unsigned char le[4];
    for (int i = 0; i < 4; ++i) le[i] = static_cast<unsigned char>(value >> (8 * i));
    // The writer's offsets count from where it started; the descriptor may have been further on.
    const off_t end = lseek(fd_, 0, SEEK_CUR);
    if (end < 0) {
        ok_ = false;
        return;
    }
    const off_t start = end - static_cast<off_t>(written_);
    if (pwrite(fd_, le, 4, start + static_cast<off_t>(offset)) != 4) ok_ = false;
}

bool SignalSafeWriter::flush() {
    std::size_t done = 0;
    while (done < used_ && fd_ >= 0) {
        const ssize_t count = ::write(fd_, buffer_ + done, used_ - done);
        if (count < 0) {
            if (errno == EINTR) continue;
            ok_ = false;
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    written_ += used_;
    used_ = 0;
    return ok_ && fd_ >= 0;
}

int open_for_append(const char* path) { return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666); }
int create_for_writing(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }

void close_descriptor(int fd) {
    if (fd >= 0) ::close(fd);
}

bool rename_path(const char* from, const char* to) { return ::rename(from, to) == 0; }

int capture_call_stack(void** frames, int max_frames) { return backtrace(frames, max_frames); }

std::uint64_t instruction_address(const void* machine_context) {
#if defined(__x86_64__)
    if (machine_context)
        return static_cast<std::uint64_t>(static_cast<const ucontext_t*>(machine_context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (machine_context) return static_cast<const ucontext_t*>(machine_context)->uc_mcontext.pc;
#endif
    return 0;
}

std::uint64_t stack_address(const void* machine_context) {
#if defined(__x86_64__)
    if (machine_context)
        return static_cast<std::uint64_t>(static_cast<const ucontext_t*>(machine_context)->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    if (machine_context) return static_cast<const ucontext_t*>(machine_context)->uc_mcontext.sp;
#endif
    return 0;
}

std::size_t read_registers(const void* machine_context, std::uint64_t* out, std::size_t max) {
    if (!machine_context) return 0;
    const auto* context = static_cast<const ucontext_t*>(machine_context);
#if defined(__x86_64__)
    std::size_t count = 0;
    for (; count < static_cast<std::size_t>(NGREG) && count < max; ++count)
        out[count] = static_cast<std::uint64_t>(context->uc_mcontext.gregs[count]);
    return count;
#elif defined(__aarch64__)
    std::size_t count = 0;
    for (; count < 31 && count < max; ++count) out[count] = context->uc_mcontext.regs[count];
    if (count < max) out[count++] = context->uc_mcontext.sp;
    if (count < max) out[count++] = context->uc_mcontext.pc;
    if (count < max) out[count++] = context->uc_mcontext.pstate;
    return count;
#else
    (void)context;
    (void)out;
    (void)max;
    return 0;
#endif
}

bool symbol_name(const void* address, char* out, std::size_t size) {
    Dl_info info;
    if (size == 0 || dladdr(address, &info) == 0 || !info.dli_sname) return false;
    std::size_t length = std::strlen(info.dli_sname);
    if (length >= size) length = size - 1;
    std::memcpy(out, info.dli_sname, length);
    out[length] = '\0';
    return true;
}

std::size_t read_memory(std::uint64_t address, void* out, std::size_t size) {
    // One piece per page: the kernel stops at the first piece it cannot read, never inside one.
    constexpr std::size_t kPage = 4096;
    constexpr int kMaxPieces = 64;
    iovec local[kMaxPieces], remote[kMaxPieces];
    int pieces = 0;
    std::size_t planned = 0;
    while (planned < size && pieces < kMaxPieces) {
        const std::uint64_t at = address + planned;
        std::size_t length = kPage - static_cast<std::size_t>(at % kPage);
        if (length > size - planned) length = size - planned;
        local[pieces].iov_base = static_cast<char*>(out) + planned;
        local[pieces].iov_len = length;
        remote[pieces].iov_base = reinterpret_cast<void*>(at);
        remote[pieces].iov_len = length;
        planned += length;
        ++pieces;
    }
    const ssize_t copied = process_vm_readv(getpid(), local, static_cast<unsigned long>(pieces), remote,
                                            static_cast<unsigned long>(pieces), 0);
    return copied > 0 ? static_cast<std::size_t>(copied) : 0;
}

void for_each_module(ModuleVisitor visit, void* context) {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char line[4096 + 256];
    std::size_t length = 0;
    char chunk[1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] != '\n') {
                if (length + 1 < sizeof line) line[length++] = chunk[i];
                continue;
            }
            line[length] = '\0';
            length = 0;
            // "start-end perms offset dev inode   path"
            std::uint64_t start = 0, end = 0, offset = 0;
            const char* p = line;
            auto hex_field = [&p](std::uint64_t& value) {
                value = 0;
                for (; *p; ++p) {
                    const char c = *p;
                    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                    if (digit < 0) break;
                    value = value * 16 + static_cast<std::uint64_t>(digit);
                }
            };
            hex_field(start);
            if (*p == '-') ++p;
            hex_field(end);
            while (*p == ' ') ++p;
            while (*p && *p != ' ') ++p;  // permissions
            while (*p == ' ') ++p;
            hex_field(offset);
            const char* path = std::strchr(p, '/');
            if (path) visit(start, end, offset, path, context);
        }
    }
    ::close(fd);
}

bool run_with_time_limit(unsigned seconds, void (*work)(void*), void* context) {
    struct sigaction action {}, previous {};
    action.sa_handler = &on_time_limit;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // The timer signals this thread alone (a plain alarm goes to whichever thread the kernel
    // picks, and the jump must happen on the thread that runs the work). Raw system calls: the C
    // library's timer functions are not safe in a signal handler.
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));  // sigev_notify_thread_id
    int timer = -1;
    if (sigaction(SIGALRM, &action, &previous) != 0) {
        work(context);
        return true;
    }
    if (syscall(SYS_timer_create, CLOCK_MONOTONIC, &event, &timer) != 0) {
        sigaction(SIGALRM, &previous, nullptr);
        work(context);  // no way to bound it: better a report that may hang than none
        return true;
    }
    // volatile: the limit may run out just after the work ended, and a jump back into this frame
    // must still see that it did.
    volatile bool finished = false;
    // The jump leaves SIGALRM blocked unless the mask is restored with it.
    if (sigsetjmp(g_time_limit_jump, 1) == 0) {
        itimerspec limit{};
        limit.it_value.tv_sec = static_cast<time_t>(seconds);
        syscall(SYS_timer_settime, timer, 0, &limit, nullptr);
        work(context);
        finished = true;
    }
    syscall(SYS_timer_delete, timer);
    sigaction(SIGALRM, &previous, nullptr);
    return finished;
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(getpid()); }
std::uint32_t current_thread_id() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

}  // namespace platform
