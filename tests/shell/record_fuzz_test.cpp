// Corrupt but readable saved games: real records made by the game, changed in
// many ways, written to disk and continued from the start menu. Each one is
// either read with its values in range and played (bag, hero panel, shops,
// forge, quick bar, the grid), or refused and kept aside in a file of its
// own, never lost; nothing crashes or trips a sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "bag/gp_bag.h"
#include "platform/value_json.h"
#include "play/gp.h"
#include "state/equipment.h"
#include "state/hero_stats.h"
#include "state/save_form.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

using plat::Value;
using Array = Value::Array;
using Path = std::vector<std::size_t>;

// ---- Base records, made by the real game ----

Value savedTree(GameHarness& g) { return g.save().get(kPlaydataKey); }

// A new game as the party builder writes it, continued once in the town.
Value newGameBase() {
    GameHarness g;
    EXPECT_TRUE(continueSaved(g, newGameRecord(11)));
    return savedTree(g);
}

// Three heroes on the second floor of stage 3: the run save with its start
// HP and MP and the floor's monster kinds.
Value midRunBase() {
    GameHarness g;
    plat::SeededRandom r(21);
    GameRecord rec = at(newGameRecord(21), 3, 1);
    rec.partyheroes[1] = rndhero(r, 2);
    rec.partyheroes[2] = rndhero(r, 3);
    rec.globalinfo.progress = enc(3);
    EXPECT_TRUE(continueSaved(g, rec));
    EXPECT_TRUE(enter(g, 3, 2));
    return savedTree(g);
}

// The town with a full bag of every kind of item and runes worn, saved by
// the bag screen as it closes.
Value townBagBase() {
    GameHarness g;
    plat::SeededRandom r(31);
    GameRecord rec = at(newGameRecord(31), 0, 1);
    rec.partyheroes[1] = rndhero(r, 4);
    rec.partyheroes[2] = rndhero(r, 2);
    rec.partyheroes[0]->fuwenslot1 = BuildFuwen(r, 3, 2);
    rec.partyheroes[0]->fuwenslot2 = BuildFuwen(r, 7, 5);
    rec.partyheroes[1]->fuwenslot1 = BuildFuwen(r, 11, 1);
    rec.partyheroes[0]->chainslot = BuildEquip(r, 7, 12);
    rec.partyheroes[0]->ringslot = BuildEquip(r, 8, 20);
    rec.globalinfo.goldnum = enc(90000);
    rec.globalinfo.hornum = enc(70000);
    rec.globalinfo.progress = enc(32); // every keeper of the town is there
    rec.globalinfo.bagsize = enc(30);
    for (int t = 0; t <= 8; ++t) rec.bagslots.push_back(BuildEquip(r, t, 3 * t + 1));
    for (int s = 0; s < 12; s += 2) rec.bagslots.push_back(BuildFuwen(r, s, s / 2));
    for (int grade = 0; grade < 4; ++grade) rec.bagslots.push_back(StoneItem{grade, enc(9 + grade)});
    for (int k = 11; rec.bagslots.size() < 30; ++k) rec.bagslots.push_back(ConsumableItem{k, enc(k == 24 ? 99 : 3)});
    EXPECT_TRUE(continueSaved(g, rec));
    EXPECT_TRUE(g.tap("bag"));
    g.step(32);
    EXPECT_TRUE(g.tap("bagclose", 32));
    return savedTree(g);
}

// ---- Changes ----

Value scrambled(long long n) { return numberValue(SysFigure::NumEncrypt(n)); }

