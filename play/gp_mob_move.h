#pragma once
// The monsters' phase after every hero action on a stage or endless floor, and
// the monsters' blows on the party.
#include <string>

#include "platform/display.h"
#include "registry/registry.h"

class GPMobMove {
public:
    // Waits `frames` display frames, then (on the frames + 1-th) runs the phase.
    void mobmove(SpArr& sparr, Img& img, Sysinfo& info, int frames = 25);
    // The phase, in one frame: clears the input lock, then every living monster
    // acts once in list order (support skill, blow or one step), rooting and
    // poison included.
    void deal(SpArr& sparr, Img& img, Sysinfo& info);
    // One step of monster `index` toward the party.
    void move(SpArr& sparr, Img& img, Sysinfo& info, int index);
    // Adds `amount` to one stat of every living monster: "image051" mobhp,
    // "image007" mobatk, "image020" mobresist. `index` is the skill's user.
    void alladd(SpArr& sparr, Img& img, Sysinfo& info, int index, long amount, const std::string& icon);

    // Blows of monster `index` on party slot `slot` (-1: the leading hero); the
    // damage number waits `delay` frames after the blow lands.
    void physicalatk(SpArr& sparr, Img& img, Sysinfo& info, int index, int delay, int slot = -1);
    void magicatk(SpArr& sparr, Img& img, Sysinfo& info, int index, int delay, int slot = -1);
    // Every living hero, slots 0 to 2: bolts from a magic monster, shots from a ranged one.
    void allhit(SpArr& sparr, Img& img, Sysinfo& info, int index);

    // Whether a wait for the phase is pending.
    bool waiting() const { return wait_ != 0; }

    // Delay of the next attacker's damage number, and of the next support skill's pop-ups.
    int waittime = 0;
    int skillwaittime = 0;

private:
    struct Blow {
        int index = 0;
        int slot = 0;
        long damage = 0;
        bool blocked = false;
        bool critical = false;
        int delay = 0;
    };
    void supportskill(SpArr& sparr, Img& img, Sysinfo& info, int index, long amount, const std::string& icon,
                      const std::string& soundPath, const std::string& picture, bool three);
    void partystates(SpArr& sparr, Img& img, Sysinfo& info, int index, long resist);
    void mobphysicaleffect(SpArr& sparr, Img& img, Sysinfo& info, const Blow& blow, int mobclass);
    void mobmagiceffect(SpArr& sparr, Img& img, Sysinfo& info, const Blow& blow);
    void impact(SpArr& sparr, Img& img, Sysinfo& info, const Blow& blow, const std::string& soundPath);
    void geteffect(SpArr& sparr, Img& img, Sysinfo& info, const std::string& icon, int index, int slot, long amount);

    plat::ListenerId wait_ = 0;
};
