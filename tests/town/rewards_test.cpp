// The reward box, the offers screen and the gift code, on the real screens.
#include <gtest/gtest.h>

#include "platform/random.h"
#include "platform/services.h"
#include "play/gp.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/game_harness.h"

namespace kvr::test {
namespace {

// A started game with 100 gold in memory and in the save.
struct Rewards {
    // Sets the same record in memory and in the save after the start, so that a test can tell
    // which of the two a reward reached first. The build and the server address go into the
    // options because the game is made from them.
    explicit Rewards(BuildVariant build = BuildVariant::Android, const std::string& server = "") {
        GameOptions o;
        o.build = build;
        o.servers.makerServer = server;
        g = std::make_unique<GameHarness>(o);
        started = g->startUp();
        GameRecord r = BuildHero(HeroRoll{});
        r.globalinfo.goldnum = SysFigure::NumEncrypt(100);
        data().allinfo = r;
        storePlaydata(g->save(), r);
    }
    SysBuildData& data() { return *g->info()->sysBuildData; }
    GP& gp() { return *g->info()->gp; }
    long memoryGold() { return SysFigure::ArrToNum(data().allinfo.globalinfo.goldnum); }
    // -1 stands for a save that does not load, so it cannot pass for one of the amounts the tests
    // expect.
    long savedGold() {
        auto r = loadPlaydata(g->save());
        return r ? SysFigure::ArrToNum(r->globalinfo.goldnum) : -1;
    }
    // Opens the box with these draws first (the particles draw from the game's source).
    void box(int type, const std::vector<double>& draws = {}) {
        withDraws(draws, [&] { gp().GPneigou.showbox.showbox(*g->sparr(), *g->info(), *g->img(), type); });
    }
    // Lends the game a scripted source while fn runs and then puts its own back. The scripted
    // source lives on this stack frame, so the pointer must be restored before returning. Draws
    // made in later frames come from the game's own source again, so only what fn draws directly
    // is fixed.
    void withDraws(const std::vector<double>& draws, const std::function<void()>& fn) {
        plat::ScriptedRandom scripted;
        for (double d : draws) scripted.push(d);
        plat::Random* own = g->info()->random;
        g->info()->random = &scripted;
        fn();
        g->info()->random = own;
    }
    // Looks through all plays so far for a path that contains the text, so true does not tell when
    // the sound was played.
    bool played(const std::string& path) {
        for (const auto& p : g->effectPlays())
            if (p.path.find(path) != std::string::npos) return true;
        return false;
    }
    std::unique_ptr<GameHarness> g;
    bool started = false;
};

TEST(RewardBox, AdRewardIsSavedOnArrivalAndTakenWhenTheCoinLands) {
    Rewards w;
    ASSERT_TRUE(w.started);
    GameHarness& g = *w.g;
    // The draw is scaled by 20, rounded and raised by 10: 0.5 gives 10 + 10 = 20.
    w.box(0, {0.5}); // round(10) + 10
    EXPECT_TRUE(w.gp().GPdeal.moveboolean);
    EXPECT_FALSE(g.img()->get<plat::Button>("getgold")->enabled());
    EXPECT_EQ(g.picture("getgoldbuttonup"), "button028");
    EXPECT_EQ(g.picture("getboxtip"), "rtext124");
    EXPECT_EQ(g.picture("getboxbuttonup"), "block107");
    EXPECT_FALSE(g.shown("boxclose"));
    EXPECT_EQ(w.gp().GPneigou.showbox.amount(), 20);
    EXPECT_EQ(w.savedGold(), 100);
    // A tap can find the chest while it is still dropping, so the picture decides: block133, the
    // opened chest, must not show yet.
    EXPECT_FALSE(g.tap("getbox", 1) && g.picture("getboxbuttonup") == "block133"); // still dropping in

    // After the drop the save is ahead of memory: 120 against 100. Memory follows when the coin
    // lands.
    g.step(31);
    EXPECT_EQ(w.savedGold(), 120);
    EXPECT_EQ(w.memoryGold(), 100);
    EXPECT_EQ(g.picture("getboxtip"), "rtext098");
    EXPECT_EQ(g.picture("getboxbuttonup"), "block106");
    EXPECT_FALSE(g.shown("boxclose")); // no way out before the chest is opened

    // Taken before the chest opens, to show that the landing coin raises the gold in memory but
    // leaves the HUD counter where it was.
    const long hudGold = w.gp().nowgold;
    ASSERT_TRUE(g.tap("getbox"));
    EXPECT_EQ(g.picture("getboxbuttonup"), "block133");
    EXPECT_TRUE(g.shown("boxclose"));
    EXPECT_TRUE(w.played("unlock.mp3"));
    g.step(40);
    EXPECT_EQ(w.memoryGold(), 120);
    EXPECT_EQ(w.gp().nowgold, hudGold); // 20 rolls in the HUD loop
    EXPECT_TRUE(w.played("get.mp3"));

    ASSERT_TRUE(g.tap("getbox")); // a second tap does nothing
    EXPECT_EQ(w.memoryGold(), 120);
    ASSERT_TRUE(g.tap("boxclose", 32));
    EXPECT_FALSE(g.shown("getboxstage"));
    EXPECT_FALSE(w.gp().GPdeal.moveboolean);
    EXPECT_EQ(w.savedGold(), 120);
}

TEST(RewardBox, AmountsByBuildAndType) {
    struct Case {
        BuildVariant build;
        int type;
        double draw;
        int amount;
    };
    // The Android draws sit at the ends and around a rounding step: 0.026 * 20 = 0.52 rounds to 1
    // and gives 11, while 0.024 * 20 = 0.48 rounds to 0 and gives 10. 0.999 rounds up to 20 and
    // gives 30. For 0.7 the Android sum would be 24, so 25 shows that iOS has its own. Type 1
    // gives 600 whatever the draw.
    const Case cases[] = {
        {BuildVariant::Android, 0, 0.0, 10},   {BuildVariant::Android, 0, 0.999, 30},
        {BuildVariant::Android, 0, 0.026, 11}, {BuildVariant::Android, 0, 0.024, 10},
        {BuildVariant::IOS, 0, 0.7, 25},       {BuildVariant::Android, 1, 0.7, 600},
    };
    Rewards w;
    ASSERT_TRUE(w.started);
    for (const Case& c : cases) {
        // One game serves all the cases: the build is read from info as the box opens, and the
        // amount is settled by then, so no frames are stepped.
        w.g->info()->build = c.build;
        w.box(c.type, {c.draw});
        EXPECT_EQ(w.gp().GPneigou.showbox.amount(), c.amount) << c.draw;
    }
}

TEST(RewardBox, ASixHundredGiftJumpsTheHudCounter) {
    Rewards w;
    ASSERT_TRUE(w.started);
    // Raises the gold in the save alone; memory still holds 100 until the coin lands.
    writeSavedGlobal(w.g->save(), 0, numberValue(SysFigure::NumEncrypt(700))); // the caller's grant
    w.box(1);
    // Type 1 starts with the tip and button that an ad reward gets only once the box has arrived.
    EXPECT_EQ(w.g->picture("getboxtip"), "rtext098");
    EXPECT_EQ(w.g->picture("getboxbuttonup"), "block106");
    w.g->step(31);
    EXPECT_EQ(w.savedGold(), 700); // type 1 writes nothing itself
    ASSERT_TRUE(w.g->tap("getbox", 40));
    EXPECT_EQ(w.memoryGold(), 700);
    // The counter is already at the full 700 here, whereas after a reward of 20 it still stood at
    // its old value.
    EXPECT_EQ(w.gp().nowgold, 700);
}

TEST(RewardBox, AFinishedAdOpensTheBoxWhileThePlayScreenShows) {
    for (BuildVariant b : {BuildVariant::Android, BuildVariant::IOS, BuildVariant::Web}) {
        Rewards w(b);
        ASSERT_TRUE(w.started);
        // 2 is the value that opens the box. Taking the report turns it into 1, so the same ad is
        // not taken again in the next frame.
        w.g->save().set("OOo", 2);
        w.g->step(3);
        EXPECT_FALSE(w.g->shown("getboxstage")); // the start menu shows: the report waits
        (*w.g->sparr())["totgamestage"]->visible = true;
        w.g->step();
        // The web build ignores the value: no box opens and the 2 stays.
        const bool ads = b != BuildVariant::Web;
        EXPECT_EQ(w.g->shown("getboxstage"), ads);
        EXPECT_TRUE(looseEquals(w.g->save().get("OOo"), ads ? 1 : 2));
    }
}

TEST(OffersScreen, TipAtTheFirstFourOpeningsAndYesAsksForTheAd) {
    Rewards w(BuildVariant::IOS);
    ASSERT_TRUE(w.started);
    GameHarness& g = *w.g;
    (*g.sparr())["totgamestage"]->visible = true;
    GPNeiGou& n = w.gp().GPneigou;
    for (int i = 1; i <= 5; ++i) {
        n.showneigou(*g.sparr(), *g.info(), *g.img());
        EXPECT_TRUE(w.gp().GPdeal.moveboolean);
        EXPECT_EQ(g.picture("neigouthingbg0"), "image167");
        EXPECT_EQ(g.picture("neigouinfo"), "rtext163");
        g.step(31);
        // The count in the save goes 1, 2, 3, 4 and stays at 4 on the fifth opening. It is read
        // after the opening frames have run.
        EXPECT_EQ(g.save().get("neigoutip").number(), std::min(i, 4)) << i;
        ASSERT_TRUE(g.tap("neigouclose", 32));
        EXPECT_FALSE(g.shown("neigoustage"));
        EXPECT_FALSE(w.gp().GPdeal.moveboolean);
    }
    // A sixth opening, left through yes instead of close. The request is checked in the save,
    // where mgshow must be 0.
    n.showneigou(*g.sparr(), *g.info(), *g.img());
    g.step(31);
    ASSERT_TRUE(g.tap("neigouyes", 32));
    EXPECT_TRUE(looseEquals(g.save().get("mgshow"), 0));
    EXPECT_FALSE(g.shown("neigoustage"));
}

struct Gift : Rewards {
    explicit Gift(FakeHttpServer& s) : Rewards(BuildVariant::Android, s.base()) {}
    std::vector<double> digits = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    void open() {
        gp().GPdeal.moveboolean = true; // the settings dialog set it
        withDraws(digits, [&] { gp().GPneigou.showkey.showkey(*g->sparr(), *g->info(), *g->img()); });
        g->step(31);
    }
    // Built from the code as it stands, so it is valid after open() and changes when a digit is
    // touched.
    std::string path() { return "/kvr/gift/gift.asp?id=" + gp().GPneigou.showkey.code(); }
};

TEST(GiftCode, DigitsOneToNineChangedByTouch) {
    FakeHttpServer server;
    Gift w(server);
    ASSERT_TRUE(w.started);
    w.digits = {0.0, 0.999, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    w.open();
    // A reference to the dialog's own digits, so the checks below see each tap without fetching
    // them again.
    const auto& d = w.gp().GPneigou.showkey.digits();
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 9);
    EXPECT_EQ(w.g->picture("key1"), "item009");
    ASSERT_TRUE(w.g->tap("key1"));
    // A touch adds one, and 9 goes round to 1: there is no 0.
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(w.g->picture("key1"), "item001");
    ASSERT_TRUE(w.g->tap("key0"));
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(w.gp().GPneigou.showkey.code(), "21555555");
    ASSERT_TRUE(w.g->tap("keyclose", 32));
    EXPECT_FALSE(w.g->shown("keystage"));
    EXPECT_FALSE(w.gp().GPdeal.moveboolean);
}

TEST(GiftCode, OnlyTheExactGIsAcceptedAndGrantsOncePerOpening) {
    FakeHttpServer server;
    Gift w(server);
    ASSERT_TRUE(w.started);
    GameHarness& g = *w.g;
    w.open();
    // Refusals keep the dialog open.
    for (const char* body : {"G\n", "g", "no"}) {
        server.route(w.path(), {200, body});
        // The path is the same for each body, so the requests are told apart by how far the count
        // has risen.
        const int before = server.count(w.path());
        ASSERT_TRUE(g.tap("keyyes"));
        ASSERT_TRUE(g.stepUntil([&] { return server.count(w.path()) == before + 1; }, 600));
        // The count shows that the request reached the server, not that the reply came back. These
        // frames give the game time to handle it.
        g.step(10);
        EXPECT_TRUE(g.shown("keystage")) << body;
        EXPECT_EQ(w.savedGold(), 100) << body;
    }
    EXPECT_TRUE(w.played("error.mp3"));
    // Two sends, both accepted: one grant.
    server.route(w.path(), {200, "G"});
    // The second tap comes before the dialog has closed, so two accepted replies can be under way.
    ASSERT_TRUE(g.tap("keyyes"));
    ASSERT_TRUE(g.tap("keyyes"));
    ASSERT_TRUE(g.stepUntil([&] { return w.g->shown("getboxstage"); }, 600));
    // Leaves time for the second reply too. One grant makes 100 + 600 = 700; a second would make
    // 1300.
    g.step(20);
    EXPECT_EQ(w.savedGold(), 700);
    EXPECT_FALSE(g.shown("keystage"));
    EXPECT_EQ(w.gp().GPneigou.showbox.amount(), 600);
    EXPECT_TRUE(w.gp().GPdeal.moveboolean); // the box releases it
}

TEST(GiftCode, AReplyAfterTheDialogClosedGrantsNothing) {
    FakeHttpServer server;
    Gift w(server);
    ASSERT_TRUE(w.started);
    w.open();
    server.route(w.path(), {200, "G"});
    // Sent and closed in the same frame; the reply comes after.
    for (const char* b : {"keyyes", "keyclose"}) {
        // Touches are put in by hand because a tap steps frames of its own. The engine delivers
        // these at the next frame, so yes and close fall together.
        const plat::Rect r = w.g->bounds(b);
        for (auto phase : {plat::TouchPhase::Began, plat::TouchPhase::Ended})
            w.g->engine().touch(phase, r.x + r.width / 2, r.y + r.height / 2);
    }
    w.g->step();
    EXPECT_EQ(server.count(w.path()), 0);
    // Waits for the request to arrive, then runs 40 more frames so that a late G would have shown
    // its effect.
    w.g->stepUntil([&] { return server.count(w.path()) == 1; }, 600);
    w.g->step(40);
    EXPECT_EQ(w.savedGold(), 100);
    EXPECT_FALSE(w.g->shown("getboxstage"));
    EXPECT_FALSE(w.gp().GPdeal.moveboolean);
}

} // namespace
} // namespace kvr::test
