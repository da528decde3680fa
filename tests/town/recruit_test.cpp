// Recruiting and dismissing heroes, opened in the town.
#include <gtest/gtest.h>

#include "menus/sys_confirm.h"
#include "play/gp.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

// Drives the hire and dismiss screen through its buttons on a headless game. A Recruit writes a
// party and an amount of hor into a record, continues the game from it and opens the screen. The
// tests then tap and compare the live record, read through mem(), with the stored one, read
// through saved(). Since continuing can fail, a test asserts ok before it touches the screen.
long N(const ScrambledNumber& s) { return SysFigure::ArrToNum(s); }

struct Recruit {
    explicit Recruit(long hor, int heroes = 1) {
        GameRecord r = at(newGameRecord(), 0, 1);
        r.globalinfo.hornum = SysFigure::NumEncrypt(hor);
        // Fills slots 1 and up with copies of hero 0, so heroes = 3 leaves no slot free and heroes
        // = 1 skips the loop.
        for (int k = 1; k < heroes; ++k) r.partyheroes[static_cast<std::size_t>(k)] = r.partyheroes[0];
        // Keeps the capacity in line with the party: 120 for one hero and 20 more for each further
        // one, so 160 for three.
        r.globalinfo.foodcap = SysFigure::NumEncrypt(120 + 20 * (heroes - 1));
        ok = continueSaved(g, r);
        if (!ok) return;
        open();
    }
    void open() {
        deal().getplayer.ShowGetplayerstage(*g.sparr(), *g.info(), *g.img());
        g.step(31);
    }
    GameRecord& mem() { return g.info()->sysBuildData->allinfo; }
    GameRecord saved() { return *loadPlaydata(g.save()); }
    GPDeal& deal() { return g.info()->gp->GPdeal; }
    // Counts over the whole history of plays, so a test takes the count before a tap and expects
    // one more after it.
    int sounds(const char* name) {
        int n = 0;
        for (const auto& p : g.effectPlays()) n += p.path.find(name) != std::string::npos;
        return n;
    }
    GameHarness g;
    bool ok = false;
};

TEST(Recruiting, ExactlyTheHorHiresIntoSlotOneWithFullHpAndSavesTheWholeParty) {
    Recruit w(100);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(locked(w.g));
    EXPECT_FALSE(w.g.img()->get<plat::Button>("Getplayerdismiss")->enabled());
    ASSERT_TRUE(w.deal().getplayer.willplayer[2].has_value());
    // A copy, so the comparison after the hire does not depend on what the tap does to willplayer.
    const HeroRecord candidate = *w.deal().getplayer.willplayer[2];
    ASSERT_TRUE(w.g.tap("getplayeryes2"));
    EXPECT_EQ(w.mem().partyheroes[1], candidate);
    EXPECT_EQ(N(w.mem().globalinfo.hornum), 0);
    EXPECT_EQ(N(w.mem().globalinfo.foodcap), 140);
    // Hiring also refills the food, up to the new capacity plus the bonus.
    EXPECT_EQ(N(w.mem().globalinfo.foodnum), 140 + N(w.mem().globalinfo.foodbonus));
    const HeroView& view = *w.g.info()->sysBuildData->playarr[1];
    EXPECT_EQ(N(view.herostats.curhp), N(view.herostats.maxhp));
    EXPECT_FALSE(w.g.shown("getHero2"));
    EXPECT_FALSE(w.g.shown("getplayeryes2"));
    EXPECT_TRUE(w.g.shown("GetplayerHero1"));
    // The recruit, the capacity and the price are in the save together.
    GameRecord s = w.saved();
    EXPECT_EQ(s.partyheroes[1], candidate);
    EXPECT_EQ(N(s.globalinfo.foodcap), 140);
    EXPECT_EQ(N(s.globalinfo.hornum), 0);
    ASSERT_TRUE(w.g.tap("Getplayerclose", 32));
    EXPECT_FALSE(locked(w.g));
}

TEST(Recruiting, RefusalsPriceBeforeRoom) {
    {
        // 99 is one short of the price of a hire; the block ends this game before the next one is
        // built.
        Recruit w(99, 3);
        ASSERT_TRUE(w.ok);
        const int before = w.sounds("error.mp3");
        ASSERT_TRUE(w.g.tap("getplayeryes0"));
        EXPECT_EQ(w.sounds("error.mp3"), before + 1);
        EXPECT_EQ(N(w.mem().globalinfo.hornum), 99);
    }
    Recruit w(500, 3);
    ASSERT_TRUE(w.ok);
    // 500 covers the price, so the full party is what refuses here. Comparing whole records would
    // show a change to hor, food or heroes alike.
    const GameRecord before = w.mem();
    ASSERT_TRUE(w.g.tap("getplayeryes0"));
    EXPECT_EQ(w.mem(), before); // both slots taken
    EXPECT_TRUE(w.g.shown("getHero0"));
}

TEST(Recruiting, TheSecondRecruitFillsSlotTwoAndTheRerollBringsNewCandidates) {
    Recruit w(300);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.g.tap("getplayeryes0"));
    ASSERT_TRUE(w.g.tap("getplayeryes1"));
    EXPECT_TRUE(w.mem().partyheroes[2].has_value());
    EXPECT_EQ(N(w.mem().globalinfo.foodcap), 160);
    EXPECT_FALSE(w.g.shown("getHero0"));
    ASSERT_TRUE(w.g.tap("Getplayerchange"));
    EXPECT_TRUE(w.g.shown("getHero0"));
    // 300 less 100 for each of the two hires: the reroll itself takes nothing.
    EXPECT_EQ(N(w.mem().globalinfo.hornum), 100);
}

TEST(Dismissing, SlotOneGoesAndSlotTwoMovesUpThroughTheConfirmDialog) {
    Recruit w(0, 3);
    ASSERT_TRUE(w.ok);
    const auto third = w.mem().partyheroes[2];
    const plat::Rect card = w.g.bounds("GetplayerHero1");
    w.g.touchAt(card.x + 10, card.y + 10);
    EXPECT_EQ(w.deal().getplayer.num, 1);
    ASSERT_TRUE(w.g.img()->get<plat::Button>("Getplayerdismiss")->enabled());
    ASSERT_TRUE(w.g.tap("Getplayerdismiss", 32));
    ASSERT_TRUE(w.g.shown("confirmstage"));
    // The dialog can be shown before it counts as open, so the tap on yes waits for open().
    ASSERT_TRUE(w.g.stepUntil([&] { return w.g.info()->sysConfirm->open(); }, 60));
    ASSERT_TRUE(w.g.tap("confirmyes", 32));
    EXPECT_EQ(w.mem().partyheroes[1], third);
    EXPECT_FALSE(w.mem().partyheroes[2].has_value());
    // 160 for three heroes, less the 20 of the one who left.
    EXPECT_EQ(N(w.mem().globalinfo.foodcap), 140);
    EXPECT_EQ(w.deal().getplayer.num, 0);
    EXPECT_FALSE(w.g.img()->get<plat::Button>("Getplayerdismiss")->enabled());
    EXPECT_EQ(N(w.saved().globalinfo.foodcap), 140);
}

} // namespace
} // namespace kvr::test
