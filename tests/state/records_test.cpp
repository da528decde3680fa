#include <gtest/gtest.h>

#include "state/records.h"

TEST(Records, ScrambledNumberIsAList) {
    ScrambledNumber n{"a", "b"};
    EXPECT_EQ(n.size(), 2u);
}
