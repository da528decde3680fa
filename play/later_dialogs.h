#pragma once
// Dialogs that the play screen opens but that live with the town services,
// the bag and the rewards. Each call shows nothing yet: it leaves the input
// lock as the dialog leaves it once closed. Their owners put the real opening
// behind these names.
#include "shell/registry.h"

namespace kvr::play {

// The guide dialog (after a new game and after a frontier win's panel).
void showZhunpc(SpArr& sparr, Img& img, Sysinfo& info);
// The bestiary (the first entry outside the town).
void ShowMobInfo(SpArr& sparr, Img& img, Sysinfo& info);
// The bag screen on its hero page (HUD button "bag").
void ShowGPBag(SpArr& sparr, Img& img, Sysinfo& info);
// The settings dialog in its in-game form (HUD button "setting").
void showsetting(SpArr& sparr, Img& img, Sysinfo& info);

} // namespace kvr::play
