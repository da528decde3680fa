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

struct Case {
    std::int64_t value;
    std::optional<int> len;
    std::vector<std::string> glyphs;
    std::vector<bool> visible;
    std::vector<double> x;
    std::string style = "c";
};

} // namespace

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
    EXPECT_EQ(l.places[2].x, 33);
    EXPECT_EQ(l.places[3].x, 51);
    // Positions truncate toward zero: step 9 with three hidden places.
    const auto odd = layoutNumber(3, {}, 1, "", 1, width);
    EXPECT_EQ(odd.places[0].x, -13); // -9 * 3 / 2 = -13.5
    EXPECT_EQ(odd.places[1].x, -4);
    EXPECT_EQ(odd.places[0].picture, "text0");
}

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

TEST(NumberLabelGlyphs, AllNamesAreTheThirteenGlyphsInThirteenStyles) {
    const auto names = kvr::allGlyphNames();
    EXPECT_EQ(names.size(), 169u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 169u);
    const std::set<std::string> some = {"text0c", "text9", "text%dc", "text%k", "text%mr", "text5y",
                                        "text0a", "text1o", "text2p", "text3u", "text4e", "text%kt",
                                        "text7g", "text8b", "text6i"};
    for (const auto& s : some) EXPECT_NE(std::find(names.begin(), names.end(), s), names.end()) << s;
}
