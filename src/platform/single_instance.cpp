// The single-instance lock over flock(2), the running copy's mark in the lock file, the start lock
// that lets starts decide one at a time, and the notification socket: a Unix-domain stream socket
// the running copy's listener thread polls together with a stop pipe, answering each notification.
#include "platform/single_instance.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/guid.hpp"
#include "platform/paths.hpp"

namespace platform {
namespace {

// What a later copy sends, and what the running copy answers; anything else is ignored.
constexpr std::string_view kNotifyMessage = "running-copy:activate\n";
constexpr std::string_view kAnswerMessage = "running-copy:coming\n";
constexpr std::size_t kMaxProductBytes = 64;
// How long a later copy waits for the answer. The listener is a thread of its own that answers at
// once; a copy silent this long is stopped or hung, and the later copy runs instead.
constexpr int kAnswerLimitMs = 5000;
// How long the listener waits for a connected copy's message: one that sends nothing must not keep
// others from being heard.
constexpr int kMessageLimitMs = 1000;
// How often the listener looks whether the lock came free (for a copy that took over) and whether
// another copy replaced this one. A copy resumed after it was replaced learns it within this time;
// its exit looks at once, through was_replaced().
constexpr int kWatchPeriodMs = 500;
// How long a start waits for the starts before it to decide. One decides within one answer limit;
// a start that holds the start lock longer than a few of them was stopped while it decided, and the
// later one decides without it rather than never.
constexpr int kStartLimitMs = 3 * kAnswerLimitMs;

bool is_plain_product_name(std::string_view product) {
    if (product.empty() || product.size() > kMaxProductBytes || product.front() == '.') return false;
    for (char c : product) {
        const bool is_allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '.' || c == '_' || c == '-';
        if (!is_allowed) return false;
    }
    return true;
}

std::string socket_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string folder = runtime;
        if (folder.back() != '/') folder += '/';
        return folder + std::string(kVendorFolder);
    }
    return user_data_folder();
}

// The socket address of `path`; false when the path does not fit, as sun_path is short.
bool socket_address(const std::string& path, sockaddr_un& address, std::string& error) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = "the socket path \"" + path + "\" is longer than the " + std::to_string(sizeof address.sun_path - 1) +
                " bytes a local socket address holds";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Waits for `events` on the descriptor for at most `limit_ms`; false when they did not come.
bool wait_for(int fd, short events, int limit_ms) {
    pollfd watched{fd, events, 0};
    int result;
    while ((result = ::poll(&watched, 1, limit_ms)) < 0 && errno == EINTR) {
    }
    return result > 0 && (watched.revents & events) != 0;
}

// Receives exactly `expected` on a connected socket within the limit.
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

