// The quick-use bar's operations: consumables used on a hero, equipment and
// runes put on, runes and bag cells swapped, with the displaced item flying
// back into its slot.
#include <algorithm>
#include <memory>

#include "platform/engine.h"
#include "play/gp.h"
#include "play/turn_view.h"
#include "registry/controls.h"
#include "screens/combat_fx.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/bag_ops.h"
#include "state/sys_build_data.h"
#include "state/tables.h"

namespace {

using kvr::fight::across;
using kvr::fight::heroCard;
using kvr::fight::objectOn;
using kvr::fight::sound;

// Quick slots 0 and 1 show the lead hero's two runes and the slots from 2 up show bag cells, so
// bag cell j is drawn in slot j + 2.
std::string slotname(const char* stem, int k) { return stem + std::to_string(k); }

// The flying picture of an item.
std::string itempicture(const BagItem& item) {
    // Equipment carries its own image name. The other kinds index a name table with a clamped
    // number, so an out-of-range value shows the first or last picture instead of reading past the
    // table.
    if (auto e = std::get_if<EquipItem>(&item)) return e->equipheader.equipimage + "a";
    if (auto r = std::get_if<RuneItem>(&item))
        return std::string(kvr::fuwenarr[static_cast<std::size_t>(std::clamp(r->runeskill, 0, 11))]);
    if (auto s = std::get_if<StoneItem>(&item))
        return std::string(kvr::stonearr[static_cast<std::size_t>(std::clamp(s->stonegrade, 0, 3))]);
    // Kinds 11 to 24 map to entries 0 to 13, so kind 13 takes entry 2. std::get throws on any
    // other alternative, so a new type of bag item needs its own branch above.
    const int k = std::get<ConsumableItem>(item).thingkind - 11;
    return std::string(kvr::thingarr[static_cast<std::size_t>(std::clamp(k, 0, 13))]);
}
std::string runepicture(const RuneItem& r) { return itempicture(BagItem(r)); }

// A quick slot's empty look while its item flies in.
void drawempty(Img& img, Sysinfo& info, int k) {
    // Only the display changes here. The record has been swapped by the time this runs, and the
    // setfast call in finish draws the real contents after the landing.
    kvr::setPicture(img, info, slotname("fastbg", k), "block5");
    kvr::setPicture(img, info, slotname("fastrate", k), "bg7");
    kvr::setPicture(img, info, slotname("fastthing", k), k < 2 ? "bg13" : "bg14");
    kvr::turn::setvisible(img, slotname("fastthingnum", k), false);
    if (k < 2) kvr::turn::setvisible(img, slotname("fastnotuse", k), false);
}

// The centre of an icon-sized box with this top-left corner (on "UIstage").
plat::Point iconcentre(Img& img, int k, plat::Point corner) {
    // Without an icon the size counts as 0 and the corner itself is returned.
    const plat::DisplayObject* icon = img[slotname("fastthing", k)];
    const double w = icon ? icon->width() : 0, h = icon ? icon->height() : 0;
    return {corner.x + w / 2, corner.y + h / 2};
}
plat::Point slotat(SpArr& sparr, Img& img, int k) {
    return iconcentre(img, k, objectOn(sparr, img, slotname("fastthing", k), "UIstage"));
}
// Reserve portrait w's corner plus 5 units across and 2 down.
plat::Point portraitat(SpArr& sparr, Img& img, Sysinfo& info, int w, int k) {
    // The corner is stored in "stage" coordinates, while flights run on "UIstage", hence the
    // conversion through across.
    plat::Point p = info.sysBuild ? info.sysBuild->sysb.parr[static_cast<std::size_t>(w)] : plat::Point{};
    const plat::Container* stage = sparr["stage"];
    const plat::Container* ui = sparr["UIstage"];
    if (stage && ui) p = across(*stage, p, *ui);
    return iconcentre(img, k, {p.x + 5 * info.t, p.y + 2 * info.t});
}
plat::Point cardat(SpArr& sparr, Img& img, Sysinfo& info, int slot) {
    const plat::Point c = objectOn(sparr, img, heroCard(slot), "UIstage");
    const double half = info.cellsize * info.t / 2;
    return {c.x + half, c.y + half};
}

} // namespace

