/*
 * Runs tables of texts through the two number readers, with a fallback value that marks the inputs
 * that give no number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "state/text_number.h"

namespace {

TEST(TextNumber, ReadsTheLeadingNumberOrFallsBack) {
    struct Case {
        const char* text;
        long want;
    };
    // Trailing text is ignored, but two signs, a sign apart from its digit or a value outside long
    // give the fallback. The last two rows sit on the edge: the lowest 64-bit value is read, one
    // above the highest is not.
    const Case cases[] = {{"144", 144},
                          {"012", 12},
                          {"12abc", 12},
                          {" +7", 7},
                          {"-120", -120},
                          {"", -1},
                          {"abc", -1},
                          {"--5", -1},
                          {"+-5", -1},
                          {"- 5", -1},
                          {"99999999999999999999", -1},
                          {"-9223372036854775808", std::numeric_limits<long>::min()},
                          {"9223372036854775808", -1}};
    for (const Case& c : cases) EXPECT_EQ(kvr::leadingNumber(c.text, -1), c.want) << '"' << c.text << '"';
}

TEST(TextNumber, ReadsTheLeadingDecimalOrFallsBack) {
    struct Case {
        const char* text;
        double want;
    };
    // 0.25 equals no readable value here, so a fallback cannot pass for a number; 1e999 is too
    // large for a double.
    const Case cases[] = {{"30", 30}, {"-120", -120}, {"2.5x", 2.5}, {"+1e2", 100},
                          {"", 0.25}, {"x", 0.25},    {"--1", 0.25}, {"1e999", 0.25}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(kvr::leadingDecimal(c.text, 0.25), c.want) << '"' << c.text << '"';
}

} // namespace
