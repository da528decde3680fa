#include <gtest/gtest.h>

#include "platform/engine.h"
#include "registry/dialog_motion.h"
#include "tests/support/game_harness.h"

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

} // namespace
} // namespace kvr::test
