// Rune casts: cost, power, targets and effect of every kind; the refusals; the
// frames of the hand-over and of the numbers; the blade whirl's kills.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/play/fight_fixture.h"

#include "play/gp_use_fuwen.h"

namespace kvr::test {
namespace {

// Casts go straight to usefuwen, past the quick bar and its touch checks, so these tests see only
// what the cast itself does. A test builds a floor, sets the leader's MP or HP, casts once and
// then counts frames with step, since the lock, the damage numbers and the whirl's pictures change
// on fixed frames after the cast.
class Rune : public Fight {
protected:
    explicit Rune(GameOptions options = {}) : Fight(std::move(options)) {}
    // The party on (2, 2): monster 0 above it, 1 on the diagonal, 2 far off.
    void floor3(int hp = 100) {
        data->mapinfo = floorAt(
            {2, 2}, {monster("mob001", {2, 1}, hp), monster("mob002", {3, 3}, hp), monster("mob003", {5, 5}, hp)});
        place();
    }
    GPUseFuwen& runes() { return info->gp->GPontouch.usefunwen; }
    // The level counts from 0, so level 1 is the second step. The draws stand in for the random
    // numbers while the cast runs; a kind that picks one monster takes its choice from them, and
    // an empty list suits a cast that needs none.
    void cast(int kind, int level, const std::vector<double>& draws = {}) {
        const RuneItem rune{kind, S(level), S(0)};
        scripted(draws, [&] { runes().usefuwen(*sparr, *img, *info, rune); });
    }
    long long hp(int index) { return V(mob(index).mobstats.mobhp); }
    long long food() { return V(data->allinfo.globalinfo.foodnum); }
    const partystate& party() { return data->otherinfo.partystate; }
    bool toastShows(const std::string& text) { return showsPicture("stage", text); }
    bool numberOn(int index, const std::string& picture) {
        return showsPicture("mobstage" + std::to_string(index), picture);
    }
};

// One table row per kind, all at level 1 from the same starting party, so a row's expected values
// are the start plus or minus the power. For kind 0, 100 HP less 36 leaves 64 on the two monsters
// beside the party, and the far one keeps 100.
TEST_F(Rune, EveryKindsCostPowerTargetsAndEffect) {
    struct Case {
        int kind;
        long long cost, power;
        std::vector<double> draws;
        // What the cast changed, given the power.
        std::function<void(long long)> check;
    };
    auto monsters = [this](const std::vector<long long>& expected) {
        // The expected values are captured by copy because the list passed in is gone by the time
        // the case is checked.
        return [this, expected](long long) {
            for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(hp(static_cast<int>(i)), expected[i]) << i;
        };
    };
    // The pointer to a member lets one check serve the four wards, which differ only in the field
    // that must end up equal to the power.
    auto buff = [this](ScrambledNumber partystate::*entry) {
        return [this, entry](long long p) { EXPECT_EQ(V(party().*entry), p); };
    };
    // Level 1 everywhere: cost = per step x 2, power = base + per level.
    const std::vector<Case> cases = {
        {0, 8, 36, {}, monsters({64, 64, 100})},                  // the eight cells around
        {1, 10, 28, {roundDraw(2, 2)}, monsters({100, 100, 72})}, // the last of three
        {2,
         8,
         6,
         {},
         [this](long long) {
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(hp(i), 94);
                 EXPECT_EQ(mob(i).mobstatus.mobrooted, 2);
             }
         }},
        {3, 8, 24, {}, [this](long long) { EXPECT_EQ(V(hero().herostats.curhp), 74); }},
        {4,
         12,
         18,
         {},
         [this](long long) {
             EXPECT_EQ(V(hero(0).herostats.curhp), 68);
             EXPECT_EQ(V(hero(1).herostats.curhp), 100); // at most the maximum
             EXPECT_EQ(V(hero(2).herostats.curhp), 0);   // the fallen stay down
             EXPECT_EQ(info->gp->nowhp, 68);             // the counters take the stored values at once
             EXPECT_EQ(info->gp->nowmp, 88);
         }},
        {5,
         6,
         16,
         {roundDraw(1, 2)},
         [this](long long) {
             // Only the drawn monster loses its defence: 100 - 16 leaves 84 on monster 1, while
             // monster 0 keeps the 5 it was given.
             EXPECT_EQ(hp(1), 84);
             EXPECT_EQ(V(mob(1).mobstats.mobdef), 0);
             EXPECT_EQ(V(mob(0).mobstats.mobdef), 5);
         }},
        {6,
         6,
         14,
         {},
         [this](long long) {
             // 50 + 14 = 64. The three afflictions go, while starving and the older ward of 7 must
             // survive the same cast.
             EXPECT_EQ(V(hero().herostats.curhp), 64);
             EXPECT_FALSE(party().vulnerable || party().silenced || party().weakened);
             EXPECT_TRUE(party().starving);    // not an affliction
             EXPECT_EQ(V(party().atkbuff), 7); // wards stay
         }},
        {7, 14, 18, {}, monsters({82, 82, 82})},
        {8, 8, 20, {}, buff(&partystate::resistbuff)},
        {9, 8, 16, {}, buff(&partystate::atkbuff)},
        {10, 8, 16, {}, buff(&partystate::defbuff)},
        {11, 10, 20, {}, buff(&partystate::critbuff)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        reset();
        floor3();
        for (int i = 0; i < 3; ++i) mob(i).mobstats.mobdef = S(5); // rune damage ignores it
        // Half the HP leaves room for the heals, so 50 + 24 = 74 shows the full power and no cap
        // hides part of it.
        hero().herostats.curhp = S(50);
        hero().herostats.maxmp = hero().herostats.curmp = S(100);
        for (int s = 1; s < 3; ++s) { // a party of three: one short of its maximum, one fallen
            data->allinfo.partyheroes[s] = data->allinfo.partyheroes[0];
            data->playarr[s] = data->playarr[0];
        }
        // These two values must be set after the copying above, which gives both reserves the
        // leader's 50 HP. With 97, a heal of 18 would reach 115 and is cut to 100.
        hero(1).herostats.curhp = S(97);
        hero(2).herostats.curhp = S(0);
        auto& ps = data->otherinfo.partystate;
        // The party is silenced here and the casts still go through: silence is refused where the
        // rune slot is touched, not in the cast.
        ps.vulnerable = ps.silenced = ps.weakened = ps.starving = true;
        ps.poisoned = S(0); // no HP lost to the cost
        ps.atkbuff = S(7);
        EXPECT_EQ(GPUseFuwen::cost({c.kind, S(1), S(0)}), c.cost);
        EXPECT_EQ(GPUseFuwen::power({c.kind, S(1), S(0)}), c.power);
        const long long before = food();
        cast(c.kind, 1, c.draws);
        EXPECT_EQ(V(hero().herostats.curmp), 100 - c.cost);
        EXPECT_EQ(food(), before - 1);
        // The lock is taken within the cast itself, before a frame has passed, and must be free
        // again after the 80 frames below.
        EXPECT_TRUE(locked());
        c.check(c.power);
        step(80);
        EXPECT_FALSE(locked());
    }
}

TEST_F(Rune, RefusalsCostNothing) {
    floor3();
    // One MP short of the cost of 8, so the refusal is tested right at its edge.
    hero().herostats.curmp = S(7);
    cast(0, 1); // 8 MP
    step();
    EXPECT_TRUE(toastShows("rtext093"));
    EXPECT_EQ(V(hero().herostats.curmp), 7);
    EXPECT_EQ(food(), 100);
    EXPECT_FALSE(locked());
    EXPECT_EQ(hp(0), 100);
    // Time for the first message to run out before the next cast.
    step(130);

    // MP is now ample, so the leader's 0 HP is the only reason left to refuse. A healing rune
    // cannot be used to raise a fallen leader.
    hero().herostats.curmp = S(50);
    hero().herostats.curhp = S(0);
    cast(3, 1);
    step();
    EXPECT_TRUE(toastShows("rtext025"));
    EXPECT_EQ(V(hero().herostats.curmp), 50);
    EXPECT_EQ(V(hero().herostats.curhp), 0);
    EXPECT_FALSE(locked());
}

TEST_F(Rune, MpEqualToTheCostIsEnoughAndABigCostPresetsTheCounter) {
    floor3();
    // The edge from the other side: 8 MP against a cost of 8 casts and leaves 0.
    hero().herostats.curmp = S(8);
    cast(0, 1);
    EXPECT_EQ(V(hero().herostats.curmp), 0);
    step(30);

    struct Case {
        int level;
        long long cost, counter;
    } cases[] = {{3, 28, 50}, {4, 35, 95}}; // the storm rune: 7 x (level + 1)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        reset();
        floor3();
        hero().herostats.maxmp = hero().herostats.curmp = S(100);
        // The counter starts at a value that neither the old nor the new MP has, so an untouched
        // counter can be told from a preset one. A cost of 28 leaves it at 50; a cost of 35 brings
        // MP to 65 and the counter to 65 + 30 = 95.
        info->gp->nowmp = 50;
        cast(7, c.level);
        EXPECT_EQ(V(hero().herostats.curmp), 100 - c.cost);
        EXPECT_EQ(info->gp->nowmp, c.counter); // 30 above the new MP when the cost is above 30
        step(30);
    }
}

// What counts is the HP really gained, not the rune's power: power 34 at 80 HP gains only 20 up to
// the maximum, so the counter stays at 10. From 10 HP the same rune gains 34, and the counter
// jumps to 44 - 30 = 14.
TEST_F(Rune, AHealOfMoreThanThirtyPresetsTheHpCounterASmallerOneRollsInFull) {
    struct Case {
        int kind, level;
        long long hp, healed, counter;
    } cases[] = {
        {3, 2, 10, 44, 14},  // power 34: the counter starts 30 short of the new HP
        {3, 2, 80, 100, 10}, // 20 up to the maximum: all of it rolls
        {6, 5, 10, 48, 18},  // the cleanse's power 38
        {6, 3, 10, 36, 10},  // power 26
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.level);
        reset();
        floor3();
        hero().herostats.curhp = S(c.hp);
        hero().herostats.curmp = S(100);
        info->gp->nowhp = 10;
        cast(c.kind, c.level);
        EXPECT_EQ(V(hero().herostats.curhp), c.healed);
        EXPECT_EQ(info->gp->nowhp, c.counter);
        step(80);
    }
}

