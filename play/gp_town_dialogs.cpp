/*
 * Forwards a bag screen request to gpBag, and does nothing when gpBag is null.
 */
#include "play/gp_town_dialogs.h"

#include "bag/gp_bag.h"
#include "play/play_ui.h"

namespace kvr::play {

void ShowGPBag(SpArr& sparr, Img& img, Sysinfo& info, const std::string& panel, int shop) {
    if (info.gpBag) info.gpBag->ShowGPBag(sparr, info, img, panel, shop);
}

} // namespace kvr::play
