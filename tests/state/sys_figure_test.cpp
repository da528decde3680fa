/*
 * Checks the scrambled number format, in which an integer is a list of string codes, least
 * significant digit first, with an optional sign mark in front. Writing uses one code set, while
 * reading accepts that set and a second one, even mixed in one number. Reading also has to cope
 * with damaged or oversized arrays, and results are held to the signed 32-bit range. Changing a
 * number decodes it, adds the delta and encodes a new array.
 */
#include "state/sys_figure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

using namespace kvr::scramble;

namespace {

// Digits are given in storage order, lowest first, so {0, 2, 1} means 120. No sign is added; tests
// for negative numbers insert the mark at the front themselves.
ScrambledNumber codes(std::initializer_list<int> digits, const char* const* set = digitcodes) {
    ScrambledNumber out;
    for (int d : digits) out.push_back(set[d]);
    return out;
}

} // namespace

TEST(SysFigureCodes, AreDistinctAndReadCodesAreSingleNonDigitCharacters) {
    std::set<std::string> all;
    for (int d = 0; d < 10; ++d) {
        // Written codes are longer than one character and read codes are exactly one, so the two
        // sets cannot collide with each other.
        EXPECT_GT(std::string(digitcodes[d]).size(), 1u);
        const std::string r = readcodes[d];
        ASSERT_EQ(r.size(), 1u);
        EXPECT_FALSE(r[0] >= '0' && r[0] <= '9');
        EXPECT_NE(r, signmark);
        EXPECT_NE(r, signmarkAlt);
        all.insert(digitcodes[d]);
        all.insert(r);
    }
    // Ten codes from each set; a duplicate anywhere would make the set smaller and a digit
    // ambiguous.
    EXPECT_EQ(all.size(), 20u);
    EXPECT_EQ(std::string(signmark).size(), 1u);
    EXPECT_EQ(std::string(signmarkAlt).size(), 1u);
}

