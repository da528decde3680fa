// Idle frames: a frame in which nothing drawn changed is not drawn, and every
// change to what is drawn brings the next frame back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/value.h"

using namespace plat;

namespace {

// Counts the frames the engine hands over for drawing.
class CountingRenderer final : public Renderer {
public:
    // The count lives with the caller because the engine owns the renderer; the int must outlive
    // it.
    explicit CountingRenderer(int* frames) : frames_(frames) {}
    std::shared_ptr<TexturePage> loadPng(const std::string&) override { return nullptr; }
    std::shared_ptr<TexturePage> renderText(const std::string&, int px, std::uint32_t) override {
        // The size depends on the pixel size alone: "hello" at 12 gives a 36 by 12 page. A real
        // page is returned, not null, so the text case below has a texture to show.
        return std::make_shared<Page>(px * 3, px);
    }
    int outputWidth() const override { return 100; }
    int outputHeight() const override { return 100; }
    // Counts the call and draws nothing, so a frame the engine skips leaves the number as it was.
    void drawFrame(const std::vector<RootPtr>&) override { ++*frames_; }
    bool screenshot(const std::vector<RootPtr>&, const std::string&) override { return false; }

private:
    struct Page final : TexturePage {
        Page(int w, int h) : w_(w), h_(h) {}
        int width() const override { return w_; }
        int height() const override { return h_; }
        int w_, h_;
    };
    int* frames_;
};

// Member order matters: the renderer inside the engine keeps the address of drawn, and the root
// comes from the engine, so each must be built after what it uses. A Scene has to stay where it
// was built for that address to hold.
struct Scene {
    int drawn = 0;
    Engine engine{std::make_unique<CountingRenderer>(&drawn)};
    RootPtr root = engine.createRoot({0, 0, 100, 100});
    ContainerPtr layer = std::make_shared<Container>();
    PicturePtr pic = std::make_shared<Picture>();
    QuadPtr quad = std::make_shared<Quad>(10, 10, 0xFF0000FF);
    std::shared_ptr<Button> button = std::make_shared<Button>();
    // Both textures have the same 8 by 8 region and no page, so swapping one for the other leaves
    // the picture's size alone.
    TexturePtr texA = std::make_shared<Texture>(Texture{nullptr, {0, 0, 8, 8}, "a"});
    TexturePtr texB = std::make_shared<Texture>(Texture{nullptr, {0, 0, 8, 8}, "b"});

    // The child order, picture 0, quad 1, button 2, is relied on below: re-adding the quad at 1
    // keeps the order, while re-adding the picture moves it from the bottom to the top.
    Scene() {
        pic->setTexture(texA);
        layer->addChild(pic);
        layer->addChild(quad);
        layer->addChild(button);
        root->addChild(layer);
    }
    // Steps and draws one frame; true when it was drawn.
    bool frame() {
        const int before = drawn;
        // Tweens and frame handlers move things during the step, so it must come before the draw
        // for their changes to show in this same frame.
        engine.step();
        engine.draw();
        return drawn != before;
    }
};

// One row of the table: a label for failure messages and the change to make to a scene at rest.
struct Change {
    const char* what;
    std::function<void(Scene&)> apply;
};

} // namespace

TEST(IdleFrames, NothingChangedDrawsNothing) {
    Scene s;
    EXPECT_TRUE(s.frame()); // the first frame is always drawn
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.frame()) << i;
    EXPECT_EQ(s.engine.framesDrawn(), 1u);
    EXPECT_EQ(s.engine.framesSkipped(), 5u);
    // Writing the value a field already holds changes nothing drawn.
    s.pic->x = s.pic->x;
    s.pic->visible = true;
    s.quad->color = 0xFF0000FF;
    s.pic->setAlpha(1);
    s.pic->setTexture(s.texA);
    s.layer->addChildAt(s.quad, 1); // already there: moved, so drawn again
    // This frame also uses up the change, so the writes below start from an idle scene.
    EXPECT_TRUE(s.frame());
    s.pic->visible = true;
    s.pic->setAlpha(5); // clamped to the 1 it already is
    EXPECT_FALSE(s.frame());
    // A world that asks for a full frame (window uncovered) gets one.
    s.engine.invalidate();
    EXPECT_TRUE(s.frame());
    // The request is good for one frame; the next is idle again.
    EXPECT_FALSE(s.frame());
}

