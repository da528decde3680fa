// The monsters' phase: the wait, the order, each monster's choice, rooting,
// the poison tick and the greedy step.
#include "play/gp_mob_move.h"

#include <cmath>
#include <memory>

#include "platform/engine.h"
#include "platform/tween.h"
#include "play/gp.h"
#include "play/gp_atk.h"
#include "registry/controls.h"
#include "screens/combat_fx.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

using namespace kvr::fight;

namespace {

// Labels are found by a built name: index 3 with the suffix "atk" writes to "mob3atk".
void writeLabel(Img& img, Sysinfo& info, int index, const char* suffix, const ScrambledNumber& value) {
    SysFigure::point(value, img, info, "mob" + std::to_string(index) + suffix, {}, 2, "c");
}

} // namespace

// Starting a new wait drops the pending one, so two quick calls run the phase once, counted from
// the second. Without a root no wait starts and the phase does not run.
void GPMobMove::mobmove(SpArr& sparr, Img& img, Sysinfo& info, int frames) {
    if (!info.root) return;
    plat::FrameDispatcher& dispatcher = info.root->frames();
    if (wait_ != 0) dispatcher.remove(wait_); // only one wait at a time
    auto count = std::make_shared<int>(0);
    // The listener needs its own id to remove itself, but add returns that id only after the
    // listener is built; the shared cell bridges the gap.
    auto id = std::make_shared<plat::ListenerId>(0);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    *id = dispatcher.add([this, sp, im, in, count, frames, id, &dispatcher] {
        // With 25 frames, calls 1 to 25 return here and the 26th goes on; with 0 the first call
        // does.
        if (++*count <= frames) return;
        dispatcher.remove(*id);
        // The wait is cleared before the phase runs, so waiting() is already false inside deal.
        // The comparison protects the id of a newer wait.
        if (wait_ == *id) wait_ = 0;
        deal(*sp, *im, *in);
    });
    wait_ = *id;
}

