// Geometry the rest of the game relies on: the grid, its markers and borders,
// the bottom bar rule, the bag screen's origin, and values the build writes.
#include <gtest/gtest.h>

#include <string>

#include "screens/sys_build.h"
#include "screens_fixture.h"

namespace kvr::test {
namespace {

// Builds the whole screen set once for an area of fw by fh pixels and lets a test reach any
// control by its registered name. The world has to exist before the constructor body runs, because
// Build fills that world's containers and images and reads its save record. Anything a test wants
// in the save record before the build therefore cannot go through this helper.
struct Built {
    ScreenWorld w;
    SysBuild sb;
    Built(double fw, double fh) : w(fw, fh) { sb.Build(w.sparr, w.img, w.info); }
    // Images are looked up first and containers second, so a name present in both gives the image.
    // The tests dereference the result straight away, which means a name used here must exist in
    // one of the two tables.
    plat::DisplayObject* operator[](const std::string& n) const {
        if (plat::DisplayObject* o = w.img[n]) return o;
        return w.sparr[n];
    }
};

// One area size in pixels with the grid's expected top in layout units, which the test multiplies
// by t. The tops keep the 348 unit grid centred: 146 + 174 = 320, half of 640 units, and 96 + 174
// = 270, half of 540. At 720 x 1080 the top is therefore 96 * 2 = 192 pixels.
struct GridCase {
    double fw, fh;
    double gridTopUnits;
};

// A 360 x 640 area, a letterboxed tall phone (t = 3, 640 units high) and a
// short one (t = 2, 540 units high).
const GridCase kGrids[] = {{360, 640, 146}, {1080, 1920, 146}, {720, 1080, 96}};

// Runs the same checks at three scales and two heights in units, so a position that forgets to
// multiply by t, or that counts from the area's top instead of the grid's, fails in at least one
// case.
TEST(BuildGeometry, GridCellsMarkersAndBorders) {
    for (const GridCase& g : kGrids) {
        SCOPED_TRACE(std::to_string(g.fw) + "x" + std::to_string(g.fh));
        Built b(g.fw, g.fh);
        const double t = b.w.t();
        const double top = g.gridTopUnits * t;
        for (int i = 0; i < 36; ++i) {
            const std::string n = std::to_string(i);
            // Cells run row by row, six to a row. The brackets around i / 6 matter: the integer
            // division must drop the remainder before the pitch of 58 is applied. Cell 35 gives
            // column 5 and row 5, so x = 6 + 290 = 296 units and y = 290 units below the grid's
            // top.
            const double x = (6 + 58 * (i % 6)) * t, y = top + 58 * (i / 6) * t;
            EXPECT_DOUBLE_EQ(b["landbg" + n]->x, x) << i;
            EXPECT_DOUBLE_EQ(b["landbg" + n]->y, y) << i;
            // A marker must share its tile's exact corner, since it is laid over that one cell.
            EXPECT_DOUBLE_EQ(b["landmove" + n]->x, x) << i;
            EXPECT_DOUBLE_EQ(b["landmove" + n]->y, y) << i;
        }
        // Column 1 of row 2 is cell 13.
        EXPECT_DOUBLE_EQ(b["landbg13"]->x, 64 * t);
        // The same cell the loop has covered, now with its numbers worked out by hand, so that a
        // slip in the loop's formula would not go unnoticed: 6 + 58 = 64 across and 2 * 58 = 116
        // down.
        EXPECT_DOUBLE_EQ(b["landbg13"]->y, top + 116 * t);
        // The grid is 348 units square.
        EXPECT_DOUBLE_EQ(b["landbg35"]->y + b["landbg35"]->height(), top + 348 * t);
        EXPECT_DOUBLE_EQ(b["landbgup"]->y, top - 76 * t);
        EXPECT_DOUBLE_EQ(b["landbgup"]->x, (g.fw - b["landbgup"]->width()) / 2);
        EXPECT_DOUBLE_EQ(b["landbgleft"]->x, 0);
        EXPECT_DOUBLE_EQ(b["landbgleft"]->y, top + 12 * t);
        // The right border is held by its right edge and the left one by x = 0, so both stay flush
        // with the area even if their pictures change width.
        EXPECT_DOUBLE_EQ(b["landbgright"]->x + b["landbgright"]->width(), g.fw);
        EXPECT_DOUBLE_EQ(b["landbgright"]->y, top + 12 * t);
        // The bottom border starts 348 - 12 = 336 units down, overlapping the last row by 12
        // units. The side borders likewise start 12 units below the grid's top.
        EXPECT_DOUBLE_EQ(b["landbgdown"]->y, top + 336 * t);
        // Markers draw above tiles and borders.
        plat::Container* bg = b.w.sparr["Bgstage"];
        // A higher child index draws later and so lies on top. Two pairs sample the order: the
        // bottom border is under the first marker, and the last tile is under the top border.
        // Adding markers to the stage before the borders would break it.
        EXPECT_LT(bg->childIndex(b["landbgdown"]), bg->childIndex(b["landmove0"]));
        EXPECT_LT(bg->childIndex(b["landbg35"]), bg->childIndex(b["landbgup"]));
    }
}

// At this size t is 1, so units and pixels agree and the expected values are plain numbers. Cell
// 35 starts at 146 + 5 * 58 = 436 and ends at 494, leaving 146 below the grid as above it.
TEST(BuildGeometry, GridOn360By640SpansFrom146To494) {
    Built b(360, 640);
    EXPECT_DOUBLE_EQ(b["landbg0"]->y, 146);
    EXPECT_DOUBLE_EQ(b["landbg35"]->y + 58, 494);
}

// The cases sit close around the threshold: 1080 / 720 is exactly 1.5, 1082 / 720 is about 1.503,
// and 640 / 360 is about 1.78. Changing the comparison from "above" to "at least" would flip the
// first case only.
TEST(BuildGeometry, BottomBarSinksUnlessTallerThanOneAndAHalf) {
    struct Case {
        double fw, fh;
        bool onEdge;
    };
    // Exactly 1.5 sinks the bar; only a ratio above it puts the bar on the edge.
    for (const Case& c : {Case{720, 1080, false}, Case{720, 1082, true}, Case{360, 640, true}}) {
        SCOPED_TRACE(c.fh);
        Built b(c.fw, c.fh);
        const double t = b.w.t();
        plat::DisplayObject* bar = b["landuibg"];
        const double bottom = bar->y + bar->height();
        // A sunk bar ends 28 units past the area's bottom: at 720 x 1080 with t = 2 that is 1080 +
        // 56 = 1136 pixels.
        EXPECT_DOUBLE_EQ(bottom, c.onEdge ? c.fh : c.fh + 28 * t);
        // The tip stands on the bar's bottom edge; slots and the bag button follow the bar.
        EXPECT_DOUBLE_EQ(b["tip"]->y + b["tip"]->height(), bottom);
        EXPECT_DOUBLE_EQ(b["fast0"]->y, bar->y + 6 * t);
        EXPECT_DOUBLE_EQ(b["fast0"]->x, bar->x + 119 * t);
        // The first and last slots are checked separately because 268 - 119 = 149 units over three
        // steps does not give a whole-unit pitch.
        EXPECT_DOUBLE_EQ(b["fast3"]->x, bar->x + 268 * t);
        EXPECT_DOUBLE_EQ(b["bag"]->y, bar->y + 8 * t);
        // The bag button takes its height from the bar but its right edge from the area, so it
        // stays in the corner wherever the bar begins.
        EXPECT_DOUBLE_EQ(b["bag"]->x + b["bag"]->width(), c.fw);
    }
}

TEST(BuildGeometry, TopBarCountersHangOffTheBar) {
    Built b(720, 1280);
    // Written out rather than read from the world, so a wrong scale shows up as wrong positions.
    // The bar is expected to be 600 pixels wide, which puts X at 60.
    const double t = 2;
    const double X = b["landuibg2"]->x, Y = b["landuibg2"]->y;
    EXPECT_DOUBLE_EQ(Y, 0);
    EXPECT_DOUBLE_EQ(X, (720 - 600) / 2.0);
    EXPECT_DOUBLE_EQ(b["floor"]->x, X - 2 * t);
    EXPECT_DOUBLE_EQ(b["floor"]->y, Y + 30 * t);
    EXPECT_DOUBLE_EQ(b["hor"]->x, X + 193 * t);
    EXPECT_DOUBLE_EQ(b["showhp"]->x, X + 83 * t);
    EXPECT_DOUBLE_EQ(b["showtotmpnum"]->x, X + 186 * t);
    EXPECT_DOUBLE_EQ(b["showtotmpnum"]->y, Y + 47 * t);
    // From here the places no longer follow the bar: some count from the area's left edge and
    // others from its right. This one starts 90 pixels left of the area.
    EXPECT_DOUBLE_EQ(b["landuiname"]->x, -45 * t);
    EXPECT_DOUBLE_EQ(b["state8"]->x, (60 + 160) * t);
    EXPECT_DOUBLE_EQ(b["state8"]->y, 23 * t);
    EXPECT_DOUBLE_EQ(b["getgold"]->x + b["getgold"]->width(), 720 - 58 * t);
    EXPECT_DOUBLE_EQ(b["setting"]->x + b["setting"]->width(), 720 - 3 * t);
    // The blade swings around the layer's origin.
    EXPECT_DOUBLE_EQ(b["dao"]->x, -b["dao"]->width() / 2);
    EXPECT_DOUBLE_EQ(b["dao"]->y, b["dao"]->height());
}

// With a width of 360 the offsets are plain units. Going from 640 to 540 high moves the panel up
// by 50, and everything measured from its top must move by the same amount.
TEST(BuildGeometry, BagScreenMovesWithTheBagPanel) {
    for (double fh : {640.0, 540.0}) {
        SCOPED_TRACE(fh);
        Built b(360, fh);
        plat::DisplayObject* panel = b["bagthingstagebg2"];
        EXPECT_DOUBLE_EQ(panel->x + panel->width(), 360);
        EXPECT_DOUBLE_EQ(panel->y, (fh - panel->height()) / 2 + 81);
        const double top = panel->y;
        EXPECT_DOUBLE_EQ(b["bagthingrate0"]->y, top + 4);
        // Five cells to a row: index 24 is column 4 of row 4, so x = 121 + 192 = 313 and y is 4 +
        // 208 = 212 below the panel's top. Columns are 48 apart and rows 52.
        EXPECT_DOUBLE_EQ(b["bagthingbg24"]->x, 121 + 48 * 4);
        EXPECT_DOUBLE_EQ(b["bagthingbg24"]->y, top + 4 + 52 * 4);
        EXPECT_DOUBLE_EQ(b["bagthingstagebg3"]->y, top);
        EXPECT_DOUBLE_EQ(b["bagclose"]->x, 315);
        EXPECT_DOUBLE_EQ(b["bagclose"]->y, top + 268);
        EXPECT_DOUBLE_EQ(b["bagherostagebg4"]->y, top - 162);
        EXPECT_DOUBLE_EQ(b["BagHero1"]->x, 61);
        EXPECT_DOUBLE_EQ(b["BagHero1"]->y, top - 125);
        EXPECT_DOUBLE_EQ(b["heroinfobg15"]->x, 180 + 44 * 3);
        EXPECT_DOUBLE_EQ(b["heroinfobg15"]->y, top - 156 + 66);
        EXPECT_DOUBLE_EQ(b["equipbg4"]->x, 5 + 49 * 4);
        // The base changes from 5 to 13 between slots 4 and 5, which leaves a gap of 8 in the row:
        // slot 4 is at 201 and slot 5 at 258, 57 apart instead of 49.
        EXPECT_DOUBLE_EQ(b["equipbg5"]->x, 13 + 49 * 5);
        EXPECT_DOUBLE_EQ(b["shopthing6"]->x, 3 + 51 * 6);
        EXPECT_DOUBLE_EQ(b["shopthing6"]->y, top - 80);
        EXPECT_DOUBLE_EQ(b["baginfotext8"]->y, top + 131 + 18 * 6);
        EXPECT_DOUBLE_EQ(b["baginfonum8"]->y, top + 131 + 18 * 6 + 6);
        EXPECT_DOUBLE_EQ(b["composeright"]->x, 212);
        EXPECT_DOUBLE_EQ(b["composeright"]->y, top - 53);
        // The drag picture draws above every panel.
        plat::Container* bag = b.w.sparr["Bagstage"];
        // The last child is the front one, so anything added to this stage after the drag picture
        // would cover it and fail here.
        EXPECT_EQ(bag->childAt(bag->numChildren() - 1).get(), b["bagmovething"]);
    }
}

// The places the inventories give in numbers, at t = 2 (pixels = 2 x units).
TEST(BuildGeometry, InventoryPlacesAtTTwo) {
    Built b(720, 1280);
    const double t = 2, W = 720, H = 1280;
    // Short readers for a control's left, top, right, bottom and centre, all in pixels. Each check
    // uses the edge or centre the control is aligned by, so swapping in a picture of another size
    // does not upset the expected number.
    auto L = [&](const char* n) { return b[n]->x; };
    auto T = [&](const char* n) { return b[n]->y; };
    auto R = [&](const char* n) { return b[n]->x + b[n]->width(); };
    auto Bo = [&](const char* n) { return b[n]->y + b[n]->height(); };
    auto CX = [&](const char* n) { return b[n]->x + b[n]->width() / 2; };
    auto CY = [&](const char* n) { return b[n]->y + b[n]->height() / 2; };
    // Taken from the built panel, so the rows based on it check distances within the bag screen
    // and not where the panel itself lies.
    const double bagTop = T("bagthingstagebg2");
    struct Check {
        const char* what;
        double actual, expected;
    };
    // An expected value that is itself a lookup fixes only the distance between two controls; one
    // made from W, H and t fixes the place in the area. For example, "talkyes right" must be 720 -
    // 84 = 636. All the values are read while the table is being built, before the first
    // comparison.
    const Check checks[] = {
        // Start menu.
        {"logo x", CX("logo"), W / 2},
        {"logo y", T("logo"), 100 * t},
        {"start y", CY("start"), H / 2 + 60 * t},
        {"continue x", L("continue"), L("start")},
        {"continue y", T("continue"), T("start")},
        {"clear y", CY("clear"), H / 2 - 10 * t},
        {"menuseting right", R("menuseting"), W},
        {"menuseting top", T("menuseting"), 0},
        {"more left", L("more"), 0},
        {"more bottom", Bo("more"), H},
        {"getphone x", L("getphone"), L("leaderboard")},
        {"getapp right", R("getapp"), W},
        {"getapp bottom", Bo("getapp"), H},
        {"rank right", R("rank"), R("getapp")},
        // Chat input.
        {"talkbg y", CY("talkbg"), H / 2 - 130 * t},
        {"talkbg2 y", CY("talkbg2"), H / 2 + 79 * t},
        {"talkyes right", R("talkyes"), W - 42 * t},
        {"talkyes y", CY("talkyes"), H / 2 - 100 * t},
        // Settings rows 65 and 5 above and 55 below the centre.
        {"sound y", CY("sound"), H / 2 - 65 * t},
        {"sound x", CX("sound"), W / 2},
        {"effect y", CY("effect"), H / 2 - 5 * t},
        {"book y", CY("book"), H / 2 - 5 * t},
        {"home y", CY("home"), H / 2 + 55 * t},
        {"settingkey y", CY("settingkey"), H / 2 + 55 * t},
        {"languagebg y", CY("languagebg"), H / 2 + 55 * t},
        {"languageleft y", CY("languageleft"), H / 2 + 55 * t},
        // Delivery quest: buttons 110 below the centre, the outer ones 80 in.
        {"znpcyes x", L("znpcyes"), 80 * t},
        {"znpcclose right", R("znpcclose"), W - 80 * t},
        {"znpcchange x", CX("znpcchange"), W / 2},
        {"znpcchange y", CY("znpcchange"), H / 2 + 110 * t},
        {"znpawardnum x", L("znpawardnum"), L("Znpcstagebg2") + 170 * t},
        {"znpawardnum y", T("znpawardnum"), T("Znpcstagebg2") + 177 * t},
        {"ZnpcThing1 y", T("ZnpcThing1"), T("Znpcstagebg2") + 100 * t},
        {"znpcthingnum0 x", L("znpcthingnum0"), L("znpcthingbg0") + 38 * t},
        {"Znpc reward line y", CY("Znpcstagebg6"), H / 2 + 30 * t},
        // Buttons of the fixed dialogs.
        {"Zhuclose y", CY("Zhuclose"), H / 2 + 110 * t},
        {"winfailclose y", CY("winfailclose"), H / 2 + 100 * t},
        {"aboutclose y", CY("aboutclose"), H / 2 + 110 * t},
        {"storyclose y", CY("storyclose"), H / 2 + 110 * t},
        {"bagupclose x", L("bagupclose"), 56 * t},
        {"bagupyes right", R("bagupyes"), W - 56 * t},
        {"bagupyes y", CY("bagupyes"), H / 2 + 65 * t},
        {"webgold text y", CY("webgoldstagebg6"), H / 2 - 10 * t},
        // Counters beside their pictures.
        {"bagupnum x", L("bagupnum"), L("bagupstagebg7") + 105 * t},
        {"bagupnum y", T("bagupnum"), T("bagupstagebg7") + 16 * t},
        {"Endlesscostgold x", L("Endlesscostgold"), L("Endlessstagebg7") + 110 * t},
        {"Endlesscostgold y", T("Endlesscostgold"), T("Endlessstagebg7") + 74 * t},
        {"getgoldnum x", L("getgoldnum"), L("boxgetgold") + 28 * t},
        {"getgoldnum y", T("getgoldnum"), T("boxgetgold") + 5 * t},
        {"getbox resource bar y", T("getboxstagebg6"), T("getboxstagebg2") - 30 * t},
        // Offers: the line 70 above the panel, the icon 2 in, buttons 60 in.
        {"neigou line y", T("neigoustagebg5"), T("neigoustagebg2") - 70 * t},
        {"neigouthing0 x", L("neigouthing0"), L("neigouthingbg0") + 2 * t},
        {"neigouthing0 y", T("neigouthing0"), T("neigouthingbg0") + 2 * t},
        {"neigouclose x", L("neigouclose"), 60 * t},
        {"neigouyes right", R("neigouyes"), W - 60 * t},
        {"Endless row y", T("Endlessleft"), T("Endlessstagebg2") + 240 * t},
        // Rows and columns of repeated controls.
        {"getHero pitch", L("getHero1") - L("getHero0"), 60 * t},
        {"GetplayerHero pitch", L("GetplayerHero2") - L("GetplayerHero1"), 60 * t},
        {"upgradeHero pitch", L("upgradeHero1") - L("upgradeHero0"), 60 * t},
        {"training row pitch", T("upgardename3") - T("upgardename2"), 55 * t},
        {"training pip pitch", L("upgardebg1a5") - L("upgardebg1a4"), 8 * t},
        {"key column pitch", L("keybg3") - L("keybg2"), 54 * t},
        {"key row pitch", T("keybg5") - T("keybg1"), 60 * t},
        {"buildhero x", L("buildhero"), L("buildstagebg2") + 103 * t},
        {"buildhero y", T("buildhero"), T("buildstagebg2") + 76 * t},
        // Resource bars: 22, 56, 98, 145 across, 8 below (11 on the hero panel).
        {"shopfood x", L("shopfood"), L("shopstagebg5") + 22 * t},
        {"shophor x", L("shophor"), L("shopstagebg5") + 145 * t},
        {"shopgold y", T("shopgold"), T("shopstagebg5") + 8 * t},
        {"bagtotfood x", L("bagtotfood"), L("bagherostagebg4") + 56 * t},
        {"bagtotfood y", T("bagtotfood"), T("bagherostagebg4") + 11 * t},
        {"upgradegold x", L("upgradegold"), L("upgradestagebg6") + 98 * t},
        // Bag screen, from the bag panel's top.
        {"bagthingnum7 x", L("bagthingnum7"), L("bagthingbg7") + 30 * t},
        {"bagthingnum7 y", T("bagthingnum7"), T("bagthingbg7") + 4 * t},
        {"page plate x", L("bagthingstagebg6"), 171 * t},
        {"page plate y", T("bagthingstagebg6"), bagTop + 268 * t},
        {"page x", L("page"), L("bagthingstagebg6") + 5 * t},
        {"pagetot x", L("pagetot"), L("bagthingstagebg6") + 23 * t},
        {"pagetot y", T("pagetot"), bagTop + 294 * t},
        {"bagleft x", L("bagleft"), 123 * t},
        {"bagsort x", L("bagsort"), 267 * t},
        {"baginfopriceinfo x", L("baginfopriceinfo"), 5 * t},
        {"baginfopriceinfo y", T("baginfopriceinfo"), bagTop + 110 * t},
        {"baginfoprice x", L("baginfoprice"), L("baginfopriceinfo") + 65 * t},
        {"baginfoprice y", T("baginfoprice"), T("baginfopriceinfo") + 6 * t},
        {"baginfobg y", T("baginfobg"), bagTop + 55 * t},
        {"baginfotext1 y", T("baginfotext1"), bagTop + 33 * t},
        {"baginfoadd4 x", L("baginfoadd4"), 5 * t},
        {"baginfoadd4 y", T("baginfoadd4"), T("baginfotext4") + 1 * t},
        {"baginfonum4 x", L("baginfonum4"), L("baginfotext4") + 25 * t},
        {"bagequip x", L("bagequip"), 64 * t},
        {"bagclear x", L("bagclear"), 10 * t},
        {"bagclear y", T("bagclear"), bagTop + 268 * t},
        {"heroinfonum5 x", L("heroinfonum5"), L("heroinfobg5") + 18 * t},
        {"heroinfonum5 y", T("heroinfonum5"), T("heroinfobg5") + 8 * t},
        {"equipthingnum6 x", L("equipthingnum6"), L("equipthing6") + 30 * t},
        {"equipthingnum6 y", T("equipthingnum6"), T("equipthing6") + 4 * t},
        {"shopman y", T("shopman"), bagTop - 147 * t},
        {"shop title x", L("shopstagebg3"), 65 * t},
        {"shop bar y", T("shopstagebg5"), bagTop - 114 * t},
        {"shopreset right", R("shopreset"), W - 18 * t},
        {"shopreset y", T("shopreset"), bagTop - 150 * t},
        {"shopthingnum2 x", L("shopthingnum2"), L("shopthingbg2") + 30 * t},
        {"shopthingpricebg6 x", L("shopthingpricebg6"), (5 + 51 * 6) * t},
        {"shopthingpricebg6 y", T("shopthingpricebg6"), bagTop - 25 * t},
        {"shopthingprice6 x", L("shopthingprice6"), L("shopthingpricebg6") + 15 * t},
        {"shopthingprice6 y", T("shopthingprice6"), bagTop - 22 * t},
        {"tier plate x", L("composestagebg6"), 57 * t},
        {"tier plate y", T("composestagebg6"), bagTop - 51 * t},
        {"forge item plate right", R("composestagebg7"), W - 5 * t},
        {"stone strip y", T("composestagebg8"), bagTop - 80 * t},
        {"comcost3 x", L("comcost3"), L("composestagebg8") + (25 + 51 * 3) * t},
        {"comcost3 y", T("comcost3"), T("composestagebg8") + 8 * t},
        {"comrate right", R("comrate"), W - 27 * t},
        {"comrate y", T("comrate"), bagTop - 135 * t},
        {"composeyes right", R("composeyes"), W - 14 * t},
        {"composeyes y", T("composeyes"), bagTop - 73 * t},
        {"composeleft x", L("composeleft"), 7 * t},
        {"rune price line x", L("fuwenupstagebg7"), 40 * t},
        {"rune price line y", T("fuwenupstagebg7"), bagTop - 60 * t},
        {"fuwenupcostnum x", L("fuwenupcostnum"), L("fuwenupstagebg7") + 130 * t},
        {"fuwenupcostnum y", T("fuwenupcostnum"), T("fuwenupstagebg7") + 16 * t},
        {"fuwenupbg right", R("fuwenupbg"), W - 27 * t},
        {"fuwenupnum x", L("fuwenupnum"), L("fuwenupbg") + 30 * t},
        {"fuwenupyes right", R("fuwenupyes"), W - 14 * t},
    };
    // The label is needed because a failure here prints the same expression for each row. EXPECT
    // lets the loop go on, so one run lists all the misplaced controls.
    for (const Check& c : checks) EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.what;
    // Left of and right of.
    EXPECT_LE(R("linkbutton"), L("menuseting"));
    // Touching is allowed for this pair and the one before it; the checks after them demand a real
    // gap.
    EXPECT_GE(L("leaderboard"), R("more"));
    EXPECT_LT(R("Endlessleft"), L("Endlessstagebg8"));
    EXPECT_GT(L("Endlessright"), R("Endlessstagebg8"));
    EXPECT_GT(L("Endlessyes"), R("Endlessright"));
    EXPECT_GT(L("Endlessclose"), R("Endlessyes"));
    // The two pickers order their buttons differently: here close comes before yes, while in the
    // Endless dialog yes comes before close.
    EXPECT_GT(L("flooryes"), R("floorclose"));
    EXPECT_GT(L("floorclose"), R("floorright"));
}

TEST(BuildGeometry, FixedAndPanelDialogPlaces) {
    Built b(360, 640);
    // Fixed: title 120 above the centre, buttons 115 below; two buttons 56 in from the edges.
    plat::DisplayObject* title = b["confirmstagebg3"];
    EXPECT_DOUBLE_EQ(title->y + title->height() / 2, 320 - 120);
    plat::DisplayObject* yes = b["confirmyes"];
    plat::DisplayObject* no = b["confirmclose"];
    // Both buttons should share this row, but only the yes button's height is checked; the other
    // is checked for its right edge at 304.
    EXPECT_DOUBLE_EQ(yes->y + yes->height() / 2, 320 + 115);
    EXPECT_DOUBLE_EQ(yes->x, 56);
    EXPECT_DOUBLE_EQ(no->x + no->width(), 360 - 56);
    // Text pictures sit centred on their plates.
    plat::DisplayObject* name = b["confirmname"];
    // Centres are compared because the text and its plate may differ in width.
    EXPECT_DOUBLE_EQ(name->x + name->width() / 2, title->x + title->width() / 2);
    // Panel-relative: the recruiting line lies 68 units above the panel, outside it.
    EXPECT_DOUBLE_EQ(b["Getplayerstagebg8"]->y, b["Getplayerstagebg2"]->y - 68);
    // The trainer and the bag enlargement lift their panel by 40, the offers lower it by 20.
    EXPECT_DOUBLE_EQ(b["upgradestagebg2"]->y, b["floorstagebg2"]->y - 40);
    EXPECT_DOUBLE_EQ(b["neigoustagebg2"]->y, b["floorstagebg2"]->y + 20);
    // Panel-relative titles, the town characters' smaller plates too, sit 20 below the panel's top.
    for (const char* plate : {"floorstagebg3", "Endlessstagebg4plate", "Getplayerstagebg3", "upgradestagebg5",
                              "winfailstagebg3", "doorstagebg4", "bagupstagebg5", "neigoustagebg3", "mobinfostagebg3",
                              "keystagebg3", "getboxstagebg3", "buildstagebg3"}) {
        // Cuts the name just after its first "stage" to find the dialog's own panel:
        // "Endlessstagebg4plate" gives "Endlessstage", and so the panel "Endlessstagebg2". A plate
        // added to the list must contain "stage"; without it npos + 5 wraps round to 4 and the
        // prefix becomes the first four letters.
        const std::string L = std::string(plate).substr(0, std::string(plate).find("stage") + 5);
        EXPECT_DOUBLE_EQ(b[plate]->y, b[L + "bg2"]->y + 20) << plate;
    }
    // Picker rows 240 below the panel's top.
    EXPECT_DOUBLE_EQ(b["floorleft"]->y, b["floorstagebg2"]->y + 240);
    EXPECT_DOUBLE_EQ(b["mobclose"]->y, b["mobinfostagebg2"]->y + 240);
    EXPECT_LT(b["floorleft"]->x, b["floorstagebg8"]->x);
    EXPECT_GT(b["floorright"]->x, b["floorstagebg8"]->x);
}

TEST(BuildGeometry, WritesTheChatInputPlaceAndVersionButtons) {
    Built b(720, 1280);
    // The build stores the cancel button's top edge in the save record in scaled pixels, not
    // units, so it has to match the control's y as it stands.
    EXPECT_DOUBLE_EQ(b.w.info.so->get("texttalk").number(-1), b["talkcancel"]->y);
    EXPECT_DOUBLE_EQ(b["talkcancel"]->y + b["talkcancel"]->height() / 2, 640 - 160 * 2);
    EXPECT_DOUBLE_EQ(b["versiona"]->x, 95 * 2);
    EXPECT_DOUBLE_EQ(b["versionb"]->x + b["versionb"]->width(), 720 - 95 * 2);
}

// The faces are picked from the save record during Build, so each set of values needs a world of
// its own. The first block uses the record as the fixture supplies it.
TEST(BuildGeometry, SwitchFacesAndWebLabelComeFromTheSaveRecord) {
    {
        Built b(360, 640);
        EXPECT_EQ(shows(b.w.img, "linkbuttonbuttonup"), "button084");
        EXPECT_EQ(shows(b.w.img, "soundbuttonup"), "button008");
        EXPECT_EQ(shows(b.w.img, "effectbuttonup"), "button010");
        EXPECT_EQ(shows(b.w.img, "getgoldbuttonmiddle"), "button029");
    }
    // Set up by hand instead of through Built, whose constructor would run Build before the record
    // could be changed. All the values must be set before the Build call below.
    ScreenWorld w;
    w.info.so->set("talk", false);
    w.info.so->set("soundoff", true);
    w.info.so->set("othersoundoff", true);
    w.info.so->set("state", 2);
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    EXPECT_EQ(shows(w.img, "linkbuttonbuttonup"), "button085");
    EXPECT_EQ(shows(w.img, "soundbuttonup"), "button007");
    EXPECT_EQ(shows(w.img, "effectbuttonup"), "button009");
    EXPECT_EQ(shows(w.img, "getgoldbuttonmiddle"), "rtext130");
}

} // namespace
} // namespace kvr::test
