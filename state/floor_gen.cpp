/*
 * Generates floor maps on a 6 by 6 grid, and the town. BuildMapData sends guannum 0 to buildcity
 * and anything else to buildfight, which picks theme, tiles and borders and lets buildmob place
 * the entities. buildmob puts the door first in its list, and buildfight relies on that to stand
 * the party next to it. The monster kinds of a floor travel through the save: they are read and
 * emptied before placement, and the monster builder appends them again one by one.
 */
#include "state/floor_gen.h"

#include <algorithm>

#include "platform/random.h"
#include "platform/services.h"
#include "state/draw.h"
#include "state/monsters.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr {

namespace {

int draw(plat::Random& rnd, int n) { return drawround(rnd, n); }

// Entry round(random * (count - 1)) of a list, taken out of it.
template <class T> T takeFrom(plat::Random& rnd, std::vector<T>& list) {
    // Needs a non-empty list, as the index is clamped between 0 and size - 1. Erasing keeps the
    // order of the remaining entries, which later draws by index depend on.
    const int i = std::clamp(draw(rnd, static_cast<int>(list.size()) - 1), 0, static_cast<int>(list.size()) - 1);
    T v = list[i];
    list.erase(list.begin() + i);
    return v;
}

bool validStage(int s) { return s >= 1 && s <= 32; }

// False for the endless tower, since -1 is no valid stage.
bool isLastFloor(int guannum, int floor) { return validStage(guannum) && floor == floorsOf(guannum); }

// The even number of a stage's pair.
int pairOf(int stage) { return stage % 2 == 0 ? stage : stage + 1; }

bool knownKind(const std::string& kind) { return std::find(floormob.begin(), floormob.end(), kind) != floormob.end(); }

std::vector<std::string> stagePool(int stage) {
    const int g = pairOf(stage);
    // Stops short of the pair's own kinds, which buildmob hands out by index. Stage 5 has pair
    // number 6, so the pool is kinds 0 to 3, while 4, 5 and 6 are reserved for the leading
    // monsters. Stages 1 and 2 have no earlier kinds and use 0 and 1.
    const int last = stage <= 2 ? 1 : g - 3;
    std::vector<std::string> pool;
    for (int i = 0; i <= last && i < static_cast<int>(floormob.size()); ++i) pool.emplace_back(floormob[i]);
    return pool;
}

// The saved copy's floorkinds, emptied in the save as it is read.
std::vector<std::string> takeSavedKinds(SysBuildData& data) {
    // Without a save nothing can be reused, and buildmob draws new kinds.
    if (!data.so) return {};
    auto kinds = readGlobal(data.so->get(kPlaydataKey)[0]).floorkinds;
    // Entry 18 has to be emptied here because buildmobdata appends to it. Otherwise the list would
    // hold old and new kinds together, and reusableKinds would reject it by its length next time.
    writeSavedGlobal(*data.so, 18, plat::Value(plat::Value::Array{}));
    return kinds;
}

// One monster of the floor; the monster builder records its kind in the save.
MapEntity monster(SysBuildData& data, int guan, int ceng, CellPos cell, const std::string& kind, int rank) {
    return MapEntity(buildmobdata(data.allinfo, data.so.get(), guan, ceng, cell, kind, rank));
}

// A pool draw; an exhausted pool is refilled from `refill`, and with nothing
// to refill from the first stage's kinds stand in.
std::string fromPool(plat::Random& rnd, std::vector<std::string>& pool, const std::vector<std::string>& refill) {
    // A kind repeats only once the pool has run dry, which keeps a floor varied.
    if (pool.empty()) pool = refill;
    if (pool.empty()) pool = {std::string(floormob[0]), std::string(floormob[1])};
    return takeFrom(rnd, pool);
}

std::vector<std::string> tiles(plat::Random& rnd, TileSet set) {
    std::vector<std::string> out;
    out.reserve(36);
    for (int i = 0; i < 36; ++i) out.push_back(drawTile(rnd, static_cast<int>(set)));
    return out;
}

} // namespace

int floorsOf(int stage) { return validStage(stage) ? stagetable[stage - 1].floors : 1; }

int themeOf(int stage) { return validStage(stage) ? stagetable[stage - 1].theme : 0; }

int chesttierOf(int guannum, int floor) {
    // Endless floors gain a tier every 30 floors: floor 20 gives 0, floor 30 gives 1, and floor
    // 120 onwards stays at 4.
    if (guannum == -1) return std::clamp(floor / 30, 0, 4);
    return validStage(guannum) ? stagetable[guannum - 1].chesttier : 0;
}

bool hasChest(int guannum, int floor) {
    if (guannum == -1) return floor % 10 == 0;
    return isLastFloor(guannum, floor);
}

int monsterCount(int guannum, int floor) {
    if (guannum == -1) return 4;
    if (!validStage(guannum)) return 0;
    // The last floor holds one monster more than the others of its stage.
    return stagetable[guannum - 1].monsters + (isLastFloor(guannum, floor) ? 1 : 0);
}

