// Every control of the four screen inventories exists after Build, on its
// layer, with its picture(s), its initial visibility and, within its layer,
// in the order of the inventory (the drawing order).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screens/sys_build.h"
#include "screens_fixture.h"
#include "state/number_label.h"

namespace kvr::test {
namespace {

// Each screen is written down as a flat list of expected rows, and a freshly built world is
// compared with that list row by row. The small helpers P, B, N, C and Lay make the rows, and bar
// and tmpl append groups that several dialogs repeat. Four functions collect the rows of one area
// each, and checkRows builds the world and checks kind, parent layer, pictures, visibility and
// drawing order. The order of the push_back calls is itself test data: within one layer a later
// row must be drawn above an earlier one. Rows of different layers are not ordered against each
// other.
enum class K { Pic, Btn, Num, Card, Layer };

// The expected state of one control. `name` is the key it is looked up by and `layer` is the key
// of its direct parent, not of some outer dialog. The meaning of `face` depends on `kind`, and
// `plate` and `label` are compared for buttons only. No helper sets `shown` to false, so each row
// here expects the control's own visible flag to be on, even inside a dialog that starts hidden.
struct Row {
    K kind;
    std::string name, layer;
    std::string face, plate, label; // Pic: face is the picture; Num: face is the glyph style
    bool shown = true;
    int glyphs = 4; // Num: glyph places
};

// The brace lists in these helpers fill Row by position, so the order of its fields must not
// change without changing them all.
Row P(std::string n, std::string l, std::string pic) {
    return {K::Pic, std::move(n), std::move(l), std::move(pic), "", ""};
}
// Leaving out `label` does more than skip a check: checkRows then requires that the button has no
// "buttonmiddle" picture at all.
Row B(std::string n, std::string l, std::string face, std::string plate, std::string label = "") {
    return {K::Btn, std::move(n), std::move(l), std::move(face), std::move(plate), std::move(label)};
}
// A number label of `glyphs` places in glyph style `style` ("" the plain counters).
Row N(std::string n, std::string l, std::string style = "", int glyphs = 4) {
    // `shown` has to be passed explicitly here because `glyphs` comes after it in Row.
    return {K::Num, std::move(n), std::move(l), std::move(style), "", "", true, glyphs};
}
// A card row carries no picture name. checkRows derives the card's parts from its name instead, so
// "Playhero0" leads to "Playhero0bg", "Playhero0hp" and so on.
Row C(std::string n, std::string l) { return {K::Card, std::move(n), std::move(l), "", "", ""}; }
// A row for a nested layer, which checks that the layer itself hangs on its parent. The controls
// inside it need rows of their own that name it as their layer.
Row Lay(std::string n, std::string l) { return {K::Layer, std::move(n), std::move(l), "", "", ""}; }
// Returns a std::string so that a literal can be joined to it: "landbg" + s(7) gives "landbg7",
// while "landbg" + 7 would only move the pointer.
std::string s(int i) { return std::to_string(i); }

// Appends the resource bar that many dialogs repeat: its plate first, then four plain counters
// that must draw above it. With the prefix "shop" the counters are shopfood, shoptotfood, shopgold
// and shophor. The plate's name is passed in full because its number differs from dialog to
// dialog.
void bar(std::vector<Row>& r, const std::string& piece, const std::string& L, const std::string& prefix,
         const std::string& pic = "image064") {
    r.push_back(P(piece, L, pic));
    for (const char* k : {"food", "totfood", "gold", "hor"}) r.push_back(N(prefix + k, L));
}
// Appends the two backdrop pictures shared by many dialogs. They have to come before the dialog's
// other rows, since they must lie below them. Dialogs with other backdrops, or with none listed,
// do not call it.
void tmpl(std::vector<Row>& r, const std::string& L) {
    r.push_back(P(L + "bg1", L, "image002"));
    r.push_back(P(L + "bg2", L, "image003"));
}

std::vector<Row> playScreen() {
    std::vector<Row> r;
    // The rows come to 138: 103 on Bgstage, 22 for the four fast slots, 5 more on UIstage, and 8
    // for daostage, Herostage and talkstage together.
    r.reserve(140); // a little over the rows below
    // All 36 landbg pictures must lie below the four edge pictures, and those below all 36
    // landmove pictures. That is why the two groups are separate loops and not one loop that adds
    // both pictures for each i.
    for (int i = 0; i < 36; ++i) r.push_back(P("landbg" + s(i), "Bgstage", "map001"));
    r.push_back(P("landbgup", "Bgstage", "map100"));
    r.push_back(P("landbgleft", "Bgstage", "map103"));
    r.push_back(P("landbgright", "Bgstage", "map102"));
    r.push_back(P("landbgdown", "Bgstage", "map101"));
    for (int i = 0; i < 36; ++i) r.push_back(P("landmove" + s(i), "Bgstage", "image027"));
    r.push_back(P("landuibg", "Bgstage", "image000"));
    r.push_back(P("tip", "Bgstage", "tip0"));
    r.push_back(P("landuibg2", "Bgstage", "image037"));
    r.push_back(P("landuiname", "Bgstage", "rtext020"));
    for (const char* n : {"floor", "floortot", "food", "totfood", "gold", "hor"}) r.push_back(N(n, "Bgstage"));
    for (int i = 0; i < 9; ++i) r.push_back(P("state" + s(i), "Bgstage", "image032"));
    r.push_back(P("showhp", "Bgstage", "image038"));
    r.push_back(P("showmp", "Bgstage", "image049"));
    r.push_back(P("showhpqqq", "Bgstage", "image052"));
    r.push_back(P("showmpqqq", "Bgstage", "image052"));
    // These four use glyph style "a", so the first glyph of each must show the picture "text0a";
    // the six counters above use the plain "text0".
    for (const char* n : {"showhpnum", "showtothpnum", "showmpnum", "showtotmpnum"}) r.push_back(N(n, "Bgstage", "a"));
    // Each slot is a layer of its own on UIstage, so the order inside it is checked separately:
    // rate, thing, the notuse picture, bg, then the number on top. Slot 1 gives six rows, slot 2
    // only five.
    for (int i = 0; i < 4; ++i) {
        const std::string L = "fast" + s(i);
        r.push_back(Lay(L, "UIstage"));
        r.push_back(P("fastrate" + s(i), L, "bg7"));
        r.push_back(P("fastthing" + s(i), L, "item000"));
        // Only slots 0 and 1 have this picture. It must lie above the thing and below the slot's
        // bg.
        if (i < 2) r.push_back(P("fastnotuse" + s(i), L, "bg17"));
        r.push_back(P("fastbg" + s(i), L, "block4"));
        r.push_back(N("fastthingnum" + s(i), L, "c"));
    }
    r.push_back(B("getgold", "UIstage", "button028", "button101", "button029"));
    r.push_back(B("setting", "UIstage", "button030", "button101", "button031"));
    r.push_back(B("bag", "UIstage", "button027", "button103", "button026"));
    // Listed after the three buttons and the fast layers, so it has to draw above all of them on
    // UIstage.
    r.push_back(P("showthing", "UIstage", "item000"));
    r.push_back(P("dao", "daostage", "image127"));
    for (int i = 0; i < 3; ++i) r.push_back(C("Playhero" + s(i), "Herostage"));
    r.push_back(P("talkstagebg1", "talkstage", "image002"));
    r.push_back(P("talkbg", "talkstage", "image180"));
    r.push_back(P("talkbg2", "talkstage", "image181"));
    r.push_back(B("talkcancel", "talkstage", "button063", "button100", "button058"));
    r.push_back(B("talkyes", "talkstage", "button013", "button100", "button012"));
    return r;
}

std::vector<Row> gameDialogs() {
    std::vector<Row> r;
    // L serves both as the layer key and as the prefix of many picture names, so L + "bg3" is
    // "Zhunpcstagebg3" here. It must be set again before the rows of the next dialog, or they
    // would be looked up on the wrong layer. The bg numbers are parts of names: they may skip
    // values and do not give the drawing order, which follows the rows.
    std::string L = "Zhunpcstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image088"));
    r.push_back(P(L + "bg5", L, "image004"));
    r.push_back(P(L + "bg6", L, "rtext099"));
    r.push_back(P("Zhubg", L, "rtext103"));
    r.push_back(B("Zhuclose", L, "button001", "button100", "button012"));

