/*
 * Accepts one chat client at a time on a background thread and answers its messages from a script.
 * loop() collects bytes in inbox_, cuts them at '@', passes each request to handle() and sends the
 * result through write(). The test's thread changes the script under mu_ and touches the client's
 * socket under wmu_. The two locks are not held together, so the threads cannot wait on each other
 * in a circle.
 */
#include "tests/support/fake_chat_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvr::test {

namespace {

// Starts with one empty field, so the result is never empty and callers may read element 0
// unchecked. Empty fields are kept: "a,,b" gives three.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

std::string framed(const std::string& message) { return "%" + message + "@%"; }

} // namespace

FakeChatServer::FakeChatServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0) {
        ::close(listen_);
        listen_ = -1;
        return;
    }
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
}

FakeChatServer::~FakeChatServer() { stop(); }

void FakeChatServer::stop() {
    // The flag goes first, then the join, and the sockets close last, so the thread never polls a
    // closed listening socket. A second call finds nothing left to join or close.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(wmu_);
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
}

void FakeChatServer::setLogin(int firstPlayer, int loginNumber) {
    std::lock_guard<std::mutex> lock(mu_);
    nextPlayer_ = firstPlayer;
    loginNumber_ = loginNumber;
}

void FakeChatServer::setPlayers(std::vector<std::string> rows) {
    std::lock_guard<std::mutex> lock(mu_);
    players_ = std::move(rows);
}

void FakeChatServer::queueAction(const std::string& row) {
    std::lock_guard<std::mutex> lock(mu_);
    actions_.push_back(row);
}

void FakeChatServer::setOverride(Override o) {
    std::lock_guard<std::mutex> lock(mu_);
    // The override runs while mu_ is held, so it must not call members that lock mu_, such as
    // messages() or queueAction().
    override_ = std::move(o);
}

void FakeChatServer::setSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mu_);
    silent_ = silent;
}

bool FakeChatServer::sendRaw(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(wmu_);
    if (client_ < 0) return false;
    write(bytes);
    return true;
}

void FakeChatServer::dropClient() {
    std::lock_guard<std::mutex> lock(wmu_);
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

std::vector<std::string> FakeChatServer::messages() const {
    std::lock_guard<std::mutex> lock(mu_);
    return messages_;
}

std::vector<std::string> FakeChatServer::messagesTagged(const std::string& tag) const {
    std::vector<std::string> out;
    for (const std::string& m : messages()) {
        const std::string first = split(split(m, '#')[0], ',')[0];
        if (first == tag) out.push_back(m);
    }
    return out;
}

int FakeChatServer::counter() const {
    std::lock_guard<std::mutex> lock(mu_);
    return counter_;
}

// Under wmu_.
void FakeChatServer::write(const std::string& bytes) {
    std::size_t done = 0;
    while (client_ >= 0 && done < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns
        // a closed peer into an error instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void FakeChatServer::loop() {
    char buf[65536];
    while (!stopping_) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {client_.load(), POLLIN, 0}};
        const nfds_t n = client_ >= 0 ? 2 : 1;
        if (::poll(fds, n, 2) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                // Every reply goes out at once (no waiting to coalesce small writes).
                const int one = 1;
                ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::lock_guard<std::mutex> lock(wmu_);
                // A new connection replaces the old one, and half a request left from the old one
                // must not run into the first message of the new.
                if (client_ >= 0) ::close(client_);
                client_ = c;
                inbox_.clear();
                ++connections_;
            }
            continue;
        }
        if (n < 2 || !fds[1].revents) continue;
        std::vector<std::string> requests;
        {
            std::lock_guard<std::mutex> lock(wmu_);
            // The test may have dropped the client since poll, so the descriptor is checked again
            // under the lock.
            if (client_ != fds[1].fd) continue;
            const ssize_t got = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT);
            if (got <= 0) {
                ::close(client_);
                client_ = -1;
                continue;
            }
            inbox_.append(buf, static_cast<std::size_t>(got));
            std::size_t at;
            // One read may hold several requests or part of one: "a,0@m,1" yields "a,0" and leaves
            // "m,1" until its '@' comes.
            while ((at = inbox_.find('@')) != std::string::npos) {
                requests.push_back(inbox_.substr(0, at));
                inbox_.erase(0, at + 1);
            }
        }
        for (const std::string& request : requests) {
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mu_);
                reply = handle(request);
            }
            if (!reply.empty()) {
                std::lock_guard<std::mutex> lock(wmu_);
                write(reply);
            }
            // Raised after the reply is written, and for unanswered requests too, so a test can
            // wait on handled().
            ++handled_;
        }
    }
}

// Under mu_: the bytes to write back.
std::string FakeChatServer::handle(const std::string& request) {
    // Recorded before the silent and override checks, so messages() also lists requests that got
    // no reply.
    messages_.push_back(request);
    if (silent_) return "";
    if (override_) {
        if (auto reply = override_(request)) return *reply;
    }
    const auto rows = split(request, '#');
    const auto head = split(rows[0], ',');
    const auto second = rows.size() > 1 ? split(rows[1], ',') : std::vector<std::string>{};
    const std::string& tag = head[0];
    // Counts accepted connections, not login messages: with 7 as the first number, the third
    // connection is player 9.
    const int player = nextPlayer_ + connections_ - 1;
    if (tag == "lg") {
        if (second.size() >= 2) where_ = second[0] + "," + second[1];
        return framed("lg,0#" + std::to_string(player) + "," + std::to_string(loginNumber_));
    } else if (tag == "g") {
        std::string reply = "g,0#x," + std::to_string(counter_);
        for (const std::string& row : players_) reply += "#" + row;
        return framed(reply);
    } else if (tag == "a") {
        if (actions_.empty()) {
            return framed("a,1#" + std::to_string(counter_));
        } else {
            // Two queued rows move the counter from 100 to 102, and clearing them means each row
            // is handed out once.
            counter_ += static_cast<int>(actions_.size());
            std::string reply = "a,0#" + std::to_string(counter_);
            for (const std::string& row : actions_) reply += "#" + row;
            actions_.clear();
            return framed(reply);
        }
    } else if (tag == "m" || tag == "lo") {
        // A step carries its cell in fields 1 and 2 of the second row, a login in fields 0 and 1.
        if (tag == "m" && second.size() >= 3) where_ = second[1] + "," + second[2];
        return framed(tag + ",0");
    } else if (tag == "t") {
        // The line comes back to every player, the speaker too.
        if (second.size() >= 3) actions_.push_back(second[0] + ",t," + second[1] + "," + where_ + "," + second[2]);
        return framed("t,0");
    }
    return "";
}

} // namespace kvr::test
