#pragma once
// The leading hero's rune casts.
#include <cstdint>
#include <vector>

#include "registry/registry.h"
#include "state/records.h"

class GPUseFuwen {
public:
    // Casts the leader's rune: MP and one food, the kind's effect, then the
    // monsters' phase on the 26th frame. The caller refuses the town and a
    // silenced party.
    void usefuwen(SpArr& sparr, Img& img, Sysinfo& info, const RuneItem& rune);

    // One rune hit on entities[index]: HP stored at once, the number and the
    // kill handling on the first frame past `delay`. Delay 0 is the strike's:
    // a magic-class monster takes 30 %, with the slash and its sound.
    void hit(SpArr& sparr, Img& img, Sysinfo& info, int index, std::int64_t damage, int delay = 0);
    // Targets by entity index: mode 0 one random living monster (empty when
    // none), mode 1 the living ones on the eight cells around the party,
    // mode 3 every living one; lists in index order.
    std::vector<int> rndmob(Sysinfo& info, int mode = 0);
    // The blade whirl of party slot `slot`.
    void fuwen0(SpArr& sparr, Img& img, Sysinfo& info, int slot, std::int64_t power);

    // MP of a cast and the rune's power, by kind and level.
    static std::int64_t cost(const RuneItem& rune);
    static std::int64_t power(const RuneItem& rune);

private:
    void heal(SpArr& sparr, Img& img, Sysinfo& info, int slot, std::int64_t power);
    void partyheal(SpArr& sparr, Img& img, Sysinfo& info, std::int64_t power);
    void shatter(SpArr& sparr, Img& img, Sysinfo& info, std::int64_t power);
    void cleanse(SpArr& sparr, Img& img, Sysinfo& info, int slot, std::int64_t power);
    void ward(SpArr& sparr, Img& img, Sysinfo& info, int kind, std::int64_t power);
    void spin(SpArr& sparr, Img& img, Sysinfo& info, int slot);
};
