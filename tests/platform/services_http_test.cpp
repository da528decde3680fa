#include <gtest/gtest.h>

#include <map>

#include "platform/service_backends.h"
#include "services_fake_server.h"

namespace {

using plat::HttpResult;

// Answers by path: a status line and a body; "/silent" never answers.
testsrv::Server::Serve httpRoutes() {
    // Runs on the server's thread, once for each connection. Returning makes the server close the
    // connection, which is how a route hangs up.
    return [](int fd, const std::atomic<bool>& stopping) {
        const std::string req = testsrv::readRequest(fd, stopping);
        const auto sp1 = req.find(' ');
        const auto sp2 = req.find(' ', sp1 + 1);
        // For "GET /ok HTTP/1.1" the spaces are at 3 and 7, so the method is "GET" and the path
        // "/ok". A request without both spaces gets no answer.
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        const std::string method = req.substr(0, sp1);
        const std::string path = req.substr(sp1 + 1, sp2 - sp1 - 1);
        if (path == "/silent") {
            // Closing at once would look like a broken connection. Holding it open leaves the
            // client's own time limit as the thing that ends the request. The server handles one
            // connection at a time, so others wait meanwhile.
            testsrv::holdOpen(fd, stopping);
            return;
        }
        std::string status = "200 OK", body;
        if (path == "/kvr/ver/sever.txt") body = "127.0.0.1";
        else if (path == "/big") body = std::string(100 * 1024, 'x');
        else if (path == "/atcap") body = std::string(64 * 1024, 'y');
        else if (path == "/redirect-file") {
            testsrv::sendAll(
                fd,
                "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        } else if (path == "/short") {
            // Promises more than it sends, then hangs up.
            testsrv::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n127.0");
            return;
        } else if (path == "/error") status = "500 Internal Server Error", body = "oops";
        else if (path != "/ok") status = "404 Not Found", body = "no such page";
        else body = "hello";
        std::string head = "HTTP/1.1 " + status +
                           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n";
        // A HEAD answer carries the same headers, Content-Length included, but no body after them.
        testsrv::sendAll(fd, method == "HEAD" ? head : head + body);
    };
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogSink([](const std::string&) {});
        plat::setLogQuiet(true);
    }
    void TearDown() override {
        plat::setLogQuiet(false);
        plat::setLogSink(nullptr);
    }
    // Runs one request to its end.
    HttpResult fetch(plat::Http& http, const std::string& url, bool head = false) {
        // Empty means that no result has come yet, which a default HttpResult could not tell apart
        // from a failure.
        std::optional<HttpResult> got;
        auto done = [&](const HttpResult& r) { got = r; };
        if (head) http.head(url, done);
        else http.get(url, done);
        // Callers may rely on the handler not running before get() or head() has returned, so this
        // is checked before the first poll.
        EXPECT_FALSE(got.has_value()) << "a result arrived from inside the call";
        EXPECT_TRUE(testsrv::pollUntil([&] { http.poll(); }, [&] { return got.has_value(); }, 10)) << url;
        return got.value_or(HttpResult{});
    }
    // A new server for each test, so accepted() counts the connections of that test alone.
    testsrv::Server server{httpRoutes()};
};

TEST_F(HttpTest, GetAndHeadReportStatusBodyAndFailures) {
    auto http = plat::makeCurlHttp();
    struct Case {
        const char* path;
        bool head;
        bool ok;
        long status;
        std::string body;
    };
    // A status of 200 is not enough for ok: the body must also be complete and within the cap.
    // 65536 bytes still pass and 102400 do not. Failed results have an empty body, so neither the
    // "oops" page nor the partial "127.0" reaches the caller.
    const std::vector<Case> cases{
        {"/kvr/ver/sever.txt", false, true, 200, "127.0.0.1"},
        {"/ok", false, true, 200, "hello"},
        {"/missing", false, false, 404, ""},
        {"/error", false, false, 500, ""},
        {"/big", false, false, 200, ""}, // over the 64 KiB cap
        {"/atcap", false, true, 200, std::string(64 * 1024, 'y')},
        {"/ok", true, true, 200, ""},
        {"/missing", true, false, 404, ""},
        {"/redirect-file", false, false, 302, ""}, // never followed out of http
        {"/short", false, false, 200, ""},         // the peer closed mid-body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head ? "HEAD " : "GET ") + c.path);
        const HttpResult r = fetch(*http, server.base() + c.path, c.head);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        // The error text is empty exactly when the request succeeded.
        EXPECT_EQ(r.error.empty(), c.ok) << r.error;
    }
}

TEST_F(HttpTest, RefusedConnectionAndTimeOutAreFailures) {
    auto http = plat::makeCurlHttp({1000, 300, 64 * 1024});
    // closedPort() lets the system pick a free port and closes it again, so the connection is
    // refused. Status 0 stands for no HTTP answer at all.
    const HttpResult refused = fetch(*http, "http://127.0.0.1:" + std::to_string(testsrv::closedPort()) + "/ok");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());