    L = "Znpcstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image059"));
    r.push_back(P(L + "bg4", L, "rtext005"));
    r.push_back(P(L + "bg5", L, "block122"));
    r.push_back(P(L + "bg6", L, "image047"));
    r.push_back(P(L + "bg7", L, "image060"));
    r.push_back(N("znpawardnum", L));
    // The three entries are nested layers. Only the ZnpcThing layers are compared with the other
    // children of Znpcstage; their pictures are ordered within their own layer.
    for (int i = 0; i < 3; ++i) {
        r.push_back(Lay("ZnpcThing" + s(i), L));
        r.push_back(P("znpcthing" + s(i), "ZnpcThing" + s(i), "item000"));
        r.push_back(P("znpcthingbg" + s(i), "ZnpcThing" + s(i), "block19"));
        // A label with a single glyph place has no second glyph to measure, so checkLabel skips
        // the spacing check for it.
        r.push_back(N("znpcthingnum" + s(i), "ZnpcThing" + s(i), "c", 1));
    }
    r.push_back(B("znpcyes", L, "button042", "button101", "button041"));
    r.push_back(B("znpcchange", L, "button039", "button101", "button040"));
    r.push_back(B("znpcclose", L, "button044", "button101", "button043"));

    L = "floorstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext022"));
    r.push_back(P(L + "bg5", L, "block100"));
    r.push_back(P(L + "bg6", L, "image088"));
    r.push_back(P(L + "bg7", L, "image086"));
    r.push_back(P("floorname", L, "rtext020"));
    r.push_back(P("floorclear", L, "image153"));
    r.push_back(P("floortext", L, "rtext064"));
    r.push_back(P(L + "bg8", L, "image087"));
    // Page numbers have two places instead of the usual four, and checkLabel requires exactly that
    // number of glyphs.
    r.push_back(N("floorpage", L, "", 2));
    r.push_back(N("floorpagetot", L, "", 2));
    // No third picture is given for these arrow and close buttons, so the test also fails if one
    // of them gains a "buttonmiddle" part.
    r.push_back(B("floorleft", L, "button033", "button102"));
    r.push_back(B("floorright", L, "button032", "button102"));
    r.push_back(B("floorclose", L, "button016", "button102"));
    r.push_back(B("flooryes", L, "button034", "button102"));

    L = "Endlessstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "block143"));
    r.push_back(P(L + "bg4", L, "rtext137"));
    // The bar stands between bg4 and bg5 although its plate is called bg6: its plate and counters
    // are drawn before bg5. Sorting these rows by number would change what is expected.
    bar(r, L + "bg6", L, "Endless");
    r.push_back(P(L + "bg5", L, "image088"));
    r.push_back(P(L + "bg7", L, "rtext136"));
    r.push_back(N("Endlesscostgold", L));
    r.push_back(P(L + "bg8", L, "image161"));
    r.push_back(N("Endlesspage", L));
    r.push_back(B("Endlessleft", L, "button033", "button102"));
    r.push_back(B("Endlessright", L, "button032", "button102"));
    r.push_back(B("Endlessyes", L, "button034", "button102"));
    r.push_back(B("Endlessclose", L, "button016", "button102"));

    L = "Getplayerstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image059"));
    r.push_back(P(L + "bg4", L, "rtext019"));
    r.push_back(P(L + "bg5", L, "block123"));
    bar(r, L + "bg6", L, "getplayer");
    r.push_back(P(L + "bg7", L, "image070"));
    r.push_back(P(L + "bg8", L, "image070"));
    r.push_back(P(L + "bg9", L, "rtext121"));
    // The offers are built group by group: first all four cards, then all info plates, then all
    // costs, then all buttons. One loop holding the four kinds would expect getplayerinfo0 below
    // getHero1 and fail.
    for (int k = 0; k < 4; ++k) r.push_back(C("getHero" + s(k), L));
    for (int k = 0; k < 4; ++k) r.push_back(P("getplayerinfo" + s(k), L, "image071"));
    for (int k = 0; k < 4; ++k) r.push_back(N("getHerocosthor" + s(k), L));
    for (int k = 0; k < 4; ++k) r.push_back(B("getplayeryes" + s(k), L, "button034", "button102"));
    for (int k = 0; k < 3; ++k) r.push_back(C("GetplayerHero" + s(k), L));
    r.push_back(B("Getplayerchange", L, "button039", "button101", "button040"));
    r.push_back(B("Getplayerclose", L, "button043", "button101", "button044"));
    r.push_back(B("Getplayerdismiss", L, "button050", "button101", "button051"));

    L = "upgradestage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "block124"));
    r.push_back(P(L + "bg5", L, "image062"));
    r.push_back(P(L + "bg4", L, "rtext015"));
    bar(r, L + "bg6", L, "upgrade");
    r.push_back(P(L + "bg7", L, "image070"));
    // The three tables are indexed by the same row. Row 2, for example, expects image007 for
    // upgardename2, image085 for upgardenameinfo2 and image091 for upgardebginfo2.
    const char* icons[4] = {"image051", "image050", "image007", "image008"};
    const char* names[4] = {"image009", "image010", "image085", "image021"};
    const char* gains[4] = {"image089", "image090", "image091", "image092"};
    // Names are exact lookup keys. Both spellings, "upgarde" and "upgrade", occur in this dialog
    // and must match the keys that Build registers.
    for (int row = 0; row < 4; ++row) r.push_back(P("upgardename" + s(row), L, icons[row]));
    for (int row = 0; row < 4; ++row) r.push_back(P("upgardenameinfo" + s(row), L, names[row]));
    for (int row = 0; row < 4; ++row) r.push_back(P("upgardebginfo" + s(row), L, gains[row]));
    for (int row = 0; row < 4; ++row) r.push_back(P("upgardebg" + s(row), L, "image071"));
    for (int row = 0; row < 4; ++row) r.push_back(N("upgradecosthor" + s(row), L));
    for (int row = 0; row < 4; ++row) {
        // 4 rows of 24 pictures give 96 names. The letter between the two numbers keeps them apart
        // from the row's own plate: row 2, k 5 is "upgardebg2a5", while the plate is "upgardebg2".
        for (int k = 0; k < 24; ++k) r.push_back(P("upgardebg" + s(row) + "a" + s(k), L, "image072"));
    }
    // The buttons follow all 96 small pictures, so they must draw above them as well as above the
    // row plates.
    for (int row = 0; row < 4; ++row) r.push_back(B("upgardeyes" + s(row), L, "button049", "button102"));
    for (int k = 0; k < 3; ++k) r.push_back(C("upgradeHero" + s(k), L));
    r.push_back(B("upgradeclose", L, "button044", "button101", "button043"));

    L = "winfailstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P("winfailtitle", L, "rtext066"));
    r.push_back(P(L + "bg6", L, "image088"));
    r.push_back(P("winfailtext", L, "rtext067"));
    r.push_back(B("winfailclose", L, "button012", "button100", "button013"));

    L = "doorstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "block100"));
    r.push_back(P(L + "bg4", L, "image004"));
    r.push_back(P(L + "bg5", L, "rtext022"));
    r.push_back(P(L + "bg6", L, "image088"));
    r.push_back(P(L + "bg7", L, "rtext089"));
    r.push_back(B("doorclose", L, "button063", "button100", "button060"));
    r.push_back(B("dooryes", L, "button062", "button100", "button001"));

    L = "bagupstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "block108"));
    r.push_back(P(L + "bg5", L, "image067"));
    r.push_back(P(L + "bg4", L, "rtext100"));
    bar(r, L + "bg6", L, "bagup");
    r.push_back(P(L + "bg7", L, "image047"));
    r.push_back(P(L + "bg8", L, "rtext102"));
    r.push_back(N("bagupnum", L));
    r.push_back(P(L + "bg9", L, "rtext101"));
    r.push_back(P(L + "bg10", L, "image069"));
    r.push_back(N("bagupcostgold", L));
    r.push_back(B("bagupclose", L, "button063", "button100", "button060"));
    r.push_back(B("bagupyes", L, "button067", "button100", "button013"));

    L = "neigoustage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext162"));
    r.push_back(P(L + "bg5", L, "image070"));
    r.push_back(P("neigouinfo", L, "rtext166"));
    r.push_back(P("neigouthingbg0", L, "block138"));
    r.push_back(P("neigouthingrate0", L, "bg2"));
    r.push_back(P("neigouthing0", L, "image168"));
    r.push_back(P("neigouthingtype0", L, "image169"));
    r.push_back(B("neigouclose", L, "button060", "button100", "button063"));
    r.push_back(B("neigouyes", L, "button001", "button100", "button012"));

    L = "webgoldstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext132"));
    r.push_back(P(L + "bg6", L, "rtext131"));
    r.push_back(B("webgoldclose", L, "button058", "button100", "button063"));
    return r;
}

