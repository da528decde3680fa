// The bag's item operations on the record: what moves where, and what is
// refused without changing anything.
#include "state/bag_ops.h"

#include <gtest/gtest.h>

#include "state/equipment.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

using namespace kvr;

namespace {

ScrambledNumber S(long long v) { return SysFigure::NumEncrypt(v); }

class BagOps : public ::testing::Test {
protected:
    SysBuildData data;
    plat::SeededRandom random{3};

    void SetUp() override {
        data.BuildbaseData(0);
        data.allinfo = BuildHero(HeroRoll{});
        data.allinfo.globalinfo.curstage = S(0);
        data.allinfo.bagslots.assign(4, std::nullopt);
        for (int s = 0; s < 3; ++s) data.playarr[s] = heroviewOf(data.allinfo, s);
    }
    HeroRecord& hero() { return *data.allinfo.partyheroes[0]; }
    BagSlot& bag(int i) { return data.allinfo.bagslots[static_cast<std::size_t>(i)]; }
};

TEST_F(BagOps, EquipmentGoesToTheSlotItsTypeFitsAndTheOldItemToTheBag) {
    const EquipItem ring = BuildEquip(random, 8, 2);
    const EquipItem old = BuildEquip(random, 8, 1);
    hero().ringslot = old;
    bag(1) = ring;
    EXPECT_EQ(wearequip(data, 1, 0), 5);
    EXPECT_EQ(hero().ringslot, ring);
    EXPECT_EQ(bag(1), BagSlot(old));
    // Nothing to wear, no hero, a slot past the bag: nothing moves.
    const GameRecord before = data.allinfo;
    bag(2) = RuneItem{1, S(0), S(0)};
    EXPECT_EQ(wearequip(data, 2, 0), -1);
    EXPECT_EQ(wearequip(data, 1, 1), -1);
    EXPECT_EQ(wearequip(data, 9, 0), -1);
    EXPECT_EQ(wearequip(data, -1, 0), -1);
    bag(2).reset();
    EXPECT_EQ(data.allinfo, before);
}

TEST_F(BagOps, OnlyARuneOrNothingGoesIntoARuneSlot) {
    const RuneItem a{2, S(1), S(0)};
    hero().fuwenslot2 = a;
    bag(0) = StoneItem{1, S(3)};
    EXPECT_FALSE(swapbagrune(data, 0, 0, 8));
    EXPECT_EQ(hero().fuwenslot2, a);
    EXPECT_FALSE(swapbagrune(data, 1, 0, 3)); // not a rune element
    EXPECT_TRUE(swapbagrune(data, 1, 0, 8));  // into the empty cell
    EXPECT_FALSE(hero().fuwenslot2);
    EXPECT_EQ(bag(1), BagSlot(a));
    EXPECT_EQ(wearrune(data, 0, 0), -1); // a stone is not worn
}

TEST_F(BagOps, AConsumableIsRefusedToAFallenHeroExceptTheRevival) {
    data.playarr[0]->herostats.curhp = S(0);
    bag(0) = ConsumableItem{11, S(2)};
    EXPECT_EQ(usebagthing(data, {}, 0, 0).result, ThingUse::Result::HeroDown);
    EXPECT_EQ(bag(0), BagSlot(ConsumableItem{11, S(2)}));
    bag(0) = ConsumableItem{14, S(1)};
    const ThingUse use = usebagthing(data, {}, 0, 0);
    EXPECT_EQ(use.result, ThingUse::Result::Used);
    EXPECT_TRUE(use.emptied);
    EXPECT_FALSE(bag(0));
    EXPECT_EQ(SysFigure::ArrToNum(data.playarr[0]->herostats.curhp), 1);
    EXPECT_EQ(usebagthing(data, {}, 0, 0).result, ThingUse::Result::Nothing);
}

TEST_F(BagOps, EquipmentTakenOffOrDroppedOnACellThatItDoesNotFit) {
    const EquipItem sword = BuildEquip(random, 0, 2), ring = BuildEquip(random, 8, 2);
    hero().weaponslot = sword;
    bag(0) = ring;
    EXPECT_FALSE(swapbagequip(data, 0, 0, 1)); // a ring is no weapon
    EXPECT_EQ(hero().weaponslot, sword);
    EXPECT_EQ(bag(0), BagSlot(ring));
    EXPECT_TRUE(swapbagequip(data, 1, 0, 1)); // the weapon onto an empty cell
    EXPECT_FALSE(hero().weaponslot);
    EXPECT_EQ(bag(1), BagSlot(sword));
    EXPECT_EQ(data.playarr[0], heroviewOf(data.allinfo, 0)); // recomputed

    // Taken off into the first empty slot below bagsize; none free: nothing moves.
    hero().ringslot = ring;
    hero().fuwenslot1 = RuneItem{4, S(0), S(0)};
    data.allinfo.globalinfo.bagsize = S(4);
    EXPECT_EQ(takeoff(data, 0, 5), 2);
    EXPECT_EQ(bag(2), BagSlot(ring));
    EXPECT_EQ(takeoff(data, 0, 7), 3);
    EXPECT_FALSE(hero().fuwenslot1);
    hero().fuwenslot2 = RuneItem{4, S(0), S(0)};
    EXPECT_EQ(takeoff(data, 0, 8), -1);
    EXPECT_TRUE(hero().fuwenslot2);
    EXPECT_EQ(takeoff(data, 0, 4), -1); // nothing worn there
}

} // namespace
