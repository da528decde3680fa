/*
 * Drives a display engine frame by frame and turns object names into things a test can read or
 * touch. Names are resolved by find; when nothing matches, the readers give a neutral value and
 * tap gives false. The input methods all end in touch, which hands one phase to the engine and
 * then steps so that it is delivered. The owning constructor keeps the engine and root in this
 * object, while the other only points at an engine that must outlive it.
 */
#include "tests/support/scene_harness.h"

#include <stdexcept>

#include "platform/renderers.h"

namespace kvr::test {

SceneHarness::SceneHarness(int width, int height, double frameSeconds) {
    auto renderer = plat::makeHeadlessRenderer(width, height);
    if (!renderer) throw std::runtime_error("no headless renderer");
    owned_ = std::make_unique<plat::Engine>(std::move(renderer), frameSeconds);
    engine_ = owned_.get();
    root_ = engine_->createRoot({0, 0, static_cast<double>(width), static_cast<double>(height)});
}

SceneHarness::SceneHarness(plat::Engine& engine) : engine_(&engine) {}

SceneHarness::~SceneHarness() {
    root_.reset();
    owned_.reset();
}

plat::RootPtr SceneHarness::root() const {
    if (root_) return root_;
    const auto& roots = engine_->roots();
    return roots.empty() ? nullptr : roots.front();
}

void SceneHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->step();
}

bool SceneHarness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // A frame runs before the first check, so even a condition that already holds costs one
        // frame. With maxFrames at 0, done() is not asked and the result is false.
        engine_->step();
        if (done()) return true;
    }
    return false;
}

plat::DisplayObject* SceneHarness::findUnder(const plat::DisplayObject& under, const std::string& name) {
    auto* c = dynamic_cast<const plat::Container*>(&under);
    if (!c) return nullptr;
    for (const auto& child : c->children()) {
        // A child is tested before its own subtree, and that subtree before the next sibling, so
        // the first match in this order wins. The object passed in is not tested itself.
        if (child->name == name) return child.get();
        if (auto* hit = findUnder(*child, name)) return hit;
    }
    return nullptr;
}

plat::DisplayObject* SceneHarness::find(const std::string& name) const {
    if (lookup_)
        if (auto* o = lookup_(name)) return o;
    for (const auto& r : engine_->roots()) {
        if (r->name == name) return r.get();
        if (auto* o = findUnder(*r, name)) return o;
    }
    return nullptr;
}

std::string SceneHarness::textureName(const std::string& name) const {
    auto* p = dynamic_cast<plat::Picture*>(find(name));
    return p ? p->textureName() : std::string();
}

bool SceneHarness::shown(const std::string& name) const {
    auto* o = find(name);
    return o && o->shownOnScreen();
}

double SceneHarness::alpha(const std::string& name) const {
    auto* o = find(name);
    return o ? o->alpha() : 0;
}

double SceneHarness::shownAlpha(const std::string& name) const {
    double a = 1;
    auto* o = find(name);
    if (!o) return 0;
    // The object's own factor is included: 0.5 inside a parent at 0.5 gives 0.25.
    for (const plat::DisplayObject* p = o; p; p = p->parent()) a *= p->alpha();
    return a;
}

plat::Rect SceneHarness::screenBounds(const plat::DisplayObject& obj) {
    plat::Rect b = obj.boundsOnScreen();
    if (plat::Root* r = obj.root()) {
        // The viewport's offset is added to reach output pixels, the space touches are given in.
        // An object outside any root gets no shift.
        b.x += r->viewport().x;
        b.y += r->viewport().y;
    }
    return b;
}

plat::Rect SceneHarness::bounds(const std::string& name) const {
    auto* o = find(name);
    return o ? screenBounds(*o) : plat::Rect{};
}

void SceneHarness::touch(plat::TouchPhase phase, double px, double py, int framesAfter) {
    engine_->touch(phase, px, py);
    // The phase is delivered at the next frame, so one is run even when framesAfter is 0.
    step(framesAfter < 1 ? 1 : framesAfter);
}

void SceneHarness::tapAt(double px, double py, int framesBetween, int framesAfter) {
    touch(plat::TouchPhase::Began, px, py, framesBetween);
    touch(plat::TouchPhase::Ended, px, py, framesAfter);
}

bool SceneHarness::tapObject(const plat::DisplayObject& obj, int framesBetween, int framesAfter) {
    plat::Rect b = screenBounds(obj);
    tapAt(b.x + b.width / 2, b.y + b.height / 2, framesBetween, framesAfter);
    return true;
}

bool SceneHarness::tap(const std::string& name, int framesBetween, int framesAfter) {
    auto* o = find(name);
    if (!o) return false;
    return tapObject(*o, framesBetween, framesAfter);
}

void SceneHarness::drag(plat::Point from, plat::Point to, int moves, int framesAfter) {
    touch(plat::TouchPhase::Began, from.x, from.y, 1);
    if (moves < 1) moves = 1;
    for (int i = 1; i <= moves; ++i) {
        // The last move lands on the target: from x 0 to 100, four moves go to 25, 50, 75 and 100.
        double f = static_cast<double>(i) / moves;
        touch(plat::TouchPhase::Moved, from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 1);
    }
    touch(plat::TouchPhase::Ended, to.x, to.y, framesAfter);
}

} // namespace kvr::test
