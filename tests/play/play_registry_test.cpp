/*
 * Starts the game through the harness without sending any input, then checks that the play objects
 * hang on Sysinfo and that the lock, both touch records and the talk's list hold their idle
 * values.
 */
#include <gtest/gtest.h>

#include "online/gp_talk.h"
#include "play/gp.h"
#include "tests/support/game_harness.h"

namespace {

TEST(PlayRegistry, EveryPlayClassHasItsSlotAndTheLockStartsClear) {
    kvr::test::GameHarness game;
    ASSERT_TRUE(game.startUp());
    Sysinfo& info = *game.info();
    EXPECT_NE(info.gp, nullptr);
    EXPECT_NE(info.gpAtk, nullptr);
    EXPECT_NE(info.gpMobMove, nullptr);
    EXPECT_NE(info.gpWinFail, nullptr);
    EXPECT_NE(info.gpTalk, nullptr);
    EXPECT_FALSE(info.gp->GPdeal.moveboolean);
    EXPECT_EQ(info.gp->GPontouch.ontouch1, -1);
    EXPECT_EQ(info.gp->GPontouch.ontouch2, -1);
    EXPECT_TRUE(info.gpTalk->movearr.empty());
}

} // namespace
