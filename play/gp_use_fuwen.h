#pragma once
// The leading hero's rune casts.
#include "shell/registry.h"
#include "state/records.h"

class GPUseFuwen {
public:
    void usefuwen(SpArr& sparr, Img& img, Sysinfo& info, const RuneItem& rune);
};