// flock without waiting: true when this descriptor holds the lock now; false with errno
// EWOULDBLOCK when another holds it.
bool lock_now(int fd) {
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// This copy's mark: the process and a random part, so that a later process with the same number
// is told apart. All marks have one length, so a mark written over another leaves nothing behind.
std::string new_mark() {
    std::string random;
    if (!new_guid_text(random)) {
        random = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    random.resize(38, '-');
    std::string pid = std::to_string(::getpid());
    return std::string(10 - std::min<std::size_t>(pid.size(), 10), '0') + pid + " " + random + "\n";
}

}  // namespace

std::string single_instance_socket_path(std::string_view product) {
    return socket_folder() + std::string(product) + ".sock";
}

SingleInstance::SingleInstance(std::string_view product, NotifyCallback on_notify, ReplacedCallback on_replaced)
    : product_(product), on_notify_(std::move(on_notify)), on_replaced_(std::move(on_replaced)) {
    if (!is_plain_product_name(product)) {
        error_ = "\"" + product_ + "\" cannot name a lock file";
        return;
    }
    lock_path_ = user_data_folder() + product_ + ".lock";
    start_lock_path_ = user_data_folder() + product_ + ".start.lock";
    socket_path_ = single_instance_socket_path(product_);
    if (!open_lock_files()) return;
    hold_start_lock();
    if (!try_lock()) {
        // another_running keeps the start lock until it handed over or took over; failed ends here.
        if (status_.load() == Status::failed) release_start_lock();
        return;
    }
    // The lock's holder is gone, yet a copy that took over from it may still run, waiting for the
    // lock: it is the running copy, and this one hands over to it.
    if (tell_listener()) {
        is_told_ = true;
        status_.store(Status::another_running);
        close_fd(lock_fd_);  // the lock is the running copy's to take
        release_start_lock();
        return;
    }
    error_.clear();
    status_.store(Status::holder);
    mark_files_as_own();
    start_listening();
    release_start_lock();
}

SingleInstance::~SingleInstance() {
    if (listener_.joinable()) {
        close_fd(stop_write_fd_);  // the listener sees the pipe's end and returns
        listener_.join();
    }
    close_fd(stop_read_fd_);
    close_fd(stop_write_fd_);
    if (socket_fd_ >= 0) {
        // A copy that took over from this one while it was silent made a socket file of its own there.
        if (is_own_socket_file()) ::unlink(socket_path_.c_str());
        close_fd(socket_fd_);
    }
    // The lock files stay: removing one would let a copy that opened it a moment ago lock a file
    // that no longer has a name while a third copy locks a new one.
    close_fd(lock_fd_);
    close_fd(start_lock_fd_);
}

bool SingleInstance::open_lock_files() {
    std::string folder_error;
    if (!create_folders(user_data_folder(), &folder_error)) {
        error_ = "cannot make the folder of the lock file: " + folder_error;
        return false;
    }
    for (auto [path, fd] : {std::pair{&lock_path_, &lock_fd_}, std::pair{&start_lock_path_, &start_lock_fd_}}) {
        *fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (*fd < 0) {
            error_ = "cannot open the lock file \"" + *path + "\": " + std::strerror(errno);
            close_fd(lock_fd_);
            return false;
        }
    }
    return true;
}

void SingleInstance::hold_start_lock() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
    while (!lock_now(start_lock_fd_)) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= end) {
            // Deciding without it beats never running; only starts at the same moment could both run.
            close_fd(start_lock_fd_);
            return;
        }
        ::poll(nullptr, 0, 20);
    }
}

void SingleInstance::release_start_lock() { close_fd(start_lock_fd_); }

bool SingleInstance::try_lock() {
    if (lock_now(lock_fd_)) return true;
    if (errno == EWOULDBLOCK) {
        status_.store(Status::another_running);
        return false;  // the descriptor stays open: a copy that takes over waits for the lock on it
    }
    error_ = "cannot lock \"" + lock_path_ + "\": " + std::strerror(errno);
    close_fd(lock_fd_);
    return false;
}

void SingleInstance::mark_files_as_own() {
    mark_ = new_mark();
    // A mark that cannot be written only means that a copy this one replaces cannot learn it.
    if (::pwrite(lock_fd_, mark_.data(), mark_.size(), 0) == static_cast<ssize_t>(mark_.size())) {
        [[maybe_unused]] const int ignored = ::ftruncate(lock_fd_, static_cast<off_t>(mark_.size()));
    }
}

bool SingleInstance::is_marked_by_another() {
    // Only a whole mark of another copy counts: a file that cannot be read, or one being written
    // this very moment, must not end the running copy.
    std::string found(mark_.size() + 1, '\0');
    const ssize_t got = ::pread(lock_fd_, found.data(), found.size(), 0);
    return got == static_cast<ssize_t>(mark_.size()) && found.compare(0, mark_.size(), mark_) != 0 &&
           found[mark_.size() - 1] == '\n';
}

bool SingleInstance::note_replacement() {
    Status seen = status_.load();
    while (seen == Status::holder || seen == Status::taken_over) {
        if (!is_marked_by_another()) return false;
        if (status_.compare_exchange_weak(seen, Status::replaced)) {
            // The lock goes to the copy in this one's place, which waits for it.
            ::flock(lock_fd_, LOCK_UN);
            return true;
        }
    }
    return false;
}

bool SingleInstance::was_replaced() {
    note_replacement();
    return status_.load() == Status::replaced;
}

