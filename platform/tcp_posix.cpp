// TCP sockets: non-blocking POSIX sockets, all of them polled at once with a
// zero time-out from Network::poll() on the game thread. Host names resolve
// through glibc's background resolver, so no call here ever blocks a frame.
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/net_address.h"
#include "platform/service_backends.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds the bytes one socket reads in one poll to about 1 MiB, so a fast sender cannot hold up
// the frame. The rest waits in the kernel for the next poll.
constexpr std::size_t kMaxReadPerPoll = 1 << 20;
// Unsent text above 8 MiB (8388608 bytes) makes writeUtf() drop the buffer and report an I/O
// error.
constexpr std::size_t kMaxOutBuffer = 8 << 20;

// A background name lookup. glibc writes into it until it completes, so one
// whose socket went away stays here until then.
struct Resolve {
    // The request block points into this same object: at hints, at the text of host and port, and
    // from list back to cb. A Resolve must therefore stay at one address, which is why it is
    // passed around by unique_ptr and not copied.
    gaicb cb{};
    addrinfo hints{};
    std::string host, port;
    gaicb* list[1] = {&cb};
};

// Lookups whose socket no longer wants them but which the resolver could not cancel. sweep() frees
// those that have finished and runs at the start of each network poll.
struct Orphans {
    std::vector<std::unique_ptr<Resolve>> list;
    void sweep() {
        std::erase_if(list, [](std::unique_ptr<Resolve>& r) {
            if (gai_error(&r->cb) == EAI_INPROGRESS) return false;
            if (r->cb.ar_result) freeaddrinfo(r->cb.ar_result);
            return true;
        });
    }
    // At exit each unfinished lookup gets up to two seconds to complete.
    ~Orphans() {
        for (auto& r : list) {
            const timespec wait{2, 0};
            if (gai_error(&r->cb) == EAI_INPROGRESS) gai_suspend(r->list, 1, &wait);
            if (gai_error(&r->cb) == EAI_INPROGRESS) {
                (void)r.release(); // still written to by the resolver: never free it
                continue;
            }
            if (r->cb.ar_result) freeaddrinfo(r->cb.ar_result);
        }
    }
};

Orphans& orphans() {
    static Orphans o;
    return o;
}

// Gives up a lookup in any state and leaves r null. A finished one is freed here, while one still
// running moves to orphans(). Null is accepted, so shut() can call it every time.
void dropResolve(std::unique_ptr<Resolve>& r) {
    if (!r) return;
    if (gai_error(&r->cb) == EAI_INPROGRESS) gai_cancel(&r->cb);
    // Asked again because gai_cancel() cannot stop a request the resolver is already working on.
    // Freeing that one would let the resolver write into released memory.
    if (gai_error(&r->cb) == EAI_INPROGRESS) {
        orphans().list.push_back(std::move(r));
        return;
    }
    if (r->cb.ar_result) freeaddrinfo(r->cb.ar_result);
    r.reset();
}

std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// "localhost" and its subdomains are the loopback host itself, whatever the
// resolver says (a machine without /etc/hosts may not know the name at all).
bool isLocalhost(const std::string& h) {
    std::string l;
    for (unsigned char c : h) l += char(std::tolower(c));
    // A fully qualified name may end in a dot, so "localhost." counts as "localhost".
    if (!l.empty() && l.back() == '.') l.pop_back();
    // ".localhost" has 10 characters, so the size test demands something before it:
    // "app.localhost" (13) is compared from index 3 and matches, ".localhost" alone does not.
    return l == "localhost" || (l.size() > 10 && l.compare(l.size() - 10, 10, ".localhost") == 0);
}

struct Address {
    sockaddr_storage addr;
    socklen_t len;
};

// Copies the IPv4 and IPv6 entries out in the resolver's order, so the caller can free the
// addrinfo list straight away. A null list gives an empty result.
std::vector<Address> addressesOf(const addrinfo* ai) {
    std::vector<Address> out;
    for (; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address a{};
        std::memcpy(&a.addr, ai->ai_addr, ai->ai_addrlen);
        a.len = ai->ai_addrlen;
        out.push_back(a);
    }
    return out;
}

