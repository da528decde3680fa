/*
 * Checks that equally seeded generators agree and stay in [0, 1), and that a scripted one throws
 * std::logic_error once its values run out.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

TEST(Random, SeededIsRepeatableAndInRange) {
    plat::SeededRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        double v = a.next();
        EXPECT_EQ(v, b.next());
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

TEST(Random, ScriptedHandsOutInOrderAndFailsLoudlyWhenDry) {
    plat::ScriptedRandom r{0.25, 0.5};
    EXPECT_EQ(r.next(), 0.25);
    EXPECT_EQ(r.next(), 0.5);
    EXPECT_THROW(r.next(), std::logic_error);
}
