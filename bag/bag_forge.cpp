// The forge and the rune upgrade on the bag screen: the panels, the tier
// arrows and the two yes buttons. The changes to the item are shop_ops'.
#include "bag/bag_forge.h"

#include "bag/gp_bag.h"
#include "registry/controls.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "state/save_form.h"
#include "state/shop_ops.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

using kvr::setPicture;
using kvr::ui::setEnabled;

std::string s(int n) { return std::to_string(n); }

// A name with no control behind it is passed over, so the panels can be drawn whether or not every
// control exists.
void setShown(Img& img, const std::string& name, bool on) {
    if (plat::DisplayObject* o = img[name]) o->visible = on;
}

// Gives the empty string when the control is missing, is no picture or has no texture yet.
std::string pictureOf(Img& img, const std::string& name) {
    auto pic = img.get<plat::Picture>(name);
    return pic && pic->texture() ? pic->texture()->name : "";
}

// The bag slot of the selected bag cell, -1 when no bag cell is selected.
int selectedSlot(const GPBag& bag) { return bag.choosenum >= 0 ? kvr::bag::slotOf(bag.choosenum, bag.pagenum) : -1; }

// The result is a reference, not a copy, so it shows the record as it stands. With no bag cell
// selected the slot asked for is -1, and the panels count on that reading as an empty slot.
const BagSlot& selected(const Sysinfo& info) {
    return kvr::bag::slotAt(info.sysBuildData->allinfo, selectedSlot(*info.gpBag));
}

// The panel's target cell shows the selected bag cell's icon and frame.
void showTarget(Img& img, const Sysinfo& info, const std::string& icon, const std::string& frame, int cell) {
    // The names are copied from the pictures drawn in the bag cell, not worked out from the item,
    // so the bag page has to be drawn before this runs. A negative cell gives the blank icon and
    // frame.
    setPicture(img, info, icon, cell >= 0 ? pictureOf(img, "bagthing" + s(cell)) : "bg14");
    setPicture(img, info, frame, cell >= 0 ? pictureOf(img, "bagthingrate" + s(cell)) : "bg7");
}

// The burst over a panel's target cell, on the top layer.
void burst(SpArr& sparr, Sysinfo& info, Img& img, const std::string& cell) {
    plat::DisplayObject* o = img[cell];
    plat::Container* top = sparr["stage"];
    // The scale info.t divides the position below, so a zero or negative scale ends here along
    // with any missing piece.
    if (!o || !top || !info.systexiao || info.t <= 0) return;
    const plat::Rect b = o->boundsOnScreen();
    const plat::Point corner = top->globalToLocal({b.x, b.y});
    TexiaoArgs a;
    a.Rtexture = "image076";
    a.Rnum = 20;
    a.Rtime = 40;
    a.Ntime = 6;
    // Screen pixels become layout units by dividing by info.t, then half a cell moves the point
    // from the corner to the middle. With t = 2, a corner at 100 and a cell size of 60, Rx is 100
    // / 2 + 30 - 4 = 76.
    a.Rx = corner.x / info.t + info.cellsize / 2 - 4;
    a.Ry = corner.y / info.t + info.cellsize / 2;
    a.Sp = 1.2;
    a.Rp = 0.8;
    a.sp = "stage";
    a.Bmode = "add";
    info.systexiao->texiao(img, info, sparr, a);
}

// After a forge or an upgrade: the whole record saved, then the bag, the bar
// and the detail panel redrawn with the item still selected.
void afterChange(SpArr& sparr, Sysinfo& info, Img& img) {
    if (info.so) kvr::storePlaydata(*info.so, info.sysBuildData->allinfo);
    if (info.playSound) info.playSound("res/sound/get.mp3");
    if (info.sysBuild) info.sysBuild->sysb.setfast(sparr, img, info);
    GPBagSet& set = *info.gpBagSet;
    // The bag cells come before the panel, because showTarget copies its icon and frame out of
    // them. The other order would show the item as it looked before the change.
    set.setbagthing(sparr, info, img);
    if (info.gpBag->mode() == "composestage") set.setcompose(sparr, info, img);
    else set.setfuwenup(sparr, info, img);
    // The old selection is left at its default of -99, since the same cell stays selected and
    // there is no other highlight to move.
    set.choosething(sparr, info, img, info.gpBag->choosenum);
}

} // namespace

void GPBagSet::setcompose(SpArr& sparr, Sysinfo& info, Img& img) {
    // The tier part is drawn first and does not depend on the selection, so the costs show even
    // with no item chosen.
    setcomleftright(sparr, info, img);
    const BagSlot& item = selected(info);
    // An empty slot and an item of another kind are treated alike: the target goes blank and the
    // yes button is disabled.
    const bool fits = item && std::holds_alternative<EquipItem>(*item);
    showTarget(img, info, "comthing", "comrate", fits ? info.gpBag->choosenum : -1);
    setEnabled(img, "composeyes", fits);
}

