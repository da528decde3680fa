// The fail test, the result panel and the return-to-town save with its unlocks.
#include <gtest/gtest.h>

#include "play/gp.h"
#include "play/gp_win_fail.h"
#include "screens/sys_build.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace {

using namespace kvr::test;

// The live game state, as opposed to the saved record that loadPlaydata reads back. The tests use
// both accessors only after startParty has put a party in play.
SysBuildData& data(GameHarness& game) { return kvr::test::gameData(game); }
GPWinFail& winfail(GameHarness& game) { return *game.info()->gpWinFail; }

// A party of three on floor 2 of `stage`.
void startParty(GameHarness& game, int stage, long progress = 1, int stagepage = 1) {
    // Starting on floor 2 lets the save test see the floor go back to 1.
    GameRecord r = at(newGameRecord(), stage, 2);
    // One hero fills all three slots, so the slots differ only by what a test sets afterwards.
    r.partyheroes[1] = r.partyheroes[0];
    r.partyheroes[2] = r.partyheroes[0];
    // progress is held encoded and stagepage as a plain int, so only the first goes through enc
    // here and through num when it is read back.
    r.globalinfo.progress = enc(progress);
    r.globalinfo.stagepage = stagepage;
    game.startUp();
    game.save().set("firstfight", true);
    // ASSERT_TRUE compiles only in a function returning void, so this helper cannot hand back a
    // value.
    ASSERT_TRUE(continueSaved(game, r));
}

// Changes the hero in play, not the saved record. The slot must hold a hero, because it is
// dereferenced unchecked.
void setHp(GameHarness& game, int slot, long hp) { data(game).playarr[slot]->herostats.curhp = enc(hp); }

TEST(TestFail, OpensTheDefeatPanelOnlyWhenNoHeroStands) {
    struct Case {
        const char* name;
        long hp[3]; // -1: no hero in the slot
        bool panel;
    };
    const Case cases[] = {
        {"two dead, one empty", {0, 0, -1}, true},
        {"all dead", {0, -5, 0}, true},
        {"one at 1 HP", {0, 1, -1}, false},
    };
    // Each case gets its own harness, so the count of fail.mp3 plays starts afresh.
    for (const Case& c : cases) {
        GameHarness game;
        startParty(game, 2);
        for (int i = 0; i < 3; ++i) {
            if (c.hp[i] < 0) data(game).playarr[i].reset();
            else setHp(game, i, c.hp[i]);
        }
        winfail(game).testfail(*game.sparr(), *game.img(), *game.info());
        game.step(40);
        EXPECT_EQ(game.shown("winfailstage"), c.panel) << c.name;
        EXPECT_EQ(played(game, "fail.mp3"), c.panel ? 1 : 0) << c.name;
        // The title, the button and the repeated call matter only where the panel opened.
        if (!c.panel) continue;
        EXPECT_EQ(game.picture("winfailtitle"), "rtext031");
        EXPECT_EQ(game.picture("winfailclosebuttonup"), "button060");
        // A second test while the panel shows does nothing.
        winfail(game).testfail(*game.sparr(), *game.img(), *game.info());
        // Frames for a second panel to start. The sound count staying at 1 shows that the repeated
        // call was dropped.
        game.step(2);
        EXPECT_EQ(played(game, "fail.mp3"), 1);
    }
}

// Winning the stage that equals progress raises progress by two, with 32 as the ceiling: 3 gives
// 5, 31 gives 32 and 32 stays. The page follows it. Winning stage 2 with progress 5 only sets that
// stage's clear flag, and a defeat changes none of these.
TEST(SaveData, UnlocksByTheStageWon) {
    struct Case {
        const char* name;
        int stage;
        long progress;
        int stagepage;
        bool defeat;
        long wantProgress;
        int wantPage;
        bool cleared;
        bool guide;
    };
    const Case cases[] = {
        {"frontier", 3, 3, 3, false, 5, 5, true, true},      {"older stage", 2, 5, 4, false, 5, 4, true, false},
        {"31 to 32", 31, 31, 31, false, 32, 32, true, true}, {"the last", 32, 32, 32, false, 32, 32, true, true},
        {"defeat", 3, 3, 3, true, 3, 3, false, false},
    };
    for (const Case& c : cases) {
        GameHarness game;
        startParty(game, c.stage, c.progress, c.stagepage);
        game.save().set("firstgetthing", 0);
        data(game).allinfo.globalinfo.goldnum = enc(777);
        data(game).allinfo.globalinfo.hornum = enc(55);
        // With 3 HP left, a save that took the current HP would fail the starthp check below,
        // which wants maxhp.
        setHp(game, 0, 3);
        // The last argument is the outcome: 0 for a win, 1 for a defeat.
        winfail(game).WinFail(*game.sparr(), *game.img(), *game.info(), c.defeat ? 1 : 0);
        EXPECT_TRUE(kvr::test::locked(game));
        const globalinfo& g = data(game).allinfo.globalinfo;
        const GameRecord s = *kvr::loadPlaydata(game.save());
        // The unlocks must be in the running game and in the stored copy alike; checking one would
        // miss a change that was never saved.
        for (const globalinfo* x : {&g, &s.globalinfo}) {
            EXPECT_EQ(num(x->progress), c.wantProgress) << c.name;
            EXPECT_EQ(x->stagepage, c.wantPage) << c.name;
            // The flags count from 0, so stage 3 is flag 2.
            EXPECT_EQ(kvr::flagat(x->stageclear, c.stage - 1), c.cleared) << c.name;
        }
        // The guide depends on winning the frontier stage, not on progress rising: stage 32 brings
        // it although progress stays at 32.
        EXPECT_EQ(winfail(game).shownpc, c.guide) << c.name;
        EXPECT_EQ(game.save().get("firstgetthing").integer(), c.defeat ? 0 : 1) << c.name;
        // Win or lose, the saved game waits in the town with what the party carried, at full strength.
        EXPECT_EQ(num(s.globalinfo.curstage), 0);
        EXPECT_EQ(num(s.globalinfo.curfloor), 1);
        EXPECT_EQ(num(s.globalinfo.goldnum), 777);
        EXPECT_EQ(num(s.globalinfo.hornum), 55);
        EXPECT_EQ(num(*kvr::startvalue(s.globalinfo.starthp, 0)), num(data(game).playarr[0]->herostats.maxhp));
    }
}

