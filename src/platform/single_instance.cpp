// The single-instance lock over flock(2), and its notification socket: a Unix-domain stream socket
// the holder's listener thread polls together with a stop pipe, answering each notification.
#include "platform/single_instance.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

}  // namespace

std::string single_instance_socket_path(std::string_view product) {
    return socket_folder() + std::string(product) + ".sock";
}

SingleInstance::SingleInstance(std::string_view product, NotifyCallback on_notify)
    : product_(product), on_notify_(std::move(on_notify)) {
    if (!is_plain_product_name(product)) {
        error_ = "\"" + product_ + "\" cannot name a lock file";
        return;
    }
    lock_path_ = user_data_folder() + product_ + ".lock";
    socket_path_ = single_instance_socket_path(product_);
    if (take_lock()) start_listening();
}

SingleInstance::~SingleInstance() {
    if (listener_.joinable()) {
        close_fd(stop_write_fd_);  // the listener sees the pipe's end and returns
        listener_.join();
    }
    close_fd(stop_read_fd_);
    close_fd(stop_write_fd_);
    if (socket_fd_ >= 0) {
        close_fd(socket_fd_);
        ::unlink(socket_path_.c_str());  // only the holder, or the copy in its place, binds it
    }
    // The lock file stays: removing it would let a copy that opened it a moment ago lock a file that
    // no longer has a name while a third copy locks a new one.
    close_fd(lock_fd_);
}

bool SingleInstance::take_lock() {
    std::string folder_error;
    if (!create_folders(user_data_folder(), &folder_error)) {
        error_ = "cannot make the folder of the lock file: " + folder_error;
        return false;
    }
    lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) {
        error_ = "cannot open the lock file \"" + lock_path_ + "\": " + std::strerror(errno);
        return false;
    }
    int result;
    while ((result = ::flock(lock_fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        status_ = Status::holder;
        return true;
    }
    if (errno == EWOULDBLOCK) {
        status_ = Status::another_running;
    } else {
        error_ = "cannot lock \"" + lock_path_ + "\": " + std::strerror(errno);
    }
    close_fd(lock_fd_);
    return false;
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
    // Holding the lock (or taking over from a holder that does not answer), any socket file there
    // belongs to a copy that is gone or of no use.
    ::unlink(socket_path_.c_str());
    if (::bind(socket_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_fd_, 8) != 0) {
        error_ = "cannot listen on \"" + socket_path_ + "\": " + std::strerror(errno);
        close_fd(socket_fd_);
        return false;
    }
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

void SingleInstance::listen() {
    pollfd watched[2] = {{socket_fd_, POLLIN, 0}, {stop_read_fd_, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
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
    if (status_ == Status::holder || status_ == Status::taken_over) {
        error_ = "this is the running copy; there is no other to notify";
        return false;
    }
    if (socket_path_.empty()) return false;  // the product name was refused; error_ says so
    sockaddr_un address;
    if (!socket_address(socket_path_, address, error_)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
        return false;
    }
    // Non-blocking: a listener whose queue is full is as silent as one that does not answer.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error_ = "nobody listens at \"" + socket_path_ + "\": " + std::strerror(errno);
    } else if (!send_all(fd, kNotifyMessage)) {
        error_ = "cannot notify the running copy at \"" + socket_path_ + "\": " + std::strerror(errno);
    } else if (!receive(fd, kAnswerMessage, kAnswerLimitMs)) {
        error_ = "the copy listening at \"" + socket_path_ + "\" does not answer";
    } else {
        close_fd(fd);
        return true;
    }
    close_fd(fd);
    return false;
}

bool SingleInstance::take_over() {
    if (status_ != Status::another_running) {
        error_ = "only a copy that found the lock held by another can take over";
        return false;
    }
    if (!start_listening()) return false;
    status_ = Status::taken_over;
    return true;
}

}  // namespace platform
