/*
 * Checks that plat::Value's readers answer a wrong index, type or size with a missing value, a
 * fallback or a limit.
 */
#include "platform/value.h"

#include <gtest/gtest.h>

TEST(Value, TolerantReadersNeverGoOutOfRange) {
    plat::Value v(plat::Value::Array{1, "a", plat::Value(), true});
    EXPECT_EQ(v[0].integer(), 1);
    EXPECT_EQ(v[1].text(), "a");
    EXPECT_TRUE(v[2].isMissing());
    EXPECT_TRUE(v[3].boolean());
    EXPECT_TRUE(v[99].isMissing());
    EXPECT_EQ(v[1].number(7), 7);
    EXPECT_EQ(plat::Value(1e300).integer(), INT64_MAX);
    EXPECT_EQ(plat::Value(-2.7).integer(), -2);
}
