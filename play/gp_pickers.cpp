/*
 * Each dialog here follows the same path: a show method locks the input, moves its stage in
 * through dialogIn and hooks up the buttons in that call's callback, and a close method detaches
 * them and moves the stage out. Declining releases the lock; accepting leads to startgame with no
 * release here. The two pickers redraw after a step of their page, and draw decides which arrows
 * are enabled. The handlers keep pointers to the picker and to the game state, so these must
 * outlive the open dialog.
 */
#include "play/gp_pickers.h"

#include <algorithm>

#include "platform/services.h"
#include "play/gp.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

using kvr::ui::detach;
using kvr::ui::onPress;
using kvr::ui::setEnabled;

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

void click(Sysinfo& info, const char* sound) {
    if (info.playSound) info.playSound(sound);
}

void startgame(SpArr& sparr, Img& img, Sysinfo& info, int stage, int floor, bool endlesschange = false) {
    if (info.sysBuild) info.sysBuild->sysb.Startgame(sparr, img, info, stage, floor, false, endlesschange);
}

constexpr int kStages = 32;

// stagepage in both copies.
void savePage(Sysinfo& info, int page) {
    if (!info.sysBuildData) return;
    // The memory copy changes even when there is no save object to write to; field 11 of the saved
    // globals must stay in step with it.
    info.sysBuildData->allinfo.globalinfo.stagepage = page;
    if (info.so) kvr::writeSavedGlobal(*info.so, 11, plat::Value(page));
}

} // namespace

// ---- Stage picker ----

void GPFloorInfo::ShowFloorInfo(SpArr& sparr, Img& img, Sysinfo& info) {
    if (!info.sysBuildData) return;
    // A stored page of 0 opens as page 1. A page above the last, say 40, opens as 32 and is
    // written back at once, because draw uses the page as a table index.
    pagenum = std::max(1, info.sysBuildData->allinfo.globalinfo.stagepage);
    if (pagenum > kStages) {
        pagenum = kStages;
        savePage(info, pagenum);
    }
    draw(img, info);
    kvr::ui::setLock(info, true);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* sys = &info;
    kvr::dialogIn(sparr, info, "floorstage", [this, sp, im, sys] {
        onPress(*im, "floorleft", [this, im, sys] {
            pagenum = std::max(1, pagenum - 1);
            click(*sys, "res/sound/open.mp3");
            draw(*im, *sys);
        });
        onPress(*im, "floorright", [this, im, sys] {
            pagenum = std::min(kStages, pagenum + 1);
            click(*sys, "res/sound/open.mp3");
            draw(*im, *sys);
        });
        onPress(*im, "flooryes", [this, sp, im, sys] { close(*sp, *im, *sys, true); });
        onPress(*im, "floorclose", [this, sp, im, sys] { close(*sp, *im, *sys, false); });
    });
}

void GPFloorInfo::draw(Img& img, Sysinfo& info) {
    const SysBuildData& data = *info.sysBuildData;
    const globalinfo& g = data.allinfo.globalinfo;
    const bool chn = info.so && info.so->get("chn").text() == "chn";
    // The name table is indexed by the page itself, the info table and the clear flags by page -
    // 1: page 1 reads namearr[1], floorinfoarr[0] and flag 0.
    const std::string name(kvr::namearr[static_cast<std::size_t>(pagenum)]);
    kvr::setPicture(img, info, "floorname", chn ? name : name + "a");
    kvr::setPicture(img, info, "floortext", std::string(kvr::floorinfoarr[static_cast<std::size_t>(pagenum - 1)]));
    kvr::setPicture(img, info, "floorclear", kvr::flagat(g.stageclear, pagenum - 1) ? "image154" : "image153");
    SysFigure::point(static_cast<long long>(pagenum), img, info, "floorpage", 2, 2, "");
    SysFigure::point(static_cast<long long>(kStages), img, info, "floorpagetot", 2, 2, "");
    setEnabled(img, "floorleft", pagenum != 1);
    // With a progress of 5 the arrow works on page 4 and stops on page 5; whatever the progress,
    // it stops at the last stage.
    setEnabled(img, "floorright", pagenum < kStages && pagenum < num(g.progress));
}

void GPFloorInfo::close(SpArr& sparr, Img& img, Sysinfo& info, bool start) {
    // Detaching comes first, so that a second press cannot close the dialog or start the stage
    // twice while it moves out.
    for (const char* b : {"floorleft", "floorright", "flooryes", "floorclose"}) detach(img, b);
    // The page is kept on both ways out, so the next opening shows the page last looked at.
    savePage(info, pagenum);
    click(info, "res/sound/open.mp3");
    if (start) startgame(sparr, img, info, pagenum, 1);
    Sysinfo* sys = &info;
    kvr::dialogOut(
        sparr, info, "floorstage",
        [sys, start] {
            if (!start) kvr::ui::setLock(*sys, false);
        },
        false); // its sound played above
}

// ---- Endless picker ----

long GPEndless::cap(long best) { return best / 10 * 10 + 1; }

// Steps grow with the floor, and left and right can differ: 501 goes right to 551 but left to 491,
// while 551 goes left to 501. The result may leave the offered range (1 goes left to -9), so the
// caller must clamp it.
long GPEndless::stepped(long f, bool right) {
    if (f > 11000) return right ? f + 1000 : f - 1000;
    if (f > 10000) return right ? f + 1000 : f - 100;
    if (f > 1100) return right ? f + 100 : f - 100;
    if (f > 1000) return right ? f + 100 : f - 10;
    if (f == 1000) return right ? f + 10 : f - 10;
    if (f > 550) return right ? f + 50 : f - 50;
    if (f > 500) return right ? f + 50 : f - 10;
    return right ? f + 10 : f - 10;
}

