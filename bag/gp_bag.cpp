/*
 * Runs the bag screen from opening to closing: pages, sorting, selection, and drag and drop.
 * ShowGPBag locks the screen beneath, resets the state, draws the panel and attaches the handlers;
 * bagclose undoes this in turn. Everything turns on choosenum, which is a cell of the current page
 * from 0 up, a worn item or shop offer as -1 to -7, or -99 for none. A touch selects in began,
 * drags the icon in moved and is turned into a numbered action for UseThing in bagheroend. The
 * same panel names serve as modes and as layer names.
 */
#include "bag/gp_bag.h"

#include "bag/bag_forge.h"
#include "bag/bag_shop.h"

#include "menus/sys_confirm.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "town/town_ui.h"

namespace {

using kvr::setPicture;
using kvr::ui::onPress;

// ShowGPBag shows the panel whose name equals the mode and hides the others, so a new mode needs
// its name here.
constexpr const char* kPanels[] = {"bagherostage", "shopstage", "composestage", "fuwenupstage"};
// detachAll works from this list. It must name each button attached in attach and in
// attachWorkshops, or a handler would stay on after the bag closes.
constexpr const char* kButtons[] = {"bagleft",   "bagright",   "bagsort",     "bagclose",     "bagequip",  "bagclear",
                                    "shopreset", "composeyes", "composeleft", "composeright", "fuwenupyes"};

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }
std::string s(int n) { return std::to_string(n); }

void play(Sysinfo& info, const char* sound) {
    if (info.playSound) info.playSound(sound);
}

// A control that isn't shown on screen can't be hit, so the cells of a hidden panel don't catch
// touches meant for the visible one.
bool within(Img& img, const std::string& name, plat::Point p) {
    plat::DisplayObject* o = img[name];
    return o && o->shownOnScreen() && o->boundsOnScreen().contains(p.x, p.y);
}

std::string pictureOf(Img& img, const std::string& name) {
    auto pic = img.get<plat::Picture>(name);
    return pic && pic->texture() ? pic->texture()->name : "";
}

void hidePanel(SpArr& sparr) {
    if (plat::Container* p = sparr["baginfostage"]) p->visible = false;
}

void setShown(Img& img, const std::string& name, bool on) {
    if (plat::DisplayObject* o = img[name]) o->visible = on;
}

} // namespace

// Counts pages by the bag's capacity, not by how full it is, rounding up to whole pages of 25. A
// size of 50 gives 2, 60 gives 3, and zero or less still gives 1.
int GPBag::pages(const Sysinfo& info) const {
    const long size = num(info.sysBuildData->allinfo.globalinfo.bagsize);
    return size <= 0 ? 1 : static_cast<int>((size + 24) / 25);
}

void GPBag::ShowGPBag(SpArr& sparr, Sysinfo& info, Img& img, const std::string& sp2, int type, const std::string& sp) {
    // These checks stand before the lock, because a return after it would leave the screen locked
    // with no bag to close.
    if (!info.sysBuildData || !info.gpBagSet || !sparr[sp]) return;
    // The lock lasts until the callback of dialogOut in bagclose releases it.
    kvr::ui::setLock(info, true);
    const globalinfo& g = info.sysBuildData->allinfo.globalinfo;
    // Opens on the hero who is first in the party order; heronum is an index into partyheroes, not
    // a place in the order.
    heronum = g.partyorder[0];
    pagenum = 1;
    choosenum = -99;
    stonenum = 0;
    shop = type;
    mode_ = sp2;
    layer_ = sp;
    wait = false;
    setPicture(img, info, "shopman", shop == 0 ? "block121" : "block141");
    // The item shop and the armourer share the panel; each has its own title.
    setPicture(img, info, "shopstagebg4", shop == 0 ? "rtext006" : "rtext180");
    // The panel shows before it is drawn, so that the selection knows its mode.
    for (const char* p : kPanels)
        if (plat::Container* c = sparr[p]) c->visible = sp2 == p;
    info.gpBagSet->setbag(sparr, info, img, sp2);
    // The buttons and the touch listener are attached from the callback of dialogIn, not here, so
    // they are tied to the dialog's entry.
    SpArr* spp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::dialogIn(sparr, info, layer_, [this, spp, sys, im] { attach(*spp, *sys, *im); });
}