TEST_F(Rune, TheStrikeHitsAMagicMonsterForThirtyPercentTheOthersForTheirFullPower) {
    struct Case {
        // Kinds 1 and 7 are cut to 30 % against this monster, rounded down; kinds 0, 2 and 5 hit
        // with their whole power.
        int kind;
        long long hp;
        int level = 0;
    } cases[] = {
        // clang-format off
        {1, 96}, {7, 97}, {0, 80}, {2, 97}, {5, 90}, // 4, 3 (int(10 x 0.3)), 20, 3, 10
        {7, 93, 2},                                  // the storm at level 2: int(7.8) = 7, not 8
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.level);
        reset();
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 100, 5, 0, 1)});
        place();
        // Enough for the dearest row, the storm at level 2, which costs 7 x 3 = 21.
        hero().herostats.curmp = S(30);
        // Kinds 1 and 5 draw their target, and a draw of 0.0 takes the first monster.
        cast(c.kind, c.level, c.kind == 1 || c.kind == 5 ? std::vector<double>{0.0} : std::vector<double>{});
        EXPECT_EQ(hp(0), c.hp);
        step(40);
    }
}

TEST_F(Rune, RootAndRageAndTheWardThatReplaces) {
    struct Case {
        int level;
        int rooted;
        long long hp;
    } cases[] = {{0, 2, 97}, {3, 3, 88}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        reset();
        // The monster stands far from the party, as the root reaches across the floor.
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {0, 5}, 100)});
        mob(0).mobstatus.mobrooted = 9; // replaced, not added to
        mob(0).mobstats.mobrage = S(2);
        place();
        hero().herostats.maxmp = hero().herostats.curmp = S(100);
        cast(2, c.level);
        EXPECT_EQ(mob(0).mobstatus.mobrooted, c.rooted);
        EXPECT_EQ(hp(0), c.hp);
        EXPECT_EQ(V(mob(0).mobstats.mobatk), 7); // a survivor's rage
        step(40);
    }
    reset();
    hero().herostats.maxmp = hero().herostats.curmp = S(100);
    cast(9, 1); // 16
    step(30);
    // The second ward is weaker on purpose: a result of 10 rules out both adding the two up to 26
    // and keeping the larger 16.
    cast(9, 0); // 10
    EXPECT_EQ(V(data->otherinfo.partystate.atkbuff), 10);
}