std::vector<Row> bagScreen() {
    std::vector<Row> r;
    std::string L = "bagthingstage";
    r.push_back(P(L + "bg1", L, "image002"));
    r.push_back(P(L + "bg2", L, "image043"));
    r.push_back(P(L + "bg3", L, "image041"));
    // A cell is spread over four loops, which fixes the order rate, thing, bg, number for the
    // whole grid and not only within one cell. Every number label therefore has to draw above the
    // bg of every cell, including its neighbours.
    for (int n = 0; n < 25; ++n) r.push_back(P("bagthingrate" + s(n), L, "bg7"));
    for (int n = 0; n < 25; ++n) r.push_back(P("bagthing" + s(n), L, "item000"));
    for (int n = 0; n < 25; ++n) r.push_back(P("bagthingbg" + s(n), L, "block15"));
    for (int n = 0; n < 25; ++n) r.push_back(N("bagthingnum" + s(n), L, "c"));
    r.push_back(P(L + "bg6", L, "image040"));
    r.push_back(N("page", L, "", 2));
    r.push_back(N("pagetot", L, "", 2));
    r.push_back(B("bagleft", L, "button033", "button102"));
    r.push_back(B("bagright", L, "button032", "button102"));
    r.push_back(B("bagsort", L, "button036", "button102"));
    r.push_back(B("bagclose", L, "button016", "button102"));

    L = "baginfostage";
    r.push_back(P("baginfopriceinfo", L, "image142"));
    r.push_back(N("baginfoprice", L));
    r.push_back(P("baginfobg2", L, "bg2"));
    r.push_back(P("baginfothing", L, "item000"));
    r.push_back(P("baginfobg", L, "block5"));
    for (int row = 0; row < 9; ++row) r.push_back(P("baginfotext" + s(row), L, "ntext200"));
    // There are nine text rows, but only rows 2 to 8 have an add picture and a number. That makes
    // seven of each, and their names keep the row's index, starting at baginfoadd2.
    for (int row = 2; row < 9; ++row) r.push_back(P("baginfoadd" + s(row), L, "info109"));
    for (int row = 2; row < 9; ++row) r.push_back(N("baginfonum" + s(row), L, "c"));
    r.push_back(B("bagequip", L, "button034", "button102"));
    r.push_back(B("bagclear", L, "button035", "button102"));

    L = "bagherostage";
    // This bar passes its own plate picture, image042, in place of the default one the other
    // dialogs use.
    bar(r, L + "bg4", L, "bag", "image042");
    for (int k = 0; k < 3; ++k) r.push_back(C("BagHero" + s(k), L));
    for (int c = 0; c < 16; ++c) r.push_back(P("heroinfobg" + s(c), L, "image005"));
    for (int c = 0; c < 16; ++c) r.push_back(N("heroinfonum" + s(c), L));
    for (int e = 0; e < 7; ++e) r.push_back(P("equiprate" + s(e), L, "bg2"));
    for (int e = 0; e < 7; ++e) r.push_back(P("equipthing" + s(e), L, "item000"));
    for (int e = 0; e < 7; ++e) r.push_back(P("equipbg" + s(e), L, "block4"));
    // Of the seven equipment places only 5 and 6 have a number label, so the two are listed by
    // hand instead of in a loop.
    r.push_back(N("equipthingnum5", L, "c"));
    r.push_back(N("equipthingnum6", L, "c"));

    L = "shopstage";
    r.push_back(P(L + "bg", L, "image063"));
    r.push_back(P("shopman", L, "block121"));
    r.push_back(P(L + "bg3", L, "image062"));
    r.push_back(P(L + "bg4", L, "rtext006"));
    bar(r, L + "bg5", L, "shop");
    r.push_back(B("shopreset", L, "button045", "button100", "button046"));
    for (int o = 0; o < 7; ++o) r.push_back(P("shopthingrate" + s(o), L, "bg2"));
    for (int o = 0; o < 7; ++o) r.push_back(P("shopthing" + s(o), L, "item000"));
    for (int o = 0; o < 7; ++o) r.push_back(P("shopthingbg" + s(o), L, "block5"));
    // The two labels of an offer differ in style: shopthingnum uses "c" and shopthingprice the
    // plain glyphs. Each price also has to lie above its pricebg picture.
    for (int o = 0; o < 7; ++o) r.push_back(N("shopthingnum" + s(o), L, "c"));
    for (int o = 0; o < 7; ++o) r.push_back(P("shopthingpricebg" + s(o), L, "image069"));
    for (int o = 0; o < 7; ++o) r.push_back(N("shopthingprice" + s(o), L));

    L = "composestage";
    r.push_back(P(L + "bg", L, "image063"));
    r.push_back(P(L + "bg2", L, "block120"));
    r.push_back(P(L + "bg3", L, "image067"));
    r.push_back(P(L + "bg4", L, "rtext014"));
    bar(r, L + "bg5", L, "compose");
    r.push_back(P(L + "bg6", L, "image066"));
    r.push_back(P("comtext", L, "rtext009"));
    r.push_back(P(L + "bg7", L, "image083"));
    r.push_back(P(L + "bg8", L, "image068"));
    for (int g = 0; g < 4; ++g) r.push_back(N("comcost" + s(g), L));
    r.push_back(P("comrate", L, "bg2"));
    r.push_back(P("comthing", L, "item000"));
    r.push_back(P("combg", L, "block5"));
    r.push_back(B("composeyes", L, "button048", "button100", "button047"));
    r.push_back(B("composeleft", L, "button033", "button102"));
    r.push_back(B("composeright", L, "button032", "button102"));

    L = "fuwenupstage";
    r.push_back(P(L + "bg", L, "image063"));
    r.push_back(P(L + "bg2", L, "block126"));
    r.push_back(P(L + "bg3", L, "image067"));
    r.push_back(P(L + "bg4", L, "rtext156"));
    bar(r, L + "bg5", L, "fuwenup");
    r.push_back(P(L + "bg6", L, "image083"));
    r.push_back(P(L + "bg7", L, "image047"));
    r.push_back(P(L + "bg8", L, "rtext157"));
    r.push_back(N("fuwenupcostnum", L, "c"));
    r.push_back(P("fuwenuprate", L, "bg7"));
    r.push_back(P("fuwenupthing", L, "item000"));
    r.push_back(P("fuwenupbg", L, "block4"));
    r.push_back(N("fuwenupnum", L, "c"));
    r.push_back(B("fuwenupyes", L, "button048", "button100", "button080"));

    // Its parent is Bagstage itself and not one of the sub-layers above. As the only row for that
    // layer it gets no order check here; the tree in the layer test expects it as Bagstage's last
    // child, above all the sub-layers.
    r.push_back(P("bagmovething", "Bagstage", "item000"));
    return r;
}

