/*
 * Tests the client sockets against small servers on the local machine. A socket's connect() only
 * starts an attempt; its outcome, the data and the close are reported through handlers that run
 * inside Network::poll(), so each test polls until the expected event is there. Several tests then
 * keep polling to show that nothing more arrives. The harder cases let a handler close, drop or
 * reconnect sockets, its own or another, while poll() is still at work. Events records what a
 * socket reported, and TcpTest ties the waiting loop to its network.
 */
#include <gtest/gtest.h>

#include "platform/service_backends.h"
#include "services_fake_server.h"

namespace {

// Echoes every byte back until the peer closes.
void echo(int fd, const std::atomic<bool>& stopping) {
    char buf[4096];
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        // Waits at most 20 ms at a time, so that the stopping flag is seen soon even when the peer
        // sends nothing.
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // 0 means that the peer has closed, a negative value that reading failed; both end the
        // echo.
        if (n <= 0) return;
        if (!testsrv::sendAll(fd, std::string(buf, static_cast<std::size_t>(n)))) return;
    }
}

// What one socket reported, in order.
struct Events {
    std::vector<std::string> seen;
    std::string data;
    void attach(plat::TcpSocket& s) {
        s.onConnect = [this] { seen.push_back("connect"); };
        s.onData = [this](const std::string& d) {
            // TCP may deliver one message in any number of pieces. Neighbouring pieces count as
            // one "data" entry, which keeps the expected lists the same however the bytes arrive.
            if (seen.empty() || seen.back() != "data") seen.push_back("data");
            data += d;
        };
        s.onClose = [this] { seen.push_back("close"); };
        s.onIoError = [this](const std::string&) { seen.push_back("ioerror"); };
        s.onSecurityError = [this](const std::string&) { seen.push_back("security"); };
    }
    // Looks at the last event only, so an event reported after the end would make this false
    // again.
    bool ended() const {
        return !seen.empty() && (seen.back() == "close" || seen.back() == "ioerror" || seen.back() == "security");
    }
};

class TcpTest : public ::testing::Test {
protected:
    std::unique_ptr<plat::Network> net = plat::makePosixNetwork();
    bool pollUntil(const std::function<bool()>& done, double seconds = 5) {
        return testsrv::pollUntil([&] { net->poll(); }, done, seconds);
    }
};

TEST_F(TcpTest, ConnectsWritesAndReadsTheEcho) {
    testsrv::Server server(echo);
    // Spaces and line breaks around the host, capital letters and a final dot all have to be
    // accepted.
    for (const std::string host : {"127.0.0.1", " 127.0.0.1\n", "localhost", "LocalHost."}) {
        SCOPED_TRACE(host);
        auto sock = net->createSocket();
        Events ev;
        ev.attach(*sock);
        sock->connect(host, server.port(), 5);
        EXPECT_TRUE(ev.seen.empty()); // nothing from inside connect()
        EXPECT_FALSE(sock->connected());
        ASSERT_TRUE(pollUntil([&] { return !ev.seen.empty(); }));
        ASSERT_EQ(ev.seen[0], "connect");
        EXPECT_TRUE(sock->connected());

        // A message bigger than one send, in UTF-8.
        std::string big;
        // Each piece is 15 bytes in UTF-8, 11 before the Chinese character, 3 for it and 1 after,
        // so the message has 300,000 bytes. The wait below compares byte counts too.
        for (int i = 0; i < 20000; ++i) big += "lg,0,U1234#中@";
        sock->writeUtf(big);
        sock->flush();
        ASSERT_TRUE(pollUntil([&] { return ev.data.size() >= big.size(); }));
        EXPECT_EQ(ev.data, big);
        sock->close();
        EXPECT_FALSE(sock->connected());
    }
}

TEST_F(TcpTest, PeerClosingMidMessageGivesTheBytesThenClose) {
    // The handler returns right after sending, which ends the connection in the middle of a
    // message. The bytes already sent have to be delivered before the close is reported.
    testsrv::Server server([](int fd, const std::atomic<bool>&) { testsrv::sendAll(fd, "%lg,0#12,3"); });
    auto sock = net->createSocket();
    Events ev;
    ev.attach(*sock);
    sock->connect("127.0.0.1", server.port());
    ASSERT_TRUE(pollUntil([&] { return ev.ended(); }));
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"connect", "data", "close"}));
    EXPECT_EQ(ev.data, "%lg,0#12,3");
    EXPECT_FALSE(sock->connected());
    for (int i = 0; i < 5; ++i) net->poll();
    EXPECT_EQ(ev.seen.size(), 3u); // nothing after the close
}