// Tier 2 gives "block111".
std::string chestName(int tier) { return "block" + std::to_string(107 + 2 * tier); }

std::string drawTile(plat::Random& rnd, int tileset) {
    const auto& rule = tilerule(static_cast<TileSet>(std::clamp(tileset, 0, 2)));
    std::string tile = std::string(rule.stem) + std::to_string(rule.plainFirst + draw(rnd, 2));
    // The draw rounds, so 1 comes up one time in five. The plain tile is drawn first in either
    // case, and a rare one costs a third draw, so the order matters to the random sequence.
    if (draw(rnd, 5) == 1) tile = std::string(rule.stem) + std::to_string(rule.rareFirst + draw(rnd, 4));
    return tile;
}

// Tries the cells in random order and keeps those that touch none kept so far.
std::vector<int> drawSpecialCells(plat::Random& rnd) {
    for (;;) {
        std::vector<int> candidates(36);
        for (int i = 0; i < 36; ++i) candidates[i] = i;
        std::vector<int> accepted;
        while (!candidates.empty()) {
            const int c = takeFrom(rnd, candidates);
            const bool touches = std::any_of(accepted.begin(), accepted.end(), [c](int a) {
                const int d = std::abs(a - c);
                // On a grid 6 wide, 1, 5, 6 and 7 are the index distances to the eight neighbours.
                // Cells at opposite row ends are ruled out too, such as 5 and 6, which differ by
                // 1.
                return d == 0 || d == 1 || d == 5 || d == 6 || d == 7;
            });
            if (!touches) accepted.push_back(c);
            // The goal is drawn anew for each candidate, rejected ones included, so six cells may
            // or may not be enough. Should a ninth be accepted no goal can match any more; the
            // candidates run out and the outer loop starts afresh.
            const int goal = 6 + draw(rnd, 2);
            if (static_cast<int>(accepted.size()) == goal) return accepted;
        }
    }
}

std::vector<std::string> endlessPool(const GameRecord& allinfo) {
    std::vector<std::string> pool;
    const auto& seen = allinfo.globalinfo.mobseen;
    for (std::size_t i = 0; i + 1 < floormob.size(); ++i)
        if (10 + i < seen.size() && seen[10 + i]) pool.emplace_back(floormob[i]);
    return pool;
}

std::vector<std::string> reusableKinds(const std::vector<std::string>& saved, int count) {
    // All or nothing: a wrong length or a single unknown kind discards the whole list, so a floor
    // does not mix saved and drawn kinds.
    if (static_cast<int>(saved.size()) != count || count <= 0) return {};
    if (!std::all_of(saved.begin(), saved.end(), knownKind)) return {};
    return saved;
}