TEST(SysFigureNumEncrypt, WritesLeastSignificantFirstPaddedToEight) {
    EXPECT_EQ(SysFigure::NumEncrypt(0), codes({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(SysFigure::NumEncrypt(120), codes({0, 2, 1, 0, 0, 0, 0, 0}));
    ScrambledNumber minus5 = codes({5, 0, 0, 0, 0, 0, 0, 0});
    // The sign is not counted in the padding: -5 has eight digit elements plus the mark, nine in
    // all.
    minus5.insert(minus5.begin(), signmark);
    EXPECT_EQ(SysFigure::NumEncrypt(-5), minus5);
    EXPECT_EQ(SysFigure::NumEncrypt(12345678).size(), 8u);
    EXPECT_EQ(SysFigure::NumEncrypt(123456789), codes({9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(SysFigureArrToNum, RoundTrips) {
    // clang-format off
    const std::int64_t values[] = {0, 1, -5, 9, 10, 999, 12345678, 99999999, 123456789, -123456789,
                                   std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    // clang-format on
    for (std::int64_t v : values) EXPECT_EQ(SysFigure::ArrToNum(SysFigure::NumEncrypt(v)), v) << v;
}

TEST(SysFigureArrToNum, ReadsTheSecondCodeSetTheSecondSignAndMixes) {
    EXPECT_EQ(SysFigure::ArrToNum(codes({3, 2, 1, 0, 0, 0, 0, 0}, readcodes)), 123);
    // Lowest first, the elements are 4, 0, 7 and 1, which read as 1704.
    ScrambledNumber mixed = {readcodes[4], digitcodes[0], readcodes[7], digitcodes[1]};
    EXPECT_EQ(SysFigure::ArrToNum(mixed), 1704);
    mixed.insert(mixed.begin(), signmarkAlt);
    EXPECT_EQ(SysFigure::ArrToNum(mixed), -1704);
}

TEST(SysFigureArrToNum, UnknownElementRepeatsThePreviousDigitAndSignInsideIsZero) {
    // The unknown element takes the 3 before it: 3 + 30 + 100 = 133.
    EXPECT_EQ(SysFigure::ArrToNum({digitcodes[3], "??", digitcodes[1]}), 133);
    EXPECT_EQ(SysFigure::ArrToNum({"junk", digitcodes[2]}), 20); // 0 at the first element
    // A sign past the front counts as digit 0, and the unknown element after it repeats that 0,
    // not the 4.
    EXPECT_EQ(SysFigure::ArrToNum({digitcodes[4], signmark, "x"}), 4);
    EXPECT_EQ(SysFigure::ArrToNum({signmark, "x", digitcodes[2]}), -20);
    EXPECT_EQ(SysFigure::ArrToNum({}), 0);
    EXPECT_EQ(SysFigure::ArrToNum({signmark}), 0);
}

TEST(SysFigureArrToNum, SaturatesOutsideThirtyTwoBits) {
    constexpr auto maxv = std::numeric_limits<std::int32_t>::max();
    constexpr auto minv = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(SysFigure::ArrToNum(codes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})), maxv); // 10^10
    // 2147483648 is one above the largest 32-bit value, the smallest number that has to be cut.
    EXPECT_EQ(SysFigure::ArrToNum(codes({8, 4, 6, 3, 8, 4, 7, 4, 1, 2})), maxv);    // 2^31
    ScrambledNumber big = codes({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    big.insert(big.begin(), signmark);
    EXPECT_EQ(SysFigure::ArrToNum(big), minv);
    // A very long array of nines, as a corrupt save might hold.
    ScrambledNumber huge(500, digitcodes[9]);
    EXPECT_EQ(SysFigure::ArrToNum(huge), maxv);
    // Zeros far out do not matter.
    ScrambledNumber zeros(500, digitcodes[0]);
    // The place value of the last zeros fits no integer type, yet they add nothing and must not
    // trigger the limit.
    zeros[0] = digitcodes[7];
    EXPECT_EQ(SysFigure::ArrToNum(zeros), 7);
}

TEST(SysFigureChangeNum, AddsASignedDeltaIntoANewNumber) {
    const auto three = SysFigure::NumEncrypt(3);
    const auto r = SysFigure::ChangeNum(three, -5);
    EXPECT_EQ(SysFigure::ArrToNum(r), -2);
    EXPECT_EQ(r.front(), signmark);
    EXPECT_EQ(SysFigure::ArrToNum(three), 3); // the old one is untouched
    EXPECT_EQ(SysFigure::ArrToNum(SysFigure::ChangeNum(SysFigure::NumEncrypt(-2), 2)), 0);
    // Compares the arrays themselves: a zero reached from a negative number must carry no sign
    // mark.
    EXPECT_EQ(SysFigure::ChangeNum(SysFigure::NumEncrypt(-2), 2), SysFigure::NumEncrypt(0));
}

TEST(SysFigureChangeNum, SaturatesInsteadOfOverflowing) {
    constexpr auto maxv = std::numeric_limits<std::int32_t>::max();
    constexpr auto minv = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(SysFigure::ArrToNum(SysFigure::ChangeNum(SysFigure::NumEncrypt(maxv), 1)), maxv);
    EXPECT_EQ(SysFigure::ArrToNum(SysFigure::ChangeNum(SysFigure::NumEncrypt(minv), -1)), minv);
    EXPECT_EQ(
        SysFigure::ArrToNum(SysFigure::ChangeNum(SysFigure::NumEncrypt(5), std::numeric_limits<std::int64_t>::min())),
        minv);
    // The smallest 64-bit value has no positive counterpart in 64 bits, so it cannot simply be
    // negated to get its digits.
    EXPECT_EQ(SysFigure::ArrToNum(SysFigure::NumEncrypt(std::numeric_limits<std::int64_t>::min())), minv);
    EXPECT_EQ(SysFigure::ArrToNum(SysFigure::NumEncrypt(std::numeric_limits<std::int64_t>::max())), maxv);
}
