#include <gtest/gtest.h>

#include "state/equipment.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/sys_figure.h"
#include "state/tables.h"

using kvr::BuildEquip;
using kvr::EquipLevel;
namespace st = kvr::stat;

namespace {

std::int32_t N(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// The non-zero entries of a row, as (stat, value).
std::vector<std::pair<int, int>> entries(const StatVector& row) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < StatVector::size; ++i)
        if (N(row[i]) != 0) out.emplace_back(i, N(row[i]));
    return out;
}

using Texts = std::vector<std::optional<std::string>>;

} // namespace

TEST(BuildEquip, FullyScriptedDrawOrder) {
    plat::ScriptedRandom rng{
        0.75,    // type: round(6.0) = 6, body armour
        0.5,     // picture: entry round(5.5) = 6
        0.3,     // level: round(9.3) + 1 = 10
        0.5,     // blue: round(4.5) = 5 < 6, yes
        0.35,    // purple: round(3.5) = 4, no
        0.1,     // yellow: round(1.0) = 1 < 2, yes
        0.6,     // white stat: round(3.0) = 3, defence 3
        0.0,     // green pair 0: maxhp 12
        5.0 / 7, // blue pair 5: resist 2
        0.99,    // yellow pair 7: critrate 4
    };
    const EquipItem e = BuildEquip(rng);
    EXPECT_EQ(rng.remaining(), 0u);

    const EquipHeader& h = e.equipheader;
    EXPECT_EQ(h.equiptype, 6);
    EXPECT_EQ(h.equipimage, "body006");
    EXPECT_EQ(h.equiplevel, 10);
    EXPECT_EQ(h.qualityframe, "bg6");
    // 30 at level 10, green 16, blue 32, yellow 128.
    EXPECT_EQ(N(h.equipvalue), 206);
    EXPECT_EQ(h.textimages,
              (Texts{"ntext208", "info108", "info035", std::nullopt, "info011", "info047", std::nullopt, "info034"}));
    using E = std::vector<std::pair<int, int>>;
    EXPECT_EQ(entries(e.whiterow), (E{{st::defence, 9}}));
    EXPECT_EQ(entries(e.greenrow), (E{{st::maxhp, 36}}));
    EXPECT_EQ(entries(e.bluerow), (E{{st::resist, 9}}));
    EXPECT_TRUE(entries(e.purplerow).empty());
    EXPECT_EQ(entries(e.yellowrow), (E{{st::critrate, 36}}));
    // Absent entries are stored as scrambled zeros.
    EXPECT_EQ(e.purplerow.atkbreak.size(), 8u);
}

TEST(BuildEquip, LevelTenWeaponExamples) {
    // Type 0 at level 10, green maxhp 24, blue critrate 10.
    plat::ScriptedRandom rng{0.0, 0.0, 7.0 / 9};
    const EquipItem e = BuildEquip(rng, 0, 10, false, true, true);
    EXPECT_EQ(rng.remaining(), 0u);
    EXPECT_EQ(e.equipheader.equipimage, "wepon000");
    EXPECT_EQ(N(e.whiterow.attack), 24);
    EXPECT_EQ(N(e.whiterow.hpregen), 9);
    EXPECT_EQ(N(e.greenrow.maxhp), 72);
    EXPECT_EQ(N(e.bluerow.critrate), 45);
    EXPECT_EQ(e.equipheader.qualityframe, "bg4");
}

TEST(BuildEquip, StarterAndFixedTiers) {
    {
        plat::ScriptedRandom rng{0.0};
        const EquipItem e = BuildEquip(rng, 3, -99, false);
        EXPECT_EQ(e.equipheader.equipimage, "minor100");
        EXPECT_EQ(e.equipheader.equiplevel, 1);
        EXPECT_EQ(N(e.equipheader.equipvalue), 2);
        EXPECT_EQ(e.equipheader.qualityframe, "bg2");
        EXPECT_EQ(e.equipheader.textimages, (Texts{"ntext203", "info104", "info010"}));
        EXPECT_EQ(entries(e.whiterow), (std::vector<std::pair<int, int>>{{st::maxhp, 8}}));
    }
    {
        // Only the blue flag: a blue row and no green one; value 7 + 16 * 4 / 5.
        plat::ScriptedRandom rng{0.0, 0.0, 0.0};
        const EquipItem e = BuildEquip(rng, 7, 4, false, false, true);
        EXPECT_EQ(rng.remaining(), 0u);
        EXPECT_EQ(e.equipheader.qualityframe, "bg4");
        EXPECT_EQ(e.equipheader.textimages[1], "info106");
        EXPECT_TRUE(entries(e.greenrow).empty());
        EXPECT_FALSE(entries(e.bluerow).empty());
        EXPECT_EQ(N(e.equipheader.equipvalue), 7 + 12);
        EXPECT_FALSE(e.equipheader.textimages[4].has_value());
        EXPECT_TRUE(e.equipheader.textimages[5].has_value());
    }
    {
        // Level 1: small entries become 1; all four tiers add 1 + 3 + 6 + 12 to the value 2.
        plat::ScriptedRandom rng{0.0, 0.0, 0.0, 0.0, 0.0};
        const EquipItem e = BuildEquip(rng, 0, 1, false, true, true, true, true);
        EXPECT_EQ(N(e.whiterow.hpregen), 1);
        EXPECT_EQ(N(e.whiterow.attack), 2);
        EXPECT_EQ(N(e.equipheader.equipvalue), 24);
        EXPECT_EQ(e.equipheader.qualityframe, "bg6");
        EXPECT_EQ(e.equipheader.textimages[1], "info108");
    }
    {
        // A ring draws from the necklace group; mpregen is halved after scaling.
        plat::ScriptedRandom rng{0.0, 0.0, 4.0 / 12};
        const EquipItem e = BuildEquip(rng, 8, 20, false, true);
        EXPECT_EQ(e.equipheader.equipimage, "ring000");
        EXPECT_EQ(N(e.whiterow.maxhp), 72);  // int(12 * 20 * 0.3)
        EXPECT_EQ(N(e.greenrow.mpregen), 3); // int(int(1 * 20 * 0.3) / 2)
    }
}

