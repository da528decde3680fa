// The play screen showing the game state: move and attack markers, the floor
// with its things and monsters, the top bar, party-state icons, the quick-use
// slots, party-state pop-ups on the cards and the achievement posts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "screens_fixture.h"
#include "state/floor_gen.h"
#include "state/new_game.h"
#include "state/number_label.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr::test {
namespace {

// S puts a plain number into the scrambled form that the game records hold, and
// SysFigure::ArrToNum turns it back. The lower-case s is unrelated: it only makes an index into
// text for building names such as "landmove15".
ScrambledNumber S(long long n) { return SysFigure::NumEncrypt(n); }
std::string s(int i) { return std::to_string(i); }

// Pixels between the last two glyphs of a label (glyph width times t less the overlap).
double gap(const Img& img, const std::string& name) {
    // The result is -1 for a missing label or one with fewer than two glyphs, which cannot equal
    // an expected spacing. Hidden glyphs count here, unlike in digits, so the spacing can be
    // checked even where a label shows a single digit.
    auto label = img.get<NumberLabel>(name);
    if (!label || label->glyphs.size() < 2) return -1;
    const auto& g = label->glyphs;
    return g[g.size() - 1]->x - g[g.size() - 2]->x;
}

// The digits a label shows, left to right, for glyph pictures "text" + glyph + style.
std::string digits(const Img& img, const std::string& name, const std::string& style) {
    // Failures come back as text, "?" for a missing label and "bad:" with the picture name for a
    // wrong glyph, so the failed comparison itself shows what went wrong.
    auto label = img.get<NumberLabel>(name);
    if (!label) return "?";
    std::string out;
    for (const auto& g : label->glyphs) {
        if (!g->visible) continue;
        const std::string& pic = g->textureName();
        // The size test comes before the subtraction below, which would wrap around on a name
        // shorter than prefix plus style. With style "c", "text7c" has 6 characters, so substr(4,
        // 6 - 4 - 1) yields "7".
        if (pic.rfind("text", 0) != 0 || pic.size() < 4 + style.size() ||
            pic.compare(pic.size() - style.size(), style.size(), style) != 0)
            return "bad:" + pic;
        out += pic.substr(4, pic.size() - 4 - style.size());
    }
    return out;
}

// Builds a monster entity from a MobRecord, with the stats scrambled. Passing hp 0 makes a dead
// monster, which the reach test relies on.
MapEntity mob(const std::string& name, CellPos cell, int hp = 10, int atk = 3, int def = 1,
              const std::string& frame = "block16") {
    MobRecord r;
    r.entityname = name;
    r.entitycell = cell;
    r.mobstats.mobhp = S(hp);
    r.mobstats.mobatk = S(atk);
    r.mobstats.mobdef = S(def);
    r.mobframe = frame;
    return MapEntity(r);
}

// Card data for one hero. Only current health, attack and defence vary; the other values are
// fixed. A curhp of 0 stands for a dead hero in the effect tests.
HeroView view(int curhp, int atk = 20, int def = 5) {
    HeroView v;
    v.cardimages = {"minor003", "wepon012", "body004", "face001", "bg0", "block13"};
    v.herostats.curhp = S(curhp);
    v.herostats.maxhp = S(100);
    v.herostats.curmp = S(7);
    v.herostats.maxmp = S(10);
    v.herostats.attack = S(atk);
    v.herostats.defence = S(def);
    return v;
}

// The play screen built at scale 2, a new game's record and an empty floor.
class GameView : public ::testing::Test {
protected:
    // Build comes first because the tests look up layers and pictures by name in w.sparr and
    // w.img. The base data is prepared before the hero, run state and floor are replaced with
    // known values.
    void SetUp() override {
        sb.Build(w.sparr, w.img, w.info);
        data.BuildbaseData(0);
        data.allinfo = BuildHero(HeroRoll{});
        data.otherinfo = RunState::fresh();
        data.mapinfo = floor({2, 2});
        // w.info receives plain addresses of fixture members, so a test that changes data, fx or
        // gp afterwards is seen by the screen code without any further wiring.
        w.info.sysBuildData = &data;
        w.info.sysBuild = &sb;
        w.info.sysEffect = &fx;
        w.info.counters = &gp;
        gp.nowfood = 120;
    }

    // Makes a 6 by 6 floor. The position of an entity in the list matters: setmap names its
    // display objects after that index, so the second entity becomes "mobstage1" or "landthing1".
    static FloorMap floor(CellPos lead, std::vector<MapEntity> entities = {}) {
        FloorMap m;
        m.partycell = lead;
        // Gives each cell its own picture, "map010" for cell 0 up to "map045" for cell 35, so a
        // tile drawn on the wrong cell shows up in the comparison.
        for (int i = 0; i < 36; ++i) m.tilenames.push_back("map0" + s(10 + i));
        // The order is up, down, right, left, as the border checks in the setmap test expect.
        m.bordernames = {"map108", "map111", "map110", "map109"};
        m.floorcounter = {2, 3};
        m.entities = std::move(entities);
        return m;
    }
    // The first hero must have a weapon in the slot, since the optional is dereferenced without a
    // check. A test that emptied the slot has to refill it before calling this.
    void setWeapon(int type) { data.allinfo.partyheroes[0]->weaponslot->equipheader.equiptype = type; }

    // Visible markers by cell: the picture each shows.
    std::map<int, std::string> markers() const {
        // Hidden markers are left out, so comparing the whole map also catches a marker that
        // should not be there. Cells are numbered row by row, y * 6 + x: cell (3, 2) is 15.
        std::map<int, std::string> out;
        for (int i = 0; i < 36; ++i)
            if (w.img["landmove" + s(i)]->visible) out[i] = shows(w.img, "landmove" + s(i));
        return out;
    }
    void drawMarkers() { b.showMoveOrAtk(w.sparr, w.img, w.info); }
    void drawFloor() { b.setmap(w.sparr, w.img, w.info, data.mapinfo); }
    // Runs n frames by hand, which lets the tests name the exact frame on which a pop-up or a post
    // appears or goes.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) w.root->frames().dispatch();
    }
    // Left and top of a cell in pixels at scale 2 on a 1280-pixel game area.
    static plat::Point corner(CellPos c) { return {(6 + 58.0 * c.x) * 2, ((640 - 348) / 2.0 + 58 * c.y) * 2}; }

