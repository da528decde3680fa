#pragma once
// Floors of the stages and the endless tower, and the town.
#include <array>
#include <string>
#include <vector>

#include "state/records.h"

namespace plat {
class Random;
}
class SysBuildData;

namespace kvr {

// The floor or town of a level entry: the town for guannum 0, else a floor
// of stage 1..32 or (-1) of the endless tower.
FloorMap BuildMapData(SysBuildData& data, plat::Random& rnd, int guannum, int floor);
FloorMap buildfight(SysBuildData& data, plat::Random& rnd, int guannum, int floor);
// The entities of a floor of theme `type`; r is the floorcounter.
std::vector<MapEntity> buildmob(SysBuildData& data, plat::Random& rnd, int guannum, int type, std::array<int, 2> r);
FloorMap buildcity(SysBuildData& data, plat::Random& rnd, int floor);

// ---- Rules the generators follow ----
int floorsOf(int stage);                 // floors of stage 1..32
int themeOf(int stage);                  // floor theme of stage 1..32
int chesttierOf(int guannum, int floor); // chest tier of a stage, or of an endless floor
bool hasChest(int guannum, int floor);   // a locked chest stands on this floor
int monsterCount(int guannum, int floor);
std::string chestName(int tier); // "block107" + 2 * tier
// One tile picture of a set, in the draw order: plain, the 1-in-5 test, the rare tile.
std::string drawTile(plat::Random& rnd, int tileset);
// The accepted special cells, in acceptance order (6 to 8, none touching).
std::vector<int> drawSpecialCells(plat::Random& rnd);
// Kinds the endless tower draws from: floormob i seen (mobseen 10 + i), the last kind excluded.
std::vector<std::string> endlessPool(const GameRecord& allinfo);
// The saved kinds of a floor built again, when they fit `count` monsters of
// known kinds; empty otherwise.
std::vector<std::string> reusableKinds(const std::vector<std::string>& saved, int count);

} // namespace kvr