std::vector<Row> menuAndSystem() {
    std::vector<Row> r;
    std::string L = "startstage";
    r.push_back(P("logo", L, "image001"));
    r.push_back(B("start", L, "button000", "button100", "button001"));
    r.push_back(B("continue", L, "button004", "button100", "button001"));
    r.push_back(B("clear", L, "button005", "button100", "button006"));
    r.push_back(B("menuseting", L, "button2", "button101", "button003"));
    r.push_back(B("linkbutton", L, "button084", "button104", "button083"));
    r.push_back(B("more", L, "button018", "button101", "button017"));
    r.push_back(B("leaderboard", L, "button022", "button101", "button021"));
    r.push_back(B("getphone", L, "button077", "button104", "button076"));
    r.push_back(B("getapp", L, "button079", "button101", "button081"));
    r.push_back(B("rank", L, "button089", "button104", "button090"));

    L = "getphonestage";
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext134"));
    r.push_back(P(L + "bg6", L, "rtext133"));
    r.push_back(B("getphoneclose", L, "button058", "button100", "button063"));

    L = "buildstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext002"));
    r.push_back(P(L + "hp", L, "image051"));
    r.push_back(P(L + "mp", L, "image050"));
    r.push_back(P(L + "hp2", L, "image009"));
    r.push_back(P(L + "mp2", L, "image010"));
    r.push_back(P(L + "atk", L, "image007"));
    r.push_back(P(L + "def", L, "image008"));
    r.push_back(P(L + "atk2", L, "image013"));
    r.push_back(P(L + "def2", L, "image021"));
    r.push_back(C("buildhero", L));
    r.push_back(B("buildrnd", L, "button014", "button100", "button015"));
    r.push_back(B("buildyes", L, "button012", "button100", "button013"));
    r.push_back(B("buildclose", L, "button016", "button102"));

    L = "settingstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext000"));
    r.push_back(B("sound", L, "button008", "button100", "button070"));
    r.push_back(B("effect", L, "button010", "button100", "button069"));
    r.push_back(B("about", L, "button074", "button100", "button075"));
    r.push_back(B("book", L, "button068", "button100", "button073"));
    r.push_back(B("settingkey", L, "button066", "button100", "button065"));
    r.push_back(B("home", L, "button011", "button100", "button072"));
    r.push_back(B("settingclose", L, "button012", "button100", "button013"));
    // These four belong to languagestage, a layer of its own, so they are not ordered against the
    // settingstage rows before them. Their names must not be moved to L.
    r.push_back(P("languagebg", "languagestage", "button100"));
    r.push_back(P("language", "languagestage", "button024"));
    r.push_back(B("languageleft", "languagestage", "button033", "button102"));
    r.push_back(B("languageright", "languagestage", "button032", "button102"));

    L = "aboutstage";
    r.push_back(P(L + "bg3", L, "image088"));
    r.push_back(P(L + "bg5", L, "image004"));
    r.push_back(P(L + "bg6", L, "rtext127"));
    r.push_back(P(L + "bg7", L, "rtext126"));
    r.push_back(B("aboutclose", L, "button001", "button100", "button012"));

    L = "mobinfostage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext023"));
    r.push_back(P("mobname", L, "mob000"));
    r.push_back(P(L + "bg6", L, "image088"));
    r.push_back(P("mobtext", L, "mob006t"));
    r.push_back(P(L + "bg8", L, "image084"));
    r.push_back(N("mobpage", L, "", 2));
    r.push_back(N("mobpagetot", L, "", 2));
    r.push_back(B("mobleft", L, "button033", "button102"));
    r.push_back(B("mobright", L, "button032", "button102"));
    r.push_back(B("mobclose", L, "button016", "button102"));

    L = "keystage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext122"));
    for (int k = 0; k < 8; ++k) r.push_back(P("keybg" + s(k), L, "block138"));
    for (int k = 0; k < 8; ++k) r.push_back(P("key" + s(k), L, "item002"));
    r.push_back(B("keyyes", L, "button001", "button100", "button012"));
    r.push_back(B("keyclose", L, "button058", "button100", "button063"));

    L = "confirmstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P("confirmname", L, "rtext118"));
    r.push_back(P(L + "bg5", L, "image088"));
    r.push_back(P("confirmtext", L, "rtext119"));
    r.push_back(B("confirmyes", L, "button001", "button100", "button012"));
    r.push_back(B("confirmclose", L, "button058", "button100", "button063"));

    L = "getboxstage";
    tmpl(r, L);
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P("getboxtip", L, "rtext098"));
    r.push_back(P(L + "bg5", L, "image088"));
    bar(r, L + "bg6", L, "getbox");
    r.push_back(P(L + "bg7", L, "image086"));
    r.push_back(P("boxgetgold", L, "image044"));
    r.push_back(N("getgoldnum", L));
    // Face and plate are the same picture, and no label is expected, so both the up and the down
    // part must show block133.
    r.push_back(B("getbox", L, "block133", "block133"));
    r.push_back(B("boxclose", L, "button001", "button100", "button012"));

    L = "versionstage";
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext026"));
    r.push_back(P(L + "bg5", L, "image088"));
    r.push_back(P("versiontext", L, "rtext028"));
    // The two buttons have identical pictures and are told apart by name and drawing order only.
    r.push_back(B("versiona", L, "button012", "button100", "button013"));
    r.push_back(B("versionb", L, "button012", "button100", "button013"));

    L = "startshowstage";
    r.push_back(P(L + "bg3", L, "image088"));
    r.push_back(P(L + "bg4", L, "image047"));
    r.push_back(P("storybg", L, "story000"));
    r.push_back(P("storytext", L, "story000a"));
    r.push_back(B("storyclose", L, "button001", "button100", "button012"));

    L = "rankstage";
    r.push_back(P(L + "bg3", L, "image004"));
    r.push_back(P(L + "bg4", L, "rtext179"));
    r.push_back(P(L + "bg5", L, "image088"));
    r.push_back(P(L + "text", L, "rtext178"));
    // Here the button names are built from the layer key too, giving "rankstageyes" and
    // "rankstageclose".
    r.push_back(B(L + "yes", L, "button012", "button100", "button013"));
    r.push_back(B(L + "close", L, "button059", "button100", "button060"));
    return r;
}

