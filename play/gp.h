#pragma once
// The play screen's controller: the HUD loop (rolling counters, the three HUD
// buttons) and the forwarding of touches on the world to the touch routing.
#include "play/gp_deal.h"
#include "play/gp_ontouch.h"
#include "shell/registry.h"

class GP {
public:
    // Starts the HUD loop, the HUD buttons and the touch forwarding.
    void GamePlay(SpArr& sparr, Img& img, Sysinfo& info);

    GPOntouch GPontouch;
    GPDeal GPdeal;
    // Asks the HUD loop to stop at its next frame.
    bool GPBoolean = false;

    // The rolling HUD counters.
    long nowgold = 0;
    long nowfood = 0;
    long nowhor = 0;
    long nowhp = 0;
    long nowmp = 0;
};
