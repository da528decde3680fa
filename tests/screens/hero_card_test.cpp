/*
 * Tests how SysBuild2 builds, fills, places and removes hero cards. CardWorld supplies a 720 x
 * 1280 screen, so t is 2, and the game data that info points to; PartyWorld adds the built play
 * screen and a party. buildcard registers containers in sparr and pictures and number labels in
 * img, under the card's name plus a part name. changecard, newcardnum and sethero then reach the
 * parts through those names, so a card has to be built first, and the checks read the same two
 * maps.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/sys_build.h"
#include "screens_fixture.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::test {
namespace {

// The digits a label shows, left to right.
std::string digits(const Img& img, const std::string& name) {
    // A missing label gives "?", which equals none of the expected numbers, so the check fails
    // with a readable value instead of dereferencing null.
    auto label = img.get<NumberLabel>(name);
    if (!label) return "?";
    std::string out;
    for (const auto& g : label->glyphs) {
        if (!g->visible) continue;
        // Cuts four characters in front and one behind, so "text3y" gives "3". A glyph name longer
        // than one character is kept whole, hence results such as "1%d2%k".
        const std::string& pic = g->textureName(); // "text" + glyph + style
        out += pic.substr(4, pic.size() - 5);
    }
    return out;
}

// The stats go through NumEncrypt because the view holds them encoded. The picture list keeps the
// order changecard takes: minor, wepon, body, face, bg, block. Only the face varies, so a test can
// tell two heroes apart by it.
HeroView hero(int curhp, int maxhp, int curmp, int maxmp, int atk, int def, const std::string& face) {
    HeroView v;
    v.cardimages = {"minor003", "wepon012", "body004", face, "bg0", "block13"};
    v.herostats.curhp = SysFigure::NumEncrypt(curhp);
    v.herostats.maxhp = SysFigure::NumEncrypt(maxhp);
    v.herostats.curmp = SysFigure::NumEncrypt(curmp);
    v.herostats.maxmp = SysFigure::NumEncrypt(maxmp);
    v.herostats.attack = SysFigure::NumEncrypt(atk);
    v.herostats.defence = SysFigure::NumEncrypt(def);
    return v;
}

struct CardWorld {
    ScreenWorld w{720, 1280};
    SysBuildData data;
    SysBuild sb;
    // Refers into sb and so must be declared after it. A copied CardWorld would still refer to the
    // first one's sb, and its info to the first one's data.
    SysBuild2& b = sb.sysb;
    CardWorld() {
        data.otherinfo.partystate = partystate::fresh();
        w.info.sysBuildData = &data;
    }
};

TEST(HeroCard, BuildcardMakesTheCompositeInOrder) {
    CardWorld c;
    c.w.layer("Herostage");
    c.b.buildcard(c.w.sparr, c.w.img, c.w.info, "Herostage", "Playhero0");
    plat::Container* card = c.w.sparr["Playhero0"];
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parent(), c.w.sparr["Herostage"]);
    const char* parts[][2] = {{"bg", "bg0"},         {"body", "body001"}, {"face", "face000"}, {"wepon", "wepon000"},
                              {"minor", "minor000"}, {"dead", "bg15"},    {"block", "block0"}};
    // Seven pictures, four number labels and the effect container make 12. The assertion stops the
    // test here if the count is off, before childAt uses the indices 0 to 11.
    ASSERT_EQ(card->numChildren(), 12u);
    for (std::size_t i = 0; i < 7; ++i) {
        const std::string n = std::string("Playhero0") + parts[i][0];
        // Child order is drawing order, so this also fixes the stacking: bg lies at the bottom,
        // and the dead overlay covers the figure but not the block.
        EXPECT_EQ(card->childAt(i).get(), c.w.img[n]) << n;
        EXPECT_EQ(shows(c.w.img, n), parts[i][1]);
        EXPECT_DOUBLE_EQ(c.w.img[n]->scaleX, 2);
    }
    EXPECT_FALSE(c.w.img["Playhero0dead"]->visible);
    // Offsets from the card's origin in base units: hp at 38, 6 lands on pixel 76, 12 when t is 2.
    const char* nums[][3] = {{"hp", "38", "6"}, {"mp", "1", "6"}, {"atk", "1", "43"}, {"def", "38", "43"}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string n = std::string("Playhero0") + nums[i][0];
        // A number has one name in both maps: sparr holds it as a container to position, img as
        // the NumberLabel whose glyphs are set.
        EXPECT_EQ(card->childAt(7 + i).get(), c.w.sparr[n]) << n;
        EXPECT_DOUBLE_EQ(c.w.sparr[n]->x, std::stod(nums[i][1]) * 2) << n;
        EXPECT_DOUBLE_EQ(c.w.sparr[n]->y, std::stod(nums[i][2]) * 2) << n;
        EXPECT_EQ(c.w.img.get<NumberLabel>(n)->glyphs.size(), 4u);
    }
    EXPECT_EQ(card->childAt(11).get(), c.w.sparr["Playhero0effect"]);
}

// Other names passed to the same buildcard call give another layout: HP sits at pixel -82, 162,
// left of the card's origin, where the play card has it at 76, 12.
TEST(HeroCard, PartyBuilderCardHasItsNumbersBeside) {
    CardWorld c;
    c.w.layer("buildstage");
    c.b.buildcard(c.w.sparr, c.w.img, c.w.info, "buildstage", "buildhero");
    EXPECT_DOUBLE_EQ(c.w.sparr["buildherohp"]->x, -41 * 2);
    EXPECT_DOUBLE_EQ(c.w.sparr["buildherohp"]->y, 81 * 2);
    EXPECT_DOUBLE_EQ(c.w.sparr["buildheromp"]->y, 111 * 2);
    EXPECT_DOUBLE_EQ(c.w.sparr["buildherodef"]->x, 31 * 2);
    EXPECT_DOUBLE_EQ(c.w.sparr["buildherodef"]->y, 112 * 2);
}

TEST(HeroCard, ChangecardAndNewcardnum) {
    CardWorld c;
    c.w.layer("L");
    c.b.buildcard(c.w.sparr, c.w.img, c.w.info, "L", "getHero2");
    c.b.changecard(c.w.img, c.w.info, "getHero2", {"minor003", "wepon012", "body004", "face007", "bg0", "block13"});
    EXPECT_EQ(shows(c.w.img, "getHero2minor"), "minor003");
    EXPECT_EQ(shows(c.w.img, "getHero2wepon"), "wepon012");
    EXPECT_EQ(shows(c.w.img, "getHero2body"), "body004");
    EXPECT_EQ(shows(c.w.img, "getHero2face"), "face007");
    EXPECT_EQ(shows(c.w.img, "getHero2bg"), "bg0");
    EXPECT_EQ(shows(c.w.img, "getHero2block"), "block13");
    EXPECT_EQ(shows(c.w.img, "getHero2dead"), "bg15"); // not one of the six

    // Buffs are added to attack and defence unless the card is another player's.
    c.data.otherinfo.partystate.atkbuff = SysFigure::NumEncrypt(5);
    c.data.otherinfo.partystate.defbuff = SysFigure::NumEncrypt(2);
    // HP and defence are passed encoded, attack and MP plain, and both forms must read correctly.
    // Attack shows 3 + 5 = 8 and defence 1 + 2 = 3.
    c.b.newcardnum(c.w.img, c.w.info, "getHero2", SysFigure::NumEncrypt(34), 20, 3, SysFigure::NumEncrypt(1));
    EXPECT_EQ(digits(c.w.img, "getHero2hp"), "34");
    EXPECT_EQ(digits(c.w.img, "getHero2mp"), "20");
    EXPECT_EQ(digits(c.w.img, "getHero2atk"), "8");
    EXPECT_EQ(digits(c.w.img, "getHero2def"), "3");
    // The last argument marks another player's card, so the buffs still set above are left out and
    // 3 and 1 show unchanged. 1250 is shortened to four glyphs, as many as the label has, and its
    // last 5 is cut off, not rounded up.
    c.b.newcardnum(c.w.img, c.w.info, "getHero2", 1250, 0, 3, 1, true);
    EXPECT_EQ(digits(c.w.img, "getHero2hp"), "1%d2%k");
    EXPECT_EQ(digits(c.w.img, "getHero2mp"), "0");
    EXPECT_EQ(digits(c.w.img, "getHero2atk"), "3");
    EXPECT_EQ(digits(c.w.img, "getHero2def"), "1");
}

// A built play screen with a party of two in slots 0 and 1, slot 1 leading.
struct PartyWorld : CardWorld {
    // CardWorld's constructor has already run, so info points to the data before Build uses it.
    // Slot 0 has 0 HP to give a dead reserve, and slot 2 gets no hero, to cover an empty place in
    // the party order.
    PartyWorld() {
        sb.Build(w.sparr, w.img, w.info);
        data.allinfo.globalinfo.partyorder = {1, 0, 2};
        data.playarr[0] = hero(0, 40, 5, 20, 4, 2, "face001");
        data.playarr[1] = hero(30, 60, 10, 20, 7, 3, "face002");
        data.mapinfo.partycell = CellPos{2, 3};
    }
};

TEST(HeroCard, SetheroPlacesLeadOnItsCellAndReservesOnTheBar) {
    PartyWorld p;
    p.b.sethero(p.w.sparr, p.w.img, p.w.info, true);
    const double t = 2;
    plat::DisplayObject* tile = p.w.img["landbg20"];
    plat::DisplayObject* bar = p.w.img["landuibg"];
    EXPECT_DOUBLE_EQ(p.w.sparr["Playhero1"]->x, tile->x);
    EXPECT_DOUBLE_EQ(p.w.sparr["Playhero1"]->y, tile->y);
    EXPECT_DOUBLE_EQ(p.w.sparr["Playhero0"]->x, bar->x + 2 * t);
    EXPECT_DOUBLE_EQ(p.w.sparr["Playhero0"]->y, bar->y + 4 * t);
    // The empty slot's card is moved to the second reserve place too, although it stays hidden.
    EXPECT_DOUBLE_EQ(p.w.sparr["Playhero2"]->x, bar->x + 58 * t);
    // parr keeps the two reserve places in bar order, not by slot number: entry 0 is 4 pixels
    // right of the bar's edge, entry 1 is 116.
    EXPECT_DOUBLE_EQ(p.b.parr[0].x, bar->x + 2 * t);
    EXPECT_DOUBLE_EQ(p.b.parr[1].x, bar->x + 58 * t);
    EXPECT_DOUBLE_EQ(p.b.parr[1].y, bar->y + 4 * t);
    EXPECT_TRUE(p.w.sparr["Playhero0"]->visible);
    EXPECT_TRUE(p.w.sparr["Playhero1"]->visible);
    EXPECT_FALSE(p.w.sparr["Playhero2"]->visible);
    // The dead reserve shows its overlay; the lead's follows the panel.
    EXPECT_TRUE(p.w.img["Playhero0dead"]->visible);
    EXPECT_FALSE(p.w.img["Playhero1dead"]->visible);
    EXPECT_EQ(shows(p.w.img, "Playhero1face"), "face002");
    EXPECT_EQ(shows(p.w.img, "Playhero0face"), "face001");
    EXPECT_EQ(digits(p.w.img, "Playhero1atk"), "7");
    EXPECT_EQ(digits(p.w.img, "showhpnum"), "30");
    EXPECT_EQ(digits(p.w.img, "showtothpnum"), "60");
    EXPECT_EQ(digits(p.w.img, "showmpnum"), "10");
    // A full bar is 33 units wide. HP 30 of 60 and MP 10 of 20 both give half, so each scale is 33
    // * 0.5 * 2 = 33.
    EXPECT_DOUBLE_EQ(p.w.img["showhp"]->scaleX, 33 * 0.5 * t);
    EXPECT_DOUBLE_EQ(p.w.img["showmp"]->scaleX, 33 * 0.5 * t);
}

TEST(HeroCard, SetherohpmpFollowsTheRollingValues) {
    PartyWorld p;
    kvr::HudCounters gp; // the play screen's rolling counters
    // A value no hero has, so the check for 30 below proves that sethero overwrote the counter.
    // The counters must be attached to info before that call.
    gp.nowhp = -7;
    p.w.info.counters = &gp;
    p.b.sethero(p.w.sparr, p.w.img, p.w.info, true);
    EXPECT_EQ(gp.nowhp, 30);
    EXPECT_EQ(gp.nowmp, 10);
    const double t = 2;

    // A rolling HP of 0 hides the bar and shows the lead's overlay; -99 leaves MP alone.
    p.b.setherohpmp(p.w.img, p.w.info, 0, -99);
    EXPECT_FALSE(p.w.img["showhp"]->visible);
    EXPECT_TRUE(p.w.img["Playhero1dead"]->visible);
    EXPECT_EQ(digits(p.w.img, "showhpnum"), "0");
    EXPECT_EQ(digits(p.w.img, "showmpnum"), "10");
    EXPECT_TRUE(p.w.img["showmp"]->visible);
    // The card shows the stored numbers, not the rolling ones.
    EXPECT_EQ(digits(p.w.img, "Playhero1hp"), "30");

    // Above the maximum: the number as it is, at most a full bar.
    p.b.setherohpmp(p.w.img, p.w.info, 75, 0);
    EXPECT_TRUE(p.w.img["showhp"]->visible);
    EXPECT_FALSE(p.w.img["Playhero1dead"]->visible);
    EXPECT_EQ(digits(p.w.img, "showhpnum"), "75");
    EXPECT_DOUBLE_EQ(p.w.img["showhp"]->scaleX, 33 * t);
    EXPECT_FALSE(p.w.img["showmp"]->visible);
    EXPECT_FALSE(p.w.img["Playhero1dead"]->visible); // MP at 0 touches no overlay
    EXPECT_EQ(gp.nowhp, 30);                         // only a -1 takes the stored value
}

TEST(HeroCard, RemoveAndImgRemove) {
    CardWorld c;
    plat::Container& L = c.w.layer("L");
    c.b.ImgAdd(c.w.sparr, c.w.img, c.w.info, "a", "item000", "L");
    c.b.ImgAdd(c.w.sparr, c.w.img, c.w.info, "b", "item000", "L");
    // An unknown layer or picture name must be ignored: both pictures are still on L afterwards.
    c.b.remove(c.w.sparr, "nolayer");
    c.b.ImgRemove(c.w.sparr, c.w.img, "L", "nopicture");
    EXPECT_EQ(L.numChildren(), 2u);

    // Holds a share of the picture, so it can still be inspected once ImgRemove has erased it from
    // the map.
    auto a = c.w.img.get<plat::Picture>("a");
    c.b.ImgRemove(c.w.sparr, c.w.img, "L", "a");
    EXPECT_FALSE(c.w.img.has("a"));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->texture(), nullptr);
    EXPECT_EQ(L.numChildren(), 1u);

    // Unlike ImgRemove, remove only empties the layer. The pictures keep their map entries and
    // textures, so code that is finished with them has to drop them separately.
    c.b.remove(c.w.sparr, "L");
    EXPECT_EQ(L.numChildren(), 0u);
    ASSERT_TRUE(c.w.img.has("b")); // still in the map, texture kept
    EXPECT_EQ(shows(c.w.img, "b"), "item000");
}

} // namespace
} // namespace kvr::test