// Glyph places, their style and the 2-unit overlap of a number label.
void checkLabel(const Img& img, const std::string& name, const std::string& style, int glyphs) {
    auto label = img.get<NumberLabel>(name);
    ASSERT_TRUE(label) << name;
    // The count is asserted before any glyph is read, because the lines below index into the list.
    // A failed ASSERT leaves only this helper; checkRows carries on with the same row.
    ASSERT_EQ(label->glyphs.size(), static_cast<std::size_t>(glyphs)) << name;
    EXPECT_EQ(label->glyphs[0]->textureName(), "text0" + style) << name;
    if (glyphs > 1) {
        const auto& g = label->glyphs;
        // Neighbouring places overlap by 2 units, multiplied by the glyph's scale. If the first
        // glyph has a width of 20 and a scaleX of 2, the second must start 20 - 2 * 2 = 16 further
        // right. Only the first pair is measured.
        EXPECT_DOUBLE_EQ(g[1]->x - g[0]->x, g[0]->width() - 2 * label->glyphs[0]->scaleX) << name;
    }
}

// Builds one world and walks the rows in order. A failed EXPECT lets the walk go on, while a
// failed ASSERT in this function ends it, leaving later rows unchecked. Children of a layer that
// have no row are not reported; they may lie between listed ones.
void checkRows(const std::vector<Row>& rows) {
    ScreenWorld w;
    SysBuild sb;
    sb.Build(w.sparr, w.img, w.info);
    std::map<std::string, std::pair<std::size_t, std::string>> drawn; // layer -> last row's place and name
    for (const Row& r : rows) {
        // Adds the control's name to every failure in this pass, including those raised inside
        // checkLabel.
        SCOPED_TRACE(r.name);
        plat::Container* layer = w.sparr[r.layer];
        ASSERT_NE(layer, nullptr) << r.layer;
        plat::DisplayObject* obj = nullptr;
        switch (r.kind) {
        case K::Pic:
            obj = w.img[r.name];
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(shows(w.img, r.name), r.face);
            break;
        case K::Btn: {
            auto b = w.img.get<plat::Button>(r.name);
            ASSERT_TRUE(b);
            obj = b.get();
            EXPECT_TRUE(b->enabled());
            // A button's pictures are registered under its own name plus a suffix. For "start" the
            // test expects startbuttonup to show button000, startbuttondown to show button100 and
            // startbuttonmiddle to show button001.
            EXPECT_EQ(shows(w.img, r.name + "buttonup"), r.face);
            EXPECT_EQ(shows(w.img, r.name + "buttondown"), r.plate);
            EXPECT_EQ(w.img.has(r.name + "buttonmiddle"), !r.label.empty());
            if (!r.label.empty()) {
                EXPECT_EQ(shows(w.img, r.name + "buttonmiddle"), r.label);
            }
            break;
        }
        case K::Num:
            checkLabel(w.img, r.name, r.face, r.glyphs);
            // A number label is found under the same name in both maps: as a NumberLabel in img
            // for its glyphs, and as a container in sparr for its parent, visibility and place.
            obj = w.sparr[r.name];
            break;
        case K::Card:
            obj = w.sparr[r.name];
            ASSERT_NE(obj, nullptr);
            EXPECT_TRUE(w.img.has(r.name + "bg"));
            // Each card carries four labels in style "c" with four places, named after the card,
            // such as "buildhero" + "hp".
            for (const char* n : {"hp", "mp", "atk", "def"}) checkLabel(w.img, r.name + n, "c", 4);
            break;
        case K::Layer: obj = w.sparr[r.name]; break;
        }
        ASSERT_NE(obj, nullptr);
        // Compares the direct parent, so a control that sits in a nested layer fails if its row
        // names the outer one.
        EXPECT_EQ(obj->parent(), layer) << "on " << r.layer;
        EXPECT_EQ(obj->visible, r.shown);
        // Controls of one layer draw in the order of the inventory.
        const std::size_t at = layer->childIndex(obj);
        auto last = drawn.find(r.layer);
        if (last != drawn.end()) {
            // Comparing with the previous row of the same layer is enough, since each index must
            // be larger than the last. If talkyes were at 3 and talkcancel, listed before it, at
            // 4, the message would name talkcancel.
            EXPECT_GT(at, last->second.first) << "drawn below " << last->second.second;
        }
        // Updated for each row, so the next row of this layer is compared with this one even when
        // rows of other layers come between.
        drawn[r.layer] = {at, r.name};
    }
}

// Each test builds a world of its own, so a failed list does not stop or affect the other three.
TEST(BuildInventory, PlayScreen) { checkRows(playScreen()); }
TEST(BuildInventory, GameScreenDialogs) { checkRows(gameDialogs()); }
TEST(BuildInventory, BagScreen) { checkRows(bagScreen()); }
TEST(BuildInventory, StartMenuAndSystemDialogs) { checkRows(menuAndSystem()); }

} // namespace
} // namespace kvr::test
