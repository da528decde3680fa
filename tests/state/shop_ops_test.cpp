// The town services on the record: the shops' stock, purchases and their
// refusals, sales, the forge and the rune upgrade.
#include "state/shop_ops.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "state/new_game.h"
#include "state/sys_figure.h"
#include "state/tables.h"

using namespace kvr;

namespace {

// Amounts in a record are held as scrambled digit arrays, so the tests go through S to write one
// and N to read one back. The helpers below use S for each count, level and value they set.
ScrambledNumber S(long long v) { return SysFigure::NumEncrypt(v); }
long long N(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// The draw that makes round(x * n) come out as k.
double pick(int k, int n) { return n == 0 ? 0.0 : std::min(static_cast<double>(k) / n, 0.9999999); }

// The kind or grade stays a plain int and just the count is scrambled, which is why later checks
// compare kinds directly but read counts through N.
ConsumableItem thing(int kind, int count) { return ConsumableItem{kind, S(count)}; }
StoneItem stones(int grade, int count) { return StoneItem{grade, S(count)}; }
// The value follows from the level as 10 + 10 * level, so a level 2 rune is worth 30. Both the
// stock test and the upgrade test expect the same relation from the code under test.
RuneItem rune(int skill, int level) { return RuneItem{skill, S(level), S(10 + 10 * level)}; }
// Builds a plain item with no affixes. The frame string carries the quality as its third
// character, from "bg2" for white to "bg6" for the highest tier.
EquipItem equip(int type, int level, const char* frame, long long value) {
    EquipItem e;
    e.equipheader.equiptype = type;
    e.equipheader.equipimage = "wepon001";
    e.equipheader.equiplevel = level;
    e.equipheader.qualityframe = frame;
    e.equipheader.equipvalue = S(value);
    // Just three text pictures are set. Forging writes a tier's stat picture at index 4 + tier, so
    // a forge on this item has to lengthen the list first.
    e.equipheader.textimages = {std::string("ntext200"), std::string("info104"), std::string("info051")};
    // Row 0 is no forge tier; rows 1 to 4 belong to tiers 0 to 3. Every cell gets an encoded zero
    // so that whole items can be compared and any non-zero cell read later was put there by the
    // code under test.
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < StatVector::size; ++i) e.row(t)[i] = S(0);
    return e;
}

// Starts from a complete default hero and replaces just what the shops read. The bag size is
// passed apart from the slot list on purpose: the list may be shorter than the bag, as in the
// purchase case with one slot and a size of 3.
GameRecord record(long long gold, long long hor, std::vector<BagSlot> bag, int bagsize) {
    GameRecord r = BuildHero(HeroRoll{});
    r.globalinfo.goldnum = S(gold);
    r.globalinfo.hornum = S(hor);
    r.globalinfo.bagsize = S(bagsize);
    r.bagslots = std::move(bag);
    return r;
}

// ---- Stock ----

TEST(ShopStock, ItemShopFormsAndTheirMakingFollowTheDrawsInOrder) {
    // Progress 12: offer 0 a stone, 1 a rune, the rest consumables.
    const auto& kinds = getthingarr[1];
    // A draw covers 0 to n inclusive, so n is the last index of the list and not its length.
    const int last = static_cast<int>(kinds.size()) - 1;
    // An offer's form takes up to three draws: stone or not, rune or not, then which consumable. A
    // hit ends the sequence early, so offer 0 uses one draw, offer 1 two and offer 2 three.
    plat::ScriptedRandom random{pick(1, 5),             // offer 0: stone
                                pick(0, 5), pick(1, 5), // offer 1: no stone, a rune
                                pick(0, 5), pick(0, 5), pick(4, last)};
    // Offers 3 to 6 miss both the stone and the rune and take index 0 of the list, three draws
    // apiece.
    for (int i = 3; i < 7; ++i) random.push({pick(0, 5), pick(0, 5), pick(0, last)});
    // Grades, levels and skills are drawn after all seven forms are settled. Pushing these three
    // values earlier would feed them to the form draws and shift everything behind them.
    random.push({pick(1, 1),               // the stone's grade: (12 - 7) / 5 = 1, drawn 1
                 pick(3, 5), pick(3, 7)}); // the rune: level 12 / 3 - 5 + 3, skill getfuwen[1][3]
    const auto offers = rollthingshop(random, 12);
    // Exactly 21 draws must be used: 1 + 2 + 3 for the first three offers, 12 for the next four
    // and 3 for the making. An extra or missing draw in the code shows up here or in the offers
    // below.
    EXPECT_EQ(random.remaining(), 0u);
    ASSERT_EQ(offers.size(), 7u);
    EXPECT_EQ(std::get<StoneOffer>(offers[0]).stonegrade, 1);
    const auto& r = std::get<RuneItem>(offers[1]);
    EXPECT_EQ(r.runeskill, 7);
    EXPECT_EQ(N(r.runelevel), 2);
    EXPECT_EQ(N(r.runevalue), 30);
    EXPECT_EQ(std::get<ThingOffer>(offers[2]).thingkind, kinds[4]);
    for (int i = 3; i < 7; ++i) EXPECT_EQ(std::get<ThingOffer>(offers[i]).thingkind, kinds[0]);
}

// Rolls many stocks and compares the sets of values seen. Set equality works both ways: a value
// outside the range fails, and so does a value in the range that did not turn up.
TEST(ShopStock, StoneGradesAndRuneLevelsByProgress) {
    struct Case {
        int progress;
        std::set<int> grades, levels;
    };
    // Levels are progress / 3 - 5 plus a draw of 0 to 5, with negatives raised to 0: progress 8
    // gives -3 to 2, hence 0 to 2, and progress 32 gives 5 to 10. The top grade is (progress - 7)
    // / 5 held to 3, so progress 32 stops at 3 although the division gives 5. Stones are absent at
    // progress 8 and present at 9.
    const Case cases[] = {
        {1, {}, {0}},
        {8, {}, {0, 1, 2}},
        {9, {0}, {0, 1, 2, 3}},
        {12, {0, 1}, {0, 1, 2, 3, 4}},
        {32, {0, 1, 2, 3}, {5, 6, 7, 8, 9, 10}},
    };
    plat::SeededRandom random{11};
    for (const Case& c : cases) {
        std::set<int> grades, levels, kinds;
        // Two hundred rolls under a fixed seed give rare values enough chances to appear while
        // keeping the outcome repeatable.
        for (int n = 0; n < 200; ++n)
            for (const auto& o : rollthingshop(random, c.progress)) {
                if (auto s = std::get_if<StoneOffer>(&o)) grades.insert(s->stonegrade);
                if (auto r = std::get_if<RuneItem>(&o)) levels.insert(static_cast<int>(N(r->runelevel)));
                if (auto t = std::get_if<ThingOffer>(&o)) kinds.insert(t->thingkind);
            }
        EXPECT_EQ(grades, c.grades) << "progress " << c.progress;
        EXPECT_EQ(levels, c.levels) << "progress " << c.progress;
        // The consumable list changes every seven steps of progress and stays at index 3 from 21
        // on: 1 / 7 is 0, 12 / 7 is 1, and 32 / 7 is 4, cut to 3.
        const auto& list = getthingarr[static_cast<std::size_t>(std::min(c.progress / 7, 3))];
        EXPECT_EQ(kinds, std::set<int>(list.begin(), list.end())) << "progress " << c.progress;
    }
}

// An offer's level lies in a window that ends at the progress and starts six below it, but not
// under 1: progress 3 allows 1 to 3, progress 30 allows 24 to 30.
TEST(ShopStock, EquipmentOffersHaveAtMostOneTierOfTheProgressBand) {
    struct Case {
        int progress;
        int topframe; // highest frame number the band allows
    };
    plat::SeededRandom random{5};
    for (const Case c : {Case{3, 2}, Case{7, 3}, Case{12, 4}, Case{17, 5}, Case{30, 6}}) {
        std::set<int> frames;
        for (int n = 0; n < 60; ++n)
            for (const auto& o : rollequipshop(random, c.progress)) {
                const auto& e = std::get<EquipItem>(o);
                const int lv = e.equipheader.equiplevel;
                EXPECT_GE(lv, std::max(c.progress - 6, 1));
                EXPECT_LE(lv, c.progress);
                // The third character of the frame name is its number, so "bg4" gives 4. This
                // relies on the frame numbers being single digits.
                const int frame = e.equipheader.qualityframe[2] - '0';
                frames.insert(frame);
                int tiers = 0;
                for (int t = 1; t <= 4; ++t) {
                    bool any = false;
                    // A tier counts as present when any stat in its row is non-zero; row 0 is left
                    // out of the scan.
                    for (int i = 0; i < StatVector::size; ++i) any |= N(e.row(t)[i]) != 0;
                    if (any) {
                        ++tiers;
                        // The frame has to agree with the row that carries the affix: row 1 goes
                        // with "bg3" and row 4 with "bg6".
                        EXPECT_EQ(frame, t + 2);
                    }
                }
                EXPECT_LE(tiers, 1);
            }
        // The set is ordered, so its last element is the best frame seen and its first the
        // poorest. The best must reach the band's limit without passing it, and plain "bg2" items
        // must still occur in every band.
        EXPECT_EQ(*frames.rbegin(), c.topframe) << "progress " << c.progress;
        EXPECT_EQ(*frames.begin(), 2) << "progress " << c.progress;
    }
}

TEST(ShopStock, KeptAcrossOpeningsAndReRolledOnlyForTheShownShop) {
    plat::SeededRandom random{2};
    ShopStocks stocks;
    // The auto here takes a copy, which keeps the first stock for comparison after later calls
    // have changed the members. The flag is false, yet a stock appears, because none had been
    // rolled before.
    const auto items = stocks.setshop(random, kThingShop, 10, false);
    EXPECT_EQ(items.size(), 7u);
    const auto equips = stocks.setshop(random, kEquipShop, 10, false);
    // nowshoparr holds the stock of whichever shop was opened last, so it must now match the
    // equipment stock and not the item stock.
    EXPECT_EQ(stocks.nowshoparr, stocks.nowequipshoparr);
    // Opening again keeps both stocks.
    EXPECT_EQ(stocks.setshop(random, kThingShop, 10, false), items);
    EXPECT_EQ(stocks.setshop(random, kEquipShop, 10, false), equips);
    // The re-roll changes only the shop shown.
    EXPECT_NE(stocks.setshop(random, kEquipShop, 10, true), equips);
    // Read straight from the member first, then through another opening, to show that the re-roll
    // of one shop neither changes the other's stock nor marks it for a refill.
    EXPECT_EQ(stocks.nowthingshoparr, items);
    EXPECT_EQ(stocks.setshop(random, kThingShop, 10, false), items);
}

// ---- Prices ----

TEST(ShopPrices, OfferAndSalePricesFromTheTables) {
    struct Case {
        const char* name;
        ShopOffer offer;
        BagItem item;
        long long buy, sale;
    };
    // Sale prices are for one unit whatever the stack holds, so five stones of grade 0 still quote
    // 4. Runes and equipment cost twice their value. A rune sells at its value, while equipment
    // sells at half, rounded down but at least 1: value 7 gives 3, value 1 gives 1.
    const Case cases[] = {
        {"potion kind 11", ThingOffer{11}, thing(11, 1), 4, 2},
        {"kind 24", ThingOffer{24}, thing(24, 3), 2, 1},
        {"kind 16", ThingOffer{16}, thing(16, 1), 60, 30},
        {"rune level 2", rune(3, 2), rune(3, 2), 60, 30},
        {"stone 0", StoneOffer{0}, stones(0, 5), 14, 4},
        {"stone 3", StoneOffer{3}, stones(3, 1), 252, 30},
        {"equipment value 7", equip(0, 1, "bg2", 7), equip(0, 1, "bg2", 7), 14, 3},
        {"equipment value 1 sells for 1", equip(0, 1, "bg2", 1), equip(0, 1, "bg2", 1), 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shopprice(c.offer), c.buy) << c.name;
        EXPECT_EQ(saleprice(c.item), c.sale) << c.name;
    }
    EXPECT_EQ(shopprice(SoldOut{}), 0);
}

TEST(ShopPrices, OfferCellsLook) {
    const OfferLook r = offerlook(rune(3, 2));
    EXPECT_EQ(r.look, "block4");
    EXPECT_EQ(r.frame, "bg7");
    EXPECT_EQ(r.icon, fuwenarr[3]);
    // The mana cost grows with the rune's level: the base from the table is multiplied by level +
    // 1, here 3 for level 2.
    EXPECT_EQ(r.mpcost, fuwencostarr[3] * 3);
    const OfferLook s = offerlook(StoneOffer{2});
    EXPECT_EQ(s.frame, stonebgarr[2]);
    EXPECT_EQ(s.icon, stonearr[2]);
    EXPECT_EQ(s.price, 126);
    // A mana cost of -1 marks an offer that has none, which keeps it apart from a real cost of 0.
    EXPECT_EQ(s.mpcost, -1);
    // The shop icon is the item's picture name with an "a" added, so the stored "wepon001" becomes
    // "wepon001a".
    EXPECT_EQ(offerlook(equip(0, 1, "bg4", 3)).icon, "wepon001a");
    EXPECT_EQ(offerlook(ThingOffer{12}).frame, "bg2");
    const OfferLook gone = offerlook(SoldOut{});
    // A sold-out cell still gets a background, although it is flagged as not shown.
    EXPECT_FALSE(gone.shown);
    EXPECT_EQ(gone.look, "block5");
}

// ---- Buying ----

TEST(ShopBuy, PurchasesAndRefusals) {
    using R = Purchase::Result;
    const BagSlot none;
    struct Case {
        const char* name;
        ShopOffer offer;
        int num;
        std::vector<BagSlot> bag;
        int bagsize;
        long long gold;
        R result;
        int slot;
        long long count; // units in the slot afterwards
        long long goldafter;
    };
    // A level 0 rune serves as filler because it takes a slot and no bought item can be stacked
    // onto it.
    const BagSlot full = BagItem(rune(0, 0));
    // Kind 11 costs 4 apiece, so ten need 40 gold, and a stack holds at most 99. Grade 1 stones
    // cost 42 each: ten take 500 down to 80. The slot and count columns are compared just for
    // purchases that go through; for refusals the comparison of the whole record does that work.
    const Case cases[] = {
        {"one potion into an empty bag", ThingOffer{11}, 1, {none, none}, 2, 100, R::Bought, 0, 1, 96},
        {"ten onto 89 makes 99", ThingOffer{11}, 10, {none, BagItem(thing(11, 89))}, 2, 100, R::Bought, 1, 99, 60},
        {"ten onto 90 is refused",
         ThingOffer{11},
         10,
         {none, BagItem(thing(11, 90))},
         2,
         100,
         R::StackFull,
         1,
         90,
         100},
        {"one onto 98 makes 99", ThingOffer{11}, 1, {BagItem(thing(11, 98))}, 1, 100, R::Bought, 0, 99, 96},
        {"one onto 99 is refused", ThingOffer{11}, 1, {BagItem(thing(11, 99))}, 1, 100, R::StackFull, 0, 99, 100},
        {"gold equal to the total buys", ThingOffer{11}, 10, {none}, 1, 40, R::Bought, 0, 10, 0},
        {"one gold short", ThingOffer{11}, 10, {none}, 1, 39, R::NoGold, 0, 0, 39},
        {"full bag, stack held", ThingOffer{11}, 1, {full, BagItem(thing(11, 3))}, 2, 100, R::Bought, 1, 4, 96},
        {"full bag, no stack", ThingOffer{13}, 1, {full, full}, 2, 100, R::NoRoom, -1, 0, 100},
        {"gold is tested before room", ThingOffer{13}, 1, {full, full}, 2, 1, R::NoGold, -1, 0, 1},
        {"room is tested before the stack", ThingOffer{11}, 10, {BagItem(thing(11, 95))}, 1, 10, R::NoGold, 0, 95, 10},
        {"full bag, rune", rune(1, 0), 1, {full, BagItem(thing(11, 3))}, 2, 100, R::NoRoom, -1, 0, 100},
        {"full bag, equipment", equip(0, 1, "bg2", 5), 1, {full}, 1, 100, R::NoRoom, -1, 0, 100},
        {"slot past the array's end", ThingOffer{11}, 1, {full}, 3, 100, R::Bought, 1, 1, 96},
        {"ten stones into a new stack", StoneOffer{1}, 10, {full, none}, 2, 500, R::Bought, 1, 10, 80},
        {"stones onto their grade's stack",
         StoneOffer{1},
         1,
         {BagItem(stones(0, 3)), BagItem(stones(1, 3))},
         2,
         500,
         R::Bought,
         1,
         4,
         458},
        {"ten of a rune places and charges one", rune(1, 1), 10, {none}, 1, 100, R::Bought, 0, 1, 60},
        {"ten of equipment places and charges one", equip(0, 1, "bg2", 5), 10, {none}, 1, 10, R::Bought, 0, 1, 0},
    };
    for (const Case& c : cases) {
        GameRecord r = record(c.gold, 0, c.bag, c.bagsize);
        const GameRecord before = r;
        ShopStocks stocks;
        // The offer under test sits at index 3 among six potions, so a purchase that picked the
        // wrong index would charge or place the wrong thing. The shown stock is set to match, as
        // an opening would leave it.
        stocks.nowthingshoparr.assign(7, ThingOffer{11});
        stocks.nowthingshoparr[3] = c.offer;
        stocks.nowshoparr = stocks.nowthingshoparr;
        const Purchase p = buy(r, stocks, kThingShop, 3, c.num);
        EXPECT_EQ(p.result, c.result) << c.name;
        EXPECT_EQ(N(r.globalinfo.goldnum), c.goldafter) << c.name;
        EXPECT_EQ(stocks.nowshoparr[3], c.offer) << c.name << ": the item shop keeps its offer";
        if (c.result != R::Bought) {
            // Comparing the whole record also catches a partial purchase, such as gold taken
            // before the stack limit was noticed.
            EXPECT_EQ(r, before) << c.name << ": a refusal changes nothing";
            continue;
        }
        EXPECT_EQ(p.slot, c.slot) << c.name;
        EXPECT_EQ(p.total, c.gold - c.goldafter) << c.name;
        // The size test must come first: a purchase may put its item beyond the slots the bag
        // started with, and the dereference below needs a slot that exists and is filled.
        ASSERT_TRUE(static_cast<std::size_t>(c.slot) < r.bagslots.size() && r.bagslots[c.slot]) << c.name;
        const BagItem& got = *r.bagslots[c.slot];
        // Runes and equipment have no count field, so 1 stands for them; the two tests below
        // replace it for stackable items.
        long long count = 1;
        if (auto t = std::get_if<ConsumableItem>(&got)) count = N(t->thingcount);
        if (auto s = std::get_if<StoneItem>(&got)) count = N(s->stonecount);
        EXPECT_EQ(count, c.count) << c.name;
        if (std::holds_alternative<RuneItem>(c.offer)) {
            // The bag gets the offer as it was shown, with level and value intact, even when ten
            // were asked for.
            EXPECT_EQ(std::get<RuneItem>(got), std::get<RuneItem>(c.offer)) << c.name;
        }
        if (std::holds_alternative<EquipItem>(c.offer)) {
            EXPECT_EQ(std::get<EquipItem>(got), std::get<EquipItem>(c.offer)) << c.name;
        }
    }
}

// Runes do not stack, so the second purchase takes the next free slot. The offer remains after the
// first one, and each costs 60: 200 - 2 * 60 = 80.
TEST(ShopBuy, TheSameRuneTwiceGivesTwoEqualRunes) {
    GameRecord r = record(200, 0, {std::nullopt, std::nullopt}, 2);
    ShopStocks stocks;
    stocks.nowthingshoparr.assign(7, rune(4, 2));
    stocks.nowshoparr = stocks.nowthingshoparr;
    EXPECT_EQ(buy(r, stocks, kThingShop, 6, 1).slot, 0);
    EXPECT_EQ(buy(r, stocks, kThingShop, 6, 1).slot, 1);
    EXPECT_EQ(*r.bagslots[0], *r.bagslots[1]);
    EXPECT_EQ(N(r.globalinfo.goldnum), 80);
}

TEST(ShopBuy, TheEquipmentShopSellsOutOfferByOffer) {
    plat::SeededRandom random{9};
    GameRecord r = record(1000000, 0, std::vector<BagSlot>(8), 8);
    ShopStocks stocks;
    // A copy of the stock from before buying is needed, since each purchase overwrites its offer
    // with SoldOut and the loop still compares prices and items with the originals.
    const auto offers = stocks.setshop(random, kEquipShop, 6, false);
    for (int i = 0; i < 7; ++i) {
        // Asking for ten checks that the number is ignored here: one item is placed and one price
        // is charged.
        const Purchase p = buy(r, stocks, kEquipShop, i, 10);
        EXPECT_EQ(p.result, Purchase::Result::Bought);
        EXPECT_TRUE(p.soldout);
        EXPECT_EQ(p.total, shopprice(offers[static_cast<std::size_t>(i)]));
        EXPECT_EQ(std::get<EquipItem>(*r.bagslots[static_cast<std::size_t>(i)]),
                  std::get<EquipItem>(offers[static_cast<std::size_t>(i)]));
        EXPECT_EQ(stocks.nowshoparr, stocks.nowequipshoparr);
    }
    for (const auto& o : stocks.nowequipshoparr) EXPECT_TRUE(std::holds_alternative<SoldOut>(o));
    const GameRecord before = r;
    // Seven of the eight slots are filled and gold is left, so neither room nor money can be the
    // cause of this refusal. Indices 7 and -1 lie on either side of the valid 0 to 6 and get the
    // same answer.
    EXPECT_EQ(buy(r, stocks, kEquipShop, 2, 1).result, Purchase::Result::NoOffer);
    EXPECT_EQ(buy(r, stocks, kEquipShop, 7, 1).result, Purchase::Result::NoOffer);
    EXPECT_EQ(buy(r, stocks, kEquipShop, -1, 1).result, Purchase::Result::NoOffer);
    EXPECT_EQ(r, before);
    // Sold out stays sold out at the next opening, until the re-roll.
    stocks.setshop(random, kEquipShop, 6, false);
    EXPECT_TRUE(std::holds_alternative<SoldOut>(stocks.nowshoparr[0]));
    stocks.setshop(random, kEquipShop, 6, true);
    EXPECT_TRUE(std::holds_alternative<EquipItem>(stocks.nowshoparr[0]));
}

// ---- Selling ----

TEST(ShopSell, OneUnitAtATime) {
    struct Case {
        const char* name;
        BagItem item;
        long long price;
        bool emptied;
        long long left;
    };
    const Case cases[] = {
        {"one of five stones", stones(2, 5), 20, false, 4},
        {"the last potion", thing(15, 1), 15, true, 0},
        {"a potion of two", thing(11, 2), 2, false, 1},
        {"equipment of value 7", equip(3, 2, "bg3", 7), 3, true, 0},
        {"a rune", rune(0, 5), 60, true, 0},
    };
    for (const Case& c : cases) {
        // The item sits in slot 1 behind an empty slot 0, so selling has to use the slot it is
        // given and not the first one.
        GameRecord r = record(10, 0, {std::nullopt, c.item}, 2);
        const Sale s = sell(r, 1);
        EXPECT_TRUE(s.sold) << c.name;
        EXPECT_EQ(s.price, c.price) << c.name;
        EXPECT_EQ(s.emptied, c.emptied) << c.name;
        EXPECT_EQ(s.left, c.left) << c.name;
        EXPECT_EQ(r.bagslots[1].has_value(), !c.emptied) << c.name;
        // Selling takes the unit out of the bag and reports its price but leaves the gold alone.
        // The caller must pass the price to creditgold, which adds it and returns the new total;
        // without that second call the player gets nothing.
        EXPECT_EQ(N(r.globalinfo.goldnum), 10) << c.name << ": paid when the coin arrives";
        EXPECT_EQ(creditgold(r, s.price), 10 + c.price) << c.name;
    }
    GameRecord r = record(10, 0, {std::nullopt}, 1);
    // An empty slot, an index past the end and a negative index are all reported as unsold.
    EXPECT_FALSE(sell(r, 0).sold);
    EXPECT_FALSE(sell(r, 5).sold);
    EXPECT_FALSE(sell(r, -1).sold);
}

// ---- Forge ----

class Forge : public ::testing::Test {
protected:
    // A level-1 white weapon of group 0 and every stone tier 3 needs.
    static GameRecord fresh() {
        // The layout matters to the tests below: the weapon is in slot 0 and stones of grade g are
        // in slot 1 + g. Slot 5 is within the bag size but has no entry in the list.
        return record(0, 0,
                      {BagItem(equip(0, 1, "bg2", 2)), BagItem(stones(0, 8)), BagItem(stones(1, 4)),
                       BagItem(stones(2, 2)), BagItem(stones(3, 1))},
                      6);
    }
    GameRecord r = fresh();
    // Looks the weapon up afresh at each call, because tests replace slot 0 or the whole record
    // and a kept reference would then be stale. It throws if the slot holds something other than
    // equipment.
    EquipItem& item() { return std::get<EquipItem>(*r.bagslots[0]); }
    // bonustable()[0][0] is (maxhp, 24).
    double maxhpDraw() const { return pick(0, static_cast<int>(bonustable()[0].size()) - 1); }
};

TEST_F(Forge, AffixEntryByTierForBase24AtLevel1) {
    const std::array<std::string_view, 16>* names[] = {&greenarr, &bluearr, &purparr, &yellowarr};
    // The entries fit 24 * 1 * 3 / 10 = 7.2 multiplied by 1, 1.5, 2 and 3 and cut to whole numbers
    // at the end: 7.2, 10.8, 14.4 and 21.6.
    const long long entry[] = {7, 10, 14, 21};
    const char* frames[] = {"bg3", "bg4", "bg5", "bg6"};
    const char* quality[] = {"info105", "info106", "info107", "info108"};
    // Reaching a better quality adds a sum that doubles with each tier, times the level, divided
    // by 5 as integers. At level 1 a value of 2 becomes 3, 5, 8 or 14.
    const long long value[] = {2 + 8 / 5, 2 + 16 / 5, 2 + 32 / 5, 2 + 64 / 5};
    for (int tier = 0; tier < 4; ++tier) {
        // Each tier needs a new white item and full stacks; carrying the last result over would
        // use up the stones and change the value that the next one starts from.
        r = fresh();
        plat::ScriptedRandom random{maxhpDraw()};
        const Forging f = compose(r, random, 0, tier);
        EXPECT_EQ(f.result, Forging::Result::Forged) << tier;
        EXPECT_EQ(f.stat, kvr::stat::maxhp);
        EXPECT_EQ(f.entry, entry[tier]);
        EXPECT_TRUE(f.raised);
        EXPECT_EQ(N(item().row(1 + tier).maxhp), entry[tier]) << tier;
        // The item held three text pictures: the list grows to the tier's place.
        ASSERT_EQ(item().equipheader.textimages.size(), static_cast<std::size_t>(5 + tier));
        EXPECT_EQ(item().equipheader.textimages[4 + tier], std::string((*names[tier])[kvr::stat::maxhp]));
        EXPECT_EQ(item().equipheader.qualityframe, frames[tier]);
        EXPECT_EQ(item().equipheader.textimages[1], std::string(quality[tier]));
        EXPECT_EQ(N(item().equipheader.equipvalue), value[tier]) << tier;
        // Stones: the tier's need is taken from each grade.
        const auto& need = forgeneed(tier);
        const long long had[] = {8, 4, 2, 1};
        for (int g = 0; g < 4; ++g) {
            const auto& b = r.bagslots[static_cast<std::size_t>(1 + g)];
            const long long left = had[g] - need[static_cast<std::size_t>(g)];
            // A stack that is used up must leave an empty slot behind, not a stone item with a
            // count of 0.
            EXPECT_EQ(b.has_value(), left > 0) << tier << " grade " << g;
            if (b) {
                EXPECT_EQ(N(std::get<StoneItem>(*b).stonecount), left) << tier << " grade " << g;
            }
        }
    }
}

TEST_F(Forge, HalvedStatsAreRaisedToOne) {
    // Necklace group 7: (mpregen, 1) at level 3 gives 0.9, halved, raised to 1.
    r.bagslots[0] = BagItem(equip(7, 3, "bg2", 5));
    // The entry is looked up by stat and its position turned into a draw, so the test does not
    // depend on where the table lists it.
    const auto& group = bonustable()[7];
    const auto at =
        std::find_if(group.begin(), group.end(), [](const BonusPair& p) { return p.stat == kvr::stat::mpregen; });
    ASSERT_NE(at, group.end());
    plat::ScriptedRandom random{pick(static_cast<int>(at - group.begin()), static_cast<int>(group.size()) - 1)};
    const Forging f = compose(r, random, 0, 3);
    EXPECT_EQ(f.stat, kvr::stat::mpregen);
    // The floor of 1 comes before the tier's factor of 3, giving 1 * 3 = 3. Applied the other way
    // round, 0.45 * 3 = 1.35 would end as 1.
    EXPECT_EQ(N(item().yellowrow.mpregen), 3);
}

TEST_F(Forge, ReForgingAlwaysChangesTheTiersStatAndNoOtherTier) {
    plat::ScriptedRandom first{maxhpDraw()};
    ASSERT_EQ(compose(r, first, 0, 0).result, Forging::Result::Forged);
    // The first forging used up stones, so the stack is refilled to keep the second from being
    // refused.
    r.bagslots[1] = BagItem(stones(0, 5));
    const EquipItem before = item();
    // Two more maxhp draws are thrown back; the third (attack, index 2) stands.
    const int last = static_cast<int>(bonustable()[0].size()) - 1;
    // A draw that lands on the stat the tier already has is repeated. All three values must be
    // consumed, which the check on the remaining draws confirms.
    plat::ScriptedRandom random{maxhpDraw(), maxhpDraw(), pick(2, last)};
    const Forging f = compose(r, random, 0, 0);
    EXPECT_EQ(random.remaining(), 0u);
    EXPECT_EQ(f.stat, kvr::stat::attack);
    // The item is already green, so forging the same tier again raises neither its frame nor its
    // value; the old stat goes back to 0 as the new one is written.
    EXPECT_FALSE(f.raised);
    EXPECT_EQ(N(item().greenrow.maxhp), 0);
    EXPECT_EQ(N(item().greenrow.attack), 2); // 8 * 1 * 3 / 10
    EXPECT_EQ(item().equipheader.textimages[4], std::string(greenarr[kvr::stat::attack]));
    for (int t : {0, 2, 3, 4}) EXPECT_EQ(item().row(t), before.row(t)) << t;
    EXPECT_EQ(item().equipheader.equipvalue, before.equipheader.equipvalue);
}

TEST_F(Forge, AHigherQualityKeepsItsFrameNameAndValue) {
    // A blue item, forged below at the lower green tier. Index 5 holds the blue tier's stat
    // picture and index 4, the green place, is empty, so the forge should fill 4 and leave 5 as it
    // is.
    EquipItem blue = equip(6, 10, "bg4", 50);
    blue.equipheader.textimages = {
        std::string("ntext208"), std::string("info106"), std::string("info051"), std::nullopt, std::nullopt,
        std::string("info037")};
    r.bagslots[0] = BagItem(blue);
    plat::ScriptedRandom random{0.0};
    const Forging f = compose(r, random, 0, 0);
    EXPECT_FALSE(f.raised);
    EXPECT_EQ(item().equipheader.qualityframe, "bg4");
    EXPECT_EQ(item().equipheader.textimages[1], std::string("info106"));
    EXPECT_EQ(item().equipheader.textimages[5], std::string("info037"));
    EXPECT_EQ(N(item().equipheader.equipvalue), 50);
    // A white item of level 10 gains 8 * 10 / 5.
    r.bagslots[0] = BagItem(equip(6, 10, "bg2", 50));
    // One stone of grade 0 is enough of that grade for tier 0.
    r.bagslots[1] = BagItem(stones(0, 1));
    plat::ScriptedRandom again{0.0};
    EXPECT_TRUE(compose(r, again, 0, 0).raised);
    EXPECT_EQ(N(item().equipheader.equipvalue), 66);
}

TEST_F(Forge, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        int slot, tier;
        int dropslot; // a stone slot emptied first (-1 none)
        Forging::Result result;
    };
    const Case cases[] = {
        {"no grade-3 stone", 0, 3, 4, Forging::Result::ShortOfStones},
        {"no grade-0 stone", 0, 0, 1, Forging::Result::ShortOfStones},
        {"a stone is no target", 1, 0, -1, Forging::Result::NoTarget},
        {"an empty slot", 5, 0, -1, Forging::Result::NoTarget},
        {"past the bag", 40, 0, -1, Forging::Result::NoTarget},
        {"no such tier", 0, 4, -1, Forging::Result::NoTarget},
    };
    for (const Case& c : cases) {
        r = fresh();
        // fresh() lists five slots; the sixth is added so that slot 5 is a real but empty entry,
        // distinct from slot 40, which lies past the list.
        r.bagslots.resize(6);
        if (c.dropslot >= 0) r.bagslots[static_cast<std::size_t>(c.dropslot)].reset();
        const GameRecord before = r;
        plat::ScriptedRandom random{0.0};
        EXPECT_EQ(compose(r, random, c.slot, c.tier).result, c.result) << c.name;
        EXPECT_EQ(r, before) << c.name;
        // The checks come before any draw, so a refused forge does not advance the random sequence
        // either.
        EXPECT_EQ(random.drawn(), 0u) << c.name;
    }
    // Too few in a stack is short as well.
    r = record(0, 0, {BagItem(equip(0, 1, "bg2", 2)), BagItem(stones(0, 1))}, 2);
    plat::ScriptedRandom random{0.0};
    EXPECT_EQ(compose(r, random, 0, 1).result, Forging::Result::ShortOfStones);
}