std::vector<MapEntity> buildmob(SysBuildData& data, plat::Random& rnd, int guannum, int type, std::array<int, 2> r) {
    const int floor = r[0];
    const bool endless = guannum == -1;
    const auto& theme = floorthemes[std::clamp(type, 0, 14)];
    std::vector<MapEntity> out;

    // Special cells, then what stands on them.
    auto cells = drawSpecialCells(rnd);
    // The door must stay the first entity, since buildfight reads its cell from the front of the
    // list.
    const int door = takeFrom(rnd, cells);
    out.emplace_back("block101", CellPos::ofIndex(door));
    for (int i = 0; i < 2; ++i) out.emplace_back("block131", CellPos::ofIndex(takeFrom(rnd, cells)));
    const int potionCell = takeFrom(rnd, cells);
    std::string potion;
    // Stage 1 uses no draw here. From stage 7 and in the tower the rounding gives the middle
    // entry, "block102", half the chance and the other two a quarter each.
    if (guannum == 1) potion = "block102";
    else if (guannum >= 2 && guannum <= 6) potion = draw(rnd, 1) == 0 ? "block102" : "block103";
    else potion = std::array<const char*, 3>{"block103", "block102", "block104"}[draw(rnd, 2)];
    out.emplace_back(potion, CellPos::ofIndex(potionCell));
    // Four of the 6 to 8 cells are used up by now, so 2 to 4 remain. That guarantees index 1, and
    // with it one "block136" on each floor.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::string name;
        if (i == 0 && hasChest(guannum, floor)) name = chestName(chesttierOf(guannum, floor));
        else if (i == 1) name = "block136";
        else name = std::string(theme.decoration);
        out.emplace_back(name, CellPos::ofIndex(cells[i]));
    }

    // Monster cells: free, not beside the door, not taken twice.
    const int count = monsterCount(guannum, floor);
    std::vector<int> mobCells;
    auto occupied = [&](int c) {
        for (const auto& e : out)
            if (!e.empty() && e.entitycell.index() == c) return true;
        return std::find(mobCells.begin(), mobCells.end(), c) != mobCells.end();
    };
    while (static_cast<int>(mobCells.size()) < count) {
        const int c = draw(rnd, 35);
        // Keeps free the cell beside the door on which buildfight stands the party. The special
        // cells need no such test, as none of them touch.
        if (c == door - 1 || c == door + 1 || c == door - 6 || c == door + 6) continue;
        if (!occupied(c)) mobCells.push_back(c);
    }

    // Kinds: a floor built again takes its saved kinds by index; otherwise drawn.
    const auto saved = reusableKinds(takeSavedKinds(data), count);
    // For the tower the floor number goes in as guan with ceng -1, the mark by which mobstatvalues
    // picks its endless formulas.
    const int guan = endless ? floor : guannum;
    const int ceng = endless ? -1 : floor;
    const bool last = isLastFloor(guannum, floor);
    const int g = endless ? 0 : pairOf(guannum);
    auto mobAt = [](int i) { return std::string(floormob[std::clamp(i, 0, 32)]); };
    const auto fullPool = endless ? endlessPool(data.allinfo) : stagePool(guannum);
    // A working copy that draws use up; fullPool stays whole for refilling.
    auto pool = fullPool;
    std::string secondKind; // the other one of the pair, for monster 1
    for (int k = 0; k < count; ++k) {
        std::string kind;
        int rank = 0;
        if (endless) {
            if (k == 0) rank = floor % 10 == 0 ? 2 : 1;
            if (!saved.empty()) kind = saved[k];
            else {
                kind = fromPool(rnd, pool, fullPool);
                // Every hundredth floor replaces the leader's kind, though the drawn one has
                // already left the pool.
                if (k == 0 && floor % 100 == 0) kind = mobAt(32);
            }
        } else if (last) {
            // On the last floor of stage 5, with g = 6, the monsters are kinds 6, 5 and 4, then
            // pool draws. Ranks follow the position k, so they come out the same with saved kinds.
            if (k == 0) rank = 2;
            if (!saved.empty()) kind = saved[k];
            else if (k == 0) kind = mobAt(g);
            else if (k == 1) kind = mobAt(g - 1);
            else if (k == 2) kind = mobAt(g - 2);
            else kind = fromPool(rnd, pool, fullPool);
        } else {
            if (k == 0) rank = 1;
            if (!saved.empty()) kind = saved[k];
            else if (k == 0) {
                // One draw settles both leaders: at stage 5 it is kind 5 then 4, or 4 then 5.
                const bool first = draw(rnd, 1) == 0;
                kind = mobAt(first ? g - 1 : g - 2);
                secondKind = mobAt(first ? g - 2 : g - 1);
            } else if (k == 1) kind = secondKind;
            else kind = fromPool(rnd, pool, fullPool);
        }
        // Each call appends its kind to the save, so the saved index equals k when the floor is
        // built again.
        out.push_back(monster(data, guan, ceng, CellPos::ofIndex(mobCells[k]), kind, rank));
    }
    return out;
}

FloorMap buildfight(SysBuildData& data, plat::Random& rnd, int guannum, int floor) {
    FloorMap map;
    const bool endless = guannum == -1;
    const int theme = endless ? draw(rnd, 14) : themeOf(guannum);
    map.tilenames = tiles(rnd, floorthemes[theme].tiles);
    map.floorcounter = {floor, endless ? 0 : floorsOf(guannum)};
    for (int i = 0; i < 4; ++i) map.bordernames[i] = std::string(floorthemes[theme].borders[i]);
    map.entities = buildmob(data, rnd, guannum, theme, map.floorcounter);
    const CellPos door = map.entities.front().entitycell;
    // Steps to y + 1 except from the last line, where y 5 goes to y 4, so the party stays on the
    // grid.
    map.partycell = door.y < 5 ? CellPos{door.x, door.y + 1} : CellPos{door.x, door.y - 1};
    return map;
}

FloorMap buildcity(SysBuildData& data, plat::Random& rnd, int floor) {
    FloorMap map;
    map.partycell = {2, 1};
    map.tilenames = tiles(rnd, TileSet::C);
    map.floorcounter = {floor, 1};
    for (int i = 0; i < 4; ++i) map.bordernames[i] = std::string(townborders[i]);
    for (const auto& s : townscenery) map.entities.emplace_back(std::string(s.name), CellPos{s.x, s.y});
    const int p = SysFigure::ArrToNum(data.allinfo.globalinfo.progress);
    for (const auto& npc : townnpcs) {
        // Those whose threshold exceeds the progress are left out; one exactly equal to it also
        // gets the mark.
        if (p < npc.threshold) continue;
        ThingExtra extra;
        if (p == npc.threshold) extra = true; // newly unlocked: carries the new mark
        map.entities.emplace_back(std::string(npc.name), CellPos{npc.x, npc.y}, extra);
    }
    return map;
}

FloorMap BuildMapData(SysBuildData& data, plat::Random& rnd, int guannum, int floor) {
    if (guannum == 0) return buildcity(data, rnd, floor);
    return buildfight(data, rnd, guannum, floor);
}

} // namespace kvr
