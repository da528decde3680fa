#pragma once
// Equipment and rune generation, and refreshing a hero after an item has
// been put on or taken off.
#include <cstdint>

#include "platform/random.h"
#include "state/records.h"

namespace kvr {

// The level argument of BuildEquip: -1 a random level, -99 a starter item,
// any other whole number that level, or a range (low, high).
struct EquipLevel {
    enum class Kind { Random, Starter, Fixed, Range };
    Kind kind = Kind::Random;
    int low = 1;
    int high = 32;

    EquipLevel(int lv = -1)
        : kind(lv == -1    ? Kind::Random
               : lv == -99 ? Kind::Starter
                           : Kind::Fixed),
          low(lv),
          high(lv) {}
    static EquipLevel range(int x, int y) {
        EquipLevel l;
        l.kind = Kind::Range;
        l.low = x;
        l.high = y;
        return l;
    }
};

// Base value of an item by level (before its tiers).
std::int64_t equipbasevalue(int level);

// A new item. type -1 draws a type; with `rate` the tiers are rolled, else
// the item gets exactly the tiers whose flags (green, blue, purple, yellow) are set.
EquipItem BuildEquip(plat::Random& random, int type = -1, EquipLevel lv = -1, bool rate = true, bool grate = false,
                     bool brate = false, bool prate = false, bool orate = false);

// A new rune; -1 draws the skill or the level.
RuneItem BuildFuwen(plat::Random& random, int type = -1, int lv = -1);

// After HeroRecord element n of party slot heronum has been filled (or
// emptied): refresh the card pictures, recompute the stats and settle HP and MP.
void putupequip(GameRecord& allinfo, PlayArr& playarr, int heronum, int n);
void putdownequip(GameRecord& allinfo, PlayArr& playarr, int heronum, int n);

} // namespace kvr
