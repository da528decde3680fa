// The quick-use bar's operations through real taps and drags: equipment and
// runes put on in the town, consumables used on a floor, swaps, the flights
// back and the refusals that keep the item.
#include <gtest/gtest.h>

#include <cmath>

#include "play/gp_mob_move.h"
#include "state/equipment.h"
#include "state/tables.h"
#include "tests/play/turn_fixture.h"

namespace kvr::test {
namespace {

class QuickBar : public TurnWorld {
protected:
    plat::Point portrait(int w) {
        return centre("Playhero" + std::to_string(g().partyorder[static_cast<std::size_t>(w + 1)]) + "bg");
    }
    int L() { return g().partyorder[0]; }
    HeroRecord& hero(int slot) { return *data().allinfo.partyheroes[static_cast<std::size_t>(slot)]; }
    BagSlot& bag(int i) { return data().allinfo.bagslots[static_cast<std::size_t>(i)]; }
    void drag(const std::string& from, plat::Point to) { game.scene().drag(centre(from), to, 2, 1); }
    void tap(const std::string& slot) { drag(slot, centre(slot)); }
    void redraw() {
        sysb().sethero(*sp, *im, *in);
        sysb().setfast(*sp, *im, *in);
    }
    std::string icon(int k) { return game.picture("fastthing" + std::to_string(k)); }
    EquipItem sword(int seed) {
        plat::SeededRandom r(seed);
        return kvr::BuildEquip(r, 0, 3);
    }
};

TEST_F(QuickBar, ASwordTappedInTheTownIsWornAndTheOldOneFliesBack) {
    enter(0, 14, {});
    const EquipItem fresh = sword(21), old = sword(22);
    hero(L()).weaponslot = old;
    bag(0) = fresh;
    redraw();
    tap("fast2");
    EXPECT_EQ(hero(L()).weaponslot, fresh);
    EXPECT_EQ(bag(0), BagSlot(old));
    EXPECT_TRUE(deal().moveboolean); // while the old sword flies
    EXPECT_EQ(icon(2), "bg14");      // the slot shows empty until it lands
    EXPECT_TRUE(played("res/sound/get.mp3"));
    EXPECT_EQ(data().playarr[static_cast<std::size_t>(L())]->cardimages[1], fresh.equipheader.equipimage);
    settle(40);
    EXPECT_FALSE(deal().moveboolean);
    EXPECT_EQ(icon(2), old.equipheader.equipimage + "a");

    // Nothing worn: the slot is left empty and nothing flies.
    hero(L()).weaponslot.reset();
    bag(0) = fresh;
    redraw();
    tap("fast2");
    EXPECT_EQ(hero(L()).weaponslot, fresh);
    EXPECT_FALSE(bag(0));
    EXPECT_FALSE(deal().moveboolean);
}

TEST_F(QuickBar, ARuneTappedInTheTownFillsTheFirstEmptySlotElseReplacesTheFirst) {
    enter(0, 14, {});
    const RuneItem a{1, S(0), S(10)}, b{3, S(1), S(10)}, c{7, S(2), S(10)};
    hero(L()).fuwenslot1 = a;
    hero(L()).fuwenslot2.reset();
    bag(0) = b;
    redraw();
    tap("fast2");
    EXPECT_EQ(hero(L()).fuwenslot2, b);
    EXPECT_FALSE(bag(0));
    EXPECT_FALSE(deal().moveboolean);

    bag(0) = c;
    redraw();
    tap("fast2");
    EXPECT_EQ(hero(L()).fuwenslot1, c);
    EXPECT_EQ(bag(0), BagSlot(a));
    EXPECT_TRUE(deal().moveboolean);
    EXPECT_EQ(icon(0), std::string(kvr::fuwenarr[7])); // the new rune shows at once
    settle(40);
    EXPECT_FALSE(deal().moveboolean);
    EXPECT_EQ(icon(2), std::string(kvr::fuwenarr[1]));
}

TEST_F(QuickBar, AConsumableOnAFloorIsUsedAtOnceWithoutFoodOrTheMonsters) {
    enter(3, 14, {mobAt(15, 30)});
    bag(0) = ConsumableItem{17, S(2)}; // 40 % of the maximum HP
    lead().curhp = S(10);
    redraw();
    const long max = N(lead().maxhp);
    tap("fast2");
    EXPECT_EQ(N(lead().curhp), std::min<long>(10 + max * 40 / 100, max));
    EXPECT_EQ(N(std::get<ConsumableItem>(*bag(0)).thingcount), 1);
    EXPECT_EQ(N(g().foodnum), 100);
    EXPECT_FALSE(deal().moveboolean);
    EXPECT_TRUE(played("res/sound/drink.mp3"));
    EXPECT_FALSE(in->gpMobMove->waiting());

    // At full HP it is spent all the same; the last one empties the cell.
    lead().curhp = lead().maxhp;
    tap("fast2");
    EXPECT_FALSE(bag(0));
    EXPECT_EQ(icon(2), "bg14");
}

TEST_F(QuickBar, OnlyTheRevivalMayGoToAFallenReserve) {
    enter(3, 14, {});
    const int r = g().partyorder[1];
    data().playarr[static_cast<std::size_t>(r)]->herostats.curhp = S(0);
    bag(0) = ConsumableItem{17, S(1)};
    redraw();
    drag("fast2", portrait(0));
    EXPECT_TRUE(showing("rtext025"));
    EXPECT_EQ(bag(0), BagSlot(ConsumableItem{17, S(1)}));
    EXPECT_FALSE(deal().moveboolean);
    game.step(125);

    bag(0) = ConsumableItem{14, S(1)};
    redraw();
    drag("fast2", portrait(0));
    EXPECT_FALSE(bag(0));
    EXPECT_EQ(N(data().playarr[static_cast<std::size_t>(r)]->herostats.curhp), 1);
    EXPECT_FALSE(deal().moveboolean);
}

TEST_F(QuickBar, SwapsOfTheBagCellsAndOfTheRuneSlotsWorkOnAFloorToo) {
    enter(3, 14, {});
    const RuneItem a{1, S(0), S(10)}, b{3, S(1), S(10)};
    const BagSlot potion = ConsumableItem{17, S(3)}, stone = StoneItem{1, S(4)};
    bag(0) = potion;
    bag(1) = stone;
    hero(L()).fuwenslot1 = a;
    hero(L()).fuwenslot2 = b;
    redraw();
    drag("fast2", centre("fast3"));
    EXPECT_EQ(bag(0), stone);
    EXPECT_EQ(bag(1), potion);
    EXPECT_TRUE(deal().moveboolean); // the potion flies from slot 3 to slot 2
    settle(40);
    EXPECT_FALSE(deal().moveboolean);

    drag("fast0", centre("fast1"));
    EXPECT_EQ(hero(L()).fuwenslot1, b);
    EXPECT_EQ(hero(L()).fuwenslot2, a);
    settle(40);
    EXPECT_EQ(icon(0), std::string(kvr::fuwenarr[3]));
    EXPECT_EQ(icon(1), std::string(kvr::fuwenarr[1]));

    // A rune slot onto a cell that holds a potion: nothing, and no message.
    const std::size_t before = plays();
    drag("fast0", centre("fast3"));
    EXPECT_EQ(plays(), before);
    EXPECT_EQ(hero(L()).fuwenslot1, b);
    EXPECT_EQ(bag(1), potion);
    EXPECT_FALSE(deal().moveboolean);
}

TEST_F(QuickBar, RunesAndEquipmentMoveBetweenTheBagTheSlotsAndTheReservesInTheTown) {
    enter(0, 14, {});
    const RuneItem a{1, S(0), S(10)}, b{3, S(1), S(10)};
    const int r = g().partyorder[1];
    hero(L()).fuwenslot1 = a;
    hero(L()).fuwenslot2.reset();
    bag(0) = b;
    bag(1).reset();
    redraw();
    // A bag rune onto rune slot 0: exchanged, rune a flies back into the bag cell.
    drag("fast2", centre("fast0"));
    EXPECT_EQ(hero(L()).fuwenslot1, b);
    EXPECT_EQ(bag(0), BagSlot(a));
    settle(40);
    // Rune slot 0 onto the empty bag cell 1: moved, nothing flies.
    drag("fast0", centre("fast3"));
    EXPECT_FALSE(hero(L()).fuwenslot1);
    EXPECT_EQ(bag(1), BagSlot(b));
    EXPECT_FALSE(deal().moveboolean);
    // A rune onto a reserve's portrait.
    hero(r).fuwenslot1.reset();
    hero(r).fuwenslot2.reset();
    drag("fast2", portrait(0));
    EXPECT_EQ(hero(r).fuwenslot1, a);
    EXPECT_FALSE(bag(0));
    // Equipment onto a reserve's portrait; the reserve's sword flies back.
    const EquipItem fresh = sword(31);
    hero(r).weaponslot = sword(32);
    bag(0) = fresh;
    redraw();
    drag("fast2", portrait(0));
    EXPECT_EQ(hero(r).weaponslot, fresh);
    EXPECT_EQ(bag(0), BagSlot(sword(32)));
    EXPECT_TRUE(deal().moveboolean);
    settle(40);
    EXPECT_FALSE(deal().moveboolean);
    // A rune slot onto a portrait cannot go there.
    hero(L()).fuwenslot1 = a;
    redraw();
    drag("fast0", portrait(0));
    EXPECT_TRUE(showing("rtext086"));
    EXPECT_EQ(hero(L()).fuwenslot1, a);
}

TEST_F(QuickBar, EquipmentDroppedOnAPortraitAfterALeadSwapFliesBackFromThatPortrait) {
    enter(0, 14, {});
    deal().changehero(*sp, *im, *in, 0);
    settle(40);
    const int r = g().partyorder[1];
    const EquipItem fresh = sword(41), old = sword(42);
    hero(r).weaponslot = old;
    bag(0) = fresh;
    redraw();
    const plat::Point at = portrait(0);
    drag("fast2", at);
    ASSERT_EQ(hero(r).weaponslot, fresh);
    // The flying picture starts at the portrait, not at the lead's card.
    plat::Container* ui = (*sp)["UIstage"];
    ASSERT_NE(ui, nullptr);
    const plat::DisplayObject* flying = nullptr;
    for (const auto& child : ui->children())
        if (auto* holder = dynamic_cast<plat::Container*>(child.get()))
            for (const auto& p : holder->children())
                if (auto* pic = dynamic_cast<plat::Picture*>(p.get());
                    pic && pic->textureName() == old.equipheader.equipimage + "a")
                    flying = holder;
    ASSERT_NE(flying, nullptr);
    const plat::Point start = flying->parent()->localToGlobal({flying->x, flying->y});
    const double cell = in->cellsize * in->t;
    EXPECT_LT(std::abs(start.x - at.x), cell);
    EXPECT_LT(std::abs(start.y - at.y), cell);
    settle(40);
    EXPECT_EQ(bag(0), BagSlot(old));
    EXPECT_FALSE(deal().moveboolean);
}

TEST_F(QuickBar, TheBladeWhirlTappedOnAFloorStrikesAroundTheLeadAndHandsOver) {
    enter(3, 14, {mobAt(8, 100), mobAt(21, 100), mobAt(35, 100)});
    hero(L()).fuwenslot1 = RuneItem{0, S(2), S(10)}; // 12 MP, 52 damage
    lead().curmp = lead().maxmp = S(20);
    redraw();
    tap("fast0");
    EXPECT_EQ(N(mob(0).mobstats.mobhp), 48);
    EXPECT_EQ(N(mob(1).mobstats.mobhp), 48);
    EXPECT_EQ(N(mob(2).mobstats.mobhp), 100);
    EXPECT_EQ(N(lead().curmp), 8);
    EXPECT_EQ(N(g().foodnum), 99);
    EXPECT_TRUE(deal().moveboolean);
    EXPECT_TRUE((*sp)["daostage"]->visible);
    game.step(30);
    EXPECT_FALSE(deal().moveboolean);
}

} // namespace
} // namespace kvr::test
