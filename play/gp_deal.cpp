// The leading hero's turn: steps, walks, bumps, the hand-over to the
// monsters' phase and the lead swap.
#include "play/gp_deal.h"

#include <cstdlib>
#include <memory>

#include "online/gp_talk.h"
#include "platform/engine.h"
#include "play/gp_mob_move.h"
#include "play/play_hooks.h"
#include "play/turn_view.h"
#include "screens/combat_fx.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "state/consumables.h"
#include "state/sys_build_data.h"

using namespace kvr::turn;

namespace {

// Null when there is no SysBuild; the callers test for it, so a turn can run without markers.
SysBuild2* sysb(Sysinfo& info) { return info.sysBuild ? &info.sysBuild->sysb : nullptr; }

// Null when the lead slot is outside 0 to 2 or its layer is missing. The callers then skip the
// glide and finish the step at once.
plat::ContainerPtr leadcard(SpArr& sparr, Sysinfo& info) {
    const int l = leadslot(info);
    return (l >= 0 && l < 3) ? sparr.get("Playhero" + std::to_string(l)) : nullptr;
}

void hidemarkers(SpArr& sparr, Img& img, Sysinfo& info) {
    if (SysBuild2* b = sysb(info)) b->showMoveOrAtk(sparr, img, info, true);
}

void showmarkers(SpArr& sparr, Img& img, Sysinfo& info) {
    if (SysBuild2* b = sysb(info)) b->showMoveOrAtk(sparr, img, info);
}

// Takes a positive cost and passes it as a change: a walk of 3 is handed over as -3. sysBuildData
// must be set.
void spendfood(SpArr& sparr, Img& img, Sysinfo& info, int cost) {
    kvr::costfood(*info.sysBuildData, kvr::play::playHooks(sparr, img, info), -cost,
                  "Playhero" + std::to_string(leadslot(info)), true);
}

// Counts steps along the grid with no diagonals: from cell 0 at (0, 0) to cell 14 at (2, 2) is 4.
int distance(CellPos a, CellPos b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

} // namespace

// Turns a chosen cell into an action by what lies there, whether it is adjacent and whether the
// gesture was a drag. A leader at 0 HP is refused first. Cells farther away are walked to only by
// dragging, so a tap there starts no long walk.
void GPDeal::moving(SpArr& sparr, Img& img, Sysinfo& info, int cell, bool drag) {
    if (!info.sysBuildData || cell < 0 || cell > 35) return;
    SysBuildData& data = *info.sysBuildData;
    FloorMap& map = data.mapinfo;
    HeroView* lead = leadview(info);
    if (!lead || num(lead->herostats.curhp) <= 0) {
        toast(sparr, img, info, "rtext025");
        return;
    }
    const CellPos here = map.partycell;
    const CellPos there = CellPos::ofIndex(cell);
    if (here == there) return; // the hero's own cell is the chat, never a move
    const int index = thingon(map, cell);
    const bool adjacent = SysEffect::canatk({here.x, here.y}, {there.x, there.y}, 0);

    // On stage 0 whatever stands on a cell is met from any distance, with no step and no food
    // spent here.
    if (curstage(info) == 0) {
        if (index != -1) {
            meetnpc(sparr, img, info, index);
        } else if (adjacent) {
            move(sparr, img, info, cell, 1);
        } else if (drag) {
            getmoballdead(sparr, img, info, cell, -1);
        }
        return;
    }

    if (index == -1) {
        if (adjacent) move(sparr, img, info, cell, 1);
        else if (drag) getmoballdead(sparr, img, info, cell, -1);
        return;
    }
    const MapEntity& e = map.entities[static_cast<std::size_t>(index)];
    const std::string name = e.entityname;
    const int code = blockcode(name);
    if (adjacent) {
        // Things the hero can stand on: the step comes first, so partycell is already the new cell
        // when meetnpc runs. Chests and code 131 qualify only once opened; until then the branches
        // below bump into them.
        if (ispickup(name) || ((ischest(name) || code == 131) && opened(e))) {
            move(sparr, img, info, cell, 1);
            meetnpc(sparr, img, info, index);
        } else if (ischest(name)) {
            move2(sparr, img, info, cell, index, 2);
        } else if (code == 131) {
            move2(sparr, img, info, cell, index, 1);
        } else if (code == 100 || isobstacle(name)) {
            // Met from where the hero stands: this branch spends no food, takes no lock and does
            // not call moveend.
            meetnpc(sparr, img, info, index);
        } else {
            move2(sparr, img, info, cell, index, 0);
        }
        return;
    }
    // Out of reach. The order matters: codes 101 and 100 are answered before the test for a
    // monster, and only what remains can start a walk, and then only by dragging.
    if (code == 101) {
        toast(sparr, img, info, "rtext088");
    } else if (code == 100) {
        meetnpc(sparr, img, info, index);
    } else if (e.ismob()) {
        toast(sparr, img, info, "rtext174");
    } else if (drag) {
        getmoballdead(sparr, img, info, cell, index);
    }
}

// The long walk, allowed only when no monster lives on the floor. An index of -1 means an empty
// cell and also selects the wording of the refusal. sysBuildData must be set.
void GPDeal::getmoballdead(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index) {
    FloorMap& map = info.sysBuildData->mapinfo;
    if (anymoblives(map)) {
        toast(sparr, img, info, index == -1 ? "rtext173" : "rtext175");
        return;
    }
    // The walk is one glide but costs food for each grid step, so cell 0 to cell 14 costs 4. No
    // path is searched, and things in between do not matter.
    const int cost = distance(map.partycell, CellPos::ofIndex(cell));
    if (index == -1) {
        move(sparr, img, info, cell, cost);
        return;
    }
    const MapEntity& e = map.entities[static_cast<std::size_t>(index)];
    const bool box = ischest(e.entityname) || blockcode(e.entityname) == 131;
    if (ispickup(e.entityname)) {
        move(sparr, img, info, cell, cost);
        meetnpc(sparr, img, info, index);
    } else if (box && opened(e)) {
        // An opened box is met before the walk, unlike a pickup, which is met after partycell has
        // changed.
        meetnpc(sparr, img, info, index);
        move(sparr, img, info, cell, cost);
    } else if (box) {
        toast(sparr, img, info, "rtext160");
    }
    // A locked chest or an obstacle: nothing, no message.
}

// The lock, the food and the new partycell are settled before the card starts to glide, so the
// data is ahead of the picture. moveend finishes the turn later.
void GPDeal::move(SpArr& sparr, Img& img, Sysinfo& info, int cell, int cost) {
    SysBuildData& data = *info.sysBuildData;
    const CellPos there = CellPos::ofIndex(cell);
    moveboolean = true;
    // On stage 0 the step is also queued in gpTalk's movearr, as the x and y of the target cell.
    if (curstage(info) == 0 && info.gpTalk)
        info.gpTalk->movearr.push_back(TalkRequest{3, "m", {plat::Value(there.x), plat::Value(there.y)}});
    hidemarkers(sparr, img, info);
    sound(info, "res/sound/walk2.mp3");
    spendfood(sparr, img, info, cost);
    // Stored now and not on arrival, so whatever runs during the glide, such as a meetnpc called
    // right after move, sees the hero on the new cell.
    data.mapinfo.partycell = there;

    plat::ContainerPtr card = leadcard(sparr, info);
    if (!card || !info.root) {
        moveend(sparr, img, info);
        return;
    }
    const plat::Point to = tileat(img, cell);
    // Both are shared because they must outlive this call and be seen by both callbacks. `handed`
    // lets whichever comes first end the turn and keeps the monsters from getting two phases for
    // one step.
    auto updates = std::make_shared<int>(0);
    auto handed = std::make_shared<bool>(false);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    auto handover = [this, sp, im, in, handed] {
        if (*handed) return;
        *handed = true;
        moveend(*sp, *im, *in);
    };
    // The hand-over comes at the tenth update, before the glide ends, so play feels quicker. At a
    // low frame rate there may be only 6 updates in 0.3 s, and then completion does it.
    glide(info, card, 0.3, "easeOut", to)
        .onUpdate([updates, handover] {
            if (++*updates == 10) handover();
        })
        .onComplete(handover);
}

// Ends a step or a bump. On floors other than stage 0 the monsters act next and the lock stays on
// here; otherwise input opens at once. The markers return after 0.2 s in both cases.
void GPDeal::moveend(SpArr& sparr, Img& img, Sysinfo& info) {
    if (curstage(info) != 0 && info.gpMobMove) {
        info.gpMobMove->mobmove(sparr, img, info, 10);
    } else {
        moveboolean = false;
    }
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    after(sparr, info, 0.2, [sp, im, in] { showmarkers(*sp, *im, *in); });
}

// A bump: the card lunges at the thing and comes back, and partycell does not change. It costs 1
// food and a turn, like a step. `kind` picks only the sounds and effects; meetnpc does the real
// work.
void GPDeal::move2(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index, int kind) {
    SysBuildData& data = *info.sysBuildData;
    moveboolean = true;
    hidemarkers(sparr, img, info);
    sound(info, "res/sound/walk2.mp3");
    spendfood(sparr, img, info, 1);

    plat::ContainerPtr card = leadcard(sparr, info);
    if (!card || !info.root) {
        meetnpc(sparr, img, info, index);
        moveend(sparr, img, info);
        return;
    }
    const CellPos here = data.mapinfo.partycell;
    const CellPos there = CellPos::ofIndex(cell);
    const plat::Point home = tileat(img, here.index());
    const plat::Point target = tileat(img, cell);
    // 29 is half a cell in unscaled units, as the effect below also uses it to get from a cell's
    // corner to its middle.
    const double half = 29 * info.t;
    auto sign = [](int d) { return d > 0 ? 1.0 : d < 0 ? -1.0 : 0.0; };
    // Pulls the goal back by half a cell on the axis of the bump: moving right with t = 1, a
    // target x of 116 becomes 87, so the card stops short of the thing.
    const plat::Point lunge{target.x - sign(there.x - here.x) * half, target.y - sign(there.y - here.y) * half};

    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // The callback keeps no ownership of the card. If the layer is gone when the lunge ends, the
    // turn still closes through moveend.
    std::weak_ptr<plat::Container> weak = card;
    glide(info, card, 0.2, "easeInBack", lunge).onComplete([this, sp, im, in, weak, index, kind, cell, home] {
        Sysinfo& info = *in;
        const plat::Point corner = tileat(*im, cell);
        const double t = info.t;
        if (kind == 1 || kind == 2) sound(info, "res/sound/dead0.mp3");
        if (kind == 1) kvr::fight::fragments(*sp, *im, info, corner, {"image146", "image147", "image148", "image149"});
        if ((kind == 1 || kind == 2) && info.systexiao) {
            TexiaoArgs b;
            b.Rtexture = "image076";
            b.Rnum = 20;
            b.Rtime = 40;
            b.Ntime = 6;
            b.Rx = corner.x / t + 29;
            b.Ry = corner.y / t + 29;
            b.Sp = 1.2;
            b.Rp = 0.8;
            b.sp = "Thingstage";
            b.Bmode = "add";
            info.systexiao->texiao(*im, info, *sp, b);
        }
        // Meeting happens at the far end of the lunge, while moveend waits for the card to be
        // home, so the monsters act after the thing has answered.
        meetnpc(*sp, *im, info, index);
        plat::ContainerPtr card = weak.lock();
        if (!card || !info.root) {
            moveend(*sp, *im, info);
            return;
        }
        glide(info, card, 0.2, "easeOut", home).onComplete([this, sp, im, in] { moveend(*sp, *im, *in); });
    });
}

// Swaps the leader with reserve 0 or 1. It spends no food and starts no monsters' phase, so
// changing costs no turn.
void GPDeal::changehero(SpArr& sparr, Img& img, Sysinfo& info, int r) {
    if (!info.sysBuildData || (r != 0 && r != 1)) return;
    SysBuildData& data = *info.sysBuildData;
    auto& order = data.allinfo.globalinfo.partyorder;
    // Place 0 of the order is the leader, so r is shifted by one: with order {0, 2, 1} and r = 1,
    // hero 1 comes in and the order ends as {1, 2, 0}.
    const int incoming = order[static_cast<std::size_t>(r + 1)];
    const int outgoing = order[0];
    if (incoming < 0 || incoming > 2 || !data.playarr[incoming]) return; // an empty reserve place
    moveboolean = true;
    sound(info, "res/sound/atk8.mp3");
    if (SysBuild2* b = sysb(info)) b->setfast(sparr, img, info, incoming);

    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // The order changes only here, after the glide, so until then the old leader still counts as
    // leading. Markers are drawn after the swap because they must fit the new leader, and the lock
    // goes last.
    auto finish = [this, sp, im, in, r] {
        auto& order = in->sysBuildData->allinfo.globalinfo.partyorder;
        std::swap(order[0], order[static_cast<std::size_t>(r + 1)]);
        if (SysBuild2* b = sysb(*in)) b->setherohpmp(*im, *in);
        showmarkers(*sp, *im, *in);
        moveboolean = false;
    };
    plat::ContainerPtr lead = sparr.get("Playhero" + std::to_string(outgoing));
    plat::ContainerPtr reserve = sparr.get("Playhero" + std::to_string(incoming));
    if (!lead || !reserve || !info.root) {
        finish();
        return;
    }
    const plat::Point a{lead->x, lead->y}, b{reserve->x, reserve->y};
    // Only one of the two glides carries finish; on both it would swap twice and undo itself.
    glide(info, lead, 0.3, "easeOut", b).onComplete(finish);
    glide(info, reserve, 0.3, "easeOut", a);
}