// savedata alone applies the unlocks, without the panel. As progress is then 3, the later win of
// stage 1 counts as one of an older stage, so it neither raises progress to 5 nor sets shownpc.
TEST(SaveData, AChestOpenedBeforeTheExitCountsAsTheWin) {
    GameHarness game;
    startParty(game, 1, 1, 1);
    winfail(game).savedata(*game.sparr(), *game.img(), *game.info());
    EXPECT_EQ(num(data(game).allinfo.globalinfo.progress), 3);
    EXPECT_FALSE(winfail(game).shownpc);
    // The exit's win afterwards raises nothing more and brings no guide.
    winfail(game).WinFail(*game.sparr(), *game.img(), *game.info(), 0);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.progress), 3);
    EXPECT_FALSE(winfail(game).shownpc);
    // Closing the app and continuing starts in the town with the stage cleared.
    game.restartProgram();
    // Read from the store after the restart, so this checks what was written, not what was left in
    // memory.
    const GameRecord s = *kvr::loadPlaydata(game.save());
    EXPECT_EQ(num(s.globalinfo.curstage), 0);
    EXPECT_TRUE(kvr::flagat(s.globalinfo.stageclear, 0));
}

TEST(WinFail, ClosingThePanelEntersTheTown) {
    GameHarness game;
    startParty(game, 3, 3, 3);
    // An amount set in play, which has to survive both the save and the entry into the town.
    data(game).allinfo.globalinfo.goldnum = enc(500);
    winfail(game).WinFail(*game.sparr(), *game.img(), *game.info(), 0);
    game.step(40);
    EXPECT_EQ(game.picture("winfailtitle"), "rtext066");
    EXPECT_EQ(played(game, "win.mp3"), 1);
    kvr::test::shoot(game, "winfail-win.png");
    ASSERT_TRUE(game.tap("winfailclose"));
    ASSERT_TRUE(kvr::test::entryDone(game));
    EXPECT_FALSE(game.shown("winfailstage"));
    const globalinfo& g = data(game).allinfo.globalinfo;
    EXPECT_EQ(num(g.curstage), 0);
    EXPECT_EQ(num(g.goldnum), 500);
    EXPECT_EQ(num(data(game).playarr[0]->herostats.curhp), num(data(game).playarr[0]->herostats.maxhp));
}

TEST(WinFail, NothingReachesThePlayScreenUnderTheDefeatPanel) {
    GameHarness game;
    startParty(game, 2);
    for (int i = 0; i < 3; ++i) setHp(game, i, 0);
    winfail(game).testfail(*game.sparr(), *game.img(), *game.info());
    game.step(40);
    // A monsters' phase scheduled before the fall releases the lock.
    game.info()->gp->GPdeal.moveboolean = false;
    // The input lock was cleared just above, so only the panel can be what keeps this touch from
    // being forwarded.
    game.touchAt(180, 320);
    EXPECT_FALSE(game.info()->gp->lastForwarded().has_value());
    // A second entry is refused while the panel's own entry runs.
    ASSERT_TRUE(game.tap("winfailclose"));
    // Far enough for the close to have begun the town entry, but not to have finished it. The
    // Startgame call for stage 5 then falls inside that entry, and the final stage must be 0, not
    // 5.
    game.step(31);
    game.info()->sysBuild->sysb.Startgame(*game.sparr(), *game.img(), *game.info(), 5, 1);
    ASSERT_TRUE(kvr::test::entryDone(game));
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), 0);
}

} // namespace
