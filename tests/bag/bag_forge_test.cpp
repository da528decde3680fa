// The forge and the rune upgrade on the bag screen: the panels, the tier
// arrows, forging with scripted draws, upgrades by level, the refusals and
// the save at once; a visit to the forge opened by its keeper.
#include <gtest/gtest.h>

#include "screens/systexiao.h"
#include "state/tables.h"
#include "tests/bag/bag_fixture.h"

namespace kvr::test {
namespace {

// A level-1 white weapon: group 0, whose first affix pair is (maxhp, 24).
BagSlot whiteWeapon() {
    plat::SeededRandom r(3);
    return kvr::BuildEquip(r, 0, 1, false);
}

struct Workshop : BagGame {
    using BagGame::BagGame;
    // The bag screen on a workshop panel, as its keeper opens it.
    bool openOn(const std::string& panel) {
        bag().ShowGPBag(*g.sparr(), *g.info(), *g.img(), panel);
        g.step(32);
        return g.shown("Bagstage") && g.shown(panel);
    }
    // Presses a button with the random source scripted: the values first, then
    // enough for the particle burst.
    void pressScripted(const std::string& button, std::initializer_list<double> values) {
        plat::ScriptedRandom scripted(values);
        for (int i = 0; i < 400; ++i) scripted.push(0.5);
        plat::Random* seeded = g.info()->random;
        g.info()->random = &scripted;
        g.tap(button);
        g.info()->random = seeded;
    }
    bool enabled(const std::string& button) { return g.img()->get<plat::Button>(button)->enabled(); }
};

TEST(Forge, ABase24AffixAtLevelOneIsSevenOnTheGreenTierAndTwentyOneOnTheYellow) {
    struct Case {
        int tier;
        long entry;
        const char* frame;
        const char* quality;
    };
    const Case cases[] = {{0, 7, "bg3", "info105"}, {3, 21, "bg6", "info108"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        Workshop w({whiteWeapon(), stone(0, 9), stone(1, 4), stone(2, 2), stone(3, 1)});
        ASSERT_TRUE(w.ok);
        w.rec().globalinfo.progress = enc(15);
        ASSERT_TRUE(w.openOn("composestage"));
        EXPECT_EQ(w.bag().stonenum, 0);
        EXPECT_FALSE(w.enabled("composeyes")); // nothing selected
        EXPECT_EQ(w.g.picture("comthing"), "bg14");
        ASSERT_TRUE(w.g.tap("bagthingbg0"));
        EXPECT_TRUE(w.enabled("composeyes"));
        EXPECT_FALSE(w.enabled("bagequip"));
        EXPECT_EQ(w.g.picture("comthing"), w.g.picture("bagthing0"));
        for (int t = 0; t < c.tier; ++t) ASSERT_TRUE(w.g.tap("composeright"));
        EXPECT_EQ(w.bag().stonenum, c.tier);
        EXPECT_EQ(w.g.picture("comtext"), std::string(kvr::cominfoarr[static_cast<std::size_t>(c.tier)]));
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(labelDigits(w.g, "comcost" + std::to_string(g)),
                      std::to_string(kvr::comarr[static_cast<std::size_t>(c.tier)][static_cast<std::size_t>(g)]));
        const std::size_t texts = std::get<EquipItem>(*w.rec().bagslots[0]).equipheader.textimages.size();
        ASSERT_LE(texts, static_cast<std::size_t>(4 + c.tier)); // the tier's place lies past the item's names

        w.pressScripted("composeyes", {0.0}); // the first pair of the group
        const EquipItem& item = std::get<EquipItem>(*w.rec().bagslots[0]);
        EXPECT_EQ(num(item.row(1 + c.tier).maxhp), c.entry);
        const auto& names = item.equipheader.textimages;
        ASSERT_EQ(names.size(), static_cast<std::size_t>(5 + c.tier));
        for (std::size_t k = texts; k < names.size() - 1; ++k) EXPECT_FALSE(names[k]) << k;
        EXPECT_EQ(item.equipheader.qualityframe, c.frame);
        EXPECT_EQ(names[1], std::string(c.quality));
        // The stones of the tier went; grade 0 keeps what was over.
        const auto& need = kvr::comarr[static_cast<std::size_t>(c.tier)];
        ASSERT_TRUE(w.rec().bagslots[1]);
        EXPECT_EQ(num(std::get<StoneItem>(*w.rec().bagslots[1]).stonecount), 9 - need[0]);
        EXPECT_EQ(w.rec().bagslots[4].has_value(), need[3] == 0);
        // Saved at once; still selected, redrawn with the new quality.
        EXPECT_EQ(savedGame(w.g), w.rec());
        EXPECT_EQ(w.bag().choosenum, 0);
        EXPECT_EQ(w.g.picture("bagthingrate0"), c.frame);
        EXPECT_EQ(w.g.picture("comrate"), c.frame);
        EXPECT_EQ(w.g.picture("bagthingbg0"), "block16");
        EXPECT_EQ(w.g.picture("baginfotext1"), c.quality);
        // The detail panel skips the missing names: the new affix follows the white stats.
        int rows = 1; // the level row
        for (const auto& n : names) rows += n ? 1 : 0;
        EXPECT_EQ(w.g.picture("baginfotext" + std::to_string(rows - 1)), *names.back());
        EXPECT_FALSE(w.g.shown("baginfotext" + std::to_string(rows)));
        EXPECT_GE(played(w.g, "get"), 1);
        EXPECT_GT(w.g.info()->systexiao->liveParticles(), 0);
    }
}

TEST(Forge, RefusalsAndTheArrowsLimits) {
    Workshop w({whiteWeapon(), stone(0, 8), stone(1, 4), stone(2, 2), rune(1)});
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.openOn("composestage"));
    auto left = w.g.img()->get<plat::Button>("composeleft");
    auto right = w.g.img()->get<plat::Button>("composeright");
    EXPECT_FALSE(left->enabled());
    EXPECT_TRUE(right->enabled());
    for (int t = 0; t < 3; ++t) ASSERT_TRUE(w.g.tap("composeright"));
    EXPECT_TRUE(left->enabled());
    EXPECT_FALSE(right->enabled());
    // A rune is no target.
    ASSERT_TRUE(w.g.tap("bagthingbg4"));
    EXPECT_FALSE(w.enabled("composeyes"));
    EXPECT_EQ(w.g.picture("comthing"), "bg14");
    // No grade-3 stone: refused, nothing taken, nothing saved.
    const GameRecord before = w.rec();
    const plat::Value saved = w.g.save().get(kvr::kPlaydataKey);
    ASSERT_TRUE(w.g.tap("bagthingbg0"));
    const int errors = played(w.g, "error");
    w.pressScripted("composeyes", {0.0});
    EXPECT_EQ(w.rec(), before);
    EXPECT_TRUE(w.g.save().get(kvr::kPlaydataKey) == saved);
    EXPECT_EQ(played(w.g, "error"), errors + 1);
    // The tier shown starts at 0 at every opening.
    ASSERT_TRUE(w.g.tap("bagclose", 32));
    ASSERT_TRUE(w.openOn("composestage"));
    EXPECT_EQ(w.bag().stonenum, 0);
    EXPECT_EQ(w.g.picture("comtext"), std::string(kvr::cominfoarr[0]));
}

TEST(RuneUpgrade, CostsFortyAndAHundredALevelOneLevelAPress) {
    struct Case {
        int level;
        long hor;
        bool upgrades;
    };
    const Case cases[] = {{0, 40, true}, {0, 39, false}, {5, 540, true}, {5, 539, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " with " + std::to_string(c.hor));
        Workshop w({potion(17, 1), rune(3, c.level)});
        ASSERT_TRUE(w.ok);
        w.rec().globalinfo.hornum = enc(c.hor);
        ASSERT_TRUE(w.openOn("fuwenupstage"));
        EXPECT_FALSE(w.enabled("fuwenupyes"));
        EXPECT_EQ(labelDigits(w.g, "fuwenupcostnum"), "0");
        ASSERT_TRUE(w.g.tap("bagthingbg0")); // a potion is no target
        EXPECT_FALSE(w.enabled("fuwenupyes"));
        ASSERT_TRUE(w.g.tap("bagthingbg1"));
        EXPECT_TRUE(w.enabled("fuwenupyes"));
        EXPECT_EQ(w.g.picture("fuwenupbg"), "block4");
        EXPECT_EQ(labelDigits(w.g, "fuwenupcostnum"), std::to_string(40 + 100 * c.level));
        const GameRecord before = w.rec();
        const int errors = played(w.g, "error");
        ASSERT_TRUE(w.g.tap("fuwenupyes"));
        const RuneItem& r = std::get<RuneItem>(*w.rec().bagslots[1]);
        if (!c.upgrades) {
            EXPECT_EQ(w.rec(), before);
            EXPECT_EQ(played(w.g, "error"), errors + 1);
            continue;
        }
        EXPECT_EQ(num(r.runelevel), c.level + 1);
        EXPECT_EQ(num(r.runevalue), 10 + 10 * (c.level + 1));
        EXPECT_EQ(num(w.rec().globalinfo.hornum), 0);
        EXPECT_EQ(savedGame(w.g), w.rec());
        EXPECT_EQ(w.bag().choosenum, 1);
        EXPECT_EQ(labelDigits(w.g, "fuwenupcostnum"), std::to_string(40 + 100 * (c.level + 1)));
        EXPECT_EQ(w.g.picture("bagthingbg1"), "block18");
        // A cost above 30 rolls the hor counter down over 30 units.
        if (40 + 100 * c.level > 30) {
            EXPECT_NEAR(w.g.info()->gp->nowhor, 30, 2); // a frame or two of rolling already
        }
    }
}

TEST(Forge, AVisitToTheForgeOpenedByItsKeeperInBothLanguages) {
    for (const char* lang : {"en", "zh-CN"}) {
        SCOPED_TRACE(lang);
        Workshop w({whiteWeapon(), stone(0, 3), rune(4, 2)}, 10, 0, lang, 1,
                   [](GameRecord& r) { r.globalinfo.progress = enc(15); });
        ASSERT_TRUE(w.ok);
        int keeper = -1;
        for (const MapEntity& e : w.data().mapinfo.entities)
            if (e.entityname == "block120") keeper = e.entitycell.index();
        ASSERT_GE(keeper, 0);
        ASSERT_TRUE(w.g.tap("landbg" + std::to_string(keeper)));
        ASSERT_TRUE(w.g.stepUntil([&] { return w.g.shown("composestage"); }, 300));
        w.g.step(40);
        EXPECT_FALSE(w.g.shown("bagherostage"));
        shoot(w.g, std::string("forge_open_") + lang + ".png");
        ASSERT_TRUE(w.g.tap("bagthingbg0"));
        w.pressScripted("composeyes", {0.0});
        EXPECT_EQ(w.g.picture("bagthingrate0"), "bg3");
        w.g.step(10);
        shoot(w.g, std::string("forge_done_") + lang + ".png");
        ASSERT_TRUE(w.g.tap("bagclose", 32));
        EXPECT_FALSE(w.g.shown("Bagstage"));
        EXPECT_FALSE(locked(w.g));
        EXPECT_EQ(savedGame(w.g), w.rec());
        // The rune keeper's panel, for the eye.
        ASSERT_TRUE(w.openOn("fuwenupstage"));
        ASSERT_TRUE(w.g.tap("bagthingbg2"));
        shoot(w.g, std::string("fuwenup_") + lang + ".png");
    }
}

} // namespace
} // namespace kvr::test
