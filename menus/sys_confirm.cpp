// The yes/no dialog and the three actions it confirms.
#include "menus/sys_confirm.h"

#include <cstdlib>

#include "menus/sm.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "state/equipment.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr {

// Settings such as language, sound and chat are kept. With "story" gone, the next start shows the
// story again.
void deletesave(plat::SaveRecord& so) {
    so.remove("story");
    so.remove(kPlaydataKey);
    so.set("firstgetthing", 0);
    so.set("firstfight", false);
    so.flush();
}

// Changes memory only; the caller redraws and saves. playarr and partyheroes describe the same
// slots and must be emptied and moved together.
void dismisshero(SysBuildData& data, int h) {
    if (h < 1 || h > 2) return; // hero 0 is never dismissed
    GameRecord& g = data.allinfo;
    auto& order = g.globalinfo.partyorder;
    data.playarr[h].reset();
    g.partyheroes[h].reset();
    // Exchanges two hero numbers wherever they stand, so the order still holds each hero once.
    auto swapValues = [&order](int a, int b) {
        for (int& v : order) v = v == a ? b : v == b ? a : v;
    };
    // Hands the lead to hero 0: dismissing 1 from the order 1, 0, 2 gives 0, 1, 2.
    if (order[0] == h) swapValues(h, 0);
    // Slot 2 moves down so that a party of two always fills slots 0 and 1.
    if (h == 1) {
        data.playarr[1] = clone(data.playarr[2]);
        g.partyheroes[1] = clone(g.partyheroes[2]);
        data.playarr[2].reset();
        g.partyheroes[2].reset();
        // The hero who led as number 2 is now number 1, so the numbers swap too: 2, 0, 1 becomes
        // 1, 0, 2.
        if (order[0] == 2) swapValues(1, 2);
    }
    const std::int64_t cap = SysFigure::ArrToNum(g.globalinfo.foodcap) - 20;
    g.globalinfo.foodcap = SysFigure::NumEncrypt(cap);
    // The bonus goes on top of the capacity: with 60 and a bonus of 5, the capacity falls to 40
    // and the food becomes 45.
    g.globalinfo.foodnum = SysFigure::NumEncrypt(cap + SysFigure::ArrToNum(g.globalinfo.foodbonus));
}

// The sign of choosenum picks the source: zero and up is a bag cell, below zero a worn item or
// rune. All checks come before the first change, so a false return leaves the record untouched.
bool discarditem(SysBuildData& data, const BagChoice& c) {
    GameRecord& g = data.allinfo;
    if (c.choosenum >= 0) {
        // Pages count from 1 and hold 25 cells, so cell 3 on page 2 is slot 28.
        const long slot = c.choosenum + 25L * (c.pagenum - 1);
        if (c.choosenum > 24 || slot < 0 || slot >= static_cast<long>(g.bagslots.size())) return false;
        g.bagslots[static_cast<std::size_t>(slot)].reset();
        return true;
    }
    // Turns -1 into position 0 and -3 into position 2. The default choice of -99 becomes 98 and
    // fails the range check.
    const int pos = -c.choosenum - 1;
    if (pos < 0 || pos >= static_cast<int>(equipt.size())) return false;
    if (c.heronum < 0 || c.heronum > 2 || !g.partyheroes[c.heronum]) return false;
    const int s = equipt[pos];
    HeroRecord& hero = *g.partyheroes[c.heronum];
    // equipt mixes equipment and rune places, so equipment is tried first and runes second.
    if (auto* e = hero.equipAt(s)) {
        e->reset();
    } else if (auto* r = hero.runeAt(s)) {
        r->reset();
    } else {
        return false;
    }
    // Runs after the slot is emptied, so the hero's numbers are worked out without the item.
    putdownequip(g, data.playarr, c.heronum, s);
    return true;
}

} // namespace kvr

namespace {

constexpr const char* kClick = "res/sound/click.mp3";

struct KindPictures {
    const char* title;
    const char* text;
};
constexpr KindPictures kKinds[] = {{"rtext118", "rtext119"}, {"rtext155", "rtext128"}, {"rtext154", "rtext153"}};

} // namespace

