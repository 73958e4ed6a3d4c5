// The single-instance lock over flock(2), the decision of a start that found it held, and the
// holder's answer to each start that asks through its listener.
#include "platform/single_instance.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crash_report_lock.hpp"
#include "platform/paths.hpp"
#include "platform/single_instance_holder.hpp"
#include "platform/single_instance_io.hpp"
#include "platform/single_instance_lines.hpp"
#include "platform/termination_signals.hpp"

namespace platform {
namespace {

using namespace single_instance_io;

// What the running copy answers a later copy's activation question (activation_token.hpp);
// anything else it is asked is ignored.
constexpr std::string_view kComingMessage = "running-copy:coming\n";
constexpr std::string_view kEndingMessage = "running-copy:ending\n";
static_assert(kLongestActivationQuestion <= LocalListener::kLongestQuestion,
              "the listener hears every activation whole");
constexpr std::size_t kMaxProductBytes = 64;
// How often a start asks again when the lock changed hands while it asked.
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

bool is_past(std::chrono::steady_clock::time_point end) { return std::chrono::steady_clock::now() >= end; }

std::chrono::steady_clock::time_point after_ms(int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool is_empty_folder(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return false;
    bool is_empty = true;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") is_empty = false;
    }
    ::closedir(folder);
    return is_empty;
}

}  // namespace

std::string single_instance_socket_path(std::string_view product) {
    return user_data_folder() + std::string(product) + ".sock";
}

SingleInstance::SingleInstance(std::string_view product, NotifyCallback on_notify, Limits limits)
    : product_(product), limits_(limits), on_notify_(std::move(on_notify)) {
    if (!is_plain_product_name(product)) {
        error_ = "\"" + product_ + "\" cannot name a lock file";
        return;
    }
    folder_ = user_data_folder();
    lock_path_ = folder_ + product_ + ".lock";
    socket_path_ = single_instance_socket_path(product_);
    if (!open_lock_files()) return;
    switch (try_locks()) {
        case LockTry::held:
            become_holder();
            break;
        case LockTry::busy:
            status_ = Status::another_running;
            break;
        case LockTry::unavailable:
            error_ = "cannot lock \"" + lock_path_ + "\" or its folder: " + error_;
            break;
    }
}

SingleInstance::~SingleInstance() {
    // Stopped before the lock goes: the listener answers for the holder until then.
    listener_.stop();
    // A request that came since the listener ended waits for this thread, and is taken now.
    if (keeps_termination_signals_) let_termination_signals_reach_this_thread(true);
    withdraw_lock_from_crash_report(lock_fd_, folder_fd_);
    // The lock file stays: removing it would let a copy that opened it a moment ago lock a file
    // that no longer has a name while a third copy locks a new one.
    close_fd(lock_fd_);
    close_fd(folder_fd_);
}

bool SingleInstance::open_lock_files() {
    std::string folder_error;
    if (!create_folders(folder_, &folder_error)) {
        // A folder on the way that this user may not enter may hold the player's files and their
        // lock: another copy may run on them, and this start cannot tell.
        error_ = why_shut_out();
        if (!error_.empty()) {
            status_ = Status::shut_out;
            return false;
        }
        error_ = "cannot make the folder of the lock file: " + folder_error;
        return false;
    }
    // A lock needs no more than reading: a lock file the player cannot write (or a folder where it
    // cannot be made) must not let a second copy run. Read and write where it can be had, as a
    // file system that emulates flock(2) over record locks wants.
    lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) lock_fd_ = ::open(lock_path_.c_str(), O_RDONLY | O_CLOEXEC);
    const int file_error = errno;
    folder_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd_ < 0 && folder_fd_ < 0) {
        struct stat folder{};
        if ((file_error == EACCES || file_error == EPERM) && ::stat(folder_.c_str(), &folder) == 0) {
            error_ = shut_out_line(product_, "open the lock file \"" + lock_path_ + "\" or its folder", folder.st_uid,
                                   folder.st_uid == ::geteuid());
            status_ = Status::shut_out;
            return false;
        }
        error_ = "cannot open the lock file \"" + lock_path_ + "\": " + std::strerror(file_error);
        return false;
    }
    return true;
}

std::string SingleInstance::why_shut_out() const {
    std::string path = folder_.front() == '/' ? "/" : "";
    for (std::size_t start = path.size(); start < folder_.size();) {
        const std::size_t slash = std::min(folder_.find('/', start), folder_.size());
        if (slash > start) path += folder_.substr(start, slash - start) + "/";
        start = slash + 1;
        struct stat found{};
        // Missing, or not a folder: nothing on the way is shut, it is only not there.
        if (::stat(path.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) return {};
        if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES) {
            return shut_out_line(product_, "enter the folder \"" + path + "\"", found.st_uid,
                                 found.st_uid == ::geteuid());
        }
    }
    return {};
}

