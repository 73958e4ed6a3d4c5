// A one-connection HTTP peer on 127.0.0.1 for the transfer tests: it accepts one client, reads the
// request (headers and the body its Content-Length announces), then answers with a scripted reply
// and closes, or keeps silent until the test ends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace app_test {

class HttpTestServer {
public:
    // closeAfterReply false: the connection stays open after the reply, so only the reply's own
    // length can end the transfer.
    HttpTestServer(std::string reply, bool silent = false, bool closeAfterReply = true)
        : reply_(std::move(reply)), silent_(silent), closeAfterReply_(closeAfterReply) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpTestServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The request as received; complete once served() is true.
    std::string request() const { return request_; }
    bool served() const { return served_; }

private:
    bool WaitReadable(int fd) {
        while (!stop_) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) return true;
        }
        return false;
    }

    void Serve() {
        if (!WaitReadable(listener_)) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        std::string received;
        for (;;) {
            const std::size_t headersEnd = received.find("\r\n\r\n");
            if (headersEnd != std::string::npos) {
                const std::size_t lengthAt = received.find("Content-Length: ");
                const std::size_t body = lengthAt == std::string::npos || lengthAt > headersEnd
                                             ? 0
                                             : static_cast<std::size_t>(std::atol(received.c_str() + lengthAt + 16));
                if (received.size() >= headersEnd + 4 + body) break;
            }
            if (!WaitReadable(client)) break;
            char chunk[4096];
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            received.append(chunk, static_cast<std::size_t>(got));
        }
        request_ = received;
        served_ = true;
        if (!silent_) {
            ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            if (closeAfterReply_) {
                ::close(client);
                return;
            }
        }
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(client);
    }

    std::string reply_;
    bool silent_;
    bool closeAfterReply_;
    int listener_ = -1;
    int port_ = 0;
    std::string request_;
    std::atomic<bool> served_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listened on.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace app_test
