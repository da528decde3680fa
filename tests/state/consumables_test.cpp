/*
 * Exercises costfood, which charges food for an action and applies regeneration, hunger and poison
 * to the leader, and usething, which applies one consumable and returns the pop-up to show, or
 * nothing. Both work on a SysBuildData whose three heroes have round numbers, and report to the
 * screen through PlayHooks. The fixture's hooks turn those calls into strings in one list, so a
 * test can check which calls were made and in what order. The resulting stats are then read back
 * from the data.
 */
#include "state/consumables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/new_game.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

using namespace kvr;

namespace {

// The record keeps its numbers scrambled, so S wraps a plain number for storing and V unwraps one
// for comparing.
ScrambledNumber S(long long v) { return SysFigure::NumEncrypt(v); }
long long V(const ScrambledNumber& s) { return SysFigure::ArrToNum(s); }

// Holds the data, the recorded events and the hooks. Tests with several steps clear events between
// them, so that each comparison covers one step.
class Consumables : public ::testing::Test {
protected:
    SysBuildData data;
    std::vector<std::string> events;
    PlayHooks hooks;
    bool bagShows = false;

    void SetUp() override {
        data.BuildbaseData(0);
        data.allinfo = BuildHero(HeroRoll{});
        // costfood has no effect while curstage is 0, so the tests need another stage.
        data.allinfo.globalinfo.curstage = S(3);
        data.otherinfo = RunState::fresh();
        // Replaces the views of the built heroes with plain ones of 100 HP and 50 MP, which makes
        // percentages and damage easy to follow.
        for (int s = 0; s < 3; ++s) data.playarr[s] = hero(100, 100, 50, 50);
        auto rec = [this](std::string e) { events.push_back(std::move(e)); };
        hooks.setstate = [rec] { rec("setstate"); };
        hooks.clearstate = [rec] { rec("clearstate"); };
        hooks.setfast = [rec] { rec("setfast"); };
        // The amount is cut to an integer, so a fraction would not show in the event text.
        hooks.effect = [rec](int num, double add, const std::string& sp) {
            rec("effect " + std::to_string(num) + " " + std::to_string(static_cast<int>(add)) + " " + sp);
        };
        hooks.peffect = [rec](const std::string& icon, double amount, const std::string& sp, int wait) {
            rec("peffect " + icon + " " + std::to_string(static_cast<int>(amount)) + " " + sp + " " +
                std::to_string(wait));
        };
        hooks.toast = [rec](const std::string& t) { rec("toast " + t); };
        hooks.testfail = [rec] { rec("testfail"); };
        hooks.presetfood = [rec](int v) { rec("presetfood " + std::to_string(v)); };
        hooks.presethp = [rec](int v) { rec("presethp " + std::to_string(v)); };
        hooks.presetmp = [rec](int v) { rec("presetmp " + std::to_string(v)); };
        // Reads bagShows at the time of the call, so a test can change it after SetUp.
        hooks.bagshowing = [this] { return bagShows; };
    }

    static HeroView hero(int hp, int maxhp, int mp, int maxmp) {
        HeroView v;
        auto& st = v.herostats;
        // Zeroing everything first leaves regeneration at 0, so a test sees none unless it sets
        // hpregen or mpregen.
        for (int i = 0; i < StatVector::size; ++i) st[i] = S(0);
        st.maxhp = S(maxhp);
        st.maxmp = S(maxmp);
        st.curhp = S(hp);
        st.curmp = S(mp);
        return v;
    }
    // Goes through partyorder on each call, because the leader need not be in slot 0. The slot
    // must hold a hero.
    HeroStats& lead() { return data.playarr[data.allinfo.globalinfo.partyorder[0]]->herostats; }
    long long food() const { return V(data.allinfo.globalinfo.foodnum); }
    void setFood(long long f) { data.allinfo.globalinfo.foodnum = S(f); }
    using Events = std::vector<std::string>;
};

} // namespace

TEST_F(Consumables, CostfoodDoesNothingInTheTown) {
    data.allinfo.globalinfo.curstage = S(0);
    const auto before = data.allinfo;
    costfood(data, hooks, -1, "Playhero0", true);
    costfood(data, hooks, -3, "Playhero0");
    EXPECT_EQ(data.allinfo, before);
    EXPECT_TRUE(events.empty());
}

