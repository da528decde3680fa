/*
 * Runs one reward from drop-in to payout. showbox picks the amount, sets the input lock and brings
 * the box in; arrived then attaches the presses and, for an ad reward, writes the new total to the
 * save. Opening the chest sends a coin to the counter, and coinLanded copies the saved gold into
 * the game in memory, so the save always leads and memory follows. close releases the lock once
 * the box has gone.
 */
#include "town/gp_box.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/random.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "state/draw.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "town/town_ui.h"

namespace {

using kvr::setPicture;

// The record the box reads its bar from: the game in memory once one was
// entered this run, else the saved one (a box opened from the start menu).
bool gameInMemory(const Sysinfo& info) {
    // sysBuildData can exist with an empty party; its globalinfo is then passed over for the saved
    // one.
    if (!info.sysBuildData) return false;
    for (const auto& h : info.sysBuildData->allinfo.partyheroes)
        if (h) return true;
    return false;
}

globalinfo shownGlobals(const Sysinfo& info) {
    if (gameInMemory(info)) return info.sysBuildData->allinfo.globalinfo;
    if (info.so)
        if (auto saved = kvr::loadPlaydata(*info.so)) return saved->globalinfo;
    return {};
}

void writeBar(Img& img, const Sysinfo& info) { kvr::town::writeResourceBar(img, info, "getbox", shownGlobals(info)); }

std::string faceOf(Img& img) {
    auto p = img.get<plat::Picture>("getboxbuttonup");
    return p ? p->textureName() : "";
}

} // namespace

// Delayed callbacks hold a weak_ptr to alive_ and test expired(), which turns true when the last
// shared_ptr goes with this object. Storing a second shared_ptr to the flag would let them run on
// a destroyed box.
GPBOX::~GPBOX() { *alive_ = false; }

void GPBOX::showbox(SpArr& sparr, Sysinfo& info, Img& img, int neigoutype) {
    if (!sparr["getboxstage"]) return;
    type_ = neigoutype == 1 ? 1 : 0;
    kvr::ui::setLock(info, true);
    kvr::ui::setEnabled(img, "getgold", false);
    setPicture(img, info, "getgoldbuttonup", "button028");

    if (type_ == 1) {
        amount_ = 600;
    } else if (info.build == kvr::BuildVariant::IOS) {
        amount_ = 25;
    } else {
        amount_ = kvr::drawround(*info.random, 20) + 10;
    }
    if (plat::DisplayObject* coin = img["boxgetgold"]) coin->visible = true;
    SysFigure::point(static_cast<long long>(amount_), img, info, "getgoldnum", {}, 2, "");
    writeBar(img, info);

    // Handlers from an earlier showing go before the box moves, so the chest answers nothing until
    // arrived attaches them again.
    detach(img);
    if (plat::DisplayObject* c = img["boxclose"]) c->visible = false;
    setPicture(img, info, "getboxtip", type_ == 0 ? "rtext124" : "rtext098");
    // block106 is the face openChest accepts. An ad box starts on block107 and gets block106 only
    // after its gold is saved.
    setPicture(img, info, "getboxbuttonup", type_ == 0 ? "block107" : "block106");

    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogIn(sparr, info, "getboxstage", [this, alive, sp, sys, im] {
        if (alive.expired()) return;
        arrived(*sp, *sys, *im);
    });
}

