// The layer tree after Build: parents, drawing order and initial visibility.
#include <gtest/gtest.h>

#include <vector>

#include "screens/sys_build.h"
#include "screens_fixture.h"

namespace kvr::test {
namespace {

// The expected layer tree is held as a table of parents with their children in drawing order, and
// the world made by Build is compared with it. The first tests walk that table for order,
// visibility and names. The others look at what is really visible through the chain of parents, at
// the full order of the play screen, and at a repeated Build and one that starts without a stage
// layer. Each test makes its own world, so none depends on another.
struct Node {
    const char* name;
    bool shown;
};

// `children` must be the complete list: the test compares its size with the parent's child count,
// so a new layer needs an entry at its exact position, with its initial visibility.
struct Level {
    const char* parent;
    std::vector<Node> children; // in drawing order
};

// clang-format off
const std::vector<Level> kTree = {
    {"stage",
     {{"totstagebg", true},   {"totgamestage", false}, {"menustage", true},    {"settingstage", false},
      {"mobinfostage", false}, {"keystage", false},     {"confirmstage", false}, {"rankstage", false},
      {"getboxstage", false}, {"aboutstage", false},   {"versionstage", false}, {"startshowstage", false}}},
    {"totgamestage",
     {{"Bgstage", true},        {"Poeplestage", true},    {"Thingstage", true},   {"daostage", true},
      {"daoeffectstage", true}, {"UIstage", true},        {"talkstage", false},   {"Zhunpcstage", false},
      {"Znpcstage", false},     {"floorstage", false},    {"Endlessstage", false}, {"Getplayerstage", false},
      {"upgradestage", false},  {"Bagstage", false},      {"winfailstage", false}, {"doorstage", false},
      {"bagupstage", false},    {"neigoustage", false},   {"webgoldstage", false}}},
    {"Poeplestage", {{"Mobstage", true}, {"Talkplayerstage", false}, {"Herostage", true}}},
    {"Bagstage",
     {{"bagthingstage", true}, {"baginfostage", true}, {"bagherostage", true}, {"shopstage", true},
      {"composestage", true}, {"fuwenupstage", true}, {"bagmovething", true}}},
    {"menustage", {{"startstage", true}, {"getphonestage", false}, {"buildstage", false}}},
    {"Herostage", {{"Playhero0", true}, {"Playhero1", true}, {"Playhero2", true}}},
};
// clang-format on

plat::DisplayObject* byName(const ScreenWorld& w, const std::string& n) {
    // Layers are tried first, then pictures and buttons, because the table mixes both: totstagebg
    // and bagmovething are found in img.
    if (plat::Container* l = w.sparr[n]) return l;
    return w.img[n];
}

TEST(BuildLayers, TreeOrderAndVisibility) {
    ScreenWorld w;
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    EXPECT_EQ(sb.bulidcomplete, 4);
    // The value is just below 1, and the comparison is tight enough that a plain 1.0 would fail.
    EXPECT_DOUBLE_EQ(w.sparr["stage"]->alpha(), 0.99999);
    for (const Level& level : kTree) {
        SCOPED_TRACE(level.parent);
        plat::Container* parent = w.sparr[level.parent];
        ASSERT_NE(parent, nullptr);
        // Has to be an ASSERT: the loop below reads childAt(i) for each expected child.
        ASSERT_EQ(parent->numChildren(), level.children.size());
        for (std::size_t i = 0; i < level.children.size(); ++i) {
            const Node& n = level.children[i];
            plat::DisplayObject* obj = byName(w, n.name);
            ASSERT_NE(obj, nullptr) << n.name;
            EXPECT_EQ(parent->childAt(i).get(), obj) << n.name << " at " << i;
            EXPECT_EQ(obj->visible, n.shown) << n.name;
        }
    }
    // The language switch is the settings dialog's last child and shown.
    plat::Container* settings = w.sparr["settingstage"];
    // Looked up from the end, so the settings dialog may gain controls without changing this test,
    // as long as they go below the language layer.
    EXPECT_EQ(settings->childAt(settings->numChildren() - 1).get(), w.sparr["languagestage"]);
    EXPECT_TRUE(w.sparr["languagestage"]->visible);
    EXPECT_EQ(shows(w.img, "totstagebg"), "image048");
    EXPECT_DOUBLE_EQ(w.img["totstagebg"]->scaleX, 10);
}

TEST(BuildLayers, EveryScreenLayerEndsInStage) {
    ScreenWorld w;
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    for (const Level& level : kTree) {
        for (const Node& n : level.children) {
            std::string name = n.name;
            if (w.sparr.has(name) && name.rfind("Playhero", 0) != 0) {
                // The size test comes first because size() - 5 would wrap around for a shorter
                // name. For "Bgstage" the comparison starts at position 2. The dialog overlap test
                // picks its dialogs by this same ending. Pictures in the table and the Playhero
                // cards are exempt.
                EXPECT_TRUE(name.size() >= 5 && name.compare(name.size() - 5, 5, "stage") == 0) << name;
            }
        }
    }
}

TEST(BuildLayers, ChainShowsTheStartMenuWhenTheCoverFades) {
    ScreenWorld w;
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    // shownOnScreen differs from the `visible` flag checked above: Bgstage has its own flag on,
    // yet is not shown because totgamestage is off.
    EXPECT_TRUE(w.sparr["menustage"]->shownOnScreen());
    EXPECT_TRUE(w.sparr["startstage"]->shownOnScreen());
    EXPECT_FALSE(w.sparr["Bgstage"]->shownOnScreen()); // inside the hidden game screen
    EXPECT_FALSE(w.sparr["confirmstage"]->shownOnScreen());
}

TEST(BuildLayers, PlayScreenDrawingOrder) {
    ScreenWorld w;
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    std::vector<std::string> order;
    // The sum is 103, the number of children expected on Bgstage, one term for each group pushed
    // below.
    order.reserve(36 + 4 + 36 + 10 + 9 + 8);
    for (int i = 0; i < 36; ++i) order.push_back("landbg" + std::to_string(i));
    for (const char* n : {"landbgup", "landbgleft", "landbgright", "landbgdown"}) order.push_back(n);
    for (int i = 0; i < 36; ++i) order.push_back("landmove" + std::to_string(i));
    for (const char* n :
         {"landuibg", "tip", "landuibg2", "landuiname", "floor", "floortot", "food", "totfood", "gold", "hor"})
        order.push_back(n);
    for (int i = 0; i < 9; ++i) order.push_back("state" + std::to_string(i));
    for (const char* n :
         {"showhp", "showmp", "showhpqqq", "showmpqqq", "showhpnum", "showtothpnum", "showmpnum", "showtotmpnum"})
        order.push_back(n);
    plat::Container* bg = w.sparr["Bgstage"];
    // Together with the loop this leaves no room for an unlisted child, which the inventory test
    // would let pass.
    ASSERT_EQ(bg->numChildren(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(bg->childAt(i).get(), byName(w, order[i])) << order[i] << " at " << i;
    }
    // The drag picture is the last thing on the HUD layer.
    plat::Container* ui = w.sparr["UIstage"];
    EXPECT_EQ(ui->childAt(ui->numChildren() - 1).get(), w.img["showthing"]);
    EXPECT_EQ(ui->childAt(0).get(), w.sparr["fast0"]);
}

TEST(BuildLayers, BuildsOncePerWorld) {
    ScreenWorld w;
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    const std::size_t children = w.sparr["stage"]->numChildren();
    // The pointer is kept to show that the second Build leaves the same button in place; an equal
    // child count alone would not reveal a replaced object.
    plat::DisplayObject* start = w.img["start"];
    sb.Build(w.sparr, w.img, w.info);
    EXPECT_EQ(w.sparr["stage"]->numChildren(), children);
    EXPECT_EQ(w.img["start"], start);
    EXPECT_EQ(sb.bulidcomplete, 4);
}

TEST(BuildLayers, WithoutAStageLayerBuildMakesOne) {
    ScreenWorld w;
    // The layer map and the display root are both emptied, so no stage is left in either and Build
    // has to create one.
    w.sparr.layers.clear();
    w.root->removeChildren();
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    EXPECT_EQ(sb.bulidcomplete, 4);
    // Asserted because the next line reads the layer's parent, which must be the root again.
    ASSERT_TRUE(w.sparr.has("stage"));
    EXPECT_EQ(w.sparr["stage"]->parent(), w.root.get());
}

} // namespace
} // namespace kvr::test
