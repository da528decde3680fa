#include <gtest/gtest.h>

#include "state/equipment.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace st = kvr::stat;

namespace {

ScrambledNumber S(std::int64_t n) { return SysFigure::NumEncrypt(n); }
std::int32_t N(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

HeroRecord bareHero(int level = 1) {
    HeroRecord h;
    h.basestats = {S(34), S(20), S(3), S(1)};
    h.statlevels = {S(level), S(level), S(level), S(level)};
    h.facename = "face001";
    return h;
}

// An item whose white row holds only the given stat.
EquipItem itemGiving(int type, int statIndex, int value) {
    EquipItem e;
    e.equipheader.equiptype = type;
    e.equipheader.equipimage = "body001";
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < 16; ++i) e.row(t)[i] = S(0);
    e.whiterow[statIndex] = S(value);
    return e;
}

struct Party {
    GameRecord allinfo;
    PlayArr playarr;

    Party(int stage, HeroRecord hero) {
        allinfo.globalinfo.curstage = S(stage);
        allinfo.globalinfo.statseen.assign(16, false);
        allinfo.partyheroes[0] = std::move(hero);
        playarr[0] =
            HeroView{kvr::cardimagesOf(*allinfo.partyheroes[0]), kvr::GetHeroData(allinfo, *allinfo.partyheroes[0])};
    }
    HeroRecord& hero() { return *allinfo.partyheroes[0]; }
    HeroStats& stats() { return playarr[0]->herostats; }
};

} // namespace

TEST(GetHeroData, BareHeroAndTraining) {
    GameRecord allinfo;
    allinfo.globalinfo.statseen.assign(16, false);
    const HeroStats s = kvr::GetHeroData(allinfo, bareHero());
    for (int i = 0; i < 16; ++i) {
        const int want = i == st::attack ? 3 : i == st::defence ? 1 : i == st::maxhp ? 34 : i == st::maxmp ? 20 : 0;
        EXPECT_EQ(N(s[i]), want) << i;
        EXPECT_EQ(s[i].size(), 8u);
    }
    EXPECT_EQ(N(s.curhp), 34);
    EXPECT_EQ(N(s.curmp), 20);
    // maxhp, maxmp, attack and defence sit at display positions 0, 4, 8 and 12.
    std::vector<bool> seen(16, false);
    for (int pos : {0, 4, 8, 12}) seen[pos] = true;
    EXPECT_EQ(allinfo.globalinfo.statseen, seen);

    // Level 3 everywhere and two items, every tier row counted.
    HeroRecord h = bareHero(3);
    h.weaponslot = itemGiving(0, st::attack, 5);
    h.weaponslot->yellowrow.poisonhit = S(2);
    h.ringslot = itemGiving(8, st::maxhp, 10);
    h.ringslot->greenrow.maxhp = S(6);
    const HeroStats t = kvr::GetHeroData(allinfo, h);
    EXPECT_EQ(N(t.attack), 3 + 4 + 5);
    EXPECT_EQ(N(t.defence), 1 + 4);
    EXPECT_EQ(N(t.maxhp), 34 + 16 + 16);
    EXPECT_EQ(N(t.maxmp), 20 + 12);
    EXPECT_EQ(N(t.poisonhit), 2);
    EXPECT_EQ(N(t.curhp), 66);
    EXPECT_TRUE(allinfo.globalinfo.statseen[3]); // poisonhit's position

    // A broken statseen array is grown, not overrun.
    allinfo.globalinfo.statseen.clear();
    kvr::GetHeroData(allinfo, h);
    EXPECT_EQ(allinfo.globalinfo.statseen.size(), 16u);
}

TEST(Nowhpmp, FloorKeepsHpTownFills) {
    HeroRecord h = bareHero();
    h.bodyslot = itemGiving(6, st::maxhp, 12);

    // Taking off a 12-HP item on a floor at full HP lowers HP to the new maximum.
    Party floor(3, h);
    ASSERT_EQ(N(floor.stats().curhp), 46);
    floor.hero().bodyslot.reset();
    kvr::putdownequip(floor.allinfo, floor.playarr, 0, 3);
    EXPECT_EQ(N(floor.stats().maxhp), 34);
    EXPECT_EQ(N(floor.stats().curhp), 34);
    EXPECT_EQ(floor.playarr[0]->cardimages[2], "body999");

    // Putting it on again on the floor leaves HP where it was.
    floor.stats().curhp = S(20);
    floor.hero().bodyslot = itemGiving(6, st::maxhp, 12);
    kvr::putupequip(floor.allinfo, floor.playarr, 0, 3);
    EXPECT_EQ(N(floor.stats().maxhp), 46);
    EXPECT_EQ(N(floor.stats().curhp), 20);
    EXPECT_EQ(N(floor.stats().curmp), 20);

    // In the town the same change leaves HP full.
    Party town(0, h);
    town.stats().curhp = S(10);
    town.hero().bodyslot.reset();
    kvr::putdownequip(town.allinfo, town.playarr, 0, 3);
    EXPECT_EQ(N(town.stats().curhp), 34);

    // The endless tower counts as a floor.
    Party endless(-1, h);
    endless.stats().curmp = S(3);
    kvr::nowhpmp(endless.allinfo, endless.playarr, 0, endless.stats().curhp, endless.stats().curmp);
    EXPECT_EQ(N(endless.stats().curmp), 3);
}

