// Requests to the maker's web server: paths per build and reply checks, against
// a fake server on 127.0.0.1.
#include <gtest/gtest.h>

#include "online/maker_server.h"
#include "tests/shell/shell_test_env.h"
#include "tests/support/fake_http_server.h"

namespace kvr::test {
namespace {

// Each row pins one build's paths. Android and IOS share the update address file, while Web has
// its own and an empty ad key path, which is why the Web build ends up without keys in the request
// test below.
TEST(ServerPaths, PerBuild) {
    struct Case {
        BuildVariant build;
        const char *count, *update, *ads, *version;
    };
    const Case cases[] = {
        {BuildVariant::Android, "/kvr/count/apk/", "/kvr/ver/new.txt", "/kvr/updata/andmob.txt", "u0129"},
        {BuildVariant::IOS, "/kvr/count/ios/", "/kvr/ver/new.txt", "/kvr/updata/mobios.txt", "r129"},
        {BuildVariant::Web, "/kvr/count/web/", "/kvr/ver/web.txt", "", "u0129"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countPath(c.build), c.count);
        EXPECT_EQ(updateAddressPath(c.build), c.update);
        EXPECT_EQ(adKeysPath(c.build), c.ads);
        EXPECT_EQ(buildVersionFor(c.build), c.version);
    }
    EXPECT_EQ(versionPath("u0129"), "/kvr/ver/u0129.txt");
    EXPECT_EQ(chatServerPath(), "/kvr/ver/sever.txt");
    // A code goes into the query string as it is, so it must be eight digits and nothing else.
    // Seven digits, a letter at the end or appended text such as "&x=1" give an empty path.
    EXPECT_EQ(giftPath("01234567"), "/kvr/gift/gift.asp?id=01234567");
    EXPECT_EQ(giftPath("1234567"), "");
    EXPECT_EQ(giftPath("1234567a"), "");
    EXPECT_EQ(giftPath("12345678&x=1"), "");
    EXPECT_EQ(storePagePath(), "/kvr/updata/google.html");
    EXPECT_EQ(downloadPagePath("r129"), "/kvr/kvrdn/index.html?ver=r129");
}

TEST(ServerReplies, VersionTypeIsFieldZeroAsANoticeType) {
    // A null second member marks a body that must be refused. Only the text before the first comma
    // counts, with blanks trimmed: "1,some,notes" gives "1", while ",1" has an empty first field
    // and gives nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"2", "2"},      {"1,some,notes", "1"}, {" 0 \r\n", "0"}, {"", nullptr},
        {",1", nullptr}, {"<html>", nullptr},   {"-1", nullptr},  {"12345678901", nullptr},
        {"3", nullptr},  {"12,2", nullptr},     {"1.5", nullptr}}; // not one of the three types
    for (auto [body, type] : cases) {
        SCOPED_TRACE(body);
        const auto got = parseVersionType(body);
        EXPECT_EQ(got.has_value(), type != nullptr);
        // The expectation above doesn't end the test when it fails, so both sides are tested again
        // before either is dereferenced.
        if (got && type) {
            EXPECT_EQ(*got, type);
        }
    }
}

TEST(ServerReplies, AdKeysNeedEveryField) {
    auto k = parseAndroidAdKeys("app-1,inter-2,net-3\n");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->appId, "app-1");
    EXPECT_EQ(k->interstitialKey, "inter-2");
    EXPECT_EQ(k->secondId, "net-3");
    // One wrong field refuses the whole reply: too few fields, an empty or blank one, a fourth, or
    // a space inside a key. Blanks at the ends are only trimmed, as the IOS reply below shows.
    for (const char* bad : {"", "a,b", "a,,c", "a,b,", " , , ", "a,b,c,d", "a b,c,d"})
        EXPECT_FALSE(parseAndroidAdKeys(bad)) << bad;
    EXPECT_EQ(parseIosAdKey(" rv-9 \n")->secondId, "rv-9");
    EXPECT_FALSE(parseIosAdKey("  \n"));
}

