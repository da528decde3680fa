// The monsters' phase: its wait, the list order, support skills, rooting,
// poison and the greedy step with its tie-break.
#include "tests/play/fight_fixture.h"

namespace kvr::test {
namespace {

using MobPhase = Fight;

TEST_F(MobPhase, WaitRunsThePhaseOnTheFrameAfterItsCount) {
    for (int frames : {10, 25}) {
        SCOPED_TRACE(frames);
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {5, 5})});
        place();
        info->gp->GPdeal.moveboolean = true;
        mobs().mobmove(*sparr, *img, *info, frames);
        step(frames);
        EXPECT_TRUE(locked());
        EXPECT_EQ(mob(0).entitycell, (CellPos{5, 5}));
        step();
        EXPECT_FALSE(locked());
        EXPECT_FALSE(mobs().waiting());
        EXPECT_EQ(mob(0).entitycell, (CellPos{5, 4})); // its one step, taken in the phase frame
    }
}

TEST_F(MobPhase, StepGoesToTheNearestFreeNeighbourEarlierFirstOnTies) {
    struct Case {
        const char* name;
        CellPos from, party;
        std::vector<MapEntity> others;
        CellPos to;
    } cases[] = {
        {"right is nearer than down", {0, 0}, {2, 1}, {}, {1, 0}},
        {"down before right on a tie", {2, 2}, {4, 4}, {}, {2, 3}},
        {"up before left on a tie", {3, 3}, {1, 1}, {}, {3, 2}},
        {"a farther cell still taken", {2, 2}, {2, 1}, {MapEntity("block125", {2, 1})}, {1, 2}},
        {"drops block a cell", {2, 2}, {2, 4}, {MapEntity("block130", {2, 3})}, {1, 2}},
        {"an emptied entry does not", {2, 2}, {2, 4}, {MapEntity()}, {2, 3}},
        {"boxed in: stays", {0, 0}, {5, 5}, {MapEntity("block105", {1, 0}), monster("mob002", {0, 1}, 0)}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MapEntity> e = {monster("mob001", c.from)};
        for (const MapEntity& o : c.others) e.push_back(o);
        data->mapinfo = floorAt(c.party, e);
        place();
        mobs().move(*sparr, *img, *info, 0);
        EXPECT_EQ(mob(0).entitycell, c.to);
    }
}

TEST_F(MobPhase, RegenerationComesWithAStepOnly) {
    data->mapinfo = floorAt({5, 5}, {monster("mob001", {0, 0}, 10), monster("mob002", {3, 5}, 10),
                                     MapEntity("block125", {3, 4}), MapEntity("block125", {2, 5})});
    mob(0).mobstats.mobregen = S(3);
    mob(1).mobstats.mobregen = S(3);
    mob(1).mobstatus.mobrooted = 1;
    place();
    scripted({}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 13); // above its starting HP: no upper limit
    EXPECT_EQ(V(mob(1).mobstats.mobhp), 10); // rooted: no step, no regeneration
}

TEST_F(MobPhase, BoxedInMonsterStillMakesItsStepSound) {
    data->mapinfo =
        floorAt({5, 5}, {monster("mob001", {0, 0}), MapEntity("block105", {1, 0}), MapEntity("block131", {0, 1})});
    place();
    mobs().move(*sparr, *img, *info, 0);
    EXPECT_EQ(mob(0).entitycell, (CellPos{0, 0}));
    const auto plays = game.effectPlays();
    ASSERT_FALSE(plays.empty());
    EXPECT_NE(plays.back().path.find("res/sound/walk2.mp3"), std::string::npos);
}

TEST_F(MobPhase, MonstersActInListOrderOnTheCellsTheOthersLeft) {
    // Both want (3, 2); the first in the list takes it, the second goes round.
    data->mapinfo = floorAt({3, 4}, {monster("mob001", {3, 1}), monster("mob002", {2, 2})});
    place();
    scripted({}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(mob(0).entitycell, (CellPos{3, 2}));
    EXPECT_EQ(mob(1).entitycell, (CellPos{2, 3}));
}

TEST_F(MobPhase, DeadMonstersAreSkippedAndNotHealed) {
    // Entry 0 waits for its kill to be shown (0 HP); entry 1 dies of poison in its
    // own turn; entry 2 heals everybody; entry 3 steps where entry 1's drop lies.
    data->mapinfo = floorAt({0, 5}, {monster("mob001", {0, 4}, 0, 50), monster("mob002", {4, 1}, 3),
                                     monster("mob003", {5, 5}, 10), monster("mob004", {4, 0}, 10)});
    mob(1).mobstatus.mobpoisoned = 5;
    mob(2).mobstats.mobhealall = S(4);
    mob(1).mobrank = 1;             // leaves the key: no drop draws
    mob(1).mobstatus.mobrooted = 1; // and stays on its cell
    place();
    const int kills = data->allinfo.globalinfo.killnum;
    scripted({}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(V(hero().herostats.curhp), 100); // the dead one did not strike
    EXPECT_EQ(mob(1).entityname, "block130");  // poisoned to death, its key left at once
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 0);    // not raised by the heal
    EXPECT_EQ(V(mob(2).mobstats.mobhp), 14);
    EXPECT_EQ(V(mob(3).mobstats.mobhp), 14);
    EXPECT_EQ(mob(3).entitycell, (CellPos{3, 0})); // (4, 1) holds the key
    EXPECT_EQ(data->allinfo.globalinfo.killnum, kills + 1);
}

TEST_F(MobPhase, SupportSkillsComeFirstAndTheirPopUpsWaitTwentyFramesEach) {
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 10, 3), monster("mob002", {2, 3}, 10, 3)});
    mob(0).mobstats.mobhealall = S(2);
    mob(0).mobstats.mobhitall = S(1); // a healer only heals
    mob(1).mobstats.mobatkall = S(3);
    mob(1).mobstatus.mobrooted = 1; // a rooted helper still helps
    place();
    scripted({}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(V(hero().herostats.curhp), 100);
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 12);
    EXPECT_EQ(V(mob(1).mobstats.mobhp), 12);
    EXPECT_EQ(V(mob(0).mobstats.mobatk), 6);
    EXPECT_EQ(V(mob(1).mobstats.mobatk), 6);
    EXPECT_EQ(mob(1).mobstatus.mobrooted, 0);
    EXPECT_EQ(mobs().skillwaittime, 40);
    // The heal's numbers wait 20 frames, the attack raise's 40.
    step(20);
    EXPECT_FALSE(showsPicture("mobstage0", "image051"));
    step(2);
    EXPECT_TRUE(showsPicture("mobstage0", "image051"));
    EXPECT_FALSE(showsPicture("mobstage0", "image007"));
    step(20);
    EXPECT_TRUE(showsPicture("mobstage0", "image007"));
}

