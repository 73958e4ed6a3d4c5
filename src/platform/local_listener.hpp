// A listening local socket with its own thread: the single-instance lock's holder and a crash
// report both answer later starts through one, beside the lock file. Each start's question is read
// as it comes, beside every other's, so that no start waits for another one's.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>

namespace platform {

class LocalListener {
public:
    // Called on the listener thread with each start whose question (one line, its '\n' included)
    // has come whole; it sends the answer without waiting, and the listener closes the connection
    // afterwards.
    using Answer = std::function<void(int connected_fd, std::string_view question)>;
    // What may stand at the socket's name before this binds there: a socket file left by a copy that
    // is gone is always removed; an empty folder only where the caller clears one too.
    enum class Clears { socket_file, socket_file_or_empty_folder };

    LocalListener() = default;
    ~LocalListener() { stop(); }
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // How long a start has to send its whole question: one that connects and sends nothing is
    // dropped then, and is heard meanwhile beside every other start.
    static constexpr int kQuestionLimitMs = 1000;
    // The longest question heard, its '\n' included: a start's activation with its start-up id.
    static constexpr std::size_t kLongestQuestion = 256;

    // Binds at `path` (only the lock's holder may: what stands there is replaced), listens, and
    // answers each start on a thread until stop(). The thread lets the termination signals in,
    // whatever the starting thread keeps out, and takes them until stop() even where its socket
    // fails and it answers no more. False with `error` set when it cannot.
    bool start(const std::string& path, Clears clears, Answer answer, std::string& error,
               int question_limit_ms = kQuestionLimitMs);
    // Ends the thread, then removes the socket file while it is still the one this made (once the
    // lock is free, a start may have made its own there) and closes the socket.
    void stop();
    // Whether it answers starts: from start() until stop(), or until its socket fails.
    bool is_listening() const { return is_answering_.load(); }

private:
    void listen();
    bool is_own_socket_file() const;

    std::string path_;
    Answer answer_;
    int question_limit_ms_ = kQuestionLimitMs;
    int socket_fd_ = -1;
    dev_t socket_device_ = 0;  // the socket file this made, told apart from one made after it
    ino_t socket_inode_ = 0;
    int stop_read_fd_ = -1;  // a pipe whose write end, closed or written, ends the listener
    int stop_write_fd_ = -1;
    std::thread thread_;
    std::atomic<bool> is_answering_{false};
};

}  // namespace platform
