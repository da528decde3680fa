// The host's ad schedules and leaderboard bridge, against the scripted ad
// networks of the headless platform and a fake maker's server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/engine.h"
#include "platform/service_backends.h"
#include "registry/save_keys.h"
#include "shell/ad_bridge.h"
#include "tests/shell/shell_test_env.h"
#include "tests/support/fake_http_server.h"

namespace kvr::test {
namespace {

// A bridge on a headless platform with its own save record.
struct Bridge {
    explicit Bridge(BuildVariant build, const std::string& base) {
        plat::PlatformOptions o;
        o.dataDir = dir;
        platform = plat::makeHeadlessPlatform(o);
        so = platform->saves().open("ads-test");
        server = std::make_unique<MakerServer>(platform->http(), base, build);
        bridge = std::make_unique<AdBridge>(*platform, so, *server);
        ads = platform->scriptedAds();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) platform->engine().step();
    }
    // Steps (letting the fake server answer) until cond holds.
    bool until(const std::function<bool()>& cond, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            step();
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool called(const std::string& c) const {
        return std::find(ads->calls.begin(), ads->calls.end(), c) != ads->calls.end();
    }
    const plat::Value& get(const char* k) const { return so->get(k); }

    std::string dir = ::testing::TempDir() + "ads-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::unique_ptr<plat::Platform> platform;
    std::shared_ptr<plat::SaveRecord> so;
    std::unique_ptr<MakerServer> server;
    std::unique_ptr<AdBridge> bridge;
    plat::ScriptedAds* ads = nullptr;
};

TEST(AdBridge, AndroidKeysSetUpBothNetworksThenLoadChecksEvery2400Frames) {
    FakeHttpServer server;
    server.route("/kvr/updata/andmob.txt", {200, "app-1,inter-1,net-2"});
    Bridge b(BuildVariant::Android, server.base());
    b.bridge->startAndroidAds(0);
    ASSERT_TRUE(b.until([&] { return b.bridge->adLoopRunning(); }));
    EXPECT_EQ(server.count("/kvr/updata/andmob.txt"), 1);
    EXPECT_EQ(b.ads->calls, (std::vector<std::string>{"net1.setKeys app-1,,inter-1,", "net2.init net-2"}));
    EXPECT_TRUE(b.get(keys::ready).isMissing()); // kept from the last run until the first check

    b.ads->net2.interstitial = true;
    b.step(2400);
    EXPECT_TRUE(b.get(keys::ready).isMissing());
    b.step(1);
    EXPECT_TRUE(looseEquals(b.get(keys::ready), 0));
    // Network 2 held one, so it is not asked to load; network 1 is.
    EXPECT_FALSE(b.called("net2.loadInterstitial net-2"));
    EXPECT_TRUE(b.called("net1.cache"));

    // A request while both networks hold one shows network 2's.
    b.ads->net1.loaded = true;
    b.so->set(keys::mgshow, 0);
    b.step();
    EXPECT_TRUE(b.called("net2.showInterstitial"));
    EXPECT_FALSE(b.called("net1.show"));
    EXPECT_TRUE(looseEquals(b.get(keys::OOo), 2));
    EXPECT_TRUE(looseEquals(b.get(keys::ready), 1));
    EXPECT_TRUE(looseEquals(b.get(keys::mgshow), 1));

    // Next network 1's; then, with none, nothing is shown and OOo is left alone.
    b.so->set(keys::OOo, 1);
    b.so->set(keys::mgshow, 0);
    b.step();
    EXPECT_TRUE(b.called("net1.show"));
    EXPECT_TRUE(looseEquals(b.get(keys::OOo), 2));
    b.so->set(keys::OOo, 1);
    b.so->set(keys::mgshow, 0);
    b.step();
    EXPECT_TRUE(looseEquals(b.get(keys::OOo), 1));
    EXPECT_TRUE(looseEquals(b.get(keys::mgshow), 1));
}

TEST(AdBridge, ALoadRefusedAtOnceSkipsTheRestOfThatFrame) {
    FakeHttpServer server;
    server.route("/kvr/updata/andmob.txt", {200, "a,b,c"});
    Bridge b(BuildVariant::Android, server.base());
    b.bridge->startAndroidAds(1);
    ASSERT_TRUE(b.until([&] { return b.bridge->adLoopRunning(); }));
    b.ads->net2.refuseLoads = true;
    b.ads->net1.loaded = true;
    b.step(2400);
    b.so->set(keys::mgshow, 0);
    b.step();
    // The pending show waits for the next frame.
    EXPECT_TRUE(looseEquals(b.get(keys::mgshow), 0));
    EXPECT_FALSE(b.called("net1.cache"));
    b.step();
    EXPECT_TRUE(b.called("net1.show"));
}

TEST(AdBridge, AFailedKeyFetchIsAskedAgainAfter3600Frames) {
    FakeHttpServer server; // no route: every request fails
    Bridge b(BuildVariant::Android, server.base());
    b.bridge->startAndroidAds(0);
    ASSERT_TRUE(b.until([&] { return server.count("/kvr/updata/andmob.txt") == 1 && b.bridge->keyCountdown() > 0; }));
    const int left = b.bridge->keyCountdown();
    EXPECT_LE(left, AdBridge::retryFrames);
    b.step(left);
    EXPECT_EQ(server.count("/kvr/updata/andmob.txt"), 1);
    server.route("/kvr/updata/andmob.txt", {200, "a,b,c"});
    ASSERT_TRUE(b.until([&] { return b.bridge->adLoopRunning(); }, 300));
    EXPECT_EQ(server.count("/kvr/updata/andmob.txt"), 2);
    // Two fields are no keys: a refused reply is a failure, nothing is set up.
    Bridge c(BuildVariant::Android, server.base());
    server.route("/kvr/updata/andmob.txt", {200, "a,b"});
    c.bridge->startAndroidAds(0);
    ASSERT_TRUE(c.until([&] { return c.bridge->keyCountdown() > 0; }));
    EXPECT_FALSE(c.bridge->adLoopRunning());
    EXPECT_TRUE(c.ads->calls.empty());
}

TEST(AdBridge, IosRewardedVideoPaysOutThroughOOo) {
    FakeHttpServer server;
    server.route("/kvr/updata/mobios.txt", {200, "rv-unit\n"});
    Bridge b(BuildVariant::IOS, server.base());
    b.bridge->startRewardedVideo();
    ASSERT_TRUE(b.until([&] { return b.bridge->adLoopRunning(); }));
    for (const char* k : {keys::mgshow, keys::ready, keys::OOo}) EXPECT_TRUE(looseEquals(b.get(k), 1)) << k;
    EXPECT_TRUE(b.called("net2.init rv-unit"));
    b.step(); // the first load check runs on the loop's first frame
    EXPECT_TRUE(b.called("net2.loadRewarded rv-unit"));
    b.ads->net2.rewarded = true;
    b.step(2401);
    EXPECT_TRUE(looseEquals(b.get(keys::ready), 0));

    b.so->set(keys::mgshow, 0);
    b.step();
    EXPECT_TRUE(b.called("net2.showRewarded"));
    EXPECT_TRUE(looseEquals(b.get(keys::OOo), 1));
    b.ads->net2.payOut();
    EXPECT_TRUE(looseEquals(b.get(keys::OOo), 0));
    EXPECT_TRUE(looseEquals(b.get(keys::ready), 1));
    b.so->set(keys::OOo, 1); // the game's poll took it
    b.ads->net2.payOut();    // a second event is not listened to
    EXPECT_TRUE(looseEquals(b.get(keys::OOo), 1));
}

TEST(AdBridge, IosWithoutTheNetworkNeverShows) {
    FakeHttpServer server;
    server.route("/kvr/updata/mobios.txt", {200, "rv"});
    Bridge b(BuildVariant::IOS, server.base());
    b.ads->net2.isSupported = false;
    b.bridge->startRewardedVideo();
    ASSERT_TRUE(b.until([&] { return looseEquals(b.get(keys::ready), 1); }));
    b.step(10);
    EXPECT_FALSE(b.bridge->adLoopRunning());
    EXPECT_TRUE(b.ads->calls.empty());
}

TEST(AdBridge, LeaderboardPostsOnlyWhenSignedIn) {
    Bridge b(BuildVariant::IOS, "");
    b.ads->board.signedIn = false;
    b.bridge->startLeaderboard();
    EXPECT_FALSE(isTrue(b.get(keys::scoreupdata)));
    EXPECT_TRUE(looseEquals(b.get(keys::scorenum), 0));
    EXPECT_EQ(b.ads->calls, (std::vector<std::string>{"board.authenticate"}));

    // Not signed in: a post is dropped, the show request starts a sign-in.
    b.so->set(keys::scoreupdata, true);
    b.so->set(keys::scorenum, 12);
    b.so->set(keys::scoreid, "EndlessFloor");
    b.so->set(keys::showleader, true);
    b.step();
    EXPECT_FALSE(isTrue(b.get(keys::scoreupdata)));
    EXPECT_FALSE(isTrue(b.get(keys::showleader)));
    EXPECT_FALSE(b.called("board.score EndlessFloor 12"));
    EXPECT_FALSE(b.called("board.show"));
    EXPECT_EQ(std::count(b.ads->calls.begin(), b.ads->calls.end(), "board.authenticate"), 2);

    // Signed in: the achievements are cleared once, then posts go through.
    b.ads->board.signIn();
    EXPECT_EQ(std::count(b.ads->calls.begin(), b.ads->calls.end(), "board.reset"), 1);
    b.so->set(keys::scoreupdata, true);
    b.so->set(keys::achieupdata, true);
    b.so->set(keys::achieid, "MonsterKiller");
    b.step();
    EXPECT_TRUE(b.called("board.score EndlessFloor 12"));
    EXPECT_TRUE(b.called("board.achievement MonsterKiller 100"));
    EXPECT_FALSE(b.called("board.show")); // only when pressed again
    b.so->set(keys::showleader, true);
    b.step();
    EXPECT_TRUE(b.called("board.show"));
}

// The host starts them once per program run, after the world, by build.
TEST(AdBridge, HostStartsThemOncePerProgramRunByBuild) {
    struct Case {
        BuildVariant build;
        const char* language;
        int adtype;
        const char* path;
        bool board;
    };
    const Case cases[] = {
        {BuildVariant::Android, "zh-CN", 1, "/kvr/updata/andmob.txt", false},
        {BuildVariant::Android, "en", 0, "/kvr/updata/andmob.txt", false},
        {BuildVariant::IOS, "zh-CN", 0, "/kvr/updata/mobios.txt", true},
        {BuildVariant::Web, "en", 0, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.build)) + " " + c.language);
        FakeHttpServer server;
        GameOptions o = fixtureOptions(c.build);
        o.language = c.language;
        o.servers.makerServer = server.base();
        GameHarness g(o);
        g.step(44);
        EXPECT_TRUE(g.platform().scriptedAds()->calls.empty());
        ASSERT_TRUE(g.startUp());
        g.save().set("rel", 0); // a world restart leaves them running
        g.step();
        ASSERT_TRUE(g.startUp());
        g.stepUntil([&] { return server.paths().size() >= 4; }, 200);
        for (const char* p : {"/kvr/updata/andmob.txt", "/kvr/updata/mobios.txt"})
            EXPECT_EQ(server.count(p), c.path && std::string(c.path) == p ? 1 : 0) << p;
        EXPECT_EQ(g.host().ads().boardPollRunning(), c.board);
        EXPECT_EQ(g.save().get("adtype"), plat::Value(c.adtype));
    }
}

} // namespace
} // namespace kvr::test
