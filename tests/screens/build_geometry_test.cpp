// Geometry the rest of the game relies on: the grid, its markers and borders,
// the bottom bar rule, the bag screen's origin, and values the build writes.
#include <gtest/gtest.h>

#include <string>

#include "screens/sys_build.h"
#include "screens_fixture.h"

namespace kvr::test {
namespace {

struct Built {
    ScreenWorld w;
    SysBuild sb;
    Built(double fw, double fh) : w(fw, fh) { sb.Build(w.sparr, w.img, w.info); }
    plat::DisplayObject* operator[](const std::string& n) const {
        if (plat::DisplayObject* o = w.img[n]) return o;
        return w.sparr[n];
    }
};

struct GridCase {
    double fw, fh;
    double gridTopUnits;
};

// A 360 x 640 area, a letterboxed tall phone (t = 3, 640 units high) and a
// short one (t = 2, 540 units high).
const GridCase kGrids[] = {{360, 640, 146}, {1080, 1920, 146}, {720, 1080, 96}};

TEST(BuildGeometry, GridCellsMarkersAndBorders) {
    for (const GridCase& g : kGrids) {
        SCOPED_TRACE(std::to_string(g.fw) + "x" + std::to_string(g.fh));
        Built b(g.fw, g.fh);
        const double t = b.w.t();
        const double top = g.gridTopUnits * t;
        for (int i = 0; i < 36; ++i) {
            const std::string n = std::to_string(i);
            const double x = (6 + 58 * (i % 6)) * t, y = top + 58 * (i / 6) * t;
            EXPECT_DOUBLE_EQ(b["landbg" + n]->x, x) << i;
            EXPECT_DOUBLE_EQ(b["landbg" + n]->y, y) << i;
            EXPECT_DOUBLE_EQ(b["landmove" + n]->x, x) << i;
            EXPECT_DOUBLE_EQ(b["landmove" + n]->y, y) << i;
        }
        // Column 1 of row 2 is cell 13.
        EXPECT_DOUBLE_EQ(b["landbg13"]->x, 64 * t);
        EXPECT_DOUBLE_EQ(b["landbg13"]->y, top + 116 * t);
        // The grid is 348 units square.
        EXPECT_DOUBLE_EQ(b["landbg35"]->y + b["landbg35"]->height(), top + 348 * t);
        EXPECT_DOUBLE_EQ(b["landbgup"]->y, top - 76 * t);
        EXPECT_DOUBLE_EQ(b["landbgup"]->x, (g.fw - b["landbgup"]->width()) / 2);
        EXPECT_DOUBLE_EQ(b["landbgleft"]->x, 0);
        EXPECT_DOUBLE_EQ(b["landbgleft"]->y, top + 12 * t);
        EXPECT_DOUBLE_EQ(b["landbgright"]->x + b["landbgright"]->width(), g.fw);
        EXPECT_DOUBLE_EQ(b["landbgright"]->y, top + 12 * t);
        EXPECT_DOUBLE_EQ(b["landbgdown"]->y, top + 336 * t);
        // Markers draw above tiles and borders.
        plat::Container* bg = b.w.sparr["Bgstage"];
        EXPECT_LT(bg->childIndex(b["landbgdown"]), bg->childIndex(b["landmove0"]));
        EXPECT_LT(bg->childIndex(b["landbg35"]), bg->childIndex(b["landbgup"]));
    }
}

TEST(BuildGeometry, GridOn360By640SpansFrom146To494) {
    Built b(360, 640);
    EXPECT_DOUBLE_EQ(b["landbg0"]->y, 146);
    EXPECT_DOUBLE_EQ(b["landbg35"]->y + 58, 494);
}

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
        EXPECT_DOUBLE_EQ(bottom, c.onEdge ? c.fh : c.fh + 28 * t);
        // The tip stands on the bar's bottom edge; slots and the bag button follow the bar.
        EXPECT_DOUBLE_EQ(b["tip"]->y + b["tip"]->height(), bottom);
        EXPECT_DOUBLE_EQ(b["fast0"]->y, bar->y + 6 * t);
        EXPECT_DOUBLE_EQ(b["fast0"]->x, bar->x + 119 * t);
        EXPECT_DOUBLE_EQ(b["fast3"]->x, bar->x + 268 * t);
        EXPECT_DOUBLE_EQ(b["bag"]->y, bar->y + 8 * t);
        EXPECT_DOUBLE_EQ(b["bag"]->x + b["bag"]->width(), c.fw);
    }
}

TEST(BuildGeometry, TopBarCountersHangOffTheBar) {
    Built b(720, 1280);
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
    EXPECT_DOUBLE_EQ(b["landuiname"]->x, -45 * t);
    EXPECT_DOUBLE_EQ(b["state8"]->x, (60 + 160) * t);
    EXPECT_DOUBLE_EQ(b["state8"]->y, 23 * t);
    EXPECT_DOUBLE_EQ(b["getgold"]->x + b["getgold"]->width(), 720 - 58 * t);
    EXPECT_DOUBLE_EQ(b["setting"]->x + b["setting"]->width(), 720 - 3 * t);
    // The blade swings around the layer's origin.
    EXPECT_DOUBLE_EQ(b["dao"]->x, -b["dao"]->width() / 2);
    EXPECT_DOUBLE_EQ(b["dao"]->y, b["dao"]->height());
}

