#pragma once
// The play screen's controller. For now it carries the rolling HUD counters
// that the screens read; the HUD loop and touch routing build on it.
class GP {
public:
    long nowgold = 0;
    long nowfood = 0;
    long nowhor = 0;
    long nowhp = 0;
    long nowmp = 0;
};
