#pragma once
// The leading hero's turn on the grid and the game-wide input lock.
#include "play/gp_pickers.h"
#include "shell/registry.h"

class GPDeal {
public:
    // A tap or drag on a grid cell that is not an attack: step, walk, bump,
    // act on the thing there; in the town, open what stands on the cell.
    void moving(SpArr& sparr, Img& img, Sysinfo& info, int cell, bool drag = true);
    // Swaps the lead with reserve r (0: partyorder element 1, 1: element 2).
    void changehero(SpArr& sparr, Img& img, Sysinfo& info, int r);
    // Applies the thing at entities[index].
    void meetnpc(SpArr& sparr, Img& img, Sysinfo& info, int index);
    // A quick-use bar operation: the type and its two arguments (b = -1 when unused).
    void usefast(SpArr& sparr, Img& img, Sysinfo& info, int type, int a, int b = -1);

    // The input lock: set while a hero action or a dialog runs.
    bool moveboolean = false;

    // Dialogs this object owns.
    GPFloorInfo floorinfo; // stage picker
    GPDoor door;           // stairs
    GPEndless endless;     // endless picker
};
