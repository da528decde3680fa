/*
 * Carries out what the player does with a selected or moved thing. GPBagEquip::Equip turns the
 * picture on the button into a type number for GPBagUseThing::UseThing, which changes the record
 * through the bag operations, repaints cells and starts flights between controls. The record has
 * already changed when a flight starts, and the landing callback redraws the parts its code names.
 * GPBag::wait is raised at the start and must be lowered on each way out, by done or by a landing.
 * Two flags settle the selection and the food cost after the switch.
 */
#include "bag/gp_bag.h"

#include "registry/controls.h"
#include "screens/combat_fx.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/bag_ops.h"
#include "state/equipment.h"
#include "state/new_game.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

using kvr::setPicture;

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }
std::string s(int n) { return std::to_string(n); }
std::string str(std::string_view v) { return std::string(v); }

void sound(Sysinfo& info, const std::string& name) {
    if (info.playSound) info.playSound("res/sound/" + name + ".mp3");
}

void hidePanel(SpArr& sparr) {
    if (plat::Container* p = sparr["baginfostage"]) p->visible = false;
}

void setShown(Img& img, const std::string& name, bool on) {
    if (plat::DisplayObject* o = img[name]) o->visible = on;
}

std::string flyPicture(const BagItem& item) {
    if (auto e = std::get_if<EquipItem>(&item)) return e->equipheader.equipimage + "a";
    if (auto r = std::get_if<RuneItem>(&item)) return str(kvr::fuwenarr[static_cast<std::size_t>(r->runeskill)]);
    if (auto st = std::get_if<StoneItem>(&item)) return str(kvr::stonearr[static_cast<std::size_t>(st->stonegrade)]);
    return str(kvr::thingarr[static_cast<std::size_t>(std::get<ConsumableItem>(item).thingkind - 11)]);
}

// The top-left corner of a control, or the origin of a layer, in the bag layer's coordinates.
plat::Point cornerOf(SpArr& sparr, Img& img, const std::string& name) {
    plat::Container* layer = sparr["Bagstage"];
    if (!layer) return {};
    // Controls are tried before layers, so a hero card can be named like a button. Without the bag
    // layer, or with an unknown name, the result is the origin.
    if (plat::DisplayObject* o = img[name]) {
        const plat::Rect b = o->boundsOnScreen();
        return layer->globalToLocal({b.x, b.y});
    }
    if (plat::Container* c = sparr[name]) return layer->globalToLocal(c->localToGlobal({0, 0}));
    return {};
}

// A flight's end point for the picture: the corner of the control (a page arrow
// 2 units left of and 5 above it) with the picture's top-left corner on it.
plat::Point flightPoint(SpArr& sparr, Img& img, const Sysinfo& info, const std::string& name,
                        const std::string& picture) {
    plat::Point p = cornerOf(sparr, img, name);
    if (name == "bagleft" || name == "bagright") {
        p.x -= 2 * info.t;
        p.y -= 5 * info.t;
    }
    // The flight holds the picture by its centre.
    auto pic = kvr::atlasPicture(info, picture);
    // Scaling comes before the size is read, because the offset is half the drawn size: a corner
    // at (100, 50) and a 40 by 40 picture give (120, 70).
    pic->setScale(info.t);
    return {p.x + pic->width() / 2, p.y + pic->height() / 2};
}

// Changes pictures and leaves the record alone. The cell looks empty while something flies towards
// it, and a later setbagthing paints the real content, so such a flight needs landing code 0 or 2.
void clearbag(Sysinfo& info, Img& img, int i) {
    setPicture(img, info, "bagthingbg" + s(i), "block5");
    setPicture(img, info, "bagthingrate" + s(i), "bg7");
    setPicture(img, info, "bagthing" + s(i), "bg14");
    setShown(img, "bagthingnum" + s(i), false);
}

void clearequip(Sysinfo& info, Img& img, int i) {
    setPicture(img, info, "equipbg" + s(i), "block5");
    setPicture(img, info, "equiprate" + s(i), "bg7");
    // Empty equipment cells have their own pictures, so cell 3 gets bg11; the rune cells share
    // bg13.
    setPicture(img, info, "equipthing" + s(i), i < 5 ? "bg" + s(8 + i) : "bg13");
    setShown(img, "equipthing" + s(i), true);
    if (i >= 5) setShown(img, "equipthingnum" + s(i), false);
}

} // namespace

