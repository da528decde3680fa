#pragma once
// The display tree: containers (layers), pictures, solid quads and buttons.
// Children draw in the order they were added. Objects are shared_ptr-owned by
// their parent; the game's maps (layers, controls) hold shared_ptrs too.
// Handlers must capture weak_ptr or raw pointers to objects, never shared_ptr
// to the object they are registered on (dispose() clears handlers anyway).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

// 2D affine transform: [a c tx; b d ty].
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix then(const Matrix& outer) const; // this first, then outer
    Matrix inverted() const;
};

enum class BlendMode { Normal, Add };

// A backend texture page (GPU texture in the SDL backend, a pixel buffer headless).
class TexturePage {
public:
    virtual ~TexturePage() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

// What a picture's pixels are like, found while its page loads; lets the
// renderer copy opaque pictures without blending and fill one-colour ones.
struct PictureLook {
    bool known = false;
    bool opaque = false;      // every pixel's alpha is 255
    bool solidAlpha = false;  // every pixel's alpha is 0 or 255
    bool uniform = false;     // every pixel is `colour`
    std::uint32_t colour = 0; // 0xRRGGBBAA
};

// A region of a page, as handed out by an atlas or made from text. Releasing a
// Texture never frees the page it points into.
struct Texture {
    std::shared_ptr<TexturePage> page;
    Rect region;              // in page pixels
    std::string name;         // atlas name, or "" for made textures
    bool placeholder = false; // stands in for a name the atlas lacks
    PictureLook look;
    double width() const { return region.width; }
    double height() const { return region.height; }
};
using TexturePtr = std::shared_ptr<const Texture>;

enum class TouchPhase { Began, Moved, Ended };

struct TouchEvent {
    TouchPhase phase;
    Point global;                          // in root (viewport) coordinates
    class DisplayObject* target = nullptr; // topmost touchable object hit
    bool stopped = false;                  // set by a handler to stop bubbling
    Point localTo(const DisplayObject& obj) const;
};

using ListenerId = std::uint64_t;

// Counts changes to anything drawn (fields, textures, children, roots). The
// engine skips drawing a frame when the count is the one it drew last.
inline std::uint64_t gDrawChanges = 1;
inline void markDrawChanged() { ++gDrawChanges; }
inline std::uint64_t drawChanges() { return gDrawChanges; }

// A drawn field: reads like the plain value, and writing a different value
// (assignment, compound assignment, ++/--) counts a change.
template <class T> class DrawField {
public:
    using value_type = T;
    constexpr explicit DrawField(T v = T{}) : v_(v) {}
    DrawField(const DrawField& o) : v_(o.v_) {}
    DrawField& operator=(const DrawField& o) { return set(o.v_); }
    DrawField& operator=(T v) { return set(v); }
    operator T() const { return v_; }
    T get() const { return v_; }
    template <class U> DrawField& operator+=(U d) { return set(static_cast<T>(v_ + d)); }
    template <class U> DrawField& operator-=(U d) { return set(static_cast<T>(v_ - d)); }
    template <class U> DrawField& operator*=(U d) { return set(static_cast<T>(v_ * d)); }
    template <class U> DrawField& operator/=(U d) { return set(static_cast<T>(v_ / d)); }
    template <class U> DrawField& operator|=(U d) { return set(static_cast<T>(v_ | d)); }
    template <class U> DrawField& operator&=(U d) { return set(static_cast<T>(v_ & d)); }
    DrawField& operator++() { return set(static_cast<T>(v_ + 1)); }
    DrawField& operator--() { return set(static_cast<T>(v_ - 1)); }
    T operator++(int) {
        T old = v_;
        set(static_cast<T>(v_ + 1));
        return old;
    }
    T operator--(int) {
        T old = v_;
        set(static_cast<T>(v_ - 1));
        return old;
    }

private:
    friend class DisplayObject; // drift() writes several fields and counts them once
    DrawField& set(T v) {
        if (!(v == v_)) { // NaN counts as a change every time
            v_ = v;
            markDrawChanged();
        }
        return *this;
    }
    T v_;
};

class Container;
class Root;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    std::string name;
    // Drawn fields: writing one marks the frame for drawing.
    DrawField<double> x{0}, y{0};
    DrawField<double> scaleX{1}, scaleY{1};
    DrawField<double> rotation{0}; // radians, about the object's origin (pivot)
    DrawField<double> pivotX{0}, pivotY{0};
    DrawField<bool> visible{true};
    bool touchable = true;
    DrawField<BlendMode> blend{BlendMode::Normal}; // Add also applies to everything inside
    DrawField<double> brightness{1};               // colour multiplier down the tree (dimmed looks)

    double alpha() const { return alpha_; }
    void setAlpha(double a) { // clamped to [0, 1]
        if (!(a > 0)) a = 0;  // NaN too
        if (a > 1) a = 1;
        if (a != alpha_) markDrawChanged();
        alpha_ = a;
    }
    void setScale(double s) { scaleX = scaleY = s; }
    // One frame of a straight flight: x += dx, y += dy, both scales += grow,
    // setAlpha(alpha() - fade), counted as one change when any value changed.
    void drift(double dx, double dy, double grow, double fade) {
        const double nx = x.v_ + dx, ny = y.v_ + dy;
        const double sx = scaleX.v_ + grow, sy = scaleY.v_ + grow;
        double a = alpha_ - fade;
        if (!(a > 0)) a = 0; // NaN too
        if (a > 1) a = 1;
        const bool changed = !(nx == x.v_) || !(ny == y.v_) || !(sx == scaleX.v_) || !(sy == scaleY.v_) || a != alpha_;
        x.v_ = nx;
        y.v_ = ny;
        scaleX.v_ = sx;
        scaleY.v_ = sy;
        alpha_ = a;
        if (changed) markDrawChanged();
    }

