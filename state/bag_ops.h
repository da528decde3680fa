#pragma once
// The bag's item operations on the game in memory: using a consumable,
// wearing equipment and runes, swapping runes and bag cells. The bag screen's
// UseThing and the quick-use bar both change the record through these; they
// show the change (sounds, flights, redraws) themselves. Bag slots are
// absolute (0 upward); heroes are party slots.
#include <optional>

#include "state/consumables.h"

class SysBuildData;

namespace kvr {

struct ThingUse {
    enum class Result { Used, Nothing, HeroDown };
    Result result = Result::Nothing;
    int kind = 0;                    // the consumable's kind
    bool emptied = false;            // the stack held one (or fewer)
    std::optional<ThingPopup> popup; // what usething asked to show
};
// Uses one consumable of bag slot `slot` on party slot `hero`, lowering the
// stack. Refused with HeroDown for a hero at 0 HP unless the kind is 14 (the
// revival), with Nothing when the slot holds no consumable or no hero.
ThingUse usebagthing(SysBuildData& data, const PlayHooks& hooks, int slot, int hero);

// Puts on the equipment of bag slot `slot`: the slot receives what was worn
// in the item's place (or becomes empty) and the hero is recomputed. Returns
// the HeroRecord element (1 to 5), or -1 when nothing was moved.
int wearequip(SysBuildData& data, int slot, int hero);

// Puts the rune of bag slot `slot` into fuwenslot1 when it is empty, else
// fuwenslot2 when that is, else fuwenslot1; its rune goes to the bag slot.
// Returns the HeroRecord element (7 or 8), or -1 when nothing was moved.
int wearrune(SysBuildData& data, int slot, int hero);

// Exchanges bag slot `slot` with rune element `element` (7 or 8) of the hero.
// Only a rune or nothing may go into a rune slot: false, and nothing moved,
// when the bag slot holds another item.
bool swapbagrune(SysBuildData& data, int slot, int hero, int element);

// Exchanges the hero's two rune slots.
bool swaprunes(SysBuildData& data, int hero);

// Exchanges bag slots a and b.
bool swapbag(SysBuildData& data, int a, int b);

// Exchanges bag slot `slot` with equipment element `element` (1 to 5) of the
// hero: the slot must be empty or hold equipment that fits that element, else
// false and nothing moved. The hero is recomputed.
bool swapbagequip(SysBuildData& data, int slot, int hero, int element);

// Takes off what the hero wears at element `element` (1 to 5, or the runes 7
// and 8) into the first empty bag slot below bagsize. Returns that slot, or
// -1 (nothing moved) when the bag is full or nothing is worn there.
int takeoff(SysBuildData& data, int hero, int element);

} // namespace kvr
