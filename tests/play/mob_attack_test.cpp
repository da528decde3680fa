// The monsters' blows on the party: damage in the order of its draws, blocks,
// party states, drains and the bolts of a monster that hits everybody.
#include "tests/play/fight_fixture.h"

namespace kvr::test {
namespace {

using MobAttack = Fight;

// The expected loss in each row is worked out by hand. Vulnerability and a critical each double
// the attack, and defence comes off afterwards: 5 * 2 * 2 - 3 = 17. With attack 2 against defence
// 8 the blow is first raised to 1 and the melee weapon then takes that 1 away; the other order
// would leave a loss of 1.
TEST_F(MobAttack, PhysicalDamageFollowsItsSteps) {
    struct Case {
        const char* name;
        int mobatk;
        bool vulnerable;
        bool critical;
        int defence, defbuff;
        int weapon; // -1 none
        int dmgreduce;
        bool surehit;
        // In the sure-hit row 13 / 6 truncates to 2, so 9 - 2 = 7 is lost. Had the defence of 50
        // counted, the loss would be the minimum of 1.
        int resist;
        long long lost;
    } cases[] = {
        {"plain", 9, false, false, 3, 0, -1, 0, false, 0, 6},
        {"vulnerable and critical: four times before defence", 5, true, true, 3, 0, -1, 0, false, 0, 17},
        {"defence ward counts", 9, false, false, 3, 2, -1, 0, false, 0, 4},
        {"at least 1 before the melee weapon takes 1", 2, false, false, 8, 0, 0, 0, false, 0, 0},
        {"ranged weapon takes nothing", 2, false, false, 8, 0, 2, 0, false, 0, 1},
        {"damage reduction, never below 0", 9, false, false, 0, 0, -1, 20, false, 0, 0},
        {"sure hit: resist / 6 instead of defence", 9, false, false, 50, 0, -1, 0, true, 13, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the row's values are set, because each expectation counts down
        // from 100 HP.
        reset();
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, c.mobatk, 0, 2)});
        mob(0).mobstats.mobsurehit = S(c.surehit ? 1 : 0);
        // The critical draw is kPass in every row, so this rate alone decides: 100 lets the
        // critical through and 0 does not.
        mob(0).mobstats.mobcritrate = S(c.critical ? 100 : 0);
        data->otherinfo.partystate.vulnerable = c.vulnerable;
        data->otherinfo.partystate.defbuff = S(c.defbuff);
        hero().herostats.defence = S(c.defence);
        hero().herostats.dmgreduce = S(c.dmgreduce);
        hero().herostats.resist = S(c.resist);
        setWeapon(c.weapon);
        place();
        // Critical; block only without a sure hit; vulnerable only when not yet; silence, weakness.
        std::vector<double> draws = {kPass};
        // The length of the list follows the row: five draws for a plain blow, four when it hits
        // surely or the party is already vulnerable. A draw too many or too few would shift the
        // later ones onto the wrong tests.
        if (!c.surehit) draws.push_back(kFail);
        if (!c.vulnerable) draws.push_back(kFail);
        draws.insert(draws.end(), {kFail, kFail});
        scripted(draws, [&] { mobs().physicalatk(*sparr, *img, *info, 0, 0); });
        EXPECT_EQ(V(hero().herostats.curhp), 100 - c.lost);
    }
}

