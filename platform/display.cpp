// Display tree: transforms, bounds, hit testing, touch bubbling, buttons.
#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine.h"

namespace plat {

namespace {

// Pressed buttons shrink a little about their centre; disabled ones are dimmed.
constexpr double kPressedScale = 0.9;
constexpr double kDisabledBrightness = 0.5;

// An empty rectangle still counts: one of zero size at (5, 5) stretches the result to reach that
// point.
Rect unite(const Rect& a, const Rect& b) {
    double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    double x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Gives the upright box around the four moved corners. A 10 by 20 rectangle at the origin, turned
// by 90 degrees, becomes x -20, y 0, width 20, height 10.
Rect transformRect(const Rect& r, const Matrix& m) {
    Point p[4] = {m.apply({r.x, r.y}), m.apply({r.right(), r.y}), m.apply({r.x, r.bottom()}),
                  m.apply({r.right(), r.bottom()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// textureName() returns a reference, so its fallback must be a string that outlives the call.
const std::string kNoName;

} // namespace

// One counter serves touch and button handlers alike. It is raised before it is returned, so the
// first id is 1.
ListenerId nextListenerId() {
    static ListenerId next = 0;
    return ++next;
}

// ---- Matrix ----

Matrix Matrix::then(const Matrix& o) const {
    // The order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, while the reverse
    // order gives 26.
    Matrix r;
    r.a = o.a * a + o.c * b;
    r.b = o.b * a + o.d * b;
    r.c = o.a * c + o.c * d;
    r.d = o.b * c + o.d * d;
    r.tx = o.a * tx + o.c * ty + o.tx;
    r.ty = o.b * tx + o.d * ty + o.ty;
    return r;
}

Matrix Matrix::inverted() const {
    // The determinant is the area scale. It is 0 when either scale of an object is 0, and dividing
    // by it would be meaningless.
    double det = a * d - b * c;
    Matrix r;
    if (det == 0 || !std::isfinite(det)) {
        // Nothing maps back from a collapsed transform; every point misses.
        double nan = std::numeric_limits<double>::quiet_NaN();
        r.a = r.b = r.c = r.d = r.tx = r.ty = nan;
        return r;
    }
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The translation is undone in the inverse's own scale. With a = d = 2 and tx = 10, det is 4
    // and the new tx is -5, so x = 16 maps back to 8 - 5 = 3.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Point TouchEvent::localTo(const DisplayObject& obj) const { return obj.globalToLocal(global); }

// ---- DisplayObject ----

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

// The absolute value keeps the size positive for a mirrored object with a negative scale.
double DisplayObject::width() const { return localBounds().width * std::abs(scaleX); }
double DisplayObject::height() const { return localBounds().height * std::abs(scaleY); }

void DisplayObject::setWidth(double w) {
    double lw = localBounds().width;
    // Content 50 wide set to 100 gets scaleX 2. Content without width is left alone, since no
    // scale could give it one. A positive w also removes any mirroring.
    if (lw > 0) scaleX = w / lw;
}

void DisplayObject::setHeight(double h) {
    double lh = localBounds().height;
    if (lh > 0) scaleY = h / lh;
}

Matrix DisplayObject::localMatrix() const {
    Matrix m;
    double cs = 1, sn = 0;
    if (rotation != 0) {
        cs = std::cos(rotation);
        sn = std::sin(rotation);
    }
    m.a = cs * scaleX;
    m.b = sn * scaleX;
    m.c = -sn * scaleY;
    m.d = cs * scaleY;
    // Chosen so that the pivot lands on (x, y) whatever the scale and rotation. With x = 100,
    // scaleX = 2, pivotX = 10 and no rotation, tx is 80, and local 10 maps to 80 + 20 = 100.
    m.tx = x - (m.a * pivotX + m.c * pivotY);
    m.ty = y - (m.b * pivotX + m.d * pivotY);
    return m;
}

Matrix DisplayObject::globalMatrix() const {
    Matrix m = localMatrix();
    // Goes outwards from the object, so each parent's transform is applied after those below it.
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.then(p->localMatrix());
    return m;
}

Rect DisplayObject::boundsUnder(const Matrix& m) const { return transformRect(localBounds(), m); }
Rect DisplayObject::boundsInParent() const { return boundsUnder(localMatrix()); }
Rect DisplayObject::boundsOnScreen() const { return boundsUnder(globalMatrix()); }
Point DisplayObject::globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }
Point DisplayObject::localToGlobal(Point p) const { return globalMatrix().apply(p); }

// Alpha and attachment play no part: a detached object with visible parents also gives true.
bool DisplayObject::shownOnScreen() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible || o->disposed_) return false;
    return true;
}

Root* DisplayObject::root() const {
    const DisplayObject* top = this;
    while (top->parent_) top = top->parent_;
    // Gives null when the topmost object is a plain container or the object itself, not a Root.
    return dynamic_cast<Root*>(const_cast<DisplayObject*>(top));
}

void DisplayObject::removeFromParent() {
    if (parent_) parent_->removeChildAt(parent_->childIndex(this));
}

ListenerId DisplayObject::onTouch(std::function<void(TouchEvent&)> fn) {
    // An empty function still gets an id, but nothing is stored; removing that id later does
    // nothing.
    ListenerId id = nextListenerId();
    if (fn) touchHandlers_.push_back({id, std::move(fn)});
    return id;
}

void DisplayObject::removeTouch(ListenerId id) {
    std::erase_if(touchHandlers_, [id](const TouchHandler& h) { return h.id == id; });
}

void DisplayObject::dispatchTouch(TouchEvent& ev) {
    if (!ev.target) ev.target = this;
    // The path is fixed when dispatch starts; keep every object on it alive.
    std::vector<DisplayObject*> path;
    std::vector<std::shared_ptr<DisplayObject>> keep;
    for (DisplayObject* o = this; o; o = o->parent_) {
        path.push_back(o);
        if (auto sp = o->weak_from_this().lock()) keep.push_back(std::move(sp));
    }
    for (DisplayObject* o : path) {
        o->touched(ev);
        if (ev.stopped) break;
        // Ids are copied first because a handler may add or remove handlers and so invalidate
        // iterators. Each id is looked up again just before its call.
        std::vector<ListenerId> ids;
        ids.reserve(o->touchHandlers_.size());
        for (const auto& h : o->touchHandlers_) ids.push_back(h.id);
        for (ListenerId id : ids) {
            auto it = std::find_if(o->touchHandlers_.begin(), o->touchHandlers_.end(),
                                   [id](const TouchHandler& h) { return h.id == id; });
            if (it == o->touchHandlers_.end()) continue; // removed meanwhile
            // The copy keeps the function alive if it removes itself while running.
            auto fn = it->fn;
            fn(ev);
        }
        // Checked after the object's whole handler list, so stopping a touch holds back the
        // parents but not the other handlers on the same object.
        if (ev.stopped) break;
    }
}

void DisplayObject::dispose() {
    touchHandlers_.clear();
    // Repeated calls count one draw change, not several.
    if (!disposed_) markDrawChanged();
    disposed_ = true;
}

DisplayObject* DisplayObject::hitTest(Point local) {
    if (!visible || !touchable || disposed_) return nullptr;
    return localBounds().contains(local.x, local.y) ? this : nullptr;
}

// ---- Container ----

Container::~Container() {
    // Children may be held elsewhere and outlive the container, so their raw parent pointers must
    // be cleared.
    for (auto& c : children_)
        if (c) c->parent_ = nullptr;
}

void Container::addChild(DisplayPtr child) {
    if (!child) return;
    // The largest index is clamped to the end of the list by addChildAt.
    addChildAt(std::move(child), static_cast<std::size_t>(-1));
}

void Container::addChildAt(DisplayPtr child, std::size_t index) {
    if (!child || child.get() == this) return;
    // Never make a cycle: an ancestor cannot become a child.
    for (const DisplayObject* p = parent_; p; p = p->parent_)
        if (p == child.get()) return;
    // A child already here is taken out first, so the index refers to the shortened list. Moving A
    // to index 2 in A, B, C leaves B, C and then gives B, C, A.
    if (child->parent_ == this) {
        auto it = std::find(children_.begin(), children_.end(), child);
        if (it != children_.end()) children_.erase(it);
    } else if (child->parent_) {
        child->parent_->removeChild(child);
    }
    // Clamped after the removal above, because the list may have just become shorter.
    index = std::min(index, children_.size());
    // The raw pointer is taken before the move empties child.
    DisplayObject* added = child.get();
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    added->parent_ = this;
    markDrawChanged();
}

void Container::removeChild(const DisplayPtr& child) {
    if (child && child->parent_ == this) removeChildAt(childIndex(child.get()));
}

void Container::removeChildAt(std::size_t index) {
    // This also absorbs the not-found value of childIndex, which is the largest size_t.
    if (index >= children_.size()) return;
    DisplayPtr keep = children_[index]; // the child may be the only owner's reference
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    keep->parent_ = nullptr;
    markDrawChanged();
}

void Container::removeChildren() {
    std::vector<DisplayPtr> old;
    // The list is emptied before any child is released, so code run by a child's destructor finds
    // no half-cleared list.
    old.swap(children_);
    for (auto& c : old) c->parent_ = nullptr;
    if (!old.empty()) markDrawChanged();
}

DisplayPtr Container::childByName(const std::string& n) const {
    for (const auto& c : children_)
        if (c->name == n) return c;
    return nullptr;
}

std::size_t Container::childIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    return static_cast<std::size_t>(-1);
}

Rect Container::boundsUnder(const Matrix& m) const {
    if (children_.empty()) {
        // An empty container shrinks to its origin as a point, which still takes part in its
        // parent's union.
        Point o = m.apply({0, 0});
        return {o.x, o.y, 0, 0};
    }
    Rect r;
    bool first = true;
    for (const auto& c : children_) {
        // The full transform is passed down to each child's content instead of boxing the children
        // first and transforming that box. This keeps the bounds of rotated groups tighter.
        Rect b = c->boundsUnder(c->localMatrix().then(m));
        r = first ? b : unite(r, b);
        first = false;
    }
    return r;
}

Rect Container::localBounds() const { return boundsUnder(Matrix{}); }

DisplayObject* Container::hitTest(Point local) {
    if (!visible || !touchable || disposed_) return nullptr;
    // Walks from the last child to the first, because later children are drawn on top. The
    // container never returns itself, so a touch between its children misses it.
    for (std::size_t i = children_.size(); i-- > 0;) {
        DisplayObject* c = children_[i].get();
        if (!c->visible || !c->touchable) continue;
        // Children test in their own space. A child with zero scale gets a NaN point, which fails
        // the comparisons in contains().
        Point p = c->localMatrix().inverted().apply(local);
        if (DisplayObject* hit = c->hitTest(p)) return hit;
    }
    return nullptr;
}

void Container::dispose() {
    std::vector<DisplayPtr> old;
    // Detached before disposal, so the children see no parent and this container already looks
    // empty while they are disposed.
    old.swap(children_);
    for (auto& c : old) {
        c->parent_ = nullptr;
        c->dispose();
    }
    DisplayObject::dispose();
}

// ---- Picture ----

Picture::Picture(TexturePtr tex) { setTexture(std::move(tex)); }

const std::string& Picture::textureName() const { return texture_ ? texture_->name : kNoName; }

void Picture::setTexture(TexturePtr tex) {
    // Must compare before the move below replaces the old texture.
    if (tex != texture_) markDrawChanged();
    texture_ = std::move(tex);
    // A null texture leaves the last size in place, so the bounds and layout do not jump.
    if (texture_) {
        w_ = texture_->width();
        h_ = texture_->height();
    }
}

void Picture::releaseTexture() {
    if (texture_) markDrawChanged();
    texture_.reset();
}

Rect Picture::localBounds() const { return {0, 0, w_, h_}; }

void Picture::dispose() {
    releaseTexture();
    DisplayObject::dispose();
}

// ---- Quad ----

Quad::Quad(double w, double h, std::uint32_t rgba) : color(rgba), quadWidth(w), quadHeight(h) {}

// ---- Button ----

Button::Button() : skin_(std::make_shared<Container>()) {
    skin_->name = "skin";
    addChild(skin_);
}

void Button::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Forgets a press in progress, so enabling the button again before the release does not make
    // that release trigger it.
    if (!e) tracking_ = pressed_ = false;
    updateLook();
}

ListenerId Button::onTriggered(std::function<void()> fn) {
    ListenerId id = nextListenerId();
    if (fn) triggered_.push_back({id, std::move(fn)});
    return id;
}

void Button::removeTriggered(ListenerId id) {
    std::erase_if(triggered_, [id](const Handler& h) { return h.id == id; });
}

void Button::removeAllTriggered() { triggered_.clear(); }

void Button::updateLook() {
    skin_->brightness = enabled_ ? 1.0 : kDisabledBrightness;
    if (pressed_) {
        // Shrink about the centre of the skin's own (unscaled) content.
        skin_->scaleX = skin_->scaleY = 1;
        skin_->x = skin_->y = 0;
        Rect b = skin_->localBounds();
        // The centre stays fixed: for content from 0 to 100, cx is 50 and x becomes 5, so at scale
        // 0.9 it spans 5 to 95.
        double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
        skin_->scaleX = skin_->scaleY = kPressedScale;
        skin_->x = cx * (1 - kPressedScale);
        skin_->y = cy * (1 - kPressedScale);
    } else {
        skin_->scaleX = skin_->scaleY = 1;
        skin_->x = skin_->y = 0;
    }
}

void Button::touched(TouchEvent& ev) {
    if (disposed_) return;
    if (!enabled_) {
        tracking_ = pressed_ = false;
        return;
    }
    // The unpressed skin's area in the button's space (the skin sits at the
    // button's origin unless pressed), so the shrunken look does not matter.
    Point local = ev.localTo(*this);
    // localBounds() ignores the skin's own scale and position, so the test area stays the same
    // while the button is pressed.
    auto over = [&] { return skin_->localBounds().contains(local.x, local.y); };
    switch (ev.phase) {
    case TouchPhase::Began:
        tracking_ = true;
        pressed_ = true;
        updateLook();
        break;
    case TouchPhase::Moved:
        if (!tracking_) return;
        // Sliding off releases the look and sliding back presses it again, while tracking_ stays
        // set until the touch ends.
        if (over() != pressed_) {
            pressed_ = !pressed_;
            updateLook();
        }
        break;
    case TouchPhase::Ended: {
        if (!tracking_) return;
        // The state and look are settled before any handler runs, so a handler sees an unpressed
        // button.
        tracking_ = pressed_ = false;
        updateLook();
        if (!over()) return;
        std::vector<ListenerId> ids;
        for (const auto& h : triggered_) ids.push_back(h.id);
        // Holds the button alive while its handlers run, since one of them may drop the last
        // outside reference.
        auto self = weak_from_this().lock();
        for (ListenerId id : ids) {
            // A handler that disposes or disables the button stops the remaining ones.
            if (disposed_ || !enabled_) break;
            auto it = std::find_if(triggered_.begin(), triggered_.end(), [id](const Handler& h) { return h.id == id; });
            if (it == triggered_.end()) continue;
            auto fn = it->fn;
            fn();
        }
        break;
    }
    }
}

void Button::dispose() {
    // Handlers go first, before the base call disposes the skin along with the other children.
    triggered_.clear();
    tracking_ = pressed_ = false;
    Container::dispose();
}

} // namespace plat
