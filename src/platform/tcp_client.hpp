// A TCP client socket over POSIX sockets for the engine's small HTTP client: name resolution,
// a non-blocking connect, and waits that never last longer than the caller's slice, so a worker
// thread can look at its cancel flag between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An IPv4 address in host byte order, as the resolver found it.
struct Ipv4Address {
    std::uint32_t value = 0;
};

// The address of a dotted quad, or else the first IPv4 address the name resolves to. False when
// neither gives one.
bool resolve_ipv4(const std::string& host, Ipv4Address& out);

enum class WaitResult { ready, timed_out, failed };
enum class ConnectStart { connected, in_progress, failed };

class TcpClient {
public:
    TcpClient() = default;
    ~TcpClient() { close(); }
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // A fresh non-blocking stream socket (a previous one is closed first).
    bool open();
    bool is_open() const { return fd_ >= 0; }
    void close();

    ConnectStart start_connect(Ipv4Address address, int port);
    // Waits at most timeout_ms for the socket to become readable (want_read) or writable
    // (want_write). A pending error on the socket (a refused connection among them) is failed.
    WaitResult wait(bool want_read, bool want_write, int timeout_ms);
    // Bytes sent or received; 0 from receive when the peer closed; -1 on an error.
    long send_some(const void* data, std::size_t size);
    long receive_some(void* data, std::size_t size);

private:
    int fd_ = -1;
};

}  // namespace platform
