// The two town shops on the bag screen, opened by their keepers: purchases
// and their refusals through the buttons, sales and their coin, the re-roll,
// the stock kept from one opening to the next, and a look at each shop.
#include <gtest/gtest.h>

#include "state/tables.h"
#include "tests/bag/bag_fixture.h"

namespace kvr::test {
namespace {

// A game continued in the town at a progress that shows both shop keepers.
struct ShopGame : BagGame {
    explicit ShopGame(const std::string& language = "en")
        : BagGame({}, 10, 0, language, 1, [](GameRecord& r) {
              r.globalinfo.progress = enc(4);
              r.globalinfo.goldnum = enc(500);
          }) {}
    ShopStocks& shops() { return g.info()->gpBagSet->shops; }
    long gold() { return num(rec().globalinfo.goldnum); }

    // A tap on the keeper's cell of the town grid, then the drop-in.
    bool meet(const std::string& keeper) {
        for (const MapEntity& e : data().mapinfo.entities)
            if (e.entityname == keeper) {
                if (!g.tap("landbg" + std::to_string(e.entitycell.index()))) return false;
                g.step(32);
                return g.shown("shopstage") && !bag().busy();
            }
        return false;
    }
    bool close() {
        if (!g.tap("bagclose")) return false;
        g.step(32);
        return !g.shown("Bagstage");
    }
    bool showing(const std::string& picture) { return layerShows(g, "Bagstage", picture); }
    std::string label(const std::string& name) { return labelDigits(g, name); }
};

std::vector<ShopOffer> stock(ShopOffer first) {
    std::vector<ShopOffer> s(7, ThingOffer{11});
    s[0] = std::move(first);
    return s;
}

long count(const BagSlot& s) {
    if (!s) return -1;
    if (auto t = std::get_if<ConsumableItem>(&*s)) return num(t->thingcount);
    if (auto st = std::get_if<StoneItem>(&*s)) return num(st->stonecount);
    return 1;
}

RuneItem runeOffer(int skill, int level = 0) { return std::get<RuneItem>(*rune(skill, level)); }

EquipItem armour(long value) {
    EquipItem e = std::get<EquipItem>(*sword(6, 3));
    e.equipheader.equipvalue = enc(value);
    return e;
}

TEST(Shops, PurchasesThroughTheButtonsWithEveryRefusal) {
    const std::vector<BagSlot> full(10, potion(11, 1));
    std::vector<BagSlot> fullWithStack = full;
    fullWithStack[3] = potion(17, 5);
    struct Case {
        const char* what;
        int shop;
        ShopOffer offer;
        std::vector<BagSlot> bag;
        long gold;
        int num;           // 1 the main button, 10 buy ten
        const char* toast; // nullptr: bought
        long goldAfter;
        int slot;        // the bag slot to look at
        long countAfter; // what it holds (-1 nothing, 1 a rune or equipment)
    };
    // Kind 17 costs 2 * 4 = 8; a level-0 rune of value 10 costs 20; a grade-1 stone 42.
    const std::vector<Case> cases = {
        {"one into an empty bag", 0, ThingOffer{17}, {}, 100, 1, nullptr, 92, 0, 1},
        {"ten onto 89 make 99", 0, ThingOffer{17}, {potion(17, 89)}, 100, 10, nullptr, 20, 0, 99},
        {"ten onto 90 would make 100", 0, ThingOffer{17}, {potion(17, 90)}, 100, 10, "rtext017", 100, 0, 90},
        {"one gold short", 0, ThingOffer{17}, {}, 79, 10, "rtext016", 79, 0, -1},
        {"gold equal to the total", 0, ThingOffer{17}, {}, 80, 10, nullptr, 0, 0, 10},
        {"a full bag still takes onto its stack", 0, ThingOffer{17}, fullWithStack, 100, 1, nullptr, 92, 3, 6},
        {"a full bag takes no rune", 0, runeOffer(3), full, 100, 1, "rtext004", 100, 0, 1},
        {"ten stones of grade 1", 0, StoneOffer{1}, {potion(17, 1)}, 1000, 10, nullptr, 580, 1, 10},
        {"a piece of equipment", 1, armour(7), {}, 100, 1, nullptr, 86, 0, 1},
        {"equipment over the gold", 1, armour(60), {}, 100, 1, "rtext016", 100, 0, -1},
    };
    ShopGame w;
    ASSERT_TRUE(w.ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.rec().bagslots = c.bag;
        w.rec().globalinfo.bagsize = enc(10);
        w.rec().globalinfo.goldnum = enc(c.gold);
        w.g.info()->gp->nowgold = c.gold;
        (c.shop == 0 ? w.shops().nowthingshoparr : w.shops().nowequipshoparr) = stock(c.offer);
        ASSERT_TRUE(w.meet(c.shop == 0 ? "block121" : "block141"));
        EXPECT_EQ(w.g.picture("shopman"), c.shop == 0 ? "block121" : "block141");
        // Each shop is titled with its own name.
        EXPECT_EQ(w.g.picture("shopstagebg4"), c.shop == 0 ? "rtext006" : "rtext180");
        ASSERT_TRUE(w.g.tap("shopthingbg0"));
        ASSERT_EQ(w.bag().choosenum, -1);
        const int errors = played(w.g, "error");
        ASSERT_TRUE(w.g.tap(c.num == 10 ? "bagclear" : "bagequip"));
        if (c.toast) {
            EXPECT_TRUE(w.showing(c.toast));
        }
        EXPECT_EQ(played(w.g, "error"), errors + (c.toast ? 1 : 0));
        EXPECT_EQ(w.gold(), c.goldAfter);
        EXPECT_EQ(count(kvr::bag::slotAt(w.rec(), c.slot)), c.countAfter);
        w.g.step(50);
        EXPECT_FALSE(w.bag().busy());
        // The counter rolls to the gold it shows (a total over 30 rolls its last 30).
        EXPECT_EQ(w.label("shopgold"), std::to_string(c.goldAfter));
        const bool soldout = c.shop == 1 && !c.toast;
        if (c.shop == 1) {
            EXPECT_EQ(std::holds_alternative<SoldOut>(w.shops().nowequipshoparr[0]), soldout);
            EXPECT_EQ(w.g.shown("shopthing0"), !soldout);
            // A bought offer goes with its selection; a sold-out cell cannot be selected.
            EXPECT_EQ(w.bag().choosenum, soldout ? -99 : -1);
        } else {
            EXPECT_EQ(w.bag().choosenum, -1); // the item shop keeps the offer and its selection
        }
        ASSERT_TRUE(w.close());
        EXPECT_EQ(savedGame(w.g), w.rec());
    }
}

TEST(Shops, TenOfAnOfferThatCannotStackChargeOnePrice) {
    ShopGame w;
    ASSERT_TRUE(w.ok);
    w.rec().bagslots = {};
    w.shops().nowthingshoparr = stock(runeOffer(3));
    ASSERT_TRUE(w.meet("block121"));
    ASSERT_TRUE(w.g.tap("shopthingbg0"));
    EXPECT_FALSE(w.g.img()->get<plat::Button>("bagclear")->enabled());
    GPBag& b = w.bag();
    b.gpequip.Equip2(*w.g.sparr(), *w.g.info(), *w.g.img(), b.choosenum, b.pagenum, 10);
    EXPECT_EQ(w.gold(), 480);
    EXPECT_TRUE(std::holds_alternative<RuneItem>(*w.rec().bagslots[0]));
    EXPECT_EQ(count(kvr::bag::slotAt(w.rec(), 1)), -1);
    // Again while the first still flies: two equal runes, the offer still on sale.
    ASSERT_TRUE(w.bag().busy());
    ASSERT_TRUE(w.g.tap("bagequip"));
    EXPECT_EQ(w.gold(), 460);
    EXPECT_EQ(w.rec().bagslots[1], w.rec().bagslots[0]);
    EXPECT_TRUE(w.g.shown("shopthing0"));
}

TEST(Shops, SalesPayWhenTheCoinLandsAndKeepAStackSelected) {
    ShopGame w;
    ASSERT_TRUE(w.ok);
    w.rec().bagslots = {stone(2, 5), BagSlot(armour(7)), BagSlot(armour(70))};
    ASSERT_TRUE(w.meet("block121"));
    ASSERT_TRUE(w.g.tap("bagthingbg0"));
    EXPECT_EQ(w.g.picture("bagequipbuttonup"), "image093");
    EXPECT_EQ(w.label("baginfoprice"), std::to_string(kvr::stonepricearr[2]));
    plat::Container* top = (*w.g.sparr())["stage"];
    const std::size_t before = top->numChildren();
    ASSERT_TRUE(w.g.tap("bagequip", 0));
    ASSERT_EQ(top->numChildren(), before + 1);
    // The coin starts 15 units right of and 16 below the cell's icon (t is 1 here).
    const plat::Rect coin = top->childAt(before)->boundsOnScreen();
    EXPECT_NEAR(coin.x, w.g.bounds("bagthing0").x + 15, 0.5);
    EXPECT_NEAR(coin.y, w.g.bounds("bagthing0").y + 16, 0.5);
    EXPECT_EQ(count(w.rec().bagslots[0]), 4);
    EXPECT_EQ(w.gold(), 500); // the coin is still on its way
    EXPECT_TRUE(w.bag().busy());
    EXPECT_TRUE(w.g.tap("bagclose"));
    EXPECT_TRUE(w.g.shown("Bagstage")); // closing waits for the coin
    w.g.step(40);
    EXPECT_FALSE(w.bag().busy());
    EXPECT_EQ(w.gold(), 500 + kvr::stonepricearr[2]);
    EXPECT_EQ(w.bag().choosenum, 0);
    EXPECT_EQ(w.g.picture("bagthingbg0"), "block17");
    EXPECT_EQ(w.label("bagthingnum0"), "4");

    // Equipment of value 7 pays 3 and goes with its selection.
    ASSERT_TRUE(w.g.tap("bagthingbg1"));
    ASSERT_TRUE(w.g.tap("bagequip", 40));
    EXPECT_FALSE(w.rec().bagslots[1]);
    EXPECT_EQ(w.bag().choosenum, -99);
    EXPECT_FALSE(w.g.shown("baginfostage"));
    EXPECT_EQ(w.gold(), 523);

    // A sale over 30 rolls only its last 30 up.
    ASSERT_TRUE(w.g.tap("bagthingbg2"));
    ASSERT_TRUE(w.g.tap("bagequip"));
    ASSERT_TRUE(w.g.stepUntil([&] { return !w.bag().busy(); }, 60));
    EXPECT_EQ(w.gold(), 558);
    EXPECT_GE(w.g.info()->gp->nowgold, 558 - 30);
    EXPECT_LT(w.g.info()->gp->nowgold, 558);
    w.g.step(40);
    EXPECT_EQ(w.label("shopgold"), "558");
    ASSERT_TRUE(w.close());
    EXPECT_EQ(num(savedGame(w.g).globalinfo.goldnum), 558);
}

TEST(Shops, EachStockIsKeptAcrossOpeningsUntilItsReroll) {
    ShopGame w;
    ASSERT_TRUE(w.ok);
    w.rec().bagslots = {potion(17, 2)};
    EXPECT_TRUE(w.shops().nowthingshoparr.empty());
    ASSERT_TRUE(w.meet("block121"));
    const std::vector<ShopOffer> items = w.shops().nowthingshoparr;
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(w.shops().nowequipshoparr.empty()); // rolled when first shown
    ASSERT_TRUE(w.close());

    ASSERT_TRUE(w.meet("block141"));
    ASSERT_EQ(w.shops().nowequipshoparr.size(), 7u);
    ASSERT_TRUE(w.g.tap("shopthingbg2"));
    ASSERT_TRUE(w.g.tap("bagequip", 50));
    const std::vector<ShopOffer> equipment = w.shops().nowequipshoparr;
    EXPECT_TRUE(std::holds_alternative<SoldOut>(equipment[2]));
    ASSERT_TRUE(w.close());

    ASSERT_TRUE(w.meet("block141"));
    EXPECT_EQ(w.shops().nowequipshoparr, equipment); // still sold out
    EXPECT_FALSE(w.g.shown("shopthing2"));
    ASSERT_TRUE(w.g.tap("shopthingbg2"));
    EXPECT_EQ(w.bag().choosenum, -99);
    // The re-roll keeps a bag cell's selection and is free.
    const long gold = w.gold();
    ASSERT_TRUE(w.g.tap("bagthingbg0"));
    ASSERT_TRUE(w.g.tap("shopreset"));
    EXPECT_EQ(w.gold(), gold);
    EXPECT_EQ(w.bag().choosenum, 0);
    EXPECT_TRUE(w.g.shown("baginfostage"));
    EXPECT_NE(w.shops().nowequipshoparr, equipment);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(w.g.shown("shopthing" + std::to_string(i))) << i;
    // An offer's selection goes with the stock.
    ASSERT_TRUE(w.g.tap("shopthingbg0"));
    ASSERT_TRUE(w.g.tap("shopreset"));
    EXPECT_EQ(w.bag().choosenum, -99);
    EXPECT_FALSE(w.g.shown("baginfostage"));
    ASSERT_TRUE(w.close());

    ASSERT_TRUE(w.meet("block121"));
    EXPECT_EQ(w.shops().nowthingshoparr, items); // the other shop was not rolled
}

TEST(Shops, HeadlessVisitToEachKeeperInBothLanguages) {
    for (const char* lang : {"en", "zh-CN"}) {
        SCOPED_TRACE(lang);
        ShopGame w(lang);
        ASSERT_TRUE(w.ok);
        w.rec().bagslots = {potion(17, 3), sword(1, 3)};
        w.shops().nowthingshoparr = {ThingOffer{17}, runeOffer(2, 1), StoneOffer{0}, ThingOffer{11},
                                     ThingOffer{13}, runeOffer(7),    StoneOffer{3}};
        ASSERT_TRUE(w.meet("block121"));
        EXPECT_EQ(w.label("shopgold"), "500");
        EXPECT_EQ(w.g.picture("shopthingbg1"), "block4");
        EXPECT_TRUE(w.g.shown("shopthingnum1")); // the rune's MP cost
        EXPECT_FALSE(w.g.shown("shopthingnum0"));
        EXPECT_EQ(w.label("shopthingprice6"), std::to_string(kvr::stonebuypricearr[3]));
        ASSERT_TRUE(w.g.tap("shopthingbg0"));
        EXPECT_TRUE(w.g.shown("baginfostage"));
        EXPECT_EQ(w.g.picture("shopthingbg0"), "block16");
        EXPECT_EQ(w.g.picture("baginfopriceinfo"), "image142");
        EXPECT_EQ(w.g.picture("bagequipbuttonup"), "button034");
        EXPECT_EQ(w.g.picture("bagclearbuttonup"), "button086");
        EXPECT_EQ(w.label("baginfoprice"), "8");
        shoot(w.g, std::string("shop_items_") + lang + ".png");
        ASSERT_TRUE(w.g.tap("bagclear", 50)); // ten
        EXPECT_EQ(count(w.rec().bagslots[0]), 13);
        ASSERT_TRUE(w.g.tap("shopthingbg1"));
        EXPECT_EQ(w.g.picture("shopthingbg0"), "block5");
        EXPECT_EQ(w.g.picture("shopthingbg1"), "block18");
        ASSERT_TRUE(w.close());

        ASSERT_TRUE(w.meet("block141"));
        EXPECT_EQ(w.g.picture("shopman"), "block141");
        ASSERT_TRUE(w.g.tap("shopthingbg3"));
        EXPECT_EQ(w.g.picture("bagequipbuttonup"), "button034");
        EXPECT_FALSE(w.g.img()->get<plat::Button>("bagclear")->enabled());
        shoot(w.g, std::string("shop_equipment_") + lang + ".png");
        ASSERT_TRUE(w.g.tap("bagthingbg1"));
        EXPECT_EQ(w.g.picture("bagequipbuttonup"), "image093");
        shoot(w.g, std::string("shop_sell_") + lang + ".png");
        ASSERT_TRUE(w.close());
        EXPECT_EQ(savedGame(w.g), w.rec());
    }
}

} // namespace
} // namespace kvr::test
