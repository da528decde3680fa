/*
 * Slides dialog layers in and out and wraps the small operations screens need around them: the
 * input lock, visibility tests, button handlers and picture swaps. dropIn and liftOut are a pair
 * on one layer, whose resting place is y 0 at opacity 1. Each first removes the layer's running
 * tweens, so the latest call decides where it goes.
 */
#include "play/dialog_motion.h"

#include "platform/engine.h"
#include "play/gp.h"
#include "screens/img_add.h"

namespace kvr::play {

namespace {
constexpr double kRise = 100;
constexpr double kSeconds = 0.5;

void sound(Sysinfo& info) {
    if (info.playSound) info.playSound("res/sound/open.mp3");
}
} // namespace

void dropIn(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> shown) {
    plat::ContainerPtr l = sparr.get(layer);
    sound(info);
    // With no layer or root there is no motion to wait for, so the callback runs at once and a
    // caller that continues there is not left hanging.
    if (!l || !info.root) {
        if (shown) shown();
        return;
    }
    info.root->juggler().removeTweensOf(l.get());
    l->visible = true;
    l->setAlpha(0);
    l->y = -kRise * info.t;
    auto tw = info.root->juggler().tween(l, kSeconds, "easeInOutBack");
    tw->to(plat::TweenProp::Y, 0).to(plat::TweenProp::Alpha, 1);
    if (shown) tw->onComplete(std::move(shown));
}

void liftOut(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> hidden) {
    plat::ContainerPtr l = sparr.get(layer);
    sound(info);
    if (!l || !info.root) {
        if (l) l->visible = false;
        if (hidden) hidden();
        return;
    }
    info.root->juggler().removeTweensOf(l.get());
    auto tw = info.root->juggler().tween(l, kSeconds, "easeOutBack");
    // The goal is relative to the present y: from 0 with info.t at 2, the layer ends at -200.
    tw->to(plat::TweenProp::Y, l->y - kRise * info.t).to(plat::TweenProp::Alpha, 0);
    std::weak_ptr<plat::Container> weak = l;
    // The callback holds the layer only weakly. If it is gone by then, the reset is skipped but
    // hidden still runs.
    tw->onComplete([weak, hidden = std::move(hidden)] {
        if (auto c = weak.lock()) {
            c->visible = false;
            c->y = 0;
            c->setAlpha(1);
        }
        if (hidden) hidden();
    });
}

bool locked(const Sysinfo& info) { return info.gp && info.gp->GPdeal.moveboolean; }

void setLock(Sysinfo& info, bool on) {
    if (info.gp) info.gp->GPdeal.moveboolean = on;
}

bool showing(const SpArr& sparr, const std::string& layer) {
    const plat::Container* l = sparr[layer];
    return l && l->shownOnScreen();
}

void onPress(Img& img, const std::string& button, std::function<void()> fn) {
    if (auto b = img.get<plat::Button>(button)) b->onTriggered(std::move(fn));
}

void detach(Img& img, const std::string& button) {
    if (auto b = img.get<plat::Button>(button)) b->removeAllTriggered();
}

void setEnabled(Img& img, const std::string& button, bool on) {
    if (auto b = img.get<plat::Button>(button)) b->setEnabled(on);
}

void showPicture(Img& img, const Sysinfo& info, const std::string& name, const std::string& picture) {
    if (auto p = img.get<plat::Picture>(name)) kvr::setPicture(info, p.get(), picture);
}

} // namespace kvr::play