    ScreenWorld w{720, 1280};
    SysBuild sb;
    // A reference into sb, so sb must stay declared before it.
    SysBuild2& b = sb.sysb;
    SysBuildData data;
    SysEffect fx;
    kvr::HudCounters gp; // the play screen's rolling counters
};

const std::string kMove = "image027", kAtk = "image039";

// ---- Markers ----

TEST_F(GameView, NeighbourMarkersFollowTheGridEdges) {
    // The lead cell and the marker indices around it. From (2, 2), index 14, the neighbours are 14
    // - 1, 14 - 6, 14 + 1 and 14 + 6, giving 13, 8, 15 and 20. At a row end plain index arithmetic
    // would run on into the next row, which the edge cases rule out.
    struct Case {
        CellPos lead;
        std::set<int> shown;
    } cases[] = {
        {{0, 0}, {1, 6}},          // corner: right and down only
        {{5, 0}, {4, 11}},         // row end: no right marker on cell 6
        {{0, 1}, {0, 7, 12}},      // row start: no left marker on cell 5
        {{5, 5}, {34, 29}},        // far corner: left and up
        {{2, 2}, {13, 8, 15, 20}}, // middle: all four
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lead.index());
        data.mapinfo = floor(c.lead);
        drawMarkers();
        std::map<int, std::string> want;
        for (int i : c.shown) want[i] = kMove;
        EXPECT_EQ(markers(), want);
    }
}

