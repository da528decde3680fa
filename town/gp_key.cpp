/*
 * Collects an eight-digit code by touch and has the server judge it. Each showkey starts a new
 * opening with random digits, and attach connects the controls once the dialog has arrived. A
 * reply counts only while the opening that sent it is still open. accepted saves the gold and
 * hands the input lock over to the reward box, whereas close releases the lock itself.
 */
#include "town/gp_key.h"

#include "online/maker_server.h"
#include "platform/engine.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_effect.h"
#include "state/draw.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "town/gp_box.h"

namespace {
const std::string kLayer = "keystage";
} // namespace

GPKey::~GPKey() { *alive_ = false; }

std::string GPKey::code() const {
    std::string s;
    for (int d : digits_) s += static_cast<char>('0' + d);
    return s;
}

void GPKey::setDigit(Sysinfo& info, Img& img, int i, int d) {
    // The stored digit and its picture change together: digit 7 shows item007.
    digits_[i] = d;
    kvr::setPicture(img, info, "key" + std::to_string(i), "item00" + std::to_string(d));
}

void GPKey::showkey(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!sparr[kLayer]) return;
    // The new number makes callbacks of earlier openings return without acting, even though open_
    // is true again.
    ++opening_;
    open_ = true;
    for (int i = 0; i < 8; ++i) setDigit(info, img, i, kvr::drawround(*info.random, 8) + 1);
    detach(sparr, img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    std::weak_ptr<bool> alive = alive_;
    const int opening = opening_;
    kvr::dialogIn(
        sparr, info, kLayer,
        [this, alive, sp, sys, im, opening] {
            if (alive.expired() || opening != opening_ || !open_) return;
            attach(*sp, *sys, *im);
        },
        false);
}

void GPKey::attach(SpArr& sparr, Sysinfo& info, Img& img) {
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::ui::onPress(img, "keyyes", [this, sp, sys, im] { send(*sp, *sys, *im); });
    kvr::ui::onPress(img, "keyclose", [this, sp, sys, im] { close(*sp, *sys, *im); });
    if (plat::Container* stage = sparr["stage"]) {
        touch_ = stage->onTouch([this, sys, im](plat::TouchEvent& ev) {
            if (ev.phase != plat::TouchPhase::Ended) return;
            for (int i = 0; i < 8; ++i) {
                plat::DisplayObject* d = (*im)["key" + std::to_string(i)];
                if (!d || !d->boundsOnScreen().contains(ev.global.x, ev.global.y)) continue;
                if (sys->playSound) sys->playSound("res/sound/click.mp3");
                // Steps through 1 to 9 and round again: 4 % 9 + 1 = 5 and 9 % 9 + 1 = 1, so a tap
                // never gives 0.
                setDigit(*sys, *im, i, digits_[i] % 9 + 1);
                break;
            }
        });
    }
}

void GPKey::detach(SpArr& sparr, Img& img) {
    kvr::ui::detach(img, "keyyes");
    kvr::ui::detach(img, "keyclose");
    // The listener sits on stage, not on keystage, so hiding the dialog alone would not remove it.
    if (plat::Container* stage = sparr["stage"]; stage && touch_) stage->removeTouch(touch_);
    touch_ = 0;
}

void GPKey::send(SpArr& sparr, Sysinfo& info, Img& img) {
    if (info.playSound) info.playSound("res/sound/click.mp3");
    if (!info.server) return;
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    std::weak_ptr<bool> alive = alive_;
    const int opening = opening_;
    info.server->sendGiftCode(code(), [this, alive, sp, sys, im, opening](bool ok) {
        // Only the opening that sent it, and only once.
        if (alive.expired() || opening != opening_ || !open_) return;
        if (ok) {
            accepted(*sp, *sys, *im);
        } else if (sys->sysEffect) {
            sys->sysEffect->toast(*sp, *sys, *im, "rtext123");
        }
    });
}

void GPKey::accepted(SpArr& sparr, Sysinfo& info, Img& img) {
    // Cleared first, so a second accepted reply to the same opening grants nothing.
    open_ = false;
    if (info.so && info.sysBuildData) {
        const ScrambledNumber gold = SysFigure::ChangeNum(info.sysBuildData->allinfo.globalinfo.goldnum, 600);
        // Memory is left alone: from 150 gold the save gets 750, and GPBOX::coinLanded later
        // copies that into memory.
        kvr::writeSavedGlobal(*info.so, 0, kvr::numberValue(gold));
    }
    detach(sparr, img);
    // Hidden directly instead of through close, whose dialogOut callback would release the lock
    // while the reward box still needs it.
    if (plat::Container* l = sparr[kLayer]) l->visible = false;
    if (box) box->showbox(sparr, info, img, 1);
}

void GPKey::close(SpArr& sparr, Sysinfo& info, Img& img) {
    // A reply that arrives on the way out finds open_ false and is dropped.
    open_ = false;
    detach(sparr, img);
    Sysinfo* sys = &info;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogOut(sparr, info, kLayer, [alive, sys] {
        if (alive.expired()) return;
        kvr::ui::setLock(*sys, false);
    });
}