// Stage and floor come off the block rate together: 20 - (5 + 4) = 11, and a draw of 11 still
// blocks because a draw equal to the chance passes. In the last row 3 - 9 is below 0, so even a
// draw of 1 does not block.
TEST_F(MobAttack, BlockChanceFallsWithStageAndFloorAndIsCappedAt80) {
    struct Case {
        const char* name;
        int stage, floor, blockrate, draw;
        bool blocked;
    } cases[] = {
        {"stage 3 floor 2: 90 - 5 = 85, capped to 80", 3, 2, 90, 80, true},
        {"the cap holds", 3, 2, 90, 81, false},
        {"endless floor 24: blockrate - 4", -1, 24, 30, 26, true},
        {"endless floor 24, just above", -1, 24, 30, 27, false},
        {"stage 5 floor 4: 20 - 9", 5, 4, 20, 11, true},
        {"no lower limit: never blocks", 5, 4, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        stage(c.stage, c.floor);
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, 9, 0, 2)});
        // Poison and drain are set so that an unblocked blow leaves traces which a blocked one
        // must not leave.
        mob(0).mobstats.mobpoison = S(5);
        mob(0).mobstats.mobdrain = S(1);
        hero().herostats.blockrate = S(c.blockrate);
        place();
        // A block ends the blow before the vulnerable, silence and weakness draws, so two draws
        // are enough instead of five.
        if (c.blocked) scripted({kFail, percentDraw(c.draw)}, [&] { mobs().physicalatk(*sparr, *img, *info, 0, 0); });
        else
            scripted({kFail, percentDraw(c.draw), kFail, kFail, kFail},
                     [&] { mobs().physicalatk(*sparr, *img, *info, 0, 0); });
        // A blocked blow does no damage, drains nothing and sets no state.
        EXPECT_EQ(V(hero().herostats.curhp), c.blocked ? 100 : 91);
        // A tenth of 9 truncates to 0 and is raised to 1, which takes the monster from 20 to 21.
        EXPECT_EQ(V(mob(0).mobstats.mobhp), c.blocked ? 20 : 21);
        EXPECT_EQ(V(data->otherinfo.partystate.poisoned), c.blocked ? 0 : 5);
    }
}

// Resistance 4 comes off the poison's strength as well as off the chances: 10 becomes 6, and the
// rates of 30 become 26.
TEST_F(MobAttack, PartyStatesTestTheirOwnChancesLessResistance) {
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, 2, 0, 2)});
    MobStats& st = mob(0).mobstats;
    st.mobpoison = S(10);
    st.mobvulnrate = S(30);
    st.mobsilencerate = S(30);
    st.mobweakrate = S(30);
    hero().herostats.resist = S(4);
    partystate& ps = data->otherinfo.partystate;
    ps.poisoned = S(9);
    ps.vulnerable = true; // already: no vulnerable draw
    place();
    // Critical, block, silence (26 passes against 30 - 4), weakness (27 fails).
    scripted({kFail, kFail, percentDraw(26), percentDraw(27)}, [&] { mobs().physicalatk(*sparr, *img, *info, 0, 0); });
    EXPECT_EQ(V(ps.poisoned), 6); // replaced, though lower
    EXPECT_TRUE(ps.silenced);
    EXPECT_FALSE(ps.weakened);
    EXPECT_TRUE(ps.vulnerable);
    // The silence shows at once on the rune slots, the messages as toasts.
    EXPECT_EQ(game.shown("fastnotuse0"), data->allinfo.partyheroes[0]->fuwenslot1.has_value());
    // The toasts are looked for one frame later, while the rune slots above are read without a
    // step.
    step();
    EXPECT_TRUE(showsPicture("stage", "rtext117"));
    EXPECT_TRUE(showsPicture("stage", "rtext115"));
    EXPECT_FALSE(showsPicture("stage", "rtext114"));
}

// The heal is the damage divided by 10, truncated, then raised to at least 1: 45 gives 4 and 9
// gives 1. In the second row attack 5 against defence 10 does the minimum damage of 1 and still
// heals 1.
TEST_F(MobAttack, DrainHealsTheAttackerByATenthAndAtLeastOne) {
    struct Case {
        int mobatk, defence;
        long long heal;
    } cases[] = {{45, 0, 4}, {5, 10, 1}, {9, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobatk);
        reset();
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, c.mobatk, 0, 2)});
        mob(0).mobstats.mobdrain = S(1);
        hero().herostats.defence = S(c.defence);
        place();
        scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().physicalatk(*sparr, *img, *info, 0, 0); });
        // The drain may lift the monster above the 20 HP it was placed with.
        EXPECT_EQ(V(mob(0).mobstats.mobhp), 20 + c.heal);
    }
}

