/*
 * Tests SysBuild2::ImgAdd, which creates a picture or button, scales and places it, adds it to a
 * layer from sparr and registers it in img. Each position is either a number in base units or a
 * word with an optional offset, and both are multiplied by t, the screen width over 360 on these
 * screens. The word tables are run at several values of t, and the later tests cover stretching,
 * smoothing, button parts, reused names and missing layers or pictures. Results are looked up by
 * name in img.
 */
#include <gtest/gtest.h>

#include "screens/img_add.h"
#include "screens/sys_build2.h"
#include "screens_fixture.h"

namespace kvr::test {
namespace {

// The number after a word is in base units. After "center" it is added: 195 - 120 * 1.5 = 15.
// After "right" or "bottom" it is an inset from the far edge: 390 - 58 * 1.5 = 303, so a negative
// one pushes the picture outwards, as in 885 + 28 * 1.5 = 927.
struct PlaceCase {
    const char* word;
    double across; // pixels, for a 100 x 50 picture at t = 1.5 on 540 x 960
    double down;
};

// Width 150 and height 75 once scaled; the screen is 540 x 960.
const PlaceCase kPlaces[] = {
    {"center", 195, 442.5},
    {"center-120", 15, 262.5},
    {"center60", 285, 532.5},
    {"left", 0, 0}, // "left" means nothing down
    {"top", 0, 0},  // "top" means nothing across
    {"right", 390, 0},
    {"right58", 303, 0},
    {"right 12", 372, 0},
    {"right-10", 405, 0}, // out past the edge
    {"bottom", 0, 885},
    {"bottom-28", 0, 927},
    {"bottom10", 0, 870},
    {"centre", 0, 0}, // unknown words stay at 0
    {"centerfoo", 0, 0},
    {"", 0, 0},
};

TEST(ImgAdd, PlacesByEveryWordOnBothAxes) {
    ScreenWorld w(540, 960);
    w.layer("L");
    SysBuild2 b;
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.word);
        // The word goes to one axis and 0 to the other, so each axis is checked alone. Names
        // repeat in every round; img then returns the newest picture, which is the one to check.
        b.ImgAdd(w.sparr, w.img, w.info, "a", "pic100x50", "L", c.word, 0);
        b.ImgAdd(w.sparr, w.img, w.info, "d", "pic100x50", "L", 0, c.word);
        EXPECT_DOUBLE_EQ(w.img["a"]->x, c.across);
        EXPECT_DOUBLE_EQ(w.img["d"]->y, c.down);
    }
}

// The same words at t = 1.99 and 2: edge 0 is the near edge, 1 centred, 2 the far edge.
struct WordRule {
    const char* word;
    int acrossEdge;
    // Signed in the direction of the axis, not as written in the word: "right58" moves left and is
    // -58, "bottom-28" moves down and is +28.
    double acrossUnits;
    int downEdge;
    double downUnits;
};
const WordRule kRules[] = {
    {"center", 1, 0, 1, 0},     {"center-120", 1, -120, 1, -120},
    {"center60", 1, 60, 1, 60}, {"left", 0, 0, 0, 0},
    {"top", 0, 0, 0, 0},        {"right", 2, 0, 0, 0},
    {"right58", 2, -58, 0, 0},  {"right 12", 2, -12, 0, 0},
    {"bottom", 0, 0, 2, 0},     {"bottom-28", 0, 0, 2, 28},
    {"bottom10", 0, 0, 2, -10}, {"nonsense", 0, 0, 0, 0},
};

TEST(ImgAdd, PlacementWordsScaleWithT) {
    // These two values lie on either side of the point where smoothing switches off; placement has
    // to follow the same formula on both.
    for (double t : {1.99, 2.0}) {
        ScreenWorld w(360 * t, 640 * t);
        w.layer("L");
        SysBuild2 b;
        const double pw = 100 * t, ph = 50 * t;
        auto expected = [&](int edge, double units, double extent, double size) {
            // For "right58" at t = 2 across: 720 - 200 = 520, less 58 * 2, gives 404. Edge 0
            // ignores the units, which are 0 in each such row.
            const double base = edge == 0 ? 0 : edge == 1 ? (extent - size) / 2 : extent - size;
            return edge == 0 ? 0 : base + units * t;
        };
        for (const WordRule& r : kRules) {
            SCOPED_TRACE(std::string(r.word) + " at t " + std::to_string(t));
            b.ImgAdd(w.sparr, w.img, w.info, "p", "pic100x50", "L", r.word, r.word);
            // A tolerance is needed because 1.99 has no exact binary form, and another order of
            // multiplication may round differently.
            EXPECT_NEAR(w.img["p"]->x, expected(r.acrossEdge, r.acrossUnits, 360 * t, pw), 1e-9);
            EXPECT_NEAR(w.img["p"]->y, expected(r.downEdge, r.downUnits, 640 * t, ph), 1e-9);
        }
        b.ImgAdd(w.sparr, w.img, w.info, "n", "pic100x50", "L", 7, 9);
        EXPECT_NEAR(w.img["n"]->x, 7 * t, 1e-9);
        EXPECT_NEAR(w.img["n"]->y, 9 * t, 1e-9);
    }
}