TEST_F(GameView, NeighbourContentDecidesTheMarker) {
    // The thing placed to the right of the lead, on cell 15, and the picture expected there. Some
    // names block the way and get no marker, others can be walked onto, and a living monster gets
    // the attack marker.
    struct Case {
        std::string name;
        std::string marker; // "" none
    } cases[] = {
        {"block125", ""},    {"block127", ""},    {"block139", ""},    {"block140", ""},    {"block142", ""},
        {"block144", ""},    {"block149", ""},    {"block154", ""},    {"block143", kMove}, {"block155", kMove},
        {"block107", kMove}, {"block131", kMove}, {"block101", kMove}, {"block100", kMove}, {"block132", kMove},
        {"block102", kMove}, {"mob004", kAtk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name containing "mob" needs a full monster record with health; anything else is a
        // plain thing known by its name alone.
        MapEntity e = c.name.find("mob") != std::string::npos ? mob(c.name, {3, 2}) : MapEntity(c.name, {3, 2});
        data.mapinfo = floor({2, 2}, {e});
        drawMarkers();
        // The three other neighbours are empty and must keep their move markers whatever stands on
        // cell 15.
        std::map<int, std::string> want = {{13, kMove}, {8, kMove}, {20, kMove}};
        if (!c.marker.empty()) want[15] = c.marker;
        EXPECT_EQ(markers(), want);
    }
}

TEST_F(GameView, WeaponReachMarksMonstersAwayFromTheLead) {
    // Equipment type of the lead's weapon and the monsters it reaches from (2, 2). Type 0 reaches
    // no further than bare hands, type 1 adds the cell two away in a line and the diagonal one,
    // and type 2 also reaches the far corner.
    struct Case {
        int weapon; // -1: no weapon
        bool twoAway, diagonal, far;
    } cases[] = {
        {-1, false, false, false},
        {0, false, false, false},
        {1, true, true, false},
        {2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        if (c.weapon < 0) data.allinfo.partyheroes[0]->weaponslot.reset();
        else {
            // The first case emptied the slot, so a weapon has to be put back before setWeapon
            // writes through it.
            if (!data.allinfo.partyheroes[0]->weaponslot) data.allinfo.partyheroes[0]->weaponslot = EquipItem{};
            setWeapon(c.weapon);
        }
        data.mapinfo = floor({2, 2}, {mob("mob001", {4, 2}), mob("mob002", {3, 3}), mob("mob003", {5, 5}),
                                      mob("mob004", {0, 0}, 0)}); // the last one is dead
        drawMarkers();
        auto m = markers();
        // The count test comes first because operator[] on a map would insert an empty entry for a
        // missing cell. Cell 16 is (4, 2), 21 is (3, 3) and 35 is (5, 5).
        EXPECT_EQ(m.count(16) ? m[16] : "", c.twoAway ? kAtk : "");
        EXPECT_EQ(m.count(21) ? m[21] : "", c.diagonal ? kAtk : "");
        EXPECT_EQ(m.count(35) ? m[35] : "", c.far ? kAtk : "");
        // The monster at (0, 0) has no health left, so it gets no marker even with the weapon that
        // reaches across the whole floor.
        EXPECT_EQ(m.count(0), 0u);
        EXPECT_EQ(m[15], kMove); // the neighbours stay move markers
    }
}

TEST_F(GameView, LeadInAnotherPartySlotUsesItsOwnWeapon) {
    data.allinfo.partyheroes[1] = data.allinfo.partyheroes[0];
    // The two heroes get different reach: type 2 for hero 1 and type 0 for hero 0. The monster at
    // (5, 5) is marked only if the weapon is taken from the hero named first in partyorder, not
    // from array slot 0.
    data.allinfo.partyheroes[1]->weaponslot->equipheader.equiptype = 2;
    setWeapon(0);
    data.allinfo.globalinfo.partyorder = {1, 0, 2};
    data.mapinfo = floor({2, 2}, {mob("mob001", {5, 5})});
    drawMarkers();
    EXPECT_EQ(markers()[35], kAtk);
}

TEST_F(GameView, RemovedEntityIsSkippedAndHideOnlyHidesEverything) {
    MapEntity gone("block125", {3, 2});
    // clear() turns the entry into a removed entity that keeps its place in the list. The cell is
    // set again afterwards, so that the entry has a matching position and can be skipped only for
    // being empty.
    gone.clear();
    gone.entitycell = {3, 2}; // a stale cell must not matter
    // The empty entry ahead of an obstacle on the same cell: the obstacle decides.
    data.mapinfo =
        floor({2, 2}, {gone, MapEntity("block125", {3, 2}), MapEntity("block140", {2, 1}), mob("mob001", {2, 3})});
    drawMarkers();
    // Cells 15 and 8 are blocked by "block125" and "block140", 13 is free and 20 holds the
    // monster. Had the search stopped at the empty entry, 15 would have received a move marker.
    EXPECT_EQ(markers(), (std::map<int, std::string>{{13, kMove}, {20, kAtk}}));
    // Alone on its cell it counts as nothing there.
    data.mapinfo.entities[1].clear();
    drawMarkers();
    EXPECT_EQ(markers(), (std::map<int, std::string>{{13, kMove}, {15, kMove}, {20, kAtk}}));

    // With the last argument true the call hides the markers and draws none. It also puts the move
    // picture back on all 36, including cell 20, which showed the attack picture just before.
    b.showMoveOrAtk(w.sparr, w.img, w.info, true);
    EXPECT_TRUE(markers().empty());
    for (int i = 0; i < 36; ++i) EXPECT_EQ(shows(w.img, "landmove" + s(i)), kMove) << i;
}

// ---- Floor ----

TEST_F(GameView, SetmapDrawsTheFloorItsEntitiesAndTheTopBar) {
    MapEntity gone("block131", {4, 4});
    gone.clear();
    // List positions decide the names checked below: door 0, monster 1, chest 2, decoration 3,
    // removed entry 4 and plain thing 5. The removed entry still uses up its number, so the last
    // one is "landthing5" and not "landthing4".
    data.mapinfo = floor({2, 2}, {MapEntity("block101", {0, 0}), mob("mob007", {3, 1}, 25, 7, 4, "block17"),
                                  MapEntity("block111", {5, 5}), MapEntity("block127", {1, 4}), gone,
                                  MapEntity("block136", {4, 0})});
    data.mapinfo.floorcounter = {4, 9};
    // The door really is at index 0, so this value stays as it is, while the chest index has to
    // change from -1 to 2.
    data.otherinfo.doorindex = 0;
    data.otherinfo.chestindex = -1;
    data.allinfo.globalinfo.goldnum = S(345);
    data.allinfo.globalinfo.hornum = S(67);
    data.allinfo.globalinfo.foodcap = S(120);
    data.allinfo.globalinfo.foodbonus = S(30);
    data.allinfo.globalinfo.foodnum = S(99);
    data.allinfo.globalinfo.curstage = S(3);
    // The shown food comes from this counter. It differs from the stored 99 on purpose, so the
    // check can tell which of the two was read.
    gp.nowfood = 88;
    // Both are made visible beforehand to prove that setmap hides them. Cell 10 is (4, 1), which
    // is not next to the lead, so its marker must be gone after the redraw.
    w.sparr["daostage"]->visible = true;
    w.img["landmove10"]->visible = true;
    drawFloor();

    for (int i = 0; i < 36; ++i) EXPECT_EQ(shows(w.img, "landbg" + s(i)), "map0" + s(10 + i));
    EXPECT_EQ(shows(w.img, "landbgup"), "map108");
    EXPECT_EQ(shows(w.img, "landbgdown"), "map111");
    EXPECT_EQ(shows(w.img, "landbgright"), "map110");
    EXPECT_EQ(shows(w.img, "landbgleft"), "map109");
    EXPECT_EQ(markers(), (std::map<int, std::string>{{13, kMove}, {8, kMove}, {15, kMove}, {20, kMove}}));

    // The monster's sub-layer at its cell with its picture, frame and numbers.
    plat::Container* mobs = w.sparr["Mobstage"];
    ASSERT_EQ(mobs->numChildren(), 1u);
    plat::Container* layer = w.sparr["mobstage1"];
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(mobs->childAt(0).get(), layer);
    // Cell (3, 1) lies at x = (6 + 58 * 3) * 2 = 360 and y = (146 + 58) * 2 = 408, where 146 is
    // half of what a 348-high grid leaves free in 640.
    EXPECT_DOUBLE_EQ(layer->x, corner({3, 1}).x);
    EXPECT_DOUBLE_EQ(layer->y, corner({3, 1}).y);
    EXPECT_EQ(shows(w.img, "mobbg1"), "bg1");
    EXPECT_EQ(shows(w.img, "mob1"), "mob007");
    EXPECT_EQ(shows(w.img, "mobblock1"), "block17");
    for (const char* n : {"mobbg1", "mob1", "mobblock1"}) EXPECT_EQ(w.img[n]->parent(), layer) << n;
    // The positions are relative to the monster's sub-layer and given before scaling, hence the
    // factor 2 in the checks. The attack and defence here have one digit, yet their spacing is
    // checked too, so these labels need at least two glyphs with the unused ones hidden.
    const struct {
        const char* name;
        const char* value;
        double x, y;
    } nums[] = {{"mob1hp", "25", 38, 6}, {"mob1atk", "7", 1, 43}, {"mob1def", "4", 38, 43}};
    for (const auto& n : nums) {
        SCOPED_TRACE(n.name);
        ASSERT_TRUE(w.img.get<NumberLabel>(n.name));
        EXPECT_EQ(w.sparr[n.name]->parent(), layer);
        EXPECT_EQ(digits(w.img, n.name, "c"), n.value);
        EXPECT_DOUBLE_EQ(w.sparr[n.name]->x, n.x * 2);
        EXPECT_DOUBLE_EQ(w.sparr[n.name]->y, n.y * 2);
        EXPECT_DOUBLE_EQ(gap(w.img, n.name), (10 - 2) * 2); // "text0c" is 10 wide, overlap 2
    }

    // Things at their cells; the decoration's top one cell higher; the empty entry skipped.
    plat::Container* things = w.sparr["Thingstage"];
    const struct {
        const char* name;
        const char* picture;
        CellPos cell;
        double up;
    } pics[] = {{"landthing0", "block101", {0, 0}, 0},
                {"landthing2", "block111", {5, 5}, 0},
                {"landthing3", "block127", {1, 4}, 0},
                {"landthingA3", "block128", {1, 4}, 58},
                {"landthing5", "block136", {4, 0}, 0}};
    // Five children from four things: "block127" adds its top part "block128" under the name
    // "landthingA3". Comparing the count also catches anything drawn for the monster or the
    // removed entry on this layer.
    EXPECT_EQ(things->numChildren(), std::size(pics));
    for (const auto& p : pics) {
        SCOPED_TRACE(p.name);
        plat::DisplayObject* o = w.img[p.name];
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->parent(), things);
        EXPECT_EQ(shows(w.img, p.name), p.picture);
        EXPECT_DOUBLE_EQ(o->x, corner(p.cell).x);
        // For the top part at (1, 4) this gives (146 + 232) * 2 - 58 * 2 = 640, exactly one cell
        // above its base at 756.
        EXPECT_DOUBLE_EQ(o->y, corner(p.cell).y - p.up * 2);
    }
    EXPECT_FALSE(w.img.has("landthing4"));
    EXPECT_FALSE(w.img.has("landthingA2"));
    EXPECT_EQ(data.otherinfo.doorindex, 0);
    EXPECT_EQ(data.otherinfo.chestindex, 2);
    EXPECT_FALSE(w.sparr["daostage"]->visible);

    EXPECT_EQ(digits(w.img, "floor", ""), "4");
    EXPECT_EQ(digits(w.img, "floortot", ""), "9");
    EXPECT_EQ(digits(w.img, "gold", ""), "345");
    // Capacity and bonus are added for this label: 120 + 30 = 150.
    EXPECT_EQ(digits(w.img, "totfood", ""), "150");
    EXPECT_EQ(digits(w.img, "food", ""), "88"); // the HUD counter, not the store
    EXPECT_EQ(digits(w.img, "hor", ""), "67");
    for (const char* n : {"floor", "floortot", "gold", "totfood", "food", "hor"})
        EXPECT_DOUBLE_EQ(gap(w.img, n), (11 - 2) * 2) << n; // "text0" is 11 wide, overlap 2
}

TEST_F(GameView, GeneratedFloorsDrawEveryEntityOnItsCell) {
    struct Case {
        int stage, floor;
        bool door, chest;
    } cases[] = {
        {1, 3, true, true}, // a stage's last floor: locked door and chest
        {5, 1, true, false},
        {-1, 10, true, true}, // every tenth endless floor has a chest
        {0, 1, true, false},  // the town: its gate "block100" is the door
    };
    // A fixed seed makes the generated floors the same on each run. The expected layout is still
    // worked out from the entities, so the test does not depend on what the generator places
    // where.
    plat::SeededRandom rnd(7);
    data.allinfo.globalinfo.mobseen.assign(43, true);
    data.allinfo.globalinfo.progress = S(15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        data.allinfo.globalinfo.curstage = S(c.stage);
        data.mapinfo = BuildMapData(data, rnd, c.stage, c.floor);
        // Both are reset before each draw, because setmap leaves them untouched when it finds no
        // door or no chest and an index from the previous floor would stay.
        data.otherinfo.doorindex = 0;
        data.otherinfo.chestindex = -1;
        drawFloor();
        // The loop works out the expected door, chest and child counts from the entity list alone;
        // they are compared with what setmap recorded and drew once the loop is done.
        int door = -1, chest = -1;
        std::size_t mobs = 0, things = 0;
        for (std::size_t k = 0; k < data.mapinfo.entities.size(); ++k) {
            const MapEntity& e = data.mapinfo.entities[k];
            SCOPED_TRACE(e.entityname);
            const std::string ks = s(static_cast<int>(k));
            if (e.ismob()) {
                ++mobs;
                // The checks for existence are fatal, because the lines after them follow the
                // looked-up pointer.
                ASSERT_TRUE(w.sparr.has("mobstage" + ks));
                EXPECT_EQ(shows(w.img, "mob" + ks), e.entityname);
                EXPECT_EQ(shows(w.img, "mobblock" + ks), e.mobframe);
                EXPECT_DOUBLE_EQ(w.sparr["mobstage" + ks]->x, corner(e.entitycell).x);
                EXPECT_DOUBLE_EQ(w.sparr["mobstage" + ks]->y, corner(e.entitycell).y);
                EXPECT_EQ(digits(w.img, "mob" + ks + "hp", "c"), s(SysFigure::ArrToNum(e.mobstats.mobhp)));
                continue;
            }
            ++things;
            ASSERT_TRUE(w.img.has("landthing" + ks));
            EXPECT_EQ(shows(w.img, "landthing" + ks), e.entityname);
            EXPECT_DOUBLE_EQ(w.img["landthing" + ks]->x, corner(e.entitycell).x);
            EXPECT_DOUBLE_EQ(w.img["landthing" + ks]->y, corner(e.entitycell).y);
            // A thing may come with a second picture, such as a decoration's top or a badge, which
            // also counts as a child of the thing layer.
            if (w.img.has("landthingA" + ks)) ++things;
            if (e.entityname == "block100" || e.entityname == "block101") door = static_cast<int>(k);
            // The length and prefix are tested before the number is read, so stoi gets exactly
            // three characters. The odd codes from 107 to 115 are the chest names; "block108"
            // would not count.
            if (e.entityname.rfind("block1", 0) == 0 && e.entityname.size() == 8) {
                const int code = std::stoi(e.entityname.substr(5));
                if (code >= 107 && code <= 115 && code % 2 == 1) chest = static_cast<int>(k);
            }
        }
        EXPECT_EQ(w.sparr["Mobstage"]->numChildren(), mobs);
        EXPECT_EQ(w.sparr["Thingstage"]->numChildren(), things);
        // The town is the only one of these floors without monsters, and the comparison works both
        // ways: the other three must have at least one.
        EXPECT_EQ(c.stage == 0, mobs == 0);
        // With no door in the list the value from the reset, 0, must remain. Index 0 alone
        // therefore does not say whether a door exists, which is why door >= 0 is checked
        // separately.
        EXPECT_EQ(data.otherinfo.doorindex, door < 0 ? 0 : door);
        EXPECT_EQ(data.otherinfo.chestindex, chest);
        EXPECT_EQ(chest >= 0, c.chest);
        EXPECT_EQ(door >= 0, c.door);
    }
}

TEST_F(GameView, EveryChestAndDoorNameIsRecorded) {
    for (const char* chest : {"block107", "block109", "block111", "block113", "block115"}) {
        SCOPED_TRACE(chest);
        data.otherinfo.doorindex = 0;
        data.otherinfo.chestindex = -1;
        // A plain thing comes first so that the door is at index 1 and the chest at 2, both
        // different from the values set before the draw.
        data.mapinfo =
            floor({2, 2}, {MapEntity("block136", {0, 0}), MapEntity("block100", {1, 0}), MapEntity(chest, {5, 5})});
        drawFloor();
        EXPECT_EQ(data.otherinfo.doorindex, 1);
        EXPECT_EQ(data.otherinfo.chestindex, 2);
    }
    // Without a door or a chest the values set before stay.
    data.otherinfo.doorindex = 0;
    data.otherinfo.chestindex = -1;
    data.mapinfo = floor({2, 2}, {MapEntity("block136", {0, 0})});
    drawFloor();
    EXPECT_EQ(data.otherinfo.doorindex, 0);
    EXPECT_EQ(data.otherinfo.chestindex, -1);
}

TEST_F(GameView, TownBadgeOnlyForANewNpcNotYetMet) {
    // A badge needs three things at once: stage 0, an extra value of true and an npc not met yet.
    // Each case without a badge breaks just one of them, either with a false or default extra, a
    // met npc or another stage.
    struct Case {
        int stage;
        ThingExtra extra;
        bool met;
        bool badge;
    } cases[] = {
        {0, true, false, true},          {0, true, true, false},  {0, false, false, false},
        {0, ThingExtra{}, false, false}, {3, true, false, false}, // only in the town
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " met " << c.met << " badge " << c.badge);
        data.allinfo.globalinfo.curstage = S(c.stage);
        // Refilled for each case so that an npc met in an earlier case does not carry over.
        data.allinfo.globalinfo.npcmet.assign(npcarr.size(), false);
        data.allinfo.globalinfo.npcmet[1] = c.met; // "block132"
        data.mapinfo = floor({2, 1}, {MapEntity("block125", {0, 0}), MapEntity("block132", {4, 0}, c.extra)});
        drawFloor();
        EXPECT_EQ(w.img.has("landthingA1"), c.badge);
        EXPECT_EQ(w.sparr["Thingstage"]->numChildren(), c.badge ? 3u : 2u);
        if (c.badge) {
            EXPECT_EQ(shows(w.img, "landthingA1"), "image150");
            // The badge sits 18 to the right and 10 above the cell corner, before scaling. For (4,
            // 0) that is x = 476 + 36 = 512 and y = 292 - 20 = 272.
            EXPECT_DOUBLE_EQ(w.img["landthingA1"]->x, corner({4, 0}).x + 18 * 2);
            EXPECT_DOUBLE_EQ(w.img["landthingA1"]->y, corner({4, 0}).y - 10 * 2);
        }
    }
}

