// Monsters, stages and their floors, stage names and descriptions, the town.
#include "state/tables.h"

namespace kvr {

// Holds each of "mob000" to "mob032" exactly once, but not in numeric order: entry 0 is "mob008"
// and "mob000" stands at index 26. The number in a name is therefore not its index here. The atlas
// test looks up every name as it stands and again with a "t" behind it ("mob008", "mob008t"), so a
// new entry needs both pictures in both atlases.
const std::array<std::string_view, 33> floormob = {
    "mob008", "mob004", "mob006", "mob010", "mob023", "mob002", "mob014", "mob027", "mob009", "mob013", "mob001",
    "mob022", "mob015", "mob019", "mob031", "mob030", "mob018", "mob012", "mob005", "mob028", "mob017", "mob029",
    "mob021", "mob025", "mob020", "mob026", "mob000", "mob007", "mob016", "mob024", "mob032", "mob003", "mob011",
};

// One value per stage, at index stage - 1: stage 3 reads index 2 and gets 28, stage 13 reads index
// 12 and gets 32. The values never fall from one stage to the next, and the last one, 33, equals
// the size of floormob. The array size is fixed, so a forgotten entry would compile and leave a 0
// at the end.
const std::array<int, 32> getarr = {
    22, 22, 28, 28, 30, 30, 31, 31, 31, 31, 31, 31,         // stages 1..12
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, // stages 13..26
    33, 33, 33, 33, 33, 33,                                 // stages 27..32
};

// The same twelve names in the same order as the rows of townnpcs further down. The atlas test
// reads the names from this table and not from townnpcs, so a name changed in one place has to be
// changed in the other for its picture to stay covered.
const std::array<std::string_view, 12> npcarr = {
    "block100", "block132", "block141", "block121", "block124", "block108",
    "block123", "block122", "block120", "block129", "block143", "block126",
};

// Index 0 is the town, so stage n is found at index n, while getarr, floorinfoarr and stagetable
// keep stage n at index n - 1. For stage 1 that means namearr[1], "rtext020", next to
// floorinfoarr[0], "rtext064". Mixing up the two ways of counting shifts every name by one stage
// without any error. The entries are picture names, which the atlas test looks up in both
// languages.
const std::array<std::string_view, 33> namearr = {
    "rtext092", // the town
    "rtext020", "rtext070", "rtext033", "rtext087", "rtext034", "rtext071", "rtext035", "rtext072",
    "rtext036", "rtext073", "rtext037", "rtext069", "rtext038", "rtext074", "rtext039", "rtext075",
    "rtext040", "rtext076", "rtext041", "rtext077", "rtext042", "rtext078", "rtext043", "rtext079",
    "rtext044", "rtext080", "rtext045", "rtext081", "rtext046", "rtext082", "rtext047", "rtext083",
};

// Odd stages have their own description; every even stage shows "rtext084".
const std::array<std::string_view, 32> floorinfoarr = {
    "rtext064", "rtext084", // 1, 2
    "rtext048", "rtext084", // 3, 4
    "rtext050", "rtext084", // 5, 6
    "rtext051", "rtext084", // 7, 8
    "rtext052", "rtext084", // 9, 10
    "rtext063", "rtext084", // 11, 12
    "rtext053", "rtext084", // 13, 14
    "rtext054", "rtext084", // 15, 16
    "rtext055", "rtext084", // 17, 18
    "rtext056", "rtext084", // 19, 20
    "rtext057", "rtext084", // 21, 22
    "rtext058", "rtext084", // 23, 24
    "rtext059", "rtext084", // 25, 26
    "rtext060", "rtext084", // 27, 28
    "rtext061", "rtext084", // 29, 30
    "rtext062", "rtext084", // 31, 32
};

// ---- Floor themes ----
const std::array<FloorTheme, 15> floorthemes = {{
    /* 0 */ {.tiles = TileSet::A, .borders = {"map100", "map101", "map102", "map103"}, .decoration = "block140"},
    /* 1 */ {.tiles = TileSet::C, .borders = {"map108", "map111", "map110", "map109"}, .decoration = "block139"},
    /* 2 */ {.tiles = TileSet::C, .borders = {"map115", "map112", "map114", "map113"}, .decoration = "block142"},
    /* 3 */ {.tiles = TileSet::C, .borders = {"map119", "map111", "map110", "map109"}, .decoration = "block144"},
    /* 4 */ {.tiles = TileSet::B, .borders = {"map116", "map101", "map102", "map103"}, .decoration = "block145"},
    /* 5 */ {.tiles = TileSet::C, .borders = {"map117", "map112", "map114", "map113"}, .decoration = "block146"},
    /* 6 */ {.tiles = TileSet::A, .borders = {"map118", "map101", "map102", "map103"}, .decoration = "block147"},
    /* 7 */ {.tiles = TileSet::C, .borders = {"map120", "map121", "map123", "map122"}, .decoration = "block148"},
    /* 8 */ {.tiles = TileSet::B, .borders = {"map124", "map101", "map102", "map103"}, .decoration = "block149"},
    /* 9 */ {.tiles = TileSet::A, .borders = {"map125", "map101", "map102", "map103"}, .decoration = "block150"},
    /* 10 */ {.tiles = TileSet::B, .borders = {"map127", "map101", "map102", "map103"}, .decoration = "block152"},
    /* 11 */ {.tiles = TileSet::A, .borders = {"map126", "map101", "map102", "map103"}, .decoration = "block151"},
    /* 12 */ {.tiles = TileSet::C, .borders = {"map129", "map111", "map110", "map109"}, .decoration = "block144"},
    /* 13 */ {.tiles = TileSet::C, .borders = {"map128", "map112", "map114", "map113"}, .decoration = "block153"},
    /* 14 */ {.tiles = TileSet::B, .borders = {"map138", "map101", "map102", "map103"}, .decoration = "block154"},
}};

// ---- Stages ----
const std::array<StageRow, 32> stagetable = {{
    {.stage = 1, .floors = 3, .chesttier = 0, .monsters = 2, .theme = 0},
    {.stage = 2, .floors = 7, .chesttier = 0, .monsters = 2, .theme = 0},
    {.stage = 3, .floors = 6, .chesttier = 0, .monsters = 2, .theme = 1},
    {.stage = 4, .floors = 10, .chesttier = 1, .monsters = 3, .theme = 1},
    {.stage = 5, .floors = 9, .chesttier = 1, .monsters = 3, .theme = 2},
    {.stage = 6, .floors = 13, .chesttier = 1, .monsters = 3, .theme = 2},
    {.stage = 7, .floors = 12, .chesttier = 1, .monsters = 4, .theme = 3},
    {.stage = 8, .floors = 16, .chesttier = 1, .monsters = 4, .theme = 3},
    {.stage = 9, .floors = 15, .chesttier = 1, .monsters = 4, .theme = 4},
    {.stage = 10, .floors = 19, .chesttier = 2, .monsters = 4, .theme = 4},
    {.stage = 11, .floors = 18, .chesttier = 2, .monsters = 4, .theme = 5},
    {.stage = 12, .floors = 22, .chesttier = 2, .monsters = 4, .theme = 5},
    {.stage = 13, .floors = 21, .chesttier = 2, .monsters = 4, .theme = 6},
    {.stage = 14, .floors = 25, .chesttier = 3, .monsters = 4, .theme = 6},
    {.stage = 15, .floors = 24, .chesttier = 3, .monsters = 4, .theme = 7},
    {.stage = 16, .floors = 28, .chesttier = 3, .monsters = 4, .theme = 7},
    {.stage = 17, .floors = 27, .chesttier = 3, .monsters = 4, .theme = 8},
    {.stage = 18, .floors = 31, .chesttier = 3, .monsters = 4, .theme = 8},
    {.stage = 19, .floors = 30, .chesttier = 3, .monsters = 4, .theme = 9},
    {.stage = 20, .floors = 34, .chesttier = 4, .monsters = 4, .theme = 9},
    {.stage = 21, .floors = 33, .chesttier = 4, .monsters = 4, .theme = 2},
    {.stage = 22, .floors = 37, .chesttier = 4, .monsters = 4, .theme = 2},
    {.stage = 23, .floors = 36, .chesttier = 4, .monsters = 4, .theme = 10},
    {.stage = 24, .floors = 40, .chesttier = 4, .monsters = 4, .theme = 10},
    {.stage = 25, .floors = 39, .chesttier = 4, .monsters = 4, .theme = 11},
    {.stage = 26, .floors = 43, .chesttier = 4, .monsters = 4, .theme = 11},
    {.stage = 27, .floors = 42, .chesttier = 4, .monsters = 4, .theme = 12},
    {.stage = 28, .floors = 46, .chesttier = 4, .monsters = 4, .theme = 12},
    {.stage = 29, .floors = 45, .chesttier = 4, .monsters = 4, .theme = 13},
    {.stage = 30, .floors = 49, .chesttier = 4, .monsters = 4, .theme = 13},
    {.stage = 31, .floors = 48, .chesttier = 4, .monsters = 4, .theme = 14},
    {.stage = 32, .floors = 52, .chesttier = 4, .monsters = 4, .theme = 14},
}};

// Gives the naming rule for a set's tile pictures. A name is the stem with the plain decimal
// number behind it, without padding, so the stem carries the leading zeros: A with 4 gives
// "map004", C with 10 gives "map010", B with 130 gives "map130". A's numbers must therefore stay
// at one digit and C's at two. The returned reference points at static data and stays valid until
// the program ends.
const TileRule& tilerule(TileSet set) {
    // The rows stand in the order of the TileSet values, because the enum value is the index. In
    // each row rareFirst is plainFirst + 3, so three plain tiles are followed directly by the rare
    // ones. With five rare tiles, B runs from 130 to 137, and "map138" is already a border of
    // theme 14, so B cannot grow upwards without a clash.
    static const TileRule rules[3] = {
        {.stem = "map00", .plainFirst = 1, .rareFirst = 4},   // A: tiles 1..3, 4..8
        {.stem = "map", .plainFirst = 130, .rareFirst = 133}, // B
        {.stem = "map0", .plainFirst = 10, .rareFirst = 13},  // C, also the town
    };
    // There is no range check here: the value of the set must be 0, 1 or 2. A further TileSet
    // needs its row, and a larger array, before anything asks for it.
    return rules[static_cast<int>(set)];
}

// ---- The town ----
const std::array<TownObject, 6> townscenery = {{
    {"block125", 0, 0},
    {"block125", 5, 0},
    {"block127", 3, 2},
    {"block127", 0, 3},
    {"block125", 5, 4},
    {"block125", 5, 2},
}};

// Rows are sorted by threshold, so those up to a given value form an unbroken run from the start:
// 1 covers two rows, 3 covers five, 7 covers seven and 15 covers all twelve. All positions have x
// and y from 0 to 5, and no two rows share one, nor does a row share one with townscenery, such as
// (5, 2) or (0, 3). Check both tables before moving or adding an entry.
const std::array<TownNpc, 12> townnpcs = {{
    {.threshold = 1, .name = "block100", .x = 2, .y = 0},
    {.threshold = 1, .name = "block132", .x = 4, .y = 0},
    {.threshold = 3, .name = "block141", .x = 0, .y = 5},
    {.threshold = 3, .name = "block121", .x = 3, .y = 3},
    {.threshold = 3, .name = "block124", .x = 0, .y = 1},
    {.threshold = 5, .name = "block108", .x = 2, .y = 2},
    {.threshold = 7, .name = "block123", .x = 5, .y = 3},
    {.threshold = 9, .name = "block122", .x = 5, .y = 1},
    {.threshold = 9, .name = "block120", .x = 3, .y = 5},
    {.threshold = 11, .name = "block129", .x = 5, .y = 5},
    {.threshold = 13, .name = "block143", .x = 0, .y = 4},
    {.threshold = 15, .name = "block126", .x = 2, .y = 5},
}};

} // namespace kvr
