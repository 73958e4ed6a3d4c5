// One running copy of the game on a user's files. The copy that runs holds a lock file in the
// per-user folder for its whole life, names a file beside it after its mark (process, boot and a
// random part: "<product>.owner.<mark>") and listens on a local socket beside it. A later start
// finds the lock taken and asks through the socket: a copy whose main loop turns answers that it
// comes to the front, and the start ends; a copy that is ending is waited for as long as it says so,
// and the start then runs. A holder that does not answer (stopped, hung, or a process that is no
// game) is replaced: the start renames the holder's owner file to its own, listens in its place, and
// becomes the holder once the silent one lets the lock go; the replaced copy, back, finds its owner
// file gone and must not write the player's files any more. The rename succeeds for one start only,
// so a start stopped at any point of its decision cannot, back, take the place of a copy that ran
// meanwhile. A start that cannot ask a copy that runs neither runs beside it nor replaces it. Starts
// decide one at a time, under a second lock file; one that waits says so once on the terminal. Over
// flock(2), rename(2) and Unix-domain stream sockets.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>

namespace platform {

// The socket a copy of `product` listens on: "<product>.sock" beside the lock file, in the per-user
// folder, whatever else the environment holds, so that every start on the same files asks the same
// place. Its length is no limit: a path too long for a socket address is reached through its folder.
std::string single_instance_socket_path(std::string_view product);

// How long the steps of a start's decision may take. Tests shorten them; the program keeps these.
struct SingleInstanceLimits {
    // A copy that does not answer a start within this is stopped.
    int answer_ms = 5000;
    // A main loop that does not turn for this long is hung: the listener stops answering for it.
    // Long enough for anything a turning loop does in one pass on a slow, loaded machine.
    int hung_ms = 10000;
    // How long a start waits for the starts before it to decide. One decides within one answer and
    // one hung limit; a start that holds the start lock longer was stopped while it decided, and
    // the later one decides without it rather than never.
    int start_ms = 20000;
    // How long a start waits for a copy that is ending before it asks it again: one that still says
    // it ends is waited for on, however long its last box stands.
    int ending_ask_ms = 10000;
};

class SingleInstance {
public:
    using Limits = SingleInstanceLimits;

    // The points of a start's decision where a stop matters, for tests that stop a start there.
    enum class DecisionPoint {
        claiming_a_silent_copys_place,  // about to take the place of a copy that did not answer
        claiming_the_free_lock,         // holds the free lock, asked, about to become the holder
    };
    using DecisionHook = void (*)(DecisionPoint);
    // Only tests set one; the program has none.
    static void set_decision_hook(DecisionHook hook);

    // Called on the listener thread, once for each notification a later copy sends. It must be
    // thread-safe (posting a message into the window system is).
    using NotifyCallback = std::function<void()>;
    // Called on the listener thread, once, when it finds that another copy replaced this one.
    using ReplacedCallback = std::function<void()>;

    enum class Status {
        holder,           // this is the running copy: the lock is held until this object goes
        another_running,  // another copy holds the lock, or took over and answered
        taken_over,       // the lock's holder did not answer: this copy listens instead, waiting for the lock
        replaced,         // this copy ran, fell silent, and another one runs in its place now
        failed,           // the lock could not be tried at all; error() says why
    };

    // What a start that found the lock held decided.
    enum class Outcome {
        handed_over,   // the running copy answered and comes to the front: this start ends
        runs,          // this copy runs (status taken_over or holder): nothing that runs answered
        cannot_reach,  // a copy runs that cannot be asked: this start ends; error() says why
        failed,        // there was nothing to decide: this object runs itself or failed
    };

    // Takes "<product>.lock" in the per-user folder. `product` must be a plain file name of letters,
    // digits, '.', '_' and '-' (not starting with '.'), at most 64 bytes. A copy that gets the lock
    // first asks whoever listens on the socket (a copy that took over from a silent holder): when
    // one answers, this copy has handed over to it and is another_running. Otherwise it is the
    // holder, removes the socket file left there and listens on a thread of this object; unless a
    // copy took the place of the one it found while it asked, which runs: then this one lets the
    // lock go and is another_running. A start that waits for the start lock says so on stderr.
    SingleInstance(std::string_view product, NotifyCallback on_notify, ReplacedCallback on_replaced = {},
                   Limits limits = {});
    // Stops the listener, removes the socket file when it is still the one this copy made, and
    // releases the lock.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Status status() const { return status_.load(); }
    // Whether this copy listens for notifications; when not, error() says why (the lock is still held).
    bool is_listening() const { return listener_.joinable(); }
    const std::string& error() const { return error_; }
    const std::string& lock_path() const { return lock_path_; }
    const std::string& socket_path() const { return socket_path_; }

    // For a start that found the lock held: asks the running copy and decides from its answer,
    // again from what stands whenever that changed while it asked (a copy that ran meanwhile in the
    // silent one's place is asked in turn). A copy that is ending is waited for as long as it says
    // so (told once on stderr); one whose answer does not come (stopped, hung) or that is no game is
    // replaced: this copy listens in its place, marks the player's files as its own and waits on
    // the listener thread for the lock.
    Outcome meet_running_copy();

    // Whether another copy was started in this one's place while this one did not answer, read from
    // the owner files now (the listener also looks every half second). A replaced copy lets the lock go.
    bool was_replaced();

    // This copy has begun to end (its last saves follow): a start that asks now waits until it is
    // gone and then runs, instead of handing over to a copy about to end.
    void set_ending() { is_ending_.store(true); }

private:
    enum class Reply { coming, ending, hung, silent, unreachable };

    bool open_lock_files();
    void hold_start_lock();
    void release_start_lock();
    bool try_lock();
    // Takes the place of the copy whose mark was `seen` ("": of nobody): false when another start
    // took it first, and this one must decide again.
    bool claim_place(const std::string& seen);
    // The mark of the copy whose owner file lies beside the lock; "" when there is none, or more.
    std::string read_mark() const;
    bool is_marked_by_another();
    bool note_replacement();
    Reply ask_running_copy();
    // Waits while the copy that said it ends is there and, asked again, still says so; says once on
    // the terminal what it waits for. True when this copy holds the lock then.
    bool wait_while_ending(const std::string& ending_mark, bool holds_lock);
    // Both false when another start took the place first.
    bool become_holder(const std::string& seen);
    bool take_over(const std::string& seen);
    bool start_listening();
    bool is_own_socket_file() const;
    void listen();
    void answer(int copy);
    bool wait_for_turn_or_end(std::uint64_t turns_before, int copy);

    std::string product_;
    Limits limits_;
    NotifyCallback on_notify_;
    ReplacedCallback on_replaced_;
    std::atomic<Status> status_{Status::failed};
    std::atomic<bool> is_ending_{false};
    std::string error_;
    std::string folder_;  // the per-user folder of the lock files, as it was when this object was made
    std::string lock_path_;
    std::string start_lock_path_;
    std::string socket_path_;
    std::string mark_;  // this copy's, in the name of its owner file once it runs; "" before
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
