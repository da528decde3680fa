// The item operations on a fixture record: every drop kind, with the record
// and the hero's totals after it.
#include <gtest/gtest.h>

#include "tests/bag/bag_fixture.h"

namespace kvr::test {
namespace {

struct OpCase {
    const char* what;
    int stage;
    std::vector<BagSlot> bag;
    int type, n, m;
    int hero = 0;
    // What bag slots 0 and 1, the weapon and the first rune slot hold afterwards
    // ('E' equipment, 'R' rune, 'P' potion, '-' nothing).
    std::string after;
    bool attackUp = false;
    bool attackDown = false;
};

char held(const BagSlot& s) {
    if (!s) return '-';
    if (std::holds_alternative<EquipItem>(*s)) return 'E';
    if (std::holds_alternative<RuneItem>(*s)) return 'R';
    return 'P';
}

TEST(BagOperations, EachDropKindOnTheRecordAndTheTotals) {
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
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.what);
        BagGame w(c.bag, 10, c.stage);
        ASSERT_TRUE(w.ok);
        ASSERT_TRUE(w.open());
        const long attack = num(w.data().playarr[0]->herostats.attack);
        w.use(c.n, c.hero, c.type, c.m);
        w.g.step(40);
        const HeroRecord& h = *w.rec().partyheroes[0];
        const std::string got = {held(kvr::bag::slotAt(w.rec(), 0)), held(kvr::bag::slotAt(w.rec(), 1)),
                                 h.weaponslot ? 'E' : '-', h.fuwenslot1 ? 'R' : '-'};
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
    stats.curhp = enc(1);
    w.use(0, 0, 6);
    EXPECT_GT(num(stats.curhp), 1);
    EXPECT_EQ(num(std::get<ConsumableItem>(*w.rec().bagslots[0]).thingcount), 1);

    stats.curhp = enc(0);
    w.bag().choosenum = 1;
    w.use(1, 0, 6);
    EXPECT_EQ(num(stats.curhp), 0);
    EXPECT_TRUE(w.rec().bagslots[1]); // refused: kept, and so is the selection
    EXPECT_EQ(w.bag().choosenum, 1);
    EXPECT_GE(played(w.g, "error"), 1);
}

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
    w.rec().partyheroes[0]->fuwenslot1 = std::get<RuneItem>(*rune(4));
    ASSERT_TRUE(w.open());
    w.drag("bagthingbg0", "equipbg0");
    EXPECT_TRUE(w.rec().bagslots[0]);
    EXPECT_GE(played(w.g, "error"), 1);
    const long food = num(w.rec().globalinfo.foodnum);
    w.g.tap("equipbg5");
    w.drag("equipbg5", "bagthingbg1", 40);
    EXPECT_EQ(std::get<RuneItem>(*w.rec().bagslots[1]).runeskill, 4);
    EXPECT_EQ(w.rec().partyheroes[0]->fuwenslot1->runeskill, 1);
    EXPECT_EQ(num(w.rec().globalinfo.foodnum), food - 1);
}

TEST(BagOperations, TakingOffWithAFullBagIsRefused) {
    std::vector<BagSlot> full(10, potion(17, 1));
    BagGame w(full, 10);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.open());
    w.use(0, 0, 4);
    EXPECT_TRUE(w.rec().partyheroes[0]->weaponslot);
    EXPECT_FALSE(w.bag().wait);
    EXPECT_GE(played(w.g, "error"), 1);
}

} // namespace
} // namespace kvr::test