TEST_F(GameView, SecondFloorLeavesNothingOfTheFirstBehind) {
    data.mapinfo =
        floor({2, 2}, {MapEntity("block101", {0, 0}), MapEntity("block127", {1, 4}), MapEntity("block107", {5, 5}),
                       mob("mob001", {3, 3}), mob("mob002", {4, 4}), mob("mob003", {0, 5})});
    drawFloor();
    ASSERT_EQ(w.sparr["Mobstage"]->numChildren(), 3u);
    // Three things plus the top of the decoration at index 1.
    ASSERT_EQ(w.sparr["Thingstage"]->numChildren(), 4u);

    data.otherinfo.doorindex = 0;
    data.otherinfo.chestindex = -1;
    // The kinds swap places: index 0 was a door and is now a monster, and index 1 was a decoration
    // with a top and is now a plain thing. Reused names must show the new content, and the names
    // no longer in use must be gone.
    data.mapinfo = floor({1, 1}, {mob("mob009", {3, 1}, 40), MapEntity("block136", {4, 0})});
    drawFloor();
    EXPECT_EQ(w.sparr["Mobstage"]->numChildren(), 1u);
    EXPECT_EQ(w.sparr["Thingstage"]->numChildren(), 1u);
    EXPECT_EQ(shows(w.img, "mob0"), "mob009");
    EXPECT_EQ(digits(w.img, "mob0hp", "c"), "40");
    // Background, monster picture, frame and the three numbers. More than six would mean that
    // parts were added to an old sub-layer.
    EXPECT_EQ(w.sparr["mobstage0"]->numChildren(), 6u);
    EXPECT_EQ(shows(w.img, "landthing1"), "block136");
    // Names are checked as well as child counts, since an object taken off its layer could still
    // be found under its old name in the lookup tables.
    for (const char* n :
         {"landthing0", "landthing2", "landthingA1", "mob3", "mobbg4", "mobblock5", "mob3hp", "mob4atk", "mob5def"})
        EXPECT_FALSE(w.img.has(n)) << n;
    for (const char* n : {"mobstage3", "mobstage4", "mobstage5", "mob3hp", "mob4atk", "mob5def"})
        EXPECT_FALSE(w.sparr.has(n)) << n;
    EXPECT_EQ(data.otherinfo.doorindex, 0);
    EXPECT_EQ(data.otherinfo.chestindex, -1);
}