TEST(IdleFrames, EveryChangeToWhatIsDrawnIsDrawn) {
    const std::vector<Change> changes = {
        {"x", [](Scene& s) { s.pic->x = 5; }},
        {"y +=", [](Scene& s) { s.pic->y += 2; }},
        {"x -=", [](Scene& s) { s.layer->x -= 1; }},
        {"x ++", [](Scene& s) { s.quad->x++; }},
        {"y *= on a moved object",
         [](Scene& s) {
             s.pic->y = 3;
             s.frame();
             s.pic->y *= 2;
         }},
        {"scaleX", [](Scene& s) { s.pic->scaleX = 2; }},
        {"scaleY", [](Scene& s) { s.pic->scaleY = 0.5; }},
        {"setScale", [](Scene& s) { s.layer->setScale(3); }},
        {"setWidth", [](Scene& s) { s.pic->setWidth(40); }},
        {"setHeight", [](Scene& s) { s.pic->setHeight(40); }},
        {"rotation", [](Scene& s) { s.pic->rotation = 0.5; }},
        {"pivotX", [](Scene& s) { s.pic->pivotX = 4; }},
        {"pivotY", [](Scene& s) { s.pic->pivotY = 4; }},
        {"visible", [](Scene& s) { s.quad->visible = false; }},
        {"alpha", [](Scene& s) { s.layer->setAlpha(0.5); }},
        {"blend", [](Scene& s) { s.pic->blend = BlendMode::Add; }},
        {"brightness", [](Scene& s) { s.layer->brightness = 0.5; }},
        {"texture", [](Scene& s) { s.pic->setTexture(s.texB); }},
        {"texture released", [](Scene& s) { s.pic->releaseTexture(); }},
        {"smoothing", [](Scene& s) { s.pic->smoothing = false; }},
        {"quad colour", [](Scene& s) { s.quad->color = 0x00FF00FF; }},
        {"quad width", [](Scene& s) { s.quad->quadWidth = 20; }},
        {"quad height", [](Scene& s) { s.quad->quadHeight += 1; }},
        {"child added", [](Scene& s) { s.layer->addChild(std::make_shared<Container>()); }},
        {"child added at", [](Scene& s) { s.layer->addChildAt(std::make_shared<Container>(), 0); }},
        {"child moved to the top", [](Scene& s) { s.layer->addChild(s.pic); }},
        {"child removed", [](Scene& s) { s.layer->removeChild(s.quad); }},
        {"removed from parent", [](Scene& s) { s.pic->removeFromParent(); }},
        {"children removed", [](Scene& s) { s.layer->removeChildren(); }},
        {"disposed", [](Scene& s) { s.quad->dispose(); }},
        {"layer disposed", [](Scene& s) { s.layer->dispose(); }},
        {"root created",
         [](Scene& s) {
             s.engine.createRoot({0, 0, 10, 10});
         }},
        {"root disposed", [](Scene& s) { s.engine.disposeRoot(s.root); }},
        {"button disabled", [](Scene& s) { s.button->setEnabled(false); }},
        {"button pressed",
         [](Scene& s) {
             s.button->skin()->addChild(std::make_shared<Quad>(20, 20, 0xFFFFFFFF));
             s.frame();
             s.engine.touch(TouchPhase::Began, 5, 5);
         }},
        {"tween step", [](Scene& s) { s.root->juggler().tween(s.pic, 1.0)->to(TweenProp::Alpha, 0); }},
        {"tween rotation", [](Scene& s) { s.root->juggler().tween(s.pic, 1.0)->to(TweenProp::Rotation, 1); }},
        {"tween scale", [](Scene& s) { s.root->juggler().tween(s.quad, 1.0)->to(TweenProp::Scale, 2); }},
        {"text texture", [](Scene& s) { s.pic->setTexture(s.engine.textTexture("hello", 12)); }},
        {"frame handler moves", [](Scene& s) { s.root->frames().add([p = s.pic.get()] { p->x += 1; }); }},
    };
    for (const Change& c : changes) {
        Scene s;
        s.frame();
        ASSERT_FALSE(s.frame()) << c.what;
        c.apply(s);
        EXPECT_TRUE(s.frame()) << c.what;
    }
}

TEST(IdleFrames, RunningTweenDrawsEveryFrameAndStopsWhenItEnds) {
    Scene s;
    s.frame();
    // The length is given in engine frames, so the tween ends on the third step whatever the frame
    // rate.
    s.root->juggler().tween(s.pic, 3 * s.engine.frameSeconds())->to(TweenProp::X, 30);
    EXPECT_TRUE(s.frame());
    EXPECT_TRUE(s.frame());
    EXPECT_TRUE(s.frame());
    // Compared exactly: the last step has to land on the target itself, with no rounding left
    // over.
    EXPECT_EQ(s.pic->x, 30);
    EXPECT_FALSE(s.frame());
    // A tween only waiting out its delay changes nothing yet.
    s.root->juggler().tween(s.pic, 1.0)->to(TweenProp::Y, 5).delay(1.0);
    EXPECT_FALSE(s.frame());
}