void GPEndless::showEndless(SpArr& sparr, Img& img, Sysinfo& info) {
    if (!info.sysBuildData) return;
    const globalinfo& g = info.sysBuildData->allinfo.globalinfo;
    // The picker opens on the highest floor offered: a best of 237 gives 231, a best of 0 gives 1.
    cap_ = cap(num(g.endlessbest));
    Endlesspage = cap_;
    draw(img, info);
    SysFigure::point(g.goldnum, img, info, "Endlessgold", {}, 2, "");
    SysFigure::point(static_cast<long long>(num(g.foodcap)) + num(g.foodbonus), img, info, "Endlesstotfood", {}, 2, "");
    SysFigure::point(g.foodnum, img, info, "Endlessfood", {}, 2, "");
    SysFigure::point(g.hornum, img, info, "Endlesshor", {}, 2, "");
    kvr::ui::setLock(info, true);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* sys = &info;
    kvr::dialogIn(sparr, info, "Endlessstage", [this, sp, im, sys] {
        auto step = [this, im, sys](bool right) {
            // Clamping makes the last step shorter: with a cap of 581, right from 551 would be 601
            // and becomes 581.
            Endlesspage = std::clamp(stepped(Endlesspage, right), 1L, cap_);
            click(*sys, "res/sound/open.mp3");
            draw(*im, *sys);
        };
        onPress(*im, "Endlessleft", [step] { step(false); });
        onPress(*im, "Endlessright", [step] { step(true); });
        onPress(*im, "Endlessyes", [this, sp, im, sys] {
            globalinfo& g = sys->sysBuildData->allinfo.globalinfo;
            const long price = fee(Endlesspage);
            // Gold is read at the press, not at the opening, and an exact amount is enough: floor
            // 1 costs 100 and 100 gold pays it. A refusal returns with the buttons still attached,
            // so another floor can be chosen.
            if (price > num(g.goldnum)) {
                if (sys->sysEffect) sys->sysEffect->toast(*sp, *sys, *im, "rtext016", "Endlessstage");
                return;
            }
            click(*sys, "res/sound/click.mp3");
            g.goldnum = SysFigure::ChangeNum(g.goldnum, -price);
            // Set after the payment: 500 gold less 100 stores 400 and puts the counter at 430. The
            // lowest fee is 100, so the counter does not start above the old amount.
            if (sys->gp) sys->gp->nowgold = num(g.goldnum) + 30;
            close(*sp, *im, *sys, true);
        });
        onPress(*im, "Endlessclose", [this, sp, im, sys] { close(*sp, *im, *sys, false); });
    });
}

void GPEndless::draw(Img& img, Sysinfo& info) {
    SysFigure::point(static_cast<long long>(Endlesspage), img, info, "Endlesspage", {}, 2, "");
    SysFigure::point(static_cast<long long>(fee(Endlesspage)), img, info, "Endlesscostgold", {}, 2, "");
    setEnabled(img, "Endlessleft", Endlesspage != 1);
    setEnabled(img, "Endlessright", Endlesspage < cap_);
}

void GPEndless::close(SpArr& sparr, Img& img, Sysinfo& info, bool start) {
    // Must precede everything else: a second press on Endlessyes would take the fee again.
    for (const char* b : {"Endlessleft", "Endlessright", "Endlessyes", "Endlessclose"}) detach(img, b);
    click(info, "res/sound/open.mp3");
    // Stage -1 together with the true flag marks an endless run; the page serves as its start
    // floor.
    if (start) startgame(sparr, img, info, -1, static_cast<int>(Endlesspage), true);
    Sysinfo* sys = &info;
    kvr::dialogOut(
        sparr, info, "Endlessstage",
        [sys, start] {
            if (!start) kvr::ui::setLock(*sys, false);
        },
        false); // its sound played above
}

// ---- Stairs ----

void GPDoor::ShowDoor(SpArr& sparr, Img& img, Sysinfo& info) {
    kvr::ui::setLock(info, true);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* sys = &info;
    kvr::dialogIn(sparr, info, "doorstage", [this, sp, im, sys] {
        onPress(*im, "dooryes", [this, sp, im, sys] { close(*sp, *im, *sys, true); });
        onPress(*im, "doorclose", [this, sp, im, sys] { close(*sp, *im, *sys, false); });
    });
}

void GPDoor::close(SpArr& sparr, Img& img, Sysinfo& info, bool down) {
    for (const char* b : {"dooryes", "doorclose"}) detach(img, b);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* sys = &info;
    // Unlike the pickers, the stairs start the next floor inside dialogOut's callback, not before
    // the call.
    kvr::dialogOut(sparr, info, "doorstage", [sp, im, sys, down] {
        if (!down) {
            kvr::ui::setLock(*sys, false);
            return;
        }
        const globalinfo& g = sys->sysBuildData->allinfo.globalinfo;
        // Same stage, one floor further: floor 4 leads to floor 5. The numbers are read when the
        // callback runs, and the game data must exist by then.
        startgame(*sp, *im, *sys, static_cast<int>(num(g.curstage)), static_cast<int>(num(g.curfloor)) + 1);
    });
}
