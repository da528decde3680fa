/*
 * Checks the plain game records and the helpers that reach into them by index, then the record a
 * new game starts with and the search for a bag slot. The Records tests build their values in
 * place, while the NewGame tests pass a fixed roll through BuildHero and examine what comes out.
 * Index helpers are held to one rule throughout: a bad index reads as empty or false and a write
 * to it changes nothing. Numbers are stored scrambled, so S and N convert on the way in and out.
 */
#include <gtest/gtest.h>

#include "state/new_game.h"
#include "state/records.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

ScrambledNumber S(std::int64_t n) { return SysFigure::NumEncrypt(n); }
std::int32_t N(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

EquipItem itemWithImage(int type, const std::string& image) {
    EquipItem e;
    e.equipheader.equiptype = type;
    e.equipheader.equipimage = image;
    return e;
}

// Each slot gets a different type and picture, so an item landing in the wrong slot would fail the
// comparison.
HeroRoll sampleRoll() {
    HeroRoll r;
    r.minor = itemWithImage(4, "minor203");
    r.wepon = itemWithImage(1, "wepon105");
    r.body = itemWithImage(6, "body007");
    r.face = "face004";
    r.wepontype = 1;
    return r;
}

} // namespace

TEST(Records, StatsByNameAndIndex) {
    StatVector v;
    v[kvr::stat::critrate] = S(7);
    v[kvr::stat::atkbreak] = S(9);
    EXPECT_EQ(N(v.critrate), 7);
    EXPECT_EQ(N(v.atkbreak), 9);

    // Out of range reads empty and a write lands nowhere.
    v[16] = S(5);
    v[-1] = S(5);
    EXPECT_TRUE(v[16].empty());
    EXPECT_TRUE(static_cast<const StatVector&>(v)[99].empty());
    StatVector fresh;
    fresh.critrate = S(7);
    fresh.atkbreak = S(9);
    // Comparing with a vector that never saw the bad writes proves that they hit no named field.
    EXPECT_EQ(v, fresh);

    HeroStats h;
    // The current values lie behind the shared stats but are reached through the same index
    // operator.
    h[HeroStats::curhpIndex] = S(30);
    h[HeroStats::curmpIndex] = S(12);
    h[kvr::stat::maxhp] = S(34);
    EXPECT_EQ(N(h.curhp), 30);
    EXPECT_EQ(N(h.curmp), 12);
    EXPECT_EQ(N(h.maxhp), 34);

    MobStats m;
    // MobStats has entries 0 to 17, so 17 is the last valid index and 18 below is already out of
    // range.
    m[17] = S(4);
    m[0] = S(10);
    EXPECT_EQ(N(m.mobresistall), 4);
    EXPECT_EQ(N(m.mobhp), 10);
    m[18] = S(1);
    EXPECT_TRUE(m[18].empty());
}

TEST(Records, RemovedEntityKeepsItsPlace) {
    FloorMap map;
    map.entities.emplace_back("block101", CellPos{1, 1});
    MobRecord mob;
    mob.entityname = "mob008";
    mob.entitycell = {3, 4};
    map.entities.emplace_back(mob);
    map.entities.emplace_back("block131", CellPos{5, 5});
    RunState run = RunState::fresh();
    run.doorindex = 0;
    run.chestindex = 2;

    ASSERT_TRUE(map.entities[1].ismob());
    // Clearing leaves an empty entry in place. Erasing it would move block131 from index 2 to 1,
    // and chestindex would then point past the end.
    map.entities[1].clear();
    ASSERT_EQ(map.entities.size(), 3u);
    EXPECT_TRUE(map.entities[1].empty());
    EXPECT_FALSE(map.entities[1].ismob());
    EXPECT_EQ(map.entities[run.doorindex].entityname, "block101");
    EXPECT_EQ(map.entities[run.chestindex].entityname, "block131");
}

