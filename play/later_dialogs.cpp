#include "play/later_dialogs.h"

#include "play/play_ui.h"

namespace kvr::play {

// Every one of these dialogs releases the lock when it closes.
void ShowGPBag(SpArr&, Img&, Sysinfo& info) { setLock(info, false); }

} // namespace kvr::play