bool SingleInstance::tell_listener() {
    sockaddr_un address;
    if (!socket_address(socket_path_, address, error_)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
        return false;
    }
    // Non-blocking: a listener whose queue is full is as silent as one that does not answer.
    bool is_answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error_ = "nobody listens at \"" + socket_path_ + "\": " + std::strerror(errno);
    } else if (!send_all(fd, kNotifyMessage)) {
        error_ = "cannot notify the running copy at \"" + socket_path_ + "\": " + std::strerror(errno);
    } else if (!receive(fd, kAnswerMessage, kAnswerLimitMs)) {
        error_ = "the copy listening at \"" + socket_path_ + "\" does not answer";
    } else {
        is_answered = true;
    }
    close_fd(fd);
    return is_answered;
}

bool SingleInstance::start_listening() {
    sockaddr_un address;
    std::string folder_error;
    const std::size_t slash = socket_path_.rfind('/');
    if (!socket_address(socket_path_, address, error_)) return false;
    if (!create_folders(socket_path_.substr(0, slash + 1), &folder_error)) {
        error_ = "cannot make the folder of the socket: " + folder_error;
        return false;
    }
    socket_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd_ < 0) {
        error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
        return false;
    }
    // Deciding under the start lock that this copy runs, any socket file there belongs to a copy
    // that is gone or does not answer.
    ::unlink(socket_path_.c_str());
    struct stat made{};
    if (::bind(socket_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_fd_, 8) != 0 || ::stat(socket_path_.c_str(), &made) != 0) {
        error_ = "cannot listen on \"" + socket_path_ + "\": " + std::strerror(errno);
        close_fd(socket_fd_);
        return false;
    }
    socket_device_ = made.st_dev;
    socket_inode_ = made.st_ino;
    ::chmod(socket_path_.c_str(), 0600);  // only this user's copies may notify; failing that, the folder's mode holds
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        error_ = std::string("cannot make the listener's stop pipe: ") + std::strerror(errno);
        return false;
    }
    stop_read_fd_ = stop[0];
    stop_write_fd_ = stop[1];
    listener_ = std::thread([this] { listen(); });
    return true;
}

bool SingleInstance::is_own_socket_file() const {
    struct stat found{};
    return ::lstat(socket_path_.c_str(), &found) == 0 && found.st_dev == socket_device_ &&
           found.st_ino == socket_inode_;
}

void SingleInstance::listen() {
    pollfd watched[2] = {{socket_fd_, POLLIN, 0}, {stop_read_fd_, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(watched, 2, kWatchPeriodMs);
        if (ready < 0 && errno != EINTR) return;
        // Looked at before any notification: a copy resumed after it was replaced answers nobody.
        if (note_replacement()) {
            if (on_replaced_) {
                try {
                    on_replaced_();
                } catch (...) {
                    // Ignored: the owner still learns it through was_replaced().
                }
            }
            return;
        }
        if (status_.load() == Status::taken_over && lock_now(lock_fd_)) {
            Status seen = Status::taken_over;
            if (!status_.compare_exchange_strong(seen, Status::holder)) ::flock(lock_fd_, LOCK_UN);
        }
        if (ready <= 0) continue;
        if (watched[1].revents != 0) return;
        if (watched[0].revents & (POLLERR | POLLNVAL)) return;
        if (!(watched[0].revents & POLLIN)) continue;
        int copy = ::accept4(socket_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (copy < 0) continue;
        const bool is_notified = receive(copy, kNotifyMessage, kMessageLimitMs);
        // The answer goes first: the later copy ends as soon as it hears it.
        if (is_notified) send_all(copy, kAnswerMessage);
        close_fd(copy);
        if (!is_notified || !on_notify_) continue;
        try {
            on_notify_();
        } catch (...) {
            // Ignored: a failing callback must not end the process from this thread, and a later
            // notification may still get through.
        }
    }
}

bool SingleInstance::notify_running_copy() {
    const Status status = status_.load();
    if (status != Status::another_running) {
        if (status != Status::failed) error_ = "this is the running copy; there is no other to notify";
        return false;
    }
    if (is_told_) return true;
    if (!tell_listener()) return false;
    release_start_lock();  // this copy ends: the next start may decide
    return true;
}

bool SingleInstance::take_over() {
    if (status_.load() != Status::another_running || is_told_) {
        error_ = "only a copy that found the lock held by another can take over";
        return false;
    }
    // From here on this copy runs, listening or not: the files are its own.
    status_.store(Status::taken_over);
    mark_files_as_own();
    const bool is_listening = start_listening();
    release_start_lock();
    return is_listening;
}

}  // namespace platform
