#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: answers GET and HEAD from a route
// table on a background thread and records every path asked for.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvr::test {

class FakeHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void route(const std::string& path, Reply reply);
    std::vector<std::string> paths() const;   // "GET /kvr/..." in arrival order
    int count(const std::string& path) const; // GETs of the path
    void stop();

private:
    void serve();
    void handle(int fd);
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{true};
    mutable std::mutex mu_;
    std::map<std::string, Reply> routes_;
    std::vector<std::string> paths_;
    std::thread thread_;
};

} // namespace kvr::test
