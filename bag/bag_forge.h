#pragma once
// The bag screen's forge panel ("composestage") and rune-upgrade panel
// ("fuwenupstage"): their drawing and buttons live in bag_forge.cpp, the
// record-side forge and upgrade in state/shop_ops.
#include "registry/registry.h"

class GPBag;

namespace kvr::bag {
// Attaches the forge's yes button and tier arrows and the rune upgrade's yes button.
void attachWorkshops(GPBag& bag, SpArr& sparr, Sysinfo& info, Img& img);
} // namespace kvr::bag
