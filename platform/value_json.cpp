#include "platform/value_json.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <vector>

namespace plat {

namespace {
using nlohmann::json;

json toJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Missing: return nullptr;
    case Value::Kind::Number: {
        const double d = v.number();
        if (!std::isfinite(d)) return nullptr;
        // Whole numbers are written without a fraction; -0 keeps its sign.
        if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0 && !(d == 0 && std::signbit(d)))
            return static_cast<std::int64_t>(d);
        return d;
    }
    case Value::Kind::Text: return v.text();
    case Value::Kind::Bool: return v.boolean();
    case Value::Kind::Array: {
        json a = json::array();
        for (const Value& e : v.array()) a.push_back(toJson(e));
        return a;
    }
    }
    return nullptr;
}

// Reads JSON events straight into values, refusing as soon as a limit is
// passed, so an oversized or deeply nested file is never built as a tree.
// With Build false it only checks (a first pass that allocates nothing).
template <bool Build> class Reader {
public:
    Reader(bool record, const ReadLimits& limits) : record_(record), limits_(limits) {}

    bool null() { return scalar(Value()); }
    bool boolean(bool b) { return scalar(Value(b)); }
    bool number_integer(json::number_integer_t n) { return scalar(Value(static_cast<double>(n))); }
    bool number_unsigned(json::number_unsigned_t n) { return scalar(Value(static_cast<double>(n))); }
    bool number_float(json::number_float_t n, const json::string_t&) { return scalar(Value(n)); }
    bool string(json::string_t& s) {
        if constexpr (Build) return scalar(Value(std::move(s)));
        return scalar(Value());
    }
    bool binary(json::binary_t&) { return fail("unexpected JSON kind"); }

    bool start_object(std::size_t) {
        if (record_ && !inRecord_ && !done_ && counts_.empty()) {
            inRecord_ = true;
            return true;
        }
        return fail(record_ && !inRecord_ ? "not a JSON object" : "unexpected JSON kind");
    }
    bool key(json::string_t& k) {
        if (++members_ > limits_.arrayElements) {
            error_ = "too many keys";
            return false;
        }
        key_ = std::move(k);
        return true;
    }
    bool end_object() {
        inRecord_ = false;
        done_ = true;
        return true;
    }
    bool start_array(std::size_t) {
        if (!enter()) return false;
        counts_.push_back(0);
        if constexpr (Build) arrays_.emplace_back();
        return true;
    }
    bool end_array() {
        counts_.pop_back();
        if constexpr (Build) {
            Value v(std::move(arrays_.back()));
            arrays_.pop_back();
            place(std::move(v));
        } else {
            place(Value());
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        if (error_.empty()) error_ = "not JSON";
        return false;
    }

    bool complete() const { return record_ ? done_ : done_ && counts_.empty(); }
    const std::string& error() const { return error_; }
    std::map<std::string, Value>& record() { return record_values_; }
    Value& value() { return value_; }

private:
    bool fail(const std::string& why) {
        error_ = inRecord_ && !key_.empty() ? "key \"" + key_ + "\": " + why : why;
        return false;
    }
    // Every value, scalar or array, passes here before it is taken.
    bool enter() {
        if (record_ && !inRecord_) return fail("not a JSON object");
        const std::size_t depth = counts_.size() + (record_ ? 1 : 0);
        if (depth > static_cast<std::size_t>(limits_.depth)) return fail("arrays nested too deep");
        if (++values_ > limits_.values) return fail("too many values");
        if (!counts_.empty() && ++counts_.back() > limits_.arrayElements) return fail("array too long");
        return true;
    }
    bool scalar(Value v) {
        if (!enter()) return false;
        place(std::move(v));
        return true;
    }
    void place(Value v) {
        if constexpr (Build) {
            if (!arrays_.empty()) {
                arrays_.back().push_back(std::move(v));
            } else if (record_) {
                // A missing member is no key at all.
                if (!v.isMissing()) record_values_[key_] = std::move(v);
            } else {
                value_ = std::move(v);
            }
        }
        if (counts_.empty() && !record_) done_ = true;
    }

    bool record_;
    ReadLimits limits_;
    bool inRecord_ = false, done_ = false;
    std::size_t values_ = 0, members_ = 0;
    std::vector<std::size_t> counts_; // elements so far of each open array
    std::vector<Value::Array> arrays_;
    std::string key_, error_;
    std::map<std::string, Value> record_values_;
    Value value_;
};

// Checks first, then builds: a refused file costs no memory beyond its text.
template <typename Out>
std::optional<Out> read(const std::string& text, bool record, std::string* error, const ReadLimits& limits) {
    Reader<false> check(record, limits);
    if (!json::sax_parse(text, &check) || !check.complete()) {
        if (error) *error = check.error().empty() ? "not JSON" : check.error();
        return std::nullopt;
    }
    Reader<true> build(record, limits);
    if (!json::sax_parse(text, &build) || !build.complete()) {
        if (error) *error = build.error().empty() ? "not JSON" : build.error();
        return std::nullopt;
    }
    if constexpr (std::is_same_v<Out, Value>) return std::move(build.value());
    else return std::move(build.record());
}
} // namespace

std::string valueToJson(const Value& v) { return toJson(v).dump(-1, ' ', false, json::error_handler_t::replace); }

std::string recordToJson(const std::map<std::string, Value>& values, bool pretty) {
    json o = json::object();
    for (const auto& [k, v] : values) o[k] = toJson(v);
    // Invalid UTF-8 in a text is replaced rather than refusing the whole record.
    return o.dump(pretty ? 1 : -1, '\t', false, json::error_handler_t::replace);
}

std::optional<Value> valueFromJson(const std::string& text, std::string* error, const ReadLimits& limits) {
    return read<Value>(text, false, error, limits);
}

std::optional<std::map<std::string, Value>> recordFromJson(const std::string& text, std::string* error,
                                                           const ReadLimits& limits) {
    return read<std::map<std::string, Value>>(text, true, error, limits);
}

namespace {
// The length of the well-formed UTF-8 sequence at s[i], or 0 when it is
// ill-formed, with *prefix the length of its longest well-formed start (at
// least 1), which is what one replacement character stands for.
std::size_t sequenceAt(const std::string& s, std::size_t i, std::size_t* prefix) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF; // range of the first continuation byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0; // no overlong forms
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F; // nothing past U+10FFFF
    } else {
        *prefix = 1;
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        const auto b = i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
        if (b < lo || b > hi) {
            *prefix = k;
            return 0;
        }
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}
} // namespace

std::size_t replaceInvalidUtf8(std::string& text) {
    std::size_t replaced = 0, i = 0, prefix = 0;
    std::string out;
    while (i < text.size()) {
        // Plain ASCII eight bytes at a time until the first mended byte.
        if (!replaced) {
            std::uint64_t word;
            while (i + 8 <= text.size() && (std::memcpy(&word, text.data() + i, 8), !(word & 0x8080808080808080u)))
                i += 8;
            if (i == text.size()) break;
        }
        const std::size_t n = sequenceAt(text, i, &prefix);
        if (n == 0 && replaced++ == 0) out.assign(text, 0, i);
        if (replaced && n) out.append(text, i, n);
        else if (replaced) out += "\xEF\xBF\xBD";
        i += n ? n : prefix;
    }
    if (replaced) text = std::move(out);
    return replaced;
}

} // namespace plat
