// TcpClient over the BSD socket calls: poll for the bounded waits, getaddrinfo for names, and
// MSG_NOSIGNAL so that a peer that went away is an error code, never a SIGPIPE.
#include "platform/tcp_client.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

bool resolve_ipv4(const std::string& host, Ipv4Address& out) {
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        out.value = ntohl(dotted.s_addr);
        return true;
    }
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    out.value = ntohl(address->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

bool TcpClient::open() {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd_ >= 0;
}

void TcpClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ConnectStart TcpClient::start_connect(Ipv4Address address, int port) {
    // The range is checked before the cast to 16 bits, which would turn port 65616 into 80.
    if (fd_ < 0 || port <= 0 || port > 0xFFFF) return ConnectStart::failed;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    target.sin_addr.s_addr = htonl(address.value);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return ConnectStart::connected;
    // A non-blocking connect goes on in the background, and so does one interrupted by a signal;
    // wait() with want_write then tells how it ended.
    return errno == EINPROGRESS || errno == EINTR ? ConnectStart::in_progress : ConnectStart::failed;
}

WaitResult TcpClient::wait(bool want_read, bool want_write, int timeout_ms) {
    if (fd_ < 0) return WaitResult::failed;
    pollfd entry{};
    entry.fd = fd_;
    entry.events = static_cast<short>((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0));
    const int count = ::poll(&entry, 1, timeout_ms);
    // A signal counts as an early end of the slice, so the caller decides whether to wait again.
    if (count < 0) return errno == EINTR ? WaitResult::timed_out : WaitResult::failed;
    if (count == 0) return WaitResult::timed_out;
    // A closed peer with data left still reads: only an error without readable data fails.
    if ((entry.revents & (POLLERR | POLLNVAL)) != 0) return WaitResult::failed;
    if (want_write && (entry.revents & POLLOUT) != 0) {
        // A connect that has ended makes the socket writable whether it succeeded or not; SO_ERROR
        // holds its result, and reading it clears it.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return WaitResult::failed;
        return WaitResult::ready;
    }
    // A hang-up counts as readable, so that receive_some() can take what is left and then return
    // 0.
    if (want_read && (entry.revents & (POLLIN | POLLHUP)) != 0) return WaitResult::ready;
    if ((entry.revents & POLLHUP) != 0) return WaitResult::failed;
    return WaitResult::timed_out;
}

long TcpClient::send_some(const void* data, std::size_t size) {
    if (fd_ < 0) return -1;
    for (;;) {
        // The socket does not block: fewer bytes than asked may go, and a full buffer gives -1
        // with EAGAIN in errno. Only an interrupted call is repeated.
        const ssize_t sent = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        return static_cast<long>(sent);
    }
}

long TcpClient::receive_some(void* data, std::size_t size) {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t got = ::recv(fd_, data, size, 0);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

}  // namespace platform