struct Change {
    const char* name;
    std::function<Value(const Value&)> apply;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"huge number", [](const Value&) { return scrambled(2147483647); }},
        {"sixteen nines", [](const Value&) { return Value(Array(16, Value("uj"))); }},
        {"negative number", [](const Value&) { return scrambled(-2147483647); }},
        {"minus one", [](const Value&) { return scrambled(-1); }},
        {"zero", [](const Value&) { return scrambled(0); }},
        {"plain huge", [](const Value&) { return Value(1e300); }},
        {"plain negative", [](const Value&) { return Value(-7); }},
        {"not whole", [](const Value&) { return Value(2.5); }},
        {"unknown picture", [](const Value&) { return Value("nosuch999"); }},
        {"long text", [](const Value&) { return Value(std::string(3000, 'w')); }},
        {"empty text", [](const Value&) { return Value(""); }},
        {"a Boolean", [](const Value&) { return Value(true); }},
        {"missing", [](const Value&) { return Value(); }},
        {"empty array", [](const Value&) { return Value(Array{}); }},
        {"cut short",
         [](const Value& v) {
             Array a = v.array();
             a.resize(a.size() / 2);
             return Value(std::move(a));
         }},
        {"lengthened",
         [](const Value& v) {
             Array a = v.array();
             const Value last = a.empty() ? Value(1) : a.back();
             a.insert(a.end(), 40, last);
             return Value(std::move(a));
         }},
        {"wrapped", [](const Value& v) { return Value(Array{v}); }},
    };
    return all;
}

Value* nodeAt(Value& root, const Path& p) {
    Value* v = &root;
    for (std::size_t i : p) {
        if (!v->isArray() || i >= v->size()) return nullptr;
        v = &v->mutableArray()[i];
    }
    return v;
}

bool isScrambled(const Value& v) { return v.size() >= 8 && v[0].isText(); }

// A node drawn by walking down from the root: each step stops at the node it
// reached with a chance of one in four, and always at a leaf or a scrambled
// number, so shallow places are drawn as often as deep ones.
Path drawnPath(const Value& root, std::mt19937& r) {
    Path p;
    const Value* v = &root;
    while (v->isArray() && v->size() > 0 && !isScrambled(*v)) {
        const std::size_t i = r() % v->size();
        p.push_back(i);
        v = &(*v)[i];
        if (r() % 4 == 0) break;
    }
    return p;
}

struct Case {
    std::string name;
    Value tree;
};

// A few changes at nodes drawn by the seed.
Case drawn(const Value& base, const std::string& baseName, std::uint32_t seed) {
    std::mt19937 r(seed);
    Case c{baseName + " seed " + std::to_string(seed), base};
    const int n = 1 + static_cast<int>(r() % 3);
    for (int k = 0; k < n; ++k) {
        const Path p = drawnPath(c.tree, r);
        if (p.empty()) continue;
        const Change& ch = changes()[r() % changes().size()];
        Value* v = nodeAt(c.tree, p);
        if (!v) continue;
        *v = ch.apply(*v);
        std::string where;
        for (std::size_t i : p) where += "/" + std::to_string(i);
        c.name += ", " + std::string(ch.name) + " at " + where;
    }
    return c;
}

// Chosen values at the places whose range matters most, in groups that are
// played together.
struct Setting {
    Path path;
    Value value;
};
struct Group {
    std::string name;
    std::vector<Setting> settings;
};

// The groups before this one change global slots only.
constexpr std::size_t kFirstHeroGroup = 7;