SingleInstance::LockTry SingleInstance::try_locks() {
    // Both, where both can be had: a copy that found the lock file and one that could not open it
    // still meet at the folder.
    bool holds_any = false;
    for (int* fd : {&lock_fd_, &folder_fd_}) {
        if (*fd < 0) continue;
        if (lock_now(*fd)) {
            holds_any = true;
            continue;
        }
        if (errno == EWOULDBLOCK) {
            release_locks();
            return LockTry::busy;
        }
        // This file system keeps no such lock (or none on a descriptor open for reading): the other
        // one decides.
        error_ = std::strerror(errno);
        close_fd(*fd);
    }
    return holds_any ? LockTry::held : LockTry::unavailable;
}

void SingleInstance::release_locks() {
    for (int fd : {lock_fd_, folder_fd_}) {
        if (fd >= 0) ::flock(fd, LOCK_UN);
    }
}

pid_t SingleInstance::holder_process() const {
    const pid_t holder = flock_holder(lock_fd_);
    return holder != 0 ? holder : flock_holder(folder_fd_);
}

void SingleInstance::become_holder() {
    status_ = Status::holder;
    error_.clear();
    // A request noted and not yet taken by the main loop is one this copy will end on.
    termination_requests_before_ = termination_requests_so_far() - (is_termination_requested() ? 1u : 0u);
    // A crash of this copy hands the lock on to the copy that shows the report.
    offer_lock_to_crash_report(lock_fd_, folder_fd_);
    remove_leftovers();
    start_listening();
}

void SingleInstance::remove_leftovers() const {
    // Earlier versions marked the running copy by an owner file beside the lock and let starts
    // decide one at a time under a second lock file. Nothing reads them any more.
    const std::string owner_prefix = product_ + ".owner.";
    if (DIR* folder = ::opendir(folder_.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name.substr(0, owner_prefix.size()) == owner_prefix) ::unlink((folder_ + std::string(name)).c_str());
        }
        ::closedir(folder);
    }
    ::unlink((folder_ + product_ + ".start.lock").c_str());
}

std::string SingleInstance::silent_holder_line() const {
    SilentHolder silent{product_, process_name(::getpid()), folder_, socket_path_, lock_holder(lock_fd_), no_listener_};
    if (silent.holder.took_it == 0) silent.holder = lock_holder(folder_fd_);
    return single_instance_io::silent_holder_line(silent);
}

single_instance_io::NoListener SingleInstance::why_nobody_listens() const {
    // The holder makes its socket in the folder, and clears only an empty folder at its name.
    if (::access(folder_.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) {
        return NoListener::folder_not_writable;
    }
    struct stat found{};
    if (::lstat(socket_path_.c_str(), &found) == 0 && S_ISDIR(found.st_mode) && !is_empty_folder(socket_path_)) {
        return NoListener::folder_at_socket;
    }
    return NoListener::unknown;
}

SingleInstance::Reply SingleInstance::ask_running_copy(const std::string& question) {
    SocketAddress address(socket_path_);
    if (!address.ok()) {
        error_ = address.error();
        return Reply::silent;
    }
    // A holder that has just taken the lock begins listening in a moment; one in its last steps
    // has stopped listening and lets the lock go in a moment.
    const auto end = after_ms(limits_.answer_ms);
    no_listener_ = NoListener::unknown;
    for (;;) {
        if (try_locks() == LockTry::held) return Reply::lock_came_free;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error_ = std::string("cannot make a local socket: ") + std::strerror(errno);
            return Reply::silent;
        }
        if (::connect(fd, address.get(), address.size()) == 0) {
            Reply reply = Reply::silent;
            // The process that listens is the one that answers: named so, whatever holds the lock by
            // the time the answer is read.
            answered_by_ = listening_process(fd);
            std::string pending, line;
            if (send_all(fd, question) && read_line(fd, pending, line, limits_.answer_ms)) {
                if (line == kComingMessage) reply = Reply::coming;
                if (line == kEndingMessage) reply = Reply::ending;
                if (line == kShowingReportMessage) {
                    reply = Reply::showing_report;
                    error_ = crash_report_holder_line(product_, answered_by_);
                }
            }
            close_fd(fd);
            if (reply != Reply::silent) return reply;
            error_ = "the copy listening at \"" + socket_path_ + "\" does not answer";
            // Silent for the whole time, it does not answer; closed before that, it may be ending
            // this moment (killed, say), and the lock is looked at again.
            if (is_past(end)) return Reply::silent;
            ::poll(nullptr, 0, kPollStepMs);
            continue;
        }
        const int connect_error = errno;
        error_ = "nobody listens at \"" + socket_path_ + "\": " + std::strerror(connect_error);
        close_fd(fd);
        // Another user's socket, most often: the copy listens, but not to this user.
        if (connect_error == EACCES || connect_error == EPERM) {
            no_listener_ = NoListener::not_permitted;
            return Reply::silent;
        }
        // Where the holder cannot have made its socket, waiting for it to listen is waiting for nothing.
        no_listener_ = why_nobody_listens();
        if (no_listener_ != NoListener::unknown) return Reply::silent;
        if (is_past(end)) return Reply::silent;
        ::poll(nullptr, 0, kPollStepMs);
    }
}

