// The lock's descriptors kept across the crash handler's exec, taken over by report mode, and report
// mode's listener, over flock(2), fcntl(2) and Unix-domain stream sockets.
#include "platform/crash_report_lock.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.hpp"
#include "platform/single_instance.hpp"
#include "platform/single_instance_io.hpp"

namespace platform {
namespace {

using namespace single_instance_io;

std::atomic<int> g_offered_lock_fd{-1};
std::atomic<int> g_offered_folder_fd{-1};

// Signal-safe: the decimal digits of a descriptor number (or "-1") at `out`, within `end`.
char* put_number(char* out, const char* end, int number) {
    char digits[16];
    int count = 0;
    unsigned value = number < 0 ? 1u : static_cast<unsigned>(number);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (number < 0 && out < end) *out++ = '-';
    while (count > 0 && out < end) *out++ = digits[--count];
    return out;
}

void keep_open_across_exec(int fd) {
    if (fd < 0) return;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
}

bool is_same_file(int fd, const std::string& path) {
    struct stat open_file{}, named{};
    return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

// "L,F" as two descriptor numbers, -1 for none; false when it is not that.
bool parse_passed(std::string_view passed, int& lock_fd, int& folder_fd) {
    const std::size_t comma = passed.find(',');
    if (comma == std::string_view::npos) return false;
    auto number = [](std::string_view text, int& out) {
        if (text == "-1") {
            out = -1;
            return true;
        }
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        out = 0;
        for (char c : text) out = out * 10 + (c - '0');
        return true;
    };
    return number(passed.substr(0, comma), lock_fd) && number(passed.substr(comma + 1), folder_fd);
}

}  // namespace

void offer_lock_to_crash_report(int lock_fd, int folder_fd) {
    g_offered_lock_fd.store(lock_fd);
    g_offered_folder_fd.store(folder_fd);
}

void withdraw_lock_from_crash_report(int lock_fd, int folder_fd) {
    // Only the holder's own: another holder in the same process (tests make several) may offer its own.
    if (g_offered_lock_fd.load() != lock_fd || g_offered_folder_fd.load() != folder_fd) return;
    g_offered_lock_fd.store(-1);
    g_offered_folder_fd.store(-1);
}

bool keep_lock_across_exec(char* out, std::size_t size) {
    const int lock_fd = g_offered_lock_fd.load();
    const int folder_fd = g_offered_folder_fd.load();
    if ((lock_fd < 0 && folder_fd < 0) || size < 24) return false;
    keep_open_across_exec(lock_fd);
    keep_open_across_exec(folder_fd);
    const char* end = out + size - 1;
    char* p = put_number(out, end, lock_fd);
    if (p < end) *p++ = ',';
    p = put_number(p, end, folder_fd);
    *p = '\0';
    return true;
}

std::string own_process_name() { return process_name(::getpid()); }

void take_process_name(std::string_view first_argument) {
    const std::size_t slash = first_argument.rfind('/');
    std::string name(slash == std::string_view::npos ? first_argument : first_argument.substr(slash + 1));
    if (name.empty()) return;
    // The kernel keeps 15 bytes of a name and cuts off the rest itself.
    ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

std::string crash_report_holder_line(std::string_view product, pid_t report) {
    return std::string(product) + ": a copy that crashed is showing its report" +
           (report > 0 ? " (process " + std::to_string(report) + ")" : std::string()) +
           " and holds the player's files until the report is closed; this start ends";
}

pid_t listening_process(int connected_fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connected_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return 0;
    return peer.pid;
}

CrashReportLock::CrashReportLock(std::string_view product, std::string_view passed)
    : folder_(user_data_folder()),
      lock_path_(folder_ + std::string(product) + ".lock"),
      socket_path_(single_instance_socket_path(product)) {
    adopt(passed);
    if (!holds()) take_when_free();
    if (holds()) start_listening();
}

CrashReportLock::~CrashReportLock() {
    listener_.stop();
    close_fd(lock_fd_);
    close_fd(folder_fd_);
}

void CrashReportLock::adopt(std::string_view passed) {
    int lock_fd = -1, folder_fd = -1;
    if (passed.empty() || !parse_passed(passed, lock_fd, folder_fd)) return;
    // Only descriptors that are this product's lock file and folder count: a number on a command line
    // names whatever is open there, and what is not the lock stays as it is.
    const std::pair<int, const std::string*> passed_fds[] = {{lock_fd, &lock_path_}, {folder_fd, &folder_}};
    int* kept[] = {&lock_fd_, &folder_fd_};
    for (int i = 0; i < 2; ++i) {
        int fd = passed_fds[i].first;
        if (fd < 0 || !is_same_file(fd, *passed_fds[i].second)) continue;
        if (!lock_now(fd)) {
            close_fd(fd);
            continue;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        *kept[i] = fd;
    }
}

void CrashReportLock::take_when_free() {
    create_folders(folder_);
    lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) lock_fd_ = ::open(lock_path_.c_str(), O_RDONLY | O_CLOEXEC);
    folder_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int* fd : {&lock_fd_, &folder_fd_}) {
        if (*fd < 0 || lock_now(*fd)) continue;
        const bool is_busy = errno == EWOULDBLOCK;
        close_fd(*fd);
        if (is_busy) {
            // Another copy runs: the report runs beside it and holds nothing.
            error_ = "another copy holds \"" + lock_path_ + "\"";
            close_fd(lock_fd_);
            close_fd(folder_fd_);
            return;
        }
    }
    if (!holds()) error_ = "cannot lock \"" + lock_path_ + "\" or its folder";
}

void CrashReportLock::start_listening() {
    // The lock's holder alone binds there: the socket of the crashed copy, alive or not, is no longer
    // the one a start reaches.
    listener_.start(socket_path_, LocalListener::Clears::socket_file,
                    // Whatever the start asks, the answer is the same: nothing here comes to the front.
                    [](int start, std::string_view) { send_all(start, kShowingReportMessage); },
                    error_);
}

}  // namespace platform