// Draws the four costs and the text of the current tier. It leaves the target cell alone, so the
// arrows can call it without redrawing the whole panel.
void GPBagSet::setcomleftright(SpArr&, Sysinfo& info, Img& img) {
    const int tier = info.gpBag->stonenum;
    // The tier goes in unclamped here, unlike the text lookup below, so stonenum has to stay
    // within 0 to 3. comleftright keeps it there and ShowGPBag starts it at 0.
    const auto& need = kvr::forgeneed(tier);
    for (int g = 0; g < 4; ++g) {
        setShown(img, "comcost" + s(g), true);
        SysFigure::point(LabelValue(need[static_cast<std::size_t>(g)]), img, info, "comcost" + s(g), {}, 2, "");
    }
    setPicture(img, info, "comtext", std::string(kvr::cominfoarr[static_cast<std::size_t>(std::clamp(tier, 0, 3))]));
    // At tier 0 the left arrow is disabled and at tier 3 the right one, matching the limits in
    // comleftright.
    setEnabled(img, "composeleft", tier > 0);
    setEnabled(img, "composeright", tier < 3);
}

void GPBagSet::setfuwenup(SpArr&, Sysinfo& info, Img& img) {
    const BagSlot& item = selected(info);
    // Null stands for both an empty slot and an item that is not a rune; the rest of the method
    // branches on it.
    const RuneItem* rune = item ? std::get_if<RuneItem>(&*item) : nullptr;
    showTarget(img, info, "fuwenupthing", "fuwenuprate", rune ? info.gpBag->choosenum : -1);
    setPicture(img, info, "fuwenupbg", rune ? "block4" : "block5");
    setShown(img, "fuwenupnum", rune != nullptr);
    setShown(img, "fuwenupcostnum", true);
    setEnabled(img, "fuwenupyes", rune != nullptr);
    // Without a rune there is no level to work from, so the cost reads 0 and the method stops
    // before it would follow the null pointer.
    if (!rune) {
        SysFigure::point(LabelValue(0), img, info, "fuwenupcostnum", {}, 2, "c");
        return;
    }
    // The level is stored scrambled and has to be decoded before any arithmetic.
    const long level = SysFigure::ArrToNum(rune->runelevel);
    // The table entry for the rune's skill is multiplied by the level plus one, so level 0 shows
    // the plain entry. An entry of 20 at level 2 gives 20 * 3 = 60. The clamp keeps the index
    // inside 0 to 11.
    const long mp = static_cast<long>(kvr::fuwencostarr[static_cast<std::size_t>(std::clamp(rune->runeskill, 0, 11))]) *
                    (level + 1);
    SysFigure::point(LabelValue(mp), img, info, "fuwenupnum", {}, 2, "c");
    SysFigure::point(LabelValue(kvr::fuwenupcost(*rune)), img, info, "fuwenupcostnum", {}, 2, "c");
}

void GPBag::comleftright(SpArr& sparr, Sysinfo& info, Img& img, int step) {
    if (busy()) return;
    // A step past either end leaves the tier where it is: 3 with a step of 1 stays 3.
    stonenum = std::clamp(stonenum + step, 0, 3);
    if (info.playSound) info.playSound("res/sound/open.mp3");
    info.gpBagSet->setcomleftright(sparr, info, img);
}

// The forging itself is done by kvr::compose on the record; this method turns its result into a
// toast, a redraw or nothing. A random source is required because the forging is handed one.
void GPBagEquip::compose(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!info.sysBuildData || !info.gpBag || !info.random) return;
    GPBag& bag = *info.gpBag;
    const kvr::Forging f = kvr::compose(info.sysBuildData->allinfo, *info.random, selectedSlot(bag), bag.stonenum);
    if (f.result == kvr::Forging::Result::ShortOfStones) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext007", "composestage");
        return;
    }
    // The remaining refusals pass without a message.
    if (f.result != kvr::Forging::Result::Forged) return;
    burst(sparr, info, img, "combg");
    afterChange(sparr, info, img);
}

// Follows the same course as compose, but needs no random source and has its own refusal message.
void GPBagEquip::fuwenup(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!info.sysBuildData || !info.gpBag) return;
    GameRecord& r = info.sysBuildData->allinfo;
    const kvr::RuneUpgrade u = kvr::fuwenup(r, selectedSlot(*info.gpBag));
    if (u.result == kvr::RuneUpgrade::Result::NoHor) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext018");
        return;
    }
    // Past this point the upgrade has gone through and the record holds the new amount. If 380 is
    // left after a cost of 120, the counter is put at 410 and has 30 units to roll. This is done
    // before afterChange redraws the bar.
    if (u.result != kvr::RuneUpgrade::Result::Upgraded) return;
    burst(sparr, info, img, "fuwenupbg");
    // A cost above 30 rolls down over the last 30 units only.
    if (u.cost > 30 && info.counters) info.counters->nowhor = SysFigure::ArrToNum(r.globalinfo.hornum) + 30;
    afterChange(sparr, info, img);
}

namespace kvr::bag {

void attachWorkshops(GPBag& bag, SpArr& sparr, Sysinfo& info, Img& img) {
    // The handlers keep pointers and run long after this call returns, so the four objects must
    // outlive them. GPBag::detachAll removes the handlers by button name.
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    GPBag* b = &bag;
    // The two yes buttons act even while an item flies; the arrows wait.
    ui::onPress(img, "composeyes", [b, sp, sys, im] { b->gpequip.compose(*sp, *sys, *im); });
    ui::onPress(img, "fuwenupyes", [b, sp, sys, im] { b->gpequip.fuwenup(*sp, *sys, *im); });
    ui::onPress(img, "composeleft", [b, sp, sys, im] { b->comleftright(*sp, *sys, *im, -1); });
    ui::onPress(img, "composeright", [b, sp, sys, im] { b->comleftright(*sp, *sys, *im, 1); });
}

} // namespace kvr::bag
