// Socket addresses, messages, marks and the process a mark names, over POSIX calls and /proc.
#include "platform/single_instance_io.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <poll.h>
#include <sstream>
#include <unistd.h>

#include "platform/guid.hpp"

namespace platform::single_instance_io {
namespace {

constexpr std::size_t kPidDigits = 10;
constexpr std::size_t kBootIdBytes = 36;
constexpr std::size_t kRandomBytes = 38;
constexpr std::size_t kMarkBytes = kPidDigits + 1 + kBootIdBytes + 1 + kRandomBytes + 1;
constexpr std::size_t kLongestLine = 64;

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The kernel's id of this boot, the same for every process until the machine restarts.
std::string boot_id() {
    std::string id = file_text("/proc/sys/kernel/random/boot_id");
    id.resize(kBootIdBytes, '-');
    return id;
}

// The process's state letter and its program's short name from /proc/<pid>/stat; false when the
// process is not there.
bool process_state(pid_t pid, char& state, std::string& name) {
    const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) return false;
    name = stat.substr(open + 1, close - open - 1);
    state = stat[close + 2];
    return true;
}

}  // namespace

SocketAddress::SocketAddress(const std::string& path) {
    address_.sun_family = AF_UNIX;
    std::string reachable = path;
    if (path.size() >= sizeof address_.sun_path) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        folder_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd_ < 0) {
            error_ = "cannot open the socket's folder \"" + folder + "\": " + std::strerror(errno);
            return;
        }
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

bool wait_for(int fd, short events, int limit_ms) {
    pollfd watched{fd, events, 0};
    int result;
    while ((result = ::poll(&watched, 1, std::max(limit_ms, 0))) < 0 && errno == EINTR) {
    }
    return result > 0 && (watched.revents & events) != 0;
}

bool receive(int fd, std::string_view expected, int limit_ms) {
    if (!wait_for(fd, POLLIN, limit_ms)) return false;
    char message[64];
    const ssize_t got = ::recv(fd, message, sizeof message, MSG_DONTWAIT);
    return got > 0 && std::string_view(message, static_cast<std::size_t>(got)) == expected;
}

bool send_all(int fd, std::string_view message) {
    return ::send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
           static_cast<ssize_t>(message.size());
}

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
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            return false;
        }
        pending.append(bytes, static_cast<std::size_t>(got));
    }
}

std::string new_mark() {
    std::string random;
    if (!new_guid_text(random)) {
        random = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    random.resize(kRandomBytes, '-');
    std::string pid = std::to_string(::getpid());
    pid.insert(0, kPidDigits - std::min(pid.size(), kPidDigits), '0');
    return pid + " " + boot_id() + " " + random + "\n";
}

bool is_whole_mark(std::string_view mark) {
    if (mark.size() != kMarkBytes || mark.back() != '\n' || mark[kPidDigits] != ' ' ||
        mark[kPidDigits + 1 + kBootIdBytes] != ' ') {
        return false;
    }
    return std::all_of(mark.begin(), mark.begin() + kPidDigits, [](char c) { return c >= '0' && c <= '9'; });
}

pid_t process_of_mark(std::string_view mark) {
    if (!is_whole_mark(mark)) return 0;
    // Ten digits reach past the largest process number: cut down to one, such a mark would name
    // another process (the running copy's, even), so it names none.
    const long long number = std::stoll(std::string(mark.substr(0, kPidDigits)));
    return number <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(number) : 0;
}

std::string owner_file_name(std::string_view product, std::string_view mark) {
    std::string name = std::string(product) + ".owner." + std::string(mark.substr(0, kMarkBytes - 1));
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(product.size()), name.end(), ' ', '_');
    return name;
}

std::string mark_of_owner_file(std::string_view product, std::string_view file_name) {
    const std::string prefix = std::string(product) + ".owner.";
    if (file_name.size() != prefix.size() + kMarkBytes - 1 || file_name.substr(0, prefix.size()) != prefix) return {};
    std::string mark(file_name.substr(prefix.size()));
    std::replace(mark.begin(), mark.end(), '_', ' ');
    mark += '\n';
    return is_whole_mark(mark) ? mark : std::string();
}

void say_on_terminal(std::string line) {
    line += '\n';
    // Ignored when it fails: the line only tells the player why nothing shows yet.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

MarkedCopy look_at_marked_copy(std::string_view mark) {
    if (!is_whole_mark(mark)) return MarkedCopy::gone;
    if (mark.substr(kPidDigits + 1, kBootIdBytes) != boot_id()) return MarkedCopy::out_of_sight;
    const pid_t pid = process_of_mark(mark);
    char state = 0;
    std::string name;
    std::string own_name;
    char own_state = 0;
    if (pid <= 0 || !process_state(pid, state, name)) return MarkedCopy::gone;
    // A number given again to another program since the copy ended names no copy.
    if (!process_state(::getpid(), own_state, own_name) || name != own_name) return MarkedCopy::gone;
    if (state == 'Z' || state == 'X' || state == 'x') return MarkedCopy::gone;
    if (state == 'T' || state == 't') return MarkedCopy::stopped;
    return MarkedCopy::alive;
}

}  // namespace platform::single_instance_io