TEST_F(MobAttack, MagicBoltIgnoresDefenceAndIsNeverBlocked) {
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 0}, 20, 9, 0, 1)});
    mob(0).mobstats.mobcritrate = S(50);
    data->otherinfo.partystate.vulnerable = true; // does not double a bolt
    hero().herostats.defence = S(50);
    hero().herostats.blockrate = S(100);
    hero().herostats.resist = S(7);
    data->otherinfo.partystate.resistbuff = S(5); // R 12: crit chance 38, D - 2
    place();
    // A single draw serves the whole bolt: after the critical there is none for a block or for a
    // party state. The draw of 38 equals the chance of 50 - 12 and passes.
    scripted({percentDraw(38)}, [&] { mobs().magicatk(*sparr, *img, *info, 0, 0); });
    // The critical doubles 9 to 18 and 12 / 6 = 2 comes off. Doubling for vulnerability as well
    // would cost 34 HP.
    EXPECT_EQ(V(hero().herostats.curhp), 100 - (18 - 2));
    // An empty poison value counts as not poisoned and is not decoded.
    EXPECT_FALSE(data->otherinfo.partystate.poisoned.empty() ? false : V(data->otherinfo.partystate.poisoned) > 0);
}

TEST_F(MobAttack, HitAllBoltsEveryLivingHeroAndSkipsTheDead) {
    // Slots 1 and 2 become copies of the leader, so the three heroes differ only in the HP set
    // below.
    for (int s = 1; s < 3; ++s) {
        data->allinfo.partyheroes[s] = data->allinfo.partyheroes[0];
        data->playarr[s] = data->playarr[0];
    }
    hero(1).herostats.curhp = S(0);
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {5, 5}, 20, 8, 0, 1)});
    mob(0).mobstats.mobhitall = S(1);
    place();
    // One critical draw for each living hero makes two; the dead one in the middle uses none and
    // does not stop the round.
    scripted({kFail, kFail}, [&] { mobs().allhit(*sparr, *img, *info, 0); });
    EXPECT_EQ(V(hero(0).herostats.curhp), 92);
    EXPECT_EQ(V(hero(1).herostats.curhp), 0);
    EXPECT_EQ(V(hero(2).herostats.curhp), 92);
    // A melee monster with the skill hits nobody.
    mob(0).mobclass = 0;
    scripted({}, [&] { mobs().allhit(*sparr, *img, *info, 0); });
    EXPECT_EQ(V(hero(0).herostats.curhp), 92);
}

TEST_F(MobAttack, DamageNumbersWaitTheirDelayAfterTheShotLands) {
    // Two ranged monsters beside the party, so that both shots fly the shortest time.
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, 9, 0, 2), monster("mob001", {3, 2}, 20, 9, 0, 2)});
    place();
    // Two ranged blows take five draws each.
    scripted({kFail, kFail, kFail, kFail, kFail, kFail, kFail, kFail, kFail, kFail},
             [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(mobs().waittime, 20);
    // 0.2 s of flight is 12 frames; the first number shows on the frame after landing.
    auto numbers = [&] {
        // Counts the layers whose name starts with "hit" and that hang on the leader's card, so
        // numbers shown elsewhere are left out.
        int n = 0;
        for (const auto& [name, layer] : sparr->layers)
            if (name.rfind("hit", 0) == 0 && layer->parent() == (*sparr)["Playhero0"]) ++n;
        return n;
    };
    int first = -1, second = -1;
    // The search ends at the second number or after 40 frames. The first number must still be on
    // the card when the second arrives, as both are counted together.
    for (int f = 1; f <= 40 && second < 0; ++f) {
        step();
        if (first < 0 && numbers() >= 1) first = f;
        if (numbers() >= 2) second = f;
    }
    ASSERT_GT(first, 0);
    // The gap is measured between the two numbers, so it does not depend on the exact frame of
    // landing. A second number that did not come would make it negative and fail here.
    EXPECT_EQ(second - first, 10);
}

// The first blow does 9 against 6 HP, and the HP stops at 0 instead of going to -3.
TEST_F(MobAttack, APartyWipeOpensTheDefeatPanelOnceAndTheOthersStillAct) {
    hero().herostats.curhp = S(6);
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, 9, 0, 0), monster("mob002", {5, 5}, 20, 9, 0, 2)});
    mob(1).mobstats.mobdrain = S(1);
    place();
    // Ten draws, because the second monster's blow runs through its full five although the leader
    // is already dead.
    scripted({kFail, kFail, kFail, kFail, kFail, kFail, kFail, kFail, kFail, kFail},
             [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(V(hero().herostats.curhp), 0);
    EXPECT_EQ(V(mob(1).mobstats.mobhp), 21); // the second one still struck the dead leader
    step(40);
    EXPECT_TRUE(game.shown("winfailstage"));
    EXPECT_TRUE(locked());
}

// Here 9 - 9 is 0 without any clamping, the boundary beside the overkill in the test above.
TEST_F(MobAttack, ABlowThatLeavesTheLastHeroAtExactlyZeroOpensTheDefeatPanel) {
    hero().herostats.curhp = S(9);
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, 9, 0, 0)});
    place();
    scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_EQ(V(hero().herostats.curhp), 0);
    step(40);
    EXPECT_TRUE(game.shown("winfailstage"));
    EXPECT_EQ(game.picture("winfailtitle"), "rtext031");
}

