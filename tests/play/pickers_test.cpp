// The stage picker, the endless picker and the stairs dialog.
#include <gtest/gtest.h>

#include "play/gp.h"
#include "play/gp_pickers.h"
#include "screens/sys_build.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace {

using namespace kvr::test;

SysBuildData& data(GameHarness& game) { return kvr::test::gameData(game); }
GPDeal& deal(GameHarness& game) { return game.info()->gp->GPdeal; }

// False for a disabled button and also for one that is not found under this name.
bool enabled(GameHarness& game, const std::string& button) {
    auto b = game.img()->get<plat::Button>(button);
    return b && b->enabled();
}

// Whether a picture showing `texture` lies anywhere under the object.
bool holds(const plat::DisplayObject* o, const std::string& texture) {
    // A null object holds nothing, so the result of a lookup by name can be passed in directly.
    if (!o) return false;
    // A picture answers for its own texture and ends the search on its branch; containers are
    // searched depth first.
    if (auto* p = dynamic_cast<const plat::Picture*>(o)) return p->textureName() == texture;
    if (auto* c = dynamic_cast<const plat::Container*>(o))
        for (const auto& child : c->children())
            if (holds(child.get(), texture)) return true;
    return false;
}

// Starts a game in the town, which is stage 0, floor 1. The numbers that the record keeps encoded
// go through enc, while stagepage is a plain int. A failed ASSERT here leaves this helper but not
// the test that called it.
void startTown(GameHarness& game, long progress, int stagepage, long endlessbest = 1, long gold = 0) {
    GameRecord r = at(newGameRecord(), 0, 1);
    r.globalinfo.progress = enc(progress);
    r.globalinfo.stagepage = stagepage;
    r.globalinfo.endlessbest = enc(endlessbest);
    r.globalinfo.goldnum = enc(gold);
    game.startUp();
    game.save().set("firstfight", true);
    ASSERT_TRUE(continueSaved(game, r));
}

// Opens the stage picker and runs 35 frames, so that the panel has finished opening before a test
// reads or taps its buttons.
void openStages(GameHarness& game) {
    deal(game).floorinfo.ShowFloorInfo(*game.sparr(), *game.img(), *game.info());
    game.step(35);
}

// The left arrow is off on page 1 and the right one on the page equal to progress. With progress
// 5, page 3 has both and page 5 only the left.
TEST(StagePicker, ArrowsStopAtTheFirstStageAndAtProgress) {
    struct Case {
        long progress;
        int stagepage;
        bool left, right;
    };
    for (const Case& c :
         {Case{1, 1, false, false}, Case{5, 5, true, false}, Case{5, 3, true, true}, Case{32, 32, true, false}}) {
        GameHarness game;
        startTown(game, c.progress, c.stagepage);
        openStages(game);
        EXPECT_TRUE(kvr::test::locked(game));
        EXPECT_EQ(deal(game).floorinfo.page(), c.stagepage);
        EXPECT_EQ(enabled(game, "floorleft"), c.left) << c.progress << "/" << c.stagepage;
        EXPECT_EQ(enabled(game, "floorright"), c.right) << c.progress << "/" << c.stagepage;
    }
}

// Page 34 is brought back to 32 on opening. The correction reaches the picker, the running game
// and the save alike.
TEST(StagePicker, ASavedPageBeyondTheLastIsPutBack) {
    GameHarness game;
    startTown(game, 32, 34);
    openStages(game);
    EXPECT_EQ(deal(game).floorinfo.page(), 32);
    EXPECT_EQ(data(game).allinfo.globalinfo.stagepage, 32);
    EXPECT_EQ(kvr::loadPlaydata(game.save())->globalinfo.stagepage, 32);
}

// The tap on close starts the closing but keeps the lock; both the panel and the lock are gone 35
// frames later. Leafing to page 3 is remembered, yet the current stage stays 0, the town.
TEST(StagePicker, ClosingKeepsThePageAndReleasesTheLock) {
    GameHarness game;
    startTown(game, 5, 1);
    openStages(game);
    ASSERT_TRUE(game.tap("floorright"));
    ASSERT_TRUE(game.tap("floorright"));
    EXPECT_EQ(deal(game).floorinfo.page(), 3);
    EXPECT_EQ(game.picture("floorclear"), "image153");
    ASSERT_TRUE(game.tap("floorclose"));
    EXPECT_TRUE(kvr::test::locked(game));
    game.step(35);
    EXPECT_FALSE(game.shown("floorstage"));
    EXPECT_FALSE(kvr::test::locked(game));
    EXPECT_EQ(data(game).allinfo.globalinfo.stagepage, 3);
    EXPECT_EQ(kvr::loadPlaydata(game.save())->globalinfo.stagepage, 3);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), 0);
}

TEST(StagePicker, YesStartsThePagesStage) {
    GameHarness game;
    startTown(game, 5, 4);
    // The flags count from 0, so index 3 belongs to stage 4. It is set before the picker opens,
    // which then shows image154 where an uncleared stage shows image153.
    data(game).allinfo.globalinfo.stageclear[3] = true;
    openStages(game);
    EXPECT_EQ(game.picture("floorclear"), "image154");
    ASSERT_TRUE(game.tap("flooryes"));
    ASSERT_TRUE(kvr::test::entryDone(game));
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), 4);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curfloor), 1);
}

