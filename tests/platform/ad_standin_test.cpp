// The ad stand-in of the headless and desktop platforms: ads that load a few
// seconds after they are asked for, a break over the game that swallows
// touches and counts down, the reward at its end, and the two failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/service_backends.h"

namespace {

struct StandIn {
    explicit StandIn(plat::AdStandIn mode = plat::AdStandIn::Works) {
        plat::PlatformOptions o;
        o.dataDir = ::testing::TempDir() + "kvr-adstandin";
        platform = plat::makeHeadlessPlatform(o);
        ads = platform->scriptedAds();
        ads->standIn(platform->engine(), mode);
        // The game under the break: a quad over the whole screen that counts touches.
        game = platform->engine().createRoot({0, 0, 360, 640});
        auto q = std::make_shared<plat::Quad>(360, 640, 0x336699FF);
        q->onTouch([this](plat::TouchEvent& ev) {
            if (ev.phase == plat::TouchPhase::Began) ++gameTouches;
        });
        game->addChild(q);
        plat::setLogSink([this](const std::string& l) { logged.push_back(l); });
        plat::setLogQuiet(true);
    }
    ~StandIn() {
        plat::setLogQuiet(false);
        plat::setLogSink(nullptr);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) platform->engine().step();
    }
    void tap() {
        platform->engine().touch(plat::TouchPhase::Began, 180, 320);
        platform->engine().touch(plat::TouchPhase::Ended, 180, 320);
        step();
    }
    bool logHas(const std::string& part) const {
        for (const auto& l : logged)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::unique_ptr<plat::Platform> platform;
    plat::ScriptedAds* ads = nullptr;
    plat::RootPtr game;
    int gameTouches = 0;
    std::vector<std::string> logged;
};

constexpr int kLoad = plat::ScriptedAds::loadFrames;
constexpr int kBreak = plat::ScriptedAds::breakFrames;

TEST(AdStandIn, AnAdLoadsAFewSecondsAfterItIsAskedForAndIsNotAskedTwice) {
    EXPECT_LE(kLoad, 5 * 60);
    StandIn s;
    auto& net2 = s.ads->net2;
    EXPECT_TRUE(net2.loadRewarded("unit"));
    s.step(kLoad / 2);
    EXPECT_TRUE(net2.loadRewarded("unit")); // on its way: the clock does not start again
    s.step(kLoad - kLoad / 2 - 1);
    EXPECT_FALSE(net2.rewardedLoaded());
    s.step();
    EXPECT_TRUE(net2.rewardedLoaded());
    EXPECT_FALSE(net2.interstitialLoaded()); // each kind of ad on its own

    // Both networks cache their first interstitial as they are set up.
    StandIn t;
    t.ads->net1.setKeys("app", "", "inter", "");
    t.ads->net2.init("id");
    t.step(kLoad);
    EXPECT_TRUE(t.ads->net1.interstitialLoaded());
    EXPECT_TRUE(t.ads->net2.interstitialLoaded());
}

TEST(AdStandIn, AShownAdIsABreakOverTheGameThatSwallowsTouchesAndCountsDown) {
    StandIn s;
    auto& net2 = s.ads->net2;
    int rewards = 0;
    net2.onRewarded = [&] { ++rewards; };
    net2.loadRewarded("unit");
    s.step(kLoad);
    s.tap();
    EXPECT_EQ(s.gameTouches, 1);

    net2.showRewarded();
    EXPECT_FALSE(net2.rewardedLoaded()); // used up
    ASSERT_TRUE(s.ads->breakShowing());
    EXPECT_EQ(s.ads->breakFramesLeft(), kBreak);
    EXPECT_GE(kBreak, 3 * 60);
    const auto& roots = s.platform->engine().roots();
    ASSERT_FALSE(roots.empty());
    auto* layer = dynamic_cast<plat::Container*>(roots.back()->childByName("adbreak").get());
    ASSERT_NE(layer, nullptr);
    // The cover is the whole screen, dimmed: the game shows through it.
    auto* cover = dynamic_cast<plat::Quad*>(layer->childByName("adbreakcover").get());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->quadWidth.get(), 360);
    EXPECT_EQ(cover->quadHeight.get(), 640);
    const std::uint32_t alpha = cover->color.get() & 0xFF;
    EXPECT_GT(alpha, 0x80u);
    EXPECT_LT(alpha, 0xFFu);

    s.tap();
    EXPECT_EQ(s.gameTouches, 1); // taken by the break
    // A root made later (a restarted game world) still lies under the break.
    auto later = s.platform->engine().createRoot({0, 0, 360, 640});
    later->addChild(std::make_shared<plat::Quad>(360, 640, 0x00FF00FF));
    s.step();
    EXPECT_EQ(s.platform->engine().roots().back()->childByName("adbreak").get(), layer);
    s.platform->engine().disposeRoot(later);

    s.step(kBreak - 3);
    EXPECT_TRUE(s.ads->breakShowing());
    EXPECT_EQ(rewards, 0);
    s.step();
    EXPECT_FALSE(s.ads->breakShowing());
    EXPECT_EQ(rewards, 1); // the video paid out as its break ended
    s.tap();
    EXPECT_EQ(s.gameTouches, 2);
    // The next ad was asked for as the break ended (a frame ago, with the tap).
    s.step(kLoad - 2);
    EXPECT_FALSE(net2.rewardedLoaded());
    s.step();
    EXPECT_TRUE(net2.rewardedLoaded());
    s.step(kBreak * 2);
    EXPECT_EQ(rewards, 1);
}

