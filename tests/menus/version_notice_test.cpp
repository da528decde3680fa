// The version notice: the stored type opens it at the end of every world
// start, its buttons close it or open the update page.
#include <gtest/gtest.h>

#include "menus/sys_version.h"
#include "play/gp.h"
#include "registry/save_keys.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/game_harness.h"

namespace kvr::test {
namespace {

// Starts a whole game with a given version type already stored and lets the notice come to rest.
// The type has to be set before startUp(), since the world start reads it. A constructor cannot
// use ASSERT, so the result is kept in started for the test to check.
struct Notice {
    explicit Notice(const plat::Value& stored, BuildVariant build = BuildVariant::Android,
                    const std::string& server = "") {
        GameOptions o;
        o.build = build;
        o.width = 720;
        o.height = 1280;
        o.servers.makerServer = server;
        g = std::make_unique<GameHarness>(o);
        g->save().set("version", stored);
        started = g->startUp();
        g->step(31); // the notice drops in
    }
    bool lock() { return g->info()->gp->GPdeal.moveboolean; }
    // Returns a copy, so a test can compare the whole list at one moment while the game goes on
    // adding to its own.
    std::vector<std::string> opened() { return *g->platform().openedUrls(); }
    std::unique_ptr<GameHarness> g;
    bool started = false;
};

TEST(VersionNotice, OpensOnlyForStoredTypesOneAndTwoOutsideTheIosBuild) {
    // Types arrive as numbers or as text, and both forms have to work: 1 and "2" open the notice,
    // while 0, "0", 3 and "x" do not.
    const std::pair<plat::Value, bool> cases[] = {{plat::Value(1), true},  {plat::Value("2"), true},
                                                  {plat::Value(0), false}, {plat::Value("0"), false},
                                                  {plat::Value(3), false}, {plat::Value("x"), false}};
    for (BuildVariant b : {BuildVariant::Android, BuildVariant::Web, BuildVariant::IOS}) {
        for (const auto& [stored, opens] : cases) {
            // Every stored value is tried on Android, and only type one on the other two builds.
            // That makes 6 + 1 + 1 = 8 games started.
            if (b != BuildVariant::Android && !looseEquals(stored, 1)) continue;
            SCOPED_TRACE(std::to_string(static_cast<int>(b)) + " " + stored.text());
            Notice n(stored, b);
            ASSERT_TRUE(n.started);
            const bool expect = opens && b != BuildVariant::IOS;
            EXPECT_EQ(n.g->shown("versionstage"), expect);
            // The lock follows the notice. If it were held without a notice on screen, the player
            // would be stuck with nothing to close.
            EXPECT_EQ(n.lock(), expect);
        }
    }
}

TEST(VersionNotice, TypeOneOffersAndCloses) {
    Notice n(plat::Value(1));
    GameHarness& g = *n.g;
    EXPECT_EQ(g.picture("versiontext"), "rtext029");
    EXPECT_EQ(g.picture("versionabuttonup"), "button053");
    EXPECT_EQ(g.picture("versionabuttonmiddle"), "button060");
    EXPECT_EQ(g.picture("versionbbuttonup"), "button054");
    EXPECT_EQ(g.picture("versionbbuttonmiddle"), "button057");
    EXPECT_TRUE(g.shown("versionb"));
    EXPECT_DOUBLE_EQ(g.find("versiona")->x, g.info()->sysVersion->buttonarr[0]);
    // Pins the real position as well as the agreement with buttonarr: 95 x 2 = 190 on this 720
    // wide screen.
    EXPECT_DOUBLE_EQ(g.find("versiona")->x, 95 * 2);
    EXPECT_DOUBLE_EQ(g.find("versionb")->x, g.info()->sysVersion->buttonarr[1]);
    ASSERT_TRUE(g.tap("versiona", 32));
    EXPECT_FALSE(g.shown("versionstage"));
    EXPECT_FALSE(n.lock());
}

TEST(VersionNotice, TypeTwoCannotBeDismissedAndOpensTheStorePageWhileTheStoreIsReachable) {
    Notice n(plat::Value(2), BuildVariant::Android, "http://127.0.0.1:9");
    GameHarness& g = *n.g;
    EXPECT_EQ(g.picture("versiontext"), "rtext028");
    // The single button has the pictures that versionb has for type one, so here versiona is the
    // update button and there is none to close the notice.
    EXPECT_EQ(g.picture("versionabuttonup"), "button054");
    EXPECT_EQ(g.picture("versionabuttonmiddle"), "button057");
    EXPECT_FALSE(g.shown("versionb"));
    const plat::Rect a = g.bounds("versiona");
    // With one button left it stands in the middle: 720 / 2 = 360.
    EXPECT_NEAR(a.x + a.width / 2, 360, 1);
    // Set by hand so that the choice of page does not depend on what the game found out about the
    // store by itself. The value 0 leads to the page on the maker's server, and 1 to the address
    // the server hands out.
    g.info()->storeblocked = 0;
    ASSERT_TRUE(g.tap("versiona", 40));
    EXPECT_TRUE(g.shown("versionstage"));
    EXPECT_TRUE(n.lock());
    EXPECT_EQ(n.opened(), (std::vector<std::string>{"http://127.0.0.1:9/kvr/updata/google.html"}));
}

TEST(VersionNotice, WithTheStoreBlockedTheServersAddressOpens) {
    FakeHttpServer server;
    // The reply ends in a newline that must not reach the opened address, as the comparison below
    // shows.
    server.route("/kvr/ver/new.txt", {200, "https://example.org/update\n"});
    Notice n(plat::Value(1), BuildVariant::Android, server.base());
    GameHarness& g = *n.g;
    g.info()->storeblocked = 1;
    ASSERT_TRUE(g.tap("versionb"));
    // The address is fetched over a real socket, so the page opens some frames after the tap and
    // not within it.
    ASSERT_TRUE(g.stepUntil([&] { return !n.opened().empty(); }, 600));
    EXPECT_EQ(n.opened(), (std::vector<std::string>{"https://example.org/update"}));
    EXPECT_TRUE(g.shown("versionstage"));

    // Not an http(s) address, or no reply: nothing opens.
    server.route("/kvr/ver/new.txt", {200, "file:///etc/passwd"});
    ASSERT_TRUE(g.tap("versionb"));
    // The count shows that the request has reached the server, and the 20 frames after it give the
    // game time to take in the reply. Only then does an unchanged list of pages mean that the
    // reply was turned down.
    g.stepUntil([&] { return server.count("/kvr/ver/new.txt") == 2; }, 600);
    g.step(20);
    server.route("/kvr/ver/new.txt", {404, ""});
    ASSERT_TRUE(g.tap("versionb"));
    g.stepUntil([&] { return server.count("/kvr/ver/new.txt") == 3; }, 600);
    g.step(20);
    EXPECT_EQ(n.opened().size(), 1u);
}

TEST(VersionNotice, AFetchedTypeIsStoredAndShownOnlyAtTheNextWorldStart) {
    FakeHttpServer server;
    server.route("/kvr/ver/u0129.txt", {200, "0"});
    Notice n(plat::Value(0), BuildVariant::Android, server.base());
    GameHarness& g = *n.g;
    ASSERT_TRUE(g.stepUntil([&] { return g.save().get("version").text() == "0"; }, 600));
    // Only the part before the comma is the type, so "2,notes" is stored as "2".
    server.route("/kvr/ver/u0129.txt", {200, "2,notes"});
    g.world()->allversionload();
    ASSERT_TRUE(g.stepUntil([&] { return g.save().get("version").text() == "2"; }, 600));
    // Longer than the 31 frames the notice needs to drop in, so it would be visible by now if the
    // fetch had opened it.
    g.step(40);
    EXPECT_FALSE(g.shown("versionstage"));
    // A failed fetch keeps the stored type.
    server.route("/kvr/ver/u0129.txt", {500, ""});
    g.world()->allversionload();
    // The third request: one from the world start and one from each of the two allversionload()
    // calls.
    g.stepUntil([&] { return server.count("/kvr/ver/u0129.txt") == 3; }, 600);
    g.step(10);
    EXPECT_EQ(g.save().get("version").text(), "2");
    g.save().set("rel", 0);
    g.step();
    // The same harness starts its world again, and this time the stored "2" is read and the notice
    // opens.
    ASSERT_TRUE(g.startUp());
    g.step(31);
    EXPECT_TRUE(g.shown("versionstage"));
}

} // namespace
} // namespace kvr::test
