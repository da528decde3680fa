#pragma once
// The result panel (win and defeat), the fail test and the return-to-town save.
#include "registry/registry.h"

class GPWinFail {
public:
    // Opens the defeat panel when every party slot is empty or at HP 0.
    void testfail(SpArr& sparr, Img& img, Sysinfo& info);
    // 0 win, 1 defeat.
    void WinFail(SpArr& sparr, Img& img, Sysinfo& info, int type = 0);
    // The return-to-town save; without `defeat` also the stage's unlocks.
    void savedata(SpArr& sparr, Img& img, Sysinfo& info, bool defeat = false);

    // The win on the panel raised progress: the guide follows the panel.
    bool shownpc = false;
};
