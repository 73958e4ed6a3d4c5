// The TCP client's bounded waits: a connection that is accepted, one that is refused, a peer that
// stays silent (the wait ends at its slice), and name resolution of dotted and unknown hosts.
#include "platform/tcp_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

namespace {

// A listening (or, when told, merely bound) socket on 127.0.0.1.
class LocalPort {
public:
    // The port in the address stays 0, so bind lets the system pick a free one; getsockname then
    // reads back the number it chose, which tests running side by side cannot clash over.
    explicit LocalPort(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Without listen the port stays taken by this socket, yet a connection to it is refused.
        if (listening) ::listen(fd_, 1);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LocalPort() { ::close(fd_); }
    int fd() const { return fd_; }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot stand in a
// function that returns one.
platform::Ipv4Address Loopback() {
    platform::Ipv4Address address;
    EXPECT_TRUE(platform::resolve_ipv4("127.0.0.1", address));
    return address;
}

TEST(TcpClient, ResolvesDottedAddressesAndRefusesUnknownNames) {
    platform::Ipv4Address address;
    ASSERT_TRUE(platform::resolve_ipv4("10.1.2.3", address));
    // The value is in host order with the first part highest: 10, 1, 2, 3 gives 0A 01 02 03.
    EXPECT_EQ(address.value, 0x0A010203u);
    EXPECT_FALSE(platform::resolve_ipv4("", address));
    // The .invalid domain is reserved and never has hosts.
    EXPECT_FALSE(platform::resolve_ipv4("no-such-host.invalid", address));
}

TEST(TcpClient, ConnectsSendsAndReceivesWithBoundedWaits) {
    LocalPort server(true);
    platform::TcpClient client;
    ASSERT_TRUE(client.open());
    // A connection may be made at once or still be under way; only failure is ruled out here, and
    // the wait for writing covers both.
    ASSERT_NE(client.start_connect(Loopback(), server.port()), platform::ConnectStart::failed);
    ASSERT_EQ(client.wait(false, true, 1000), platform::WaitResult::ready);
    const int peer = ::accept(server.fd(), nullptr, nullptr);
    ASSERT_GE(peer, 0);

    // Nothing to read yet: the wait ends when its slice does.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.wait(true, false, 100), platform::WaitResult::timed_out);
    // Ten milliseconds of slack below the slice of 100 allow for rounding in the timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

    EXPECT_EQ(client.send_some("ping", 4), 4);
    char got[8] = {};
    // The buffer holds 8 bytes, so anything sent beyond the four would show in the count.
    ASSERT_EQ(::recv(peer, got, sizeof got, 0), 4);
    EXPECT_EQ(std::string(got, 4), "ping");
    ASSERT_EQ(::send(peer, "pong", 4, 0), 4);
    ASSERT_EQ(client.wait(true, false, 1000), platform::WaitResult::ready);
    EXPECT_EQ(client.receive_some(got, sizeof got), 4);
    EXPECT_EQ(std::string(got, 4), "pong");

    // A peer that closed reads as ready, then as the end.
    ::close(peer);
    ASSERT_EQ(client.wait(true, false, 1000), platform::WaitResult::ready);
    EXPECT_EQ(client.receive_some(got, sizeof got), 0);
}

TEST(TcpClient, RefusedConnectionFailsTheWait) {
    LocalPort bound(false);
    platform::TcpClient client;
    ASSERT_TRUE(client.open());
    const platform::ConnectStart started = client.start_connect(Loopback(), bound.port());
    // A refusal may arrive after the start, through the wait, or from the start itself; either way
    // it must end as failed, not timed_out.
    if (started == platform::ConnectStart::in_progress) {
        EXPECT_EQ(client.wait(false, true, 1000), platform::WaitResult::failed);
    } else {
        EXPECT_EQ(started, platform::ConnectStart::failed);
    }
}

TEST(TcpClient, ClosedClientRefusesEverything) {
    platform::TcpClient client;
    char byte = 0;
    EXPECT_FALSE(client.is_open());
    // With no socket open the answer is failed even for a zero limit, so a caller can tell it from
    // a slice that ran out.
    EXPECT_EQ(client.wait(true, true, 0), platform::WaitResult::failed);
    EXPECT_EQ(client.send_some(&byte, 1), -1);
    EXPECT_EQ(client.receive_some(&byte, 1), -1);
    EXPECT_EQ(client.start_connect(platform::Ipv4Address{0x7F000001}, 80), platform::ConnectStart::failed);
}

}  // namespace