TEST(BuildEquip, LevelsPastTheTable) {
    // Endless chests pass level 32: value 440 + 30 per level above it.
    plat::ScriptedRandom rng{0.0};
    const EquipItem e = BuildEquip(rng, 0, 250, false);
    EXPECT_EQ(e.equipheader.equiplevel, 250);
    EXPECT_EQ(N(e.equipheader.equipvalue), 440 + 218 * 30);
    EXPECT_EQ(N(e.whiterow.attack), 600);
    // Absurd levels saturate instead of overflowing.
    plat::ScriptedRandom rng2{0.0};
    const EquipItem big = BuildEquip(rng2, 0, 2000000000, false);
    EXPECT_EQ(N(big.whiterow.attack), 2147483647);
    EXPECT_EQ(N(big.equipheader.equipvalue), 2147483647);
}

TEST(BuildEquip, LevelRanges) {
    {
        // Drawn again until the level lies within the range.
        plat::ScriptedRandom rng{0.0, 0.0, 0.99, 5.0 / 31};
        const EquipItem e = BuildEquip(rng, 0, EquipLevel::range(5, 6), false);
        EXPECT_EQ(rng.remaining(), 0u);
        EXPECT_EQ(e.equipheader.equiplevel, 6);
    }
    {
        // The ends are clamped to 1..32 first.
        plat::ScriptedRandom rng{0.0, 0.5, 0.99};
        const EquipItem e = BuildEquip(rng, 0, EquipLevel::range(40, 90), false);
        EXPECT_EQ(e.equipheader.equiplevel, 32);
    }
    // An inverted range draws no level at all: the script holds only the picture draw.
    for (auto [low, high, want] : {std::tuple{9, 3, 9}, std::tuple{1, 0, 1}, std::tuple{-5, -9, 1}}) {
        plat::ScriptedRandom rng{0.0};
        const EquipItem e = BuildEquip(rng, 0, EquipLevel::range(low, high), false);
        EXPECT_EQ(e.equipheader.equiplevel, want);
        EXPECT_EQ(rng.remaining(), 0u);
    }
}

TEST(BuildFuwen, DrawsAndValue) {
    plat::ScriptedRandom rng{1.0 / 11 * 7, 0.7};
    const RuneItem r = kvr::BuildFuwen(rng);
    EXPECT_EQ(r.runeskill, 7);
    EXPECT_EQ(N(r.runelevel), 4); // round(3.5)
    EXPECT_EQ(N(r.runevalue), 50);
    plat::ScriptedRandom none;
    const RuneItem fixed = kvr::BuildFuwen(none, 2, 0);
    EXPECT_EQ(fixed.runeskill, 2);
    EXPECT_EQ(N(fixed.runelevel), 0);
    EXPECT_EQ(N(fixed.runevalue), 10);
}

TEST(Putupequip, RefreshesCardsAndStats) {
    plat::SeededRandom seeded(7);
    HeroRoll roll = kvr::Rndhero(seeded, std::nullopt);
    GameRecord allinfo = kvr::BuildHero(roll);
    PlayArr playarr;
    HeroRecord& hero = *allinfo.partyheroes[0];
    playarr[0] = HeroView{kvr::cardimagesOf(hero), kvr::GetHeroData(allinfo, hero)};
    const auto cards = playarr[0]->cardimages;

    // A ring changes no picture but the stats.
    plat::ScriptedRandom rng{0.0, 0.0};
    hero.ringslot = BuildEquip(rng, 8, 5, false);
    kvr::putupequip(allinfo, playarr, 0, 5);
    EXPECT_EQ(playarr[0]->cardimages, cards);
    EXPECT_EQ(N(playarr[0]->herostats.maxhp),
              34 + N(hero.minorslot->whiterow.maxhp) + N(hero.bodyslot->whiterow.maxhp) + 18);
    EXPECT_EQ(N(playarr[0]->herostats.curhp), N(playarr[0]->herostats.maxhp)); // the town: full

    // Taking off the weapon shows the empty weapon and the plain frame.
    hero.weaponslot.reset();
    kvr::putdownequip(allinfo, playarr, 0, 1);
    EXPECT_EQ(playarr[0]->cardimages[1], "wepon999");
    EXPECT_EQ(playarr[0]->cardimages[5], "block12");
    hero.minorslot.reset();
    kvr::putdownequip(allinfo, playarr, 0, 2);
    EXPECT_EQ(playarr[0]->cardimages[0], "minor999");
    hero.bodyslot.reset();
    kvr::putdownequip(allinfo, playarr, 0, 3);
    EXPECT_EQ(playarr[0]->cardimages[2], "body999");
    EXPECT_EQ(playarr[0]->cardimages[3], roll.face);

    // Putting a type-2 weapon on sets its frame.
    plat::ScriptedRandom rng2{0.0};
    hero.weaponslot = BuildEquip(rng2, 2, 3, false);
    kvr::putupequip(allinfo, playarr, 0, 1);
    EXPECT_EQ(playarr[0]->cardimages[1], "wepon200");
    EXPECT_EQ(playarr[0]->cardimages[5], "block14");

    // Slots without a hero or a view, and bad slot numbers, are left alone.
    kvr::putupequip(allinfo, playarr, 1, 1);
    kvr::putupequip(allinfo, playarr, 7, 1);
    EXPECT_FALSE(playarr[1].has_value());
}