std::vector<Group> groups(const Value& base) {
    const Value big = scrambled(2147483647), low = scrambled(-2147483647);
    auto g = [](std::size_t slot, Value v) { return Setting{{0, slot}, std::move(v)}; };
    auto hero = [](Path p, Value v) {
        p.insert(p.begin(), 2);
        return Setting{std::move(p), std::move(v)};
    };
    auto rune = [](int skill, const Value& level) { return Value(Array{Value(9), Value(skill), level, level}); };
    auto stacks = [&](const Value& count) {
        std::vector<Setting> out;
        for (std::size_t s = 0; s < base[1].size(); ++s) {
            const Value& head = base[1][s][0];
            if (head.isNumber() && head.number() >= 10) out.push_back({{1, s, head.number() == 10 ? 2u : 1u}, count});
        }
        return out;
    };
    return {
        {"stage 33", {g(9, scrambled(33))}},
        {"stage -2 on floor 0", {g(9, scrambled(-2)), g(8, scrambled(0))}},
        {"the endless tower at floor 2^31", {g(9, scrambled(-1)), g(8, big), g(17, big)}},
        {"a floor past the stage's last", {g(8, scrambled(40))}},
        {"amounts at 2^31",
         {g(0, big), g(1, big), g(2, big), g(3, big), g(6, scrambled(40)), g(10, big), g(11, Value(99)),
          g(12, Value(Array(3, big))), g(16, big), g(17, big), g(19, Value(1e300))}},
        {"amounts below their ranges",
         {g(0, scrambled(-500)), g(1, scrambled(-1)), g(2, scrambled(-5)), g(3, scrambled(-30)), g(6, scrambled(0)),
          g(10, low), g(11, Value(0)), g(5, Value(Array{Value(2), Value(2), Value(2)})), g(12, Value(Array(3, low))),
          g(17, scrambled(0)), g(19, Value(-4))}},
        {"a bag of 7 and unknown monster kinds",
         {g(3, scrambled(7)), g(18, Value(Array{Value("mob999"), Value("block100"), Value("")}))}},
        // kFirstHeroGroup: the heroes, the bag and the whole record
        {"a hero at 2^31",
         {hero({0}, Value(Array(4, big))), hero({9}, Value(Array(4, big))), hero({1, 0, 2}, Value(2147483647.0)),
          hero({1, 0, 4}, big), hero({1, 1}, Value(Array(16, big))), hero({1, 5}, Value(Array(16, big))),
          hero({3, 1}, Value(Array(16, big))), hero({7}, rune(3, big)), hero({8}, rune(7, big))}},
        {"a hero below range",
         {hero({0}, Value(Array(4, low))), hero({9}, Value(Array(4, scrambled(0)))), hero({1, 0, 2}, Value(-3)),
          hero({1, 2}, Value(Array(16, low))), hero({7}, rune(0, scrambled(-5))), hero({8}, rune(4, low))}},
        {"unknown pictures and kinds",
         {hero({6}, Value("face999")), hero({1, 0, 1}, Value("wepon999x")), hero({1, 0, 3}, Value("bg9")),
          hero({1, 0, 5}, Value(Array(8, Value("nosuch")))), hero({2, 0, 0}, Value(1)),
          hero({7}, Value(Array{Value(9), Value(12), scrambled(0), scrambled(10)}))}},
        {"stacks of none", stacks(scrambled(0))},
        {"stacks past 99", stacks(big)},
        {"stacks below none", stacks(scrambled(-3))},
        {"no hero left", {{{2}, Value("hero")}, {{3}, Value()}, {{4}, Value(Array{})}}},
        {"heroes with nothing but empty base stats",
         {{{2}, Value(Array{Value(Array{})})}, {{3}, Value(Array{Value(Array{})})}}},
        {"globalinfo not an array", {{{0}, Value(20)}}},
    };
}

Case applied(const Value& base, const std::string& baseName, const Group& grp) {
    Case c{baseName + ": " + grp.name, base};
    for (const Setting& st : grp.settings)
        if (Value* n = nodeAt(c.tree, st.path)) *n = st.value;
    return c;
}

// ---- Playing a saved game ----

int curstage(GameHarness& g) { return static_cast<int>(num(gameData(g).allinfo.globalinfo.curstage)); }

void tapIf(GameHarness& g, const std::string& name, int after = 2) {
    if (g.shown(name)) g.tap(name, after);
}

// The bag screen from the HUD: a few cells, the hero cards, the page arrows,
// the main buttons, then closed.
void visitBag(GameHarness& g, const std::vector<std::string>& taps) {
    if (locked(g) || !g.tap("bag")) return;
    g.step(32);
    EXPECT_TRUE(g.shown("bagherostage"));
    for (const std::string& t : taps) tapIf(g, t, 3);
    g.step(25); // flying pictures land
    tapIf(g, "bagclose", 32);
}

// What a player taps in the dialogs that the town's keepers open (only the
// shown ones are tapped), and their close buttons.
const char* const kDialogTaps[] = {
    "upgardeyes0", "upgardeyes1", "upgardeyes2",  "upgardeyes3", "getplayeryes0", "getplayeryes2", "bagupyes",
    "znpcyes",     "floorright",  "Endlessright", "mobright",    "shopthingbg0",  "bagequip",      "shopthingbg1",
    "bagclear",    "bagthingbg0", "composeright", "composeyes",  "bagthingbg9",   "fuwenupyes",    "shopreset"};