TEST(ServerReplies, AddressesAreTrimmedAndChecked) {
    EXPECT_EQ(parseWebAddress("  https://example.com/update?x=1\r\n"), "https://example.com/update?x=1");
    EXPECT_EQ(parseWebAddress("http://10.0.0.2:8080/"), "http://10.0.0.2:8080/");
    EXPECT_EQ(parseWebAddress("http://[::1]:80/a"), "http://[::1]:80/a");
    // Only http and https with a proper host pass. The port must fit 16 bits, so 99999 fails; user
    // info, a leading hyphen in the host, and quotes, spaces or line breaks within the address
    // fail too.
    for (const char* bad : {"", "javascript:alert(1)", "file:///etc/passwd", "ftp://x.org/", "https://",
                            "https://a b.com/", "https://user@host/", "https://host:99999/", "http://-x.com/",
                            "https://x.com/\"; rm -rf /", "https://x.com/a\nb"})
        EXPECT_FALSE(parseWebAddress(bad)) << bad;
    EXPECT_EQ(parseHostAddress(" chat.example.com\n"), "chat.example.com");
    EXPECT_EQ(parseHostAddress("192.168.1.20"), "192.168.1.20");
    EXPECT_EQ(parseHostAddress("::1"), "::1");
    EXPECT_EQ(parseHostAddress("fe80::1:2"), "fe80::1:2");
    // Seven written groups plus "::" are still valid, since the double colon then stands for the
    // one group left of eight.
    EXPECT_EQ(parseHostAddress("1:2:3:4:5:6:7::\n"), "1:2:3:4:5:6:7::");
    EXPECT_EQ(parseHostAddress("[::1]"), "[::1]");
    for (const char* bad :
         {"", "256.1.1.1", "1.2.3", "a..b", "host name", "host:20807", "-bad.com", "http://chat.example.com",
          "x.com/path", "1.2.3.4.5", ":::", "a_b.com", "::f:", ":8::", "0x7f.1"})
        EXPECT_FALSE(parseHostAddress(bad)) << bad;
    EXPECT_EQ(parseWebAddress("http://[1:2:3:4:5:6:7::]/"), "http://[1:2:3:4:5:6:7::]/");
    EXPECT_FALSE(parseWebAddress("http://[::d:]"));
}

