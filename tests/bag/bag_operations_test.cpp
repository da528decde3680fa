// The item operations on a fixture record: every drop kind, with the record
// and the hero's totals after it.
#include <gtest/gtest.h>

#include "tests/bag/bag_fixture.h"

namespace kvr::test {
namespace {

// One row of the table below. The fields are filled by position, so a row reads stage, bag, type,
// n, m, hero, after, and then the attack flags where they are given. An empty or short bag list is
// allowed, since the bag size is passed separately as 10.
struct OpCase {
    const char* what;
    int stage;
    std::vector<BagSlot> bag;
    // Not the order of use(), which takes n, hero, type, m. In the first row 14, 0, 1 means type
    // 14 from bag slot 0 to bag slot 1.
    int type, n, m;
    int hero = 0;
    // What bag slots 0 and 1, the weapon and the first rune slot hold afterwards
    // ('E' equipment, 'R' rune, 'P' potion, '-' nothing).
    std::string after;
    // With both flags left false the hero's attack must stay exactly as it was; neither flag means
    // "not checked".
    bool attackUp = false;
    bool attackDown = false;
};

// Emptiness is tested first because the variant inside an empty slot must not be read. What is
// neither equipment nor a rune gives 'P', so a stone would read as 'P' too.
char held(const BagSlot& s) {
    if (!s) return '-';
    if (std::holds_alternative<EquipItem>(*s)) return 'E';
    if (std::holds_alternative<RuneItem>(*s)) return 'R';
    return 'P';
}

// Adjacent literals join, so "-E" "E-" is "-EE-": bag slot 0 empty, equipment in bag slot 1, a
// weapon worn, no rune. The hero starts with a weapon, which is why rows with an empty bag can
// still take one off.
TEST(BagOperations, EachDropKindOnTheRecordAndTheTotals) {
    // the two halves of the expected cells read as bag and worn
    // clang-format off
    const std::vector<OpCase> cases = {
        {"bag to bag", 0, {sword(), std::nullopt}, 14, 0, 1, 0, "-E" "E-"},
        {"bag to bag past the end of a short list", 0, {sword()}, 14, 0, 1, 0, "-E" "E-"},
        {"bag weapon onto the weapon cell", 0, {std::nullopt, sword(0, 9)}, 7, 1, 0, 0, "-E" "E-", true},
        {"bag weapon onto the ring cell", 0, {sword(0, 9)}, 7, 0, 4, 0, "E-" "E-"},
        {"worn weapon onto an empty bag cell", 0, {}, 12, 0, 1, 0, "-E" "--", false, true},
        {"bag rune onto a rune cell", 0, {rune(3)}, 8, 0, 5, 0, "--" "ER"},
        {"bag rune taken by wear", 0, {rune(3)}, 3, 0, -1, 0, "--" "ER"},
        {"worn weapon taken off", 0, {}, 4, 0, -1, 0, "E-" "--", false, true},
    };
    // clang-format on
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.what);
        BagGame w(c.bag, 10, c.stage);
        ASSERT_TRUE(w.ok);
        ASSERT_TRUE(w.open());
        // Read before the operation, as the baseline for the attack checks at the end of the loop.
        const long attack = num(w.data().playarr[0]->herostats.attack);
        w.use(c.n, c.hero, c.type, c.m);
        // Gives the pictures set flying time to land; the check that wait is false depends on it.
        w.g.step(40);
        const HeroRecord& h = *w.rec().partyheroes[0];
        // The bag is read through slotAt because the list may be too short for index 1, as in the
        // rows that start with one item or none.
        const std::string got = {held(kvr::bag::slotAt(w.rec(), 0)), held(kvr::bag::slotAt(w.rec(), 1)),
                                 h.weaponslot ? 'E' : '-', h.fuwenslot1 ? 'R' : '-'};
        // The letters alone can't show a swap of like items. In the third row the level-9 sword
        // and the worn weapon change places and the cells read "-EE-" before and after, so only
        // attackUp proves that the swap took place.
        EXPECT_EQ(got, c.after);
        const long now = num(w.data().playarr[0]->herostats.attack);
        if (c.attackUp) {
            EXPECT_GT(now, attack);
        }
        if (c.attackDown) {
            EXPECT_LT(now, attack);
        }
        if (!c.attackUp && !c.attackDown) {
            EXPECT_EQ(now, attack);
        }
        EXPECT_FALSE(w.bag().wait);
        EXPECT_EQ(w.bag().choosenum, -99);
    }
}

