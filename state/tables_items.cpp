// Hero stats, stat names, consumables, stones, runes, equipment bonuses and ids.
#include <string>

#include "state/tables.h"

namespace kvr {

namespace {

// Each item table is written once as rows, and this turns one member of those rows into the array
// that other code indexes directly. The pointer to member picks the field, and out[i] comes from
// rows[i], so row order becomes index order: the price column of kThings starts 2, 8, 9. N is
// deduced from the row table, so a column whose declared size differs from its table does not
// compile.
template <class Row, std::size_t N, class Field>
constexpr auto column(const std::array<Row, N>& rows, Field Row::*field) {
    std::array<Field, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = rows[i].*field;
    return out;
}

} // namespace

// The order is not that of StatVector: element 0 is HP (34), while stat::attack is also 0, so
// indexing this with the stat constants would read HP as attack.
const std::array<int, 4> herobasedata = {34, 20, 3, 1};

// A permutation of 0 to 15, so each stat has exactly one panel position. Position 0 shows stat 2
// (maxhp) and position 8 shows stat 0 (attack), the position for which heroinfoarr keeps its icons
// by weapon type.
const std::array<int, 16> infoarr = {2, 8, 6, 13, 3, 9, 7, 14, 0, 5, 4, 12, 1, 10, 11, 15};

// attack, defence, maxhp, maxmp, critrate, blockrate, hpsteal, mpsteal,
// hpregen, mpregen, resist, dmgreduce, armorbreak, poisonhit, extradmg, atkbreak
const std::array<int, 16> statnamebase = {50, 35, 10, 0, 30, 40, 25, 20, 5, 15, 45, 60, 70, 55, 65, 75};

// Each id is the stat's statnamebase plus tier 0, padded to three digits: attack has base 50,
// hence "info050". The strings are literals, not computed, so a changed base has to be carried
// into all five tier arrays.
const std::array<std::string_view, 16> whitearr = {
    "info050", "info035", "info010", "info000", "info030", "info040", "info025", "info020",
    "info005", "info015", "info045", "info060", "info070", "info055", "info065", "info075",
};
// Base plus 1: defence has base 35, hence "info036".
const std::array<std::string_view, 16> greenarr = {
    "info051", "info036", "info011", "info001", "info031", "info041", "info026", "info021",
    "info006", "info016", "info046", "info061", "info071", "info056", "info066", "info076",
};
const std::array<std::string_view, 16> bluearr = {
    "info052", "info037", "info012", "info002", "info032", "info042", "info027", "info022",
    "info007", "info017", "info047", "info062", "info072", "info057", "info067", "info077",
};
const std::array<std::string_view, 16> purparr = {
    "info053", "info038", "info013", "info003", "info033", "info043", "info028", "info023",
    "info008", "info018", "info048", "info063", "info073", "info058", "info068", "info078",
};
// Base plus 4, the last id before another stat's block. Bases lie five apart, so attack ends at
// "info054" and poisonhit starts at 55; a sixth tier would run into the neighbouring stat.
const std::array<std::string_view, 16> yellowarr = {
    "info054", "info039", "info014", "info004", "info034", "info044", "info029", "info024",
    "info009", "info019", "info049", "info064", "info074", "info059", "info069", "info079",
};

// ---- Consumables ----
namespace {
// Row i must hold kind 11 + i, because the columns are looked up by kind - 11: kind 14 is row 3,
// price 10. Picture numbers do not follow the kinds, so neither can be computed from the other.
// Leaving out a row still compiles, as the array fills its end with zeroed rows.
constexpr std::array<ThingRow, 14> kThings = {{
    {.kind = 11, .picture = "item000", .price = 2},
    {.kind = 12, .picture = "item001", .price = 8},
    {.kind = 13, .picture = "item002", .price = 9},
    {.kind = 14, .picture = "item006", .price = 10},
    {.kind = 15, .picture = "item003", .price = 15},
    {.kind = 16, .picture = "item004", .price = 30},
    {.kind = 17, .picture = "item005", .price = 4},
    {.kind = 18, .picture = "item011", .price = 16},
    {.kind = 19, .picture = "item012", .price = 36},
    {.kind = 20, .picture = "item013", .price = 9},
    {.kind = 21, .picture = "item014", .price = 6},
    {.kind = 22, .picture = "item015", .price = 4},
    {.kind = 23, .picture = "item016", .price = 6},
    {.kind = 24, .picture = "item017", .price = 1},
}};
} // namespace
const std::array<ThingRow, 14> thingtable = kThings;
const std::array<std::string_view, 14> thingarr = column(kThings, &ThingRow::picture);
const std::array<int, 14> thingpricearr = column(kThings, &ThingRow::price);

// Repeated kinds are deliberate weight for a uniform pick: in the first row 11 and 24 each fill
// three of eight places, 12 and 13 one each. Removing duplicates would change those odds. Each
// tier contains all kinds of the tier before it; the last adds 19 and 20.
const std::array<std::vector<int>, 4> getthingarr = {{
    {11, 12, 13, 24, 11, 24, 11, 24},
    {11, 12, 13, 24, 15, 14, 21, 22, 11, 24, 14, 21, 22},
    {11, 12, 13, 24, 15, 14, 21, 22, 17, 18, 23, 16, 11, 24, 14, 21, 22, 17, 23},
    {11, 12, 13, 24, 15, 14, 21, 22, 17, 18, 23, 16, 19, 20, 11, 24, 14, 21, 22, 17, 23, 20},
}};

// ---- Forging stones ----
namespace {
// The row index must equal the grade. Frames rise with the grade while picture numbers fall. Every
// sale price stays below its buying price, so buying and reselling loses gold: 14 against 4 for
// grade 0.
constexpr std::array<StoneRow, 4> kStones = {{
    {.grade = 0, .picture = "item010", .frame = "bg3", .buyprice = 14, .saleprice = 4},
    {.grade = 1, .picture = "item009", .frame = "bg4", .buyprice = 42, .saleprice = 10},
    {.grade = 2, .picture = "item008", .frame = "bg5", .buyprice = 126, .saleprice = 20},
    {.grade = 3, .picture = "item007", .frame = "bg6", .buyprice = 252, .saleprice = 30},
}};
} // namespace
const std::array<StoneRow, 4> stonetable = kStones;
const std::array<std::string_view, 4> stonearr = column(kStones, &StoneRow::picture);
const std::array<std::string_view, 4> stonebgarr = column(kStones, &StoneRow::frame);
const std::array<int, 4> stonebuypricearr = column(kStones, &StoneRow::buyprice);
const std::array<int, 4> stonepricearr = column(kStones, &StoneRow::saleprice);

// ---- Runes ----
namespace {
// The row index must equal the skill number, since the four columns taken from this table carry no
// skill of their own. Inserting a row in the middle would shift the picture, cost and powers of
// every later skill.
constexpr std::array<RuneRow, 12> kRunes = {{
    {.skill = 0, .picture = "skill000", .cost = 4, .power = 20, .powerPerLevel = 16},  // blade whirl
    {.skill = 1, .picture = "skill001", .cost = 5, .power = 16, .powerPerLevel = 12},  // strike
    {.skill = 2, .picture = "skill002", .cost = 4, .power = 3, .powerPerLevel = 3},    // root
    {.skill = 3, .picture = "skill003", .cost = 4, .power = 14, .powerPerLevel = 10},  // heal
    {.skill = 4, .picture = "skill004", .cost = 6, .power = 10, .powerPerLevel = 8},   // party heal
    {.skill = 5, .picture = "skill005", .cost = 3, .power = 10, .powerPerLevel = 6},   // shatter
    {.skill = 6, .picture = "skill006", .cost = 3, .power = 8, .powerPerLevel = 6},    // cleanse
    {.skill = 7, .picture = "skill007", .cost = 7, .power = 10, .powerPerLevel = 8},   // storm
    {.skill = 8, .picture = "skill008", .cost = 4, .power = 10, .powerPerLevel = 10},  // resist ward
    {.skill = 9, .picture = "skill009", .cost = 4, .power = 10, .powerPerLevel = 6},   // attack ward
    {.skill = 10, .picture = "skill010", .cost = 4, .power = 10, .powerPerLevel = 6},  // defence ward
    {.skill = 11, .picture = "skill011", .cost = 5, .power = 10, .powerPerLevel = 10}, // critical ward
}};
} // namespace
const std::array<RuneRow, 12> runetable = kRunes;
const std::array<std::string_view, 12> fuwenarr = column(kRunes, &RuneRow::picture);
const std::array<int, 12> fuwencostarr = column(kRunes, &RuneRow::cost);
const std::array<int, 12> funwenhitarr = column(kRunes, &RuneRow::power);
const std::array<int, 12> funwenhitarr2 = column(kRunes, &RuneRow::powerPerLevel);

const std::array<std::string_view, 9> statearr = {"image031", "image030", "image034", "image035", "image103",
                                                  "image104", "image105", "image106", "image107"};

// ---- Equipment bonuses ----
const BonusTable& bonustable() {
    using namespace stat;
    // clang-format off
    static const BonusTable table = {{
        // 0: weapons, reach 0
        {{maxhp, 24}, {maxmp, 12}, {attack, 8}, {blockrate, 10}, {defence, 5}, {hpsteal, 3},
         {armorbreak, 10}, {critrate, 10}, {dmgreduce, 3}, {extradmg, 5}},
        // 1: weapons, reach 1
        {{maxhp, 12}, {maxmp, 6}, {critrate, 4}, {mpsteal, 1}, {attack, 2}},
        // 2: weapons, reach 2
        {{maxhp, 12}, {maxmp, 6}, {attack, 2}, {critrate, 4}, {poisonhit, 1}, {extradmg, 2}},
        // 3: off-hands
        {{maxhp, 12}, {maxmp, 6}, {defence, 2}, {blockrate, 4}, {hpregen, 1}, {resist, 2}, {dmgreduce, 1}},
        // 4
        {{maxhp, 12}, {maxmp, 6}, {hpregen, 1}},
        // 5
        {{maxhp, 12}, {maxmp, 6}, {resist, 2}, {hpregen, 1}, {extradmg, 2}, {poisonhit, 1}, {atkbreak, 2}},
        // 6: body armour
        {{maxhp, 12}, {maxmp, 6}, {blockrate, 4}, {defence, 2}, {hpregen, 1}, {resist, 2}, {attack, 2},
         {critrate, 4}},
        // 7: necklaces and rings
        {{maxhp, 12}, {maxmp, 6}, {defence, 2}, {hpregen, 1}, {mpregen, 1}, {attack, 2}, {critrate, 4},
         {resist, 2}, {dmgreduce, 1}, {armorbreak, 6}, {poisonhit, 1}, {extradmg, 2}, {atkbreak, 2}},
    }};
    // clang-format on
    return table;
}

// ---- Equipment and face picture ids ----
namespace {

// "first" to "first + count - 1" as three-digit ids.
std::vector<std::string> idRange(int first, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        std::string s = std::to_string(first + i);
        // The padding needs numbers of at most three digits: 7 becomes "007" and 211 stays as it
        // is, but with four digits the unsigned 3 - size would wrap to a huge count.
        s.insert(0, 3 - s.size(), '0');
        ids.push_back(s);
    }
    return ids;
}

} // namespace

const EquipIds& equipids() {
    // Built on the first call and kept until the program ends, so callers may hold the reference,
    // and a call during start-up does not depend on the order in which globals are initialised.
    static const EquipIds ids = [] {
        EquipIds e;
        // Here the hundreds digit is the weapon type: type 1 gets "100" to "111".
        e.wepon = {idRange(0, 12), idRange(100, 12), idRange(200, 12)};
        // The same twelve ids as weapon type 0 and the jewels, so an id identifies a picture only
        // together with its element.
        e.body = idRange(0, 12);
        e.face = idRange(0, 10);
        // Indexed by off-hand type - 3, and the hundreds digit does not follow the type: type 3
        // has "100" onward, type 4 "200", type 5 "000".
        e.minor = {idRange(100, 12), idRange(200, 12), idRange(0, 12)};
        e.jewel = idRange(0, 12);
        return e;
    }();
    return ids;
}

} // namespace kvr
