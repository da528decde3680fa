#pragma once
// The play screen's controller: the HUD loop (rolling counters, the three HUD
// buttons) and the forwarding of touches on the world to the touch routing.
#include <optional>

#include "platform/display.h"
#include "play/gp_deal.h"
#include "play/gp_ontouch.h"
#include "registry/registry.h"
#include "state/consumables.h"
#include "town/gp_neigou.h"

// Its rolling HUD counters (nowgold, nowfood, nowhor, nowhp, nowmp) are the
// registry's HudCounters, so that the dialogs that change a stock can preset them.
class GP : public kvr::HudCounters {
public:
    // Starts the HUD loop, the HUD buttons and the touch forwarding.
    void GamePlay(SpArr& sparr, Img& img, Sysinfo& info);
    // Whether the loop runs (from GamePlay until GPBoolean stops it).
    bool running() const { return loop_ != 0; }

    // One frame of the loop: the get-gold button's look, then the counters.
    void leavegame(SpArr& sparr, Img& img, Sysinfo& info);
    // A touch event on "stage".
    void mapstageontouch(SpArr& sparr, Img& img, Sysinfo& info, plat::TouchEvent& ev);

    // The last touch handed to the touch routing: its phase, where it is and where it began.
    struct Forwarded {
        plat::TouchPhase phase;
        plat::Point at, start;
    };
    const std::optional<Forwarded>& lastForwarded() const { return forwarded_; }

    // The web build's get-gold notice.
    void webgold(SpArr& sparr, Img& img, Sysinfo& info);

    GPNeiGou GPneigou; // offers screen, reward box, gift code
    GPOntouch GPontouch;
    GPDeal GPdeal;
    // Asks the HUD loop to stop at its next frame.
    bool GPBoolean = false;

    // What the state code shows through the real screens (set up with the world).
    kvr::PlayHooks hooks;
    // A level entry is under way (from Startgame until it releases the lock).
    bool entering = false;

private:
    void stop(SpArr& sparr, Img& img);
    void pressBag(SpArr& sparr, Img& img, Sysinfo& info);
    void pressSetting(SpArr& sparr, Img& img, Sysinfo& info);
    void pressGetgold(SpArr& sparr, Img& img, Sysinfo& info);

    plat::ListenerId loop_ = 0;
    plat::ListenerId touch_ = 0;
    plat::Point start_{};
    std::optional<Forwarded> forwarded_;
};