// ---- Party states ----

void setStates(partystate& ps, const std::vector<int>& active) {
    // Starts from a fresh state, so only the listed ones are active. The numbers 0 to 8 follow the
    // order in which the icons are drawn; the on/off states become true and the counted ones get a
    // value above 0.
    ps = partystate::fresh();
    for (int i : active) switch (i) {
        case 0: ps.vulnerable = true; break;
        case 1: ps.poisoned = S(2); break;
        case 2: ps.silenced = true; break;
        case 3: ps.weakened = true; break;
        case 4: ps.starving = true; break;
        case 5: ps.atkbuff = S(5); break;
        case 6: ps.resistbuff = S(5); break;
        case 7: ps.defbuff = S(5); break;
        case 8: ps.critbuff = S(5); break;
        }
}

TEST_F(GameView, StateIconsPackFromTheLeftInStateOrder) {
    // Active states and the icons expected from place 0 on. The second case lists 8, 0, 4 but
    // expects the icons of 0, 4, 8, so the order comes from the state number and not from when a
    // state was set.
    struct Case {
        std::vector<int> active;
        std::vector<std::string> icons;
    } cases[] = {
        {{1, 8}, {"image030", "image107"}},
        {{8, 0, 4}, {"image031", "image103", "image107"}},
        {{}, {}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8},
         {"image031", "image030", "image034", "image035", "image103", "image104", "image105", "image106", "image107"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icons.size());
        setStates(data.otherinfo.partystate, c.active);
        b.setstate(w.sparr, w.img, w.info);
        // All nine places are checked, because icons left from a longer earlier case must be
        // hidden again.
        for (int p = 0; p < 9; ++p) {
            const bool shown = p < static_cast<int>(c.icons.size());
            EXPECT_EQ(w.img["state" + s(p)]->visible, shown) << p;
            if (shown) {
                EXPECT_EQ(shows(w.img, "state" + s(p)), c.icons[p]) << p;
            }
        }
    }
    // A number state of 0 or less is not active.
    setStates(data.otherinfo.partystate, {});
    // The value is -3 rather than 0, so a test for "not zero" would wrongly show the icon.
    data.otherinfo.partystate.poisoned = S(-3);
    b.setstate(w.sparr, w.img, w.info);
    EXPECT_FALSE(w.img["state0"]->visible);
}