void SysConfirm::showconfirm(SpArr& sparr, Sysinfo& info, Img& img, int type) {
    // Kept within 0 to 2 because it indexes kKinds here and picks the action later in yes; any
    // other type becomes 0.
    kind_ = type >= 0 && type <= 2 ? type : 0;
    detach(img);
    kvr::setPicture(img, info, "confirmname", kKinds[kind_].title);
    kvr::setPicture(img, info, "confirmtext", kKinds[kind_].text);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // The buttons are attached only when the dialog has arrived, so a press during its entrance
    // does nothing.
    kvr::dialogIn(sparr, info, "confirmstage", [this, sp, im, in] {
        detach(*im);
        open_ = true;
        kvr::ui::onPress(*im, "confirmclose", [this, sp, im, in] { close(*sp, *in, *im); });
        kvr::ui::onPress(*im, "confirmyes", [this, sp, im, in] { yes(*sp, *in, *im); });
    });
}

void SysConfirm::detach(Img& img) {
    kvr::ui::detach(img, "confirmclose");
    kvr::ui::detach(img, "confirmyes");
    open_ = false;
}

void SysConfirm::yes(SpArr& sparr, Sysinfo& info, Img& img) {
    if (info.playSound) info.playSound(kClick);
    switch (kind_) {
    case DeleteSave:
        if (info.so) kvr::deletesave(*info.so);
        // Redraws the menu from the emptied record, so "start" takes the place of "continue".
        if (info.sm) info.sm->startmenuset(info, img);
        break;
    case DismissHero: dismiss(sparr, info, img); break;
    case DiscardItem: discard(sparr, info, img); break;
    }
    // The dialog closes whether or not the action found something to do.
    close(sparr, info, img);
}

void SysConfirm::close(SpArr& sparr, Sysinfo& info, Img& img) {
    detach(img);
    kvr::dialogOut(sparr, info, "confirmstage");
}

void SysConfirm::dismiss(SpArr& sparr, Sysinfo& info, Img& img) {
    // Without the hook the slot is unknown, so nothing is dismissed.
    if (!info.sysBuildData || !hooks.dismissslot) return;
    const int h = hooks.dismissslot();
    if (h < 1 || h > 2) return;
    SysBuildData& data = *info.sysBuildData;
    // The party changes first because the redraws and the save below read the new state.
    kvr::dismisshero(data, h);
    if (info.sysBuild) {
        SysBuild2& b = info.sysBuild->sysb;
        // Placed afresh: the hero moved into slot 1 may now lead.
        b.sethero(sparr, img, info, true);
        b.setherohpmp(img, info);
        b.setfast(sparr, img, info);
        b.showMoveOrAtk(sparr, img, info);
    }
    // The whole record at once, so the saved party always matches its food capacity.
    if (info.so) kvr::storePlaydata(*info.so, data.allinfo);
    const long long food = SysFigure::ArrToNum(data.allinfo.globalinfo.foodnum);
    SysFigure::point(LabelValue(food), img, info, "totfood", {}, 2, "");
    SysFigure::point(LabelValue(food), img, info, "getplayertotfood", {}, 2, "");
    if (hooks.dismissed) hooks.dismissed(sparr, info, img);
}

void SysConfirm::discard(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!info.sysBuildData || !hooks.bagchoice) return;
    const kvr::BagChoice choice = hooks.bagchoice();
    // A choice that names nothing skips the redraws and the discarded hook, so the bag screen
    // keeps its choice.
    if (!kvr::discarditem(*info.sysBuildData, choice)) return;
    if (choice.choosenum >= 0 && info.sysBuild) info.sysBuild->sysb.setfast(sparr, img, info);
    if (plat::Container* detail = sparr["baginfostage"]) detail->visible = false;
    if (hooks.discarded) hooks.discarded(sparr, info, img, choice.choosenum >= 0);
}