// The defeat panel is already open when the monsters act. A phase normally ends by releasing the
// lock, which here must stay with the panel.
TEST_F(MobAttack, AWipeDuringTheWaitKeepsThePanelsLock) {
    hero().herostats.curhp = S(0);
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 20, 9)});
    place();
    info->gpWinFail->testfail(*sparr, *img, *info);
    step(40);
    ASSERT_TRUE(game.shown("winfailstage"));
    scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().deal(*sparr, *img, *info); });
    EXPECT_TRUE(locked());
}

// The monster stands far from the party, so its shot flies longer than the 12 frames of one from a
// neighbouring cell and can still be seen at frame 13.
TEST_F(MobAttack, ProjectilesWithTrailsLeaveParticlesOnTheWay) {
    data->mapinfo = floorAt({2, 2}, {monster("mob021", {5, 5}, 20, 9, 0, 2)});
    place();
    scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().physicalatk(*sparr, *img, *info, 0, 0); });
    step(13);
    EXPECT_TRUE(showsPicture("Thingstage", "image118"));
    EXPECT_TRUE(showsPicture("Thingstage", "image157"));
    EXPECT_TRUE(showsPicture("Thingstage", "image158"));
}

// Five pictures shown in two rounds make the ten cuts. They start 3 frames apart, so the tenth
// comes 9 * 3 = 27 frames after the first.
TEST_F(MobAttack, TheSlasherCutsTenTimesAcrossTheLeadersCard) {
    data->mapinfo = floorAt({2, 2}, {monster("mob009", {2, 1}, 20, 9)});
    mob(0).mobstats.mobsurehit = S(1);
    place();
    // A sure hit skips the block draw, which leaves four.
    scripted({kFail, kFail, kFail, kFail}, [&] { mobs().physicalatk(*sparr, *img, *info, 0, 0); });
    step(13);
    EXPECT_TRUE(showsPicture("Playhero0", "image121"));
    step(3);
    EXPECT_TRUE(showsPicture("Playhero0", "image122"));
    step(26); // the second round's last cut, 27 frames after the first
    EXPECT_TRUE(showsPicture("Playhero0", "image125"));
    // By now the last cut has gone too, and none of the five pictures may stay behind on the card.
    step(5);
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(showsPicture("Playhero0", "image12" + std::to_string(k)));
}

// The monster stands one cell to the right of the party, so the lunge changes x alone.
TEST_F(MobAttack, MeleeLungeGoesToTheSharedEdgeAndBack) {
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {3, 2}, 20, 9)});
    place();
    plat::Container* layer = (*sparr)["mobstage0"];
    const double homeX = layer->x, homeY = layer->y;
    scripted({kFail, kFail, kFail, kFail, kFail}, [&] { mobs().deal(*sparr, *img, *info); });
    // Read before any frame has run: Mobstage must already be the last child when the lunge
    // starts.
    EXPECT_EQ((*sparr)["Poeplestage"]->children().back().get(), (*sparr)["Mobstage"]);
    step(12);
    // Half a cell to the left is the edge the two cells share, reached after 12 frames. The way
    // back takes another 12.
    EXPECT_NEAR(layer->x, homeX - info->cellsize * info->t / 2, 1e-6);
    EXPECT_DOUBLE_EQ(layer->y, homeY);
    step(12);
    // The return is compared without the tolerance used at the turning point, so that lunges do
    // not add up to a drift.
    EXPECT_DOUBLE_EQ(layer->x, homeX);
}

} // namespace
} // namespace kvr::test
