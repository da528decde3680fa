#pragma once
// The game's random idiom: round(random * n), so both ends have half the weight.
#include <cmath>

#include "platform/random.h"

namespace kvr {

inline int drawround(plat::Random& random, int n) { return static_cast<int>(std::round(random.next() * n)); }

} // namespace kvr