TEST_F(GameView, ClearstateResetsAfflictionsAndWithAllClearEverything) {
    // Without the all flag the first four states go, while starving and the four buffs stay. With
    // it the buffs go too and starving depends on the food counter: 50 clears it, 0 or less keeps
    // it.
    struct Case {
        bool all;
        long food;
        std::vector<std::string> icons; // left after the reset
        bool starving;
    } cases[] = {
        {false, 50, {"image103", "image104", "image105", "image106", "image107"}, true},
        {true, 50, {}, false},
        {true, 0, {"image103"}, true},
        {true, -4, {"image103"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "all " << c.all << " food " << c.food);
        // Each case starts with all nine states active, so whatever is off afterwards was switched
        // off by clearstate.
        setStates(data.otherinfo.partystate, {0, 1, 2, 3, 4, 5, 6, 7, 8});
        gp.nowfood = c.food;
        b.clearstate(w.sparr, w.img, w.info, c.all);
        const partystate& ps = data.otherinfo.partystate;
        EXPECT_FALSE(ps.vulnerable);
        EXPECT_EQ(SysFigure::ArrToNum(ps.poisoned), 0);
        EXPECT_FALSE(ps.silenced);
        EXPECT_FALSE(ps.weakened);
        EXPECT_EQ(ps.starving, c.starving);
        const int buff = c.all ? 0 : 5;
        EXPECT_EQ(SysFigure::ArrToNum(ps.atkbuff), buff);
        EXPECT_EQ(SysFigure::ArrToNum(ps.resistbuff), buff);
        EXPECT_EQ(SysFigure::ArrToNum(ps.defbuff), buff);
        EXPECT_EQ(SysFigure::ArrToNum(ps.critbuff), buff);
        // Reads the icons back to prove that clearstate also redraws them; the test makes no
        // setstate call of its own.
        std::vector<std::string> icons;
        for (int p = 0; p < 9; ++p)
            if (w.img["state" + s(p)]->visible) icons.push_back(shows(w.img, "state" + s(p)));
        EXPECT_EQ(icons, c.icons);
    }
}

// ---- Quick slots ----

RuneItem rune(int skill, int level) { return RuneItem{skill, S(level), S(0)}; }

TEST_F(GameView, QuickSlotsShowRunesAndTheFirstTwoBagSlots) {
    EquipItem eq;
    eq.equipheader.equiptype = 6;
    eq.equipheader.equipimage = "body007";
    eq.equipheader.qualityframe = "bg4";
    // One filled slot per case. Slots 0 and 1 are the hero's rune slots, 2 and 3 the first two bag
    // slots. A rune shows its cost times level + 1, so level 2 gives three times the base, while
    // stones and consumables show their count. Consumable 16 uses picture 5, which is 16 - 11.
    struct Case {
        std::string what;
        int slot;
        std::optional<RuneItem> heroRune; // slots 0, 1
        BagSlot bag;                      // slots 2, 3
        bool silenced;
        std::string bg, rate, thing, number; // number "" hidden
        bool cover;
        // clang-format off
    } cases[] = {
        {"empty rune slot", 0, std::nullopt, {}, false, "block5", "bg7", "bg13", "", false},
        {"empty rune slot silenced", 1, std::nullopt, {}, true, "block5", "bg7", "bg13", "", false},
        {"rune", 0, rune(3, 2), {}, false, "block4", "bg7", std::string(fuwenarr[3]),
         s(fuwencostarr[3] * 3), false},
        {"rune silenced", 1, rune(11, 0), {}, true, "block4", "bg7", std::string(fuwenarr[11]),
         s(fuwencostarr[11]), true},
        {"empty bag slot", 2, {}, std::nullopt, true, "block5", "bg7", "bg14", "", false},
        {"equipment", 3, {}, eq, true, "block5", "bg4", "body007a", "", false},
        {"bag rune silenced", 2, {}, rune(7, 1), true, "block4", "bg7", std::string(fuwenarr[7]),
         s(fuwencostarr[7] * 2), false},
        {"stone", 3, {}, StoneItem{2, S(13)}, false, "block15", std::string(stonebgarr[2]),
         std::string(stonearr[2]), "13", false},
        {"consumable", 2, {}, ConsumableItem{16, S(4)}, false, "block15", "bg2", std::string(thingarr[5]), "4",
         false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroRecord& h = *data.allinfo.partyheroes[0];
        // Everything is emptied first, so the slot under test is the only filled one and nothing
        // remains from the case before.
        h.fuwenslot1 = h.fuwenslot2 = std::nullopt;
        data.allinfo.bagslots.assign(10, std::nullopt);
        if (c.slot == 0) h.fuwenslot1 = c.heroRune;
        if (c.slot == 1) h.fuwenslot2 = c.heroRune;
        if (c.slot >= 2) data.allinfo.bagslots[c.slot - 2] = c.bag;
        data.otherinfo.partystate.silenced = c.silenced;
        // The covers start in the opposite state to the expected one, so setfast has to change
        // them. Otherwise a call that ignored the covers could still pass.
        for (int i = 0; i < 2; ++i) w.img["fastnotuse" + s(i)]->visible = !c.cover;
        b.setfast(w.sparr, w.img, w.info);
        const std::string i = s(c.slot);
        EXPECT_EQ(shows(w.img, "fastbg" + i), c.bg);
        EXPECT_EQ(shows(w.img, "fastrate" + i), c.rate);
        EXPECT_EQ(shows(w.img, "fastthing" + i), c.thing);
        EXPECT_EQ(w.sparr["fastthingnum" + i]->visible, !c.number.empty());
        if (!c.number.empty()) {
            EXPECT_EQ(digits(w.img, "fastthingnum" + i, "c"), c.number);
            EXPECT_DOUBLE_EQ(gap(w.img, "fastthingnum" + i), (10 - 2) * 2); // "text0c" is 10 wide, overlap 2
        }
        // The covers of the two rune slots: shown only over a rune while silenced.
        EXPECT_EQ(w.img["fastnotuse" + i] != nullptr, c.slot < 2);
        for (int r = 0; r < 2; ++r) EXPECT_EQ(w.img["fastnotuse" + s(r)]->visible, c.cover && r == c.slot) << r;
    }
}

TEST_F(GameView, QuickSlotsOfAnotherHeroAndOnlyTheSlotsAsked) {
    data.allinfo.partyheroes[1] = data.allinfo.partyheroes[0];
    data.allinfo.partyheroes[0]->fuwenslot1 = rune(0, 0);
    data.allinfo.partyheroes[0]->fuwenslot2 = rune(1, 0);
    data.allinfo.partyheroes[1]->fuwenslot1 = rune(5, 0);
    data.allinfo.partyheroes[1]->fuwenslot2 = rune(6, 0);
    // The bag has a single entry, so quick slot 3 asks for bag index 1, past the end. It must show
    // the empty picture rather than read beyond the array.
    data.allinfo.bagslots = {ConsumableItem{11, S(2)}};
    b.setfast(w.sparr, w.img, w.info);
    EXPECT_EQ(shows(w.img, "fastthing0"), std::string(fuwenarr[0]));
    EXPECT_EQ(shows(w.img, "fastthing1"), std::string(fuwenarr[1]));
    EXPECT_EQ(shows(w.img, "fastthing3"), "bg14"); // past the end of the bag array

    // The lead swap: the incoming hero's runes, slot 1 only.
    b.setfast(w.sparr, w.img, w.info, 1, 1, 2);
    EXPECT_EQ(shows(w.img, "fastthing0"), std::string(fuwenarr[0]));
    EXPECT_EQ(shows(w.img, "fastthing1"), std::string(fuwenarr[6]));
    EXPECT_EQ(shows(w.img, "fastthing2"), std::string(thingarr[0]));
}

// ---- effect ----

class GameViewEffect : public GameView {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the cards and the frame list counted below are
        // made there.
        GameView::SetUp();
        data.allinfo.partyheroes[1] = data.allinfo.partyheroes[0];
        data.allinfo.partyheroes[2] = data.allinfo.partyheroes[0];
        // These views must line up with the three party heroes by index. The different attack
        // values, 20 and 11, let a test tell the living heroes' cards apart.
        data.playarr = {view(50, 20, 5), view(0), view(30, 11, 8)}; // slot 1 is dead
        // The handler count and the cards' child counts are noted before any effect starts. Tests
        // compare against them to see that pop-ups and their handlers are gone, and use them to
        // find where new children begin.
        base = w.root->frames().size();
        for (int i = 0; i < 3; ++i) cardChildren[i] = w.sparr["Playhero" + s(i)]->numChildren();
    }
    // The pop-ups on a layer beyond what it held before: their pictures.
    std::vector<std::string> popped(const std::string& layer, std::size_t before) {
        // Counts on new children being added at the end of the layer. Children that are not
        // containers, or whose first child is not a picture, are passed over.
        std::vector<std::string> out;
        plat::Container* l = w.sparr[layer];
        for (std::size_t i = before; i < l->numChildren(); ++i)
            if (auto pop = std::dynamic_pointer_cast<plat::Container>(l->childAt(i)); pop && pop->numChildren())
                if (auto pic = std::dynamic_pointer_cast<plat::Picture>(pop->childAt(0)))
                    out.push_back(pic->textureName());
        return out;
    }
    std::size_t base = 0;
    std::size_t cardChildren[3]{};
};

TEST_F(GameViewEffect, SetsTheStateRedrawsIconsAndPopsOnLivingHeroesCards) {
    // State 8 with the value 3. The record and the icon change within the call itself, while the
    // pop-ups are looked for only after a frame has run.
    fx.effect(w.img, w.sparr, w.info, 8, 3);
    EXPECT_EQ(SysFigure::ArrToNum(data.otherinfo.partystate.critbuff), 3);
    EXPECT_TRUE(w.img["state0"]->visible);
    EXPECT_EQ(shows(w.img, "state0"), "image107");
    EXPECT_FALSE(w.img["state1"]->visible);

    step();
    const std::vector<std::string> icon{"image107"};
    EXPECT_EQ(popped("Playhero0", cardChildren[0]), icon);
    EXPECT_TRUE(popped("Playhero1", cardChildren[1]).empty());
    EXPECT_EQ(popped("Playhero2", cardChildren[2]), icon);
    // Its left and top edge at (19, 17) on the card.
    plat::Container* card = w.sparr["Playhero0"];
    auto pop = std::dynamic_pointer_cast<plat::Container>(card->childAt(cardChildren[0]));
    ASSERT_TRUE(pop);
    // The pop-up's own position and that of its picture inside it are added, so the check holds
    // wherever the container has its origin. The expected top is 34 - 0.5 = 33.5.
    EXPECT_DOUBLE_EQ(pop->x + pop->childAt(0)->x, 19 * 2);
    EXPECT_DOUBLE_EQ(pop->y + pop->childAt(0)->y, 17 * 2 - 0.5); // already risen on its first frame
    // Rises and fades over 60 frames, then goes with its handler.
    step(59);
    EXPECT_EQ(card->numChildren(), cardChildren[0] + 1);
    step();
    EXPECT_EQ(card->numChildren(), cardChildren[0]);
    EXPECT_EQ(w.sparr["Playhero2"]->numChildren(), cardChildren[2]);
    EXPECT_EQ(w.root->frames().size(), base);
}

TEST_F(GameViewEffect, AttackBuffRedrawsTheCardNumbers) {
    // The cases build on each other without a reset. Attack goes from 20 to 30 and from 11 to 21
    // by the buff of 10; the second call then raises defence from 5 to 9 and must not lose the
    // attack already added.
    struct Case {
        int num;
        int add;
        std::string atk0, def0, atk2;
    } cases[] = {
        {5, 10, "30", "5", "21"}, // attack buff
        {7, 4, "30", "9", "21"},  // defence buff, the attack buff kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        fx.effect(w.img, w.sparr, w.info, c.num, c.add);
        EXPECT_EQ(digits(w.img, "Playhero0atk", "c"), c.atk0);
        EXPECT_EQ(digits(w.img, "Playhero0def", "c"), c.def0);
        EXPECT_EQ(digits(w.img, "Playhero0hp", "c"), "50");
        EXPECT_EQ(digits(w.img, "Playhero2atk", "c"), c.atk2);
    }
    EXPECT_EQ(shows(w.img, "state0"), "image104");
    EXPECT_EQ(shows(w.img, "state1"), "image106");
}

TEST_F(GameViewEffect, SecondStemPopsOnBothLayersAfterFortyFrames) {
    // The second set of layers has to exist before the call, as the effect adds its pop-ups to
    // "Extra" plus the hero index as well as to the cards.
    for (int i = 0; i < 3; ++i) w.layer("Extra" + s(i));
    fx.effect(w.img, w.sparr, w.info, 6, 2, "Extra");
    // Forty frames pass with nothing shown, and the pop-ups arrive on the 41st. The dead hero in
    // slot 1 gets none on either layer.
    step(40);
    EXPECT_EQ(w.sparr["Extra0"]->numChildren(), 0u);
    EXPECT_EQ(w.sparr["Playhero0"]->numChildren(), cardChildren[0]);
    step();
    const std::vector<std::string> icon{"image105"};
    EXPECT_EQ(popped("Extra0", 0), icon);
    EXPECT_EQ(popped("Playhero0", cardChildren[0]), icon);
    EXPECT_EQ(popped("Extra2", 0), icon);
    EXPECT_EQ(popped("Playhero2", cardChildren[2]), icon);
    EXPECT_EQ(w.sparr["Extra1"]->numChildren(), 0u);
    // The pop-ups had their first frame at 41, so 60 more bring them to their removal, the same
    // lifetime as without the delay.
    step(60);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.sparr["Extra" + s(i)]->numChildren(), 0u) << i;
    EXPECT_EQ(w.root->frames().size(), base);
}

