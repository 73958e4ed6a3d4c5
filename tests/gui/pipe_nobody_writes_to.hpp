// A named pipe that nobody writes to, as a file's name may turn out to be, with a way out for code
// that waits on it: after a while a thread writes a text into it for whoever has opened it to read,
// and closes it. A reader stuck in the open or the read then ends with that text, and the test
// fails on what it read rather than hanging.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace game_test {

class PipeNobodyWritesTo {
public:
    PipeNobodyWritesTo(const std::filesystem::path& path, std::string text_for_a_stuck_reader,
                       std::chrono::milliseconds after = std::chrono::seconds(3))
        : is_made_(::mkfifo(path.c_str(), 0600) == 0) {
        if (!is_made_) return;
        writer_ = std::thread([this, path, text = std::move(text_for_a_stuck_reader), after] {
            // A reader that closed between the open and the write fails the write; it must not
            // end the test with a broken pipe.
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            const auto start = std::chrono::steady_clock::now();
            while (!is_done_) {
                if (std::chrono::steady_clock::now() - start >= after) {
                    // Opens only while a reader has it open; otherwise ENXIO, and it tries again.
                    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
                        ::close(fd);
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~PipeNobodyWritesTo() {
        is_done_ = true;
        if (writer_.joinable()) writer_.join();
    }
    PipeNobodyWritesTo(const PipeNobodyWritesTo&) = delete;
    PipeNobodyWritesTo& operator=(const PipeNobodyWritesTo&) = delete;

    bool is_made() const { return is_made_; }

private:
    bool is_made_;
    std::atomic<bool> is_done_{false};
    std::thread writer_;
};

}  // namespace game_test
