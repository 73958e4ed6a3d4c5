// The listener: a thread that polls the socket together with a stop pipe and hands each accepted
// connection to the caller's answer.
#include "platform/local_listener.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/single_instance_io.hpp"

namespace platform {

using single_instance_io::close_fd;

bool LocalListener::start(const std::string& path, Clears clears, Answer answer, std::string& error) {
    path_ = path;
    answer_ = std::move(answer);
    single_instance_io::SocketAddress address(path_);
    if (!address.ok()) {
        error = address.error();
        return false;
    }
    socket_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd_ < 0) {
        error = std::string("cannot make a local socket: ") + std::strerror(errno);
        return false;
    }
    // Only the lock's holder binds or removes the socket file: one there belongs to a copy that no
    // longer holds the lock.
    if (clears == Clears::socket_file_or_empty_folder) {
        // An empty folder at its name is cleared as well; one that holds anything stays the player's.
        struct stat standing{};
        if (::lstat(path_.c_str(), &standing) == 0 && S_ISDIR(standing.st_mode)) ::rmdir(path_.c_str());
    }
    ::unlink(path_.c_str());
    struct stat made{};
    if (::bind(socket_fd_, address.get(), address.size()) != 0 || ::listen(socket_fd_, 8) != 0 ||
        ::stat(path_.c_str(), &made) != 0) {
        error = "cannot listen on \"" + path_ + "\": " + std::strerror(errno);
        close_fd(socket_fd_);
        return false;
    }
    socket_device_ = made.st_dev;
    socket_inode_ = made.st_ino;
    ::chmod(path_.c_str(), 0600);  // only this user's copies may ask; failing that, the folder's mode holds
    int stop_pipe[2];
    if (::pipe2(stop_pipe, O_CLOEXEC) != 0) {
        error = std::string("cannot make the listener's stop pipe: ") + std::strerror(errno);
        return false;
    }
    stop_read_fd_ = stop_pipe[0];
    stop_write_fd_ = stop_pipe[1];
    thread_ = std::thread([this] { listen(); });
    return true;
}

void LocalListener::stop() {
    if (thread_.joinable()) {
        close_fd(stop_write_fd_);  // the listener sees the pipe's end and returns
        thread_.join();
    }
    close_fd(stop_read_fd_);
    close_fd(stop_write_fd_);
    if (socket_fd_ >= 0) {
        if (is_own_socket_file()) ::unlink(path_.c_str());
        close_fd(socket_fd_);
    }
}

bool LocalListener::is_own_socket_file() const {
    struct stat found{};
    return ::lstat(path_.c_str(), &found) == 0 && found.st_dev == socket_device_ &&
           found.st_ino == socket_inode_;
}

void LocalListener::listen() {
    pollfd watched[2] = {{socket_fd_, POLLIN, 0}, {stop_read_fd_, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents != 0) return;
        if (watched[0].revents & (POLLERR | POLLNVAL)) return;
        if (!(watched[0].revents & POLLIN)) continue;
        int start = ::accept4(socket_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (start < 0) continue;
        answer_(start);
        close_fd(start);
    }
}

}  // namespace platform
