#pragma once
// Dialogs that the play screen opens but that live with the town services,
// the bag and the rewards. Each call shows nothing yet: it leaves the input
// lock as the dialog leaves it once closed. Their owners put the real opening
// behind these names.
#include "shell/registry.h"

namespace kvr::play {

// The bag screen on its hero page (HUD button "bag").
void ShowGPBag(SpArr& sparr, Img& img, Sysinfo& info);

} // namespace kvr::play