void GPBOX::arrived(SpArr& sparr, Sysinfo& info, Img& img) {
    detach(img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::ui::onPress(img, "getbox", [this, sp, sys, im] { openChest(*sp, *sys, *im); });
    kvr::ui::onPress(img, "boxclose", [this, sp, sys, im] { close(*sp, *sys, *im); });
    if (type_ != 0) return;
    // The ad reward is saved before the player can do anything with the box.
    if (info.so) {
        // Only the save is raised here: with 100 gold and a reward of 25 it gets 125, while memory
        // keeps 100 until the coin lands.
        const ScrambledNumber gold = SysFigure::ChangeNum(shownGlobals(info).goldnum, amount_);
        kvr::writeSavedGlobal(*info.so, 0, kvr::numberValue(gold));
    }
    setPicture(img, info, "getboxtip", "rtext098");
    setPicture(img, info, "getboxbuttonup", "block106");
}

void GPBOX::openChest(SpArr& sparr, Sysinfo& info, Img& img) {
    // The face lets the chest open once: the first tap swaps block106 for block133, so a second
    // tap returns here and starts no second coin.
    if (faceOf(img) != "block106") return;
    setPicture(img, info, "getboxbuttonup", "block133");
    plat::DisplayObject* chest = img["getbox"];
    if (!chest) return;
    const double t = info.t;
    // The effects take positions without the factor t: at t = 2 a chest at x = 100 has its centre
    // at 50 + 27 = 77.
    const double cx = chest->x / t + 27, cy = chest->y / t + 27;
    if (info.systexiao) {
        for (const char* pic : {"image076", "image156"}) {
            TexiaoArgs a;
            a.Rtexture = pic;
            a.Rnum = 20;
            a.Rtime = 20;
            a.Ntime = 6;
            a.reload = 0;
            a.Rx = cx;
            a.Ry = cy;
            a.Rr = -1;
            a.Sp = 1.2;
            a.Rp = 0.8;
            a.sp = "stage";
            a.Bmode = "add";
            info.systexiao->texiao(img, info, sparr, a);
        }
    }
    if (info.playSound) info.playSound("res/sound/unlock.mp3");
    if (info.sysEffect) {
        HitImageArgs a;
        a.showx = chest->x / t;
        a.showy = chest->y / t;
        a.loset = 0;
        a.showt = 60;
        a.scr = 0.01;
        a.fly = -0.7;
        a.sp = "stage";
        info.sysEffect->hitImage(sparr, info, "image155", a, &img);
    }
    if (plat::DisplayObject* c = img["boxclose"]) c->visible = true;

    // The coin flies from the chest's centre to the box's gold counter.
    plat::Container* stage = sparr["stage"];
    plat::DisplayObject* target = img["getboxgold"];
    if (!stage || !target || !info.root) {
        // With nothing to fly between, the payout step still runs, or memory would stay behind the
        // save.
        coinLanded(info, img);
        return;
    }
    auto coin = kvr::atlasPicture(info, "image044");
    coin->setScale(t);
    // localToGlobal takes the chest's own coordinates, so the offset 27 * t is divided by its
    // scale: at t = 2 that is 27 for scaleX 2 and 54 for scaleX 1.
    const plat::Point from =
        stage->globalToLocal(chest->localToGlobal({27 * t / chest->scaleX, 27 * t / chest->scaleY}));
    const plat::Point to = stage->globalToLocal(target->localToGlobal({0, 0}));
    coin->x = from.x - coin->width() / 2;
    coin->y = from.y - coin->height() / 2;
    stage->addChild(coin);
    Sysinfo* sys = &info;
    Img* im = &img;
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<plat::Picture> weak = coin;
    auto tw = info.root->juggler().tween(coin, 0.6, "easeInBack");
    tw->to(plat::TweenProp::X, to.x).to(plat::TweenProp::Y, to.y);
    tw->onComplete([this, alive, weak, sys, im] {
        // The coin belongs to the stage, not to the box, so it is removed before the alive test,
        // even when the box is gone.
        if (auto c = weak.lock()) {
            c->removeFromParent();
            c->dispose();
        }
        if (alive.expired()) return;
        coinLanded(*sys, *im);
    });
}

void GPBOX::coinLanded(Sysinfo& info, Img& img) {
    if (info.playSound) info.playSound("res/sound/get.mp3");
    if (!gameInMemory(info) || !info.so) return;
    auto saved = kvr::loadPlaydata(*info.so);
    if (!saved) return;
    ScrambledNumber& gold = info.sysBuildData->allinfo.globalinfo.goldnum;
    // The saved total replaces the one in memory instead of adding amount_, so landing cannot
    // count the grant twice.
    gold = saved->globalinfo.goldnum;
    // The 600 grant passes this test and refreshes the shown counters; an ad reward of 25 does
    // not.
    if (amount_ > 30 && info.counters) {
        info.counters->nowgold = SysFigure::ArrToNum(gold);
        SysFigure::point(gold, img, info, "gold", {}, 2, "");
        SysFigure::point(gold, img, info, "getboxgold", {}, 2, "");
    }
}

void GPBOX::detach(Img& img) {
    kvr::ui::detach(img, "getbox");
    kvr::ui::detach(img, "boxclose");
}

void GPBOX::close(SpArr& sparr, Sysinfo& info, Img& img) {
    // Detaching at once stops a second close on the way out; the lock stays set until dialogOut
    // reports back.
    detach(img);
    Sysinfo* sys = &info;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogOut(sparr, info, "getboxstage", [alive, sys] {
        if (alive.expired()) return;
        kvr::ui::setLock(*sys, false);
    });
}
