// Display tree: transforms, bounds, ordering, alpha, dispose.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/engine.h"

using namespace plat;

namespace {

constexpr double kPi = std::numbers::pi;

// Fills in only the region and the name, which is enough for sizes and hit tests: these tests
// never draw, so the texture needs no page and no renderer.
TexturePtr fakeTexture(const std::string& name, double w, double h) {
    auto t = std::make_shared<Texture>();
    t->region = {0, 0, w, h};
    t->name = name;
    return t;
}

// The tolerance absorbs rounding from rotations: cos(pi / 2) comes out near 6e-17 rather than 0,
// so exact equality could fail on turned pictures.
void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

} // namespace

TEST(DisplayTree, BoundsInParentFollowScaleRotationAndPivot) {
    struct Case {
        const char* what;
        double x, y, sx, sy, rot, px, py;
        Rect want;
    };
    // A 40 x 20 picture.
    const Case cases[] = {
        {"plain", 10, 5, 1, 1, 0, 0, 0, {10, 5, 40, 20}},
        {"scaled", 10, 5, 2, 0.5, 0, 0, 0, {10, 5, 80, 10}},
        {"quarter turn", 100, 0, 1, 1, kPi / 2, 0, 0, {80, 0, 20, 40}},
        {"half turn about centre", 50, 50, 1, 1, kPi, 20, 10, {30, 40, 40, 20}},
        {"mirrored", 50, 0, -1, 1, 0, 0, 0, {10, 0, 40, 20}},
        {"scaled about pivot", 50, 50, 2, 2, 0, 20, 10, {10, 30, 80, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture p(fakeTexture("p", 40, 20));
        p.x = c.x;
        p.y = c.y;
        p.scaleX = c.sx;
        p.scaleY = c.sy;
        p.rotation = c.rot;
        p.pivotX = c.px;
        p.pivotY = c.py;
        expectRect(p.boundsInParent(), c.want.x, c.want.y, c.want.width, c.want.height);
    }
}

TEST(DisplayTree, ScreenBoundsComposeParentsAndMapBack) {
    auto layer = std::make_shared<Container>();
    layer->x = 100;
    layer->y = 100;
    layer->setScale(2);
    auto inner = std::make_shared<Container>();
    inner->rotation = kPi / 2;
    layer->addChild(inner);
    auto pic = std::make_shared<Picture>(fakeTexture("p", 40, 20));
    pic->x = 10;
    inner->addChild(pic);
    // Rotated a quarter turn inside the layer: x 10..50 becomes y 10..50, width 20 to the left.
    expectRect(pic->boundsOnScreen(), 100 - 40, 120, 40, 80);
    // The layer's own position and scale are left out here: the turned picture spans x -20..0 and
    // y 10..50 in the layer's space. On screen the same box is doubled and shifted by 100, giving
    // 60..100 by 120..200.
    expectRect(layer->localBounds(), -20, 10, 20, 40);
    // 5,7 in the picture is 15,7 in inner, -7,15 in the layer after the turn, and 100 - 14, 100 +
    // 30 = 86,130 on screen; globalToLocal has to undo each step in reverse.
    Point g = pic->localToGlobal({5, 7});
    Point back = pic->globalToLocal(g);
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 7, 1e-9);
    // Hit testing goes through the same transforms.
    EXPECT_EQ(layer->hitTest(layer->globalToLocal({70, 150})), pic.get());
    // 70,90 becomes -15,-5 in the layer, above the picture's top edge at y 10, while 70,150
    // becomes -15,25 and falls inside it.
    EXPECT_EQ(layer->hitTest(layer->globalToLocal({70, 90})), nullptr);
}

TEST(DisplayTree, SizeAndCollapsedTransforms) {
    Picture p(fakeTexture("p", 40, 20));
    p.scaleX = 1.5;
    EXPECT_DOUBLE_EQ(p.width(), 60);
    p.setHeight(50);
    EXPECT_DOUBLE_EQ(p.scaleY, 2.5);
    EXPECT_DOUBLE_EQ(p.height(), 50);
    Container empty;
    expectRect(empty.localBounds(), 0, 0, 0, 0);
    empty.setWidth(10); // nothing to stretch: unchanged
    EXPECT_DOUBLE_EQ(empty.scaleX, 1);
    // A picture scaled to 0 is never hit and maps nowhere.
    auto c = std::make_shared<Container>();
    auto flat = std::make_shared<Picture>(fakeTexture("flat", 10, 10));
    flat->scaleX = 0;
    c->addChild(flat);
    // 0,5 lies exactly on the line the picture has collapsed to, so a plain bounds check could
    // count it as a hit. With scaleX 0 there is no inverse transform, which is why globalToLocal
    // answers NaN.
    EXPECT_EQ(c->hitTest({0, 5}), nullptr);
    EXPECT_TRUE(std::isnan(flat->globalToLocal({0, 0}).x));
}

// NaN makes both less-than and greater-than tests false, so a clamp written with those alone would
// let it through; it has to end up as 0.
TEST(DisplayTree, AlphaIsClamped) {
    const std::pair<double, double> cases[] = {{-0.5, 0}, {0, 0},   {0.3, 0.3},
                                               {1, 1},    {1.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (auto [in, want] : cases) {
        Quad q(1, 1, 0xFFFFFFFF);
        q.setAlpha(in);
        EXPECT_DOUBLE_EQ(q.alpha(), want) << in;
    }
}

TEST(DisplayTree, ChildrenKeepOrderAndParents) {
    auto a = std::make_shared<Container>();
    auto b = std::make_shared<Container>();
    auto p1 = std::make_shared<Quad>(1, 1, 0);
    auto p2 = std::make_shared<Quad>(1, 1, 0);
    auto p3 = std::make_shared<Quad>(1, 1, 0);
    p1->name = "p1";
    p2->name = "p2";
    p3->name = "p3";
    a->addChild(p1);
    a->addChild(p2);
    a->addChild(p3);
    a->addChild(p1); // re-adding moves it on top
    EXPECT_EQ(a->childAt(0), p2);
    EXPECT_EQ(a->childAt(2), p1);
    a->addChildAt(p1, 0);
    EXPECT_EQ(a->childAt(0), p1);
    EXPECT_EQ(a->childByName("p3"), p3);
    EXPECT_EQ(a->childIndex(p2.get()), 1u);
    b->addChild(p2); // moves to the other parent
    EXPECT_EQ(a->numChildren(), 2u);
    EXPECT_EQ(p2->parent(), b.get());
    p2->removeFromParent();
    EXPECT_EQ(p2->parent(), nullptr);
    EXPECT_EQ(b->numChildren(), 0u);
    // No cycles: a container cannot take its own ancestor.
    a->addChild(b);
    // b is already inside a, so both calls are refused without an error and change nothing.
    // Accepting either would make a loop of parents and of shared_ptr owners that never frees
    // itself.
    b->addChild(a);
    b->addChild(b);
    EXPECT_EQ(b->numChildren(), 0u);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(DisplayTree, PictureTextureSwapAndRelease) {
    Picture p(fakeTexture("big", 40, 20));
    EXPECT_EQ(p.textureName(), "big");
    p.setTexture(fakeTexture("small", 10, 8));
    expectRect(p.localBounds(), 0, 0, 10, 8);
    auto tex = p.texture();
    p.releaseTexture();
    EXPECT_EQ(p.textureName(), "");
    expectRect(p.localBounds(), 0, 0, 10, 8); // keeps its size
    EXPECT_EQ(tex.use_count(), 1);            // only our copy is left
}

TEST(DisplayTree, DisposeReleasesEverythingButLeavesObjectsValid) {
    auto root = std::make_shared<Root>(Rect{0, 0, 100, 100});
    auto layer = std::make_shared<Container>();
    auto pic = std::make_shared<Picture>(fakeTexture("p", 10, 10));
    auto button = std::make_shared<Button>();
    root->addChild(layer);
    layer->addChild(pic);
    layer->addChild(button);
    int calls = 0;
    pic->onTouch([&](TouchEvent&) { ++calls; });
    button->onTriggered([&] { ++calls; });
    root->frames().add([&] { ++calls; });
    // A running tween, a frame handler, a touch handler and a trigger are all set up before
    // dispose, so the later checks for 0 show that something was really cleared.
    root->juggler().tween(pic, 1.0)->to(TweenProp::X, 10);
    root->dispose();
    EXPECT_TRUE(layer->disposed());
    EXPECT_TRUE(pic->disposed());
    EXPECT_EQ(pic->texture(), nullptr);
    EXPECT_FALSE(pic->hasTouchHandlers());
    EXPECT_EQ(button->triggeredCount(), 0u);
    EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_EQ(root->numChildren(), 0u);
    EXPECT_EQ(root->frames().size(), 0u);
    EXPECT_EQ(root->juggler().size(), 0u);
    EXPECT_EQ(layer->hitTest({5, 5}), nullptr);
    root->frames().dispatch();
    EXPECT_EQ(calls, 0);
}

TEST(DisplayTree, ShownOnScreenNeedsEveryParentVisible) {
    auto a = std::make_shared<Container>();
    auto b = std::make_shared<Container>();
    auto q = std::make_shared<Quad>(1, 1, 0);
    a->addChild(b);
    b->addChild(q);
    EXPECT_TRUE(q->shownOnScreen());
    a->visible = false;
    EXPECT_FALSE(q->shownOnScreen());
    a->visible = true;
    // a is visible again by now, so only the disposal can make b count as not shown.
    b->dispose();
    EXPECT_FALSE(b->shownOnScreen());
}

TEST(DisplayTree, ButtonSkinHoldsItsLook) {
    auto button = std::make_shared<Button>();
    auto plate = std::make_shared<Quad>(100, 40, 0x808080FF);
    button->skin()->addChild(plate);
    EXPECT_EQ(button->numChildren(), 1u);
    // The look is added to the skin and not to the button, so the button keeps one child and takes
    // its bounds from the plate two levels down.
    EXPECT_EQ(button->childAt(0), button->skin());
    expectRect(button->localBounds(), 0, 0, 100, 40);
    button->setEnabled(false);
    EXPECT_FALSE(button->enabled());
    EXPECT_LT(button->skin()->brightness, 1);
    button->setEnabled(true);
    EXPECT_DOUBLE_EQ(button->skin()->brightness, 1);
}