TEST_F(MobPhase, RootingHoldsStepsButNotBlowsAndPoisonStillTicks) {
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 10, 4), monster("mob002", {5, 5}, 10, 4)});
    mob(0).mobstatus.mobrooted = 2;
    mob(1).mobstatus.mobrooted = 2;
    mob(1).mobstatus.mobpoisoned = 3;
    place();
    scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(V(hero().herostats.curhp), 96); // the rooted neighbour struck
    EXPECT_EQ(mob(1).entitycell, (CellPos{5, 5}));
    EXPECT_EQ(V(mob(1).mobstats.mobhp), 7);
    EXPECT_EQ(mob(1).mobstatus.mobrooted, 1);
    // Held in the next phase too, then free.
    scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(mob(1).entitycell, (CellPos{5, 5}));
    scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_NE(mob(1).entitycell, (CellPos{5, 5}));
}

TEST_F(MobPhase, ActionDependsOnClassAndReach) {
    struct Case {
        const char* name;
        int mobclass;
        CellPos at;
        bool strikes;
    } cases[] = {
        {"melee beside", 0, {2, 1}, true},
        {"melee diagonal steps", 0, {3, 3}, false},
        {"magic two away", 1, {2, 0}, true},
        {"magic diagonal", 1, {3, 3}, true},
        {"magic three away steps", 1, {5, 2}, false},
        {"ranged from anywhere, never steps", 2, {5, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data->mapinfo = floorAt({2, 2}, {monster("mob001", c.at, 10, 5, 0, c.mobclass)});
        hero().herostats.curhp = S(100);
        place();
        std::vector<double> draws;
        if (c.strikes) draws = c.mobclass == 1 ? std::vector<double>{kFail} : std::vector<double>(5, kFail);
        scripted(draws, [&] { mobs().deal(*sparr, *img, *info); });
        EXPECT_EQ(V(hero().herostats.curhp), c.strikes ? 95 : 100);
        EXPECT_EQ(mob(0).entitycell == c.at, c.strikes);
    }
}

} // namespace
} // namespace kvr::test