    const auto start = std::chrono::steady_clock::now();
    const HttpResult slow = fetch(*http, server.base() + "/silent");
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.status, 0);
    // The server never answers this path, so the bound shows that the client gave up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(HttpTest, OnlyWebAddressesAreFetched) {
    auto http = plat::makeCurlHttp();
    for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/kvr/ver/x.txt",
                                  "", "http://", "http://127.0.0.1/a b", "http://127.0.0.1/\r\nX: y"}) {
        SCOPED_TRACE(url);
        // fetch() also checks that a refused address is reported from a later poll() and not from
        // inside get().
        const HttpResult r = fetch(*http, url);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(server.accepted(), 0);
}

TEST_F(HttpTest, CancelledRequestsCallNothing) {
    auto http = plat::makeCurlHttp();
    int calls = 0;
    const auto a = http->get(server.base() + "/ok", [&](const HttpResult&) { ++calls; });
    http->cancel(a);
    // One handler cancels the other, which finished in the same poll.
    std::uint64_t second = 0;
    bool firstDone = false;
    // An ftp address fails without any network traffic, so both results are ready for the same
    // poll. That makes it certain that the first handler cancels a result already waiting for
    // delivery.
    http->get("ftp://x/", [&](const HttpResult&) {
        firstDone = true;
        http->cancel(second);
    });
    second = http->get("ftp://y/", [&](const HttpResult&) { ++calls; });
    http->poll();
    EXPECT_TRUE(firstDone);
    // A request started from a handler is delivered by a later poll.
    bool nested = false;
    http->get("ftp://z/", [&](const HttpResult&) {
        http->get(server.base() + "/ok", [&](const HttpResult& r) { nested = r.ok; });
    });
    ASSERT_TRUE(testsrv::pollUntil([&] { http->poll(); }, [&] { return nested; }));
    // Gives the request cancelled at the start time to turn up if it were still alive.
    for (int i = 0; i < 20; ++i) http->poll();
    EXPECT_EQ(calls, 0);

    // One request that will not finish and one that can, so cancelAll() is tried on both kinds.
    http->get(server.base() + "/silent", [&](const HttpResult&) { ++calls; });
    http->get(server.base() + "/ok", [&](const HttpResult&) { ++calls; });
    http->poll();
    http->cancelAll();
    for (int i = 0; i < 20; ++i) http->poll();
    EXPECT_EQ(calls, 0);
}

TEST(ServerSetting, FromTheEnvironmentWithADefault) {
    const char* old = std::getenv("KELVORAN_SERVER");
    // Copied, because the pointer from getenv may no longer be valid once the environment changes.
    const std::string keep = old ? old : "";
    ::unsetenv("KELVORAN_SERVER");
    // rfind with position 0 looks only at the start, so this tests for a prefix.
    EXPECT_EQ(plat::makerServer().rfind("http", 0), 0u);
    ::setenv("KELVORAN_SERVER", "http://127.0.0.1:9/", 1);
    // The trailing slash is dropped, so a path that begins with a slash can be appended without
    // doubling it.
    EXPECT_EQ(plat::makerServer(), "http://127.0.0.1:9");
    if (old) ::setenv("KELVORAN_SERVER", keep.c_str(), 1);
    else ::unsetenv("KELVORAN_SERVER");
}

} // namespace
