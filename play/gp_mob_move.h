#pragma once
// The monsters' phase after every hero action on a stage or endless floor.
#include "platform/display.h"
#include "shell/registry.h"

class GPMobMove {
public:
    // Waits `frames` display frames, then (on the frames + 1-th) runs the phase,
    // which first clears the input lock.
    void mobmove(SpArr& sparr, Img& img, Sysinfo& info, int frames = 25);

private:
    plat::ListenerId wait_ = 0;
};