// ---- Achievements ----

class GameViewAchievements : public GameView {
protected:
    // Runs frames like the host: notes each post and takes it.
    std::vector<std::pair<int, std::string>> run(int frames) {
        // Each entry holds the frame, counted from 1, and the achievement id. Clearing the flag
        // after reading stops one post from being noted again on the next frame.
        std::vector<std::pair<int, std::string>> posts;
        for (int f = 1; f <= frames; ++f) {
            step();
            if (w.info.so->get("achieupdata").boolean()) {
                posts.emplace_back(f, w.info.so->get("achieid").text());
                w.info.so->set("achieupdata", false);
            }
        }
        return posts;
    }
};

TEST_F(GameViewAchievements, NothingOutsideTheIosBuild) {
    data.allinfo.globalinfo.progress = S(15);
    // Covers two other values and, for -1, no "state" entry at all. None of them may register a
    // frame handler or write an id.
    for (int state : {0, 2, -1}) {
        SCOPED_TRACE(state);
        if (state < 0) w.info.so->remove("state");
        else w.info.so->set("state", state);
        const std::size_t handlers = w.root->frames().size();
        fx.postachievements(w.info, w.sparr);
        EXPECT_EQ(w.root->frames().size(), handlers);
        // 25 frames go past the last possible post, which comes on frame 20.
        EXPECT_TRUE(run(25).empty());
        EXPECT_FALSE(w.info.so->has("achieid"));
    }
}

