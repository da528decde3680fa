// The ad stand-in through the whole game: a saved game continued into the
// town through the real level entry, the ad keys from a fake maker's server,
// the HUD's get-gold button, the offers screen, the ad break and the reward
// box, in the Android and iOS builds, and both failures of the stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/service_backends.h"
#include "play/gp.h"
#include "registry/save_keys.h"
#include "state/sys_figure.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

constexpr int kCheck = 2400; // the host's frames between load checks

struct AdGame {
    AdGame(BuildVariant build, plat::AdStandIn mode) {
        if (build == BuildVariant::Android) server.route("/kvr/updata/andmob.txt", {200, "app-1,inter-1,net-2"});
        else server.route("/kvr/updata/mobios.txt", {200, "rv-unit"});
        GameOptions o;
        o.build = build;
        o.servers.makerServer = server.base();
        g = std::make_unique<GameHarness>(o);
        ads = g->platform().scriptedAds();
        ads->standIn(g->engine(), mode);
        GameRecord r = at(newGameRecord(), 0, 1);
        r.globalinfo.goldnum = enc(100);
        entered = continueSaved(*g, r);
        // The keys come over a socket: give the fake server its moments.
        for (int i = 0; i < 600 && !g->host().ads().adLoopRunning(); ++i) {
            g->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    GP& gp() { return *g->info()->gp; }
    bool ready() { return looseEquals(g->save().get(keys::ready), 0); }
    const plat::Value& key(const char* k) { return g->save().get(k); }
    bool enabled(const std::string& button) {
        auto b = g->img()->get<plat::Button>(button);
        return b && b->enabled();
    }
    long savedGold() { return num(savedGame(*g).globalinfo.goldnum); }
    long memoryGold() { return num(gameData(*g).allinfo.globalinfo.goldnum); }
    bool called(const std::string& c) const {
        return std::find(ads->calls.begin(), ads->calls.end(), c) != ads->calls.end();
    }
    // Frames until the cond holds, or -1.
    int until(const std::function<bool()>& cond, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            g->step();
            if (cond()) return i;
        }
        return -1;
    }

    FakeHttpServer server;
    std::unique_ptr<GameHarness> g;
    plat::ScriptedAds* ads = nullptr;
    bool entered = false;
};

TEST(AdStandInGame, AndroidGetGoldFromPressToClose) {
    AdGame a(BuildVariant::Android, plat::AdStandIn::Works);
    ASSERT_TRUE(a.entered);
    ASSERT_TRUE(a.g->host().ads().adLoopRunning());
    GameHarness& g = *a.g;
    EXPECT_FALSE(a.enabled("getgold")); // no ad yet
    // Both networks cached an ad as they were set up: the first load check finds one.
    ASSERT_GT(a.until([&] { return a.ready(); }, kCheck + 10), 0);
    g.step();
    EXPECT_TRUE(a.enabled("getgold"));
    EXPECT_EQ(g.picture("getgoldbuttonup"), "button082");

    const double place = (*g.sparr())["getboxstage"]->y;
    const int opened = played(g, "open.mp3");
    ASSERT_TRUE(g.tap("getgold", 1));
    // The press opens the box; the host shows network 2's interstitial and
    // reports it, and the hand-over opens the box a second time.
    ASSERT_GT(a.until([&] { return a.ads->breakShowing(); }, 5), 0);
    EXPECT_TRUE(a.called("net2.showInterstitial"));
    EXPECT_FALSE(a.called("net1.show"));
    g.step(2);
    EXPECT_EQ(played(g, "open.mp3") - opened, 2);
    EXPECT_TRUE(looseEquals(a.key(keys::OOo), 1)); // taken
    EXPECT_TRUE(looseEquals(a.key(keys::ready), 1));
    EXPECT_TRUE(g.shown("getboxstage"));
    EXPECT_TRUE(locked(g));

    // The box has dropped in under the break, whose cover takes the tap.
    g.step(40);
    ASSERT_TRUE(a.ads->breakShowing());
    shoot(g, "ad-break.png");
    EXPECT_EQ(g.picture("getboxbuttonup"), "block106");
    g.tap("getbox");
    EXPECT_EQ(g.picture("getboxbuttonup"), "block106");
    ASSERT_GT(a.until([&] { return !a.ads->breakShowing(); }, plat::ScriptedAds::breakFrames), 0);

    ASSERT_TRUE(g.tap("getbox"));
    EXPECT_EQ(g.picture("getboxbuttonup"), "block133");
    g.step(40);
    ASSERT_TRUE(g.tap("boxclose", 35));
    EXPECT_FALSE(g.shown("getboxstage"));
    EXPECT_FALSE(locked(g));
    // One grant of 10 to 30 for one press, in the save and in memory.
    const long granted = a.savedGold() - 100;
    EXPECT_GE(granted, 10);
    EXPECT_LE(granted, 30);
    EXPECT_EQ(granted, a.gp().GPneigou.showbox.amount());
    EXPECT_EQ(a.memoryGold(), a.savedGold());
    EXPECT_EQ((*g.sparr())["getboxstage"]->y.get(), place);

    // The next ad: network 1 still holds one, so the next check finds it.
    EXPECT_FALSE(a.enabled("getgold"));
    ASSERT_GT(a.until([&] { return a.ready(); }, kCheck + 10), 0);
    g.step();
    EXPECT_TRUE(a.enabled("getgold"));
}

TEST(AdStandInGame, IosRewardedVideoPaysTwentyFiveWhenItsBreakEnds) {
    AdGame a(BuildVariant::IOS, plat::AdStandIn::Works);
    ASSERT_TRUE(a.entered);
    GameHarness& g = *a.g;
    // The first check asks for a video; the one after finds it loaded.
    ASSERT_GT(a.until([&] { return a.ready(); }, kCheck + 10), 0);
    g.step();
    ASSERT_TRUE(g.tap("getgold", 35));
    ASSERT_TRUE(g.shown("neigoustage"));
    EXPECT_TRUE(a.enabled("neigouyes"));
    ASSERT_TRUE(g.tap("neigouyes", 2));
    EXPECT_TRUE(a.ads->breakShowing());
    EXPECT_TRUE(looseEquals(a.key(keys::OOo), 1));
    EXPECT_TRUE(looseEquals(a.key(keys::ready), 1));
    g.step(plat::ScriptedAds::breakFrames - 10);
    EXPECT_FALSE(g.shown("getboxstage")); // no reward before the video has played
    ASSERT_GT(a.until([&] { return g.shown("getboxstage"); }, 20), 0);
    EXPECT_FALSE(a.ads->breakShowing());
    EXPECT_TRUE(looseEquals(a.key(keys::OOo), 1)); // taken by the hand-over
    g.step(35);
    ASSERT_TRUE(g.tap("getbox", 40));
    ASSERT_TRUE(g.tap("boxclose", 35));
    EXPECT_EQ(a.savedGold(), 125);
    EXPECT_FALSE(locked(g));
}

TEST(AdStandInGame, NoAdLoadsTheGetGoldButtonAndTheYesButtonStayOff) {
    for (BuildVariant build : {BuildVariant::Android, BuildVariant::IOS}) {
        SCOPED_TRACE(static_cast<int>(build));
        AdGame a(build, plat::AdStandIn::FailLoad);
        ASSERT_TRUE(a.entered);
        GameHarness& g = *a.g;
        EXPECT_EQ(a.until([&] { return a.ready(); }, 2 * kCheck + 10), -1);
        EXPECT_FALSE(a.ads->net2.interstitialLoaded() || a.ads->net2.rewardedLoaded());
        if (build == BuildVariant::Android) {
            EXPECT_TRUE(a.called("net2.loadInterstitial net-2"));
            EXPECT_FALSE(a.called("net1.cache")); // a refused load ends that frame's checks
            EXPECT_FALSE(a.enabled("getgold"));
            g.tap("getgold", 35);
            EXPECT_FALSE(g.shown("getboxstage"));
        } else {
            EXPECT_TRUE(a.called("net2.loadRewarded rv-unit"));
            ASSERT_TRUE(g.tap("getgold", 35)); // the offers screen opens, its yes stays off
            ASSERT_TRUE(g.shown("neigoustage"));
            EXPECT_FALSE(a.enabled("neigouyes"));
            g.tap("neigouyes", 35);
        }
        EXPECT_FALSE(looseEquals(a.key(keys::mgshow), 0)); // nothing was asked for
        g.step(60);
        EXPECT_FALSE(a.ads->breakShowing());
        EXPECT_FALSE(g.shown("getboxstage"));
        EXPECT_EQ(a.savedGold(), 100);
    }
}

TEST(AdStandInGame, AnAdThatFailsToShowPaysNothingOnIosAndTheNextOneLoads) {
    AdGame a(BuildVariant::IOS, plat::AdStandIn::FailShow);
    ASSERT_TRUE(a.entered);
    GameHarness& g = *a.g;
    ASSERT_GT(a.until([&] { return a.ready(); }, kCheck + 10), 0);
    g.step();
    ASSERT_TRUE(g.tap("getgold", 35));
    ASSERT_TRUE(g.tap("neigouyes", 2));
    EXPECT_TRUE(a.called("net2.showRewarded"));
    EXPECT_FALSE(a.ads->breakShowing());
    // The host was not told of a reward: OOo stays 1 and no box follows.
    g.step(plat::ScriptedAds::breakFrames + 60);
    EXPECT_TRUE(looseEquals(a.key(keys::OOo), 1));
    EXPECT_FALSE(g.shown("getboxstage"));
    EXPECT_FALSE(locked(g));
    EXPECT_EQ(a.savedGold(), 100);
    // The network asked for the next video; the next check finds it.
    ASSERT_GT(a.until([&] { return a.ready(); }, kCheck + 10), 0);
}

TEST(AdStandInGame, AnInterstitialThatFailsToShowStillEndsInOneGrantOnAndroid) {
    // The host cannot tell a shown interstitial from one that failed: it
    // reports it as shown, and the box opens twice for one grant.
    AdGame a(BuildVariant::Android, plat::AdStandIn::FailShow);
    ASSERT_TRUE(a.entered);
    GameHarness& g = *a.g;
    ASSERT_GT(a.until([&] { return a.ready(); }, kCheck + 10), 0);
    g.step();
    const int opened = played(g, "open.mp3");
    ASSERT_TRUE(g.tap("getgold", 3));
    EXPECT_FALSE(a.ads->breakShowing());
    EXPECT_EQ(played(g, "open.mp3") - opened, 2);
    g.step(35);
    ASSERT_TRUE(g.tap("getbox", 40));
    ASSERT_TRUE(g.tap("boxclose", 35));
    const long granted = a.savedGold() - 100;
    EXPECT_GE(granted, 10);
    EXPECT_LE(granted, 30);
    EXPECT_FALSE(locked(g));
}

} // namespace
} // namespace kvr::test
