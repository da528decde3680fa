/*
 * Compares the game's constant tables with literal values and with formulas that tie one table to
 * another. The literal checks catch a changed entry, while the loops over stat pictures, stages
 * and town cells catch entries that no longer agree with each other. The tests only read the
 * tables, so they can run in any order. Indexes are zero-based even where the game counts from
 * one, as with stages.
 */
#include "state/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kvr;

TEST(Tables, HeroStatsAndDisplayOrder) {
    EXPECT_EQ(herobasedata, (std::array<int, 4>{34, 20, 3, 1}));
    EXPECT_EQ(infolen, 16);
    EXPECT_EQ(infoarr, (std::array<int, 16>{2, 8, 6, 13, 3, 9, 7, 14, 0, 5, 4, 12, 1, 10, 11, 15}));
    EXPECT_EQ(std::set<int>(infoarr.begin(), infoarr.end()).size(), 16u);
}

TEST(Tables, StatNamePicturesFollowTheBasePlusTier) {
    const std::array<const std::array<std::string_view, 16>*, 5> tiers = {&whitearr, &greenarr, &bluearr, &purparr,
                                                                          &yellowarr};
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 16; ++i) {
            // Picture numbers of one stat run on by tier: base 50 for stat 0 gives info050 in
            // whitearr and info054 in yellowarr.
            std::string n = std::to_string(statnamebase[i] + k);
            // Pads to three digits, so 6 becomes 006. The count is unsigned, so a number of four
            // digits would wrap it round and make insert throw.
            n.insert(0, 3 - n.size(), '0');
            EXPECT_EQ((*tiers[k])[i], "info" + n) << k << " " << i;
        }
    // The loop would still pass if statnamebase and the pictures moved together, so these fixed
    // names hold the bases themselves in place.
    EXPECT_EQ(whitearr[0], "info050");
    EXPECT_EQ(whitearr[1], "info035");
    EXPECT_EQ(whitearr[2], "info010");
    EXPECT_EQ(yellowarr[15], "info079");
    EXPECT_EQ(whitearr[kvr::stat::maxmp], "info000");
    EXPECT_EQ(greenarr[kvr::stat::hpregen], "info006");
}

TEST(Tables, MonstersAndStages) {
    EXPECT_EQ(floormob[0], "mob008");
    EXPECT_EQ(floormob[2], "mob006");
    EXPECT_EQ(floormob[26], "mob000");
    EXPECT_EQ(floormob[32], "mob011");
    EXPECT_EQ(std::set<std::string_view>(floormob.begin(), floormob.end()).size(), 33u);
    // The steps from 31 to 32 at index 12 and from 32 to 33 at index 26 are checked on both sides,
    // so a table shifted by one place fails here.
    EXPECT_EQ(getarr[0], 22);
    EXPECT_EQ(getarr[11], 31);
    EXPECT_EQ(getarr[12], 32);
    EXPECT_EQ(getarr[25], 32);
    EXPECT_EQ(getarr[26], 33);
    EXPECT_EQ(getarr[31], 33);
    EXPECT_EQ(namearr[0], "rtext092");
    EXPECT_EQ(namearr[1], "rtext020");
    EXPECT_EQ(namearr[4], "rtext087");
    EXPECT_EQ(namearr[12], "rtext069");
    EXPECT_EQ(namearr[32], "rtext083");
    EXPECT_EQ(floorinfoarr[0], "rtext064");
    EXPECT_EQ(floorinfoarr[10], "rtext063");
    EXPECT_EQ(floorinfoarr[30], "rtext062");
    for (int s = 2; s <= 32; s += 2) EXPECT_EQ(floorinfoarr[s - 1], "rtext084") << s;
    EXPECT_EQ(npcarr[0], "block100");
    EXPECT_EQ(npcarr[11], "block126");
}

TEST(Tables, StageRowsAgreeWithTheFloorRules) {
    for (int s = 1; s <= 32; ++s) {
        const auto& row = stagetable[s - 1];
        SCOPED_TRACE(s);
        EXPECT_EQ(row.stage, s);
        // Odd and even stages follow separate rules, so the count does not rise steadily: stage 1
        // has 3 floors, stage 2 has 7 and stage 3 has 6.
        EXPECT_EQ(row.floors, s % 2 ? 3 * (s + 1) / 2 : 3 * s / 2 + 4);
        // One tier for every 8 floors, at most 4, then capped by stage. The cap matters at stage
        // 8: 16 floors give tier 2, but the limit there is 1.
        int tier = std::min(row.floors / 8, 4);
        if (s <= 2) tier = 0;
        else if (s <= 8) tier = std::min(tier, 1);
        else if (s <= 13) tier = std::min(tier, 2);
        else if (s <= 19) tier = std::min(tier, 3);
        else tier = 4;
        EXPECT_EQ(row.chesttier, tier);
        EXPECT_EQ(row.monsters, s <= 3 ? 2 : s <= 6 ? 3 : 4);
    }
    EXPECT_EQ(stagetable[20].theme, 2); // stages 21, 22 share theme 2 with 5, 6
    EXPECT_EQ(stagetable[31].theme, 14);
    EXPECT_EQ(floorthemes[0].borders[0], "map100");
    EXPECT_EQ(floorthemes[7].borders[3], "map122");
    EXPECT_EQ(floorthemes[12].decoration, "block144");
    EXPECT_EQ(floorthemes[14].tiles, TileSet::B);
}

