/*
 * Reads a stored value as the kind the caller wants, giving a fallback and not an error when it
 * holds another kind. The array readers build on each other, so a chain of indexes into absent
 * data ends in a missing value.
 */
#include "platform/value.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace plat {

namespace {
// Shared fallbacks for the readers that return references, which must outlive the call.
const std::string kEmptyText;
const Value::Array kEmptyArray;
const Value kMissing;
} // namespace

double Value::number(double fallback) const {
    if (auto p = std::get_if<double>(&v_)) return *p;
    return fallback;
}

std::int64_t Value::integer(std::int64_t fallback) const {
    auto p = std::get_if<double>(&v_);
    if (!p || std::isnan(*p)) return fallback;
    const double d = std::trunc(*p);
    // The bound is 2^63, the first double past the 64-bit range; casting it or an infinity would
    // be undefined, so both clamp.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

const std::string& Value::text() const {
    if (auto p = std::get_if<std::string>(&v_)) return *p;
    return kEmptyText;
}

std::string Value::textOr(const std::string& fallback) const {
    if (auto p = std::get_if<std::string>(&v_)) return *p;
    return fallback;
}

bool Value::boolean(bool fallback) const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    return fallback;
}

const Value::Array& Value::array() const {
    if (auto p = std::get_if<Array>(&v_)) return *p;
    return kEmptyArray;
}

Value::Array& Value::mutableArray() {
    if (!std::holds_alternative<Array>(v_)) v_ = Array{};
    return std::get<Array>(v_);
}

const Value& Value::operator[](std::size_t i) const {
    const Array& a = array();
    return i < a.size() ? a[i] : kMissing;
}

bool looseEquals(const Value& v, double n) {
    if (v.isNumber()) return v.number() == n;
    if (v.isText()) {
        const std::string& s = v.text();
        // Empty text must be refused here, since strtod would read it as 0 with nothing left over.
        if (s.empty() || s.size() > 32) return false;
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        // The whole text must be used up: "12" equals 12 but "12a" does not.
        return end && *end == '\0' && d == n;
    }
    return false;
}

bool isTrue(const Value& v) { return v.isBool() && v.boolean(); }

} // namespace plat