// The drawn fields still read and write like the plain values game code uses.
TEST(IdleFrames, DrawnFieldsBehaveLikePlainValues) {
    Scene s;
    DisplayObject& o = *s.pic;
    // Worked through: 4, then 6, 5, 10 and finally 2.
    o.x = 4;
    o.x += 2;
    o.x -= 1;
    o.x *= 2;
    o.x /= 5;
    EXPECT_DOUBLE_EQ(o.x, 2);
    double d = o.x;
    EXPECT_EQ(d, 2.0);
    // The postfix form gives the old 2 and leaves 3; the prefix form below brings it back to 2 and
    // gives the new value.
    EXPECT_EQ(o.x++, 2.0);
    EXPECT_EQ(--o.x, 2.0);
    // Runs right to left, so the result of assigning one field must itself be assignable to
    // another.
    o.scaleX = o.scaleY = -3;
    EXPECT_EQ(std::abs(o.scaleX), 3.0);
    // The 8 wide texture at scale -3 is 24 wide: a flip does not make the width negative.
    EXPECT_EQ(o.width(), 24.0);
    o.visible = !o.visible;
    EXPECT_FALSE(o.visible);
    if (o.visible) ADD_FAILURE();
    // The conditional operator needs one common type for the field and the plain double. Nothing
    // has written this field, so it is still 0.
    EXPECT_EQ(true ? o.y : 1.0, 0.0);
    Point p{o.x, o.y};
    EXPECT_EQ(p.x, 2.0);
    o.blend = BlendMode::Add;
    EXPECT_TRUE(o.blend == BlendMode::Add);
    // Reads and writes the field in one statement: 0xFF0000FF loses its low byte and becomes
    // 0xFF000000.
    s.quad->color = s.quad->color & 0xFFFFFF00u;
    EXPECT_EQ(s.quad->color, 0xFF000000u);
    // Each field must reach Value as its own kind, a number or a boolean. The second is false
    // because visible was flipped above.
    Value v = o.x, b = o.visible;
    EXPECT_TRUE(v.isNumber());
    EXPECT_EQ(v.number(), 2.0);
    EXPECT_FALSE(b.boolean());
}

// drift() leaves what the separate writes leave, and counts a change (the
// next frame drawn) exactly when one of them would have.
TEST(IdleFrames, DriftIsTheFieldWritesItStandsFor) {
    struct Case {
        const char* what;
        double alpha, dx, dy, grow, fade;
    } cases[] = {
        {"moves and fades", 1, 0.5, -0.25, 0.01, 0.1},
        {"only fades", 0.5, 0, 0, 0, 0.2},
        {"fades below nothing", 0.1, 1, 1, 0, 0.3},
        {"already faded out", 0, 0, 0, 0, 0.3},
        {"brightens past full", 1, 0, 0, 0, -0.5},
        {"still", 0.4, 0, 0, 0, 0},
        {"only grows", 1, 0, 0, 0.5, 0},
    };
    for (const Case& c : cases) {
        Scene a, b;
        for (Scene* s : {&a, &b}) {
            s->pic->x = 3;
            s->pic->y = 4;
            s->pic->setScale(2);
            s->pic->setAlpha(c.alpha);
            s->frame();
        }
        const std::uint64_t beforeA = drawChanges();
        a.pic->x += c.dx;
        a.pic->y += c.dy;
        a.pic->scaleX += c.grow;
        a.pic->scaleY += c.grow;
        a.pic->setAlpha(a.pic->alpha() - c.fade);
        const bool changedA = drawChanges() != beforeA;
        const std::uint64_t beforeB = drawChanges();
        b.pic->drift(c.dx, c.dy, c.grow, c.fade);
        EXPECT_EQ(drawChanges() != beforeB, changedA) << c.what;
        EXPECT_EQ(b.pic->x, a.pic->x) << c.what;
        EXPECT_EQ(b.pic->y, a.pic->y) << c.what;
        EXPECT_EQ(b.pic->scaleX, a.pic->scaleX) << c.what;
        EXPECT_EQ(b.pic->scaleY, a.pic->scaleY) << c.what;
        EXPECT_EQ(b.pic->alpha(), a.pic->alpha()) << c.what;
        EXPECT_EQ(b.frame(), changedA) << c.what;
    }
}
