/*
 * Runs three modal town dialogs that share one life cycle. The opening call draws the pictures and
 * numbers, sets the lock, drops the layer in and only then attaches the buttons; closing detaches
 * them, lifts the layer out and releases the lock. Bag purchases change the live globals at once
 * but reach the save when that dialog closes. The callbacks hold raw pointers to the dialog object
 * and the caller's registries, so all of these must outlive an open dialog.
 */
#include "town/gp_town_dialogs.h"

#include <array>

#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_effect.h"
#include "state/records.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "town/town_ui.h"

namespace {

using kvr::setPicture;
using kvr::ui::onPress;
using kvr::ui::setLock;

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// Dereferences sysBuildData without a test, so a caller has to know it is set; the show methods
// return early when it is null.
globalinfo& globals(Sysinfo& info) { return info.sysBuildData->allinfo.globalinfo; }

// Opens a dialog layer: the lock, the drop-in, then its buttons.
void openDialog(SpArr& sparr, Sysinfo& info, const std::string& layer, bool sound, std::function<void()> attach) {
    setLock(info, true);
    kvr::dialogIn(sparr, info, layer, std::move(attach), sound);
}

// Closes it: the buttons first, then the lift-out; `after` runs hidden, then the lock goes.
void closeDialog(SpArr& sparr, Sysinfo& info, Img& img, const std::string& layer,
                 std::initializer_list<const char*> buttons, std::function<void()> after = {}) {
    // Detaching before the animation starts keeps a second press from running the close again
    // while the layer is still moving out.
    for (const char* b : buttons) kvr::ui::detach(img, b);
    Sysinfo* sys = &info;
    kvr::dialogOut(sparr, info, layer, [sys, after = std::move(after)] {
        if (after) after();
        setLock(*sys, false);
    });
}

} // namespace

// ---- Bag enlargement ----

void GPBagUp::showGPBagUp(SpArr& sparr, Sysinfo& info, Img& img, const std::string& layer) {
    // Returning here comes before the lock is set, so a missing layer or missing data leaves the
    // screen usable.
    if (!sparr[layer] || !info.sysBuildData) return;
    layer_ = layer;
    const globalinfo& g = globals(info);
    kvr::town::writeResourceBar(img, info, "bagup", g);
    SysFigure::point(g.bagsize, img, info, "bagupnum", {}, 2, "");
    SysFigure::point(static_cast<long long>(price(num(g.bagsize))), img, info, "bagupcostgold", {}, 2, "");
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    openDialog(sparr, info, layer_, true, [this, sp, sys, im] {
        onPress(*im, "bagupyes", [this, sp, sys, im] { buy(*sp, *sys, *im); });
        onPress(*im, "bagupclose", [this, sp, sys, im] { close(*sp, *sys, *im); });
    });
}

void GPBagUp::buy(SpArr& sparr, Sysinfo& info, Img& img) {
    globalinfo& g = globals(info);
    // The price is taken from the capacity before the enlargement: at 30 cells it is 30 / 10 * 80
    // = 240. Once bagsize has become 40, the label below is rewritten with 320 for the next
    // purchase.
    const long cost = price(num(g.bagsize));
    if (num(g.goldnum) <= cost) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext016", layer_);
        return;
    }
    g.goldnum = SysFigure::ChangeNum(g.goldnum, -cost);
    g.bagsize = SysFigure::ChangeNum(g.bagsize, 10);
    if (cost > 30 && info.counters) info.counters->nowgold = num(g.goldnum) + 30;
    SysFigure::point(g.bagsize, img, info, "bagupnum", {}, 2, "");
    SysFigure::point(static_cast<long long>(price(num(g.bagsize))), img, info, "bagupcostgold", {}, 2, "");
    if (info.playSound) info.playSound("res/sound/get.mp3");
}

void GPBagUp::close(SpArr& sparr, Sysinfo& info, Img& img) {
    Sysinfo* sys = &info;
    // The write waits for the end of the lift-out, so several purchases in one visit cost a single
    // save. Both pointers are tested again because this callback runs later than the press that
    // started it.
    closeDialog(sparr, info, img, layer_, {"bagupyes", "bagupclose"}, [sys] {
        if (!sys->so || !sys->sysBuildData) return;
        const globalinfo& g = globals(*sys);
        // Gold and capacity go into the save together.
        kvr::writeSavedGlobals(*sys->so, {{0, kvr::numberValue(g.goldnum)}, {3, kvr::numberValue(g.bagsize)}});
    });
}

// ---- Guide ----