TEST(Tables, ItemsStonesAndRunes) {
    EXPECT_EQ(thingarr[0], "item000");
    EXPECT_EQ(thingarr[3], "item006"); // kind 14
    EXPECT_EQ(thingarr[13], "item017");
    EXPECT_EQ(thingpricearr, (std::array<int, 14>{2, 8, 9, 10, 15, 30, 4, 16, 36, 9, 6, 4, 6, 1}));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(thingtable[i].kind, 11 + i);
    EXPECT_EQ(getthingarr[0].size(), 8u);
    EXPECT_EQ(getthingarr[1].size(), 13u);
    EXPECT_EQ(getthingarr[2].size(), 19u);
    EXPECT_EQ(getthingarr[3].size(), 22u);
    EXPECT_EQ(getthingarr[3].back(), 20);
    // The four stone tables share one index: pictures count down from item010 while backgrounds
    // count up from bg3, so reordering one alone would mismatch them.
    EXPECT_EQ(stonearr, (std::array<std::string_view, 4>{"item010", "item009", "item008", "item007"}));
    EXPECT_EQ(stonebgarr, (std::array<std::string_view, 4>{"bg3", "bg4", "bg5", "bg6"}));
    EXPECT_EQ(stonebuypricearr, (std::array<int, 4>{14, 42, 126, 252}));
    EXPECT_EQ(stonepricearr, (std::array<int, 4>{4, 10, 20, 30}));
    EXPECT_EQ(fuwenarr[0], "skill000");
    EXPECT_EQ(fuwenarr[11], "skill011");
    EXPECT_EQ(fuwencostarr, (std::array<int, 12>{4, 5, 4, 4, 6, 3, 3, 7, 4, 4, 4, 5}));
    EXPECT_EQ(funwenhitarr, (std::array<int, 12>{20, 16, 3, 14, 10, 10, 8, 10, 10, 10, 10, 10}));
    // No entry here is above its partner in funwenhitarr, and entries 2, 8 and 11 are equal.
    EXPECT_EQ(funwenhitarr2, (std::array<int, 12>{16, 12, 3, 10, 8, 6, 6, 8, 10, 6, 6, 10}));
    EXPECT_EQ(statearr[1], "image030");
    EXPECT_EQ(statearr[8], "image107");
}

TEST(Tables, BonusTableAndEquipIds) {
    const auto& b = bonustable();
    const std::array<std::size_t, 8> sizes = {10, 5, 6, 7, 3, 7, 8, 13};
    for (int g = 0; g < 8; ++g) EXPECT_EQ(b[g].size(), sizes[g]) << g;
    EXPECT_EQ(b[0][0].stat, kvr::stat::maxhp);
    EXPECT_EQ(b[0][0].base, 24);
    EXPECT_EQ(b[0][9].stat, kvr::stat::extradmg);
    EXPECT_EQ(b[1][3].stat, kvr::stat::mpsteal);
    EXPECT_EQ(b[7][9].stat, kvr::stat::armorbreak);
    EXPECT_EQ(b[7][9].base, 6);
    const auto& ids = equipids();
    EXPECT_EQ(ids.wepon[1].front(), "100");
    EXPECT_EQ(ids.wepon[2].back(), "211");
    EXPECT_EQ(ids.face.size(), 10u);
    EXPECT_EQ(ids.face.back(), "009");
    EXPECT_EQ(ids.minor[0].front(), "100");
    EXPECT_EQ(ids.minor[2].back(), "011");
    EXPECT_EQ(ids.jewel.size(), 12u);
    EXPECT_EQ(ids.body[5], "005");
}

TEST(Tables, OtherClassesTables) {
    EXPECT_EQ(soundeffects[0], "res/sound/click.mp3");
    EXPECT_EQ(soundeffects[18], "res/sound/atk7.mp3");
    EXPECT_EQ(soundeffects[21], "res/sound/block.mp3");
    EXPECT_EQ(heroinfoarr[8].byWeaponType[1], "016");
    EXPECT_EQ(heroinfoarr[7].id, "165");
    EXPECT_EQ(heroinfoarr[15].id, "164");
    EXPECT_EQ(bodyarr[5], "block");
    EXPECT_EQ(mobinfoname[3], "block131");
    EXPECT_EQ(comarr[3], (std::array<int, 4>{8, 4, 2, 1}));
    EXPECT_EQ(getfuwen[2].size(), 12u);
    // Values 0 and 1 give the same record name, while 2 has its own.
    EXPECT_EQ(saveRecordName(0), "Kelvoransysinfo");
    EXPECT_EQ(saveRecordName(1), "Kelvoransysinfo");
    EXPECT_EQ(saveRecordName(2), "KelvoransysinfoWeb");
}

TEST(Tables, TownLayout) {
    int previous = 0;
    std::set<int> cells;
    // A cell becomes x + 6 * y, unique only while x is 0 to 5; cell (2, 1) is 8. Scenery goes in
    // first and may overlap itself, since only the insertions from townnpcs are checked.
    for (const auto& o : townscenery) cells.insert(o.x + 6 * o.y);
    for (const auto& n : townnpcs) {
        // Thresholds may repeat but must not fall along the list, and the first must not be
        // negative.
        EXPECT_GE(n.threshold, previous);
        previous = n.threshold;
        EXPECT_TRUE(cells.insert(n.x + 6 * n.y).second) << n.name;
    }
    EXPECT_FALSE(cells.count(2 + 6 * 1)); // the party's start cell
    for (std::size_t i = 0; i < townnpcs.size(); ++i) EXPECT_EQ(townnpcs[i].name, npcarr[i]);
}