// Reaching 0 food only sets starving and shows the toast, without damage. From then on each step
// takes one more food and costs as much HP as the food is below zero: 1, 2, then 3, which leaves
// 94.
TEST_F(Consumables, HungerSetsStarvingOnceThenEachStepCostsTheWholeDeficit) {
    setFood(1);
    costfood(data, hooks, -1, "Playhero0", true);
    EXPECT_EQ(food(), 0);
    EXPECT_TRUE(data.otherinfo.partystate.starving);
    EXPECT_EQ(events, (Events{"setstate", "toast rtext003"}));
    EXPECT_EQ(V(lead().curhp), 100);
    for (int deficit = 1; deficit <= 3; ++deficit) {
        events.clear();
        costfood(data, hooks, -1, "Playhero0", true);
        EXPECT_EQ(food(), -deficit);
        EXPECT_EQ(events, (Events{"peffect image051 -" + std::to_string(deficit) + " Playhero0 0"}));
    }
    EXPECT_EQ(V(lead().curhp), 100 - 1 - 2 - 3);
}

// Without the final true, the food cost gets a pop-up of its own ahead of the damage; the walks in
// the other tests show none.
TEST_F(Consumables, AnAttackShowsTheFoodCostThenTheDeficit) {
    setFood(0);
    data.otherinfo.partystate.starving = true;
    costfood(data, hooks, -1, "Playhero0");
    EXPECT_EQ(events, (Events{"peffect image053 -1 Playhero0 0", "peffect image051 -1 Playhero0 0"}));
    EXPECT_EQ(V(lead().curhp), 99);
}

// One call can cover several steps, and the rates are multiplied by the food spent: for 4 food, 2
// HP gives 8, 1 MP gives 4 and poison 3 gives 12. Regeneration is applied first, so HP goes from
// 60 to 68 and then to 56.
TEST_F(Consumables, WalkRegeneratesOncePerWalkThenPoisonFollows) {
    setFood(50);
    lead().curhp = S(60);
    lead().curmp = S(10);
    lead().hpregen = S(2);
    lead().mpregen = S(1);
    data.otherinfo.partystate.poisoned = S(3);
    costfood(data, hooks, -4, "Playhero0", true);
    EXPECT_EQ(food(), 46);
    // 8 HP back in one pop-up, 4 MP 20 frames later, then 12 poison damage 40 frames in.
    EXPECT_EQ(events, (Events{"peffect image051 8 Playhero0 0", "peffect image050 4 Playhero0 20",
                              "peffect image030 -12 Playhero0 40"}));
    EXPECT_EQ(V(lead().curhp), 60 + 8 - 12);
    EXPECT_EQ(V(lead().curmp), 14);
}

TEST_F(Consumables, RegenerationStopsAtTheMaximumAndSkipsAFullBar) {
    setFood(50);
    lead().curhp = S(99);
    lead().hpregen = S(5);
    lead().mpregen = S(2); // MP is full: nothing
    costfood(data, hooks, -1, "BagHero1", true);
    // The bar gains only 1 HP, but the pop-up shows the full 5.
    EXPECT_EQ(V(lead().curhp), 100);
    EXPECT_EQ(events, (Events{"peffect image051 5 BagHero1 0"}));
}

TEST_F(Consumables, PoisonOnAOneFoodActionAndZeroHpCallsTestfail) {
    setFood(50);
    data.otherinfo.partystate.poisoned = S(1);
    costfood(data, hooks, -1, "Playhero0");
    EXPECT_EQ(V(lead().curhp), 99);
    EXPECT_EQ(events, (Events{"peffect image053 -1 Playhero0 0", "peffect image030 -1 Playhero0 0"}));

    events.clear();
    lead().curhp = S(3);
    data.otherinfo.partystate.poisoned = S(2);
    // The damage reaches the 3 HP left, so HP stops at 0 and does not go negative.
    costfood(data, hooks, -2, "Playhero0", true); // p = 4 >= 3
    EXPECT_EQ(V(lead().curhp), 0);
    // For poison testfail comes before the pop-up; for hunger it comes after.
    EXPECT_EQ(events, (Events{"testfail", "peffect image030 -4 Playhero0 0"}));
}

TEST_F(Consumables, HungerThatEmptiesTheLeaderCallsTestfail) {
    setFood(-4);
    data.otherinfo.partystate.starving = true;
    lead().curhp = S(5);
    data.otherinfo.partystate.poisoned = S(1);
    // Food drops from -4 to -5, and the deficit of 5 takes exactly the 5 HP left.
    costfood(data, hooks, -1, "Playhero0", true);
    EXPECT_EQ(V(lead().curhp), 0);
    // A dead leader takes no poison tick.
    EXPECT_EQ(events, (Events{"peffect image051 -5 Playhero0 0", "testfail"}));
}

