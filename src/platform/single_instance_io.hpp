// What the single-instance lock needs of the system, apart from its decisions: local socket addresses
// of any length, the short messages between copies, and the process the kernel names as a lock's
// holder.
#pragma once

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

// Closes the descriptor where it is open, and marks it closed.
void close_fd(int& fd);
// flock(2) without waiting: true when this descriptor holds the lock now (on one that holds it
// already this changes nothing); false with errno EWOULDBLOCK when another holds it.
bool lock_now(int fd);

// Waits for `events` on the descriptor for at most `limit_ms`; false when they did not come.
bool wait_for(int fd, short events, int limit_ms);
bool send_all(int fd, std::string_view message);
// One line, its '\n' included, within the limit; what came after it stays in `pending`. False when
// the line did not come whole (the peer closed, or the time ran out).
bool read_line(int fd, std::string& pending, std::string& line, int limit_ms);

// The process that holds a flock(2) lock on the file of `device` and `inode`, read from a text laid
// out as the kernel's lock table (/proc/locks); 0 when none is listed.
pid_t flock_holder_in(std::string_view lock_table, dev_t device, ino_t inode);
// The process that holds a flock(2) lock on the file open at `fd` now; 0 when none is listed or the
// table cannot be read (another machine's lock is listed on none of this one's).
pid_t flock_holder(int fd);
// The short name of a process's program; "" when it cannot be read.
std::string process_name(pid_t pid);

// One line on the terminal (stderr), in one write so that lines of two processes do not mix.
void say_on_terminal(std::string line);

}  // namespace platform::single_instance_io
