/*
 * Serves one connection at a time from a background thread. serve() accepts, handle() reads the
 * request head, records it, looks the path up in routes_ and sends one reply, after which serve()
 * closes the connection. mu_ guards the routes and the recorded paths, so a test may add routes
 * while the server runs.
 */
#include "tests/support/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kvr::test {

FakeHttpServer::FakeHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back below.
    addr.sin_port = 0;
    // Without its port the tests would only see refused connections: fail loudly instead.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        // close may overwrite errno, so it is saved first.
        const int err = errno;
        ::close(listenFd_);
        throw std::system_error(err, std::generic_category(), "FakeHttpServer: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeHttpServer::~FakeHttpServer() { stop(); }

void FakeHttpServer::stop() {
    // Only the first call gets past the exchange, so the destructor may follow an explicit stop().
    // The listening socket closes after the join, when serve() no longer uses it.
    if (!running_.exchange(false)) return;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void FakeHttpServer::route(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = std::move(reply);
}

std::vector<std::string> FakeHttpServer::paths() const {
    std::lock_guard<std::mutex> lock(mu_);
    return paths_;
}

int FakeHttpServer::count(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mu_);
    int n = 0;
    for (auto& p : paths_)
        if (p == "GET " + path) ++n;
    return n;
}

void FakeHttpServer::serve() {
    while (running_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Wakes every 20 ms to look at running_ again; without the limit stop() would wait for a
        // connection.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        handle(fd);
        ::close(fd);
    }
}

void FakeHttpServer::handle(int fd) {
    std::string req;
    char buf[2048];
    // The head may come in pieces, so reading goes on to the blank line, 16384 bytes or 2 seconds
    // without data.
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 16384) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        req.append(buf, static_cast<std::size_t>(n));
    }
    const auto sp1 = req.find(' ');
    const auto sp2 = req.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    const std::string method = req.substr(0, sp1);
    // "GET /a HTTP/1.1" has its spaces at 3 and 6, which gives "/a". A query string stays part of
    // the path and must match the route.
    const std::string path = req.substr(sp1 + 1, sp2 - sp1 - 1);
    Reply reply{404, "not found"};
    {
        std::lock_guard<std::mutex> lock(mu_);
        paths_.push_back(method + " " + path);
        auto it = routes_.find(path);
        // Copied so that the lock is free again before the sending.
        if (it != routes_.end()) reply = it->second;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                      " X\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    // HEAD gets the Content-Length of the body without the body.
    if (method != "HEAD") out += reply.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace kvr::test
