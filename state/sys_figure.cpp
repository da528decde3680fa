#include "state/sys_figure.h"

#include <limits>

namespace kvr::scramble {
const char* const digitcodes[10] = {"qa", "zw", "xs", "ed", "cr", "fv", "tg", "by", "hn", "uj"};
const char* const readcodes[10] = {"K", "L", "M", "N", "P", "R", "S", "T", "V", "W"};
const char* const signmark = "_";
const char* const signmarkAlt = "!";
} // namespace kvr::scramble

namespace {

using namespace kvr::scramble;

constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();

std::int64_t saturate32(std::int64_t v) { return v > kMax ? kMax : (v < kMin ? kMin : v); }

// Marks and read codes are one character, digit codes two (read every frame
// by the HUD, so compared by hand).
bool isSign(const std::string& e) { return e.size() == 1 && (e[0] == signmark[0] || e[0] == signmarkAlt[0]); }

// The digit of a code, or -1.
int digitOf(const std::string& e) {
    if (e.size() == 1) {
        for (int d = 0; d < 10; ++d)
            if (e[0] == readcodes[d][0]) return d;
    } else if (e.size() == 2) {
        for (int d = 0; d < 10; ++d)
            if (e[0] == digitcodes[d][0] && e[1] == digitcodes[d][1]) return d;
    }
    return -1;
}

} // namespace

ScrambledNumber SysFigure::NumEncrypt(std::int64_t n) {
    const std::int64_t v = saturate32(n);
    const bool negative = v < 0;
    // Magnitude in unsigned arithmetic: the most negative value has no positive twin.
    std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    ScrambledNumber out;
    if (negative) out.push_back(signmark);
    int written = 0;
    do {
        out.push_back(digitcodes[m % 10]);
        m /= 10;
        ++written;
    } while (m != 0);
    for (; written < 8; ++written) out.push_back(digitcodes[0]);
    return out;
}

std::int32_t SysFigure::ArrToNum(const ScrambledNumber& arr) {
    if (arr.empty()) return 0;
    const bool negative = isSign(arr[0]);
    // Accumulate wide; once the sum passes 32 bits the rest cannot bring it back.
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(kMax) + 1;
    std::uint64_t sum = 0;
    std::uint64_t place = 1;
    bool placeOverflow = false; // the place value itself is past the limit
    int previous = 0;
    for (std::size_t k = 0; k < arr.size(); ++k) {
        int digit;
        if (isSign(arr[k])) {
            digit = 0;
        } else {
            const int d = digitOf(arr[k]);
            digit = d >= 0 ? d : previous;
        }
        previous = digit;
        if (negative && k == 0) continue; // the sign mark holds no place
        if (digit != 0) {
            if (placeOverflow) {
                sum = limit;
            } else {
                sum += static_cast<std::uint64_t>(digit) * place;
                if (sum > limit) sum = limit;
            }
        }
        if (!placeOverflow) {
            if (place > limit) placeOverflow = true;
            else place *= 10;
        }
    }
    if (negative) return static_cast<std::int32_t>(saturate32(-static_cast<std::int64_t>(sum)));
    return static_cast<std::int32_t>(saturate32(static_cast<std::int64_t>(sum)));
}

ScrambledNumber SysFigure::ChangeNum(const ScrambledNumber& brr, std::int64_t n) {
    // Both parts fit 64 bits comfortably once n is clamped far outside 32 bits.
    const std::int64_t bound = std::int64_t{1} << 40;
    const std::int64_t delta = n > bound ? bound : (n < -bound ? -bound : n);
    return NumEncrypt(static_cast<std::int64_t>(ArrToNum(brr)) + delta);
}

std::int64_t LabelValue::value() const { return scrambled ? SysFigure::ArrToNum(number) : plain; }