TEST(Records, FreshRunState) {
    RunState r = RunState::fresh();
    EXPECT_EQ(r.sparetext, "");
    EXPECT_EQ(r.doorindex, 0);
    EXPECT_EQ(r.chestindex, -1);
    const partystate& p = r.partystate;
    EXPECT_FALSE(p.vulnerable || p.silenced || p.weakened || p.starving);
    // These start as a scrambled zero of eight elements, which differs from an empty number.
    for (const auto* n : {&p.poisoned, &p.atkbuff, &p.resistbuff, &p.defbuff, &p.critbuff}) {
        EXPECT_EQ(n->size(), 8u);
        EXPECT_EQ(N(*n), 0);
    }
}

TEST(Records, FlagWritesAreBoundsSafe) {
    // mobseen of a new game is three short of the last kind's entry.
    std::vector<bool> mobseen(40, false);
    // Writing entry 42 grows the array to 43, with the entries between filled with false.
    kvr::setflag(mobseen, 42, true, kvr::kMobseenLimit);
    ASSERT_EQ(mobseen.size(), 43u);
    EXPECT_TRUE(mobseen[42]);
    EXPECT_FALSE(mobseen[41]);

    std::vector<bool> stageclear(32, false);
    kvr::setflag(stageclear, -1, true, kvr::kStageclearLimit);
    kvr::setflag(stageclear, 32, true, kvr::kStageclearLimit);
    // Cut to 32 bits this index would be 0 and set the first flag, so the range check has to see
    // the full value.
    kvr::setflag(stageclear, 1LL << 40, true, kvr::kStageclearLimit);
    EXPECT_EQ(stageclear, std::vector<bool>(32, false));
    EXPECT_FALSE(kvr::flagat(stageclear, -3));
    EXPECT_FALSE(kvr::flagat(stageclear, 500));

    std::vector<std::optional<ScrambledNumber>> starthp;
    // Growth to three leaves entries 0 and 1 without a value. Index 3 is refused, as there are
    // three heroes.
    kvr::setstartvalue(starthp, 2, S(40));
    kvr::setstartvalue(starthp, 3, S(1));
    kvr::setstartvalue(starthp, -1, S(1));
    ASSERT_EQ(starthp.size(), 3u);
    EXPECT_FALSE(starthp[0].has_value());
    // Null covers two cases: an entry that exists but holds nothing, and index 7 below, past the
    // end.
    EXPECT_EQ(kvr::startvalue(starthp, 1), nullptr);
    ASSERT_NE(kvr::startvalue(starthp, 2), nullptr);
    EXPECT_EQ(N(*kvr::startvalue(starthp, 2)), 40);
    EXPECT_EQ(kvr::startvalue(starthp, 7), nullptr);
}

