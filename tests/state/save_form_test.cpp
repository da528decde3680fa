/*
 * Checks the saved form of a game: a GameRecord turned into a Value tree, stored, and read back.
 * Undamaged data has to return equal, holes included, both through JSON text and through a save
 * record. Damage is met at two levels: a tree without a usable globalinfo or hero reads as no
 * saved game, while a bad element inside a usable tree becomes empty, zero, a default or a limit
 * and leaves the rest alone. The damage tests start from a good tree and break pieces of it by
 * their position in the arrays.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/services.h"
#include "platform/value_json.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_figure.h"

using plat::Value;
using Array = plat::Value::Array;

namespace {

ScrambledNumber S(std::int64_t n) { return SysFigure::NumEncrypt(n); }

// One stat in the white row and one in the blue differ from zero, so a mix-up of rows or columns
// would show in a round trip. textimages has null entries with a text after them that must keep
// its index.
EquipItem blueSword() {
    EquipItem e;
    e.equipheader = {1,     "wepon104", 7,
                     "bg4", S(30),      {"ntext202", "info106", "info015", std::nullopt, std::nullopt, "info032"}};
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < 16; ++i) e.row(t)[i] = S(0);
    e.whiterow.mpregen = S(1);
    e.bluerow.critrate = S(31);
    return e;
}

// The equipment types 3, 0 and 6 fit the off-hand, weapon and body slots. They matter, since
// reading drops an item whose type doesn't fit its slot.
HeroRoll roll() {
    HeroRoll r;
    r.minor.equipheader = {3, "minor100", 1, "bg2", S(2), {"ntext203", "info104", "info010"}};
    r.wepon.equipheader = {0, "wepon003", 1, "bg2", S(2), {"ntext200", "info104", "info050", "info005"}};
    r.body.equipheader = {6, "body000", 1, "bg2", S(2), {"ntext208", "info104", "info010", "info035"}};
    r.face = "face002";
    return r;
}

// A record with every kind of hole: bag holes, a missing text picture, an
// empty middle party slot and a starthp hole.
GameRecord holedRecord() {
    GameRecord r = kvr::BuildHero(roll());
    // Holes stand first, in the middle and last, because trimming or closing up the list would
    // move items or shorten the bag. Each of the four item forms appears once.
    r.bagslots = {std::nullopt, BagItem(blueSword()),         BagItem(RuneItem{7, S(2), S(30)}),
                  std::nullopt, BagItem(StoneItem{3, S(99)}), BagItem(ConsumableItem{24, S(5)}),
                  std::nullopt};
    HeroRecord second = *r.partyheroes[0];
    second.fuwenslot2 = RuneItem{0, S(0), S(10)};
    second.weaponslot.reset();
    r.partyheroes[2] = second;
    // The order has to start with a filled slot or reading resets it to 0, 1, 2. Slot 2 was filled
    // just above, so it can lead.
    r.globalinfo.partyorder = {2, 0, 1};
    r.globalinfo.starthp = {S(34), std::nullopt, S(-3)};
    r.globalinfo.startmp = {S(20)};
    r.globalinfo.floorkinds = {"mob004", "mob008"};
    r.globalinfo.killnum = 812;
    // Lies inside the range 1 to 32 to which reading limits it, so it comes back unchanged.
    r.globalinfo.stagepage = 3;
    r.globalinfo.goldnum = S(123456789);
    return r;
}

} // namespace

TEST(SaveForm, RoundTripKeepsHolesThroughStorage) {
    const GameRecord r = holedRecord();
    const Value v = kvr::playdataValue(r);
    // The tree goes through the file form as well.
    std::string err;
    auto back = plat::valueFromJson(plat::valueToJson(v), &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(*back, v);
    auto read = kvr::readPlaydata(*back);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, r);
    EXPECT_FALSE(read->partyheroes[1].has_value());
    EXPECT_FALSE(read->bagslots[3].has_value());
    const auto& sword = std::get<EquipItem>(*read->bagslots[1]);
    EXPECT_FALSE(sword.equipheader.textimages[3].has_value());
    EXPECT_EQ(SysFigure::ArrToNum(read->globalinfo.goldnum), 123456789);
}

TEST(SaveForm, NewGameThroughTheSaveRecord) {
    const auto folder =
        std::filesystem::path(testing::TempDir()) / ("kvr_save_form_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    plat::SaveStore store(folder.string());
    auto so = store.open("Kelvoransysinfo");
    EXPECT_FALSE(kvr::loadPlaydata(*so));

    const GameRecord r = kvr::BuildHero(roll());
    kvr::storePlaydata(*so, r);
    // Without this the second open could hand back the record already in memory, and the
    // comparison would say nothing about what was stored.
    store.forget();
    auto reopened = store.open("Kelvoransysinfo");
    auto read = kvr::loadPlaydata(*reopened);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, r);
    const globalinfo& g = read->globalinfo;
    EXPECT_EQ(SysFigure::ArrToNum(g.goldnum), 0);
    EXPECT_EQ(SysFigure::ArrToNum(g.foodnum), 120);
    EXPECT_EQ(SysFigure::ArrToNum(g.foodcap) + SysFigure::ArrToNum(g.foodbonus), 120);
    EXPECT_EQ(SysFigure::ArrToNum(g.bagsize), 10);
    EXPECT_EQ(SysFigure::ArrToNum(g.curstage), 0);
    EXPECT_EQ(SysFigure::ArrToNum(g.curfloor), 1);

    // Slot writes go into the saved copy only.
    EXPECT_TRUE(kvr::writeSavedGlobal(*reopened, 9, kvr::numberValue(S(-1))));
    // Element 1 of the tree is the whole bag, replaced in one go; slot 9 in the write before it is
    // curstage, inside element 0.
    EXPECT_TRUE(kvr::writeSavedElement(*reopened, 1, kvr::bagValue({std::nullopt, BagItem(StoneItem{1, S(4)})})));
    store.forget();
    auto again = kvr::loadPlaydata(*store.open("Kelvoransysinfo"));
    ASSERT_TRUE(again);
    EXPECT_EQ(SysFigure::ArrToNum(again->globalinfo.curstage), -1);
    ASSERT_EQ(again->bagslots.size(), 2u);
    EXPECT_EQ(std::get<StoneItem>(*again->bagslots[1]).stonegrade, 1);

    // Without a saved game nothing is created by a slot write.
    auto empty = store.open("other");
    // Both writers report false and leave the record without playdata, because a single slot on
    // its own would not be a readable game.
    EXPECT_FALSE(kvr::writeSavedGlobal(*empty, 18, Value(Array{})));
    EXPECT_FALSE(kvr::writeSavedElement(*empty, 2, Value(Array{})));
    EXPECT_FALSE(empty->has(kvr::kPlaydataKey));
    std::filesystem::remove_all(folder);
}

TEST(SaveForm, UnusableTreesAreNoSavedGame) {
    const Value good = kvr::playdataValue(kvr::BuildHero(roll()));
    // Element 0 is globalinfo, element 1 the bag, and the heroes start at element 2. At least one
    // hero with readable basestats is needed: three unusable hero elements, or a lone hero whose
    // basestats is a text, make the whole tree count as no game.
    const std::vector<std::pair<const char*, Value>> cases = {
        {"missing", Value()},
        {"a number", Value(5)},
        {"a text", Value("playdata")},
        {"empty array", Value(Array{})},
        {"globalinfo not an array", Value(Array{Value(1), good[1], good[2]})},
        {"no hero", Value(Array{good[0], good[1], Value(Array{}), Value(), Value(7)})},
        {"hero without basestats", Value(Array{good[0], good[1], Value(Array{Value("x"), good[2][1]})})},
    };
    for (const auto& [name, v] : cases) EXPECT_FALSE(kvr::readPlaydata(v)) << name;
}

TEST(SaveForm, CorruptElementsReadAsEmptyOrZero) {
    const GameRecord base = kvr::BuildHero(roll());
    const Value good = kvr::playdataValue(base);
    // Works on a copy of the good tree, so the damage of one case doesn't reach the next. slot is
    // a position in the saved globalinfo array and isn't checked, so it has to exist.
    auto withGlobal = [&](int slot, Value v) {
        Value t = good;
        t.mutableArray()[0].mutableArray()[static_cast<std::size_t>(slot)] = std::move(v);
        return t;
    };
    Array huge(100000, Value("qa"));
    // One element of the wrong type makes the whole number read as empty; the texts around it
    // aren't used on their own.
    Array mixed{Value("qa"), Value(3), Value("zw")};

    struct Case {
        const char* name;
        Value tree;
        std::function<void(const GameRecord&)> check;
    };
    // The treatment depends on the kind of value. A scrambled number that can't be read becomes
    // empty or 0, a flag list is padded or cut to length, and an out-of-range count moves to the
    // nearest limit, so stagepage 1e300 becomes 32 and killnum -40 becomes 0. NaN has no nearest
    // limit and gives stagepage 1.
    const std::vector<Case> cases = {
        {"gold as text", withGlobal(0, Value("lots")),
         [](const GameRecord& r) { EXPECT_TRUE(r.globalinfo.goldnum.empty()); }},
        {"gold oversized", withGlobal(0, Value(huge)),
         [](const GameRecord& r) { EXPECT_EQ(SysFigure::ArrToNum(r.globalinfo.goldnum), 0); }},
        {"gold with a number inside", withGlobal(0, Value(mixed)),
         [](const GameRecord& r) { EXPECT_TRUE(r.globalinfo.goldnum.empty()); }},
        {"statseen short", withGlobal(4, Value(Array{Value(true)})),
         [](const GameRecord& r) {
             ASSERT_EQ(r.globalinfo.statseen.size(), 16u);
             EXPECT_TRUE(r.globalinfo.statseen[0]);
             EXPECT_FALSE(r.globalinfo.statseen[15]);
         }},
        {"partyorder repeats a slot", withGlobal(5, Value(Array{Value(1), Value(1), Value(2)})),
         [](const GameRecord& r) {
             // An order that isn't a permutation of 0, 1 and 2 is thrown away as a whole, not
             // repaired entry by entry.
             EXPECT_EQ(r.globalinfo.partyorder, (std::array<int, 3>{0, 1, 2}));
         }},
        {"partyorder out of range", withGlobal(5, Value(Array{Value(0), Value(1), Value(7)})),
         [](const GameRecord& r) {
             EXPECT_EQ(r.globalinfo.partyorder, (std::array<int, 3>{0, 1, 2}));
         }},
        {"partyorder short", withGlobal(5, Value(Array{Value(2)})),
         [](const GameRecord& r) {
             EXPECT_EQ(r.globalinfo.partyorder, (std::array<int, 3>{0, 1, 2}));
         }},
        {"partyorder leading with an empty slot", withGlobal(5, Value(Array{Value(2), Value(1), Value(0)})),
         [](const GameRecord& r) {
             // 2, 1, 0 is a permutation, but slot 2 holds no hero in a new game, so the party
             // would have no leader.
             EXPECT_EQ(r.globalinfo.partyorder, (std::array<int, 3>{0, 1, 2}));
         }},
        {"mobseen oversized", withGlobal(7, Value(Array(5000, Value(true)))),
         [](const GameRecord& r) { EXPECT_EQ(r.globalinfo.mobseen.size(), kvr::kMobseenLimit); }},
        {"stagepage NaN", withGlobal(11, Value(std::nan(""))),
         [](const GameRecord& r) { EXPECT_EQ(r.globalinfo.stagepage, 1); }},
        {"stagepage huge", withGlobal(11, Value(1e300)),
         [](const GameRecord& r) { EXPECT_EQ(r.globalinfo.stagepage, 32); }},
        {"starthp oversized", withGlobal(12, Value(Array(50, good[0][0]))),
         [](const GameRecord& r) { EXPECT_EQ(r.globalinfo.starthp.size(), 3u); }},
        {"npcmet oversized", withGlobal(14, Value(Array(40, Value(true)))),
         [](const GameRecord& r) { EXPECT_EQ(r.globalinfo.npcmet, std::vector<bool>(12, true)); }},
        {"stageclear ill-typed", withGlobal(15, Value(Array{Value(1), Value("x"), Value(true)})),
         [](const GameRecord& r) {
             // The third flag stays at index 2 although the two before it are unreadable: bad
             // entries become false in place.
             ASSERT_EQ(r.globalinfo.stageclear.size(), 32u);
             EXPECT_FALSE(r.globalinfo.stageclear[0]);
             EXPECT_TRUE(r.globalinfo.stageclear[2]);
         }},
        {"floorkinds oversized", withGlobal(18, Value(Array(1000, Value("mob004")))),
         [](const GameRecord& r) { EXPECT_EQ(r.globalinfo.floorkinds.size(), kvr::kMaxFloorKinds); }},
        {"killnum negative", withGlobal(19, Value(-40)),
         [](const GameRecord& r) { EXPECT_EQ(r.globalinfo.killnum, 0); }},
        {"globalinfo short",
         [&] {
             // Slots 0 to 2 stay and the later ones are missing; the ones checked take the values
             // of a new game, such as a bagsize of 10.
             Value t = good;
             t.mutableArray()[0].mutableArray().resize(3);
             return t;
         }(),
         [](const GameRecord& r) {
             EXPECT_EQ(SysFigure::ArrToNum(r.globalinfo.foodcap), 120);
             EXPECT_EQ(SysFigure::ArrToNum(r.globalinfo.bagsize), 10);
             EXPECT_EQ(r.globalinfo.npcmet.size(), 12u);
         }},
        {"bag items of unknown or broken forms",
         [&] {
             Value t = good;
             // Six broken entries come before a good one. Each becomes a hole in place, so the
             // consumable keeps index 6.
             t.mutableArray()[1] = Value(Array{
                 Value(Array{Value(9), Value(99), good[0][0], good[0][0]}),       // rune skill out of range
                 Value(Array{Value(10), Value("2"), good[0][0]}),                 // stone grade as text
                 Value(Array{Value(25), good[0][0]}),                             // no such kind
                 Value(Array{Value(11.5), good[0][0]}),                           // not a whole kind
                 Value(Array{Value(Array{Value(12)})}),                           // equipment type 12
                 Value("sword"), Value(Array{Value(13), kvr::numberValue(S(3))}), // a good consumable
             });
             return t;
         }(),
         [](const GameRecord& r) {
             ASSERT_EQ(r.bagslots.size(), 7u);
             for (int i = 0; i < 6; ++i) EXPECT_FALSE(r.bagslots[i].has_value()) << i;
             ASSERT_TRUE(r.bagslots[6].has_value());
             EXPECT_EQ(std::get<ConsumableItem>(*r.bagslots[6]).thingkind, 13);
         }},
        {"bag oversized",
         [&] {
             Value t = good;
             t.mutableArray()[1] = Value(Array(kvr::kMaxBagSlots + 10, Value(Array{})));
             return t;
         }(),
         [](const GameRecord& r) { EXPECT_EQ(r.bagslots.size(), kvr::kMaxBagSlots); }},
        {"items in the wrong hero slots",
         [&] {
             Value t = good;
             Value& hero = t.mutableArray()[2];
             auto& h = hero.mutableArray();
             // A type 6 item now lies where a weapon belongs and a type 0 item where body armour
             // belongs. Neither type fits, so both slots end up empty.
             std::swap(h[1], h[3]); // body armour in the weapon slot and back
             h[7] = kvr::itemValue(BagItem(StoneItem{0, S(1)}));
             // Element 6 is the face name. An array there is no name, so face000 takes the place
             // of the roll's face002.
             h[6] = Value(Array{});
             return t;
         }(),
         [](const GameRecord& r) {
             const HeroRecord& h = *r.partyheroes[0];
             EXPECT_FALSE(h.weaponslot || h.bodyslot || h.fuwenslot1);
             EXPECT_TRUE(h.minorslot.has_value());
             EXPECT_EQ(h.facename, "face000");
         }},
        {"textimages oversized and ill-typed",
         [&] {
             Value t = good;
             Value& header = t.mutableArray()[2].mutableArray()[1].mutableArray()[0];
             // Element 5 of the equipment header is textimages. Nine entries are cut to eight, and
             // the number and the 500-character text become null without moving info104 from index
             // 1.
             header.mutableArray()[5] = Value(Array{Value(5), Value("info104"), Value(std::string(500, 'x')), Value(),
                                                    Value(), Value(), Value(), Value(), Value("extra")});
             return t;
         }(),
         [](const GameRecord& r) {
             const auto& texts = r.partyheroes[0]->weaponslot->equipheader.textimages;
             ASSERT_EQ(texts.size(), 8u);
             EXPECT_FALSE(texts[0].has_value());
             EXPECT_EQ(texts[1], "info104");
             EXPECT_FALSE(texts[2].has_value());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = kvr::readPlaydata(c.tree);
        ASSERT_TRUE(r);
        c.check(*r);
    }
}
