// Socket addresses and messages over POSIX calls, and a lock's holder from /proc.
#include "platform/single_instance_io.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::single_instance_io {
namespace {

// Checked only while no newline has been found, so it is no exact cap: with 64 bytes pending one
// more receive is allowed, and a line of up to 128 bytes can still come back.
constexpr std::size_t kLongestLine = 64;

// A file that cannot be opened gives an empty text, which the parsers here read as nothing listed.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

SocketAddress::SocketAddress(const std::string& path) {
    address_.sun_family = AF_UNIX;
    std::string reachable = path;
    // The terminating zero must fit too, hence >=: with Linux's 108-byte sun_path, a path of 107
    // characters is used as it is and one of 108 goes through its folder.
    if (path.size() >= sizeof address_.sun_path) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        // O_PATH is enough to name the folder and needs no read permission on it. The descriptor
        // must stay open as long as the address is used, since the address contains its number.
        folder_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd_ < 0) {
            error_ = "cannot open the socket's folder \"" + folder + "\": " + std::strerror(errno);
            return;
        }
        // Without a slash, npos + 1 wraps to 0, so the whole path is taken as the name inside ".".
        reachable = "/proc/self/fd/" + std::to_string(folder_fd_) + "/" + path.substr(slash + 1);
    }
    if (reachable.size() >= sizeof address_.sun_path) {
        error_ = "the socket name in \"" + path + "\" is longer than a local socket address holds";
        return;
    }
    std::memcpy(address_.sun_path, reachable.c_str(), reachable.size() + 1);
}

SocketAddress::~SocketAddress() {
    if (folder_fd_ >= 0) ::close(folder_fd_);
}

// A negative limit would make poll wait forever, so it becomes 0, a look without waiting. An error
// or hangup reported without a requested event gives false.
bool wait_for(int fd, short events, int limit_ms) {
    pollfd watched{fd, events, 0};
    int result;
    while ((result = ::poll(&watched, 1, std::max(limit_ms, 0))) < 0 && errno == EINTR) {
    }
    return result > 0 && (watched.revents & events) != 0;
}

// One send that never blocks: a full buffer or a partial send counts as failure, though part of
// the message may have gone out. MSG_NOSIGNAL keeps a closed peer from ending this process with
// SIGPIPE.
bool send_all(int fd, std::string_view message) {
    return ::send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
           static_cast<ssize_t>(message.size());
}

// `pending` is searched before the socket is touched, so the caller must pass the same string each
// time: with "a\nb\n" in it, one call gives "a\n" and the next "b\n" without receiving.
bool read_line(int fd, std::string& pending, std::string& line, int limit_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
        const std::size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            line = pending.substr(0, newline + 1);
            pending.erase(0, newline + 1);
            return true;
        }
        // A peer that sends more than any message without a line's end says nothing this side knows.
        if (pending.size() > kLongestLine) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !wait_for(fd, POLLIN, static_cast<int>(left))) return false;
        char bytes[64];
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got <= 0) {
            // The data may be gone despite poll's report; the loop then waits again, only for the
            // time left until `end`.
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            return false;
        }
        pending.append(bytes, static_cast<std::size_t>(got));
    }
}

// Setting -1 makes a second call harmless; the old number may by then belong to another open file.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool lock_now(int fd) {
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

pid_t flock_holder_in(std::string_view lock_table, dev_t device, ino_t inode) {
    // Each line: "<n>: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", the device's
    // numbers in hexadecimal; a process waiting for the lock is listed with "->" after the number.
    std::istringstream table{std::string(lock_table)};
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long long pid = 0;
        // On a waiter's line the second field is "->", so this test drops it along with locks of
        // other kinds.
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> mode >> access >> pid >> file) || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        unsigned int major_number = 0, minor_number = 0;
        unsigned long long file_inode = 0;
        char tail = 0;
        // The trailing %c must find nothing, so exactly 3 means the whole field was read:
        // "103:02:77" gives major 259, minor 2, inode 77, while "103:02:77x" gives 4 and is
        // skipped.
        if (std::sscanf(file.c_str(), "%x:%x:%llu%c", &major_number, &minor_number, &file_inode, &tail) != 3) continue;
        if (major_number == major(device) && minor_number == minor(device) && file_inode == inode) {
            return static_cast<pid_t>(pid);
        }
    }
    return 0;
}

// Device and inode come from the open descriptor, so the match holds even if the file's name now
// leads elsewhere.
pid_t flock_holder(int fd) {
    struct stat file{};
    if (fd < 0 || ::fstat(fd, &file) != 0) return 0;
    return flock_holder_in(file_text("/proc/locks"), file.st_dev, file.st_ino);
}

// The kernel ends comm with a newline, which would break the comparison with a program's name.
std::string process_name(pid_t pid) {
    if (pid <= 0) return {};
    std::string name = file_text("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    return name;
}

void say_on_terminal(std::string line) {
    line += '\n';
    // Ignored when it fails: the line only tells the player why nothing shows yet.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace platform::single_instance_io
