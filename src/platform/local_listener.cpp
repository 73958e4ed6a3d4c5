// The listener: a thread that polls the socket, a stop pipe and every start's open connection at
// once, and hands each question that has come whole to the caller's answer.
#include "platform/local_listener.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/single_instance_io.hpp"
#include "platform/termination_signals.hpp"

namespace platform {

using single_instance_io::close_fd;

namespace {

using Clock = std::chrono::steady_clock;

// Questions heard at once; starts beyond them wait in the socket's queue until one is done.
constexpr std::size_t kMaxOpenQuestions = 64;

struct OpenQuestion {
    int fd = -1;
    std::string said;
    Clock::time_point deadline;
};

// Reads what the start has sent so far, without waiting, and answers once its question is whole.
// True when the connection is done with: answered, closed by the start, or saying nonsense.
bool hear(OpenQuestion& question, const LocalListener::Answer& answer) {
    char bytes[64];
    for (;;) {
        const ssize_t got = ::recv(question.fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        if (got == 0) return true;
        question.said.append(bytes, static_cast<std::size_t>(got));
        const std::size_t line_end = question.said.find('\n');
        if (line_end != std::string::npos) {
            answer(question.fd, std::string_view(question.said).substr(0, line_end + 1));
            return true;
        }
        // More than any question without a line's end asks nothing this side knows.
        if (question.said.size() > LocalListener::kLongestQuestion) return true;
    }
}

// Until the nearest deadline, rounded up; -1 (no limit) when no question is open.
int wait_limit_ms(const std::vector<OpenQuestion>& open) {
    if (open.empty()) return -1;
    Clock::time_point nearest = open.front().deadline;
    for (const OpenQuestion& question : open) nearest = std::min(nearest, question.deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

}  // namespace

bool LocalListener::start(const std::string& path, Clears clears, Answer answer, std::string& error,
                          int question_limit_ms) {
    path_ = path;
    answer_ = std::move(answer);
    question_limit_ms_ = question_limit_ms;
    single_instance_io::SocketAddress address(path_);
    if (!address.ok()) {
        error = address.error();
        return false;
    }
    // Taken without waiting: the listener accepts every start that waits, and no more.
    socket_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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
    if (::bind(socket_fd_, address.get(), address.size()) != 0 || ::listen(socket_fd_, SOMAXCONN) != 0 ||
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
    is_answering_.store(true);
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
    // The caller may keep them from its own threads so that this one alone takes them: a request
    // to end is then noted on this thread before it answers anyone.
    let_termination_signals_reach_this_thread(true);
    std::vector<OpenQuestion> open;
    std::vector<pollfd> watched;
    for (;;) {
        watched.clear();
        watched.push_back({stop_read_fd_, POLLIN, 0});
        // A negative descriptor is passed over: with as many questions open as are heard at once,
        // further starts wait in the queue.
        watched.push_back({open.size() < kMaxOpenQuestions ? socket_fd_ : -1, POLLIN, 0});
        for (const OpenQuestion& question : open) watched.push_back({question.fd, POLLIN, 0});
        const int ready = ::poll(watched.data(), watched.size(), wait_limit_ms(open));
        if (ready < 0 && errno != EINTR) break;
        if (ready < 0) continue;
        if (watched[0].revents != 0) {
            for (OpenQuestion& question : open) close_fd(question.fd);
            is_answering_.store(false);
            return;
        }
        // A socket that hangs up or fails stays so: polled again, it would only spin.
        if (watched[1].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        std::vector<OpenQuestion> still_open;
        for (std::size_t i = 0; i < open.size(); ++i) {
            OpenQuestion& question = open[i];
            const bool is_done = (watched[i + 2].revents != 0 && hear(question, answer_)) ||
                                 Clock::now() >= question.deadline;
            if (is_done) close_fd(question.fd);
            else still_open.push_back(std::move(question));
        }
        open.swap(still_open);
        if (!(watched[1].revents & POLLIN)) continue;
        while (open.size() < kMaxOpenQuestions) {
            OpenQuestion question;
            question.fd = ::accept4(socket_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (question.fd < 0) break;
            question.deadline = Clock::now() + std::chrono::milliseconds(question_limit_ms_);
            // A start sends its question as soon as it connects: most are answered here.
            if (hear(question, answer_)) close_fd(question.fd);
            else open.push_back(std::move(question));
        }
    }
    for (OpenQuestion& question : open) close_fd(question.fd);
    is_answering_.store(false);
    // No start is answered any more, but this thread may be the only one the termination signals
    // reach: it stays to take them until stop(), or a logout would neither end nor save the program.
    pollfd stop{stop_read_fd_, POLLIN, 0};
    while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace platform