// Runs frames of a headless platform until cond holds.
bool pump(plat::Platform& p, const std::function<bool()>& cond, int maxFrames = 600) {
    // A frame runs before the first check, so cond is never tested on an untouched platform. The
    // sleep gives the HTTP exchange real time: 600 frames last at least 1.2 s, after which the
    // result is false.
    for (int i = 0; i < maxFrames; ++i) {
        p.engine().step();
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(ServerRequests, RepliesAreCheckedBeforeUse) {
    FakeHttpServer server;
    auto platform = plat::makeHeadlessPlatform({});
    for (BuildVariant b : {BuildVariant::Android, BuildVariant::IOS, BuildVariant::Web}) {
        SCOPED_TRACE(static_cast<int>(b));
        MakerServer ms(platform->http(), server.base(), b);
        server.route(updateAddressPath(b), {200, " https://example.org/get\n"});
        server.route("/kvr/updata/andmob.txt", {200, "a,b,c"});
        server.route("/kvr/updata/mobios.txt", {200, "rv"});
        server.route("/kvr/ver/sever.txt", {200, "127.0.0.1\n"});
        server.route("/kvr/gift/gift.asp?id=12345678", {200, "G"});
        server.route("/kvr/gift/gift.asp?id=87654321", {200, "G\n"});
        std::string update, chat;
        std::optional<AdKeys> ads;
        int adReplies = 0;
        std::vector<bool> gifts;
        ms.fetchUpdateAddress([&](const std::string& a) { update = a; });
        // The ad key callback runs once for every build, with an empty optional where there are no
        // keys. The counter tells that reply apart from no reply at all.
        ms.fetchAdKeys([&](const std::optional<AdKeys>& k) {
            ads = k;
            ++adReplies;
        });
        ms.fetchChatServer([&](const std::string& h) { chat = h; });
        ms.sendGiftCode("12345678", [&](bool ok) { gifts.push_back(ok); });
        ms.sendGiftCode("87654321", [&](bool ok) { gifts.push_back(ok); });
        ms.sendGiftCode("1234", [&](bool ok) { gifts.push_back(ok); }); // refused without a request
        ASSERT_TRUE(pump(*platform, [&] { return ms.outstanding() == 0; }));
        EXPECT_EQ(update, "https://example.org/get");
        EXPECT_EQ(chat, "127.0.0.1");
        EXPECT_EQ(adReplies, 1);
        EXPECT_EQ(ads.has_value(), b != BuildVariant::Web);
        if (b == BuildVariant::IOS) {
            EXPECT_EQ(ads->secondId, "rv");
        }
        // The replies may come in any order, so they are sorted, which puts false before true.
        // Three entries also show that the refused code got its answer.
        std::sort(gifts.begin(), gifts.end());
        EXPECT_EQ(gifts, (std::vector<bool>{false, false, true})); // "G\n" is not "G"
        EXPECT_EQ(server.count("/kvr/gift/gift.asp?id=1234"), 0);
    }
    // Bad bodies are failures.
    MakerServer ms(platform->http(), server.base(), BuildVariant::Android);
    server.route("/kvr/ver/new.txt", {200, "javascript:alert(1)"});
    server.route("/kvr/updata/andmob.txt", {200, "a,,c"});
    server.route("/kvr/ver/sever.txt", {200, "evil host;rm"});
    bool called = false;
    // Starts out holding a value, so the last check passes only if the callback ran and delivered
    // an empty optional. The two address fetches differ: on a bad body their callbacks aren't
    // called at all.
    std::optional<AdKeys> ads = AdKeys{};
    ms.fetchUpdateAddress([&](const std::string&) { called = true; });
    ms.fetchChatServer([&](const std::string&) { called = true; });
    ms.fetchAdKeys([&](std::optional<AdKeys> k) { ads = std::move(k); });
    ASSERT_TRUE(pump(*platform, [&] { return ms.outstanding() == 0; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(ads);
}

TEST(ServerRequests, DroppedOwnerGetsNoReply) {
    FakeHttpServer server;
    server.route("/kvr/ver/sever.txt", {200, "chat.example.com"});
    auto platform = plat::makeHeadlessPlatform({});
    // Declared outside the inner block, so the reference held by the callback would still be valid
    // if a reply came after the MakerServer is gone.
    bool called = false;
    {
        MakerServer ms(platform->http(), server.base(), BuildVariant::Android);
        ms.fetchChatServer([&](const std::string&) { called = true; });
    }
    // The condition never holds, so all 60 frames run, at least 120 ms, and a late reply has time
    // to show up. The false result is expected and ignored.
    pump(
        *platform, [] { return false; }, 60);
    EXPECT_FALSE(called);
}

// The world's own requests for each build.
TEST(ServerRequests, WorldStartPerBuild) {
    for (BuildVariant b : {BuildVariant::Android, BuildVariant::IOS, BuildVariant::Web}) {
        SCOPED_TRACE(static_cast<int>(b));
        FakeHttpServer server;
        server.route("/kvr/ver/u0129.txt", {200, "2,please update"});
        server.route("/kvr/ver/r129.txt", {200, "2"});
        server.route("/search/", {200, "ok"});
        GameOptions o = fixtureOptions(b);
        o.servers.makerServer = server.base();
        o.servers.probeSearch = server.base() + "/search/";
        o.servers.probeStore = server.base() + "/store/"; // answers 404: still reachable
        GameHarness g(o);
        g.step(45);
        ASSERT_TRUE(g.stepUntil(
            [&] {
                // The IOS build asks for no version file, so waiting for a stored version would
                // never end there; the other builds must store the "2" from the reply.
                return g.info()->storeblocked.has_value() && server.count(countPath(b)) == 1 &&
                       (b == BuildVariant::IOS || g.save().get("version") == plat::Value("2"));
            },
            2000));
        EXPECT_EQ(*g.info()->storeblocked, 0);
        EXPECT_EQ(server.count("/kvr/ver/u0129.txt"), b == BuildVariant::IOS ? 0 : 1);
        EXPECT_EQ(server.count("/kvr/ver/r129.txt"), 0);
        const auto paths = server.paths();
        EXPECT_NE(std::find(paths.begin(), paths.end(), "HEAD /search/"), paths.end());
        EXPECT_NE(std::find(paths.begin(), paths.end(), "HEAD /store/"), paths.end());
        // A restart sends the start counter again.
        g.save().set("rel", 0);
        ASSERT_TRUE(g.stepUntil([&] { return server.count(countPath(b)) == 2; }, 2000));
    }
}

TEST(ServerRequests, StoreBlockedWhenOnlyTheStoreIsUnreachable) {
    FakeHttpServer server;
    int closed = 0;
    {
        // This server lives just long enough to be given a port. Once it is destroyed the port
        // refuses connections, which is what counts as unreachable, unlike an error status.
        FakeHttpServer gone;
        closed = gone.port();
    }
    GameOptions o = fixtureOptions();
    o.servers.probeSearch = server.base() + "/";
    o.servers.probeStore = "http://127.0.0.1:" + std::to_string(closed) + "/";
    GameHarness g(o);
    ASSERT_TRUE(g.stepUntil([&] { return g.info() && g.info()->storeblocked.has_value(); }, 2000));
    EXPECT_EQ(*g.info()->storeblocked, 1);
}

TEST(ServerRequests, BadVersionReplyKeepsTheStoredType) {
    // The 500 and 404 replies carry bodies that would be valid types, so they pass only if the
    // status is checked as well as the text.
    const FakeHttpServer::Reply replies[] = {
        {200, "<html>oops</html>"}, {500, "2"}, {404, "0"}, {200, ""}, {200, "7,new"}, {200, std::string(100000, '2')}};
    for (const auto& reply : replies) {
        SCOPED_TRACE(std::to_string(reply.status) + " " + reply.body.substr(0, 20));
        FakeHttpServer server;
        server.route("/kvr/ver/u0129.txt", reply);
        GameOptions o = fixtureOptions();
        o.servers.makerServer = server.base();
        GameHarness g(o);
        // No reply in the list starts with "1", so a body taken by mistake would change this value
        // and be noticed.
        g.save().set("version", "1");
        // The request must have reached the server before the next wait, because outstanding() is
        // also 0 when nothing has been sent yet.
        ASSERT_TRUE(g.stepUntil([&] { return server.count("/kvr/ver/u0129.txt") == 1; }, 2000));
        ASSERT_TRUE(g.stepUntil([&] { return g.world()->server().outstanding() == 0; }, 2000));
        EXPECT_EQ(g.save().get("version"), plat::Value("1"));
    }
}

TEST(ServerRequests, VersionAskedAgainAfter72000FramesWithoutTheNotice) {
    FakeHttpServer server;
    server.route("/kvr/ver/u0129.txt", {200, "0"});
    GameOptions o = fixtureOptions();
    o.servers.makerServer = server.base();
    GameHarness g(o);
    ASSERT_TRUE(g.startUp());
    const int counted = g.world()->noticeCounter();
    EXPECT_LT(counted, 5);
    plat::Container* notice = (*g.sparr())["versionstage"];
    notice->visible = true;
    g.step(10);
    // While the notice is visible the counter is held at 0, so the count of hidden frames below
    // starts from a known value.
    EXPECT_EQ(g.world()->noticeCounter(), 0);
    notice->visible = false;
    // Exactly 72000 hidden frames bring the counter to 72000 without a new request. The frame
    // after that resets it to 0 and asks again, so the limit has to be passed, not just reached.
    g.step(72000);
    EXPECT_EQ(g.world()->noticeCounter(), 72000);
    EXPECT_EQ(server.count("/kvr/ver/u0129.txt"), 1);
    g.step(1);
    EXPECT_EQ(g.world()->noticeCounter(), 0);
    ASSERT_TRUE(g.stepUntil([&] { return server.count("/kvr/ver/u0129.txt") == 2; }, 500));
}

} // namespace
} // namespace kvr::test
