/*
 * Checks how a number becomes a row of glyph pictures and how that row is shown. layoutNumber does
 * the calculation: from value, length, overlap, style and scale it picks the glyph, picture name,
 * visibility and x of each place. The SysFigure calls apply such a layout to display objects:
 * building creates the row and can register it by name, pointing writes a new value into the
 * existing glyphs, and removing takes the row out again. Pointing at or removing a name that was
 * never built does nothing.
 */
#include "state/number_label.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "state/sys_figure.h"

using kvr::layoutNumber;

namespace {

// Glyph pictures 10 px wide, the decimal point 4 px.
double width(const std::string& picture) { return picture.rfind("text%d", 0) == 0 ? 4 : 10; }

// An unset len is the abbreviating mode with four places; a set len gives that many digits. glyphs
// lists the hidden places too, which hold "0", and style is the one expected back, "r" for a
// negative value.
struct Case {
    std::int64_t value;
    std::optional<int> len;
    std::vector<std::string> glyphs;
    std::vector<bool> visible;
    std::vector<double> x;
    std::string style = "c";
};

} // namespace

// Leading zeros are hidden, not removed, and the row moves left by half a step for each: 42 hides
// two places, so the row starts at -10 and the digits sit at 10 and 20. The glyph after a decimal
// point follows at 8 px instead of 10, as in 0, 10, 18, 28. Values too large for the places are
// capped, 1234567890 at 999m and 100 in two places at 99. Zero keeps its last digit visible.
TEST(NumberLabelLayout, AbbreviatingAndFixedModes) {
    const std::vector<Case> cases = {
        {0, {}, {"0", "0", "0", "0"}, {false, false, false, true}, {-15, -5, 5, 15}},
        {7, {}, {"0", "0", "0", "7"}, {false, false, false, true}, {-15, -5, 5, 15}},
        {42, {}, {"0", "0", "4", "2"}, {false, false, true, true}, {-10, 0, 10, 20}},
        {999, {}, {"0", "9", "9", "9"}, {false, true, true, true}, {-5, 5, 15, 25}},
        {1000, {}, {"1", "%d", "0", "%k"}, {true, true, true, true}, {0, 10, 18, 28}},
        {9999, {}, {"9", "%d", "9", "%k"}, {true, true, true, true}, {0, 10, 18, 28}},
        {10000, {}, {"0", "1", "0", "%k"}, {false, true, true, true}, {-5, 5, 15, 25}},
        {456789, {}, {"4", "5", "6", "%k"}, {true, true, true, true}, {0, 10, 20, 30}},
        {1000000, {}, {"1", "%d", "0", "%m"}, {true, true, true, true}, {0, 10, 18, 28}},
        {98765432, {}, {"0", "9", "8", "%m"}, {false, true, true, true}, {-5, 5, 15, 25}},
        {999999999, {}, {"9", "9", "9", "%m"}, {true, true, true, true}, {0, 10, 20, 30}},
        {1234567890, {}, {"9", "9", "9", "%m"}, {true, true, true, true}, {0, 10, 20, 30}},
        {-250, {}, {"0", "2", "5", "0"}, {false, true, true, true}, {-5, 5, 15, 25}, "r"},
        {7, 2, {"0", "7"}, {false, true}, {-5, 5}},
        {100, 2, {"9", "9"}, {true, true}, {0, 10}},
        {35, 2, {"3", "5"}, {true, true}, {0, 10}},
        {5, 3, {"0", "0", "5"}, {false, false, true}, {-10, 0, 10}},
        {0, 2, {"0", "0"}, {false, true}, {-5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto layout = layoutNumber(c.value, c.len, 0, "c", 1, width);
        EXPECT_EQ(layout.style, c.style);
        ASSERT_EQ(layout.places.size(), c.glyphs.size());
        for (std::size_t k = 0; k < c.glyphs.size(); ++k) {
            EXPECT_EQ(layout.places[k].glyph, c.glyphs[k]) << k;
            EXPECT_EQ(layout.places[k].picture, "text" + c.glyphs[k] + c.style) << k;
            EXPECT_EQ(layout.places[k].visible, c.visible[k]) << k;
            EXPECT_EQ(layout.places[k].x, c.x[k]) << k;
        }
    }
}

TEST(NumberLabelLayout, AbbreviationsTruncate) {
    auto glyphs = [](std::int64_t v) {
        std::vector<std::string> g;
        for (const auto& p : layoutNumber(v, {}, 0, "", 1, width).places) g.push_back(p.glyph);
        return g;
    };
    // Rounding would turn 9999999 into 10.0m, which needs five places.
    EXPECT_EQ(glyphs(1999), (std::vector<std::string>{"1", "%d", "9", "%k"}));
    EXPECT_EQ(glyphs(19999), (std::vector<std::string>{"0", "1", "9", "%k"}));
    EXPECT_EQ(glyphs(9999999), (std::vector<std::string>{"9", "%d", "9", "%m"}));
}

TEST(NumberLabelLayout, ScaleOverlapAndStyleShapeThePositions) {
    // t = 2: glyphs 20 px, overlap 1 unit = 2 px, step 18; the decimal point pulls 4 px.
    const auto l = layoutNumber(1234, {}, 1, "e", 2, width);
    EXPECT_EQ(l.places[0].picture, "text1e");
    EXPECT_EQ(l.places[1].picture, "text%de");
    EXPECT_EQ(l.places[0].x, 1); // t / 2
    EXPECT_EQ(l.places[1].x, 19);
    // 19 + 18 - 4 = 33: the pull of the point shifts this glyph and the one after it.
    EXPECT_EQ(l.places[2].x, 33);
    EXPECT_EQ(l.places[3].x, 51);
    // Positions truncate toward zero: step 9 with three hidden places.
    const auto odd = layoutNumber(3, {}, 1, "", 1, width);
    EXPECT_EQ(odd.places[0].x, -13); // -9 * 3 / 2 = -13.5
    EXPECT_EQ(odd.places[1].x, -4);
    EXPECT_EQ(odd.places[0].picture, "text0");
}

// A glyph is 23 px high at scale 1, so 46 px at scale 2. A plain number is multiplied by the
// scale, and so is the offset after a word: "center-10" at scale 2 moves up 20 px. The offset
// after "bottom" counts upward, 617 - 28 = 589. An unknown word gives 0, like "top".
TEST(NumberLabelLayout, PlacementWords) {
    EXPECT_EQ(kvr::labelY(12, 2, 640), 24);
    EXPECT_EQ(kvr::labelY("top", 2, 640), 0);
    EXPECT_EQ(kvr::labelY("center", 2, 640), (640 - 46) / 2.0);
    EXPECT_EQ(kvr::labelY("center-10", 2, 640), (640 - 46) / 2.0 - 20);
    EXPECT_EQ(kvr::labelY("bottom", 1, 640), 617);
    EXPECT_EQ(kvr::labelY("bottom28", 1, 640), 589);
    EXPECT_EQ(kvr::labelY("sideways", 1, 640), 0);
}

TEST(NumberLabelLayout, ScrambledValuesAreRead) {
    const auto n = SysFigure::NumEncrypt(-1500);
    const auto l = layoutNumber(LabelValue(n).value(), {}, 0, "c", 1, width);
    EXPECT_EQ(l.style, "r");
    EXPECT_EQ(l.places[0].picture, "text1r");
    EXPECT_EQ(l.places[2].picture, "text5r");
}

// ---- The display step ----

#include <unordered_map>

#include "platform/atlas.h"

namespace {

// The shape of the registry's maps, as the map-taking operations use them.
struct FakeSpArr {
    std::unordered_map<std::string, plat::ContainerPtr> layers;
    plat::ContainerPtr get(const std::string& n) const {
        auto it = layers.find(n);
        return it == layers.end() ? nullptr : it->second;
    }
    void set(const std::string& n, plat::ContainerPtr c) { layers[n] = std::move(c); }
};
struct FakeImg {
    std::unordered_map<std::string, plat::DisplayPtr> objects;
    // Gives null both for an absent name and for an object of another type, so a caller has one
    // case to check.
    template <class T> std::shared_ptr<T> get(const std::string& n) const {
        auto it = objects.find(n);
        return it == objects.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    void set(const std::string& n, plat::DisplayPtr o) { objects[n] = std::move(o); }
    void erase(const std::string& n) { objects.erase(n); }
};
struct FakeSys {
    const plat::TextureAtlas* atlas = nullptr;
    double t = 2;
    double fheight = 640;
};

} // namespace

TEST(NumberLabelDisplay, BuildPointAndRemoveThroughTheMaps) {
    // An empty atlas hands out placeholders (32 px) under the names asked for.
    plat::TextureAtlas atlas;
    const double w = plat::TextureAtlas::kPlaceholderSize;
    FakeSys sys{&atlas, 2, 640};
    FakeSpArr sparr;
    FakeImg img;
    auto hud = std::make_shared<plat::Container>();
    sparr.set("Gamestage", hud);

    // The x of 10 is in unscaled units and becomes 10 * 2 = 20. With no length the label gets four
    // places, which show "text0" until point writes a value.
    SysFigure::Buildnum(sparr, sys, img, "gold", "Gamestage", 10, "bottom", {}, 2, "");
    auto label = img.get<NumberLabel>("gold");
    ASSERT_TRUE(label);
    EXPECT_EQ(sparr.get("gold"), label);
    EXPECT_EQ(label->parent(), hud.get());
    EXPECT_EQ(label->x, 20);
    EXPECT_EQ(label->y, 640 - 46);
    ASSERT_EQ(label->glyphs.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(label->glyphs[k]->textureName(), "text0");
        EXPECT_EQ(label->glyphs[k]->scaleX, 2);
        EXPECT_FALSE(label->glyphs[k]->smoothing);
        // Each step is a 32 px placeholder at scale 2 less an overlap of 2 units, 64 - 4 = 60 px.
        EXPECT_EQ(label->glyphs[k]->x, (w * 2 - 4) * k);
    }

    SysFigure::point(1234, img, sys, "gold", {}, 2, "");
    // The expectation uses 32 px for each glyph, the decimal point included, because the empty
    // atlas has one placeholder size.
    const auto expect = kvr::layoutNumber(1234, {}, 2, "", 2, [w](const std::string&) { return w; });
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(label->glyphs[k]->textureName(), expect.places[k].picture);
        EXPECT_EQ(label->glyphs[k]->x, expect.places[k].x);
        EXPECT_EQ(label->glyphs[k]->visible, expect.places[k].visible);
    }
    EXPECT_EQ(label->glyphs[1]->textureName(), "text%d");

    SysFigure::point(SysFigure::NumEncrypt(-7), img, sys, "gold");
    EXPECT_EQ(label->glyphs[3]->textureName(), "text7r");
    EXPECT_FALSE(label->glyphs[0]->visible);

    SysFigure::point(5, img, sys, "nothing"); // no such label: nothing happens
    SysFigure::REnum(sparr, sys, img, "nothing", "Gamestage");
    EXPECT_EQ(hud->numChildren(), 1u);

    // Held here so that the glyph can still be asked whether it was disposed after the label has
    // let go of it.
    auto glyph = label->glyphs[0];
    SysFigure::REnum(sparr, sys, img, "gold", "Gamestage");
    EXPECT_EQ(hud->numChildren(), 0u);
    EXPECT_FALSE(img.get<NumberLabel>("gold"));
    EXPECT_FALSE(sparr.get("gold"));
    EXPECT_EQ(label->numChildren(), 0u);
    EXPECT_TRUE(glyph->disposed());
}

TEST(NumberLabelDisplay, FixedWidthLabelAndSmoothSampling) {
    plat::TextureAtlas atlas;
    plat::Container parent;
    // At scale 1.5 the glyphs are smoothed, while at scale 2 in the test above they are not.
    LabelContext ctx{&atlas, 1.5, 640};
    auto label = SysFigure::buildLabel(ctx, parent, "count", 0, "center", 2);
    ASSERT_EQ(label->glyphs.size(), 2u);
    EXPECT_TRUE(label->glyphs[0]->smoothing);
    EXPECT_EQ(label->y, (640 - 23 * 1.5) / 2);
    SysFigure::pointLabel(100, ctx, *label, 2);
    EXPECT_EQ(label->glyphs[0]->textureName(), "text9c");
    EXPECT_EQ(label->glyphs[1]->textureName(), "text9c");
    SysFigure::pointLabel(7, ctx, *label, 2);
    EXPECT_FALSE(label->glyphs[0]->visible);
    EXPECT_TRUE(label->glyphs[1]->visible);
    // Writing more places than the label has touches only the places it has.
    SysFigure::pointLabel(123456, ctx, *label);
    // 123456 lays out as 1, 2, 3, %k; the first two go into the two glyphs and the rest is
    // dropped.
    EXPECT_EQ(label->glyphs[0]->textureName(), "text1c");
}

// A label written with what it already shows is left alone: nothing to draw
// again (the HUD writes its labels often with unchanged numbers).
TEST(NumberLabelDisplay, WritingWhatItShowsChangesNothing) {
    plat::TextureAtlas atlas;
    plat::Container parent;
    LabelContext ctx{&atlas, 1, 640};
    auto label = SysFigure::buildLabel(ctx, parent, "hp", 0, "center", 3);
    SysFigure::pointLabel(42, ctx, *label, 3, 2, "a");
    const auto tex = label->glyphs[1]->texture();
    // Taken after the first write, since that one does change the glyphs.
    const std::uint64_t before = plat::drawChanges();
    SysFigure::pointLabel(42, ctx, *label, 3, 2, "a");
    EXPECT_EQ(plat::drawChanges(), before);
    EXPECT_EQ(label->glyphs[1]->texture(), tex);
    // Another number, or the same in another style, is written.
    struct Case {
        std::int64_t value;
        std::string type, first;
    } cases[] = {{43, "a", "text4a"}, {43, "c", "text4c"}, {42, "c", "text4c"}};
    // Each write follows on the last: first the number changes alone, then the style alone, then
    // the number again. glyphs[1] is the tens digit, 4 throughout, because the three places hold
    // 0, 4 and then 2 or 3.
    for (const Case& c : cases) {
        SysFigure::pointLabel(c.value, ctx, *label, 3, 2, c.type);
        EXPECT_EQ(label->glyphs[1]->textureName(), c.first) << c.value << c.type;
    }
}
