#pragma once
// The state code's hooks (consumables, food cost) shown through the real
// screens: status icons, quick-use bar, pop-ups, the toast, the fail test and
// the HUD counters.
#include "registry/registry.h"
#include "state/consumables.h"

namespace kvr::play {

// The maps and the registry must outlive the hooks (the world owns all three).
PlayHooks playHooks(SpArr& sparr, Img& img, Sysinfo& info);

} // namespace kvr::play
