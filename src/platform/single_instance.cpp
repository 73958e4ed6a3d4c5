// The single-instance lock over flock(2), and its notification socket: a Unix-domain datagram socket
// the holder's listener thread polls together with a stop pipe.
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

// What a later copy sends; anything else arriving on the socket is ignored.
constexpr std::string_view kNotifyMessage = "running-copy:activate\n";
constexpr std::size_t kMaxProductBytes = 64;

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
        ::unlink(socket_path_.c_str());  // only the lock holder ever binds it, so it is ours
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
    socket_fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_fd_ < 0) {
        error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
        return false;
    }
    // Holding the lock, any socket file there was left by a copy that died.
    ::unlink(socket_path_.c_str());
    if (::bind(socket_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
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
        char message[64];
        const ssize_t got = ::recv(socket_fd_, message, sizeof message, MSG_DONTWAIT);
        if (got < 0 || std::string_view(message, static_cast<std::size_t>(got)) != kNotifyMessage) continue;
        if (!on_notify_) continue;
        try {
            on_notify_();
        } catch (...) {
            // Ignored: a failing callback must not end the process from this thread, and a later
            // notification may still get through.
        }
    }
}

bool SingleInstance::notify_running_copy() {
    if (status_ == Status::holder) {
        error_ = "this is the running copy; there is no other to notify";
        return false;
    }
    if (socket_path_.empty()) return false;  // the product name was refused; error_ says so
    sockaddr_un address;
    if (!socket_address(socket_path_, address, error_)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
        return false;
    }
    bool is_sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // MSG_DONTWAIT: a running copy that stopped reading must not hang this one.
    if (is_sent) is_sent = ::send(fd, kNotifyMessage.data(), kNotifyMessage.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(kNotifyMessage.size());
    if (!is_sent) error_ = "cannot notify the running copy at \"" + socket_path_ + "\": " + std::strerror(errno);
    ::close(fd);
    return is_sent;
}

}  // namespace platform