TEST(NewGame, ExactRecord) {
    const HeroRoll roll = sampleRoll();
    const GameRecord r = kvr::BuildHero(roll);
    const globalinfo& g = r.globalinfo;

    // Compared in scrambled form, so scrambling the same number twice has to give equal results.
    EXPECT_EQ(g.goldnum, S(0));
    EXPECT_EQ(g.hornum, S(0));
    EXPECT_EQ(g.foodcap, S(120));
    EXPECT_EQ(g.bagsize, S(10));
    // attack, defence, resist, critrate sit at display positions 8, 12, 13, 10.
    std::vector<bool> statseen(16, false);
    for (int pos : {8, 10, 12, 13}) statseen[pos] = true;
    EXPECT_EQ(g.statseen, statseen);
    EXPECT_EQ(g.partyorder, (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(g.progress, S(1));
    ASSERT_EQ(g.mobseen.size(), 40u);
    // The first ten entries start as seen; marks for monster kinds come after them.
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(g.mobseen[i], i < 10) << i;
    EXPECT_EQ(g.curfloor, S(1));
    EXPECT_EQ(g.curstage, S(0));
    // Equal to foodcap: the game starts with full food.
    EXPECT_EQ(g.foodnum, S(120));
    EXPECT_EQ(g.stagepage, 1);
    EXPECT_TRUE(g.starthp.empty());
    EXPECT_TRUE(g.startmp.empty());
    EXPECT_EQ(g.npcmet, std::vector<bool>(12, false));
    EXPECT_EQ(g.stageclear, std::vector<bool>(32, false));
    EXPECT_EQ(g.foodbonus, S(0));
    EXPECT_EQ(g.endlessbest, S(1));
    EXPECT_TRUE(g.floorkinds.empty());
    EXPECT_EQ(g.killnum, 0);
    EXPECT_TRUE(r.bagslots.empty());

    // Asserted because the hero is dereferenced on the next line.
    ASSERT_TRUE(r.partyheroes[0].has_value());
    const HeroRecord& h = *r.partyheroes[0];
    EXPECT_EQ(h.basestats, (std::array<ScrambledNumber, 4>{S(34), S(20), S(3), S(1)}));
    EXPECT_EQ(h.weaponslot, roll.wepon);
    EXPECT_EQ(h.minorslot, roll.minor);
    EXPECT_EQ(h.bodyslot, roll.body);
    EXPECT_FALSE(h.chainslot || h.ringslot || h.fuwenslot1 || h.fuwenslot2);
    EXPECT_EQ(h.facename, "face004");
    EXPECT_EQ(h.statlevels, (std::array<ScrambledNumber, 4>{S(1), S(1), S(1), S(1)}));
    EXPECT_FALSE(r.partyheroes[1].has_value());
    EXPECT_FALSE(r.partyheroes[2].has_value());
}

TEST(NewGame, Getbagnum) {
    GameRecord r = kvr::BuildHero(sampleRoll());
    // The count inside a stack plays no part in the search, so any number does here.
    auto stone = [](int grade) { return BagSlot(StoneItem{grade, S(3)}); };
    auto thing = [](int kind) { return BagSlot(ConsumableItem{kind, S(2)}); };

    // An empty bag: the first slot.
    EXPECT_EQ(kvr::getbagnum(r, -1), 0);
    EXPECT_EQ(kvr::getbagnum(r, 12), 0);

    // The stack of the grade wins over an empty slot before it.
    r.bagslots = {std::nullopt, stone(1), thing(12), stone(2)};
    // Grade 2 is found at slot 3 although slot 0 is empty, so the whole bag is searched for a
    // stack before an empty slot is used.
    EXPECT_EQ(kvr::getbagnum(r, 2), 3);
    EXPECT_EQ(kvr::getbagnum(r, 12), 2);
    // -1 asks for an empty slot and matches no stack.
    EXPECT_EQ(kvr::getbagnum(r, -1), 0);
    EXPECT_EQ(kvr::getbagnum(r, 13), 0); // no stack: the first empty slot
    // A stone grade never matches a consumable of that number, and back.
    r.bagslots = {thing(11), stone(0)};
    EXPECT_EQ(kvr::getbagnum(r, 11), 0);
    EXPECT_EQ(kvr::getbagnum(r, 0), 1);

    // A bag array shorter than bagsize: the slot after its end is empty.
    EXPECT_EQ(kvr::getbagnum(r, 14), 2);

    // A full bag, and matches at or past bagsize never count.
    r.bagslots.assign(10, thing(11));
    // Slots 10 and 11 lie past the bag size of 10. Neither the stack of 15 nor the empty slot
    // there may be found, although the array holds both.
    r.bagslots.push_back(thing(15));
    r.bagslots.push_back(std::nullopt);
    EXPECT_EQ(kvr::getbagnum(r, -1), -1);
    EXPECT_EQ(kvr::getbagnum(r, 15), -1);
    // A full bag still offers the stack that matches.
    EXPECT_EQ(kvr::getbagnum(r, 11), 0);

    // A broken bag size finds nothing.
    r.globalinfo.bagsize = S(-4);
    // With a size of -4 no slot is in range, so the answer is -1, the same as for a full bag.
    EXPECT_EQ(kvr::getbagnum(r, -1), -1);
}