TEST_F(TcpTest, RefusedAndTimedOutConnectsAreIoErrors) {
    auto refused = net->createSocket();
    Events r;
    r.attach(*refused);
    refused->connect("127.0.0.1", testsrv::closedPort());
    EXPECT_TRUE(r.seen.empty());
    ASSERT_TRUE(pollUntil([&] { return r.ended(); }));
    EXPECT_EQ(r.seen, std::vector<std::string>{"ioerror"});

    // A listener that never accepts, its queue filled: further connects hang.
    int port = 0;
    const int lfd = testsrv::listenOn127(0, port);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        // Non-blocking: in progress, or refused once the queue is full; either will do.
        (void)::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    auto hang = net->createSocket();
    Events h;
    h.attach(*hang);
    const auto start = std::chrono::steady_clock::now();
    // Gives up after 0.3 s. The check below asks for only 250 ms, which leaves room for coarse
    // timing.
    hang->connect("127.0.0.1", port, 0.3);
    ASSERT_TRUE(pollUntil([&] { return h.ended(); }));
    EXPECT_EQ(h.seen, std::vector<std::string>{"ioerror"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // Closed only now, because open fillers are what keeps the listener's queue full during the
    // wait.
    for (int f : fillers) ::close(f);
    ::close(lfd);
}

TEST_F(TcpTest, RefusedPolicyIsASecurityError) {
    // The first three have ports outside 1 to 65535. The others share an ordinary port, so only
    // the host can be the reason. "0x7f.1" is a short hex form that some address parsers read as
    // 127.0.0.1.
    const std::vector<std::pair<std::string, int>> refused = {
        {"127.0.0.1", 0},         {"127.0.0.1", 70000}, {"127.0.0.1", -1},  {"", 20807},
        {"host;rm -rf /", 20807}, {"a/b", 20807},       {"-oProxy", 20807}, {"::f:", 20807},
        {":8::", 20807},          {"[::1", 20807},      {"a..b", 20807},    {"0x7f.1", 20807}};
    for (const auto& [host, port] : refused) {
        SCOPED_TRACE(host + ":" + std::to_string(port));
        auto sock = net->createSocket();
        Events ev;
        ev.attach(*sock);
        sock->connect(host, port);
        EXPECT_TRUE(ev.seen.empty());
        // One poll is enough, since the refusal does not wait for the network, but it still has to
        // come from poll() and not from inside connect().
        net->poll();
        EXPECT_EQ(ev.seen, std::vector<std::string>{"security"});
    }
}

TEST_F(TcpTest, ClosingFromInsideItsOwnHandlersIsSafe) {
    // The server greets and keeps talking; each handler below closes the
    // socket and drops the last reference to it.
    testsrv::Server server([](int fd, const std::atomic<bool>& stopping) {
        testsrv::sendAll(fd, "%hello@%");
        testsrv::sendAll(fd, "%more@%");
        testsrv::holdOpen(fd, stopping);
    });
    for (const char* where : {"connect", "data"}) {
        SCOPED_TRACE(where);
        auto sock = net->createSocket();
        std::vector<std::string> seen;
        // A strong reference in the handlers would keep the socket alive and hide whether it is
        // really destroyed.
        std::weak_ptr<plat::TcpSocket> weak = sock;
        auto closeAndDrop = [&] {
            // The locked pointer lasts only for the close() call, so the reset below drops the
            // test's last reference. The running handler is stored in that very socket, so poll()
            // has to keep the socket alive until the handler returns.
            if (auto s = weak.lock()) s->close();
            sock.reset();
        };
        sock->onConnect = [&] {
            seen.push_back("connect");
            if (std::string(where) == "connect") closeAndDrop();
        };
        sock->onData = [&](const std::string&) {
            seen.push_back("data");
            closeAndDrop();
        };
        sock->onClose = [&] { seen.push_back("close"); };
        sock->onIoError = [&](const std::string&) { seen.push_back("ioerror"); };
        sock->connect("127.0.0.1", server.port());
        ASSERT_TRUE(pollUntil([&] { return !sock; }));
        // About 40 ms of further polling, time enough for the rest of the greeting to cause a
        // wrong second event.
        for (int i = 0; i < 20; ++i) {
            net->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(weak.expired());
        // No "close" in either list: closing a socket yourself is not reported to you.
        if (std::string(where) == "connect") EXPECT_EQ(seen, std::vector<std::string>{"connect"});
        else EXPECT_EQ(seen, (std::vector<std::string>{"connect", "data"}));
    }
}

TEST_F(TcpTest, ASocketDroppedByItsOwnerReportsNothingMore) {
    // Each connection gets a few bytes and is closed at once.
    testsrv::Server server([](int fd, const std::atomic<bool>&) { testsrv::sendAll(fd, "%bye@%"); });
    // The chat link's shape: an owner holding its sockets, whose handlers
    // point back at it. The first data handler throws the owner away without
    // closing anything; no handler may run after that.
    struct Owner {
        std::vector<std::string>* log;
        std::shared_ptr<plat::TcpSocket> a, b;
    };
    std::vector<std::string> log;
    auto owner = std::make_unique<Owner>();
    owner->log = &log;
    owner->a = net->createSocket();
    owner->b = net->createSocket();
    int connected = 0;
    for (auto* which : {&owner->a, &owner->b}) {
        const std::string tag = which == &owner->a ? "a" : "b";
        plat::TcpSocket& s = **which;
        // A plain pointer that dangles once the owner is reset, so a handler that ran after that
        // would use freed memory.
        Owner* self = owner.get();
        s.onConnect = [&connected] { ++connected; };
        s.onData = [self, tag, &owner](const std::string&) {
            // Logged before the reset, because self must not be used after it. The handler touches
            // nothing else once the owner is gone.
            self->log->push_back(tag + ":data");
            owner.reset();
        };
        s.onClose = [self, tag] { self->log->push_back(tag + ":close"); };
        s.onIoError = [self, tag](const std::string&) { self->log->push_back(tag + ":ioerror"); };
        s.connect("127.0.0.1", server.port());
    }
    // Taken while the owner still exists; afterwards they are the only way to see that both
    // sockets are destroyed.
    std::weak_ptr<plat::TcpSocket> wa = owner->a, wb = owner->b;
    ASSERT_TRUE(pollUntil([&] { return connected == 2; }));
    // Both replies and both closes are waiting before the next poll reads them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Both sockets have something to report in this one poll. The handler served first destroys
    // the other socket too, so poll() must notice that before it goes on to it.
    net->poll();
    ASSERT_EQ(owner, nullptr);
    for (int i = 0; i < 5; ++i) net->poll();
    ASSERT_EQ(log.size(), 1u);
    // Which socket is served first is left open; only the single entry matters.
    EXPECT_TRUE(log[0] == "a:data" || log[0] == "b:data") << log[0];
    EXPECT_TRUE(wa.expired());
    EXPECT_TRUE(wb.expired());
}

TEST_F(TcpTest, ReconnectingFromAnErrorHandlerStartsAFreshAttempt) {
    testsrv::Server server(echo);
    auto sock = net->createSocket();
    std::vector<std::string> seen;
    sock->onIoError = [&](const std::string&) {
        seen.push_back("ioerror");
        // Runs inside the report of the failed attempt, so poll() must not clear the socket's
        // state after the handler returns, or the new attempt would be lost.
        sock->connect("127.0.0.1", server.port()); // the chat reconnects at once
    };
    sock->onConnect = [&] { seen.push_back("connect"); };
    sock->connect("127.0.0.1", testsrv::closedPort());
    ASSERT_TRUE(pollUntil([&] { return sock->connected(); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"ioerror", "connect"}));
}

TEST_F(TcpTest, WritesBeforeTheConnectionAreDropped) {
    testsrv::Server server(echo);
    auto sock = net->createSocket();
    Events ev;
    ev.attach(*sock);
    // The two early texts cover a socket that has not started connecting and one whose attempt is
    // still under way. Neither is kept for later.
    sock->writeUtf("early");
    sock->flush();
    sock->connect("127.0.0.1", server.port());
    sock->writeUtf("still early");
    ASSERT_TRUE(pollUntil([&] { return sock->connected(); }));
    sock->writeUtf("on time");
    sock->flush();
    // "on time" has 7 bytes. Had an early text been sent, the echo would begin with it and the
    // comparison would fail; the extra polls give late bytes a chance to show up.
    ASSERT_TRUE(pollUntil([&] { return ev.data.size() >= 7; }));
    for (int i = 0; i < 10; ++i) net->poll();
    EXPECT_EQ(ev.data, "on time");
}

} // namespace