    // Size of the object's own content before its transform (pictures: texture size).
    virtual Rect localBounds() const = 0;
    // Unscaled-by-parent size: localBounds scaled by this object's scale.
    double width() const;
    double height() const;
    void setWidth(double w);  // changes scaleX
    void setHeight(double h); // changes scaleY

    Matrix localMatrix() const;
    Matrix globalMatrix() const; // up to and including the root's own transform
    Rect boundsInParent() const;
    // In the root's viewport coordinates (add the viewport's origin for output pixels).
    Rect boundsOnScreen() const;
    Point globalToLocal(Point p) const;
    Point localToGlobal(Point p) const;

    Container* parent() const { return parent_; }
    Root* root() const; // nullptr while not attached
    void removeFromParent();

    // Touch handlers; they bubble from the target to its parents. Handlers
    // removed during a dispatch do not run; ones added wait for the next touch.
    ListenerId onTouch(std::function<void(TouchEvent&)> fn);
    void removeTouch(ListenerId id);
    bool hasTouchHandlers() const { return !touchHandlers_.empty(); }
    void dispatchTouch(TouchEvent& ev);

    // Releases textures, drops every handler, disposes children. The object
    // stays valid (shared_ptr owners may still hold it) but shows nothing.
    virtual void dispose();
    bool disposed() const { return disposed_; }

    // Hit test in local coordinates: the topmost touchable visible object.
    virtual DisplayObject* hitTest(Point local);

    // Bounds of the content after the transform m (local space to m's space).
    virtual Rect boundsUnder(const Matrix& m) const;

    // Effective visibility: this object and every parent visible, not disposed.
    bool shownOnScreen() const;

protected:
    friend class Container;
    // Called for each object on the bubbling path before its handlers.
    virtual void touched(TouchEvent&) {}
    Container* parent_ = nullptr;
    bool disposed_ = false;

private:
    double alpha_ = 1;
    struct TouchHandler {
        ListenerId id;
        std::function<void(TouchEvent&)> fn;
    };
    std::vector<TouchHandler> touchHandlers_;
};
using DisplayPtr = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
public:
    void addChild(DisplayPtr child); // on top; re-adding moves it to the top
    void addChildAt(DisplayPtr child, std::size_t index);
    void removeChild(const DisplayPtr& child);
    void removeChildAt(std::size_t index); // past the end: nothing
    void removeChildren();
    // Every child `which` picks, in one pass over the children.
    template <class Which> void removeChildrenIf(Which which) {
        const std::size_t before = children_.size();
        std::erase_if(children_, [&](const DisplayPtr& c) {
            if (!which(static_cast<const DisplayObject&>(*c))) return false;
            c->parent_ = nullptr;
            return true;
        });
        if (children_.size() != before) markDrawChanged();
    }
    std::size_t numChildren() const { return children_.size(); }
    const DisplayPtr& childAt(std::size_t i) const { return children_.at(i); }
    DisplayPtr childByName(const std::string& n) const;
    std::size_t childIndex(const DisplayObject* child) const; // npos when absent
    const std::vector<DisplayPtr>& children() const { return children_; }

    Rect localBounds() const override; // union of the children's bounds
    Rect boundsUnder(const Matrix& m) const override;
    DisplayObject* hitTest(Point local) override;
    void dispose() override;
    ~Container() override;

private:
    std::vector<DisplayPtr> children_;
};
using ContainerPtr = std::shared_ptr<Container>;

class Picture : public DisplayObject {
public:
    explicit Picture(TexturePtr tex = nullptr);
    const TexturePtr& texture() const { return texture_; }
    const std::string& textureName() const; // "" when released
    void setTexture(TexturePtr tex);
    void releaseTexture();
    DrawField<bool> smoothing{true}; // false: nearest-neighbour
    Rect localBounds() const override;
    void dispose() override;

private:
    TexturePtr texture_;
    double w_ = 0, h_ = 0; // kept when the texture is released
};
using PicturePtr = std::shared_ptr<Picture>;

class Quad : public DisplayObject {
public:
    Quad(double w, double h, std::uint32_t rgba);
    DrawField<std::uint32_t> color; // 0xRRGGBBAA
    DrawField<double> quadWidth, quadHeight;
    Rect localBounds() const override { return {0, 0, quadWidth, quadHeight}; }
};
using QuadPtr = std::shared_ptr<Quad>;

// A pressable button. Its look is the skin container (plate, face, label
// pictures added by the caller). A press that begins and ends on the button
// reports "triggered"; a disabled button reports nothing.
class Button : public Container {
public:
    Button();
    ContainerPtr skin() const { return skin_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool pressed() const { return pressed_; }
    ListenerId onTriggered(std::function<void()> fn);
    void removeTriggered(ListenerId id);
    void removeAllTriggered();
    std::size_t triggeredCount() const { return triggered_.size(); }
    void dispose() override;

protected:
    void touched(TouchEvent& ev) override;

private:
    void updateLook();
    ContainerPtr skin_;
    bool enabled_ = true;
    bool pressed_ = false;  // a press is held and lies over the button
    bool tracking_ = false; // a press began on the button and has not ended
    struct Handler {
        ListenerId id;
        std::function<void()> fn;
    };
    std::vector<Handler> triggered_;
};
using ButtonPtr = std::shared_ptr<Button>;

ListenerId nextListenerId();

} // namespace plat