TEST(ImgAdd, PlacesByBaseUnitsAndScalesByT) {
    ScreenWorld w(540, 960);
    w.layer("L");
    SysBuild2 b;
    // The last two arguments stretch the picture on top of t: 2 * 1.5 = 3 across and 0.5 * 1.5 =
    // 0.75 down. They leave a numeric position alone, so 12 still becomes 18.
    b.ImgAdd(w.sparr, w.img, w.info, "p", "pic100x50", "L", 12, -4.5, "", "", 2, 0.5);
    plat::DisplayObject* p = w.img["p"];
    EXPECT_DOUBLE_EQ(p->x, 18);
    EXPECT_DOUBLE_EQ(p->y, -6.75);
    EXPECT_DOUBLE_EQ(p->scaleX, 3);
    EXPECT_DOUBLE_EQ(p->scaleY, 0.75);
    // Words place by the stretched size.
    b.ImgAdd(w.sparr, w.img, w.info, "q", "pic100x50", "L", "right", "bottom", "", "", 2, 0.5);
    EXPECT_DOUBLE_EQ(w.img["q"]->x, 540 - 300);
    EXPECT_DOUBLE_EQ(w.img["q"]->y, 960 - 37.5);
}

TEST(ImgAdd, StretchedBackdropOverhangsEquallyOnEverySide) {
    ScreenWorld w(360, 640);
    w.layer("L");
    SysBuild2 b;
    // At t = 1 the picture becomes 1000 x 500. Across, it starts at -320 and sticks out 320 on the
    // right as well. Down, 500 is less than 640, so the same formula gives +70, a gap above and
    // below, not an overhang.
    b.ImgAdd(w.sparr, w.img, w.info, "bg1", "pic100x50", "L", "center", "center", "", "", 10, 10);
    plat::DisplayObject* bg = w.img["bg1"];
    EXPECT_DOUBLE_EQ(bg->x, -(1000 - 360) / 2.0);
    EXPECT_DOUBLE_EQ(bg->y, -(500 - 640) / 2.0);
    EXPECT_DOUBLE_EQ(bg->x + bg->width() - 360, -bg->x);
}

// Smoothing is on below t = 2 and off from exactly 2. A button has no single texture, so the flag
// must be set on each of its skin pictures.
TEST(ImgAdd, SamplesNearestNeighbourFromTTwo) {
    for (double t : {1.99, 2.0}) {
        ScreenWorld w(360 * t, 640 * t);
        w.layer("L");
        SysBuild2 b;
        b.ImgAdd(w.sparr, w.img, w.info, "p", "pic100x50", "L");
        b.ImgAdd(w.sparr, w.img, w.info, "b", "button001", "L", 0, 0, "button100", "button012");
        const bool smooth = t < 2;
        SCOPED_TRACE(t);
        for (const char* n : {"p", "bbuttonup", "bbuttondown", "bbuttonmiddle"}) {
            EXPECT_EQ(w.img.get<plat::Picture>(n)->smoothing, smooth) << n;
        }
    }
}