const char* const kDialogCloses[] = {"upgradeclose", "Getplayerclose", "bagupclose", "znpcclose",   "floorclose",
                                     "Endlessclose", "Zhuclose",       "mobclose",   "neigouclose", "bagclose"};

// Each keeper of the town met by a tap on its cell: its dialog, a few of
// its buttons, then closed.
void meetTownKeepers(GameHarness& g) {
    std::vector<int> cells;
    for (const MapEntity& e : gameData(g).mapinfo.entities)
        if (std::find(npcarr.begin(), npcarr.end(), e.entityname) != npcarr.end())
            cells.push_back(e.entitycell.index());
    for (int cell : cells) {
        if (locked(g)) break;
        g.tap("landbg" + std::to_string(cell), 40);
        for (const char* t : kDialogTaps) tapIf(g, t, 3);
        g.step(25);
        for (const char* c : kDialogCloses) tapIf(g, c, 35);
    }
}

void playOn(GameHarness& g) {
    const bool town = curstage(g) == 0;
    g.step(10);
    visitBag(g, {"bagthingbg0", "bagthingbg1", "equipbg0", "equipbg5", "bagequip", "BagHero1", "bagthingbg2",
                 "bagequip", "BagHero2", "equipbg1", "bagright", "bagthingbg3", "bagsort", "bagleft"});
    if (town) meetTownKeepers(g);
    for (int f = 0; f < 4; ++f)
        if (!locked(g)) g.tap("fast" + std::to_string(f), 15);
    const CellPos p = gameData(g).mapinfo.partycell;
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{2, 2}}) {
        const int x = p.x + dx, y = p.y + dy;
        if (x < 0 || x > 5 || y < 0 || y > 5 || locked(g)) continue;
        g.tap("landbg" + std::to_string(x + 6 * y), 30);
    }
    g.step(60);
}

std::vector<std::filesystem::path> keptAside(const std::string& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    return out;
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the values of a read record must satisfy.
void expectInRange(const GameRecord& r) {
    const globalinfo& g = r.globalinfo;
    const long stage = num(g.curstage), floor = num(g.curfloor), size = num(g.bagsize);
    EXPECT_TRUE(stage >= -1 && stage <= 32) << stage;
    EXPECT_GE(floor, 1);
    EXPECT_TRUE(num(g.progress) >= 1 && num(g.progress) <= 32);
    EXPECT_TRUE(size >= 10 && size <= static_cast<long>(kMaxBagSlots)) << size;
    EXPECT_TRUE(g.stagepage >= 1 && g.stagepage <= 32);
    ASSERT_TRUE(r.partyheroes[static_cast<std::size_t>(g.partyorder[0])].has_value());
    auto equipInRange = [](const EquipItem& e) {
        EXPECT_TRUE(e.equipheader.equiplevel >= 1 && e.equipheader.equiplevel <= kMaxEquipLevel);
        for (int tier = 0; tier < 5; ++tier)
            for (int i = 0; i < StatVector::size; ++i)
                EXPECT_TRUE(num(e.row(tier)[i]) >= 0 && num(e.row(tier)[i]) <= kMaxStat);
    };
    auto runeInRange = [](const RuneItem& rune) {
        EXPECT_TRUE(num(rune.runelevel) >= 0 && num(rune.runelevel) <= kMaxRuneLevel);
    };
    for (const auto& h : r.partyheroes) {
        if (!h) continue;
        EXPECT_EQ(num(h->basestats[0]), 34);
        for (const auto& l : h->statlevels) EXPECT_TRUE(num(l) >= 1 && num(l) <= kMaxTrainingLevel);
        for (int n = 1; n <= 5; ++n)
            if (const auto& e = *h->equipAt(n)) equipInRange(*e);
        for (int n : {7, 8})
            if (const auto& rune = *h->runeAt(n)) runeInRange(*rune);
    }
    for (const BagSlot& s : r.bagslots) {
        if (!s) continue;
        if (auto* e = std::get_if<EquipItem>(&*s)) equipInRange(*e);
        if (auto* rune = std::get_if<RuneItem>(&*s)) runeInRange(*rune);
        long count = 1;
        if (auto* c = std::get_if<ConsumableItem>(&*s)) count = num(c->thingcount);
        if (auto* st = std::get_if<StoneItem>(&*s)) count = num(st->stonecount);
        EXPECT_TRUE(count >= 1 && count <= 99) << count;
    }
}

// Writes the tree as the saved game, starts the program again and continues
// it from the start menu, or sees it kept aside.
void runCase(GameHarness& g, const Case& c) {
    SCOPED_TRACE(c.name);
    g.save().set(kPlaydataKey, c.tree);
    ASSERT_TRUE(g.save().flush());
    const auto onDisk = plat::recordFromJson(fileText(g.save().path()));
    ASSERT_TRUE(onDisk);
    const Value written = onDisk->count(kPlaydataKey) ? onDisk->at(kPlaydataKey) : Value();
    const bool readable = readPlaydata(written).has_value();
    g.restartProgram();
    ASSERT_TRUE(g.startUp());
    g.step(5);
    if (!readable) {
        // Refused: kept aside whole, then a new game is offered.
        EXPECT_TRUE(g.shown("start"));
        EXPECT_FALSE(g.save().has(kPlaydataKey));
        const auto aside = keptAside(g.dataDir());
        ASSERT_EQ(aside.size(), 1u);
        const auto kept = plat::recordFromJson(fileText(aside[0]));
        ASSERT_TRUE(kept && kept->count(kPlaydataKey));
        EXPECT_EQ(kept->at(kPlaydataKey), written);
        std::filesystem::remove(aside[0]);
        return;
    }
    ASSERT_TRUE(g.shown("continue"));
    ASSERT_TRUE(g.tap("continue"));
    ASSERT_TRUE(entryDone(g, 900));
    expectInRange(gameData(g).allinfo);
    playOn(g);
    // The game goes on from a record that reads back.
    const auto again = loadPlaydata(g.save());
    ASSERT_TRUE(again);
    expectInRange(*again);
    EXPECT_TRUE(keptAside(g.dataDir()).empty());
}

struct Base {
    const char* name;
    Value (*make)();
};
constexpr Base kBases[] = {{"new game", newGameBase}, {"mid-run", midRunBase}, {"town bag", townBagBase}};
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6};