// The handlers hold this and three pointers, so all four objects must live until detachAll has
// run.
void GPBag::attach(SpArr& sparr, Sysinfo& info, Img& img) {
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    onPress(img, "bagleft", [this, sp, sys, im] { leftright(*sp, *sys, *im, -1); });
    onPress(img, "bagright", [this, sp, sys, im] { leftright(*sp, *sys, *im, 1); });
    onPress(img, "bagsort", [this, sp, sys, im] { bagsort(*sp, *sys, *im); });
    onPress(img, "bagclose", [this, sp, sys, im] { bagclose(*sp, *sys, *im); });
    onPress(img, "bagequip", [this, sp, sys, im] { bagequip(*sp, *sys, *im); });
    onPress(img, "bagclear", [this, sp, sys, im] { bagclear(*sp, *sys, *im); });
    kvr::bag::attachWorkshops(*this, sparr, info, img);
    onPress(img, "shopreset", [this, sp, sys, im] { shopreset(*sp, *sys, *im); });
    // One listener on the whole stage handles selection and dragging, so a drag can leave its cell
    // and end anywhere. Its id is kept for detachAll.
    if (plat::Container* stage = sparr["stage"])
        touch_ = stage->onTouch([this, sp, sys, im](plat::TouchEvent& ev) { bagstageontouch(*sp, *sys, *im, ev); });
}

void GPBag::detachAll(SpArr& sparr, Img& img) {
    for (const char* b : kButtons) kvr::ui::detach(img, b);
    if (touch_ && sparr["stage"]) sparr["stage"]->removeTouch(touch_);
    // With the id back at 0 a second call removes nothing, and clearing touching_ keeps a cut-off
    // drag from going on when the bag opens again.
    touch_ = 0;
    touching_ = false;
}

void GPBag::leftright(SpArr& sparr, Sysinfo& info, Img& img, int step) {
    if (busy()) return;
    const int next = std::clamp(pagenum + step, 1, pages(info));
    // At the first or last page the clamp gives the same page, and nothing is redrawn, deselected
    // or played.
    if (next == pagenum) return;
    pagenum = next;
    play(info, "res/sound/open.mp3");
    // A cell number means another slot on another page: cell 3 is slot 3 on page 1 and slot 28 on
    // page 2. The selection therefore can't be carried over.
    deselectCell(sparr, info, img);
    info.gpBagSet->setbagpage(sparr, info, img);
    info.gpBagSet->setbagthing(sparr, info, img);
}

void GPBag::bagsort(SpArr& sparr, Sysinfo& info, Img& img) {
    if (busy()) return;
    play(info, "res/sound/click.mp3");
    std::vector<BagSlot> packed;
    // Closes the gaps and keeps the items in their order; it doesn't order them by kind. Slots
    // holding A, nothing, B become A, B.
    for (const BagSlot& slot : info.sysBuildData->allinfo.bagslots)
        if (slot) packed.push_back(slot);
    // The list may end up shorter than the bag's capacity. That is allowed, since slotAt reads an
    // entry past the end as empty.
    info.sysBuildData->allinfo.bagslots = std::move(packed);
    deselectCell(sparr, info, img);
    info.gpBagSet->setbagthing(sparr, info, img);
}

void GPBag::bagclose(SpArr& sparr, Sysinfo& info, Img& img) {
    if (busy()) return;
    // The handlers go first, so no button or drag can act while the dialog is leaving.
    detachAll(sparr, img);
    SysBuildData& data = *info.sysBuildData;
    // The record is saved here just when curstage is 0, which bagheroend treats as being in town.
    if (num(data.allinfo.globalinfo.curstage) == 0 && info.so) kvr::storePlaydata(*info.so, data.allinfo);
    if (info.sysBuild) {
        info.sysBuild->sysb.setfast(sparr, img, info);
        info.sysBuild->sysb.sethero(sparr, img, info);
    }
    Sysinfo* sys = &info;
    SpArr* sp = &sparr;
    // The mode is copied because the callback runs later and should hide the panel that was open
    // at this moment.
    const std::string panel = mode_;
    kvr::dialogOut(sparr, info, layer_, [sys, sp, panel] {
        if (plat::Container* c = (*sp)[panel]) c->visible = false;
        kvr::ui::setLock(*sys, false);
    });
}

// The button acts on the hero panel and the shop panel; in the two workshop modes a press does
// nothing.
void GPBag::bagequip(SpArr& sparr, Sysinfo& info, Img& img) {
    if (mode_ == "bagherostage") gpequip.Equip(sparr, info, img, choosenum, heronum, pagenum);
    else if (mode_ == "shopstage") gpequip.Equip2(sparr, info, img, choosenum, pagenum, 1);
}