// One connection at a time, going from Idle through Resolving (names only) and Connecting to
// Connected. Calls from the game only change state or queue an outcome in pending_; the handlers
// run from prePoll() and onReady(), which the network's poll drives.
class PosixSocket final : public TcpSocket, public std::enable_shared_from_this<PosixSocket> {
public:
    ~PosixSocket() override { shut(); }

    void connect(const std::string& hostIn, int port, double timeoutSeconds) override {
        shut();
        ++gen_;
        std::string host = trim(hostIn);
        // "[::1]" becomes "::1", since the resolver takes an IPv6 literal without its brackets.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        if (port < 1 || port > 65535) {
            later(Pending::Security, "port " + std::to_string(port) + " refused");
            return;
        }
        // The same check as the one made of server-handed addresses.
        if (!isHostAddress(host)) {
            later(Pending::Security, "host address refused");
            return;
        }
        if (isLocalhost(host)) host = "127.0.0.1";
        // Must come before the cap: NaN or infinity would not survive the conversion to whole
        // microseconds below. The cap of one hour keeps that number small.
        if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0) timeoutSeconds = 10;
        timeoutSeconds = std::min(timeoutSeconds, 3600.0);
        // One deadline for the whole attempt: the lookup and every address tried share it. 2.5
        // seconds becomes 2500000 microseconds.
        deadline_ = Clock::now() + std::chrono::microseconds(static_cast<long long>(timeoutSeconds * 1e6));

        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // With AI_NUMERICHOST this call only parses literals and never asks a name server, so it
        // returns at once. A host name fails here and goes on to the background lookup.
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        const std::string portText = std::to_string(port);
        addrinfo* res = nullptr;
        const int rc = getaddrinfo(host.c_str(), portText.c_str(), &hints, &res);
        if (rc == 0) {
            addrs_ = addressesOf(res);
            freeaddrinfo(res);
            next_ = 0;
            tryConnect();
            return;
        }
        // A name: look it up in the background.
        auto r = std::make_unique<Resolve>();
        r->host = host;
        r->port = portText;
        r->hints.ai_family = AF_UNSPEC;
        r->hints.ai_socktype = SOCK_STREAM;
        r->hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
        r->cb.ar_name = r->host.c_str();
        r->cb.ar_service = r->port.c_str();
        r->cb.ar_request = &r->hints;
        if (getaddrinfo_a(GAI_NOWAIT, r->list, 1, nullptr) != 0) {
            later(Pending::Io, "cannot look up " + host);
            return;
        }
        resolve_ = std::move(r);
        state_ = State::Resolving;
    }

    // False until the poll that delivers onConnect, even if the kernel connected at once, and
    // false again once a send error is queued.
    bool connected() const override { return state_ == State::Connected && pending_ == Pending::None; }

    void writeUtf(const std::string& text) override {
        if (state_ != State::Connected || pending_ != Pending::None) return;
        out_ += text;
        if (out_.size() > kMaxOutBuffer) {
            // The whole buffer goes, not just the new text, and the queued error closes the socket
            // at the next prePoll().
            out_.clear();
            later(Pending::Io, "send buffer overflow");
        }
    }

    void flush() override {
        if (state_ == State::Connected && pending_ == Pending::None) sendSome();
    }

    void close() override {
        shut();
        ++gen_; // nothing queued for the old connection is delivered
    }

    // ---- driven by the network ----

    // Deferred events, the lookup and the connect time-out.
    void prePoll() {
        // close() and connect() raise gen_, so a changed value after a handler ran means this
        // connection is gone and the method must not touch it further.
        const auto gen = gen_;
        if (pending_ != Pending::None) {
            const Pending p = pending_;
            // Copied because shut() clears pendingText_ before the handler gets the message.
            const std::string msg = pendingText_;
            // Cleared before the handler runs, so that inside onConnect connected() is already
            // true and writeUtf() accepts text.
            pending_ = Pending::None;
            if (p == Pending::Connected) {
                emit(onConnect);
            } else {
                shut();
                emit(p == Pending::Security ? onSecurityError : onIoError, msg);
            }
            if (gen != gen_ || state_ != State::Connected) return;
        }
        if (state_ == State::Resolving) {
            const int rc = gai_error(&resolve_->cb);
            if (rc == EAI_INPROGRESS) {
                if (Clock::now() >= deadline_) fail("connect timed out");
                return;
            }
            if (rc != 0 || !resolve_->cb.ar_result) {
                const std::string why = std::string("cannot look up host: ") + gai_strerror(rc);
                fail(why);
                return;
            }
            addrs_ = addressesOf(resolve_->cb.ar_result);
            // Frees the resolver's list, so it has to follow the copy into addrs_.
            dropResolve(resolve_);
            next_ = 0;
            // tryConnect() sets a new state only when an address accepts or is in progress. If all
            // fail, staying in Resolving would make the next poll read the lookup just dropped.
            state_ = State::Idle;
            tryConnect();
            // Delivers an immediate connect or a final failure in this poll instead of one frame
            // later.
            if (pending_ != Pending::None) prePoll();
            return;
        }
        if (state_ == State::Connecting && Clock::now() >= deadline_) fail("connect timed out");
    }

    // What poll() should watch; events 0 when nothing.
    short wanted() const {
        // A non-blocking connect reports its end, good or bad, as writability.
        if (state_ == State::Connecting) return POLLOUT;
        // POLLOUT is asked for only with text waiting, because an idle socket is nearly always
        // writable and would be reported on every poll.
        if (state_ == State::Connected) return static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT));
        return 0;
    }
    int fd() const { return fd_; }
    std::uint64_t generation() const { return gen_; }

    void onReady(short revents) {
        const auto gen = gen_;
        if (state_ == State::Connecting) {
            int err = 0;
            socklen_t len = sizeof err;
            // SO_ERROR holds the outcome of the background connect; 0 means it succeeded.
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if (err == 0 && !(revents & (POLLERR | POLLHUP))) {
                state_ = State::Connected;
                emit(onConnect);
                return;
            }
            if (err == 0) err = ECONNREFUSED;
            lastError_ = std::strerror(err);
            ::close(fd_);
            fd_ = -1;
            state_ = State::Idle;
            // Goes on with the next address, under the same deadline. With two addresses, a
            // refusal by the first leaves next_ at 1, so the second is tried; onIoError comes only
            // when the list is used up.
            tryConnect();
            if (pending_ != Pending::None) prePoll();
            return;
        }
        if (state_ != State::Connected) return;
        if (revents & POLLOUT) {
            sendSome();
            if (pending_ != Pending::None) {
                prePoll();
                return;
            }
        }
        if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;
        std::string chunk;
        bool eof = false;
        std::string error;
        char buf[16384];
        while (chunk.size() < kMaxReadPerPoll) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                chunk.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) {
                eof = true;
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                error = std::strerror(errno);
            }
            break;
        }
        // Bytes that arrived before an end of stream or an error are handed over first, so the
        // last message of a closing peer is not lost.
        if (!chunk.empty()) {
            emit(onData, chunk);
            if (gen != gen_) return;
        }
        if (eof) {
            // Shut before the handler is told, so that onClose may call connect() again without
            // its new connection being torn down here.
            shut();
            emit(onClose);
        } else if (!error.empty()) {
            shut();
            emit(onIoError, error);
        }
    }