class RecordFuzz : public ::testing::TestWithParam<Base> {};

// The record as the game saved it reads back unchanged; each chosen value
// alone reads into range.
TEST_P(RecordFuzz, ReadsBackUnchangedAndChosenValuesIntoRange) {
    const Value base = GetParam().make();
    const auto r = readPlaydata(base);
    ASSERT_TRUE(r);
    EXPECT_EQ(playdataValue(*r), base);
    for (const Group& grp : groups(base))
        for (const Setting& st : grp.settings) {
            const Case c = applied(base, GetParam().name, Group{grp.name, {st}});
            SCOPED_TRACE(c.name);
            if (const auto read = readPlaydata(c.tree)) expectInRange(*read);
        }
}

TEST_P(RecordFuzz, DrawnChanges) {
    const Value base = GetParam().make();
    GameHarness g;
    for (std::uint32_t seed : kSeeds) runCase(g, drawn(base, GetParam().name, seed));
}

// The groups on the bases with a bag and a run.
class RecordFuzzPlayed : public ::testing::TestWithParam<Base> {};

// Played in two halves: the global slots, then the heroes, the bag and the
// whole-record refusals.
void playGroups(const Base& b, std::size_t from, std::size_t to) {
    const Value base = b.make();
    const std::vector<Group> all = groups(base);
    GameHarness g;
    for (std::size_t i = from; i < std::min(to, all.size()); ++i) runCase(g, applied(base, b.name, all[i]));
}

TEST_P(RecordFuzzPlayed, ChosenGlobalValues) { playGroups(GetParam(), 0, kFirstHeroGroup); }
TEST_P(RecordFuzzPlayed, ChosenHeroAndBagValues) { playGroups(GetParam(), kFirstHeroGroup, SIZE_MAX); }

std::string baseName(const ::testing::TestParamInfo<Base>& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ' || ch == '-') ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Bases, RecordFuzz, ::testing::ValuesIn(kBases), baseName);
INSTANTIATE_TEST_SUITE_P(Bases, RecordFuzzPlayed, ::testing::Values(kBases[1], kBases[2]), baseName);

} // namespace
} // namespace kvr::test