TEST(Rndhero, RecruitDrawOrder) {
    plat::ScriptedRandom rng{
        0.5,      // off-hand type round(1.0) + 3 = 4
        0.0,      // its picture "minor200"
        0.9,      // weapon type round(1.8) = 2
        3.0 / 11, // its picture "wepon203"
        0.99,     // body picture "body011"
        0.5,      // face entry round(4.5) = 5
    };
    const HeroRecord h = kvr::rndhero(rng, 4);
    EXPECT_EQ(rng.remaining(), 0u);
    EXPECT_EQ(h.basestats, (std::array<ScrambledNumber, 4>{S(34), S(20), S(3), S(1)}));
    EXPECT_EQ(h.minorslot->equipheader.equipimage, "minor200");
    EXPECT_EQ(N(h.minorslot->whiterow.maxhp), 4);
    EXPECT_EQ(N(h.minorslot->whiterow.attack), 1);
    EXPECT_EQ(h.weaponslot->equipheader.equiptype, 2);
    EXPECT_EQ(h.weaponslot->equipheader.equipimage, "wepon203");
    EXPECT_EQ(h.bodyslot->equipheader.equipimage, "body011");
    EXPECT_EQ(N(h.bodyslot->whiterow.defence), 2);
    EXPECT_EQ(h.facename, "face005");
    EXPECT_FALSE(h.chainslot || h.ringslot || h.fuwenslot1 || h.fuwenslot2);
    EXPECT_EQ(h.statlevels, (std::array<ScrambledNumber, 4>{S(4), S(4), S(4), S(4)}));
}

TEST(Rndhero, PartsDifferFromTheHeldRoll) {
    plat::ScriptedRandom first{0.5, 0.0, 0.9, 3.0 / 11, 0.99, 0.5};
    const HeroRoll held = kvr::Rndhero(first, std::nullopt);
    EXPECT_EQ(first.remaining(), 0u);
    EXPECT_EQ(held.wepontype, 2);
    EXPECT_EQ(held.bg, "bg0");

    plat::ScriptedRandom rng{
        0.5,  0.0,      0.5, 0.1, // off-hand equal to the held one, drawn again: "minor201"
        0.9,  3.0 / 11, 0.0, 0.0, // weapon equal, drawn again with its type: "wepon000"
        0.99, 0.0,                // body armour equal, again: "body000"
        0.5,  0.0,                // face equal, again: "face000"
    };
    const HeroRoll r = kvr::Rndhero(rng, held);
    EXPECT_EQ(rng.remaining(), 0u);
    EXPECT_EQ(r.minor.equipheader.equipimage, "minor201");
    EXPECT_EQ(r.wepon.equipheader.equipimage, "wepon000");
    EXPECT_EQ(r.wepontype, 0);
    EXPECT_EQ(r.body.equipheader.equipimage, "body000");
    EXPECT_EQ(r.face, "face000");

    // The roll becomes the new game's hero 0, and its view shows the roll.
    GameRecord g = kvr::BuildHero(r);
    EXPECT_EQ(g.partyheroes[0]->minorslot, r.minor);
    const auto view = kvr::heroviewOf(g, 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cardimages,
              (std::array<std::string, 6>{"minor201", "wepon000", "body000", "face000", "bg0", "block12"}));
    // attack 3 + starter sword 4, maxhp 34 + off-hand 4 + body 4.
    EXPECT_EQ(N(view->herostats.attack), 3 + 4 + 1);
    EXPECT_EQ(N(view->herostats.maxhp), 42);
    EXPECT_EQ(N(view->herostats.curhp), 42);
    EXPECT_FALSE(kvr::heroviewOf(g, 1));
    EXPECT_FALSE(kvr::heroviewOf(g, 3));
}
