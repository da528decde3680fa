#pragma once
// The run save that every level entry writes, and the repairs of game
// records saved by older versions.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/value.h"

namespace plat {
class SaveRecord;
}
class SysBuildData;

namespace kvr::play {

// A leaderboard post that an entry asks the host for (iOS build).
struct ScorePost {
    long score = 0;
    std::string board;
    bool operator==(const ScorePost&) const = default;
};

// Writes the run save of an entry into `stage` (0 town, 1..32, -1 endless) at
// floor `ceng`: a continue (goon) only writes back the stage and floor; any
// other entry saves the whole in-memory record with a fresh larder on floor 1
// and the party's start HP and MP. Returns the score posts to make (`ios`).
std::vector<ScorePost> writeRunSave(SysBuildData& data, plat::SaveRecord& so, int stage, int ceng, bool goon, bool ios);

// Repairs a saved record (the "playdata" tree) written by an older version:
// missing slots get their defaults and the flag lists their lengths. `mobkinds`
// and `npcs` are the sizes of the monster and town NPC tables. True when
// anything changed.
bool upgradeSaved(plat::Value& playdata, std::size_t mobkinds, std::size_t npcs, std::size_t stages = 32);

} // namespace kvr::play
