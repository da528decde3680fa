#pragma once
// Touch routing on the game screen: taps and drags on the grid, the reserve
// portraits and the quick slots.
#include "platform/display.h"
#include "play/gp_use_fuwen.h"
#include "shell/registry.h"

class GPOntouch {
public:
    void OntouchBegan(SpArr& sparr, Img& img, Sysinfo& info, plat::Point start);
    void OntouchMoved(SpArr& sparr, Img& img, Sysinfo& info, plat::Point now, plat::Point start);
    void OntouchEnd(SpArr& sparr, Img& img, Sysinfo& info, plat::Point end, plat::Point start);

    GPUseFuwen usefunwen;
    int ontouch1 = -1; // grid cell where the touch began
    int ontouch2 = -1; // bar element where the touch began
};
