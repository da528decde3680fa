// Easings, tweens and the shared tween clock.
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Sets how far the Back curves leave the 0..1 range: easeInBack dips to about -0.1 near r = 0.42,
// and easeOutBack, its mirror image, peaks at about 1.1 near r = 0.58.
constexpr double kBack = 1.70158;
// A tween whose time is within this of its end is finished, so that 0.5 s at
// 60 frames a second takes exactly 30 frames despite rounding in the sum.
constexpr double kEndSlack = 1e-9;

double easeIn(double r) { return r * r * r; }
double easeOut(double r) {
    double inv = r - 1.0;
    return inv * inv * inv + 1;
}
double easeInBack(double r) { return r * r * ((kBack + 1.0) * r - kBack); }
double easeOutBack(double r) {
    double inv = r - 1.0;
    return inv * inv * ((kBack + 1.0) * inv + kBack) + 1.0;
}
// Squeezes one curve into each half of the time. The halves meet at 0.5 because each `out` passed
// here starts at 0. With the cubic pair, r = 0.25 gives 0.5 * 0.125 = 0.0625 and r = 0.75 gives
// 0.5 * 0.875 + 0.5 = 0.9375.
double joined(double (*in)(double), double (*out)(double), double r) {
    if (r < 0.5) return 0.5 * in(r * 2.0);
    return 0.5 * out(r * 2.0 - 1.0) + 0.5;
}

} // namespace

Easing easingFromName(const std::string& name) {
    if (name == "easeIn") return Easing::EaseIn;
    if (name == "easeOut") return Easing::EaseOut;
    if (name == "easeInOut") return Easing::EaseInOut;
    if (name == "easeInBack") return Easing::EaseInBack;
    if (name == "easeOutBack") return Easing::EaseOutBack;
    if (name == "easeInOutBack") return Easing::EaseInOutBack;
    // "linear" has no test of its own and lands here too. Matching is case-sensitive.
    return Easing::Linear;
}

double ease(Easing e, double r) {
    switch (e) {
    case Easing::Linear: return r;
    case Easing::EaseIn: return easeIn(r);
    case Easing::EaseOut: return easeOut(r);
    case Easing::EaseInOut: return joined(easeIn, easeOut, r);
    case Easing::EaseInBack: return easeInBack(r);
    case Easing::EaseOutBack: return easeOutBack(r);
    case Easing::EaseInOutBack: return joined(easeInBack, easeOutBack, r);
    }
    return r;
}

// ---- Tween ----

Tween::Tween(std::weak_ptr<DisplayObject> target, double seconds, Easing easing)
    : target_(std::move(target)), total_(std::isfinite(seconds) && seconds > 0 ? seconds : 0), easing_(easing) {}

// Scale is split so that each axis starts from its own current value: going linearly to 3 from
// scales 1 and 2, the halfway point is 2 and 2.5. The start of 0 is a placeholder until advance()
// reads the real one.
Tween& Tween::to(TweenProp prop, double value) {
    if (prop == TweenProp::Scale) {
        props_.push_back({TweenProp::ScaleX, 0, value, false});
        props_.push_back({TweenProp::ScaleY, 0, value, false});
    } else {
        props_.push_back({prop, 0, value, false});
    }
    return *this;
}

