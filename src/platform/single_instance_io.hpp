// What the single-instance lock needs of the system, apart from its decisions: local socket addresses
// of any length, the short messages between copies, the running copy's mark and what it says of the
// process it names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

namespace platform::single_instance_io {

// The address of a socket file. A path too long for an address is reached through its folder, held
// open by this object: "/proc/self/fd/N/<name>" names the same file.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& path);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof address_; }

private:
    sockaddr_un address_{};
    int folder_fd_ = -1;
    std::string error_;
};

// Waits for `events` on the descriptor for at most `limit_ms`; false when they did not come.
bool wait_for(int fd, short events, int limit_ms);
// Receives exactly `expected` on a connected socket within the limit.
bool receive(int fd, std::string_view expected, int limit_ms);
bool send_all(int fd, std::string_view message);
// One line, its '\n' included, within the limit; what came after it stays in `pending`. False when
// the line did not come whole (the peer closed, or the time ran out).
bool read_line(int fd, std::string& pending, std::string& line, int limit_ms);

// This copy's mark: the process, the system's boot and a random part, so that a later process with
// the same number, or one on another machine sharing the files, is told apart. All marks have one
// length, so a mark written over another leaves nothing behind.
std::string new_mark();
// Whether `mark` is one that new_mark() makes, whole.
bool is_whole_mark(std::string_view mark);

// The process a whole mark names.
pid_t process_of_mark(std::string_view mark);

// The file beside the lock whose name says which copy runs: "<product>.owner.<mark>", the mark
// without its line's end and with '_' for its spaces. A name is the one thing a copy can take from
// another in one step that fails when a third took it first (rename(2)).
std::string owner_file_name(std::string_view product, std::string_view mark);
// The whole mark an owner file's name holds, or "" when the name is no owner file of `product`.
std::string mark_of_owner_file(std::string_view product, std::string_view file_name);

// One line on the terminal (stderr), in one write so that lines of two processes do not mix.
void say_on_terminal(std::string line);

// What a whole mark says of the copy it names, seen from here.
enum class MarkedCopy {
    gone,         // ended (or a zombie), or the number now names another program
    stopped,      // stopped, as `kill -STOP` leaves it
    alive,        // a process of this program that runs
    out_of_sight, // made on another machine or an earlier boot: nothing here can tell
};
MarkedCopy look_at_marked_copy(std::string_view mark);

}  // namespace platform::single_instance_io
