// Roots, the frame step and touch routing.
#include "platform/engine.h"

#include <algorithm>

#include "platform/display_log.h"
#include "platform/services.h"

namespace plat {

// Drives each frame: polls run first, then queued touches, then every live root's frame listeners,
// then the jugglers. Touch input is only queued on arrival and handled inside the step. A press
// picks its target by hit test, and later phases go to that same target through weak references,
// wherever the point has moved. Drawing is separate and is skipped while the shared change counter
// stands still.
void displayLog(const std::string& line) { logLine(line); }

// ---- Renderer ----

namespace {

// Loads the whole file at the first step.
class WholePageLoad final : public PageLoad {
public:
    WholePageLoad(Renderer& r, std::string path) : r_(r), path_(std::move(path)) {}
    // Always reports completion, even when loading failed; a failed load shows up as an empty list
    // from bands(). The done_ flag prevents a second load.
    bool step() override {
        if (!done_) page_ = r_.loadPng(path_);
        done_ = true;
        return true;
    }
    std::vector<PageBand> bands() override {
        if (!page_) return {};
        return {{page_, 0}};
    }
    // An empty list means nothing is known about the pictures' pixels.
    std::vector<PictureLook> looks() const override { return {}; }

private:
    Renderer& r_;
    std::string path_;
    std::shared_ptr<TexturePage> page_;
    bool done_ = false;
};

} // namespace

// The regions are taken by value for the renderers that keep them.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::unique_ptr<PageLoad> Renderer::beginPng(const std::string& path, std::vector<Rect>, int, std::size_t) {
    // The load keeps a reference to this renderer, so it must not be stepped after the renderer is
    // gone.
    return std::make_unique<WholePageLoad>(*this, path);
}

// ---- Root ----

Root::Root(Rect viewport) : viewport_(viewport) { name = "root"; }

void Root::dispose() {
    frames_.clear();
    juggler_.clear();
    Container::dispose();
}

Root::~Root() = default;

// ---- Engine ----

Engine::Engine(std::unique_ptr<Renderer> renderer, double frameSeconds)
    : renderer_(std::move(renderer)), frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 60.0) {}

Engine::~Engine() {
    // Moved out first, so the engine's own list is already empty while the roots are disposed.
    auto roots = std::move(roots_);
    for (auto& r : roots) r->dispose();
}

RootPtr Engine::createRoot(Rect viewport) {
    auto r = std::make_shared<Root>(viewport);
    roots_.push_back(r);
    markDrawChanged();
    return r;
}

void Engine::disposeRoot(const RootPtr& root) {
    if (!root) return;
    auto it = std::find(roots_.begin(), roots_.end(), root);
    if (it != roots_.end()) roots_.erase(it);
    markDrawChanged();
    // Forget a touch held in this root, so its later phases find no target.
    if (touchRoot_.lock() == root) {
        touchTarget_.reset();
        touchRoot_.reset();
    }
    // A root that is not in the list is disposed too.
    root->dispose();
}

ListenerId Engine::addFramePoll(std::function<void()> fn) { return polls_.add(std::move(fn)); }
void Engine::removeFramePoll(ListenerId id) { polls_.remove(id); }

void Engine::touch(TouchPhase phase, double px, double py) {
    if (touchWatch_) touchWatch_(phase, px, py);
    pending_.push_back({phase, {px, py}});
}

DisplayObject* Engine::hitTest(double px, double py) const {
    // The last root is on top. (No reverse view: clang-tidy 14 cannot read libstdc++ 12's.)
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) { // NOLINT(modernize-loop-convert)
        const RootPtr& r = *it;
        if (r->disposed() || !r->visible) continue;
        const Rect& v = r->viewport();
        if (!v.contains(px, py)) continue;
        // Roots work in coordinates relative to their viewport: with the viewport at x = 100, an
        // output x of 130 becomes 30.
        Point g{px - v.x, py - v.y};
        if (DisplayObject* hit = r->hitTest(r->localMatrix().inverted().apply(g))) return hit;
    }
    return nullptr;
}

void Engine::deliverTouch(TouchPhase phase, Point p) {
    // A second press without a release first ends the old one at its last point, so the old target
    // is not left pressed.
    if (phase == TouchPhase::Began && touchActive()) deliverTouch(TouchPhase::Ended, lastTouch_);
    std::shared_ptr<DisplayObject> target;
    std::shared_ptr<Root> root;
    if (phase == TouchPhase::Began) {
        DisplayObject* hit = hitTest(p.x, p.y);
        if (!hit) return;
        target = hit->weak_from_this().lock();
        Root* r = hit->root();
        if (r) root = std::static_pointer_cast<Root>(r->shared_from_this());
        if (!target || !root) return;
        touchTarget_ = target;
        touchRoot_ = root;
    } else {
        target = touchTarget_.lock();
        root = touchRoot_.lock();
        // The target or root was destroyed during the touch, so the rest of it is dropped.
        if (!target || !root) {
            touchTarget_.reset();
            return;
        }
    }
    lastTouch_ = p;
    // Cleared before dispatch, so handlers of the release already see no touch in progress. The
    // local shared pointers keep both objects alive.
    if (phase == TouchPhase::Ended) {
        touchTarget_.reset();
        touchRoot_.reset();
    }
    if (target->disposed()) return;
    TouchEvent ev{phase, {p.x - root->viewport().x, p.y - root->viewport().y}, target.get()};
    target->dispatchTouch(ev);
}

void Engine::step() {
    ++frame_;
    polls_.dispatch();
    std::vector<PendingTouch> touches;
    // Swapped after the polls, so touches they queue are handled in this step, while touches
    // queued by handlers wait for the next.
    touches.swap(pending_);
    for (const auto& t : touches) deliverTouch(t.phase, t.p);
    // A copy, because listeners may create or dispose roots. New ones start with the next step,
    // and disposed ones are skipped.
    std::vector<RootPtr> roots = roots_;
    for (auto& r : roots)
        if (!r->disposed()) r->frames().dispatch();
    for (auto& r : roots)
        if (!r->disposed()) r->juggler().advance(frameSeconds_);
}

void Engine::draw() {
    if (drawn_ == drawChanges()) {
        ++framesSkipped_;
        return;
    }
    // Noted before drawing, so a change made during drawFrame causes another frame.
    drawn_ = drawChanges();
    ++framesDrawn_;
    renderer_->drawFrame(roots_);
}

bool Engine::screenshot(const std::string& pngPath) { return renderer_->screenshot(roots_, pngPath); }

// The result is never null; if rendering fails, it has no page and a zero size.
TexturePtr Engine::textTexture(const std::string& utf8, int px, std::uint32_t rgba) {
    auto tex = std::make_shared<Texture>();
    std::shared_ptr<TexturePage> page = renderer_->renderText(utf8, px, rgba);
    if (page) {
        tex->region = {0, 0, static_cast<double>(page->width()), static_cast<double>(page->height())};
        tex->page = std::move(page);
    } else {
        displayLog("text could not be drawn");
    }
    return tex;
}

} // namespace plat