void GPBag::bagclear(SpArr& sparr, Sysinfo& info, Img& img) {
    // One button has two roles, told apart by the picture it wears: with this one it trades with a
    // count of 10, otherwise it discards.
    if (pictureOf(img, "bagclearbuttonup") == "button086")
        return gpequip.Equip2(sparr, info, img, choosenum, pagenum, 10);
    if (busy() || choosenum == -99) return;
    // The yes/no dialog of kind 2 asks first; it calls discard when confirmed.
    kvr::bag::confirmDiscard(sparr, info, img);
}

// The mode matches at most one of the two, so this can be called from any panel and does nothing
// on the hero and shop panels.
void GPBag::redrawWorkshop(SpArr& sparr, Sysinfo& info, Img& img) {
    if (mode_ == "composestage") info.gpBagSet->setcompose(sparr, info, img);
    if (mode_ == "fuwenupstage") info.gpBagSet->setfuwenup(sparr, info, img);
}

void GPBag::deselectCell(SpArr& sparr, Sysinfo& info, Img& img) {
    // Worn items and shop offers don't depend on the bag page, so their selection survives a page
    // flip or a sort.
    if (choosenum < 0) return;
    choosenum = -99;
    hidePanel(sparr);
    redrawWorkshop(sparr, info, img);
}

void GPBag::discarded(SpArr& sparr, Sysinfo& info, Img& img, bool cell) {
    // Cleared before the redraws, because the workshop panels read the selection to find their
    // target.
    choosenum = -99;
    hidePanel(sparr);
    // Only the side that lost the item is redrawn: the bag page or the hero panel.
    if (cell) info.gpBagSet->setbagthing(sparr, info, img);
    else info.gpBagSet->setbaghero(sparr, info, img);
    redrawWorkshop(sparr, info, img);
    if (info.sysBuild) info.sysBuild->sysb.setfast(sparr, img, info);
}

namespace kvr::bag {
void confirmDiscard(SpArr& sparr, Sysinfo& info, Img& img) {
    if (info.sysConfirm) info.sysConfirm->showconfirm(sparr, info, img, SysConfirm::DiscardItem);
}
} // namespace kvr::bag

// ---- Selection, drag and drop ----

void GPBag::select(SpArr& sparr, Sysinfo& info, Img& img, int n) {
    // A second tap on the same thing changes nothing, so the detail panel isn't filled again.
    if (choosenum == n) return;
    // choosething needs both the new and the old selection to move the highlight, so choosenum is
    // overwritten after the call.
    info.gpBagSet->choosething(sparr, info, img, n, choosenum);
    choosenum = n;
}

// A worn item at -1 is equipthing0 and one at -6 is equipthing5. Shop offers give an empty name,
// which is what keeps moved from dragging them.
std::string GPBag::sourceIcon() const {
    if (choosenum >= 0) return "bagthing" + s(choosenum);
    if (choosenum != -99 && mode_ == "bagherostage") return "equipthing" + s(-choosenum - 1);
    return "";
}

void GPBag::bagstageontouch(SpArr& sparr, Sysinfo& info, Img& img, plat::TouchEvent& ev) {
    // Touches are dropped while an action runs or the yes/no dialog is open, since both depend on
    // the current selection.
    if (busy() || kvr::ui::showing(sparr, "confirmstage")) return;
    switch (ev.phase) {
    case plat::TouchPhase::Began: began(sparr, info, img, ev.global); break;
    case plat::TouchPhase::Moved:
        // touching_ is set in began when the touch starts in the drag area; without it a touch can
        // still select but can't drag or drop.
        if (touching_) moved(sparr, info, img, ev.global);
        break;
    case plat::TouchPhase::Ended:
        if (touching_) bagheroend(sparr, info, img, ev.global);
        touching_ = false;
        break;
    }
}