private:
    enum class State { Idle, Resolving, Connecting, Connected };
    // An outcome waiting for the next prePoll(). There is one slot, so a later one replaces an
    // earlier one.
    enum class Pending { None, Connected, Io, Security };

    // The single way to the handlers. It relies on being called under PosixNetwork::poll(), whose
    // strong reference accounts for the count of 1 tested here.
    template <class F, class... A> void emit(const F& handler, const A&... args) {
        // Once the owner has let go (only the network's poll still holds the
        // socket), its handlers may point at freed objects: close, tell nothing.
        if (weak_from_this().use_count() <= 1) {
            shut();
            ++gen_;
            return;
        }
        auto h = handler; // a handler may replace or clear itself
        if (h) h(args...);
    }

    void later(Pending p, std::string text) {
        pending_ = p;
        pendingText_ = std::move(text);
    }

    // why must not refer to pendingText_ or lastError_, because shut() clears both before it is
    // passed on.
    void fail(const std::string& why) {
        shut();
        emit(onIoError, why);
    }

    // Tries addresses from next_ on until one connects or is in progress. It also runs inside
    // connect(), so it queues its result with later() and calls no handler itself.
    void tryConnect() {
        while (next_ < addrs_.size()) {
            const Address& a = addrs_[next_++];
            const int fd = ::socket(a.addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                lastError_ = std::strerror(errno);
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0) {
                fd_ = fd;
                state_ = State::Connected;
                later(Pending::Connected, "");
                return;
            }
            if (errno == EINPROGRESS) {
                fd_ = fd;
                state_ = State::Connecting;
                return;
            }
            lastError_ = std::strerror(errno);
            ::close(fd);
        }
        later(Pending::Io, "connect failed: " + (lastError_.empty() ? std::string("no address") : lastError_));
    }

    // Sends until the buffer is empty or the kernel takes no more. What is left keeps its order in
    // out_, and wanted() then asks for POLLOUT. MSG_NOSIGNAL turns a write to a closed peer into
    // an error instead of a SIGPIPE that would end the process.
    void sendSome() {
        while (!out_.empty()) {
            const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                out_.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            out_.clear();
            later(Pending::Io, std::string("send failed: ") + std::strerror(errno));
            return;
        }
    }

    // Returns everything but the handlers, the deadline and gen_ to the idle state; it can be
    // repeated. Callers that must stop a handler loop already under way raise gen_ themselves.
    void shut() {
        dropResolve(resolve_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        state_ = State::Idle;
        out_.clear();
        pending_ = Pending::None;
        pendingText_.clear();
        addrs_.clear();
        next_ = 0;
        lastError_.clear();
    }

    State state_ = State::Idle;
    Pending pending_ = Pending::None;
    std::string pendingText_;
    int fd_ = -1;
    // Number of the current connection, compared after each handler call and between building the
    // poll list and using it.
    std::uint64_t gen_ = 0;
    std::unique_ptr<Resolve> resolve_;
    std::vector<Address> addrs_;
    std::size_t next_ = 0;
    std::string lastError_;
    std::string out_;
    Clock::time_point deadline_{};
};