void GPBagUseThing::UseThing(SpArr& sparr, Sysinfo& info, Img& img, int n, int heronum, int type, int m) {
    // These returns come before wait is raised, so there is nothing to lower.
    if (!info.sysBuildData || !info.gpBag || !info.gpBagSet) return;
    SysBuildData& data = *info.sysBuildData;
    GameRecord& r = data.allinfo;
    GPBag& bag = *info.gpBag;
    GPBagSet& set = *info.gpBagSet;
    SysBuild2* sysb = info.sysBuild ? &info.sysBuild->sysb : nullptr;
    const bool town = num(r.globalinfo.curstage) == 0;
    const int page = bag.pagenum;
    const long size = num(r.globalinfo.bagsize);
    // Cells below the capacity exist even when the list is shorter.
    const auto slotOfCell = [&](int cell) {
        const int slot = kvr::bag::slotOf(cell, page);
        // Called for its side effect: the list grows so that the slot exists for the item
        // operations. This can move entries, so call slotOfCell before taking a reference to a
        // slot.
        if (slot < size) kvr::bag::slotRef(r, slot);
        return slot;
    };
    bag.wait = true;
    // clearSel drops the selection after the switch, and food lets costfood run; cases turn them
    // off where that should not happen.
    bool clearSel = true;
    bool food = true;
    // Every flight clears the busy flag as it lands, the first of two as well.
    const auto landedCommon = [&info, &sparr, &img, &bag, sysb] {
        if (sysb) {
            if (kvr::ui::showing(sparr, "bagherostage")) sysb->sethero(sparr, img, info);
            sysb->setfast(sparr, img, info);
        }
        bag.wait = false;
    };
    // A flight from one control to another; the redraw code as the item operations use it.
    const auto flight = [&](const std::string& picture, const std::string& from, const std::string& to,
                            const std::string& snd, int code, double seconds = 0.4, std::function<void()> then = {}) {
        kvr::fight::Flight f;
        f.picture = picture;
        f.on = "Bagstage";
        f.from = flightPoint(sparr, img, info, from, picture);
        f.to = flightPoint(sparr, img, info, to, picture);
        f.seconds = seconds;
        f.easing = "easeInBack";
        // The callback can run after this call has returned, so it holds pointers to the caller's
        // objects and copies of the locals. Those objects must still exist when the flight lands.
        SpArr* sp = &sparr;
        Img* im = &img;
        Sysinfo* sys = &info;
        GPBagSet* st = &set;
        f.landed = [sp, im, sys, st, snd, code, landedCommon, then = std::move(then)] {
            if (!snd.empty()) sound(*sys, snd);
            // Code 0 redraws the bag, 1 the hero panel, 2 both, and -1 neither.
            if (code == 1 || code == 2) st->setbaghero(*sp, *sys, *im);
            if (code == 0 || code == 2) st->setbagthing(*sp, *sys, *im);
            landedCommon();
            if (then) then();
        };
        kvr::fight::fly(sparr, img, info, std::move(f));
    };
    // Where a bag slot's flight ends: its cell on the page shown, else the arrow on its side.
    const auto slotTarget = [&](int slot, int& code) {
        // Slot 53 is cell 3 of page 3. With page 3 shown the target is bagthing3 and the code 0;
        // with page 1 shown it is bagright and -1, since no visible cell changes.
        const int its = slot / 25 + 1;
        code = its == page ? 0 : -1;
        if (its < page) return std::string("bagleft");
        if (its > page) return std::string("bagright");
        return "bagthing" + s(slot % 25);
    };
    // The range check matters because type 15 passes a price in heronum. An absent hero gives null
    // too.
    HeroRecord* hero = heronum >= 0 && heronum < 3 && r.partyheroes[static_cast<std::size_t>(heronum)]
                           ? &*r.partyheroes[static_cast<std::size_t>(heronum)]
                           : nullptr;
    // The clamp keeps a stray cell index inside equipt.
    const auto el = [&](int cell) { return set.equipt[static_cast<std::size_t>(std::clamp(cell, 0, 6))]; };
    const auto done = [&] { bag.wait = false; };

    switch (type) {
    // Both types use the thing in cell n. Type 6 makes the cell's icon visible again and shows the
    // result at once, while type 1 shows the popup when its flight lands. In town both stop with a
    // toast.
    case 1:
    case 6: {
        food = false;
        if (town) {
            if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext085", "Bagstage");
            clearSel = false;
            if (type == 6) setShown(img, "bagthing" + s(n), true);
            done();
            break;
        }
        const int slot = slotOfCell(n);
        // A copy, because the use may empty the slot and the flight still needs the picture.
        const BagSlot held = kvr::bag::slotAt(r, slot);
        const kvr::ThingUse use = kvr::usebagthing(data, hooks, slot, heronum);
        if (type == 6) setShown(img, "bagthing" + s(n), true);
        if (use.result == kvr::ThingUse::Result::HeroDown) {
            if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext025", "Bagstage");
            clearSel = false;
            done();
            break;
        }
        if (use.result != kvr::ThingUse::Result::Used) {
            clearSel = type == 1 ? false : clearSel;
            done();
            break;
        }
        const bool foodKind = use.kind == 13 || use.kind == 15 || use.kind == 16;
        const std::string card = "BagHero" + s(heronum);
        set.setbaghero(sparr, info, img);
        if (sysb) {
            sysb->setfast(sparr, img, info);
            sysb->sethero(sparr, img, info);
        }
        // With party set, the heroes with hp above zero get the popup; otherwise heronum alone
        // does, whatever its hp. The result is captured by value because this may run at landing.
        const auto popup = [&info, &sparr, &img, &data, use, heronum](bool party) {
            if (!use.popup || use.popup->icon.empty() || !info.sysEffect) return;
            const std::pair<std::string, double> p{use.popup->icon, static_cast<double>(use.popup->amount)};
            for (int k = 0; k < 3; ++k) {
                const auto& v = data.playarr[static_cast<std::size_t>(k)];
                const bool up = v && num(v->herostats.curhp) > 0;
                if (party ? up : k == heronum) info.sysEffect->peffect(sparr, info, img, p, "BagHero" + s(k));
            }
        };
        if (type == 6) {
            sound(info, foodKind ? "food" : "drink");
            set.setbagthing(sparr, info, img);
            popup(false);
            done();
            break;
        }
        // An emptied cell is blanked and the selection dropped. Otherwise the bag is redrawn first
        // and choosething follows, so that the highlight survives.
        if (use.emptied) {
            clearbag(info, img, n);
        } else {
            clearSel = false;
            set.setbagthing(sparr, info, img);
            set.choosething(sparr, info, img, n);
        }
        const bool party = use.kind == 14 || use.kind == 19 || use.kind == 20;
        flight(held ? flyPicture(*held) : "bg14", "bagthing" + s(n), card, foodKind ? "food" : "drink",
               use.emptied ? 0 : 1, 0.6, [popup, party] { popup(party); });
        break;
    }
    case 2:
    case 3: {
        const int slot = slotOfCell(n);
        const BagSlot held = kvr::bag::slotAt(r, slot);
        const int e = type == 2 ? kvr::wearequip(data, slot, heronum) : kvr::wearrune(data, slot, heronum);
        if (e < 0 || !held) {
            done();
            break;
        }
        // The return value is a key, not a cell: 7 and 8 are rune cells 5 and 6, and the others
        // sit one above their cell, so 3 means cell 2.
        const int c = e == 7 ? 5 : e == 8 ? 6 : e - 1;
        // Read again after the change: the slot now holds what the hero wore before, if anything,
        // and that decides between one flight and two.
        const BagSlot back = kvr::bag::slotAt(r, slot);
        if (back) {
            clearbag(info, img, n);
            clearequip(info, img, c);
            // This flight's landing redraws both sides, so the one going back needs no sound and
            // no redraw.
            flight(flyPicture(*held), "bagthing" + s(n), "equipbg" + s(c), "get", 2);
            flight(flyPicture(*back), "equipbg" + s(c), "bagthing" + s(n), "", -1);
        } else {
            set.setbagthing(sparr, info, img);
            clearequip(info, img, c);
            flight(flyPicture(*held), "bagthing" + s(n), "equipbg" + s(c), "get", 1);
        }
        break;
    }
    case 4:
    case 5: {
        // The slot is looked up before takeoff, while it is still free, because the flight needs
        // its place. A negative result means the bag has no room.
        const int target = kvr::getbagnum(r, -1);
        const bool rune = type == 5;
        std::optional<BagItem> item;
        if (hero) {
            if (!rune) {
                if (auto* p = hero->equipAt(el(n)); p && *p) item = BagItem(**p);
            } else if (auto* p = hero->runeAt(el(n)); p && *p) {
                item = BagItem(**p);
            }
        }
        if (!item) {
            done();
            break;
        }
        if (target < 0) {
            set.setbaghero(sparr, info, img);
            if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext004", "Bagstage");
            food = false;
            done();
            break;
        }
        kvr::takeoff(data, heronum, el(n));
        if (!rune && sysb) sysb->sethero(sparr, img, info);
        set.setbaghero(sparr, info, img);
        int code = 0;
        const std::string to = slotTarget(target, code);
        flight(flyPicture(*item), "equipbg" + s(n), to, "get", code);
        break;
    }
    case 7:
    case 8:
    case 13: {
        // 7 and 8: a bag cell onto an equipment or rune cell; 13: an equipment cell onto bag equipment.
        const int cell = type == 13 ? m : n;
        const int equipCell = type == 13 ? n : m;
        const int slot = slotOfCell(cell);
        // held is the bag's thing before the swap; back, read afterwards, is what the hero gave
        // up.
        const BagSlot held = kvr::bag::slotAt(r, slot);
        const auto* eq = held ? std::get_if<EquipItem>(&*held) : nullptr;
        // Equipment must belong in the very cell it meets. Type 8 skips this test and leaves the
        // decision to swapbagrune.
        const bool fits = type == 8 || (eq && kvr::equipslotOf(eq->equipheader.equiptype) == el(equipCell));
        if (!held || !fits || !hero) {
            setShown(img, type == 13 ? "equipthing" + s(equipCell) : "bagthing" + s(cell), true);
            if (type == 7) food = false;
            done();
            break;
        }
        const bool ok = type == 8 ? kvr::swapbagrune(data, slot, heronum, el(equipCell))
                                  : kvr::swapbagequip(data, slot, heronum, el(equipCell));
        if (!ok) {
            setShown(img, "bagthing" + s(cell), true);
            done();
            break;
        }
        sound(info, "get");
        const BagSlot back = kvr::bag::slotAt(r, slot);
        if (type == 13) {
            if (sysb) sysb->setfast(sparr, img, info);
            clearequip(info, img, equipCell);
            set.setbagthing(sparr, info, img);
            // The worn piece is already drawn in its bag cell, so what flies is the one moving
            // onto the hero.
            flight(flyPicture(*held), "bagthing" + s(cell), "equipbg" + s(equipCell), "get", 1);
            break;
        }
        set.setbaghero(sparr, info, img);
        if (sysb) sysb->sethero(sparr, img, info);
        setShown(img, "bagthing" + s(cell), true);
        if (back) {
            clearbag(info, img, cell);
            // Here the new thing is already drawn on the hero, and the displaced one flies back to
            // the bag.
            flight(flyPicture(*back), "equipbg" + s(equipCell), "bagthing" + s(cell), "get", 0);
        } else {
            if (sysb) sysb->setfast(sparr, img, info);
            set.setbagthing(sparr, info, img);
            done();
        }
        break;
    }
    case 9: {
        if (!hero) {
            done();
            break;
        }
        kvr::swaprunes(data, heronum);
        sound(info, "get");
        setShown(img, "equipthing" + s(n), true);
        set.setbaghero(sparr, info, img);
        if (sysb) sysb->setfast(sparr, img, info);
        // After the swap, cell n holds the rune that was in m, hence the flight from m to n. With
        // nothing there, no landing would lower wait, so done does.
        if (const auto* p = hero->runeAt(el(n)); p && *p) {
            clearequip(info, img, n);
            flight(flyPicture(BagItem(**p)), "equipbg" + s(m), "equipbg" + s(n), "get", 1);
        } else {
            done();
        }
        break;
    }
    case 10:
    case 11:
    case 12: {
        const int slot = slotOfCell(m);
        if (!hero || slot >= size) {
            setShown(img, "equipthing" + s(n), true);
            done();
            break;
        }
        BagSlot& cell = kvr::bag::slotRef(r, slot);
        if (type == 12) {
            const auto* p = hero->equipAt(el(n));
            // Type 12 needs an empty bag cell. The test comes before swapbagequip, so an occupied
            // cell leaves the record as it was.
            if (cell || !p || !*p || !kvr::swapbagequip(data, slot, heronum, el(n))) {
                setShown(img, "equipthing" + s(n), true);
                done();
                break;
            }
        } else if (!kvr::swapbagrune(data, slot, heronum, el(n))) {
            setShown(img, "equipthing" + s(n), true);
            done();
            break;
        }
        sound(info, "get");
        if (type == 11) {
            clearequip(info, img, n);
            set.setbagthing(sparr, info, img);
            // Type 11 flies the rune the hero has now, from the bag cell it left; type 10 has no
            // flight and finishes below.
            const auto* now = hero->runeAt(el(n));
            flight(now && *now ? flyPicture(BagItem(**now)) : "bg13", "bagthing" + s(m), "equipbg" + s(n), "get", 1);
            break;
        }
        setShown(img, "equipthing" + s(n), true);
        set.setbaghero(sparr, info, img);
        set.setbagthing(sparr, info, img);
        if (sysb) {
            sysb->setfast(sparr, img, info);
            if (type == 12) sysb->sethero(sparr, img, info);
        }
        done();
        break;
    }
    case 14: {
        food = false;
        const int a = slotOfCell(n);
        const int b = slotOfCell(m);
        if (b >= size || !kvr::swapbag(data, a, b)) {
            setShown(img, "bagthing" + s(n), true);
            done();
            break;
        }
        sound(info, "get");
        setShown(img, "bagthing" + s(n), true);
        if (sysb) sysb->setfast(sparr, img, info);
        set.setbagthing(sparr, info, img);
        // Slot a now holds what was in b, so the flight goes from m to n.
        if (const BagSlot& back = kvr::bag::slotAt(r, a)) {
            clearbag(info, img, n);
            flight(flyPicture(*back), "bagthing" + s(m), "bagthing" + s(n), "get", 0);
        } else {
            done();
        }
        break;
    }
    case 15: {
        // `buy` has placed the item in slot m, debited the total (heronum) and
        // marked an equipment offer sold out; this shows it.
        food = false;
        // m is a slot number here, not a cell on the page, so it goes to slotTarget without
        // slotOfCell.
        const BagSlot& bought = kvr::bag::slotAt(r, m);
        // A total of 100 that leaves goldnum at 500 sets nowgold to 530; totals of 30 or less
        // leave nowgold alone.
        if (heronum > 30 && info.counters) info.counters->nowgold = num(r.globalinfo.goldnum) + 30;
        // With shop 0 the selection stays and the offers are not redrawn here.
        if (bag.shop == 0) clearSel = false;
        else set.setshop(sparr, info, img, false);
        sound(info, "get");
        int code = 0;
        const std::string to = slotTarget(m, code);
        if (bought) flight(flyPicture(*bought), "shopthing" + s(n), to, "", code);
        else done();
        break;
    }
    default: done(); break;
    }

    // Reached after the switch by refused actions too, so a case that must not cost food has to
    // clear the flag itself.
    if (food && hero) kvr::costfood(data, hooks, -1, "BagHero" + s(heronum));
    // A flight may still be in the air here; its landing does not depend on the selection.
    if (clearSel) {
        bag.choosenum = -99;
        hidePanel(sparr);
    }
    if (kvr::ui::showing(sparr, "composestage")) set.setcompose(sparr, info, img);
}