// The cap is the best floor divided by ten, truncated, times ten, plus 1: 57 gives 51 and 10 gives
// 11.
TEST(EndlessPicker, CapAndSteps) {
    EXPECT_EQ(GPEndless::cap(1), 1);
    EXPECT_EQ(GPEndless::cap(10), 11);
    EXPECT_EQ(GPEndless::cap(30), 31);
    EXPECT_EQ(GPEndless::cap(57), 51);
    EXPECT_EQ(GPEndless::fee(1), 100);
    // Right from 1: by ten to 501, by fifty to 1001, then by a hundred, past 10000 by a thousand.
    long f = 1;
    // Collects each floor reached by going right from 1. The walk ends because every step goes up,
    // the last one from 11001 past the limit.
    std::vector<long> seen;
    while (f < 12000) {
        seen.push_back(f);
        f = GPEndless::stepped(f, true);
    }
    auto has = [&](long v) { return std::find(seen.begin(), seen.end(), v) != seen.end(); };
    for (long v : {11L, 501L, 551L, 951L, 1001L, 1101L, 1201L, 10001L, 11001L}) EXPECT_TRUE(has(v)) << v;
    // These floors lie between two larger steps: 501 goes straight to 551, 951 to 1001, 1001 to
    // 1101 and 10001 to 11001.
    for (long v : {511L, 961L, 1011L, 10101L}) EXPECT_FALSE(has(v)) << v;
    struct Left {
        long from, to;
    };
    // Going left is not always the way right in reverse. 1001 is reached from 951 but goes back to
    // 991, and 10001 goes back by a hundred although the next step up is a thousand. 541, which
    // the right arrow does not reach from 1, goes back by ten.
    for (Left l : {Left{11001, 10001}, Left{10001, 9901}, Left{1101, 1001}, Left{1001, 991}, Left{1000, 990},
                   Left{951, 901}, Left{551, 501}, Left{541, 531}, Left{11, 1}})
        EXPECT_EQ(GPEndless::stepped(l.from, false), l.to) << l.from;
}

// A best of 57 opens the picker on page 51 with the right arrow off. After one step left, two taps
// to the right still end on 51, so the second one changes nothing.
TEST(EndlessPicker, OpensAtTheCapAndStopsThere) {
    GameHarness game;
    startTown(game, 1, 1, 57, 5000);
    deal(game).endless.showEndless(*game.sparr(), *game.img(), *game.info());
    game.step(35);
    EXPECT_EQ(deal(game).endless.page(), 51);
    EXPECT_FALSE(enabled(game, "Endlessright"));
    ASSERT_TRUE(game.tap("Endlessleft"));
    EXPECT_EQ(deal(game).endless.page(), 41);
    ASSERT_TRUE(game.tap("Endlessright"));
    ASSERT_TRUE(game.tap("Endlessright"));
    EXPECT_EQ(deal(game).endless.page(), 51);
}

TEST(EndlessPicker, TheFeeIsCheckedBeforeItIsPaid) {
    // Exactly the fee is enough, and one coin less is refused.
    for (long gold : {300L, 299L}) {
        GameHarness game;
        startTown(game, 1, 1, 21, gold);
        deal(game).endless.showEndless(*game.sparr(), *game.img(), *game.info());
        game.step(35);
        ASSERT_EQ(deal(game).endless.page(), 21); // fee 300
        ASSERT_TRUE(game.tap("Endlessyes"));
        if (gold == 300) {
            EXPECT_EQ(num(data(game).allinfo.globalinfo.goldnum), 0);
            EXPECT_EQ(game.info()->gp->nowgold, 29); // preset 30 above, one frame rolled
            ASSERT_TRUE(kvr::test::entryDone(game));
            // Stage -1 marks the endless mode; the floor is the page that was paid for.
            EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), -1);
            EXPECT_EQ(num(data(game).allinfo.globalinfo.curfloor), 21);
            // The payment is in the save as well, so loading the game again does not bring the
            // gold back.
            EXPECT_EQ(num(kvr::loadPlaydata(game.save())->globalinfo.goldnum), 0);
            EXPECT_EQ(game.picture("landuiname"), "rtext138");
        } else {
            // A refusal shows its message inside the picker, which stays open and locked with the
            // gold untouched.
            game.step(2);
            EXPECT_TRUE(holds((*game.sparr())["Endlessstage"], "rtext016"));
            EXPECT_EQ(num(data(game).allinfo.globalinfo.goldnum), 299);
            EXPECT_TRUE(game.shown("Endlessstage"));
            EXPECT_TRUE(kvr::test::locked(game));
        }
    }
}

// The dialog is closed once and then opened again, which also shows that closing leaves it usable.
TEST(Stairs, YesGoesOneFloorDownCloseStays) {
    GameHarness game;
    game.startUp();
    game.save().set("firstfight", true);
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 2, 3)));
    deal(game).door.ShowDoor(*game.sparr(), *game.img(), *game.info());
    game.step(35);
    ASSERT_TRUE(game.tap("doorclose"));
    game.step(35);
    EXPECT_FALSE(game.shown("doorstage"));
    EXPECT_FALSE(kvr::test::locked(game));
    deal(game).door.ShowDoor(*game.sparr(), *game.img(), *game.info());
    game.step(35);
    ASSERT_TRUE(game.tap("dooryes"));
    // Unlike close, yes does not give the lock back with the dialog; it is held over into the
    // entry to the next floor.
    game.step(20);
    EXPECT_TRUE(kvr::test::locked(game)); // until the entry ends
    ASSERT_TRUE(kvr::test::entryDone(game));
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), 2);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curfloor), 4);
}

} // namespace
