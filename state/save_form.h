#pragma once
// The saved game: a GameRecord as the save record's value tree, positional
// like the record itself. Reading validates every element: a missing, short,
// ill-typed or oversized element reads as empty or 0, a value out of its
// range is brought into it, and a tree that holds no usable game reads as no
// saved game.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/value.h"
#include "state/records.h"

namespace plat {
class SaveRecord;
}

namespace kvr {

inline constexpr const char* kPlaydataKey = "playdata";

// Limits of what reading accepts.
inline constexpr std::size_t kMaxNumberCodes = 16; // a longer scrambled number reads as 0
inline constexpr std::size_t kMaxTextLength = 64;  // a longer text reads as ""
inline constexpr std::size_t kMaxBagSlots = 2500;  // slots past this are dropped
inline constexpr std::size_t kMaxFloorKinds = 16;

// The ranges that reading brings a game's values into. Every value that a
// game can reach lies inside them; a value outside is taken to the nearest
// end (the rules themselves are beside the readers).
inline constexpr std::int64_t kMaxAmount = 999999999; // gold, hor, food, values, start HP and MP, kills
inline constexpr std::int64_t kMaxStat = 9999999;     // an item row entry
inline constexpr std::int64_t kMaxTrainingLevel = 24;
inline constexpr std::int64_t kMaxEndlessFloor = 1000000;
inline constexpr std::int64_t kMaxEquipLevel = kMaxEndlessFloor / 4; // an endless chest's level is floor / 4
inline constexpr std::int64_t kMaxRuneLevel = 99999;
inline constexpr std::int64_t kMinBagSize = 10;
inline constexpr std::int64_t kMaxStack = 99;

// ---- Writing ----
plat::Value numberValue(const ScrambledNumber& n);
plat::Value flagsValue(const std::vector<bool>& flags);
plat::Value statsValue(const StatVector& v);
plat::Value itemValue(const BagItem& item);
plat::Value slotValue(const BagSlot& slot); // an empty slot is an empty array
plat::Value bagValue(const std::vector<BagSlot>& bag);
plat::Value heroValue(const std::optional<HeroRecord>& hero); // an empty party slot is an empty array
// Slot 0 to 19 of globalinfo; missing for any other slot.
plat::Value globalSlotValue(const globalinfo& g, int slot);
plat::Value globalValue(const globalinfo& g);
plat::Value playdataValue(const GameRecord& r);

// ---- Reading ----
ScrambledNumber readNumber(const plat::Value& v);
std::optional<BagItem> readItem(const plat::Value& v);
std::optional<HeroRecord> readHero(const plat::Value& v);
globalinfo readGlobal(const plat::Value& v);
// nullopt when the tree holds no usable game: not an array, no globalinfo
// array, or no hero in any party slot.
std::optional<GameRecord> readPlaydata(const plat::Value& v);

// ---- The save record ----
// The saved game, or nullopt when there is none (or it is unusable).
std::optional<GameRecord> loadPlaydata(const plat::SaveRecord& so);
// A saved game that does not read as one is copied aside with the whole
// record (name.corrupt-<n>.json) and taken out of it, so that no new game is
// written over it. True when it was moved aside.
bool setAsideUnusablePlaydata(plat::SaveRecord& so);
// Writes the whole record and flushes.
void storePlaydata(plat::SaveRecord& so, const GameRecord& r);
// Writes one element of the saved record (0 globalinfo, 1 bagslots, 2 to 4
// the party) or one slot of its globalinfo, and flushes. Nothing is written
// when there is no saved game to write into; the result says whether it was.
bool writeSavedElement(plat::SaveRecord& so, int element, plat::Value v);
bool writeSavedGlobal(plat::SaveRecord& so, int slot, plat::Value v);
// Several slots of the saved globalinfo in one write and one flush.
bool writeSavedGlobals(plat::SaveRecord& so, std::vector<std::pair<int, plat::Value>> slots);

} // namespace kvr
