// The quick-use bar's gestures: what a tap on a quick slot or a drop of its
// icon does, by place (the town or a floor) and by item.
#include "play/gp.h"
#include "play/gp_ontouch.h"
#include "play/turn_view.h"
#include "screens/systexiao.h"
#include "state/sys_build_data.h"

using namespace kvr::turn;

namespace {

// Decides what a gesture on the quick-use bar does and passes it to GPDeal::usefast() as a type
// number with its arguments, or answers with a refusal text. Slots 0 and 1 are the lead's rune
// slots, slots 2 and 3 show bag cells 0 and 1. fastend() looks at the drop target in a fixed
// order: a slot, then a portrait, then a grid cell. For bag items the kind found by bagcell() and
// the place together choose the outcome: equipment and runes are used in the town, consumables on
// a floor. Casting a rune is the one action that bypasses usefast().
enum class Held { None, Equip, Rune, Stone, Thing };

// Whatever is not equipment, a rune or a stone counts as Thing, so a kind added to the variant
// lands there unless it is tested above.
Held heldin(const BagSlot& slot) {
    if (!slot) return Held::None;
    if (std::holds_alternative<EquipItem>(*slot)) return Held::Equip;
    if (std::holds_alternative<RuneItem>(*slot)) return Held::Rune;
    if (std::holds_alternative<StoneItem>(*slot)) return Held::Stone;
    return Held::Thing;
}

// The bag vector can be shorter than the slot asked for, so an index beyond its end reads as an
// empty cell.
Held bagcell(const Sysinfo& info, int j) {
    const auto& bag = info.sysBuildData->allinfo.bagslots;
    return j >= 0 && static_cast<std::size_t>(j) < bag.size() ? heldin(bag[static_cast<std::size_t>(j)]) : Held::None;
}

// The burst over a rune slot that was cast.
void castburst(SpArr& sparr, Img& img, Sysinfo& info, int k) {
    plat::Container* slot = sparr["fast" + std::to_string(k)];
    if (!slot || !info.systexiao) return;
    TexiaoArgs b;
    b.Rtexture = "image076";
    b.Rnum = 20;
    b.Rtime = 20;
    b.Ntime = 6;
    // The slot's position is in scaled pixels and the effect takes unscaled units: x 108 with t at
    // 2 gives 54 + 27 = 81.
    b.Rx = slot->x / info.t + 27;
    b.Ry = slot->y / info.t + 27;
    b.Sp = 1.2;
    b.Rp = 0.8;
    b.sp = "UIstage";
    b.Bmode = "add";
    info.systexiao->texiao(img, info, sparr, b);
}

} // namespace

// A drop on the slot it started from is a tap. A portrait or cell of -1 means the icon was not
// dropped on one.
void GPOntouch::fastend(SpArr& sparr, Img& img, Sysinfo& info, int from, FastDrop drop) {
    if (!info.sysBuildData || !info.gp || from < 0 || from > 3) return;
    SysBuildData& data = *info.sysBuildData;
    GPDeal& deal = info.gp->GPdeal;
    const bool town = curstage(info) == 0;
    auto refuse = [&](const char* text) { toast(sparr, img, info, text); };

    if (from < 2) {
        const int k = from;
        if (drop.slot == k) { // a tap: the cast
            if (town) return refuse("rtext085");
            const int l = leadslot(info);
            if (l < 0 || l > 2 || !data.allinfo.partyheroes[l]) return;
            // Rune slot 0 is the hero's place 7 and slot 1 is place 8. The pointer and the
            // optional behind it are tested separately, as either can be empty.
            const std::optional<RuneItem>* rune = data.allinfo.partyheroes[l]->runeAt(k == 0 ? 7 : 8);
            if (!rune || !*rune) return;
            setvisible(img, "fastthing" + std::to_string(k), true);
            // A copy, so the cast does not depend on the hero's slot staying unchanged while it
            // runs.
            const RuneItem cast = **rune;
            usefunwen.usefuwen(sparr, img, info, cast);
            castburst(sparr, img, info, k);
        } else if (drop.slot == 1 - k) {
            // Exchanging the two rune slots works on a floor as well, unlike moving a rune to or
            // from the bag.
            deal.usefast(sparr, img, info, 10, k, drop.slot);
        } else if (drop.slot >= 2) {
            // The bag cell must be empty or hold a rune. This is tested before the place, so a
            // drop on another kind is ignored without a message even on a floor.
            const Held there = bagcell(info, drop.slot - 2);
            if (there != Held::None && there != Held::Rune) return;
            if (!town) return refuse("rtext120");
            deal.usefast(sparr, img, info, 11, k, drop.slot);
        } else if (drop.portrait != -1) {
            refuse("rtext086");
        }
        return;
    }

    const int j = from - 2;
    const Held item = bagcell(info, j);
    if (item == Held::None) return;
    if (drop.slot == from) { // a tap
        switch (item) {
        case Held::Equip: return town ? deal.usefast(sparr, img, info, 0, j) : refuse("rtext120");
        case Held::Rune: return town ? deal.usefast(sparr, img, info, 1, j) : refuse("rtext120");
        case Held::Stone: return refuse("rtext086");
        case Held::Thing: return town ? refuse("rtext085") : deal.usefast(sparr, img, info, 2, j);
        case Held::None: return;
        }
    }
    // Every case of the tap switch returns, so this is the other bag slot. Moving between the two
    // is allowed for each kind of item, in the town and on a floor.
    if (drop.slot >= 2) return deal.usefast(sparr, img, info, 8, j, drop.slot);
    if (drop.slot >= 0) { // a rune slot
        // The kind is tested before the place: a consumable dropped here on a floor gets rtext086,
        // a rune gets rtext120.
        if (item != Held::Rune) return refuse("rtext086");
        return town ? deal.usefast(sparr, img, info, 4, j, drop.slot) : refuse("rtext120");
    }
    if (drop.portrait != -1) {
        const int w = drop.portrait;
        switch (item) {
        case Held::Equip: return town ? deal.usefast(sparr, img, info, 7, j, w) : refuse("rtext120");
        case Held::Rune: return town ? deal.usefast(sparr, img, info, 5, j, w) : refuse("rtext120");
        case Held::Stone: return refuse("rtext086");
        case Held::Thing: return town ? refuse("rtext085") : deal.usefast(sparr, img, info, 6, j, w);
        case Held::None: return;
        }
    }
    if (drop.cell == -1) return;
    if (item == Held::Stone) return refuse("rtext086");
    // Dropping on the lead's own cell does the same as a tap: types 0, 1 and 2 again, without a
    // second argument. Another cell is refused.
    const bool hero = drop.cell == data.mapinfo.partycell.index();
    if (item == Held::Thing) {
        if (town) return refuse("rtext085");
        return hero ? deal.usefast(sparr, img, info, 2, j) : refuse("rtext086");
    }
    if (!town) return refuse("rtext120");
    if (!hero) return refuse("rtext086");
    deal.usefast(sparr, img, info, item == Held::Equip ? 0 : 1, j);
}