TEST(BagOperations, ConsumableOnAPortraitOfALivingAndOfADeadHero) {
    BagGame w({potion(17, 2), potion(17, 1)}, 10, 1);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.open());
    auto& stats = w.data().playarr[0]->herostats;
    // One point counts as living and leaves room for the potion to raise it; zero, set further
    // down, counts as dead.
    stats.curhp = enc(1);
    w.use(0, 0, 6);
    EXPECT_GT(num(stats.curhp), 1);
    EXPECT_EQ(num(std::get<ConsumableItem>(*w.rec().bagslots[0]).thingcount), 1);

    stats.curhp = enc(0);
    // use() is called without tapping a cell, so the selection is set by hand. Otherwise there
    // would be none for the refusal to keep.
    w.bag().choosenum = 1;
    w.use(1, 0, 6);
    EXPECT_EQ(num(stats.curhp), 0);
    EXPECT_TRUE(w.rec().bagslots[1]); // refused: kept, and so is the selection
    EXPECT_EQ(w.bag().choosenum, 1);
    EXPECT_GE(played(w.g, "error"), 1);
    EXPECT_FALSE(w.bag().busy()); // the arrows and the shop answer again
}

// The button is pressed through the screen here. The town game sits in its own block so that it is
// gone before the stage game is built. On the stage the stack goes from 2 to 1 and stays selected,
// then from 1 to an empty slot, which drops the selection.
TEST(BagOperations, ConsumablesAreRefusedInTheTownAndAStackStaysSelectedOnAStage) {
    {
        BagGame w({potion(17, 2)});
        ASSERT_TRUE(w.ok);
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.g.tap("bagthingbg0"));
        ASSERT_TRUE(w.g.tap("bagequip"));
        EXPECT_EQ(num(std::get<ConsumableItem>(*w.rec().bagslots[0]).thingcount), 2);
        EXPECT_EQ(w.bag().choosenum, 0);
    }
    BagGame w({potion(17, 2)}, 10, 1);
    ASSERT_TRUE(w.ok);
    w.data().playarr[0]->herostats.curhp = enc(1);
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.g.tap("bagthingbg0"));
    ASSERT_TRUE(w.g.tap("bagequip"));
    EXPECT_EQ(num(std::get<ConsumableItem>(*w.rec().bagslots[0]).thingcount), 1);
    EXPECT_EQ(w.bag().choosenum, 0);
    ASSERT_TRUE(w.g.tap("bagequip", 40));
    EXPECT_FALSE(w.rec().bagslots[0]);
    EXPECT_EQ(w.bag().choosenum, -99);
}

TEST(BagOperations, WearingEquipmentOnAStageIsRefusedAndRunesSwappedThereCostFood) {
    BagGame w({sword(), rune(1)}, 10, 1);
    ASSERT_TRUE(w.ok);
    // Put on in the record before the screen opens, so the later drag has a worn rune (skill 4) to
    // exchange with the one in the bag (skill 1).
    w.rec().partyheroes[0]->fuwenslot1 = std::get<RuneItem>(*rune(4));
    ASSERT_TRUE(w.open());
    w.drag("bagthingbg0", "equipbg0");
    EXPECT_TRUE(w.rec().bagslots[0]);
    EXPECT_GE(played(w.g, "error"), 1);
    // Taken after the refused drag, so the difference of one at the end belongs to the rune swap
    // alone.
    const long food = num(w.rec().globalinfo.foodnum);
    w.g.tap("equipbg5");
    w.drag("equipbg5", "bagthingbg1", 40);
    EXPECT_EQ(std::get<RuneItem>(*w.rec().bagslots[1]).runeskill, 4);
    EXPECT_EQ(w.rec().partyheroes[0]->fuwenslot1->runeskill, 1);
    EXPECT_EQ(num(w.rec().globalinfo.foodnum), food - 1);
}

TEST(BagOperations, TakingOffWithAFullBagIsRefused) {
    // Ten stacks in a bag of size 10 leave no slot for the weapon to go to.
    std::vector<BagSlot> full(10, potion(17, 1));
    BagGame w(full, 10);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.open());
    w.use(0, 0, 4);
    EXPECT_TRUE(w.rec().partyheroes[0]->weaponslot);
    EXPECT_FALSE(w.bag().wait);
    EXPECT_GE(played(w.g, "error"), 1);
}

