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
// a record must be an object whose members hold values; objects inside values
// are refused, and so is a text past any of these limits, as soon as the
// reader meets it (nothing is built for a refused text):
// - arrays nested deeper than kMaxValueDepth; a real record nests 7 deep
//   (playdata, bag, item, stat row, scrambled number);
// - an array of more than kMaxArrayElements, or a record of more keys; the
//   widest real array is the bag, of which the game reads 2500 slots at most,
//   and a record has about 50 keys;
// - more than kMaxRecordValues values in all; a bag of 2500 pieces of
//   equipment (5 stat rows of 16 scrambled numbers of up to 11 codes, about
//   980 values each) comes to about 2.5 million, near the file size limit.
constexpr int kMaxValueDepth = 200;
constexpr std::size_t kMaxArrayElements = 4096;
constexpr std::size_t kMaxRecordValues = 3'000'000;
struct ReadLimits {
    int depth = kMaxValueDepth;
    std::size_t arrayElements = kMaxArrayElements;
    std::size_t values = kMaxRecordValues;
};
std::optional<Value> valueFromJson(const std::string& text, std::string* error = nullptr,
                                   const ReadLimits& limits = {});
std::optional<std::map<std::string, Value>> recordFromJson(const std::string& text, std::string* error = nullptr,
                                                           const ReadLimits& limits = {});

// Replaces each ill-formed UTF-8 sequence of text with U+FFFD, as the writer
// does, so one bad byte in a text does not make a whole record unreadable.
// The number of sequences replaced; text is untouched when it is 0.
std::size_t replaceInvalidUtf8(std::string& text);

} // namespace plat
