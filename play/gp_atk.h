#pragma once
// The hero's attack on a monster, and the kill rewards and drops.
#include <string>

#include "registry/registry.h"

class GPAtk {
public:
    // An attack on grid cell `cell` (x + 6 * y) that shows the attack marker.
    void atk(SpArr& sparr, Img& img, Sysinfo& info, int cell);
    // The leading hero's blow on entities[index] standing on `cell`.
    void physicalatk(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index);
    void magicatk(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index);
    // An HP or MP steal flying from the cell to the leader's card; its pop-up waits `delay` frames.
    void geteffect(SpArr& sparr, Img& img, Sysinfo& info, const std::string& icon, int cell, long amount,
                   int delay = 0);
    // After a monster's mobhp was stored as `newhp`: its numbers, or the kill.
    void mobdatachange(SpArr& sparr, Img& img, Sysinfo& info, long newhp, int index);

private:
    struct Strike {
        int cell = 0;
        int index = 0;
        long shown = 0; // the number on the pop-up
        long newhp = 0; // what mobdatachange is handed
        long extradmg = 0;
        bool blocked = false;
        bool critical = false;
    };
    // Shows a physical blow (lunge or projectile) and hands over to the monsters.
    void strikeeffect(SpArr& sparr, Img& img, Sysinfo& info, const Strike& s);
    void landed(SpArr& sparr, Img& img, Sysinfo& info, const Strike& s, const std::string& soundPath);
    // The drop left by a killed monster, written into its entry.
    void drop(Sysinfo& info, int index);
    void vanish(SpArr& sparr, Img& img, Sysinfo& info, int index);
};
