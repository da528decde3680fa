// Training and the delivery quest, opened in the town.
#include <gtest/gtest.h>

#include "platform/random.h"
#include "play/gp.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

// Tests hero training and the delivery quest, both on a game continued from a prepared record. The
// setup function given to Town edits that record before it is stored, so memory and save agree at
// the start. The tests then open a screen, step its opening frames, tap, and compare mem() with
// saved(). The two differ in when they save: training writes as its screen closes, a delivery at
// once.
long N(const ScrambledNumber& s) { return SysFigure::ArrToNum(s); }

struct Town {
    explicit Town(const std::function<void(GameRecord&)>& setup = {}) {
        GameRecord r = at(newGameRecord(), 0, 1);
        if (setup) setup(r);
        ok = continueSaved(g, r);
    }
    GameRecord& mem() { return g.info()->sysBuildData->allinfo; }
    GameRecord saved() { return *loadPlaydata(g.save()); }
    GPDeal& deal() { return g.info()->gp->GPdeal; }
    // Counts over all plays so far, so a refusal is seen as one more than before the tap.
    int errors() {
        int n = 0;
        for (const auto& p : g.effectPlays()) n += p.path.find("error.mp3") != std::string::npos;
        return n;
    }
    GameHarness g;
    bool ok = false;
};

TEST(Training, CostTable) {
    // Hor for the step up from each level, starting with level 1 at index 0. There are 23 entries
    // because 24 is the highest level.
    const long expected[] = {14,  20,  27,   37,   50,   68,   93,   127,  173,  235,  320,  435,
                             592, 805, 1095, 1490, 2026, 2756, 3748, 5098, 6933, 9429, 12824};
    for (long level = 1; level <= 23; ++level) EXPECT_EQ(GPUpgrade::cost(level), expected[level - 1]) << level;
}

TEST(Training, ExactlyTheCostTrainsRefillsAndSavesOnClose) {
    // 14 is cost(1), so this is just enough for one step: unlike the bag seller, training accepts
    // the exact price.
    Town w([](GameRecord& r) { r.globalinfo.hornum = SysFigure::NumEncrypt(14); });
    ASSERT_TRUE(w.ok);
    HeroView& view = *w.g.info()->sysBuildData->playarr[0];
    const long maxhp = N(view.herostats.maxhp);
    // Wounds the hero, so that the refill shows apart from the 8 points the step adds to the
    // maximum.
    view.herostats.curhp = SysFigure::NumEncrypt(1);
    w.deal().upgrade.ShowUpgrade(*w.g.sparr(), *w.g.info(), *w.g.img());
    EXPECT_TRUE(locked(w.g));
    w.g.step(31);
    // image072 marks a level reached and image082 one still to come. At level 1 only the first
    // picture, a0, is marked; at level 2 a1 is too.
    EXPECT_EQ(w.g.picture("upgardebg0a0"), "image072");
    EXPECT_EQ(w.g.picture("upgardebg0a1"), "image082");
    ASSERT_TRUE(w.g.tap("upgardeyes0"));
    EXPECT_EQ(N(w.mem().globalinfo.hornum), 0);
    EXPECT_EQ(N(w.mem().partyheroes[0]->statlevels[0]), 2);
    EXPECT_EQ(N(view.herostats.maxhp), maxhp + 8);
    EXPECT_EQ(N(view.herostats.curhp), maxhp + 8);
    EXPECT_EQ(w.g.picture("upgardebg0a1"), "image072");
    EXPECT_EQ(N(w.saved().partyheroes[0]->statlevels[0]), 1); // saved as the screen closes

    // Too little hor for the next step (20).
    const int before = w.errors();
    ASSERT_TRUE(w.g.tap("upgardeyes0"));
    EXPECT_EQ(w.errors(), before + 1);
    EXPECT_EQ(N(w.mem().partyheroes[0]->statlevels[0]), 2);
    // The cap comes before the price.
    w.mem().partyheroes[0]->statlevels[3] = SysFigure::NumEncrypt(24);
    // More than any step costs, so the cap alone can refuse. That no hor is taken shows that the
    // refusal comes before payment.
    w.mem().globalinfo.hornum = SysFigure::NumEncrypt(1000000);
    ASSERT_TRUE(w.g.tap("upgardeyes3"));
    EXPECT_EQ(N(w.mem().partyheroes[0]->statlevels[3]), 24);
    EXPECT_EQ(N(w.mem().globalinfo.hornum), 1000000);

    ASSERT_TRUE(w.g.tap("upgradeclose", 32));
    EXPECT_FALSE(locked(w.g));
    EXPECT_EQ(N(w.saved().partyheroes[0]->statlevels[0]), 2);
}

