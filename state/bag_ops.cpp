/*
 * Moves items between the bag's cells and the places on a hero, directly in the game data. Each
 * operation looks up its cell and hero first and finishes its checks before changing anything, so
 * a refusal leaves the data as it was. Equipment changes end with putupequip or putdownequip,
 * which must run after the item has moved; rune changes need no such call. Using a consumable
 * lowers the stack and then hands the effect to usething.
 */
#include "state/bag_ops.h"

#include <utility>

#include "state/equipment.h"
#include "state/new_game.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr {

namespace {

// Null means that the number is out of range. A valid pointer may still lead to an empty cell, so
// callers that need an item test the cell as well.
BagSlot* bagslot(SysBuildData& data, int slot) {
    auto& bag = data.allinfo.bagslots;
    if (slot < 0 || static_cast<std::size_t>(slot) >= bag.size()) return nullptr;
    return &bag[static_cast<std::size_t>(slot)];
}

HeroRecord* heroof(SysBuildData& data, int hero) {
    if (hero < 0 || hero > 2 || !data.allinfo.partyheroes[static_cast<std::size_t>(hero)]) return nullptr;
    return &*data.allinfo.partyheroes[static_cast<std::size_t>(hero)];
}

// Exchanges a bag slot with a rune place; the slot must be empty or hold a rune.
bool exchangeRune(BagSlot& cell, std::optional<RuneItem>& place) {
    // Checked before either side is touched, so a refusal moves nothing.
    if (cell && !std::holds_alternative<RuneItem>(*cell)) return false;
    std::optional<RuneItem> fromBag;
    if (cell) fromBag = std::get<RuneItem>(*cell);
    if (place) cell = BagItem(clone(*place));
    else cell.reset();
    // When the cell was empty, `fromBag` is empty too, and the rune place ends up empty: the
    // exchange then simply takes the rune off.
    place = std::move(fromBag);
    return true;
}

} // namespace

ThingUse usebagthing(SysBuildData& data, const PlayHooks& hooks, int slot, int hero) {
    ThingUse use;
    BagSlot* cell = bagslot(data, slot);
    if (!cell || !*cell || !heroof(data, hero)) return use;
    auto* thing = std::get_if<ConsumableItem>(&**cell);
    if (!thing) return use;
    // Set before the HP check, so a HeroDown answer also tells which kind was refused.
    use.kind = thing->thingkind;
    const auto& view = data.playarr[static_cast<std::size_t>(hero)];
    // A hero without a view counts as down.
    if (use.kind != 14 && (!view || SysFigure::ArrToNum(view->herostats.curhp) <= 0)) {
        use.result = ThingUse::Result::HeroDown;
        return use;
    }
    use.result = ThingUse::Result::Used;
    const long long count = SysFigure::ArrToNum(thing->thingcount);
    // The stack changes first: usething's hooks may redraw the quick-use bar.
    if (count <= 1) {
        // `thing` points into this cell and is gone after the reset, so the call to usething takes
        // the kind from `use`.
        cell->reset();
        use.emptied = true;
    } else {
        thing->thingcount = SysFigure::ChangeNum(thing->thingcount, -1);
    }
    use.popup = usething(data, hooks, hero, use.kind);
    return use;
}

int wearequip(SysBuildData& data, int slot, int hero) {
    BagSlot* cell = bagslot(data, slot);
    HeroRecord* h = heroof(data, hero);
    if (!cell || !*cell || !h) return -1;
    auto* item = std::get_if<EquipItem>(&**cell);
    if (!item) return -1;
    const int element = equipslotOf(item->equipheader.equiptype);
    std::optional<EquipItem>* place = h->equipAt(element);
    if (!place) return -1;
    // Moved out first, because the next step overwrites the cell with the worn item.
    EquipItem wearing = std::move(*item);
    if (*place) *cell = BagItem(clone(**place));
    else cell->reset();
    *place = std::move(wearing);
    // Gets the element, not the item, so the new equipment must already be in place.
    putupequip(data.allinfo, data.playarr, hero, element);
    return element;
}

int wearrune(SysBuildData& data, int slot, int hero) {
    BagSlot* cell = bagslot(data, slot);
    HeroRecord* h = heroof(data, hero);
    if (!cell || !*cell || !h || !std::holds_alternative<RuneItem>(**cell)) return -1;
    // With both places taken, 7 is chosen and its rune goes back to the bag cell.
    const int element = !h->fuwenslot1 ? 7 : !h->fuwenslot2 ? 8 : 7;
    exchangeRune(*cell, *h->runeAt(element));
    return element;
}

// Two empty sides also count as an exchange and return true.
bool swapbagrune(SysBuildData& data, int slot, int hero, int element) {
    BagSlot* cell = bagslot(data, slot);
    HeroRecord* h = heroof(data, hero);
    std::optional<RuneItem>* place = h ? h->runeAt(element) : nullptr;
    return cell && place && exchangeRune(*cell, *place);
}

bool swaprunes(SysBuildData& data, int hero) {
    HeroRecord* h = heroof(data, hero);
    if (!h) return false;
    std::swap(h->fuwenslot1, h->fuwenslot2);
    return true;
}

bool swapbag(SysBuildData& data, int a, int b) {
    BagSlot* x = bagslot(data, a);
    BagSlot* y = bagslot(data, b);
    if (!x || !y) return false;
    std::swap(*x, *y);
    return true;
}

bool swapbagequip(SysBuildData& data, int slot, int hero, int element) {
    BagSlot* cell = bagslot(data, slot);
    HeroRecord* h = heroof(data, hero);
    std::optional<EquipItem>* place = h ? h->equipAt(element) : nullptr;
    if (!cell || !place) return false;
    std::optional<EquipItem> fromBag;
    if (*cell) {
        auto* item = std::get_if<EquipItem>(&**cell);
        // Equipment for another element is refused here, before it is moved out of the cell.
        if (!item || equipslotOf(item->equipheader.equiptype) != element) return false;
        fromBag = std::move(*item);
    }
    if (*place) *cell = BagItem(clone(**place));
    else cell->reset();
    *place = std::move(fromBag);
    // Tests the place, not `fromBag`: an optional that has been moved from still reports a value.
    if (*place) putupequip(data.allinfo, data.playarr, hero, element);
    else putdownequip(data.allinfo, data.playarr, hero, element);
    return true;
}

// Equipment and rune places are both looked up, and the one that holds an item decides which
// branch runs.
int takeoff(SysBuildData& data, int hero, int element) {
    HeroRecord* h = heroof(data, hero);
    if (!h) return -1;
    std::optional<EquipItem>* equip = h->equipAt(element);
    std::optional<RuneItem>* rune = h->runeAt(element);
    if (!(equip && *equip) && !(rune && *rune)) return -1;
    const int slot = getbagnum(data.allinfo);
    if (slot < 0) return -1;
    auto& bag = data.allinfo.bagslots;
    // The free slot may lie past the end of the vector: with 10 cells and slot 12, it grows to 13.
    // The reference is taken afterwards, since growing can relocate the cells.
    if (static_cast<std::size_t>(slot) >= bag.size()) bag.resize(static_cast<std::size_t>(slot) + 1);
    BagSlot& cell = bag[static_cast<std::size_t>(slot)];
    if (equip && *equip) {
        cell = BagItem(std::move(**equip));
        equip->reset();
        putdownequip(data.allinfo, data.playarr, hero, element);
    } else {
        cell = BagItem(std::move(**rune));
        rune->reset();
    }
    return slot;
}

} // namespace kvr
