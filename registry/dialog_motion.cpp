#include "registry/dialog_motion.h"

#include "platform/engine.h"

namespace kvr {

namespace {
constexpr double seconds = 0.5;
constexpr double rise = 100; // base units

// Taken once, at the layer's first move, while it still rests where
// construction put it; every move after that is measured from it, so a
// dialog opened again while it moves still comes to rest in its place.
double restingY(SpArr& sparr, const std::string& layer, const plat::Container& l) {
    return sparr.places.try_emplace(layer, l.y).first->second;
}
} // namespace

void dialogIn(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> shown, bool sound) {
    plat::ContainerPtr l = sparr.get(layer);
    if (!l || !info.root) return;
    if (sound && info.playSound) info.playSound(dialogSound);
    auto& juggler = info.root->juggler();
    const double place = restingY(sparr, layer, *l);
    juggler.removeTweensOf(l.get());
    l->y = place - rise * info.t;
    l->setAlpha(0);
    l->visible = true;
    auto tw = juggler.tween(l, seconds, "easeInOutBack");
    tw->to(plat::TweenProp::Y, place).to(plat::TweenProp::Alpha, 1);
    if (shown) tw->onComplete(std::move(shown));
}

void dialogOut(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> hidden, bool sound) {
    plat::ContainerPtr l = sparr.get(layer);
    if (!l || !info.root) return;
    if (sound && info.playSound) info.playSound(dialogSound);
    auto& juggler = info.root->juggler();
    const double place = restingY(sparr, layer, *l);
    juggler.removeTweensOf(l.get());
    auto tw = juggler.tween(l, seconds, "easeOutBack");
    tw->to(plat::TweenProp::Y, place - rise * info.t).to(plat::TweenProp::Alpha, 0);
    plat::Container* raw = l.get();
    tw->onComplete([raw, place, hidden = std::move(hidden)] {
        raw->visible = false;
        raw->y = place;
        if (hidden) hidden();
    });
}

void dialogFadeOut(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> hidden, bool sound) {
    plat::ContainerPtr l = sparr.get(layer);
    if (!l || !info.root) return;
    if (sound && info.playSound) info.playSound(dialogSound);
    auto& juggler = info.root->juggler();
    const double place = restingY(sparr, layer, *l);
    juggler.removeTweensOf(l.get());
    auto tw = juggler.tween(l, seconds, "easeOutBack");
    tw->to(plat::TweenProp::Alpha, 0);
    plat::Container* raw = l.get();
    tw->onComplete([raw, place, hidden = std::move(hidden)] {
        raw->visible = false;
        raw->setAlpha(1);
        raw->y = place; // a fade begun during a drop-in
        if (hidden) hidden();
    });
}

} // namespace kvr
