// One running copy of the game per user: the first copy holds a lock file for its whole life and
// listens on a local socket; a second copy finds the lock taken, tells the first one through the
// socket (so it can come to the front), hears its answer and ends. A lock held by a process that
// does not answer (stopped, hung, or no game at all) is no running copy: the later copy takes over
// the socket and runs. Over flock(2) and Unix-domain stream sockets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// The socket a copy of `product` listens on: in $XDG_RUNTIME_DIR/Tolvarin/Zarvok/ when that variable
// holds an absolute path, otherwise in the per-user folder; "<product>.sock" in either.
std::string single_instance_socket_path(std::string_view product);

class SingleInstance {
public:
    // Called on the listener thread, once for each notification a later copy sends. It must be
    // thread-safe (posting a message into the window system is).
    using NotifyCallback = std::function<void()>;

    enum class Status {
        holder,           // this is the running copy: the lock is held until this object goes
        another_running,  // another process holds the lock
        taken_over,       // another process holds the lock but did not answer: this copy listens instead
        failed,           // the lock could not be tried at all; error() says why
    };

    // Takes "<product>.lock" in the per-user folder. `product` must be a plain file name of letters,
    // digits, '.', '_' and '-' (not starting with '.'), at most 64 bytes. The holder removes a socket
    // file left by a copy that died and listens on a thread of this object.
    SingleInstance(std::string_view product, NotifyCallback on_notify);
    // Stops the listener, removes the socket file and releases the lock.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Status status() const { return status_; }
    // Whether the holder listens for notifications; when not, error() says why (the lock is still held).
    bool is_listening() const { return listener_.joinable(); }
    const std::string& error() const { return error_; }
    const std::string& lock_path() const { return lock_path_; }
    const std::string& socket_path() const { return socket_path_; }

    // Tells the running copy that another one was started and waits, a few seconds at most, for its
    // answer. True only when it answered; false, with the reason in error(), when this object
    // listens itself, or nobody listens, or the listener does not answer.
    bool notify_running_copy();
    // For a copy whose notification went unanswered: listens on the socket in place of the lock's
    // holder, so that later copies hand over to this one. False, with the reason in error(), when
    // another process holds no lock or the socket cannot be made.
    bool take_over();

private:
    bool take_lock();
    bool start_listening();
    void listen();

    std::string product_;
    NotifyCallback on_notify_;
    Status status_ = Status::failed;
    std::string error_;
    std::string lock_path_;
    std::string socket_path_;
    int lock_fd_ = -1;
    int socket_fd_ = -1;
    int stop_read_fd_ = -1;  // a pipe whose write end, closed or written, ends the listener
    int stop_write_fd_ = -1;
    std::thread listener_;
};

}  // namespace platform