// Pictures under a layer that show `picture` (the pop-ups of a portrait).
int popups(GameHarness& g, const std::string& layer, const std::string& picture) {
    // Counts at every depth under the layer, matching by texture name and passing over pictures
    // without a texture. A layer that doesn't exist gives 0.
    int n = 0;
    std::function<void(const plat::Container&)> walk = [&](const plat::Container& c) {
        for (const plat::DisplayPtr& o : c.children()) {
            if (auto p = std::dynamic_pointer_cast<plat::Picture>(o);
                p && p->texture() && p->texture()->name == picture)
                ++n;
            if (auto sub = std::dynamic_pointer_cast<plat::Container>(o)) walk(*sub);
        }
    };
    if (plat::Container* c = (*g.sparr())[layer]) walk(*c);
    return n;
}

// Type 1 is the button and type 6 the drop on a portrait. The mana of hero 1 rises in both cases
// although the drop is aimed at hero 0: the type decides where the pop-ups show, not who gains.
TEST(BagOperations, APartyPotionUsedByTheButtonShowsOverEveryLivingHeroAndDroppedOverItsTargetOnly) {
    for (const int type : {1, 6}) {
        SCOPED_TRACE(type);
        BagGame w({potion(19, 3)}, 10, 1, "en", 3);
        ASSERT_TRUE(w.ok);
        w.data().playarr[2]->herostats.curhp = enc(0);
        // Emptied so that a gain can be seen; hero 2 is left out because he is down.
        for (int k = 0; k < 2; ++k) w.data().playarr[static_cast<std::size_t>(k)]->herostats.curmp = enc(0);
        ASSERT_TRUE(w.open());
        w.bag().choosenum = 0;
        const auto flown = w.follow([&] { w.use(0, 0, type); }, 40);
        // Only the button sends a picture across the layer; a drop on the portrait sets none
        // flying.
        EXPECT_EQ(flown.size(), type == 1 ? 1u : 0u);
        w.g.step(2);
        EXPECT_EQ(popups(w.g, "BagHero0", "image050"), 1);
        EXPECT_EQ(popups(w.g, "BagHero1", "image050"), type == 1 ? 1 : 0);
        EXPECT_EQ(popups(w.g, "BagHero2", "image050"), 0); // down
        EXPECT_GT(num(w.data().playarr[1]->herostats.curmp), 0);
        EXPECT_FALSE(w.bag().wait);
    }
}

TEST(BagOperations, FlightsRunBetweenCellCornersAndEachClearsTheBusyFlag) {
    // Wearing a weapon over a worn one: the two pictures cross.
    BagGame w({sword(0, 9)}, 10);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.open());
    // Both corners are measured before the swap, in the bag layer's coordinates, the same ones in
    // which the flown pictures are placed.
    const plat::Point bagCell = w.corner("bagthing0");
    const plat::Point weaponCell = w.corner("equipbg0");
    const auto flown = w.follow([&] { w.use(0, 0, 2); });
    ASSERT_EQ(flown.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A flown picture is positioned by its centre, so half its size is taken off before it is
        // compared with a cell's corner.
        const plat::Point from = BagGame::topLeft(flown[i], flown[i].from);
        const plat::Point to = BagGame::topLeft(flown[i], flown[i].to);
        // The order matters: the first picture added carries the bag's weapon to the hero, the
        // second brings the worn one back.
        const plat::Point a = i == 0 ? bagCell : weaponCell;
        const plat::Point b = i == 0 ? weaponCell : bagCell;
        EXPECT_TRUE(flown[i].landed);
        EXPECT_NEAR(from.x, a.x, 0.5);
        EXPECT_NEAR(from.y, a.y, 0.5);
        EXPECT_NEAR(to.x, b.x, 0.5);
        EXPECT_NEAR(to.y, b.y, 0.5);
    }
    EXPECT_FALSE(w.bag().wait);
    EXPECT_TRUE(w.rec().bagslots[0]);
}