void GPMobMove::deal(SpArr& sparr, Img& img, Sysinfo& info) {
    // The defeat panel keeps the lock it set (a wipe by the action's food cost).
    if (!kvr::ui::showing(sparr, "winfailstage")) kvr::ui::setLock(info, false);
    // Both delays start over with each phase. Attackers use waittime and then add 10, so their
    // numbers wait 0, 10, 20 frames; supportskill adds 20 first, so its pop-ups wait 20, then 40.
    waittime = 0;
    skillwaittime = 0;
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;

    for (std::size_t k = 0; k < data.mapinfo.entities.size(); ++k) {
        const int i = static_cast<int>(k);
        // A monster killed earlier in this phase has become its drop.
        if (!living(data.mapinfo.entities[k])) continue;
        const std::string layer = mobLayer(i);

        bool rooted = false;
        {
            MapEntity& m = data.mapinfo.entities[k];
            if (m.mobstatus.mobrooted > 0) {
                risingIcon(sparr, img, info, "image151", layer);
                // The count drops once a phase, whatever the monster then does, so a value of 2
                // holds it for two phases. Rooting stops only the step: skills and blows below
                // still happen.
                --m.mobstatus.mobrooted;
                rooted = true;
            }
        }

        bool wantsStep = false;
        {
            const MapEntity& m = data.mapinfo.entities[k];
            const MobStats& st = m.mobstats;
            const CellPos party = data.mapinfo.partycell;
            // The first match wins, so the order of the branches is the monster's priority: heal,
            // attack, resistance, blow on all heroes, single blow, step. A monster with mobhealall
            // above 0 therefore takes neither a blow nor a step.
            if (num(st.mobhealall) > 0) {
                supportskill(sparr, img, info, i, num(st.mobhealall), "image051", "res/sound/rehp.mp3", "image134",
                             true);
            } else if (num(st.mobatkall) > 0) {
                supportskill(sparr, img, info, i, num(st.mobatkall), "image007", "res/sound/get.mp3", "image136",
                             false);
            } else if (num(st.mobresistall) > 0) {
                supportskill(sparr, img, info, i, num(st.mobresistall), "image020", "res/sound/get.mp3", "image139",
                             true);
            } else if (num(st.mobhitall) > 0) {
                allhit(sparr, img, info, i);
                waittime += 10;
            } else if (m.mobclass == 2) {
                // Class 2 shoots without a range test, so it does not reach the step branch;
                // classes 0 and 1 must pass canatk first.
                physicalatk(sparr, img, info, i, waittime);
                waittime += 10;
            } else if ((m.mobclass == 0 || m.mobclass == 1) &&
                       SysEffect::canatk({party.x, party.y}, {m.entitycell.x, m.entitycell.y}, m.mobclass)) {
                if (m.mobclass == 0) {
                    // The lunge draws over the hero cards.
                    if (plat::Container* people = sparr["Poeplestage"])
                        if (auto mobs = sparr.get("Mobstage")) people->addChild(mobs);
                    physicalatk(sparr, img, info, i, waittime);
                } else {
                    magicatk(sparr, img, info, i, waittime);
                }
                waittime += 10;
            } else {
                wantsStep = true;
            }
        }
        if (wantsStep && !rooted) move(sparr, img, info, i);

        // Poison, after the monster's own action.
        MapEntity& m = data.mapinfo.entities[k];
        // The living test is repeated because the monster's own action lies between this and the
        // first one.
        if (!living(m) || m.mobstatus.mobpoisoned <= 0) continue;
        const N damage = std::max<N>(m.mobstatus.mobpoisoned, 1);
        const N hp = num(m.mobstats.mobhp) - damage;
        // The stored value stops at 0, while mobdatachange is given the unclamped one: 3 hit
        // points and poison 5 store 0, pass -2 and show -5.
        m.mobstats.mobhp = enc(std::max<N>(hp, 0));
        if (info.sysEffect)
            info.sysEffect->peffect(sparr, info, img, {"image030", -static_cast<double>(damage)}, layer);
        if (info.gpAtk) info.gpAtk->mobdatachange(sparr, img, info, static_cast<long>(hp), i);
    }
}

void GPMobMove::supportskill(SpArr& sparr, Img& img, Sysinfo& info, int index, long amount, const std::string& icon,
                             const std::string& soundPath, const std::string& picture, bool three) {
    // The increase must come before alladd, which reads the value as the delay of its pop-ups.
    skillwaittime += 20;
    sound(info, soundPath);
    if (info.sysEffect) {
        struct Spot {
            double x, y, size, rise;
        };
        const Spot spots[3] = {{0, 6, 0.5, 0.5}, {2, -8, 1, 0.7}, {30, 2, 0.5, 0.5}};
        // With three set, all the spots are used; otherwise only the middle one, index 1, the
        // largest.
        for (int s = three ? 0 : 1; s < (three ? 3 : 2); ++s) {
            HitImageArgs a;
            a.showx = spots[s].x;
            a.showy = spots[s].y;
            a.orgsize = spots[s].size;
            a.showt = 60;
            a.loset = 0;
            a.scr = 0.01;
            a.fly = -spots[s].rise;
            a.sp = mobLayer(index);
            info.sysEffect->hitImage(sparr, info, picture, a, &img);
        }
    }
    alladd(sparr, img, info, index, amount, icon);
}