void GPBag::began(SpArr& sparr, Sysinfo& info, Img& img, plat::Point p) {
    start_ = p;
    // Stays true until a drop starts an action, and tells bagheroend whether to bring the dragged
    // icon back.
    nochange_ = true;
    touching_ = inDragArea(sparr, info, img, p);
    const bool hero = mode_ == "bagherostage";
    const GameRecord& r = info.sysBuildData->allinfo;
    const int k = hero ? kvr::town::ownCardAt(sparr, info, "BagHero", p) : -1;
    // Cards are tested before cells. Choosing another hero drops the selection, since a worn item
    // selected before belonged to the previous hero.
    if (k >= 0) {
        play(info, "res/sound/click.mp3");
        if (k == heronum) return;
        heronum = k;
        // The old selection is passed on to lose its highlight before choosenum is cleared.
        info.gpBagSet->choosething(sparr, info, img, -99, choosenum);
        choosenum = -99;
        info.gpBagSet->setbaghero(sparr, info, img);
        return;
    }
    // One loop covers the 25 bag cells and, for the first seven indexes, the worn cells or the
    // offers. The first hit ends the search.
    for (int i = 0; i < 25; ++i) {
        if (hero && i < 7 && within(img, "equipbg" + s(i), p)) {
            const auto& h = r.partyheroes[static_cast<std::size_t>(heronum)];
            // Worn cells are not numbered like the hero's elements, so equipt translates: cell 0
            // is element 1 and cell 5 is element 7.
            const int el = info.gpBagSet->equipt[static_cast<std::size_t>(i)];
            // An element is held either as equipment or as a rune. The outer test asks whether it
            // is of that kind at all, the inner one whether something is in it.
            const bool holds = h && ((h->equipAt(el) && *h->equipAt(el)) || (h->runeAt(el) && *h->runeAt(el)));
            if (holds) {
                play(info, "res/sound/click.mp3");
                select(sparr, info, img, -i - 1);
                // The floating picture gets its icon now, though it stays hidden until the finger
                // has moved far enough.
                setPicture(img, info, "bagmovething", pictureOf(img, "equipthing" + s(i)));
            } else {
                select(sparr, info, img, -99);
            }
            return;
        }
        if (mode_ == "shopstage" && i < 7 && within(img, "shopthingbg" + s(i), p)) {
            // Tapping a sold-out offer keeps the present selection, whereas tapping an empty worn
            // or bag cell clears it.
            if (!std::holds_alternative<kvr::SoldOut>(kvr::bag::offerAt(*info.gpBagSet, i))) {
                play(info, "res/sound/click.mp3");
                select(sparr, info, img, -i - 1);
            }
            return;
        }
        if (within(img, "bagthingbg" + s(i), p)) {
            const std::string icon = pictureOf(img, "bagthing" + s(i));
            // Emptiness is read from the drawn picture, where bg14 is the blank icon, so the page
            // must be up to date with the record.
            if (icon != "bg14") {
                play(info, "res/sound/click.mp3");
                select(sparr, info, img, i);
                setPicture(img, info, "bagmovething", icon);
            } else {
                select(sparr, info, img, -99);
            }
            // The workshop target follows the selection, and this also blanks it when an empty
            // cell was tapped.
            redrawWorkshop(sparr, info, img);
            return;
        }
    }
}

bool GPBag::inDragArea(SpArr&, Sysinfo&, Img& img, plat::Point p) const {
    plat::DisplayObject* column = img["bagthingstagebg3"];
    // Rules out touches left of the column's right edge and at or below its top.
    if (column) {
        const plat::Rect c = column->boundsOnScreen();
        if (p.x < c.right() && p.y >= c.y) return false;
    }
    // Nothing at or below the top edge of the close button starts a drag, across the whole width.
    if (plat::DisplayObject* close = img["bagclose"]; close && p.y >= close->boundsOnScreen().y) return false;
    // The hero panel takes any point level with or below the first worn cell; the other modes need
    // a point inside a bag cell.
    if (mode_ == "bagherostage") {
        plat::DisplayObject* cell = img["equipbg0"];
        return !cell || p.y >= cell->boundsOnScreen().y;
    }
    for (int i = 0; i < 25; ++i)
        if (plat::DisplayObject* c = img["bagthingbg" + s(i)]; c && c->boundsOnScreen().contains(p.x, p.y)) return true;
    return false;
}

void GPBag::moved(SpArr&, Sysinfo& info, Img& img, plat::Point p) {
    // A finger within 10 pixels of its start on both axes still counts as a tap. A move of 8 and
    // 10 does nothing, one of 11 and 0 starts the drag.
    if (std::abs(p.x - start_.x) <= 10 && std::abs(p.y - start_.y) <= 10) return;
    const std::string icon = sourceIcon();
    if (icon.empty()) return;
    setShown(img, icon, false);
    plat::DisplayObject* drag = img["bagmovething"];
    if (!drag || !drag->parent()) return;
    drag->visible = true;
    // The position is converted to the parent's coordinates, then shifted by half the picture's
    // size to centre it under the finger.
    const plat::Point local = drag->parent()->globalToLocal(p);
    drag->x = local.x - drag->width() / 2;
    drag->y = local.y - drag->height() / 2;
    (void)info;
}