TEST_F(Rune, CastsWithoutATargetStillCostAndHandOver) {
    for (int kind : {0, 1, 2, 5, 7}) {
        SCOPED_TRACE(kind);
        reset();
        // Kind 0 gets a monster outside the eight cells around the party. The other kinds would
        // reach that one, so their floor holds an entity that is no monster.
        data->mapinfo = floorAt({2, 2}, {kind == 0 ? monster("mob001", {5, 5}) : MapEntity("block131", {2, 1}, 11)});
        place();
        hero().herostats.curmp = S(10);
        cast(kind, 0);
        EXPECT_LT(V(hero().herostats.curmp), 10);
        EXPECT_EQ(food(), 99);
        // The lock holds through frame 25 and opens on the 26th, the same as for a cast that hits.
        step(25);
        EXPECT_TRUE(locked());
        step();
        EXPECT_FALSE(locked());
    }
}

TEST_F(Rune, HandOverOnTheTwentySixthFrameNumbersOnTheirOwnFrames) {
    struct Case {
        int kind;
        int monster;
        const char* number;
        // Frames are counted from the cast, the first step being frame 1. The whirl's number comes
        // on frame 41, long after the hand-over.
        int frame;
    } cases[] = {{1, 0, "image102", 1}, {2, 0, "image102", 1}, {5, 0, "image102", 21}, {0, 0, "image166", 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reset();
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 100)});
        place();
        hero().herostats.curmp = S(10);
        cast(c.kind, 0, c.kind == 1 || c.kind == 5 ? std::vector<double>{0.0} : std::vector<double>{});
        // Stops one frame short, so the number is shown to appear on its frame and not earlier.
        // For frame 21 that is 20 steps, then one more, then 4 up to frame 25, where the lock must
        // still hold.
        step(c.frame - 1);
        EXPECT_FALSE(numberOn(c.monster, c.number));
        step();
        EXPECT_TRUE(numberOn(c.monster, c.number));
        if (c.frame < 26) {
            step(25 - c.frame);
            EXPECT_TRUE(locked());
            step();
            EXPECT_FALSE(locked());
        }
        step(60);
    }
}

