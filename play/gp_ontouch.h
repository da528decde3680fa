#pragma once
// Touch routing on the game screen: taps and drags on the grid, the reserve
// portraits and the quick slots.
#include "platform/display.h"
#include "play/gp_use_fuwen.h"
#include "registry/registry.h"

class GPOntouch {
public:
    void OntouchBegan(SpArr& sparr, Img& img, Sysinfo& info, plat::Point start);
    void OntouchMoved(SpArr& sparr, Img& img, Sysinfo& info, plat::Point now, plat::Point start);
    void OntouchEnd(SpArr& sparr, Img& img, Sysinfo& info, plat::Point end, plat::Point start);

    // Where a quick slot's icon was let go: another quick slot (0 to 3), a
    // reserve portrait (0 or 1), a grid cell (0 to 35); -1 where it was not.
    struct FastDrop {
        int slot = -1;
        int portrait = -1;
        int cell = -1;
    };
    // The quick-use bar's rules for a touch that began on quick slot `from`
    // (0 to 3): a tap on it or a drop elsewhere; they refuse, cast the rune or
    // hand the operation to usefast.
    void fastend(SpArr& sparr, Img& img, Sysinfo& info, int from, FastDrop drop);

    GPUseFuwen usefunwen;
    int ontouch1 = -1; // grid cell where the touch began
    int ontouch2 = -1; // bar element where the touch began
};