TEST(ImgAdd, ButtonRegistersItsSkinParts) {
    ScreenWorld w(720, 1280);
    w.layer("L");
    SysBuild2 b;
    // The pictures are passed as up, down, middle, while the skin stacks them down, up, middle.
    // The up picture therefore covers the down one, and the middle one lies over both.
    b.ImgAdd(w.sparr, w.img, w.info, "ok", "button001", "L", "right", 10, "button100", "button012");
    auto button = w.img.get<plat::Button>("ok");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->enabled());
    EXPECT_TRUE(button->visible);
    // The skin container has an entry of its own, the button's name plus "button", and its parts
    // add "up", "down" or "middle" to that.
    EXPECT_EQ(w.img["okbutton"], button->skin().get());
    const auto& skin = button->skin()->children();
    ASSERT_EQ(skin.size(), 3u);
    EXPECT_EQ(skin[0].get(), w.img["okbuttondown"]);
    EXPECT_EQ(skin[1].get(), w.img["okbuttonup"]);
    EXPECT_EQ(skin[2].get(), w.img["okbuttonmiddle"]);
    EXPECT_EQ(shows(w.img, "okbuttondown"), "button100");
    EXPECT_EQ(shows(w.img, "okbuttonup"), "button001");
    EXPECT_EQ(shows(w.img, "okbuttonmiddle"), "button012");
    // The button as a whole is scaled; its parts are not.
    EXPECT_DOUBLE_EQ(button->scaleX, 2);
    EXPECT_DOUBLE_EQ(w.img["okbuttonup"]->scaleX, 1);
    // 112 is the width after scaling, 56 * 2, so "right" works for a button as it does for a
    // picture.
    EXPECT_DOUBLE_EQ(button->x, 720 - 112);
    EXPECT_DOUBLE_EQ(button->y, 20);

    // Without a middle picture neither the entry nor the child is made, so code that looks up
    // "buttonmiddle" has to allow for its absence.
    b.ImgAdd(w.sparr, w.img, w.info, "two", "button001", "L", 0, 0, "button100");
    EXPECT_TRUE(w.img.has("twobuttonup"));
    EXPECT_TRUE(w.img.has("twobuttondown"));
    EXPECT_FALSE(w.img.has("twobuttonmiddle"));
    EXPECT_EQ(w.img.get<plat::Button>("two")->skin()->numChildren(), 2u);
}

TEST(ImgAdd, AddsOnTopAndDuplicateNameOnlyReplacesTheEntry) {
    ScreenWorld w;
    plat::Container& L = w.layer("L");
    SysBuild2 b;
    b.ImgAdd(w.sparr, w.img, w.info, "x", "pic100x50", "L");
    // This raw pointer stays valid after the name is reused, because the layer still owns the
    // first picture. That picture stays visible but can no longer be found by name.
    plat::DisplayObject* first = w.img["x"];
    b.ImgAdd(w.sparr, w.img, w.info, "y", "item000", "L");
    b.ImgAdd(w.sparr, w.img, w.info, "x", "item000", "L", 5, 5);
    ASSERT_EQ(L.numChildren(), 3u);
    EXPECT_EQ(L.childAt(0).get(), first);
    EXPECT_TRUE(first->visible);
    EXPECT_EQ(L.childAt(2).get(), w.img["x"]);
    EXPECT_NE(w.img["x"], first);
    EXPECT_EQ(shows(w.img, "x"), "item000");
}

TEST(ImgAdd, MissingLayerOrPictureDoesNotCrash) {
    ScreenWorld w;
    SysBuild2 b;
    // With no such layer the picture is still created and registered, but has no parent and so is
    // not drawn.
    b.ImgAdd(w.sparr, w.img, w.info, "lost", "pic100x50", "nolayer", "center", "center");
    ASSERT_TRUE(w.img.has("lost"));
    EXPECT_EQ(w.img["lost"]->parent(), nullptr);
    w.layer("L");
    // An unknown picture gets a placeholder texture that keeps the requested name and has a fixed
    // size, so "right" can still be worked out.
    b.ImgAdd(w.sparr, w.img, w.info, "ghost", "no-such-picture", "L", "right", 0);
    EXPECT_EQ(shows(w.img, "ghost"), "no-such-picture");
    EXPECT_DOUBLE_EQ(w.img["ghost"]->x, 360 - plat::TextureAtlas::kPlaceholderSize);
}

TEST(ImgAdd, SetPictureSwapsTheTextureWithoutMoving) {
    ScreenWorld w;
    w.layer("L");
    SysBuild2 b;
    b.ImgAdd(w.sparr, w.img, w.info, "p", "pic100x50", "L", "right", "bottom");
    const double x = w.img["p"]->x, y = w.img["p"]->y;
    // The place was worked out once, from the first picture's size. Swapping does not repeat that,
    // so a picture of another size would no longer end flush with the right and bottom edges.
    setPicture(w.info, w.img.get<plat::Picture>("p").get(), "item000");
    EXPECT_EQ(shows(w.img, "p"), "item000");
    EXPECT_DOUBLE_EQ(w.img["p"]->x, x);
    EXPECT_DOUBLE_EQ(w.img["p"]->y, y);
}

} // namespace
} // namespace kvr::test
