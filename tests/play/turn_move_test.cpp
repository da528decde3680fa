// The leading hero's turn: refusals, steps, walks, bumps and the lead swap,
// with their frame waits and the input lock.
#include <gtest/gtest.h>

#include "online/gp_talk.h"
#include "tests/play/turn_fixture.h"

namespace kvr::test {
namespace {

class Turn : public TurnWorld {
protected:
    // Frames until the lock clears (0: it already is), at most `limit`.
    int framesUntilUnlocked(int limit = 200) {
        for (int f = 1; f <= limit; ++f) {
            game.step();
            if (!deal().moveboolean) return f;
        }
        return -1;
    }
    bool markersShown() {
        for (int c = 0; c < 36; ++c)
            if (game.shown("landmove" + std::to_string(c))) return true;
        return false;
    }
    // Frames until some marker shows again.
    int framesUntilMarkers(int limit = 200) {
        for (int f = 1; f <= limit; ++f) {
            game.step();
            if (markersShown()) return f;
        }
        return -1;
    }
};

TEST_F(Turn, RefusalsSetNoLockCostNothingAndMoveNoOne) {
    struct Case {
        const char* what;
        std::vector<MapEntity> things;
        int target;
        bool deadLead;
        const char* message; // "" none
    };
    const std::vector<Case> cases = {
        {"dead leader, free neighbour", {}, 15, true, "rtext025"},
        {"far empty cell, a monster lives", {mobAt(35)}, 26, false, "rtext173"},
        {"far thing, a monster lives", {mobAt(35), thingAt("block102", 26)}, 26, false, "rtext175"},
        {"far monster", {mobAt(26)}, 26, false, "rtext174"},
        {"far locked door", {thingAt("block101", 26)}, 26, false, "rtext088"},
        {"far unopened chest", {thingAt("block106", 26)}, 26, false, "rtext160"},
        {"far unopened crate", {thingAt("block131", 26)}, 26, false, "rtext160"},
        {"far locked chest", {thingAt("block107", 26)}, 26, false, ""},
        {"far obstacle", {thingAt("block139", 26)}, 26, false, ""},
        {"adjacent obstacle", {thingAt("block144", 15)}, 15, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(3, 14, c.things);
        if (c.deadLead) lead().curhp = S(0);
        const std::size_t before = plays();
        deal().moving(*sp, *im, *in, c.target);
        game.step(2);
        EXPECT_FALSE(deal().moveboolean);
        EXPECT_EQ(N(g().foodnum), 100);
        EXPECT_EQ(map().partycell.index(), 14);
        EXPECT_EQ(map().entities.size(), c.things.size());
        if (*c.message) {
            EXPECT_TRUE(showing(c.message));
            ASSERT_GT(plays(), before);
            EXPECT_TRUE(lastplayed("res/sound/error.mp3"));
        } else {
            EXPECT_EQ(plays(), before);
        }
        game.step(130); // the toast goes
    }
}

TEST_F(Turn, AStepHandsOverOnTheTenthTweenUpdateAndTheMonstersActOnTheEleventhFrame) {
    enter(3, 14, {mobAt(35)});
    const plat::Point goal = tilepos(15);
    const int L = g().partyorder[0];
    game.scene().touch(plat::TouchPhase::Began, cellpt(15).x, cellpt(15).y, 1);
    game.scene().touch(plat::TouchPhase::Ended, cellpt(15).x, cellpt(15).y, 1);
    // The frame of the end: the lock is set, the markers hidden, one food spent, the cell taken.
    EXPECT_TRUE(deal().moveboolean);
    EXPECT_FALSE(markersShown());
    EXPECT_EQ(map().partycell.index(), 15);
    EXPECT_EQ(N(g().foodnum), 99);
    EXPECT_TRUE(played("res/sound/walk2.mp3"));
    // Update 1 ran in that frame; update 10 nine frames later hands over; the
    // wait then counts 10 frames and the phase clears the lock on the 11th.
    EXPECT_EQ(framesUntilUnlocked(), 9 + 11);
    // The card glides 0.3 s: 18 updates.
    plat::Point at = cardpos(L);
    EXPECT_DOUBLE_EQ(at.x, goal.x);
    EXPECT_DOUBLE_EQ(at.y, goal.y);
}

TEST_F(Turn, TheCardGlidesEighteenFramesAndTheMarkersReturnTwelveFramesAfterTheHandOver) {
    enter(3, 14, {});
    const int L = g().partyorder[0];
    const plat::Point goal = tilepos(15);
    game.scene().touch(plat::TouchPhase::Began, cellpt(15).x, cellpt(15).y, 1);
    game.scene().touch(plat::TouchPhase::Ended, cellpt(15).x, cellpt(15).y, 1);
    int arrived = 0;
    for (int f = 1; f <= 30 && !arrived; ++f) {
        if (cardpos(L).x == goal.x) arrived = f;
        else game.step();
    }
    EXPECT_EQ(arrived, 18); // update 1 was in the end's frame
    settle();
    // Hand-over at update 10; 0.2 s (12 frames) later the markers come back.
    enter(3, 14, {});
    game.scene().touch(plat::TouchPhase::Began, cellpt(15).x, cellpt(15).y, 1);
    game.scene().touch(plat::TouchPhase::Ended, cellpt(15).x, cellpt(15).y, 1);
    EXPECT_EQ(framesUntilMarkers(), 9 + 12);
    EXPECT_TRUE(game.shown("landmove16"));
    EXPECT_TRUE(game.shown("landmove14"));
}

TEST_F(Turn, AWalkOfFourCellsIsOneGlideThatCostsFourFood) {
    enter(3, 0, {});
    const int L = g().partyorder[0];
    dragcells(0, 22, 0); // (0,0) to (4,3)? 22 is column 4, row 3: seven cells
    game.step(60);
    EXPECT_EQ(map().partycell.index(), 22);
    EXPECT_EQ(N(g().foodnum), 93);

    enter(3, 0, {});
    tapcell(4, 0); // four cells along the top row
    EXPECT_TRUE(deal().moveboolean);
    EXPECT_EQ(N(g().foodnum), 96);
    EXPECT_EQ(map().partycell.index(), 4);
    int glide = 0;
    for (int f = 1; f <= 30 && !glide; ++f) {
        if (cardpos(L).x == tilepos(4).x) glide = f;
        else game.step();
    }
    EXPECT_EQ(glide, 18); // as long as one step
    game.step(30);
    EXPECT_FALSE(deal().moveboolean);
}

TEST_F(Turn, ABumpLungesHalfACellReturnsAndHandsOverAfterItsReturn) {
    enter(3, 14, {thingAt("block101", 15), mobAt(35)});
    const int L = g().partyorder[0];
    const plat::Point home = tilepos(14);
    game.scene().touch(plat::TouchPhase::Began, cellpt(15).x, cellpt(15).y, 1);
    game.scene().touch(plat::TouchPhase::Ended, cellpt(15).x, cellpt(15).y, 1);
    EXPECT_TRUE(deal().moveboolean);
    EXPECT_EQ(N(g().foodnum), 99);
    EXPECT_EQ(map().partycell.index(), 14);
    // The lunge: 0.2 s (12 updates, the first in the end's frame) to the midpoint.
    game.step(11);
    EXPECT_DOUBLE_EQ(cardpos(L).x, home.x + 29 * in->t);
    EXPECT_DOUBLE_EQ(cardpos(L).y, home.y);
    game.step(1);
    EXPECT_TRUE(showing("rtext088")); // the locked door, through meetnpc at the lunge's end
    // The return takes 12 more updates; the hand-over comes at its end, the
    // monsters' phase 11 frames later.
    const int unlocked = framesUntilUnlocked();
    EXPECT_EQ(unlocked, 11 + 11);
    EXPECT_DOUBLE_EQ(cardpos(L).x, home.x);
    EXPECT_EQ(map().entities[0].entityname, "block101");
}

TEST_F(Turn, AStepThatStarvesTheLeadToDeathStillHandsOver) {
    enter(3, 14, {mobAt(35)});
    g().foodnum = S(-5);
    data().otherinfo.partystate.starving = true;
    lead().curhp = S(3);
    lead().hpregen = S(0);
    tapcell(15, 0);
    EXPECT_EQ(N(lead().curhp), 0); // six short: six damage
    EXPECT_EQ(map().partycell.index(), 15);
    EXPECT_EQ(framesUntilUnlocked(), 9 + 11);
}

TEST_F(Turn, ABumpOnAMonsterWithoutAnAttackMarkerIsPlain) {
    enter(3, 14, {mobAt(15)});
    // A monster beside the lead shows the attack marker: the touch goes to the attack.
    EXPECT_EQ(game.picture("landmove15"), "image039");
    deal().moving(*sp, *im, *in, 15);
    EXPECT_TRUE(deal().moveboolean);
    EXPECT_EQ(N(g().foodnum), 99);
    EXPECT_EQ(map().partycell.index(), 14);
    settle();
    EXPECT_FALSE(deal().moveboolean);
    EXPECT_EQ(N(map().entities[0].mobstats.mobhp), 10);
}

TEST_F(Turn, ATownStepQueuesItsCellCostsNothingAndReleasesTheLockOnTheTenthUpdate) {
    enter(0, 14, {});
    const long food = N(g().foodnum);
    tapcell(15, 0);
    EXPECT_TRUE(deal().moveboolean);
    ASSERT_EQ(in->gpTalk->movearr.size(), 1u);
    const TalkRequest& r = in->gpTalk->movearr.back();
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.tag, "m");
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values[0].integer(), 3);
    EXPECT_EQ(r.values[1].integer(), 2);
    EXPECT_EQ(framesUntilUnlocked(), 9);
    EXPECT_EQ(N(g().foodnum), food);
    // A far walk in the town: no food either, no monsters to stop it.
    game.step(30);
    tapcell(35, 30);
    EXPECT_EQ(map().partycell.index(), 35);
    EXPECT_EQ(N(g().foodnum), food);
    EXPECT_EQ(in->gpTalk->movearr.size(), 2u);
}

TEST_F(Turn, TheLeadSwapTweensBothCardsCostsNothingAndStartsNoMonstersPhase) {
    enter(3, 14, {mobAt(35)});
    const auto order = g().partyorder;
    const plat::Point leadAt = cardpos(order[0]);
    const plat::Point reserveAt = cardpos(order[1]);
    deal().changehero(*sp, *im, *in, 0);
    EXPECT_TRUE(deal().moveboolean);
    EXPECT_TRUE(played("res/sound/atk8.mp3"));
    EXPECT_EQ(g().partyorder, order); // exchanged when the tween completes
    const int frames = framesUntilUnlocked();
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(g().partyorder[0], order[1]);
    EXPECT_EQ(g().partyorder[1], order[0]);
    EXPECT_DOUBLE_EQ(cardpos(order[0]).x, reserveAt.x);
    EXPECT_DOUBLE_EQ(cardpos(order[1]).x, leadAt.x);
    EXPECT_EQ(N(g().foodnum), 100);
    EXPECT_EQ(in->gp->nowhp, N(lead().curhp));
    // Allowed with a dead lead.
    lead().curhp = S(0);
    deal().changehero(*sp, *im, *in, 1);
    EXPECT_EQ(framesUntilUnlocked(), 18);
    EXPECT_EQ(g().partyorder[0], order[2]);
}

} // namespace
} // namespace kvr::test
