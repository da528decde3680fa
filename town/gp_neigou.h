#pragma once
// The offers screen (the iOS build's way to a rewarded video) and the
// per-frame hand-over of a finished ad to the reward box.
#include <memory>

#include "platform/display.h"
#include "registry/registry.h"
#include "town/gp_box.h"
#include "town/gp_key.h"

class GPNeiGou {
public:
    GPNeiGou() { showkey.box = &showbox; }
    ~GPNeiGou();
    GPNeiGou(const GPNeiGou&) = delete;
    GPNeiGou& operator=(const GPNeiGou&) = delete;
    void showneigou(SpArr& sparr, Sysinfo& info, Img& img);
    // Every frame while the play screen shows: a finished ad opens the box.
    void neigouwait(SpArr& sparr, Sysinfo& info, Img& img);

    GPBOX showbox;
    GPKey showkey;
    int neigounum = 0; // the selected tile; 0 is the ad offer

private:
    void detach(SpArr& sparr, Img& img);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    plat::ListenerId touch_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