TEST(Training, SelectingAnotherHeroShowsItsOwnLevels) {
    Town w([](GameRecord& r) {
        r.partyheroes[1] = r.partyheroes[0];
        // The two heroes now differ in this one stat, 1 against 5, which is how the test knows
        // whose levels are shown.
        r.partyheroes[1]->statlevels[1] = SysFigure::NumEncrypt(5);
        r.globalinfo.starthp.resize(3);
        r.globalinfo.startmp.resize(3);
    });
    ASSERT_TRUE(w.ok);
    w.deal().upgrade.ShowUpgrade(*w.g.sparr(), *w.g.info(), *w.g.img());
    w.g.step(31);
    // Hero 0 is shown first. His level 1 leaves the fifth picture, a4, unmarked.
    EXPECT_EQ(w.g.picture("upgardebg1a4"), "image082");
    ASSERT_TRUE(w.g.shown("upgradeHero1"));
    const plat::Rect card = w.g.bounds("upgradeHero1");
    w.g.touchAt(card.x + 10, card.y + 10);
    EXPECT_EQ(w.deal().upgrade.num, 1);
    // Level 5 marks a0 to a4 and leaves a5 open.
    EXPECT_EQ(w.g.picture("upgardebg1a4"), "image072");
    EXPECT_EQ(w.g.picture("upgardebg1a5"), "image082");
}

TEST(Delivery, RewardIsPriceTimesCountOverTen) {
    // A reward of 1, the value for which a rolled request is thrown away in the next test.
    EXPECT_EQ(GPZnpc::reward({{11, 5}}), 1);
    EXPECT_EQ(GPZnpc::reward({{19, 6}}), 21);
}

TEST(Delivery, RollsKindsThenCountsAndNeverOffersARewardOfOne) {
    Town w;
    ASSERT_TRUE(w.ok);
    plat::ScriptedRandom r;
    // 1 kind of 11, 5 of them: reward 1, thrown away; then 2 kinds: 11, 11 again (drawn anew), 19; counts 6, 1.
    r.push({0.0, 0.0, 0.8});
    // The second 0.0 repeats kind 11 and is drawn again without using up a place. 8.0 / 13 gives
    // 11 + 8 = 19. The counts follow once all kinds are known: 0.999 gives 6 and 0.0 gives 1.
    r.push({0.5, 0.0, 0.0, 8.0 / 13, 0.999, 0.0});
    Sysinfo& info = *w.g.info();
    plat::Random* own = info.random;
    info.random = &r;
    GPZnpc& q = w.deal().znpc;
    q.setZnpc(*w.g.sparr(), info, *w.g.img(), true);
    // Put back before the checks, because r goes out of scope with this test while the game still
    // holds the pointer.
    info.random = own;
    // No draw is left over, which pins the number of draws as well as their results.
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(q.missionthing.size(), 2u);
    EXPECT_EQ(q.missionthing[0], (GPZnpc::Wanted{11, 6}));
    EXPECT_EQ(q.missionthing[1], (GPZnpc::Wanted{19, 1}));
    EXPECT_EQ(q.price, 4);
    EXPECT_EQ(q.price, GPZnpc::reward(q.missionthing));
    EXPECT_TRUE(w.g.exists("ZnpcThing1"));
}