TEST_F(Consumables, TheLeaderIsPartyorderElementZero) {
    // Slot 2 leads now, so it takes the 5 poison damage and slot 0 stays untouched.
    data.allinfo.globalinfo.partyorder = {2, 0, 1};
    setFood(50);
    data.otherinfo.partystate.poisoned = S(5);
    costfood(data, hooks, -1, "Playhero2");
    EXPECT_EQ(V(data.playarr[2]->herostats.curhp), 95);
    EXPECT_EQ(V(data.playarr[0]->herostats.curhp), 100);
}

TEST_F(Consumables, FoodGainCapsPresetsAndReportsTheAmountAsked) {
    setFood(10);
    const auto r = usething(data, hooks, 0, 16);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (ThingPopup{"image053", 80, 16}));
    EXPECT_EQ(food(), 90);
    // The gain of 80 makes a preset call with 60; the gain of 20 below makes none.
    EXPECT_EQ(events, (Events{"presetfood 60", "setstate"}));

    events.clear();
    data.otherinfo.partystate.starving = true;
    setFood(-5);
    EXPECT_EQ(*usething(data, hooks, 0, 13), (ThingPopup{"image053", 20, 13}));
    // A gain pays off the deficit first: -5 + 20 = 15, and being above zero again ends starving.
    EXPECT_EQ(food(), 15);
    EXPECT_FALSE(data.otherinfo.partystate.starving);
    EXPECT_EQ(events, (Events{"setstate"}));

    setFood(110);
    data.allinfo.globalinfo.foodbonus = S(5);
    // 110 + 40 would be 150, but food stops at 125 while the pop-up still reports 40.
    EXPECT_EQ(usething(data, hooks, 0, 15)->amount, 40);
    EXPECT_EQ(food(), 125); // foodcap + foodbonus
}

TEST_F(Consumables, HpGainPresetsOnlyForTheLeader) {
    for (int s = 0; s < 3; ++s) data.playarr[s]->herostats.curhp = S(10);
    // Kind 17 gives 40 percent of the maximum, 40 of 100 HP here.
    EXPECT_EQ(*usething(data, hooks, 0, 17), (ThingPopup{"image051", 40, 17}));
    EXPECT_EQ(V(data.playarr[0]->herostats.curhp), 50);
    EXPECT_EQ(events, (Events{"presethp 20"}));
    events.clear();
    usething(data, hooks, 1, 17);
    EXPECT_EQ(V(data.playarr[1]->herostats.curhp), 50);
    // Slot 1 is healed just the same, but it does not lead, so no preset is called.
    EXPECT_TRUE(events.empty());
    // Capped at the maximum; the asked amount is still reported.
    data.playarr[0]->herostats.curhp = S(95);
    EXPECT_EQ(usething(data, hooks, 0, 11)->amount, 20);
    EXPECT_EQ(V(data.playarr[0]->herostats.curhp), 100);
    // MP: 40 percent of 50.
    data.playarr[0]->herostats.curmp = S(0);
    EXPECT_EQ(*usething(data, hooks, 0, 18), (ThingPopup{"image050", 20, 18}));
    EXPECT_EQ(V(data.playarr[0]->herostats.curmp), 20);
}

TEST_F(Consumables, SmallGainsAreAtLeastOne) {
    data.playarr[1] = hero(0 + 1, 2, 0, 2);
    // The 0 is raised to 1, which fills the bar from 1 to 2.
    EXPECT_EQ(usething(data, hooks, 1, 17)->amount, 1); // int(40 * 2 / 100) = 0
    EXPECT_EQ(V(data.playarr[1]->herostats.curhp), 2);
}

// Used on slot 1, kind 14 also brings the fallen hero in slot 0 back with 1 HP, skips the empty
// slot, and gives its target 1 HP unless that hero is already full.
TEST_F(Consumables, KindFourteenRevivesTheDeadAndHealsOneHp) {
    data.playarr[0]->herostats.curhp = S(0);
    data.playarr[1]->herostats.curhp = S(40);
    data.playarr[2].reset(); // an empty party slot
    EXPECT_EQ(*usething(data, hooks, 1, 14), (ThingPopup{"image051", 1, 14}));
    EXPECT_EQ(V(data.playarr[0]->herostats.curhp), 1);
    EXPECT_EQ(V(data.playarr[1]->herostats.curhp), 41);
    data.playarr[1]->herostats.curhp = S(100);
    usething(data, hooks, 1, 14);
    EXPECT_EQ(V(data.playarr[1]->herostats.curhp), 100);
    EXPECT_TRUE(events.empty());
}

