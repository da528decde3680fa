/*
 * Forwards the request for the bag screen to info.gpBag, if set.
 */
#include "play/later_dialogs.h"

#include "bag/gp_bag.h"
#include "play/play_ui.h"

namespace kvr::play {

void ShowGPBag(SpArr& sparr, Img& img, Sysinfo& info) {
    if (info.gpBag) info.gpBag->ShowGPBag(sparr, info, img);
}

} // namespace kvr::play
