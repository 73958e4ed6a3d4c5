// One running copy of the game on a user's files: the process that holds the lock. The copy that
// runs holds "<product>.lock" in the per-user folder (and the folder itself) for its whole life and
// listens on a local socket beside it. A later start finds the lock taken and asks through the
// socket: a copy that runs answers that it comes to the front, and the start ends; a copy that is
// ending is waited for until it is gone, and the start then runs, or for a bounded time, after
// which the start names it as one that may hang and ends. A holder that does not answer
// (stopped, one that cannot listen, a process that is no game, a copy on another machine sharing
// the folder) stays the one copy: the start says so on the terminal, as its state and the folder
// tell, and ends. The kernel frees the lock however its
// holder ends, so nothing stale can keep a start from running. Over flock(2) and Unix-domain stream
// sockets.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/activation_token.hpp"
#include "platform/local_listener.hpp"
#include "platform/single_instance_lines.hpp"

namespace platform {

// The socket a copy of `product` listens on: "<product>.sock" beside the lock file, in the per-user
// folder, whatever else the environment holds, so that every start on the same files asks the same
// place. Its length is no limit: a path too long for a socket address is reached through its folder.
std::string single_instance_socket_path(std::string_view product);

// The longest a start waits for a copy that said it ends: far past the slowest last saves seen
// (more than a minute, on a disk whose syncs were held back); a copy still there then hangs.
inline constexpr int kLongestEndingWaitMs = 5 * 60 * 1000;

// How long the steps of a start's decision may take. Tests shorten them; the program keeps these.
struct SingleInstanceLimits {
    // A holder that has not answered a start within this does not answer: it is stopped, hung, or
    // no game. Also the time a holder that has just taken the lock has to begin listening.
    int answer_ms = 5000;
    // How often a start that waits for an ending copy asks it again: one that still says it ends is
    // waited for on, however long its last box stands.
    int ending_ask_ms = 10000;
    // How long a start waits for a copy that said it ends before it gives up on it and ends.
    int ending_wait_ms = kLongestEndingWaitMs;
    // How long the holder's listener gives a start that has connected to send its whole question.
    int question_ms = LocalListener::kQuestionLimitMs;
};

class SingleInstance {
public:
    using Limits = SingleInstanceLimits;

    // Called on the listener thread, once for each notification a later copy sends. It must be
    // thread-safe (posting a message into the window system is). What that start handed over is
    // last_activation() by then.
    using NotifyCallback = std::function<void()>;

    enum class Status {
        holder,           // this is the running copy: the lock is held until this object goes
        another_running,  // another process holds the lock
        failed,           // the lock could not be tried at all; error() says why
        shut_out,         // the player's files are there, but this user may not reach their lock: it
                          // cannot look for a copy that runs on them and must not run; error() is the line
    };

    // What a start that found the lock held decided.
    enum class Outcome {
        handed_over,      // the running copy answered and comes to the front: this start ends
        runs,             // the copy that was ending is gone: this one holds the lock now and runs
        holder_is_silent, // the lock's holder cannot be asked, shows a crash report, or said it ends and
                          // is still there after the longest wait: this start ends; error() is the line
        failed,           // there was nothing to decide: this object runs itself or failed
    };

    // Takes "<product>.lock" in the per-user folder. `product` must be a plain file name of letters,
    // digits, '.', '_' and '-' (not starting with '.'), at most 64 bytes. A copy that gets the lock is
    // the holder: it removes what earlier versions left beside the lock and listens on a thread of
    // this object.
    SingleInstance(std::string_view product, NotifyCallback on_notify, Limits limits = {});
    // Stops the listener, removes the socket file when it is still the one this copy made, and
    // releases the lock.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Status status() const { return status_; }
    // Whether this copy listens for notifications; when not, error() says why (the lock is still held).
    bool is_listening() const { return listener_.is_listening(); }
    const std::string& error() const { return error_; }
    const std::string& lock_path() const { return lock_path_; }
    const std::string& socket_path() const { return socket_path_; }

    // For a start that found the lock held: asks the running copy and decides from its answer. A
    // copy that is ending (named as the process that answered) is waited for, told at once on
    // stderr: when it is gone this copy holds the lock and runs, or hands over to the copy that took
    // it meanwhile; still there after the limit, it is named as one that may hang.
    // `token` goes with the question: what the running copy needs for the window manager to let
    // it take the keyboard.
    Outcome meet_running_copy(const ActivationToken& token = {});

    // For the running copy: what the latest start that asked it to come to the front handed over
    // (empty where it handed nothing, as a start of an older version does). Any thread.
    ActivationToken last_activation() const;

    // This copy has begun to end (its last saves follow): a start that asks now waits until it is
    // gone and then runs, instead of handing over to a copy about to end.
    void set_ending() { is_ending_.store(true); }

private:
    enum class Reply { coming, ending, silent, lock_came_free, showing_report };
    enum class Waited { runs, ask_again, gave_up };
    enum class LockTry { held, busy, unavailable };

    bool open_lock_files();
    // Takes every lock this object could open, or none: busy when another process holds one.
    LockTry try_locks();
    void release_locks();
    // The process that holds the lock, from the kernel's table; 0 where it cannot tell (another
    // machine, a table hidden from this process).
    pid_t holder_process() const;
    // Asks whoever listens. A holder that does not listen yet has the answer limit to begin; one
    // that lets the lock go meanwhile leaves it to this copy (lock_came_free: the locks are held).
    Reply ask_running_copy(const std::string& question);
    // Waits while the copy that said it ends (the process that answered) holds the lock; says on the
    // terminal at once what it waits for. Asks again as soon as another holds the lock; gives up,
    // with error() the line to say, once the longest wait is past.
    Waited wait_while_ending(const std::string& question);
    // Whether the copy that said it ends no longer holds the lock: gone, or another took it.
    bool has_let_go(pid_t ending) const;
    // Why this start may not reach the lock, where a folder on the way cannot be entered; "" where
    // none is shut.
    std::string why_shut_out() const;
    void become_holder();
    void remove_leftovers() const;
    std::string silent_holder_line() const;
    // Why nobody listens at the socket's name, where that can be told without waiting.
    single_instance_io::NoListener why_nobody_listens() const;
    bool start_listening();
    // Whether a request to end came since this copy took the lock, or was waiting then.
    bool is_asked_to_end() const;
    void answer(int copy, std::string_view question);

    std::string product_;
    Limits limits_;
    NotifyCallback on_notify_;
    Status status_ = Status::failed;
    std::atomic<bool> is_ending_{false};
    unsigned termination_requests_before_ = 0;
    bool keeps_termination_signals_ = false;  // from the thread that made this object, until it goes
    single_instance_io::NoListener no_listener_ = single_instance_io::NoListener::unknown;
    pid_t answered_by_ = 0;  // the process that gave the last answer, from its socket; 0 when unknown
    std::string error_;
    std::string folder_;  // the per-user folder of the lock file, as it was when this object was made
    std::string lock_path_;
    std::string socket_path_;
    int lock_fd_ = -1;    // the lock file, open for reading where it cannot be written
    int folder_fd_ = -1;  // locked too, so that a lock file nobody can open still leaves one copy
    mutable std::mutex activation_mutex_;
    ActivationToken last_activation_;  // under activation_mutex_
    LocalListener listener_;
};

}  // namespace platform