// Kind 19 gives each living hero 30 percent of that hero's own maximum: 15 of 50 and 6 of 20. The
// fallen hero in slot 2 gets nothing, and with nobody alive there is no pop-up to return.
TEST_F(Consumables, PartyPotionsServeTheLivingAndReportTheLast) {
    for (int s = 0; s < 3; ++s) data.playarr[s]->herostats.curmp = S(0);
    data.playarr[2]->herostats.curhp = S(0);
    data.playarr[1]->herostats.maxmp = S(20);
    const auto r = usething(data, hooks, 0, 19);
    EXPECT_EQ(*r, (ThingPopup{"image050", 6, 19})); // slot 1 was the last living hero
    EXPECT_EQ(V(data.playarr[0]->herostats.curmp), 15);
    EXPECT_EQ(V(data.playarr[1]->herostats.curmp), 6);
    EXPECT_EQ(V(data.playarr[2]->herostats.curmp), 0);
    for (int s = 0; s < 3; ++s) data.playarr[s]->herostats.curhp = S(0);
    EXPECT_FALSE(usething(data, hooks, 0, 20));
}

TEST_F(Consumables, WardsAndCures) {
    auto& ps = data.otherinfo.partystate;
    EXPECT_FALSE(usething(data, hooks, 0, 21));
    EXPECT_EQ(V(ps.resistbuff), 30);
    // With the bag open, the effect is aimed at BagHero.
    bagShows = true;
    EXPECT_FALSE(usething(data, hooks, 0, 23));
    EXPECT_EQ(V(ps.defbuff), 10);
    EXPECT_EQ(events, (Events{"effect 6 30 ", "effect 7 10 BagHero"}));

    events.clear();
    // Kind 22 clears these three states and the poison, but not hunger, and it keeps the defbuff
    // from the ward above.
    ps.vulnerable = ps.silenced = ps.weakened = ps.starving = true;
    ps.poisoned = S(4);
    EXPECT_FALSE(usething(data, hooks, 0, 22));
    EXPECT_FALSE(ps.vulnerable || ps.silenced || ps.weakened);
    EXPECT_EQ(V(ps.poisoned), 0);
    EXPECT_TRUE(ps.starving);
    EXPECT_EQ(V(ps.defbuff), 10);
    EXPECT_EQ(events, (Events{"clearstate"}));

    events.clear();
    // Kind 24 is narrower: it lifts silenced and weakened but leaves vulnerable and the poison. It
    // also reports through setstate and setfast, where kind 22 calls clearstate.
    ps.vulnerable = ps.silenced = ps.weakened = true;
    ps.poisoned = S(4);
    EXPECT_FALSE(usething(data, hooks, 0, 24));
    EXPECT_FALSE(ps.silenced || ps.weakened);
    EXPECT_TRUE(ps.vulnerable);
    EXPECT_EQ(V(ps.poisoned), 4);
    EXPECT_EQ(events, (Events{"setstate", "setfast"}));
}

// Kinds 10 and 25 lie just outside the 11 to 24 used in these tests; slots 5 and -1 lie outside
// the party, and slot 1 is emptied for the last refusal.
TEST_F(Consumables, BadKindsAndSlotsChangeNothing) {
    const auto before = data.playarr;
    EXPECT_FALSE(usething(data, hooks, 0, 10));
    EXPECT_FALSE(usething(data, hooks, 0, 25));
    EXPECT_FALSE(usething(data, hooks, 5, 11));
    EXPECT_FALSE(usething(data, hooks, -1, 17));
    data.playarr[1].reset();
    EXPECT_FALSE(usething(data, hooks, 1, 12));
    EXPECT_EQ(data.playarr[0], before[0]);
    // No hooks at all: nothing to call, nothing breaks.
    PlayHooks none;
    // Spending 2 of 1 food while poisoned takes costfood through hunger and poison, where it would
    // otherwise call hooks.
    setFood(1);
    data.otherinfo.partystate.poisoned = S(1);
    costfood(data, none, -2, "Playhero0", true);
    EXPECT_EQ(food(), -1);
}
