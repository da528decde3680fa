#include "platform/value_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace plat {

namespace {
using nlohmann::json;

json toJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Missing:
        return nullptr;
    case Value::Kind::Number: {
        const double d = v.number();
        if (!std::isfinite(d)) return nullptr;
        // Whole numbers are written without a fraction; -0 keeps its sign.
        if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0 && !(d == 0 && std::signbit(d)))
            return static_cast<std::int64_t>(d);
        return d;
    }
    case Value::Kind::Text:
        return v.text();
    case Value::Kind::Bool:
        return v.boolean();
    case Value::Kind::Array: {
        json a = json::array();
        for (const Value& e : v.array()) a.push_back(toJson(e));
        return a;
    }
    }
    return nullptr;
}

bool fromJson(const json& j, Value& out, int depth, std::string& error) {
    if (depth > kMaxValueDepth) {
        error = "arrays nested too deep";
        return false;
    }
    switch (j.type()) {
    case json::value_t::null:
        out = Value();
        return true;
    case json::value_t::boolean:
        out = Value(j.get<bool>());
        return true;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        out = Value(j.get<double>());
        return true;
    case json::value_t::string:
        out = Value(j.get<std::string>());
        return true;
    case json::value_t::array: {
        Value::Array a;
        a.reserve(j.size());
        for (const json& e : j) {
            Value ev;
            if (!fromJson(e, ev, depth + 1, error)) return false;
            a.push_back(std::move(ev));
        }
        out = Value(std::move(a));
        return true;
    }
    default:
        error = "unexpected JSON kind";
        return false;
    }
}

std::optional<json> parse(const std::string& text, std::string* error) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    return j;
}
} // namespace

std::string valueToJson(const Value& v) { return toJson(v).dump(-1, ' ', false, json::error_handler_t::replace); }

std::string recordToJson(const std::map<std::string, Value>& values, bool pretty) {
    json o = json::object();
    for (const auto& [k, v] : values) o[k] = toJson(v);
    // Invalid UTF-8 in a text is replaced rather than refusing the whole record.
    return o.dump(pretty ? 1 : -1, '\t', false, json::error_handler_t::replace);
}

std::optional<Value> valueFromJson(const std::string& text, std::string* error) {
    auto j = parse(text, error);
    if (!j) return std::nullopt;
    Value v;
    std::string e;
    if (!fromJson(*j, v, 0, e)) {
        if (error) *error = e;
        return std::nullopt;
    }
    return v;
}

std::optional<std::map<std::string, Value>> recordFromJson(const std::string& text, std::string* error) {
    auto j = parse(text, error);
    if (!j) return std::nullopt;
    if (!j->is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, Value> out;
    for (auto it = j->begin(); it != j->end(); ++it) {
        Value v;
        std::string e;
        if (!fromJson(it.value(), v, 1, e)) {
            if (error) *error = "key \"" + it.key() + "\": " + e;
            return std::nullopt;
        }
        if (!v.isMissing()) out[it.key()] = std::move(v);
    }
    return out;
}

} // namespace plat