TEST_F(Rune, TheWhirlsKillIsHandledOnceBeforeTheMonstersAct) {
    // The whirl kills monster 0; monster 1, far off, heals every monster in its phase.
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 15), monster("mob002", {5, 5}, 50)});
    // If the dead monster were still on the floor in the monsters' phase, this heal of 40 would
    // bring it back.
    mob(1).mobstats.mobhealall = S(40);
    place();
    hero().herostats.curmp = S(10);
    const int kills = data->allinfo.globalinfo.killnum;
    cast(0, 0, {kFail}); // the drop's chance fails: the entry is emptied
    // The whirl's 20 damage beats 15 HP, and the kill, its count and its reward are settled inside
    // the cast, before a frame runs.
    EXPECT_FALSE(mob(0).ismob());
    EXPECT_EQ(data->allinfo.globalinfo.killnum, kills + 1);
    const long long hor = V(data->allinfo.globalinfo.hornum);
    EXPECT_GT(hor, 0);
    step(26); // the monsters' phase: the heal-all lifts no one from 0
    EXPECT_FALSE(locked());
    EXPECT_FALSE(mob(0).ismob());
    // Frame 46, past frame 41 where the whirl's numbers appear, so a second handling of the kill
    // at that point would show in the count or the reward.
    step(20); // past the whirl's numbers
    EXPECT_EQ(data->allinfo.globalinfo.killnum, kills + 1);
    EXPECT_EQ(V(data->allinfo.globalinfo.hornum), hor);
    EXPECT_TRUE(mob(0).empty());
}

TEST_F(Rune, AHealNeverLiftsALeaderTheCostBroughtToZero) {
    for (int kind : {3, 6}) {
        SCOPED_TRACE(kind);
        reset();
        floor3();
        // The leader is alive when the cast begins, so it is not refused. Paying the food then
        // takes 10 of the 5 HP, and the heal that follows must leave the 0 alone.
        hero().herostats.curhp = S(5);
        data->otherinfo.partystate.poisoned = S(10); // the one food point costs 10 HP
        cast(kind, 0);
        EXPECT_EQ(V(hero().herostats.curhp), 0);
        step(80);
    }
}

// At scale 2, with the picture kept when KVR_SHOT_DIR is set.
class RuneScreen : public Rune {
protected:
    RuneScreen() : Rune(big()) {}
    // Static, because the constructor calls it for the base class's argument before the object
    // itself exists.
    static GameOptions big() {
        GameOptions o;
        o.width = 720;
        o.height = 1280;
        return o;
    }
};

TEST_F(RuneScreen, TheWhirlSpinsWithItsTrailThenIsPutAway) {
    floor3();
    hero().herostats.curmp = S(10);
    cast(0, 0);
    plat::Container* blade = (*sparr)["daostage"];
    plat::Container* trail = (*sparr)["daoeffectstage"];
    ASSERT_TRUE(blade && trail);
    EXPECT_TRUE(blade->visible);
    step(10);
    // The blade turns 15 degrees a frame: 150 after 10 frames and 360 after 24. It is put away
    // only once past 360, so frame 24 still shows it and frame 25, at 375, hides it.
    EXPECT_NEAR(blade->rotation, 150 * M_PI / 180, 1e-9);
    EXPECT_EQ(trail->children().size(), 10u); // one trail layer a frame
    EXPECT_TRUE(showsPicture("daoeffectstage", "image131"));
    if (const char* dir = std::getenv("KVR_SHOT_DIR"); dir && *dir) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(game.screenshot(std::string(dir) + "/rune-blade-whirl.png"));
    }
    step(14);
    EXPECT_TRUE(blade->visible);
    step(); // the 25th frame: past 360 degrees
    EXPECT_FALSE(blade->visible);
    // The frame that hides the blade adds no layer, so the trail stops at 24.
    EXPECT_EQ(trail->children().size(), 24u);
    step(60);
    // The trail outlives the blade: its layers are still there at frame 85 and are cleared
    // together by frame 86.
    EXPECT_FALSE(trail->children().empty());
    step();
    EXPECT_TRUE(trail->children().empty());
}

} // namespace
} // namespace kvr::test