void GPBagEquip::Equip(SpArr& sparr, Sysinfo& info, Img& img, int choosenum, int heronum, int pagenum) {
    if (choosenum == -99 || !info.sysBuildData || !info.gpBag) return;
    if (info.playSound) info.playSound("res/sound/click.mp3");
    const GameRecord& r = info.sysBuildData->allinfo;
    const bool town = num(r.globalinfo.curstage) == 0;
    auto pic = img.get<plat::Picture>("bagequipbuttonup");
    // choosething puts this picture on the button, so the names must match on both sides. A
    // missing picture gives an empty name and takes the last branch.
    const std::string face = pic && pic->texture() ? pic->texture()->name : "";
    GPBagUseThing& use = info.gpBag->Use;
    const auto refuse = [&] {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext120", "Bagstage");
    };
    if (face == "button034") {
        use.UseThing(sparr, info, img, choosenum, heronum, 1);
    } else if (face == "button038") {
        // Wearing and taking off work in town alone; UseThing applies the opposite rule to using.
        if (!town) return refuse();
        const BagSlot& slot = kvr::bag::slotAt(r, kvr::bag::slotOf(choosenum, pagenum));
        if (!slot) return;
        use.UseThing(sparr, info, img, choosenum, heronum, std::holds_alternative<RuneItem>(*slot) ? 3 : 2);
    } else {
        if (!town) return refuse();
        // A bag cell can get here under another face, such as image093, and has nothing to take
        // off.
        if (choosenum >= 0) return;
        // Selection -3 is cell 2 and goes as type 4; -6 is cell 5, a rune cell, and goes as type
        // 5.
        const int cell = -choosenum - 1;
        use.UseThing(sparr, info, img, cell, heronum, cell >= 5 ? 5 : 4);
    }
}