TEST(AdStandIn, TheCountdownShowsTheSecondsLeft) {
    StandIn s;
    auto& net1 = s.ads->net1;
    net1.setKeys("app", "", "inter", "");
    s.step(kLoad);
    net1.showInterstitial();
    s.step();
    auto layer =
        std::dynamic_pointer_cast<plat::Container>(s.platform->engine().roots().back()->childByName("adbreak"));
    ASSERT_NE(layer, nullptr);
    // The texts are pictures of their own; the countdown's changes each second.
    auto texts = [&] {
        std::vector<plat::TexturePtr> out;
        for (const auto& c : layer->children())
            if (auto* p = dynamic_cast<plat::Picture*>(c.get())) out.push_back(p->texture());
        return out;
    };
    const auto first = texts();
    ASSERT_EQ(first.size(), 3u);
    s.step(30);
    EXPECT_EQ(texts(), first);
    s.step(60);
    const auto later = texts();
    EXPECT_EQ(later[0], first[0]); // "Advertisement"
    EXPECT_NE(later[1], first[1]);
    EXPECT_NE(later[2], first[2]);
    s.step(kBreak);
    EXPECT_FALSE(s.ads->breakShowing());
    EXPECT_TRUE(s.platform->engine().roots().back() == s.game);
}

TEST(AdStandIn, FailingToLoadRefusesEveryRequestAtOnce) {
    StandIn s(plat::AdStandIn::FailLoad);
    auto& ads = *s.ads;
    ads.net1.setKeys("app", "", "inter", "");
    ads.net2.init("id");
    EXPECT_FALSE(ads.net1.cacheInterstitial());
    EXPECT_FALSE(ads.net2.loadInterstitial("id"));
    EXPECT_FALSE(ads.net2.loadRewarded("id"));
    s.step(kLoad * 3);
    EXPECT_FALSE(ads.net1.interstitialLoaded());
    EXPECT_FALSE(ads.net2.interstitialLoaded());
    EXPECT_FALSE(ads.net2.rewardedLoaded());
    ads.net2.showInterstitial();
    EXPECT_FALSE(ads.breakShowing());
}

TEST(AdStandIn, FailingToShowShowsNothingAndPaysNothingThenLoadsAgain) {
    StandIn s(plat::AdStandIn::FailShow);
    auto& net2 = s.ads->net2;
    int rewards = 0;
    net2.onRewarded = [&] { ++rewards; };
    EXPECT_TRUE(net2.loadRewarded("unit"));
    s.step(kLoad);
    ASSERT_TRUE(net2.rewardedLoaded());
    net2.showRewarded();
    EXPECT_FALSE(s.ads->breakShowing());
    EXPECT_TRUE(s.logHas("could not be shown"));
    EXPECT_FALSE(net2.rewardedLoaded());
    s.tap();
    EXPECT_EQ(s.gameTouches, 1);
    s.step(kLoad);
    EXPECT_TRUE(net2.rewardedLoaded());
    s.step(kBreak);
    EXPECT_EQ(rewards, 0);
}

TEST(AdStandIn, OffTheNetworksAreScriptedAgain) {
    StandIn s;
    s.ads->net2.loadInterstitial("id");
    s.ads->net2.interstitial = true;
    s.ads->net2.showInterstitial();
    EXPECT_TRUE(s.ads->breakShowing());
    s.ads->standIn(s.platform->engine(), plat::AdStandIn::Off);
    EXPECT_FALSE(s.ads->breakShowing());
    EXPECT_EQ(s.platform->engine().roots().back(), s.game);
    EXPECT_TRUE(s.ads->net2.loadInterstitial("id"));
    s.step(kLoad * 2);
    EXPECT_FALSE(s.ads->net2.interstitialLoaded()); // nothing loads unless a test says so
    EXPECT_EQ(s.ads->standInMode(), plat::AdStandIn::Off);
}

TEST(AdStandIn, KelvoranAdsChoosesTheMode) {
    struct Case {
        const char* value; // nullptr: unset
        plat::AdStandIn mode;
    };
    const Case cases[] = {
        {nullptr, plat::AdStandIn::Works},        {"", plat::AdStandIn::Works},
        {"fail-load", plat::AdStandIn::FailLoad}, {"fail-show", plat::AdStandIn::FailShow},
        {"sometimes", plat::AdStandIn::Works},    {"FAIL-LOAD", plat::AdStandIn::Works},
    };
    const char* had = std::getenv("KELVORAN_ADS");
    const std::string saved = had ? had : "";
    plat::setLogSink([](const std::string&) {});
    plat::setLogQuiet(true);
    for (const auto& c : cases) {
        if (c.value) ::setenv("KELVORAN_ADS", c.value, 1);
        else ::unsetenv("KELVORAN_ADS");
        EXPECT_EQ(plat::adStandInFromEnvironment(), c.mode) << (c.value ? c.value : "(unset)");
    }
    plat::setLogQuiet(false);
    plat::setLogSink(nullptr);
    if (had) ::setenv("KELVORAN_ADS", saved.c_str(), 1);
    else ::unsetenv("KELVORAN_ADS");
}

} // namespace
