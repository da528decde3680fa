#pragma once
// The save record's file form: a JSON object of keys to values. Numbers,
// texts, Booleans and arrays map to their JSON kinds; missing array elements
// are JSON null and read back as missing, so holes survive.
#include <map>
#include <optional>
#include <string>

#include "platform/value.h"

namespace plat {

// Numbers that are not finite have no JSON form and are written as null.
std::string valueToJson(const Value& v);
std::string recordToJson(const std::map<std::string, Value>& values, bool pretty = true);

// nullopt (with the reason in *error) when the text is not JSON of that shape:
// a record must be an object whose members hold values; objects inside values,
// and nesting deeper than maxDepth arrays, are refused.
constexpr int kMaxValueDepth = 200;
std::optional<Value> valueFromJson(const std::string& text, std::string* error = nullptr);
std::optional<std::map<std::string, Value>> recordFromJson(const std::string& text, std::string* error = nullptr);

} // namespace plat