void GPBag::bagheroend(SpArr& sparr, Sysinfo& info, Img& img, plat::Point p) {
    setShown(img, "bagmovething", false);
    // The name is taken before any action runs, because an action may change the selection it is
    // built from.
    const std::string icon = sourceIcon();
    // Shop offers and an empty selection have nothing to drop, so for them just the icon handling
    // at the two ends applies.
    if (choosenum != -99 && !(choosenum < 0 && mode_ != "bagherostage")) {
        const bool hero = mode_ == "bagherostage";
        const GameRecord& r = info.sysBuildData->allinfo;
        const bool town = num(r.globalinfo.curstage) == 0;
        const long size = num(r.globalinfo.bagsize);
        const auto& h = r.partyheroes[static_cast<std::size_t>(heronum)];
        const auto worn = [&](int cell) -> bool {
            const int el = info.gpBagSet->equipt[static_cast<std::size_t>(cell)];
            return h && ((h->equipAt(el) && *h->equipAt(el)) || (h->runeAt(el) && *h->runeAt(el)));
        };
        // An empty slot with a name of its own, so that src can be a reference in both cases and a
        // worn item reads as having no bag source.
        const BagSlot none;
        const BagSlot& src = choosenum >= 0 ? kvr::bag::slotAt(r, kvr::bag::slotOf(choosenum, pagenum)) : none;
        const auto refuse = [&] {
            if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext120", layer_);
        };
        // Each drop ends here with a kind number and a target cell. Clearing nochange_ first
        // leaves the source icon hidden, since its display is now up to the action.
        const auto use = [&](int n, int hn, int type, int m) {
            nochange_ = false;
            Use.UseThing(sparr, info, img, n, hn, type, m);
        };
        const int k = hero && choosenum >= 0 ? kvr::town::ownCardAt(sparr, info, "BagHero", p) : -1;
        bool done = false;
        if (k >= 0) {
            if (src && std::holds_alternative<ConsumableItem>(*src)) use(choosenum, k, 6, -1);
            // A drop on a card is finished even when the item is no consumable, so a cell under
            // the same point isn't tried as well.
            done = true;
        }
        for (int i = 0; i < 25 && !done; ++i) {
            if (hero && i < 7 && within(img, "equipbg" + s(i), p)) {
                if (choosenum >= 0 && src) {
                    // Equipment fits worn cells 0 to 4 and runes fit 5 and 6. Either can be put on
                    // in town only; elsewhere the drop is refused with a toast. A mismatched cell
                    // is ignored.
                    if (std::holds_alternative<EquipItem>(*src) && i < 5)
                        town ? use(choosenum, heronum, 7, i) : refuse();
                    else if (std::holds_alternative<RuneItem>(*src) && i >= 5)
                        town ? use(choosenum, heronum, 8, i) : refuse();
                } else if (choosenum < 0) {
                    const int j = -choosenum - 1;
                    // Two rune cells can trade places, and this needs no town. A selection of -6
                    // is cell 5, so dropping it on cell 6 runs kind 9.
                    if (j >= 5 && i >= 5 && i != j) use(j, heronum, 9, i);
                }
                break;
            }
            if (!within(img, "bagthingbg" + s(i), p)) continue;
            done = true;
            const int slot = kvr::bag::slotOf(i, pagenum);
            // The last page can show cells beyond the bag's capacity. With a size of 30, cell 10
            // on page 2 is slot 35, so the drop is ignored.
            if (slot >= size) break;
            const BagSlot& dst = kvr::bag::slotAt(r, slot);
            if (choosenum >= 0) {
                // Moving within the bag is allowed anywhere; a drop on the starting cell is no
                // move.
                if (i != choosenum) use(choosenum, heronum, 14, i);
            } else if (hero) {
                const int j = -choosenum - 1;
                if (j >= 5) {
                    // Taking a rune off into an empty slot needs the town, but dropping it on a
                    // rune in the bag does not.
                    if (!dst) town ? use(j, heronum, 10, i) : refuse();
                    else if (std::holds_alternative<RuneItem>(*dst)) use(j, heronum, 11, i);
                } else if (worn(j)) {
                    // Worn equipment needs the town both for an empty slot and for a slot that
                    // holds equipment. A slot with any other item is left alone.
                    if (!dst) town ? use(j, heronum, 12, i) : refuse();
                    else if (std::holds_alternative<EquipItem>(*dst)) town ? use(j, heronum, 13, i) : refuse();
                }
            }
        }
    }
    // After a tap, a refused drop or a drop on nothing, the source icon that moved may have hidden
    // is shown again.
    if (nochange_ && !icon.empty()) setShown(img, icon, true);
}
