/*
 * Reads a number from the start of a text in two steps: afterSign drops white space and one sign,
 * then std::from_chars reads the unsigned rest. Text after the number is ignored, and a failed or
 * out-of-range read yields the fallback.
 */
#include "state/text_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kvr {

namespace {

// Past the leading spaces and a '+' (from_chars takes a '-' only).
std::string_view afterSign(std::string_view text, bool& minus) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    // A '-' here is a second sign, as in "+-5". from_chars would accept it for a double, so an
    // empty view makes the read fail instead.
    return i < text.size() && text[i] == '-' ? std::string_view() : text.substr(i);
}

} // namespace

long leadingNumber(std::string_view text, long fallback) {
    bool minus = false;
    const std::string_view digits = afterSign(text, minus);
    unsigned long v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec != std::errc{}) return fallback;
    constexpr unsigned long kMax = static_cast<unsigned long>(std::numeric_limits<long>::max());
    // The negative side reaches one further, so the lowest long still passes; 0 - v then wraps in
    // unsigned arithmetic without signed overflow.
    if (v > kMax + (minus ? 1 : 0)) return fallback;
    return minus ? static_cast<long>(0 - v) : static_cast<long>(v);
}

double leadingDecimal(std::string_view text, double fallback) {
    bool minus = false;
    const std::string_view digits = afterSign(text, minus);
    double v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars also accepts "inf" and "nan", which count as no number here.
    if (r.ec != std::errc{} || !std::isfinite(v)) return fallback;
    return minus ? -v : v;
}

} // namespace kvr