TEST(BuildGeometry, BagScreenMovesWithTheBagPanel) {
    for (double fh : {640.0, 540.0}) {
        SCOPED_TRACE(fh);
        Built b(360, fh);
        plat::DisplayObject* panel = b["bagthingstagebg2"];
        EXPECT_DOUBLE_EQ(panel->x + panel->width(), 360);
        EXPECT_DOUBLE_EQ(panel->y, (fh - panel->height()) / 2 + 81);
        const double top = panel->y;
        EXPECT_DOUBLE_EQ(b["bagthingrate0"]->y, top + 4);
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
        EXPECT_DOUBLE_EQ(b["equipbg5"]->x, 13 + 49 * 5);
        EXPECT_DOUBLE_EQ(b["shopthing6"]->x, 3 + 51 * 6);
        EXPECT_DOUBLE_EQ(b["shopthing6"]->y, top - 80);
        EXPECT_DOUBLE_EQ(b["baginfotext8"]->y, top + 131 + 18 * 6);
        EXPECT_DOUBLE_EQ(b["baginfonum8"]->y, top + 131 + 18 * 6 + 6);
        EXPECT_DOUBLE_EQ(b["composeright"]->x, 212);
        EXPECT_DOUBLE_EQ(b["composeright"]->y, top - 53);
        // The drag picture draws above every panel.
        plat::Container* bag = b.w.sparr["Bagstage"];
        EXPECT_EQ(bag->childAt(bag->numChildren() - 1).get(), b["bagmovething"]);
    }
}

TEST(BuildGeometry, FixedAndPanelDialogPlaces) {
    Built b(360, 640);
    // Fixed: title 120 above the centre, buttons 115 below; two buttons 90 in from the edges.
    plat::DisplayObject* title = b["confirmstagebg3"];
    EXPECT_DOUBLE_EQ(title->y + title->height() / 2, 320 - 120);
    plat::DisplayObject* yes = b["confirmyes"];
    plat::DisplayObject* no = b["confirmclose"];
    EXPECT_DOUBLE_EQ(yes->y + yes->height() / 2, 320 + 115);
    EXPECT_DOUBLE_EQ(yes->x, 90);
    EXPECT_DOUBLE_EQ(no->x + no->width(), 360 - 90);
    // Text pictures sit centred on their plates.
    plat::DisplayObject* name = b["confirmname"];
    EXPECT_DOUBLE_EQ(name->x + name->width() / 2, title->x + title->width() / 2);
    // Panel-relative: the recruiting line lies 68 units above the panel, outside it.
    EXPECT_DOUBLE_EQ(b["Getplayerstagebg8"]->y, b["Getplayerstagebg2"]->y - 68);
    // The trainer and the bag enlargement lift their panel by 40, the offers lower it by 20.
    EXPECT_DOUBLE_EQ(b["upgradestagebg2"]->y, b["floorstagebg2"]->y - 40);
    EXPECT_DOUBLE_EQ(b["neigoustagebg2"]->y, b["floorstagebg2"]->y + 20);
    // Panel-relative titles, the town characters' smaller plates too, sit 20 below the panel's top.
    for (const char* plate : {"floorstagebg3", "Endlessstagebg4plate", "Getplayerstagebg3", "upgradestagebg5",
                              "winfailstagebg3", "doorstagebg4", "bagupstagebg5", "neigoustagebg3",
                              "mobinfostagebg3", "keystagebg3", "getboxstagebg3", "buildstagebg3"}) {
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
    EXPECT_DOUBLE_EQ(b.w.info.so->get("texttalk").number(-1), b["talkcancel"]->y);
    EXPECT_DOUBLE_EQ(b["talkcancel"]->y + b["talkcancel"]->height() / 2, 640 - 160 * 2);
    EXPECT_DOUBLE_EQ(b.sb.versionbuttonx[0], 95 * 2);
    EXPECT_DOUBLE_EQ(b.sb.versionbuttonx[1], b["versionb"]->x);
    EXPECT_DOUBLE_EQ(b["versionb"]->x + b["versionb"]->width(), 720 - 95 * 2);
}

TEST(BuildGeometry, SwitchFacesAndWebLabelComeFromTheSaveRecord) {
    {
        Built b(360, 640);
        EXPECT_EQ(shows(b.w.img, "linkbuttonbuttonup"), "button084");
        EXPECT_EQ(shows(b.w.img, "soundbuttonup"), "button008");
        EXPECT_EQ(shows(b.w.img, "effectbuttonup"), "button010");
        EXPECT_EQ(shows(b.w.img, "getgoldbuttonmiddle"), "button029");
    }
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
