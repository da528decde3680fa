#pragma once
// The new-game record and the bag-slot search.
#include "state/records.h"

namespace kvr {

// The record of a new game, with the party builder's roll as hero 0.
GameRecord BuildHero(const HeroRoll& heroroll);

// The bag slot for an incoming stone grade (0 to 3) or ThingKind (11 to 24):
// its stack, else the first empty slot below bagsize, else -1. With -1 only
// an empty slot is looked for.
int getbagnum(const GameRecord& allinfo, int find = -1);

} // namespace kvr
