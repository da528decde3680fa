#pragma once
// The hero's attack on a monster, and the kill rewards and drops.
#include "shell/registry.h"

class GPAtk {
public:
    // An attack on grid cell `cell` (x + 6 * y).
    void atk(SpArr& sparr, Img& img, Sysinfo& info, int cell);
    // After a monster's mobhp was stored as `newhp`: its number, or the kill.
    void mobdatachange(SpArr& sparr, Img& img, Sysinfo& info, long newhp, int index);
};
