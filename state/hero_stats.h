#pragma once
// Hero stat totals and hero rolls.
#include <optional>

#include "platform/random.h"
#include "state/records.h"

namespace kvr {

// The stat totals of a hero record, with full HP and MP. Marks in statseen
// of allinfo every stat that comes out non-zero.
HeroStats GetHeroData(GameRecord& allinfo, const HeroRecord& brr);

// After the stats of party slot heronum were recomputed: on a floor HP and MP
// keep their old values up to the new maxima; in the town they are full.
void nowhpmp(const GameRecord& allinfo, PlayArr& playarr, int heronum, const ScrambledNumber& hp,
             const ScrambledNumber& mp);

// The six card pictures of a hero record.
std::array<std::string, 6> cardimagesOf(const HeroRecord& hero);

// The view of party slot `slot` built afresh from allinfo (full HP and MP),
// or nullopt for an empty slot.
std::optional<HeroView> heroviewOf(GameRecord& allinfo, int slot);

// A hero of level n for recruiting.
HeroRecord rndhero(plat::Random& random, int n = 1);

// A roll for the party builder; each part differs from the same part of
// `heroroll` when one is given.
HeroRoll Rndhero(plat::Random& random, const std::optional<HeroRoll>& heroroll);

} // namespace kvr
