#pragma once
// The town NPCs' screens that live with the bag: the bag screen on a shop,
// forge or rune panel. Each call shows nothing yet: it leaves the
// input lock as the dialog leaves it once closed. Their owners put the real
// opening behind these names.
#include <string>

#include "shell/registry.h"

namespace kvr::play {

// The bag screen on `panel`: "shopstage" (`shop` 0 items, 1 equipment),
// "composestage" (the forge) or "fuwenupstage" (rune upgrade).
void ShowGPBag(SpArr& sparr, Img& img, Sysinfo& info, const std::string& panel, int shop = 0);

} // namespace kvr::play