bool SingleInstance::has_let_go(pid_t ending) const {
    if (ending == 0) return false;  // not known: asked again in turn
    const pid_t holder = holder_process();
    if (holder != 0) return holder != ending;
    // Not in the lock table this process reads: whether it still lives tells.
    return ::kill(ending, 0) != 0 && errno == ESRCH;
}

SingleInstance::Waited SingleInstance::wait_while_ending(const std::string& question) {
    // Its last saves come after its answer; this copy reads the player's files only once it is gone.
    // The player sees no window meanwhile, however short the wait: the start says why at once.
    const pid_t ending = answered_by_;
    say_on_terminal(waiting_line(product_, named_process(ending), limits_.ending_wait_ms));
    const auto give_up = after_ms(limits_.ending_wait_ms);
    for (;;) {
        const auto ask_again = after_ms(limits_.ending_ask_ms);
        while (!is_past(ask_again)) {
            if (try_locks() == LockTry::held) return Waited::runs;
            // Gone, and another start took the lock it let go: that one is asked at once.
            if (has_let_go(ending)) return Waited::ask_again;
            if (is_past(give_up)) {
                // A copy whose last saves outlast the limit this much hangs, or cannot go on: stopped
                // or held by a debugger, as it is looked at now, which the line tells apart.
                error_ = ending_copy_not_closed_line(product_, named_process(ending), limits_.ending_wait_ms);
                return Waited::gave_up;
            }
            ::poll(nullptr, 0, kPollStepMs);
        }
        // Asked again: one that still says it ends (a question of its own may stand as long as the
        // player leaves it) is waited for on, and so is one that no longer listens but still holds
        // the lock (its very last steps); one that says anything else is decided on anew.
        switch (ask_running_copy(question)) {
            case Reply::ending:
                if (answered_by_ == ending) continue;
                return Waited::ask_again;
            case Reply::lock_came_free:
                return Waited::runs;
            case Reply::silent:
                if (!has_let_go(ending)) continue;
                return Waited::ask_again;
            case Reply::coming:
            case Reply::showing_report:
                return Waited::ask_again;
        }
    }
}

SingleInstance::Outcome SingleInstance::meet_running_copy(const ActivationToken& token) {
    if (status_ != Status::another_running) {
        if (status_ == Status::holder) error_ = "this is the running copy; there is no other to meet";
        return Outcome::failed;
    }
    const std::string question = activation_question(token);
    for (int asks = 0; asks < kMaxAsks; ++asks) {
        switch (ask_running_copy(question)) {
            case Reply::coming:
                return Outcome::handed_over;
            case Reply::lock_came_free:
                become_holder();
                return Outcome::runs;
            case Reply::ending:
                switch (wait_while_ending(question)) {
                    case Waited::runs:
                        become_holder();
                        return Outcome::runs;
                    case Waited::gave_up:
                        return Outcome::holder_is_silent;
                    case Waited::ask_again:
                        continue;
                }
                continue;
            case Reply::silent:
                // A holder that ended while it was asked leaves the lock free: this start runs then.
                if (try_locks() == LockTry::held) {
                    become_holder();
                    return Outcome::runs;
                }
                error_ = silent_holder_line();
                return Outcome::holder_is_silent;
            case Reply::showing_report:
                return Outcome::holder_is_silent;
        }
    }
    error_ = product_ + ": the copy that holds the player's files changed each time this start asked; this start ends";
    return Outcome::holder_is_silent;
}

bool SingleInstance::start_listening() {
    // The termination signals reach the listener alone from now on: this thread keeps them out, and
    // so do the threads it starts later, which inherit that. A request to end is then noted on the
    // listener's own thread before it reads any question after it; else the thread that takes it,
    // woken with the listener (a stopped copy sent `kill` and then continued wakes every thread at
    // once), may not have noted it yet when the listener promises that this copy comes to the front.
    keeps_termination_signals_ = let_termination_signals_reach_this_thread(false);
    if (listener_.start(socket_path_, LocalListener::Clears::socket_file_or_empty_folder,
                        [this](int copy, std::string_view question) { answer(copy, question); }, error_,
                        limits_.question_ms)) {
        return true;
    }
    if (keeps_termination_signals_) let_termination_signals_reach_this_thread(true);
    keeps_termination_signals_ = false;
    return false;
}

bool SingleInstance::is_asked_to_end() const {
    return termination_requests_so_far() != termination_requests_before_;
}

ActivationToken SingleInstance::last_activation() const {
    std::lock_guard lock(activation_mutex_);
    return last_activation_;
}

void SingleInstance::answer(int copy, std::string_view question) {
    const std::optional<ActivationToken> token = read_activation_question(question);
    if (!token) return;
    // Once asked to end, this copy ends, whether its main loop has taken the request yet or not.
    if (is_ending_.load() || is_asked_to_end()) {
        send_all(copy, kEndingMessage);
        return;
    }
    // The answer goes first: the later copy ends as soon as it hears it.
    send_all(copy, kComingMessage);
    {
        std::lock_guard lock(activation_mutex_);
        last_activation_ = *token;
    }
    if (!on_notify_) return;
    try {
        on_notify_();
    } catch (...) {
        // Ignored: a failing callback must not end the process from this thread, and a later
        // notification may still get through.
    }
}

}  // namespace platform
