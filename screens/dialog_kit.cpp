/*
 * Moves a dialog's layer in and out with tweens on the shared clock, keeps its button handlers and
 * reaches the sound and input lock through the registry. Every move of a DialogLayer begins in
 * settle, which stops the running tweens and returns the layer to its remembered height, so moves
 * can interrupt one another without drift. When the layer or root is missing, a move returns
 * without running done.
 */
#include "screens/dialog_kit.h"

#include "platform/engine.h"
#include "platform/tween.h"
#include "play/gp.h"

namespace kvr {
namespace {
constexpr double kSeconds = 0.5;
constexpr double kRise = 100;
} // namespace

plat::ContainerPtr DialogLayer::settle(SpArr& sparr, Sysinfo& info) {
    plat::ContainerPtr layer = sparr.get(name_);
    if (!layer || !info.root) return nullptr;
    info.root->juggler().removeTweensOf(layer.get());
    // Taken once, at the first move, so the layer must be at its place then; a later change of its
    // y is overwritten by the next move.
    if (!rest_) rest_ = layer->y;
    layer->y = *rest_;
    return layer;
}

void DialogLayer::dropIn(SpArr& sparr, Sysinfo& info, std::function<void()> done) {
    plat::ContainerPtr layer = settle(sparr, info);
    if (!layer) return;
    layer->visible = true;
    layer->setAlpha(0);
    // At rest 40 with t 2 the layer starts at -160.
    layer->y = *rest_ - kRise * info.t;
    auto tw = info.root->juggler().tween(layer, kSeconds, "easeInOutBack");
    tw->to(plat::TweenProp::Y, *rest_).to(plat::TweenProp::Alpha, 1);
    if (done) tw->onComplete(std::move(done));
}

void DialogLayer::show(SpArr& sparr, Sysinfo& info) {
    plat::ContainerPtr layer = settle(sparr, info);
    if (!layer) return;
    layer->visible = true;
    // liftOut leaves the opacity at 0, so it must be restored here.
    layer->setAlpha(1);
}

void DialogLayer::liftOut(SpArr& sparr, Sysinfo& info, std::function<void()> done) {
    plat::ContainerPtr layer = settle(sparr, info);
    if (!layer) return;
    // Held weakly by the callback, which still runs done if the layer has gone.
    std::weak_ptr<plat::Container> weak = layer;
    const double rest = *rest_;
    auto tw = info.root->juggler().tween(layer, kSeconds, "easeOutBack");
    tw->to(plat::TweenProp::Y, rest - kRise * info.t).to(plat::TweenProp::Alpha, 0);
    tw->onComplete([weak, rest, done = std::move(done)] {
        if (auto l = weak.lock()) {
            l->visible = false;
            l->y = rest;
        }
        if (done) done();
    });
}

void DialogLayer::fadeOut(SpArr& sparr, Sysinfo& info, std::function<void()> done) {
    plat::ContainerPtr layer = settle(sparr, info);
    if (!layer) return;
    std::weak_ptr<plat::Container> weak = layer;
    auto tw = info.root->juggler().tween(layer, kSeconds, "easeOutBack");
    tw->to(plat::TweenProp::Alpha, 0);
    tw->onComplete([weak, done = std::move(done)] {
        if (auto l = weak.lock()) {
            l->visible = false;
            l->setAlpha(1);
        }
        if (done) done();
    });
}

void ButtonHandlers::attach(Img& img, const std::string& button, std::function<void()> fn) {
    auto b = img.get<plat::Button>(button);
    if (!b) return;
    // The name is kept with the id so that clear removes these handlers and leaves others on the
    // same button.
    ids_.emplace_back(button, b->onTriggered(std::move(fn)));
}

void ButtonHandlers::clear(Img& img) {
    for (const auto& [name, id] : ids_) {
        if (auto b = img.get<plat::Button>(name)) b->removeTriggered(id);
    }
    ids_.clear();
}

void playEffect(Sysinfo& info, const std::string& path) {
    if (info.playSound) info.playSound(path);
}

void setInputLock(Sysinfo& info, bool locked) {
    if (info.gp) info.gp->GPdeal.moveboolean = locked;
}

bool inputLock(const Sysinfo& info) { return info.gp && info.gp->GPdeal.moveboolean; }

} // namespace kvr