// ---- Rune upgrade ----

TEST(RuneUp, CostByLevelOneLevelAPress) {
    struct Case {
        int level;
        long long hor;
        RuneUpgrade::Result result;
        long long horafter;
    };
    using R = RuneUpgrade::Result;
    // The cost is 40 + 100 * level: 40 at level 0, 140 at level 1, 540 at level 5. Each limit is
    // tried with the exact sum and with one less. The last case has plenty left after paying
    // (860), yet gains a single level.
    const Case cases[] = {
        {0, 40, R::Upgraded, 0}, {0, 39, R::NoHor, 39},       {5, 540, R::Upgraded, 0},
        {5, 539, R::NoHor, 539}, {1, 1000, R::Upgraded, 860},
    };
    for (const Case& c : cases) {
        GameRecord r = record(0, c.hor, {BagItem(rune(2, c.level))}, 1);
        const GameRecord before = r;
        const RuneUpgrade u = fuwenup(r, 0);
        EXPECT_EQ(u.result, c.result) << c.level << " with " << c.hor;
        // The cost is reported for refusals too, so a caller can show what was needed.
        EXPECT_EQ(u.cost, 40 + 100 * c.level);
        EXPECT_EQ(N(r.globalinfo.hornum), c.horafter);
        const auto& got = std::get<RuneItem>(*r.bagslots[0]);
        if (c.result != R::Upgraded) {
            EXPECT_EQ(r, before);
            continue;
        }
        EXPECT_EQ(u.level, c.level + 1);
        EXPECT_EQ(N(got.runelevel), c.level + 1);
        // The value is brought up to the new level together with it; sale and shop prices depend
        // on it.
        EXPECT_EQ(N(got.runevalue), 10 + 10 * (c.level + 1));
        EXPECT_EQ(got.runeskill, 2);
    }
    GameRecord r = record(0, 500, {BagItem(thing(11, 1)), std::nullopt}, 2);
    // A consumable, an empty slot and an index past the end all answer NoRune, and no currency is
    // taken.
    EXPECT_EQ(fuwenup(r, 0).result, R::NoRune);
    EXPECT_EQ(fuwenup(r, 1).result, R::NoRune);
    EXPECT_EQ(fuwenup(r, 9).result, R::NoRune);
    EXPECT_EQ(N(r.globalinfo.hornum), 500);
}

} // namespace