const char* GPZhunpc::pictureFor(long progress) {
    struct Row {
        long from;
        const char* picture;
    };
    static constexpr Row rows[] = {{1, "rtext103"},  {3, "rtext104"},  {5, "rtext105"},  {7, "rtext108"},
                                   {9, "rtext109"},  {11, "rtext110"}, {13, "rtext140"}, {15, "rtext141"},
                                   {17, "rtext142"}, {19, "rtext143"}, {21, "rtext144"}, {23, "rtext145"},
                                   {25, "rtext147"}, {27, "rtext149"}, {29, "rtext148"}};
    const char* pic = "rtext103";
    // The rows must stay in ascending order, because the last threshold reached wins: progress 6
    // passes 1, 3 and 5 and ends on rtext105. Progress below 1 keeps the default picture.
    for (const Row& r : rows)
        if (progress >= r.from) pic = r.picture;
    // This exception holds for one value only and has to follow the loop, which would otherwise
    // overwrite it; 31 and 33 both keep rtext148.
    if (progress == 32) pic = "rtext111";
    return pic;
}

void GPZhunpc::showZhunpc(SpArr& sparr, Sysinfo& info, Img& img, const std::string& layer) {
    if (!sparr[layer] || !info.sysBuildData) return;
    layer_ = layer;
    setPicture(img, info, "Zhubg", pictureFor(num(globals(info).progress)));
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    openDialog(sparr, info, layer_, true, [this, sp, sys, im] {
        onPress(*im, "Zhuclose", [this, sp, sys, im] { closeDialog(*sp, *sys, *im, layer_, {"Zhuclose"}); });
    });
}

// ---- Book ----

GPMobInfo::GPMobInfo() {
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = std::string(kvr::mobinfoname[i]);
}

// The length of mobseen is the page count, so that list has to hold entries for the help pages as
// well as the monsters.
int GPMobInfo::pages(const Sysinfo& info) const {
    return info.sysBuildData ? static_cast<int>(info.sysBuildData->allinfo.globalinfo.mobseen.size()) : 0;
}

void GPMobInfo::ShowMobInfo(SpArr& sparr, Sysinfo& info, Img& img, const std::string& layer) {
    if (!sparr[layer] || !info.sysBuildData) return;
    layer_ = layer;
    pagenum_ = 1;
    draw(info, img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    openDialog(sparr, info, layer_, false, [this, sp, sys, im] {
        onPress(*im, "mobleft", [this, sys, im] { turn(*sys, *im, -1); });
        onPress(*im, "mobright", [this, sys, im] { turn(*sys, *im, 1); });
        onPress(*im, "mobclose", [this, sp, sys, im] {
            closeDialog(*sp, *sys, *im, layer_, {"mobleft", "mobright", "mobclose"});
        });
    });
}

void GPMobInfo::turn(Sysinfo& info, Img& img, int by) {
    const int next = pagenum_ + by;
    // A step past either end is dropped before the sound and the redraw, which keeps pagenum_
    // between 1 and the page count.
    if (next < 1 || next > pages(info)) return;
    pagenum_ = next;
    if (info.playSound) info.playSound("res/sound/open.mp3");
    draw(info, img);
}

void GPMobInfo::draw(Sysinfo& info, Img& img) {
    const std::vector<bool>& seen = info.sysBuildData->allinfo.globalinfo.mobseen;
    const int p = pagenum_;
    std::string pic = "mob999";
    // Pages count from 1 and the lists from 0, and monsters start at page 11: page 12 reads
    // seen[11] and then floormob[1]. The seen flag is needed for help pages too. An unseen page,
    // or one beyond the monster table, keeps mob999.
    if (p >= 1 && p <= static_cast<int>(seen.size()) && seen[static_cast<std::size_t>(p - 1)]) {
        if (p <= 10) pic = name[static_cast<std::size_t>(p - 1)];
        else if (p - 11 < static_cast<int>(kvr::floormob.size()))
            pic = std::string(kvr::floormob[static_cast<std::size_t>(p - 11)]);
    }
    setPicture(img, info, "mobname", pic);
    setPicture(img, info, "mobtext", pic + "t");
    SysFigure::point(static_cast<long long>(p), img, info, "mobpage", 2, 2, "");
    SysFigure::point(static_cast<long long>(pages(info)), img, info, "mobpagetot", 2, 2, "");
    // With an empty list both arrows are disabled, since page 1 is neither above 1 nor below 0.
    kvr::ui::setEnabled(img, "mobleft", p > 1);
    kvr::ui::setEnabled(img, "mobright", p < pages(info));
}
