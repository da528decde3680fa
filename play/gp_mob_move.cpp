#include "play/gp_mob_move.h"

#include "platform/engine.h"
#include "play/gp.h"

void GPMobMove::mobmove(SpArr&, Img&, Sysinfo& info, int frames) {
    // Until the monsters act, the phase only releases the lock.
    if (!info.root) return;
    auto count = std::make_shared<int>(0);
    Sysinfo* sys = &info;
    auto id = std::make_shared<plat::ListenerId>(0);
    *id = info.root->frames().add([sys, count, frames, id] {
        if (++*count <= frames) return;
        sys->root->frames().remove(*id);
        if (sys->gp) sys->gp->GPdeal.moveboolean = false;
    });
    wait_ = *id;
}
