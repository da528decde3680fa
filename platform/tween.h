#pragma once
// Tweens on a shared clock counted in seconds, advanced once per frame.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display.h"

namespace plat {

enum class Easing { Linear, EaseIn, EaseOut, EaseInOut, EaseInBack, EaseOutBack, EaseInOutBack };
// "linear", "easeIn", "easeOut", "easeInOut", "easeInBack", "easeOutBack", "easeInOutBack";
// an unknown name is linear.
Easing easingFromName(const std::string& name);
double ease(Easing e, double ratio);

enum class TweenProp { X, Y, Alpha, ScaleX, ScaleY, Scale, Rotation };

class Tween {
public:
    Tween(std::weak_ptr<DisplayObject> target, double seconds, Easing easing);
    Tween& to(TweenProp prop, double value);
    Tween& delay(double seconds);
    Tween& onUpdate(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);

    // Advances by dt seconds; returns true once finished (completion called).
    bool advance(double dt);
    bool finished() const { return finished_; }
    double progress() const; // 0..1 of the time, before easing
    DisplayObject* target() const { return target_.lock().get(); }
    void cancel() { // no callback runs after this; they are released
        cancelled_ = true;
        releaseCallbacks();
    }
    bool cancelled() const { return cancelled_; }

private:
    struct Prop {
        TweenProp prop;
        double start = 0, end = 0;
        bool started = false;
    };
    void apply(double eased);
    void releaseCallbacks();
    std::weak_ptr<DisplayObject> target_;
    double total_, elapsed_ = 0, delay_ = 0;
    Easing easing_;
    std::vector<Prop> props_;
    std::function<void()> onUpdate_, onComplete_;
    bool finished_ = false, cancelled_ = false;
};
using TweenPtr = std::shared_ptr<Tween>;

// The shared clock. Tweens whose target has gone are dropped silently.
class Juggler {
public:
    TweenPtr tween(const DisplayPtr& target, double seconds, Easing easing = Easing::Linear);
    TweenPtr tween(const DisplayPtr& target, double seconds, const std::string& easing);
    void add(TweenPtr t);
    void remove(const TweenPtr& t);
    void removeTweensOf(const DisplayObject* target);
    void advance(double dt);
    void clear();             // cancels every tween it drops
    std::size_t size() const; // tweens still running
    bool contains(const TweenPtr& t) const;
    double elapsed() const { return elapsed_; }

private:
    void drop(std::size_t slot);
    void compact();
    // Running tweens in the order added; removed ones leave null slots that
    // are squeezed out once they are many, never while advancing.
    std::vector<TweenPtr> tweens_;
    std::unordered_map<const Tween*, std::size_t> slots_; // tween to its slot
    double elapsed_ = 0;
    int depth_ = 0;
};

} // namespace plat
