#include <gtest/gtest.h>

#include "platform/engine.h"
#include "registry/dialog_motion.h"
#include "tests/support/game_harness.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

TEST(DialogMotion, InFromAboveThenOutUpwardAndBackAtItsPlaceHidden) {
    GameHarness g({.width = 720, .height = 1280});
    ASSERT_TRUE(g.startUp());
    SpArr& sp = *g.sparr();
    Sysinfo& info = *g.info();
    plat::Container* l = sp["aboutstage"];
    ASSERT_NE(l, nullptr);
    const double place = l->y;
    const auto soundsBefore = g.effectPlays().size();
    int shown = 0, hidden = 0;
    dialogIn(sp, info, "aboutstage", [&] { ++shown; });
    EXPECT_TRUE(l->visible);
    EXPECT_DOUBLE_EQ(l->y, place - 200); // 100 units at t = 2
    EXPECT_DOUBLE_EQ(l->alpha(), 0);
    g.step(29);
    EXPECT_EQ(shown, 0);
    g.step(2);
    EXPECT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(l->y, place);
    EXPECT_DOUBLE_EQ(l->alpha(), 1);

    dialogOut(sp, info, "aboutstage", [&] { ++hidden; });
    g.step(15);
    EXPECT_LT(l->y, place);
    EXPECT_TRUE(l->visible);
    g.step(16);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(l->visible);
    EXPECT_DOUBLE_EQ(l->y, place);
    ASSERT_EQ(g.effectPlays().size(), soundsBefore + 2);
    EXPECT_EQ(g.effectPlays().back().path.find("open.mp3") != std::string::npos, true);
}

TEST(DialogMotion, OpenedAgainWhileItMovesAndClosedItComesBackToItsPlace) {
    GameHarness g({.width = 720, .height = 1280});
    ASSERT_TRUE(g.startUp());
    SpArr& sp = *g.sparr();
    Sysinfo& info = *g.info();
    plat::Container* l = sp["aboutstage"];
    ASSERT_NE(l, nullptr);
    const double place = l->y;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dialogIn(sp, info, "aboutstage");
        g.step(4);
        dialogIn(sp, info, "aboutstage"); // mid-drop-in
        EXPECT_DOUBLE_EQ(l->y, place - 200);
        g.step(31);
        EXPECT_DOUBLE_EQ(l->y, place);
        dialogOut(sp, info, "aboutstage");
        g.step(31);
        EXPECT_FALSE(l->visible);
        EXPECT_DOUBLE_EQ(l->y, place);
    }
    // Closed while it drops in, then opened: it still rests in its place.
    dialogIn(sp, info, "aboutstage");
    g.step(10);
    dialogOut(sp, info, "aboutstage");
    g.step(31);
    EXPECT_DOUBLE_EQ(l->y, place);
    dialogIn(sp, info, "aboutstage");
    g.step(31);
    EXPECT_DOUBLE_EQ(l->y, place);
    EXPECT_DOUBLE_EQ(l->alpha(), 1);
}

// The Android get-gold press opens the reward box and asks for an ad; the
// finished ad opens the box again a frame later, while it still drops in.
TEST(DialogMotion, TheRewardBoxReopenedByTheAdDuringItsDropInClosesBackToItsPlace) {
    GameHarness g;
    ASSERT_TRUE(g.startUp());
    ASSERT_TRUE(continueSaved(g, at(newGameRecord(), 1, 1)));
    plat::Container* box = (*g.sparr())["getboxstage"];
    ASSERT_NE(box, nullptr);
    const double place = box->y;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        g.save().set("ready", 0); // an ad is loaded
        g.step(2);
        ASSERT_TRUE(g.tap("getgold", 0));
        EXPECT_TRUE(looseEquals(g.save().get("mgshow"), 0));
        g.save().set("OOo", 2); // the ad shown, as the ad bridge reports it
        g.step(2);
        EXPECT_TRUE(looseEquals(g.save().get("OOo"), 1)); // the box opened again
        ASSERT_TRUE(g.stepUntil([&] { return box->y == place && box->alpha() == 1; }, 60));
        g.step(2);
        ASSERT_TRUE(g.tap("getbox", 60)); // the chest opens, the coin lands
        ASSERT_TRUE(g.shown("boxclose"));
        ASSERT_TRUE(g.tap("boxclose", 32));
        EXPECT_FALSE(g.shown("getboxstage"));
        EXPECT_DOUBLE_EQ(box->y, place);
        EXPECT_FALSE(locked(g));
    }
}

} // namespace
} // namespace kvr::test
