#pragma once
// The stage picker, the endless picker and the stairs dialog.
#include "shell/registry.h"

class GPFloorInfo {
public:
    void ShowFloorInfo(SpArr& sparr, Img& img, Sysinfo& info);
};

class GPEndless {
public:
    void showEndless(SpArr& sparr, Img& img, Sysinfo& info);
};

class GPDoor {
public:
    void ShowDoor(SpArr& sparr, Img& img, Sysinfo& info);
};