// A second call replaces the delay instead of adding to it.
Tween& Tween::delay(double seconds) {
    delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

double Tween::progress() const {
    // Tested first because a tween can finish within kEndSlack of its end, where the division
    // would still give slightly less than 1.
    if (finished_) return 1;
    double active = elapsed_ - delay_;
    if (active <= 0) return 0;
    if (total_ <= 0) return 1;
    return std::min(1.0, active / total_);
}

static double readProp(const DisplayObject& o, TweenProp p) {
    switch (p) {
    case TweenProp::X: return o.x;
    case TweenProp::Y: return o.y;
    case TweenProp::Alpha: return o.alpha();
    case TweenProp::ScaleX:
    case TweenProp::Scale: return o.scaleX;
    case TweenProp::ScaleY: return o.scaleY;
    case TweenProp::Rotation: return o.rotation;
    }
    return 0;
}

// With a Back easing `eased` can fall below 0 or exceed 1, so values may pass either end on the
// way. If a property was given twice, the later entry wins.
void Tween::apply(double eased) {
    auto t = target_.lock();
    if (!t) return;
    for (auto& p : props_) {
        double v = p.start + (p.end - p.start) * eased;
        switch (p.prop) {
        case TweenProp::X: t->x = v; break;
        case TweenProp::Y: t->y = v; break;
        case TweenProp::Alpha: t->setAlpha(v); break;
        case TweenProp::ScaleX: t->scaleX = v; break;
        case TweenProp::ScaleY: t->scaleY = v; break;
        case TweenProp::Scale: t->scaleX = t->scaleY = v; break;
        case TweenProp::Rotation: t->rotation = v; break;
        }
    }
}

bool Tween::advance(double dt) {
    if (finished_ || cancelled_) {
        releaseCallbacks();
        return true;
    }
    auto t = target_.lock();
    if (!t) {
        cancelled_ = true; // target gone: dropped without callbacks
        releaseCallbacks();
        return true;
    }
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    // Time beyond the delay counts at once: with a 0.2 s delay and 0.5 s length, a first step of
    // 0.3 s gives a ratio of 0.2.
    double active = elapsed_ - delay_;
    if (active <= 0) return false;
    // Starts are read on the first step past the delay, so changes made to the target while
    // waiting become part of the starting point.
    for (auto& p : props_) {
        if (!p.started) {
            p.start = readProp(*t, p.prop);
            p.started = true;
        }
    }
    double ratio = total_ <= 0 ? 1.0 : active / total_;
    if (ratio >= 1.0 || total_ - active <= kEndSlack) ratio = 1.0;
    apply(ease(easing_, ratio));
    // Set before the callbacks run, so they already see finished() as true and progress() as 1.
    if (ratio >= 1.0) finished_ = true;
    if (onUpdate_) {
        // A copy is called because the callback may cancel this tween, which clears onUpdate_
        // while it would still be running.
        auto fn = onUpdate_;
        fn();
    }
    // The update callback may have cancelled the tween, and then completion must not be reported.
    if (finished_ && !cancelled_ && onComplete_) {
        auto fn = onComplete_;
        fn();
    }
    if (finished_ || cancelled_) releaseCallbacks();
    return finished_ || cancelled_;
}

void Tween::releaseCallbacks() {
    // They never run again; what they hold (often this tween) goes now.
    onUpdate_ = nullptr;
    onComplete_ = nullptr;
}

// ---- Juggler ----

TweenPtr Juggler::tween(const DisplayPtr& target, double seconds, Easing easing) {
    // The tween holds its target only weakly. It is already registered when returned, and the
    // caller can still chain to() or onComplete() before the next pass.
    auto t = std::make_shared<Tween>(target, seconds, easing);
    add(t);
    return t;
}

TweenPtr Juggler::tween(const DisplayPtr& target, double seconds, const std::string& easing) {
    return tween(target, seconds, easingFromName(easing));
}

void Juggler::add(TweenPtr t) {
    if (!t || t->finished() || contains(t)) return;
    // The size before the push is the index the tween is about to take.
    slots_.emplace(t.get(), tweens_.size());
    tweens_.push_back(std::move(t));
}

bool Juggler::contains(const TweenPtr& t) const { return t && slots_.count(t.get()) != 0; }

std::size_t Juggler::size() const { return slots_.size(); }

// Leaves a null instead of erasing, so the indices in slots_ and in a running pass stay valid. The
// map entry goes first because its key is read from the slot.
void Juggler::drop(std::size_t slot) {
    slots_.erase(tweens_[slot].get());
    tweens_[slot] = nullptr;
}

// With ten slots, five nulls are left alone and a sixth triggers the squeeze.
void Juggler::compact() {
    // Only between passes, and only once the null slots are half the list,
    // so removing n tweens one by one costs O(n) in all.
    if (depth_ != 0 || (tweens_.size() - slots_.size()) * 2 <= tweens_.size()) return;
    std::erase(tweens_, nullptr);
    for (std::size_t i = 0; i < tweens_.size(); ++i) slots_[tweens_[i].get()] = i;
}

// Unlike clear(), this does not cancel: the tween keeps its elapsed time and callbacks, and adding
// it again resumes it.
void Juggler::remove(const TweenPtr& t) {
    if (!t) return;
    auto it = slots_.find(t.get());
    if (it == slots_.end()) return;
    drop(it->second);
    compact();
}

void Juggler::removeTweensOf(const DisplayObject* target) {
    for (std::size_t i = 0; i < tweens_.size(); ++i)
        if (tweens_[i] && tweens_[i]->target() == target) drop(i);
    // Compacting waits until the loop ends, since it shifts the slots being walked.
    compact();
}

void Juggler::advance(double dt) {
    struct Depth {
        Juggler& j;
        explicit Depth(Juggler& jj) : j(jj) { ++j.depth_; }
        ~Depth() {
            --j.depth_;
            j.compact();
        }
    } guard(*this);
    elapsed_ += dt;
    // Tweens added during this pass first advance next frame.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // This owning copy keeps the tween alive if its callback removes it, and stays valid if an
        // add() reallocates the list.
        TweenPtr t = tweens_[i];
        if (!t) continue;
        if (!t->advance(dt)) continue;
        // Removed and added again meanwhile, it sits in a later slot.
        auto it = slots_.find(t.get());
        if (it != slots_.end()) drop(it->second);
    }
}

void Juggler::clear() {
    std::vector<TweenPtr> old;
    // The list is emptied before anything is cancelled, so code set off by releasing callbacks
    // finds no old tweens here.
    old.swap(tweens_);
    slots_.clear();
    if (depth_ != 0) tweens_.assign(old.size(), nullptr); // the running pass keeps its length
    for (auto& t : old)
        if (t) t->cancel();
}

} // namespace plat