class PosixNetwork final : public Network {
public:
    std::shared_ptr<TcpSocket> createSocket() override {
        auto s = std::make_shared<PosixSocket>();
        sockets_.push_back(s);
        return s;
    }

    void poll() override {
        orphans().sweep();
        // Strong references for the length of the poll: a handler may drop
        // the last outside reference to its own socket.
        std::vector<std::shared_ptr<PosixSocket>> live;
        std::erase_if(sockets_, [&](const std::weak_ptr<PosixSocket>& w) {
            auto s = w.lock();
            if (!s) return true;
            live.push_back(std::move(s));
            return false;
        });
        // Runs before the poll list is built, since it can open, replace or close descriptors.
        for (auto& s : live) s->prePoll();

        std::vector<pollfd> fds;
        // Runs parallel to fds, entry for entry. The plain pointers hold because live keeps the
        // sockets until poll() returns.
        std::vector<std::pair<PosixSocket*, std::uint64_t>> who;
        for (auto& s : live) {
            const short ev = s->wanted();
            if (!ev || s->fd() < 0) continue;
            fds.push_back({s->fd(), ev, 0});
            who.emplace_back(s.get(), s->generation());
        }
        if (fds.empty()) return;
        // Time-out zero: it only asks what is ready now. With nothing ready, or on an error, the
        // next frame asks again.
        if (::poll(fds.data(), fds.size(), 0) <= 0) return;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            // Skip a socket closed or reconnected by an earlier handler.
            if (who[i].first->generation() != who[i].second || who[i].first->fd() != fds[i].fd) continue;
            who[i].first->onReady(fds[i].revents);
        }
    }

private:
    // Weak, so the game's references alone decide how long a socket lives; expired entries are
    // removed at the next poll.
    std::vector<std::weak_ptr<PosixSocket>> sockets_;
};

} // namespace

std::unique_ptr<Network> makePosixNetwork() { return std::make_unique<PosixNetwork>(); }

} // namespace plat
