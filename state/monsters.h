#pragma once
// Monster records: class, frame and stats of one monster by kind, rank and
// the stage and floor (or the endless floor).
#include <string>

#include "state/records.h"

namespace plat {
class SaveRecord;
}

namespace kvr {

// Attack class of a kind: 0 melee, 1 magic, 2 ranged (every kind not listed).
int mobclassOf(const std::string& kind);
// Frame picture by class and rank.
std::string mobframeOf(int mobclass, int mobrank);
// Index of a kind in floormob, or -1.
int floormobIndex(const std::string& kind);

// The 18 stats, before they are stored scrambled. On a stage floor guan is
// the stage and ceng the floor; in the endless tower guan is the floor and ceng -1.
std::array<std::int64_t, MobStats::size> mobstatvalues(int guan, int ceng, const std::string& style, int type);

// One monster. Appends its kind to the saved floorkinds and, the first time
// the kind is met, marks it in mobseen of allinfo and of the saved record
// (so may be null: nothing is saved then).
MobRecord buildmobdata(GameRecord& allinfo, plat::SaveRecord* so, int guan, int ceng, CellPos p,
                       const std::string& style, int type = 0);

} // namespace kvr