TEST_F(GameViewAchievements, IosBuildPostsEarnedAchievementsFiveFramesApart) {
    w.info.so->set("state", 1);
    const std::size_t handlers = w.root->frames().size();
    // Progress 15 is just enough for "Rescuer", and 14 further down is not. It is posted on frame
    // 15 even though nothing comes before it, so each achievement has a fixed frame and unearned
    // ones leave their turn empty.
    data.allinfo.globalinfo.progress = S(15);
    fx.postachievements(w.info, w.sparr);
    EXPECT_EQ(run(25), (std::vector<std::pair<int, std::string>>{{15, "Rescuer"}}));
    EXPECT_EQ(w.root->frames().size(), handlers);
    // Every level entry posts again.
    fx.postachievements(w.info, w.sparr);
    EXPECT_EQ(run(25), (std::vector<std::pair<int, std::string>>{{15, "Rescuer"}}));

    data.allinfo.globalinfo.progress = S(14);
    fx.postachievements(w.info, w.sparr);
    EXPECT_TRUE(run(25).empty());

    GameRecord& r = data.allinfo;
    // Meets all the conditions together, so the four posts appear on frames 5, 10, 15 and 20.
    r.globalinfo.progress = S(32);
    r.globalinfo.stageclear.assign(32, true);
    r.globalinfo.mobseen.assign(r.globalinfo.mobseen.size(), true);
    fx.postachievements(w.info, w.sparr);
    EXPECT_EQ(run(25), (std::vector<std::pair<int, std::string>>{
                           {5, "DungeonExplored"}, {10, "MonsterKiller"}, {15, "Rescuer"}, {20, "DarkLordKilled"}}));
    EXPECT_EQ(w.root->frames().size(), handlers);

    // Stage 31 cleared alone still counts for the last one.
    r.globalinfo.stageclear.assign(32, false);
    // Entry 30 belongs to stage 31, as the list starts with stage 1. One unseen monster and a
    // progress of 1 withhold the monster and rescue posts, and the other uncleared stages withhold
    // "DungeonExplored".
    r.globalinfo.stageclear[30] = true;
    r.globalinfo.mobseen[12] = false;
    r.globalinfo.progress = S(1);
    fx.postachievements(w.info, w.sparr);
    EXPECT_EQ(run(25), (std::vector<std::pair<int, std::string>>{{20, "DarkLordKilled"}}));
}

} // namespace
} // namespace kvr::test