// Each case first changes the record through a state function, then reads back what now lies in
// the source slot. If something was displaced there, its picture flies in and the landing ends the
// operation; otherwise the case breaks out to finish.
void GPDeal::usefast(SpArr& sparr, Img& img, Sysinfo& info, int type, int a, int b) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    // Input is locked from here on. Each path below must release it: through finish, through a
    // flight that runs finish on landing, or directly as the consumable case does.
    moveboolean = true;
    const auto& order = data.allinfo.globalinfo.partyorder;
    const bool reserve = type == 5 || type == 6 || type == 7;
    const int w = reserve ? std::clamp(b, 0, 1) : -1;
    // Types 5, 6 and 7 do for a reserve hero what 1, 2 and 0 do for the lead. There b picks the
    // portrait: b = 1 gives w = 1 and the hero at order[2].
    const int hero = reserve ? order[static_cast<std::size_t>(w + 1)] : order[0];
    const int j = a; // the bag cell of most types
    auto& bag = data.allinfo.bagslots;
    // Returns null for an index outside the bag. A non-null result may still be an empty cell, so
    // callers test both.
    auto cell = [&](int i) -> const BagSlot* {
        return i >= 0 && static_cast<std::size_t>(i) < bag.size() ? &bag[static_cast<std::size_t>(i)] : nullptr;
    };
    SysBuild2* sysb = info.sysBuild ? &info.sysBuild->sysb : nullptr;
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // Captures plain pointers by value because it also runs from the landing callback, after
    // usefast has returned and its locals are gone.
    auto finish = [sp, im, in] {
        if (in->sysBuild) in->sysBuild->sysb.setfast(*sp, *im, *in);
        kvr::ui::setLock(*in, false);
    };
    // The displaced item's picture flies into quick slot `to`; the operation ends when it lands.
    auto flight = [&](const std::string& picture, plat::Point from, int to) {
        kvr::fight::Flight f;
        f.picture = picture;
        f.on = "UIstage";
        f.from = from;
        f.to = slotat(sparr, img, to);
        f.seconds = 0.4;
        f.easing = "easeInBack";
        f.landed = [in, finish] {
            sound(*in, "res/sound/get.mp3");
            finish();
        };
        kvr::fight::fly(sparr, img, info, std::move(f));
    };
    auto show = [&](int k) { kvr::turn::setvisible(img, slotname("fastthing", k), true); };
    // A rune put into a hero's slot: the one it displaced flies from `from` back into bag cell j.
    auto runeback = [&](plat::Point from) {
        sound(info, "res/sound/get.mp3");
        show(j + 2);
        // The cell is read only after the rune was put on, so it now holds the displaced rune, or
        // nothing if the hero's slot was free.
        const BagSlot* back = cell(j);
        // False means that no flight started and the caller must reach finish itself.
        if (!back || !*back) return false;
        drawempty(img, info, j + 2);
        // Redraws the rune slots at once, so the new rune shows while the old one is still in the
        // air.
        if (sysb) sysb->setfast(sparr, img, info, -1, 0, 2);
        flight(itempicture(**back), from, j + 2);
        return true;
    };

    switch (type) {
    case 0:
    case 7: {
        // A negative result means nothing was put on; finish then just redraws the bar and
        // unlocks.
        if (kvr::wearequip(data, j, hero) < 0) break;
        sound(info, "res/sound/get.mp3");
        if (sysb) sysb->sethero(sparr, img, info);
        show(j + 2);
        drawempty(img, info, j + 2);
        const BagSlot* back = cell(j);
        if (back && *back) {
            const plat::Point from =
                type == 0 ? cardat(sparr, img, info, hero) : portraitat(sparr, img, info, w, j + 2);
            return flight(itempicture(**back), from, j + 2);
        }
        break;
    }
    case 1:
    case 5: {
        const int element = kvr::wearrune(data, j, hero);
        if (element < 0) break;
        // wearrune returns the element it filled: 7 is quick slot 0 and 8 is quick slot 1. For a
        // reserve hero the rune flies from the portrait instead.
        if (runeback(type == 1 ? slotat(sparr, img, element - 7) : portraitat(sparr, img, info, w, j + 2))) return;
        break;
    }
    case 4: {
        // Here b names the rune slot to fill, whereas in type 1 wearrune reports which one it
        // took.
        const int k = std::clamp(b, 0, 1);
        if (!kvr::swapbagrune(data, j, hero, 7 + k)) break;
        if (runeback(slotat(sparr, img, k))) return;
        break;
    }
    case 2:
    case 6: {
        // Without a GP the hooks are empty, but the item is still used on the record.
        const kvr::ThingUse use = kvr::usebagthing(data, info.gp ? info.gp->hooks : kvr::PlayHooks{}, j, hero);
        if (use.result == kvr::ThingUse::Result::HeroDown) {
            kvr::turn::toast(sparr, img, info, "rtext025");
        } else if (use.result == kvr::ThingUse::Result::Used) {
            const bool food = use.kind == 13 || use.kind == 15 || use.kind == 16;
            sound(info, food ? "res/sound/food.mp3" : "res/sound/drink.mp3");
            show(j + 2);
            if (sysb) {
                sysb->sethero(sparr, img, info);
                sysb->setfast(sparr, img, info, -1, 2, 4);
            }
            if (use.popup && info.sysEffect) {
                const bool party = use.kind == 14 || use.kind == 19 || use.kind == 20;
                const std::pair<std::string, double> p{use.popup->icon, static_cast<double>(use.popup->amount)};
                for (int s = 0; s < 3; ++s) {
                    const auto& v = data.playarr[static_cast<std::size_t>(s)];
                    const bool up = data.allinfo.partyheroes[static_cast<std::size_t>(s)] && v &&
                                    kvr::fight::num(v->herostats.curhp) > 0;
                    // A party-wide kind pops up over each hero who is present and has HP left; the
                    // others only over the hero who used the item.
                    if (party ? up : s == hero) info.sysEffect->peffect(sparr, info, img, p, heroCard(s) + "effect");
                }
            }
        }
        // Nothing is displaced by a consumable, so there is no flight to wait for and the lock
        // goes at once.
        moveboolean = false;
        return;
    }
    case 8: {
        // b is a quick slot, so its bag cell is b - 2. With a = 0 and b = 3, cells 0 and 1 trade
        // places, and the item now in cell 0 flies from quick slot 3 to quick slot 2.
        const int i = b - 2;
        if (!kvr::swapbag(data, j, i)) break;
        sound(info, "res/sound/get.mp3");
        show(j + 2);
        const BagSlot* back = cell(j);
        if (back && *back) {
            drawempty(img, info, j + 2);
            if (sysb) sysb->setfast(sparr, img, info, -1, i + 2, i + 3);
            return flight(itempicture(**back), slotat(sparr, img, i + 2), j + 2);
        }
        break;
    }
    case 10: {
        // k is the rune slot given by a and l is the other one. With a = 0 the rune now in
        // fuwenslot1 came from the second slot, so it flies from quick slot 1 to 0.
        const int k = std::clamp(a, 0, 1), l = 1 - k;
        if (!kvr::swaprunes(data, hero)) break;
        sound(info, "res/sound/get.mp3");
        const HeroRecord& h = *data.allinfo.partyheroes[static_cast<std::size_t>(hero)];
        const std::optional<RuneItem>& now = k == 0 ? h.fuwenslot1 : h.fuwenslot2;
        if (now) {
            drawempty(img, info, k);
            if (sysb) sysb->setfast(sparr, img, info, -1, l, l + 1);
            return flight(runepicture(*now), slotat(sparr, img, l), k);
        }
        break;
    }
    case 11: {
        // The reverse of type 4: the rune slot is the source and the bag cell the target. With a =
        // 1 and b = 4, element 8 trades with bag cell 2, and the rune from that cell flies from
        // quick slot 4 to slot 1.
        const int k = std::clamp(a, 0, 1), i = b - 2;
        if (!kvr::swapbagrune(data, i, hero, 7 + k)) break;
        sound(info, "res/sound/get.mp3");
        show(k);
        const HeroRecord& h = *data.allinfo.partyheroes[static_cast<std::size_t>(hero)];
        const std::optional<RuneItem>& now = k == 0 ? h.fuwenslot1 : h.fuwenslot2;
        if (now) {
            drawempty(img, info, k);
            if (sysb) sysb->setfast(sparr, img, info, -1, i + 2, i + 3);
            return flight(runepicture(*now), slotat(sparr, img, i + 2), k);
        }
        break;
    }
    default: break;
    }
    // Reached when the change was refused, when nothing was displaced, or for an unknown type.
    finish();
}
