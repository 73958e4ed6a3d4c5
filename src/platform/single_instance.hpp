// One running copy of the game per user: the first copy holds a lock file for its whole life and
// listens on a local socket; a second copy finds the lock taken, tells the first one through the
// socket (so it can come to the front), hears its answer and ends. A lock held by a process that
// does not answer (stopped, hung, or no game at all) is no running copy: the later copy takes over
// the socket and runs, and becomes the holder once the silent process lets the lock go. The copy
// that runs writes its mark into the lock file; a copy that finds another's mark there was replaced
// while it was silent, and must not write the player's files any more. Starts decide one at a time,
// under a second lock file. Over flock(2) and Unix-domain stream sockets.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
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
    // Called on the listener thread, once, when it finds that another copy replaced this one.
    using ReplacedCallback = std::function<void()>;

    enum class Status {
        holder,           // this is the running copy: the lock is held until this object goes
        another_running,  // another copy runs: it holds the lock, or it took over and answered
        taken_over,       // the lock's holder did not answer: this copy listens instead, waiting for the lock
        replaced,         // this copy ran, fell silent, and another one runs in its place now
        failed,           // the lock could not be tried at all; error() says why
    };

    // Takes "<product>.lock" in the per-user folder. `product` must be a plain file name of letters,
    // digits, '.', '_' and '-' (not starting with '.'), at most 64 bytes. A copy that gets the lock
    // first asks whoever listens on the socket (a copy that took over from a silent holder): when
    // one answers, this copy has handed over to it and is another_running. Otherwise it is the
    // holder, removes the socket file left there and listens on a thread of this object.
    SingleInstance(std::string_view product, NotifyCallback on_notify, ReplacedCallback on_replaced = {});
    // Stops the listener, removes the socket file when it is still the one this copy made, and
    // releases the lock.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Status status() const { return status_.load(); }
    // Whether the holder listens for notifications; when not, error() says why (the lock is still held).
    bool is_listening() const { return listener_.joinable(); }
    const std::string& error() const { return error_; }
    const std::string& lock_path() const { return lock_path_; }
    const std::string& socket_path() const { return socket_path_; }

    // Tells the running copy that another one was started and waits, a few seconds at most, for its
    // answer. True only when it answered (also when it did while this object was made); false, with
    // the reason in error(), when this object runs itself, or nobody listens, or the listener does
    // not answer.
    bool notify_running_copy();
    // For a copy whose notification went unanswered: listens on the socket in place of the lock's
    // holder, so that later copies hand over to this one, marks the player's files as this copy's,
    // and waits on the listener thread for the lock. False, with the reason in error(), when another
    // process holds no lock or the socket cannot be made (the files are this copy's even then).
    bool take_over();
    // Whether another copy was started in this one's place while this one did not answer, read from
    // the lock file now (the listener also looks every half second). A replaced copy lets the lock go.
    bool was_replaced();

private:
    bool open_lock_files();
    void hold_start_lock();
    void release_start_lock();
    bool try_lock();
    void mark_files_as_own();
    bool is_marked_by_another();
    bool note_replacement();
    bool tell_listener();
    bool start_listening();
    bool is_own_socket_file() const;
    void listen();

    std::string product_;
    NotifyCallback on_notify_;
    ReplacedCallback on_replaced_;
    std::atomic<Status> status_{Status::failed};
    std::string error_;
    std::string lock_path_;
    std::string start_lock_path_;
    std::string socket_path_;
    std::string mark_;  // what this copy writes into the lock file when it runs
    int lock_fd_ = -1;
    int start_lock_fd_ = -1;  // locked while this copy decides whether it runs
    bool is_told_ = false;    // the copy that listens answered while this object was made
    int socket_fd_ = -1;
    dev_t socket_device_ = 0;  // the socket file this copy made, told apart from one made after it
    ino_t socket_inode_ = 0;
    int stop_read_fd_ = -1;  // a pipe whose write end, closed or written, ends the listener
    int stop_write_fd_ = -1;
    std::thread listener_;
};

}  // namespace platform