TEST(Delivery, OneStackMustHoldTheWholeCountAndTheRewardIsSavedWithTheItems) {
    Town w([](GameRecord& r) {
        r.bagslots.assign(10, std::nullopt);
        r.bagslots[0] = ConsumableItem{12, SysFigure::NumEncrypt(2)};
        r.bagslots[1] = ConsumableItem{12, SysFigure::NumEncrypt(2)};
        r.bagslots[2] = ConsumableItem{19, SysFigure::NumEncrypt(6)};
        // Nearly empty, so that the refill after the delivery is plain to see.
        r.globalinfo.foodnum = SysFigure::NumEncrypt(3);
    });
    ASSERT_TRUE(w.ok);
    GPZnpc& q = w.deal().znpc;
    // Set before the opening, which keeps a request it finds and rolls one only when there is
    // none. The price is set along with it, since it is stored apart from the items.
    q.missionthing = {{12, 3}, {19, 6}};
    q.price = GPZnpc::reward(q.missionthing);
    w.deal().znpc.ShowZnpc(*w.g.sparr(), *w.g.info(), *w.g.img());
    w.g.step(31);
    // Kinds start at 11, so kind 19 has its picture name at index 8.
    EXPECT_EQ(w.g.picture("znpcthing1"), std::string(kvr::thingarr[19 - 11]));
    const int before = w.errors();
    ASSERT_TRUE(w.g.tap("znpcyes"));
    EXPECT_EQ(w.errors(), before + 1); // two stacks of 2 are not 3
    EXPECT_TRUE(w.g.shown("Znpcstage"));

    // Now slot 1 alone holds the 3 that are asked for, while slot 0 stays at 2 and must be passed
    // over.
    w.mem().bagslots[1] = ConsumableItem{12, SysFigure::NumEncrypt(3)};
    // Read before the tap, because the delivery raises the bonus.
    const long cap = N(w.mem().globalinfo.foodcap), bonus = N(w.mem().globalinfo.foodbonus);
    ASSERT_TRUE(w.g.tap("znpcyes"));
    // Saved at once, items and reward together.
    GameRecord s = w.saved();
    EXPECT_EQ(N(s.globalinfo.foodbonus), bonus + q.price);
    // The food is filled to the capacity plus the bonus as already raised, not to the old limit.
    EXPECT_EQ(N(s.globalinfo.foodnum), cap + bonus + q.price);
    EXPECT_TRUE(s.bagslots[0].has_value()); // the first stack that holds 3
    EXPECT_FALSE(s.bagslots[1].has_value());
    EXPECT_FALSE(s.bagslots[2].has_value()); // exactly 6: the slot empties
    EXPECT_TRUE(q.missionthing.empty());
    // The screen closes by itself after a delivery; no close button is tapped.
    w.g.step(40);
    EXPECT_FALSE(w.g.shown("Znpcstage"));
    EXPECT_FALSE(locked(w.g));
}

TEST(Delivery, TheRequestIsKeptAcrossOpenings) {
    Town w;
    ASSERT_TRUE(w.ok);
    GPZnpc& q = w.deal().znpc;
    q.ShowZnpc(*w.g.sparr(), *w.g.info(), *w.g.img());
    w.g.step(31);
    // A copy, so that the second opening is compared with what the first one rolled.
    const auto held = q.missionthing;
    ASSERT_FALSE(held.empty());
    ASSERT_TRUE(w.g.tap("znpcclose", 32));
    EXPECT_FALSE(locked(w.g));
    q.ShowZnpc(*w.g.sparr(), *w.g.info(), *w.g.img());
    EXPECT_EQ(q.missionthing, held);
    w.g.step(31);
    ASSERT_TRUE(w.g.tap("znpcchange"));
    // This roll is not scripted, so only its lower bound is certain: requests worth 1 are rolled
    // again.
    EXPECT_GE(q.price, 2);
}

} // namespace
} // namespace kvr::test
