#pragma once
// The intro story: six pages before the first new game, ending in the party builder.
#include "registry/registry.h"

class SysStory {
public:
    static constexpr int pages = 6;
    // Shows page 0; the input lock stays set until level entry.
    void ShowStory(SpArr& sparr, Sysinfo& info, Img& img);
    int page() const { return page_; }

private:
    void next(SpArr& sparr, Sysinfo& info, Img& img);
    void showpage(Img& img, Sysinfo& info);
    int page_ = 0;
};