TEST(BagOperations, TakingOffOntoAFullPageFliesToThePageArrowOnTheSlotsSide) {
    struct Case {
        const char* what;
        int page;       // the page shown
        int emptySlot;  // the one free slot
        const char* to; // where the picture lands
    };
    // A page holds 25 cells, so slot 30 is cell 5 of page 2 (30 - 25), slot 27 is on page 2 and
    // slot 3 on page 1. The arrow expected is the one that leads from the page shown to the slot's
    // page.
    const Case cases[] = {
        {"a later page", 1, 27, "bagright"},
        {"an earlier page", 2, 3, "bagleft"},
        {"the page shown", 2, 30, "bagthing5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All 50 slots are filled and one is cleared again, which leaves the weapon a single place
        // to go.
        std::vector<BagSlot> bag(50, potion(17, 1));
        bag[static_cast<std::size_t>(c.emptySlot)].reset();
        BagGame w(bag, 50);
        ASSERT_TRUE(w.ok);
        ASSERT_TRUE(w.open());
        if (c.page == 2) {
            ASSERT_TRUE(w.g.tap("bagright"));
        }
        const std::string page = w.g.picture("bagthing5");
        const auto flown = w.follow([&] { w.use(0, 0, 4); });
        ASSERT_EQ(flown.size(), 1u);
        EXPECT_TRUE(w.rec().bagslots[static_cast<std::size_t>(c.emptySlot)]);
        EXPECT_FALSE(w.rec().partyheroes[0]->weaponslot);
        plat::Point goal = w.corner(c.to);
        // The fourth letter tells the targets apart: 't' in "bagthing5", 'r' in "bagright", 'l' in
        // "bagleft". A new target name has to keep to this.
        if (c.to[3] != 't') { // an arrow: 2 units left of and 5 above its corner
            goal.x -= 2;
            goal.y -= 5;
        }
        const plat::Point to = BagGame::topLeft(flown[0], flown[0].to);
        EXPECT_NEAR(to.x, goal.x, 0.5);
        EXPECT_NEAR(to.y, goal.y, 0.5);
        // Another page is not redrawn; the page shown is.
        if (c.to[3] == 't') {
            EXPECT_NE(w.g.picture("bagthing5"), page);
        } else {
            EXPECT_EQ(w.g.picture("bagthing5"), page);
        }
        EXPECT_FALSE(w.bag().wait);
    }
}

TEST(BagOperations, DiscardAsksFirstAndRemovesTheItemOnlyWhenConfirmed) {
    BagGame w({sword(1, 4), potion(17, 2)}, 10);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.rec().partyheroes[0]->weaponslot);
    const long armed = num(w.data().playarr[0]->herostats.attack);
    // Selects the cell, presses discard and leaves the question open; the caller answers it.
    const auto ask = [&](const std::string& cell) {
        EXPECT_TRUE(w.g.tap(cell));
        EXPECT_TRUE(w.g.tap("bagclear", 32));
        EXPECT_TRUE(w.g.shown("confirmstage"));
        EXPECT_EQ(w.g.picture("confirmtext"), "rtext153");
    };
    // Cancelled: everything stays, so does the selection.
    ask("bagthingbg0");
    ASSERT_TRUE(w.g.tap("confirmclose", 32));
    EXPECT_TRUE(w.rec().bagslots[0]);
    EXPECT_EQ(w.bag().choosenum, 0);
    // Confirmed: the bag cell empties and the selection goes.
    ASSERT_TRUE(w.g.tap("confirmyes", 32));
    EXPECT_FALSE(w.g.shown("confirmstage"));
    ask("bagthingbg0");
    ASSERT_TRUE(w.g.tap("confirmyes", 32));
    EXPECT_FALSE(w.rec().bagslots[0]);
    // The slots behind a discarded item don't move up: the potion keeps index 1.
    EXPECT_TRUE(w.rec().bagslots[1]);
    EXPECT_EQ(w.bag().choosenum, -99);
    EXPECT_FALSE(w.g.shown("baginfostage"));
    // "bg14" is the picture of an empty bag cell; the empty weapon cell further down shows "bg8"
    // instead.
    EXPECT_EQ(w.g.picture("bagthing0"), "bg14");
    // The worn weapon: cancelled it stays, confirmed it goes with its share of the totals.
    ask("equipbg0");
    ASSERT_TRUE(w.g.tap("confirmclose", 32));
    EXPECT_TRUE(w.rec().partyheroes[0]->weaponslot);
    EXPECT_EQ(num(w.data().playarr[0]->herostats.attack), armed);
    ask("equipbg0");
    ASSERT_TRUE(w.g.tap("confirmyes", 32));
    EXPECT_FALSE(w.rec().partyheroes[0]->weaponslot);
    EXPECT_LT(num(w.data().playarr[0]->herostats.attack), armed);
    EXPECT_EQ(w.g.picture("equipthing0"), "bg8");
    EXPECT_EQ(w.bag().choosenum, -99);
    // Closing saves what is left.
    ASSERT_TRUE(w.g.tap("bagclose", 32));
    EXPECT_EQ(savedGame(w.g), w.rec());
}

} // namespace
} // namespace kvr::test
