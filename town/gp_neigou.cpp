/*
 * Starts the ad reward box when the stored state asks for it, and runs a separate dialog with a
 * tile and two buttons. neigouwait tests OOo in the store and opens a type 0 box. showneigou sets
 * the input lock, brings its dialog in and attaches the controls on arrival; both buttons end in
 * close, which releases the lock after the way out.
 */
#include "town/gp_neigou.h"

#include "platform/engine.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_effect.h"

namespace {
const std::string kLayer = "neigoustage";

} // namespace

GPNeiGou::~GPNeiGou() { *alive_ = false; }

void GPNeiGou::neigouwait(SpArr& sparr, Sysinfo& info, Img& img) {
    if (info.build == kvr::BuildVariant::Web || !info.so) return;
    const plat::Value& o = info.so->get("OOo");
    if (!plat::looseEquals(o, 0) && !plat::looseEquals(o, 2)) return;
    showbox.showbox(sparr, info, img, 0);
    // The value 1 fails the test above, so later calls open no box until OOo is 0 or 2 again.
    info.so->set("OOo", 1);
    info.so->flush();
}

void GPNeiGou::showneigou(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!sparr[kLayer]) return;
    kvr::ui::setLock(info, true);
    neigounum = 0;
    kvr::setPicture(img, info, "neigouthingbg0", "image167");
    kvr::setPicture(img, info, "neigouinfo", "rtext163");
    if (plat::Container* box = sparr["getboxstage"]) box->visible = false;
    // touch_ holds a single id, so an earlier listener must be removed before a new one overwrites
    // it and can no longer be found.
    detach(sparr, img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogIn(sparr, info, kLayer, [this, alive, sp, sys, im] {
        if (alive.expired()) return;
        if (plat::Container* layer = (*sp)[kLayer]) {
            // This listener only plays the click for the tile; it changes no state.
            touch_ = layer->onTouch([sys, im](plat::TouchEvent& ev) {
                if (ev.phase != plat::TouchPhase::Began) return;
                plat::DisplayObject* tile = (*im)["neigouthingbg0"];
                if (tile && tile->boundsOnScreen().contains(ev.global.x, ev.global.y) && sys->playSound)
                    sys->playSound("res/sound/click.mp3");
            });
        }
        kvr::ui::onPress(*im, "neigouclose", [this, sp, sys, im] { close(*sp, *sys, *im); });
        kvr::ui::onPress(*im, "neigouyes", [this, sp, sys, im] {
            if (sys->playSound) sys->playSound("res/sound/click.mp3");
            if (sys->so) {
                sys->so->set("mgshow", 0);
                sys->so->flush();
            }
            close(*sp, *sys, *im);
        });
        if (!sys->so) return;
        const double tip = sys->so->get("neigoutip").number(0);
        // Counting from 0, the toast shows at 0, 1, 2 and 3, four times in all; the stored 4 then
        // ends it.
        if (tip <= 3) {
            sys->so->set("neigoutip", tip + 1);
            sys->so->flush();
            // The toast's pictures, without its sound.
            if (sys->sysEffect) sys->sysEffect->toast(*sp, *sys, *im, "rtext176", kLayer, "");
        }
    });
}

void GPNeiGou::detach(SpArr& sparr, Img& img) {
    kvr::ui::detach(img, "neigouyes");
    kvr::ui::detach(img, "neigouclose");
    if (plat::Container* l = sparr[kLayer]; l && touch_) l->removeTouch(touch_);
    touch_ = 0;
}

void GPNeiGou::close(SpArr& sparr, Sysinfo& info, Img& img) {
    // The buttons go first, so a second press cannot start another dialogOut while the lock is
    // still set.
    detach(sparr, img);
    Sysinfo* sys = &info;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogOut(sparr, info, kLayer, [alive, sys] {
        if (alive.expired()) return;
        kvr::ui::setLock(*sys, false);
    });
}
