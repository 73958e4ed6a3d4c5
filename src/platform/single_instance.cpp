// The single-instance lock over flock(2), the running copy's mark in the name of its owner file, the
// start lock that lets starts decide one at a time, the decision of a start that found the lock
// held, and the listener: a thread that polls the socket together with a stop pipe and answers each
// start for the copy it belongs to.
#include "platform/single_instance.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/main_loop_pulse.hpp"
#include "platform/paths.hpp"
#include "platform/player_files.hpp"
#include "platform/single_instance_io.hpp"

namespace platform {
namespace {

using namespace single_instance_io;

// What a later copy sends, and what the running copy answers; anything else is ignored. "waiting"
// comes first when the copy's main loop is quiet; "coming" or "ending" follows once it turns.
constexpr std::string_view kNotifyMessage = "running-copy:activate\n";
constexpr std::string_view kComingMessage = "running-copy:coming\n";
constexpr std::string_view kEndingMessage = "running-copy:ending\n";
constexpr std::string_view kWaitingMessage = "running-copy:waiting\n";
constexpr std::size_t kMaxProductBytes = 64;
// A main loop that turned this recently is answered for at once.
constexpr std::uint32_t kQuietMs = 1000;
// How long the listener waits for a connected copy's message: one that sends nothing must not keep
// others from being heard.
constexpr int kMessageLimitMs = 1000;
// How often the listener looks whether the lock came free (for a copy that took over) and whether
// another copy replaced this one. A copy resumed after it was replaced learns it within this time;
// its writes look at once, through was_replaced().
constexpr int kWatchPeriodMs = 500;
// A wait shorter than this is two starts deciding at once; a longer one is told on the terminal,
// as the player sees no window meanwhile.
constexpr int kSayWaitAfterMs = 1000;
// How often a start asks again when what stands changed while it asked.
constexpr int kMaxAsks = 4;
constexpr int kPollStepMs = 20;

bool is_plain_product_name(std::string_view product) {
    if (product.empty() || product.size() > kMaxProductBytes || product.front() == '.') return false;
    for (char c : product) {
        const bool is_allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '.' || c == '_' || c == '-';
        if (!is_allowed) return false;
    }
    return true;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// flock without waiting: true when this descriptor holds the lock now; false with errno
// EWOULDBLOCK when another holds it.
bool lock_now(int fd) {
    if (fd < 0) return false;
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

SingleInstance::DecisionHook g_decision_hook = nullptr;

void reach(SingleInstance::DecisionPoint point) {
    if (g_decision_hook != nullptr) g_decision_hook(point);
}

bool is_past(std::chrono::steady_clock::time_point end) { return std::chrono::steady_clock::now() >= end; }

std::chrono::steady_clock::time_point after_ms(int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// The line a start says once its wait has lasted long enough to be noticed, once for the wait.
class WaitNotice {
public:
    explicit WaitNotice(std::string line) : line_(std::move(line)), say_at_(after_ms(kSayWaitAfterMs)) {}
    void look() {
        if (is_said_ || !is_past(say_at_)) return;
        is_said_ = true;
        say_on_terminal(line_);
    }

private:
    std::string line_;
    std::chrono::steady_clock::time_point say_at_;
    bool is_said_ = false;
};

}  // namespace

std::string single_instance_socket_path(std::string_view product) {
    return user_data_folder() + std::string(product) + ".sock";
}

void SingleInstance::set_decision_hook(DecisionHook hook) { g_decision_hook = hook; }

SingleInstance::SingleInstance(std::string_view product, NotifyCallback on_notify, ReplacedCallback on_replaced,
                               Limits limits)
    : product_(product), limits_(limits), on_notify_(std::move(on_notify)), on_replaced_(std::move(on_replaced)) {
    if (!is_plain_product_name(product)) {
        error_ = "\"" + product_ + "\" cannot name a lock file";
        return;
    }
    folder_ = user_data_folder();
    lock_path_ = folder_ + product_ + ".lock";
    start_lock_path_ = folder_ + product_ + ".start.lock";
    socket_path_ = single_instance_socket_path(product_);
    if (!open_lock_files()) return;
    hold_start_lock();
    if (!try_lock()) {
        // another_running keeps the start lock until it decided; failed ends here.
        if (status_.load() == Status::failed) release_start_lock();
        return;
    }
    // The lock's holder is gone, yet a copy that took over from it may still run, waiting for the
    // lock: it is the running copy, and this one hands over to it, or waits for it when it ends.
    const std::string seen = read_mark();
    switch (ask_running_copy()) {
        case Reply::coming:
            is_told_ = true;
            status_.store(Status::another_running);
            close_fd(lock_fd_);  // the lock is the running copy's to take
            release_start_lock();
            return;
        case Reply::ending:
            wait_while_ending(seen, true);
            break;
        default:
            break;
    }
    reach(DecisionPoint::claiming_the_free_lock);
    if (!become_holder(seen)) {
        // A copy took the place of the one this start found while it asked (it was stopped, and
        // the next start went on without it): that copy runs and waits for the lock. This start
        // lets it go and decides as one that found the lock held.
        ::flock(lock_fd_, LOCK_UN);
        status_.store(Status::another_running);
    }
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
    const auto end = after_ms(limits_.start_ms);
    WaitNotice notice(product_ + ": waiting for another start of the game to decide first (at most " +
                      std::to_string((limits_.start_ms + 999) / 1000) + " s)");
    while (!lock_now(start_lock_fd_)) {
        const int error = errno;
        notice.look();
        if (error != EWOULDBLOCK || is_past(end)) {
            // Deciding without it beats never running; what this start finds is looked at again
            // before it runs in another's place.
            close_fd(start_lock_fd_);
            return;
        }
        ::poll(nullptr, 0, kPollStepMs);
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

bool SingleInstance::claim_place(const std::string& seen) {
    const std::string own_mark = new_mark();
    const std::string own = folder_ + owner_file_name(product_, own_mark);
    if (is_whole_mark(seen)) {
        // One step, which fails once another start took the place first, however long this one was
        // stopped before it: the owner file of the copy it found is gone then.
        if (::rename((folder_ + owner_file_name(product_, seen)).c_str(), own.c_str()) == 0) {
            mark_ = own_mark;
            return true;
        }
        if (errno == ENOENT) {
            error_ = "another start took the place of the copy this one found";
            return false;
        }
    } else {
        // Nobody marked these files yet (a new folder, or a lock held by a process that is no
        // game). Two starts may each make an owner file here; one that sees another's beside its
        // own lets its own go. Each keeps its file (or a rename of it) once it won, so at most one
        // sees its own alone.
        const int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            if (read_mark() == own_mark) {
                mark_ = own_mark;
                return true;
            }
            ::unlink(own.c_str());
            error_ = "another start marked the files as its own at the same time";
            return false;
        }
    }
    // The files cannot be marked: this copy runs, yet a copy it replaces cannot learn it.
    error_ = "cannot mark \"" + own + "\" as the running copy's: " + std::strerror(errno);
    return true;
}

std::string SingleInstance::read_mark() const {
    // Read while another copy renames an owner file, a folder may show both names or none: one
    // owner file seen twice in a row is the running copy.
    std::string last;
    for (int looks = 0; looks < kMaxAsks; ++looks) {
        std::string found;
        int owner_files = 0;
        if (DIR* folder = ::opendir(folder_.c_str())) {
            while (const dirent* entry = ::readdir(folder)) {
                std::string mark = mark_of_owner_file(product_, entry->d_name);
                if (mark.empty()) continue;
                ++owner_files;
                found = std::move(mark);
            }
            ::closedir(folder);
        }
        if (owner_files > 1) found.clear();
        if (looks > 0 && found == last) return found;
        last = std::move(found);
    }
    return last;
}

bool SingleInstance::is_marked_by_another() {
    // Only another copy's owner file in place of this one's counts: a folder that cannot be read,
    // or one emptied under the running copy, must not end it.
    if (mark_.empty()) return false;
    struct stat own{};
    if (::stat((folder_ + owner_file_name(product_, mark_)).c_str(), &own) == 0 || errno != ENOENT) return false;
    const std::string found = read_mark();
    return is_whole_mark(found) && found != mark_;
}

bool SingleInstance::note_replacement() {
    Status seen = status_.load();
    while (seen == Status::holder || seen == Status::taken_over) {
        if (!is_marked_by_another()) return false;
        if (status_.compare_exchange_weak(seen, Status::replaced)) {
            // From here on the files are the other copy's, whatever road of this one would write.
            give_up_player_files();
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

SingleInstance::Reply SingleInstance::ask_running_copy() {
    SocketAddress address(socket_path_);
    if (!address.ok()) {
        error_ = address.error();
        return Reply::unreachable;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
        return Reply::unreachable;
    }
    Reply reply = Reply::silent;
    std::string pending, line;
    if (::connect(fd, address.get(), address.size()) != 0) {
        // Non-blocking: a listener whose queue is full is as silent as one that does not answer.
        reply = errno == EAGAIN ? Reply::silent : Reply::unreachable;
        error_ = "nobody listens at \"" + socket_path_ + "\": " + std::strerror(errno);
    } else if (!send_all(fd, kNotifyMessage)) {
        reply = Reply::unreachable;
        error_ = "cannot notify the running copy at \"" + socket_path_ + "\": " + std::strerror(errno);
    } else if (!read_line(fd, pending, line, limits_.answer_ms)) {
        error_ = "the copy listening at \"" + socket_path_ + "\" does not answer";
    } else {
        if (line == kWaitingMessage) {
            // The copy is there; its main loop is quiet. It says more once it turns.
            reply = Reply::hung;
            error_ = "the copy listening at \"" + socket_path_ + "\" is hung: its main loop does not turn";
            if (!read_line(fd, pending, line, limits_.hung_ms + limits_.answer_ms)) line.clear();
        }
        if (line == kComingMessage) reply = Reply::coming;
        if (line == kEndingMessage) reply = Reply::ending;
        if (reply == Reply::silent) error_ = "the copy listening at \"" + socket_path_ + "\" does not answer";
    }
    close_fd(fd);
    return reply;
}

bool SingleInstance::wait_while_ending(const std::string& ending_mark, bool holds_lock) {
    // Its last saves come after its answer; this copy reads the player's files only once it is gone.
    WaitNotice notice(product_ + ": waiting for the copy that is ending (process " +
                      std::to_string(process_of_mark(ending_mark)) + ") to close; this one starts then");
    for (;;) {
        const auto end = after_ms(limits_.ending_ask_ms);
        while (!is_past(end)) {
            notice.look();
            if (!holds_lock) holds_lock = lock_now(lock_fd_);
            const MarkedCopy ending = look_at_marked_copy(ending_mark);
            const bool is_gone = ending == MarkedCopy::gone || (ending == MarkedCopy::out_of_sight && holds_lock);
            if (is_gone) return holds_lock;
            ::poll(nullptr, 0, kPollStepMs);
        }
        // A copy still there after its answer is asked again: one that still says it ends (a
        // question of its own may stand as long as the player leaves it) is waited for on, and so
        // is one that no longer listens but still holds the lock (its very last steps); one that
        // says nothing more, or let the lock go, is decided on anew.
        notice.look();
        const Reply again = ask_running_copy();
        if (again != Reply::ending && (again != Reply::unreachable || holds_lock)) return holds_lock;
    }
}

SingleInstance::Outcome SingleInstance::meet_running_copy() {
    if (status_.load() != Status::another_running) {
        if (status_.load() != Status::failed) error_ = "this is the running copy; there is no other to meet";
        return Outcome::failed;
    }
    if (is_told_) return Outcome::handed_over;
    for (int asks = 0; asks < kMaxAsks; ++asks) {
        const std::string seen = read_mark();
        const Reply reply = ask_running_copy();
        if (reply == Reply::coming) {
            is_told_ = true;
            release_start_lock();  // this copy ends: the next start may decide
            return Outcome::handed_over;
        }
        if (reply == Reply::ending) {
            // The lock is this copy's once the ending one is gone, and nobody else runs: asked
            // again, nobody would answer.
            if (wait_while_ending(seen, false)) {
                if (become_holder(seen)) return Outcome::runs;
                ::flock(lock_fd_, LOCK_UN);  // another start took the ending copy's place first
            }
            continue;
        }
        // A copy ran meanwhile in the place of the one this start asked (it was stopped while
        // it decided, or decided late): that one is asked in turn, never replaced unasked.
        if (read_mark() != seen) continue;
        if (reply == Reply::unreachable) {
            const MarkedCopy marked = look_at_marked_copy(seen);
            if (marked == MarkedCopy::alive || marked == MarkedCopy::out_of_sight) {
                error_ = "a copy runs that cannot be asked (" + error_ + ")";
                release_start_lock();
                return Outcome::cannot_reach;
            }
        }
        reach(DecisionPoint::claiming_a_silent_copys_place);
        if (take_over(seen)) return Outcome::runs;
        // Another start took that place first, while this one was stopped after its last look:
        // the copy it made runs, and is asked in turn.
    }
    error_ = "the running copy changed each time this start asked";
    release_start_lock();
    return Outcome::cannot_reach;
}

bool SingleInstance::become_holder(const std::string& seen) {
    error_.clear();
    if (!claim_place(seen)) return false;
    status_.store(Status::holder);
    start_listening();
    release_start_lock();
    return true;
}

bool SingleInstance::take_over(const std::string& seen) {
    error_.clear();
    if (!claim_place(seen)) return false;
    // From here on this copy runs, listening or not: the files are its own.
    status_.store(Status::taken_over);
    start_listening();
    release_start_lock();
    return true;
}

bool SingleInstance::start_listening() {
    std::string folder_error;
    const std::size_t slash = socket_path_.rfind('/');
    if (!create_folders(socket_path_.substr(0, slash + 1), &folder_error)) {
        error_ = "cannot make the folder of the socket: " + folder_error;
        return false;
    }
    SocketAddress address(socket_path_);
    if (!address.ok()) {
        error_ = address.error();
        return false;
    }
    socket_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd_ < 0) {
        error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
        return false;
    }
    // This copy runs: a socket file there belongs to a copy that is gone, or to one that did not
    // answer and is replaced now.
    ::unlink(socket_path_.c_str());
    struct stat made{};
    if (::bind(socket_fd_, address.get(), address.size()) != 0 || ::listen(socket_fd_, 8) != 0 ||
        ::stat(socket_path_.c_str(), &made) != 0) {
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
        answer(copy);
        close_fd(copy);
    }
}

void SingleInstance::answer(int copy) {
    if (!receive(copy, kNotifyMessage, kMessageLimitMs)) return;
    if (!is_ending_.load() && !main_loop_turned_within(kQuietMs)) {
        send_all(copy, kWaitingMessage);
        // A loop that stays still this long is hung: the start hears nothing more and runs instead.
        if (!wait_for_turn_or_end(main_loop_turns(), copy)) return;
    }
    if (is_ending_.load()) {
        send_all(copy, kEndingMessage);
        return;
    }
    // The answer goes first: the later copy ends as soon as it hears it.
    send_all(copy, kComingMessage);
    if (!on_notify_) return;
    try {
        on_notify_();
    } catch (...) {
        // Ignored: a failing callback must not end the process from this thread, and a later
        // notification may still get through.
    }
}

bool SingleInstance::wait_for_turn_or_end(std::uint64_t turns_before, int copy) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.hung_ms);
    pollfd watched[2] = {{stop_read_fd_, POLLIN, 0}, {copy, POLLRDHUP, 0}};
    while (!is_past(end)) {
        if (main_loop_turns() != turns_before || is_ending_.load()) return true;
        // This copy ends, or the start gave up asking.
        if (::poll(watched, 2, kPollStepMs) > 0) return false;
    }
    return false;
}

}  // namespace platform
