#pragma once
// The value tree held by the save record: numbers, texts, Booleans, arrays of
// values, or missing. Missing elements inside arrays are holes and survive a
// round trip through storage.
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace plat {

class Value {
public:
    using Array = std::vector<Value>;
    enum class Kind { Missing, Number, Text, Bool, Array };

    Value() = default;
    Value(double n) : v_(n) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(bool b) : v_(b) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Array a) : v_(std::move(a)) {}
    // Wrapped numbers and Booleans (display fields) store their plain value.
    template <class W>
        requires(std::is_same_v<typename W::value_type, double> || std::is_same_v<typename W::value_type, bool>)
    Value(const W& w) : Value(static_cast<typename W::value_type>(w)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isMissing() const { return kind() == Kind::Missing; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isArray() const { return kind() == Kind::Array; }

    // Tolerant readers: a value of another kind reads as the fallback.
    double number(double fallback = 0) const;
    // The number truncated toward zero and clamped into 64 bits; NaN reads as fallback.
    std::int64_t integer(std::int64_t fallback = 0) const;
    const std::string& text() const; // "" unless a text
    std::string textOr(const std::string& fallback) const;
    bool boolean(bool fallback = false) const;
    const Array& array() const; // empty unless an array
    Array& mutableArray();      // turns the value into an empty array first if it is not one

    // Array access that never goes out of range: a missing index reads as missing.
    std::size_t size() const { return array().size(); }
    const Value& operator[](std::size_t i) const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, double, std::string, bool, Array> v_;
};

// Loose tests of stored values: a number or the text of a number.
bool looseEquals(const Value& v, double n);
// True only for the Boolean true.
bool isTrue(const Value& v);

} // namespace plat