// The icon doubles as the choice of stat, and an unknown one changes and shows nothing. The
// skill's user is included. The change is immediate, so an attack bonus from an early monster
// already counts in the blows of later ones in the same phase.
void GPMobMove::alladd(SpArr& sparr, Img& img, Sysinfo& info, int, long amount, const std::string& icon) {
    if (!info.sysBuildData) return;
    auto& entities = info.sysBuildData->mapinfo.entities;
    for (std::size_t k = 0; k < entities.size(); ++k) {
        MapEntity& m = entities[k];
        // A monster at 0 HP is dead even while its kill is still being shown.
        if (!living(m)) continue;
        const int i = static_cast<int>(k);
        if (icon == "image051") {
            m.mobstats.mobhp = SysFigure::ChangeNum(m.mobstats.mobhp, amount);
            writeLabel(img, info, i, "hp", m.mobstats.mobhp);
        } else if (icon == "image007") {
            m.mobstats.mobatk = SysFigure::ChangeNum(m.mobstats.mobatk, amount);
            writeLabel(img, info, i, "atk", m.mobstats.mobatk);
        } else if (icon == "image020") {
            m.mobstats.mobresist = SysFigure::ChangeNum(m.mobstats.mobresist, amount);
        } else {
            continue;
        }
        if (info.sysEffect)
            info.sysEffect->peffect(sparr, info, img, {icon, static_cast<double>(amount)}, mobLayer(i), skillwaittime);
    }
}

// Looks one cell ahead without path finding: of the free neighbours it takes the one nearest the
// party in a straight line, even if that is farther away than where it stands.
void GPMobMove::move(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    sound(info, "res/sound/walk2.mp3");
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    auto& entities = data.mapinfo.entities;
    if (index < 0 || index >= static_cast<int>(entities.size())) return;
    const CellPos at = entities[static_cast<std::size_t>(index)].entitycell;
    const CellPos party = data.mapinfo.partycell;

    CellPos candidates[4];
    int count = 0;
    // The grid is 6 by 6, so coordinates run from 0 to 5 and an edge cell has fewer candidates.
    if (at.y > 0) candidates[count++] = {at.x, at.y - 1};
    if (at.y < 5) candidates[count++] = {at.x, at.y + 1};
    if (at.x > 0) candidates[count++] = {at.x - 1, at.y};
    if (at.x < 5) candidates[count++] = {at.x + 1, at.y};

    // Anything not empty blocks a cell, a drop as well as a monster.
    auto taken = [&](CellPos c) {
        for (const MapEntity& e : entities)
            if (!e.empty() && e.entitycell == c) return true;
        return false;
    };
    int best = -1;
    double bestDistance = 0;
    for (int c = 0; c < count; ++c) {
        if (taken(candidates[c])) continue;
        const double d = std::hypot(candidates[c].x - party.x, candidates[c].y - party.y);
        // The strict comparison lets the earlier candidate win a tie. From (2, 2) toward (4, 4),
        // both (2, 3) and (3, 2) are at the same distance, and (2, 3) is chosen because it was
        // listed first.
        if (best < 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    // A monster with no free neighbour stops here, before regeneration, which is therefore earned
    // only by a step.
    if (best < 0) return;

    MapEntity& m = entities[static_cast<std::size_t>(index)];
    const std::string layer = mobLayer(index);
    const N regen = num(m.mobstats.mobregen);
    if (regen > 0) {
        sound(info, "res/sound/rehp.mp3");
        m.mobstats.mobhp = SysFigure::ChangeNum(m.mobstats.mobhp, regen);
        if (info.sysEffect) {
            HitImageArgs a;
            a.showx = 2;
            a.showy = -8;
            a.showt = 60;
            a.loset = 0;
            a.scr = 0.02;
            a.sp = layer;
            info.sysEffect->hitImage(sparr, info, "image133", a, &img);
            info.sysEffect->peffect(sparr, info, img, {"image051", static_cast<double>(regen)}, layer);
        }
        writeLabel(img, info, index, "hp", m.mobstats.mobhp);
    }
    // The cell changes before the markers are redrawn and the layer slides, so monsters later in
    // the phase see the new position at once; the tween is only display.
    m.entitycell = candidates[best];
    if (info.sysBuild) info.sysBuild->sysb.showMoveOrAtk(sparr, img, info);
    plat::ContainerPtr mob = sparr.get(layer);
    if (mob && info.root) {
        const plat::Point to = cellOn(sparr, img, info, m.entitycell, "Mobstage");
        info.root->juggler().tween(mob, 0.3, "easeOut")->to(plat::TweenProp::X, to.x).to(plat::TweenProp::Y, to.y);
    }
}
