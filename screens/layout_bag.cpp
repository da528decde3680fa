// The bag screen: the bag grid and the item detail below, and the four upper
// panels (hero, shop, forge, rune upgrade), all placed from the bag panel's top.
#include <string>

#include "screens/layout_table.h"

namespace kvr::layout {
namespace {

std::string s(int i) { return std::to_string(i); }

// Every control below hangs off the bag panel's top edge.
const std::string kOrigin = "bagthingstagebg2";
// A negative d lies above the panel: the four upper panels start at top(-162), while the bag's own
// contents use 0 and more.
Coord top(double d) { return from(kOrigin, d); }

// bg2 is placed from the screen's centre and gives the edge that top() measures from, so moving
// that one entry carries the rest of the screen's heights along.
Table bagGrid() {
    const std::string L = "bagthingstage";
    Table t = {
        backdrop(L),
        pic(L + "bg2", L, "image043", "right", "center81"),
        pic(L + "bg3", L, "image041", "left", top(0)),
    };
    // Each kind of piece for all 25 cells before the next, so every count draws above every cell.
    auto cellX = [](int n) { return 121.0 + 48 * (n % 5); };
    // Columns are 48 apart and rows 52. Cell 7 is column 2, row 1, so it stands at x 121 + 96 =
    // 217 and 4 + 52 = 56 below the panel's top.
    auto cellY = [](int n) { return top(4 + 52 * (n / 5)); };
    for (int n = 0; n < 25; ++n) t.push_back(pic("bagthingrate" + s(n), L, "bg7", cellX(n), cellY(n)));
    for (int n = 0; n < 25; ++n) t.push_back(pic("bagthing" + s(n), L, "item000", cellX(n), cellY(n)));
    for (int n = 0; n < 25; ++n) t.push_back(pic("bagthingbg" + s(n), L, "block15", cellX(n), cellY(n)));
    for (int n = 0; n < 25; ++n) {
        // The count hangs on the cell's frame rather than on fixed numbers, so it follows when the
        // grid is moved.
        const std::string cell = "bagthingbg" + s(n);
        t.push_back(num("bagthingnum" + s(n), L, from(cell, 30), from(cell, 4), "c"));
    }
    // The two page numbers take their x from bg6 but their height from the panel: 294 is 26 below
    // the top of bg6 at 268. Moving bg6 down means changing them too.
    t += {
        pic(L + "bg6", L, "image040", 171, top(268)),
        num("page", L, from(L + "bg6", 5), top(294), "", 2),
        num("pagetot", L, from(L + "bg6", 23), top(294), "", 2),
        btn("bagleft", L, "button033", "button102", "", 123, top(268)),
        btn("bagright", L, "button032", "button102", "", 219, top(268)),
        btn("bagsort", L, "button036", "button102", "", 267, top(268)),
        btn("bagclose", L, "button016", "button102", "", 315, top(268)),
    };
    return t;
}

Table itemDetail() {
    const std::string L = "baginfostage";
    Table t = {
        pic("baginfopriceinfo", L, "image142", 5, top(110)),
        num("baginfoprice", L, from("baginfopriceinfo", 65), from("baginfopriceinfo", 6)),
        pic("baginfobg2", L, "bg2", 35, top(55)),
        pic("baginfothing", L, "item000", 35, top(55)),
        pic("baginfobg", L, "block5", 35, top(55)),
    };
    for (int row = 0; row < 9; ++row) {
        // Rows 0 and 1 sit above the item picture at 55 and the price at 110; the others run
        // below, 18 apart. Row 2 comes out at 131 and row 8 at 131 + 108 = 239.
        const double y = row == 0 ? 15 : row == 1 ? 33 : 131 + 18 * (row - 2);
        t.push_back(pic("baginfotext" + s(row), L, "ntext200", 1, top(y)));
    }
    // Rows 0 and 1 are text alone, so the extra picture and the number start at row 2.
    for (int row = 2; row < 9; ++row) {
        t.push_back(pic("baginfoadd" + s(row), L, "info109", 5, from("baginfotext" + s(row), 1)));
    }
    for (int row = 2; row < 9; ++row) {
        const std::string text = "baginfotext" + s(row);
        t.push_back(num("baginfonum" + s(row), L, from(text, 25), from(text, 6), "c"));
    }
    t += {
        btn("bagequip", L, "button034", "button102", "", 64, top(268)),
        btn("bagclear", L, "button035", "button102", "", 10, top(268)),
    };
    return t;
}

// Begins 162 above the bag panel, as the shop, the forge and the rune upgrade do, so two of these
// shown together would overlap.
Table heroPanel() {
    const std::string L = "bagherostage";
    Table t = {pic(L + "bg4", L, "image042", "left", top(-162))};
    t += {
        num("bagfood", L, from(L + "bg4", 22), from(L + "bg4", 11)),
        num("bagtotfood", L, from(L + "bg4", 56), from(L + "bg4", 11)),
        num("baggold", L, from(L + "bg4", 98), from(L + "bg4", 11)),
        num("baghor", L, from(L + "bg4", 145), from(L + "bg4", 11)),
        card("BagHero0", L, 2, top(-125)),
        card("BagHero1", L, 61, top(-125)),
        card("BagHero2", L, 120, top(-125)),
    };
    for (int cell = 0; cell < 16; ++cell) {
        // Four columns 44 apart and four rows 22 apart. Cell 6 is column 2, row 1: x 180 + 88 =
        // 268, height -156 + 22 = -134.
        t.push_back(pic("heroinfobg" + s(cell), L, "image005", 180 + 44 * (cell % 4), top(-156 + 22 * (cell / 4))));
    }
    for (int cell = 0; cell < 16; ++cell) {
        const std::string bg = "heroinfobg" + s(cell);
        t.push_back(num("heroinfonum" + s(cell), L, from(bg, 18), from(bg, 8)));
    }
    // Weapon, off-hand, body armour, necklace, ring, then the two runes a little apart.
    auto slotX = [](int e) { return (e < 5 ? 5.0 : 13.0) + 49 * e; };
    // The first five slots run from 5 to 201 in steps of 49; slots 5 and 6 get 8 units more and
    // stand at 258 and 307.
    for (int e = 0; e < 7; ++e) t.push_back(pic("equiprate" + s(e), L, "bg2", slotX(e), top(-60)));
    for (int e = 0; e < 7; ++e) t.push_back(pic("equipthing" + s(e), L, "item000", slotX(e), top(-60)));
    for (int e = 0; e < 7; ++e) t.push_back(pic("equipbg" + s(e), L, "block4", slotX(e), top(-60)));
    // Equipment slots carry no number, so only the two rune slots get one.
    for (int e = 5; e < 7; ++e) {
        const std::string icon = "equipthing" + s(e);
        t.push_back(num("equipthingnum" + s(e), L, from(icon, 30), from(icon, 4), "c"));
    }
    return t;
}

Table shop() {
    const std::string L = "shopstage";
    Table t = {
        pic(L + "bg", L, "image063", "left", top(-162)),
        pic("shopman", L, "block121", 10, top(-147)),
        pic(L + "bg3", L, "image062", 65, top(-152)),
        onPlate(L + "bg4", L, "rtext006", L + "bg3"),
    };
    t += resourceBar(L + "bg5", L, "shop", 67, top(-114));
    t.push_back(btn("shopreset", L, "button045", "button100", "button046", "right18", top(-150)));
    // Seven offers, 51 apart: the first at 3, the last at 3 + 306 = 309.
    auto offerX = [](int o) { return 3.0 + 51 * o; };
    for (int o = 0; o < 7; ++o) t.push_back(pic("shopthingrate" + s(o), L, "bg2", offerX(o), top(-80)));
    for (int o = 0; o < 7; ++o) t.push_back(pic("shopthing" + s(o), L, "item000", offerX(o), top(-80)));
    for (int o = 0; o < 7; ++o) t.push_back(pic("shopthingbg" + s(o), L, "block5", offerX(o), top(-80)));
    for (int o = 0; o < 7; ++o) {
        const std::string cell = "shopthingbg" + s(o);
        t.push_back(num("shopthingnum" + s(o), L, from(cell, 30), from(cell, 4), "c"));
    }
    // The price plates start 2 units right of their offers and repeat the step of 51, so a change
    // to offerX has to be made here as well.
    for (int o = 0; o < 7; ++o) t.push_back(pic("shopthingpricebg" + s(o), L, "image069", 5 + 51 * o, top(-25)));
    for (int o = 0; o < 7; ++o) {
        t.push_back(num("shopthingprice" + s(o), L, from("shopthingpricebg" + s(o), 15), top(-22)));
    }
    return t;
}

// The forge and the rune upgrade open alike: backdrop, the keeper, a title
// plate and the resource bar.
Table workshopHead(const std::string& L, const std::string& keeper, const std::string& titleText,
                   const std::string& barPrefix) {
    // Uses up the suffixes bg to bg5, so the tables built on this head go on from bg6. barPrefix
    // is handed to resourceBar, which keeps the forge's bar apart from the rune upgrade's.
    Table t = {
        pic(L + "bg", L, "image063", "left", top(-162)),
        pic(L + "bg2", L, keeper, 10, top(-147)),
        pic(L + "bg3", L, "image067", 65, top(-152)),
        onPlate(L + "bg4", L, titleText, L + "bg3"),
    };
    t += resourceBar(L + "bg5", L, barPrefix, 67, top(-114));
    return t;
}

Table forge() {
    const std::string L = "composestage";
    Table t = workshopHead(L, "block120", "rtext014", "compose");
    t += {
        pic(L + "bg6", L, "image066", 57, top(-51)),
        onPlate("comtext", L, "rtext009", L + "bg6"),
        pic(L + "bg7", L, "image083", "right5", top(-150)),
        pic(L + "bg8", L, "image068", 30, top(-80)),
    };
    // Four costs share one plate, at 25, 76, 127 and 178 from its left edge.
    for (int g = 0; g < 4; ++g) {
        t.push_back(num("comcost" + s(g), L, from(L + "bg8", 25 + 51 * g), from(L + "bg8", 8)));
    }
    // The first three pictures share one place and build up a single item cell, with the frame
    // last and so on top.
    t += {
        pic("comrate", L, "bg2", "right27", top(-135)),
        pic("comthing", L, "item000", "right27", top(-135)),
        pic("combg", L, "block5", "right27", top(-135)),
        btn("composeyes", L, "button048", "button100", "button047", "right14", top(-73)),
        btn("composeleft", L, "button033", "button102", "", 7, top(-53)),
        btn("composeright", L, "button032", "button102", "", 212, top(-53)),
    };
    return t;
}

Table runeUpgrade() {
    const std::string L = "fuwenupstage";
    Table t = workshopHead(L, "block126", "rtext156", "fuwenup");
    // The rune cell and the confirm button take the same places as the forge's, right27 and
    // right14, so the two screens line up when one replaces the other.
    t += {
        pic(L + "bg6", L, "image083", "right5", top(-150)),
        pic(L + "bg7", L, "image047", 40, top(-60)),
        onPlate(L + "bg8", L, "rtext157", L + "bg7"),
        num("fuwenupcostnum", L, from(L + "bg7", 130), from(L + "bg7", 16), "c"),
        pic("fuwenuprate", L, "bg7", "right27", top(-135)),
        pic("fuwenupthing", L, "item000", "right27", top(-135)),
        pic("fuwenupbg", L, "block4", "right27", top(-135)),
        num("fuwenupnum", L, from("fuwenupbg", 30), from("fuwenupbg", 4), "c"),
        btn("fuwenupyes", L, "button048", "button100", "button080", "right14", top(-73)),
    };
    return t;
}

} // namespace

// bagGrid goes first, because its table holds the panel that the other five measure from.
void bagScreen(Env& env) {
    make(bagGrid(), env);
    make(itemDetail(), env);
    make(heroPanel(), env);
    make(shop(), env);
    make(forge(), env);
    make(runeUpgrade(), env);
    // The drag picture is the last child of the bag screen, above every panel.
    make(pic("bagmovething", "Bagstage", "item000", 0, 0), env);
}

} // namespace kvr::layout
