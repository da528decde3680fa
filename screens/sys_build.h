#pragma once
// Builds every layer and control of every screen once per game world, in four
// phases: the game screen with its dialogs, the start menu, the system dialogs,
// and the version notice with the story card and the rating prompt.
#include <array>
#include <vector>

#include "registry/registry.h"
#include "screens/sys_build2.h"
#include "state/tables.h"

class SysBuild {
public:
    // All four phases run inside this call; bulidcomplete is 4 when it returns.
    void Build(SpArr& sparr, Img& img, Sysinfo& info);

    void gamestagebuild(SpArr& sparr, Img& img, Sysinfo& info);
    void Menustagebuild(SpArr& sparr, Img& img, Sysinfo& info);
    void settingstagebuild(SpArr& sparr, Img& img, Sysinfo& info);
    void versionstagebulid(SpArr& sparr, Img& img, Sysinfo& info);

    // Build phases finished, 0 to 4.
    int bulidcomplete = 0;
    SysBuild2 sysb;
    // Picture ids of the 16 stat cells of the bag's hero panel; the attack cell has one per weapon type.
    const std::array<kvr::HeroInfoIcon, 16>& heroinfoarr = kvr::heroinfoarr;
};
