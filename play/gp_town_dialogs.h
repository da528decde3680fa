#pragma once
// The screens that town NPCs open and that later work fills in: the guide, the
// delivery quest, training, recruiting, the bestiary, bag enlargement and the
// bag screen on a town panel. Until then each opener shows nothing and leaves
// the input lock as a closed dialog would: clear.
#include <string>

#include "shell/registry.h"

class GPZhunpc {
public:
    void showZhunpc(SpArr& sparr, Img& img, Sysinfo& info);
};

class GPZnpc {
public:
    void ShowZnpc(SpArr& sparr, Img& img, Sysinfo& info);
};

class GPUpgrade {
public:
    void ShowUpgrade(SpArr& sparr, Img& img, Sysinfo& info);
};

class GPGetplayer {
public:
    void ShowGetplayerstage(SpArr& sparr, Img& img, Sysinfo& info);
};

class GPMobInfo {
public:
    void ShowMobInfo(SpArr& sparr, Img& img, Sysinfo& info);
};

class GPBagUp {
public:
    void showGPBagUp(SpArr& sparr, Img& img, Sysinfo& info);
};

// The bag screen opened by a shop keeper, the forge or the rune master:
// `panel` "shopstage" (with `shop` 0 items, 1 equipment), "composestage" or
// "fuwenupstage".
class GPTownBag {
public:
    void ShowGPBag(SpArr& sparr, Img& img, Sysinfo& info, const std::string& panel, int shop = 0);
};
