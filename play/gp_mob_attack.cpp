// The monsters' blows on the party: the damage formulas, the party states a
// physical blow sets, the life drain and the animations that show them.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/tween.h"
#include "play/gp_mob_move.h"
#include "play/gp_win_fail.h"
#include "screens/combat_fx.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

using namespace kvr::fight;

namespace {

// The result points into the entity vector, so it is good only while that vector keeps its
// storage; code that runs in a later frame goes back to the index instead. An index outside the
// list gives null, and the attack methods then drop the blow.
MapEntity* mobAt(SysBuildData& data, int index) {
    auto& e = data.mapinfo.entities;
    if (index < 0 || index >= static_cast<int>(e.size())) return nullptr;
    return &e[static_cast<std::size_t>(index)];
}

// The target's resistance with the party's ward.
N resistOf(const SysBuildData& data, const HeroView& hero) {
    // The sum works three ways: it comes straight off a monster's critical, poison and state
    // rates, and a sixth of it comes off magic and sure-hit damage. With resist 10 and a ward of
    // 2, a critical rate of 25 becomes 13 and the damage drops by 2.
    return num(hero.herostats.resist) + num(data.otherinfo.partystate.resistbuff);
}

// What is left of a blow after the weapon and the damage reduction; never below 0.
N afterReduction(const SysBuildData& data, const HeroView& hero, int slot, N d) {
    // This runs after the callers have raised the blow to at least 1, so the point taken for
    // weapon type 0 can still bring a blow of 1 down to 0.
    if (weaponType(data, slot) == 0) d -= 1;
    const N reduce = num(hero.herostats.dmgreduce);
    // A reduction of zero or less is passed over, so a negative value cannot add damage.
    if (reduce > 0) d -= reduce;
    return std::max<N>(d, 0);
}

// Hit points are stored encoded, so they are read with num and written back with enc. The stored
// value stops at 0, and the defeat test runs at once, before the blow's animation has started.
void lowerHp(SpArr& sparr, Img& img, Sysinfo& info, HeroView& hero, N d) {
    const N hp = num(hero.herostats.curhp) - d;
    if (hp <= 0) {
        hero.herostats.curhp = enc(0);
        if (info.gpWinFail) info.gpWinFail->testfail(sparr, img, info);
    } else {
        hero.herostats.curhp = enc(hp);
    }
}

// The two trails are given together or not at all: mobphysicaleffect tests only trail1 and then
// builds strings from both, so a row with trail1 alone would make a string from a null pointer.
struct Missile {
    const char* picture;
    const char* trail1;
    const char* trail2;
};

// Kinds without a row of their own fall through to the plain image098 shot, so a new ranged
// monster needs an entry only for its own picture or trail.
Missile projectileOf(const std::string& kind) {
    if (kind == "mob006") return {"image110", nullptr, nullptr};
    if (kind == "mob022" || kind == "mob024") return {"image117", nullptr, nullptr};
    if (kind == "mob021") return {"image118", "image157", "image158"};
    if (kind == "mob025") return {"image119", "image157", "image158"};
    if (kind == "mob000" || kind == "mob023") return {"image128", "image129", "image130"};
    if (kind == "mob026") return {"image159", "image157", "image158"};
    return {"image098", nullptr, nullptr};
}

// The point arrives in scaled layer coordinates, while Rx and Ry are wanted without the scale,
// hence the division by info.t: at scale 2, x = 100 is passed as 50.
void trailBurst(Img& img, Sysinfo& info, SpArr& sparr, const std::string& picture, plat::Point at) {
    if (!info.systexiao) return;
    TexiaoArgs a;
    a.Rtexture = picture;
    a.Rnum = 6;
    a.Rtime = 20;
    a.Ntime = 12;
    a.Rx = at.x / info.t;
    a.Ry = at.y / info.t;
    a.Sp = 0.2;
    a.Rp = 0.4;
    a.sp = "Thingstage";
    a.Bmode = "";
    info.systexiao->texiao(img, info, sparr, a);
}

} // namespace

// Works out the whole blow first, changing hit points, drain and party states at once, and only
// then hands a Blow to mobphysicaleffect, which replays the result. A negative slot means the
// leading hero.
void GPMobMove::physicalatk(SpArr& sparr, Img& img, Sysinfo& info, int index, int delay, int slot) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    if (slot < 0) slot = leader(data);
    HeroView* hero = heroAt(data, slot);
    MapEntity* mob = mobAt(data, index);
    if (!hero || !mob) return;
    const MobStats& st = mob->mobstats;
    partystate& ps = data.otherinfo.partystate;
    const globalinfo& g = data.allinfo.globalinfo;

    const N R = resistOf(data, *hero);
    N d = num(st.mobatk);
    // Doubling for vulnerability and for a critical stack, and both come before defence: an attack
    // of 20 becomes 80, and defence 10 with a buff of 5 leaves 65.
    if (ps.vulnerable) d *= 2;
    Blow blow{index, slot, 0, false, false, delay};
    if (percent(info, num(st.mobcritrate) - R)) {
        d *= 2;
        blow.critical = true;
    }
    const N stage = num(g.curstage), floor = num(g.curfloor);
    // Block chance shrinks as the party gets further. With block rate 30 and floor 5, stage 3
    // gives 30 - 3 - 5 = 22, while stage -1 takes off only a fifth of the floor and gives 29.
    N B = stage == -1 ? num(hero->herostats.blockrate) - floor / 5 : num(hero->herostats.blockrate) - stage - floor;
    // The cap comes after the stage and floor are subtracted, so a block rate of 100 on stage 3,
    // floor 5 still ends at 80, not 72.
    B = std::min<N>(B, 80);
    const bool surehit = num(st.mobsurehit) != 0;
    // A sure hit skips the roll, so blocked keeps its false from the initialiser.
    if (!surehit) blow.blocked = percent(info, B);

    if (!blow.blocked) {
        // A sure hit also ignores defence and the defence buff; only a sixth of the resistance
        // counts. An attack of 60 against resistance 12 leaves 58 before the weapon and the
        // reduction.
        d = surehit ? d - R / 6 : d - num(hero->herostats.defence) - num(ps.defbuff);
        d = std::max<N>(d, 1);
        d = afterReduction(data, *hero, slot, d);
        lowerHp(sparr, img, info, *hero, d);
        if (num(st.mobdrain) > 0) {
            // The size of mobdrain does not matter, only that it is above 0: the monster regains a
            // tenth of the damage dealt, at least 1. A blow of 60 heals 6, and a blow reduced to 0
            // still heals 1.
            const N heal = std::max<N>(d / 10, 1);
            mob->mobstats.mobhp = SysFigure::ChangeNum(mob->mobstats.mobhp, heal);
            geteffect(sparr, img, info, "image051", index, slot, static_cast<long>(heal));
        }
        // States come after the damage, so a blow that makes the party vulnerable is not doubled
        // itself; the next physical blow is.
        partystates(sparr, img, info, index, R);
    }
    blow.damage = static_cast<long>(d);
    // Blocked blows come here too. Their damage field still holds the raw attack, but impact shows
    // the block picture and does not read it.
    mobphysicaleffect(sparr, img, info, blow, mob->mobclass);
}

// The states belong to the party, not to the hero who was struck, so the icon rises over the
// leader's card whichever slot took the blow. The caller must have checked sysBuildData and the
// index, as both are used here without a test.
void GPMobMove::partystates(SpArr& sparr, Img& img, Sysinfo& info, int index, long resist) {
    SysBuildData& data = *info.sysBuildData;
    partystate& ps = data.otherinfo.partystate;
    const MobStats& st = data.mapinfo.entities[static_cast<std::size_t>(index)].mobstats;
    SysBuild2* sysb = info.sysBuild ? &info.sysBuild->sysb : nullptr;
    // The number passed in is a position in kvr::statearr: 0 vulnerable, 1 poisoned, 2 silenced, 3
    // weakened. Its order and these calls must stay in step.
    auto shown = [&](int state, const std::string& message) {
        risingIcon(sparr, img, info, std::string(kvr::statearr[static_cast<std::size_t>(state)]),
                   heroCard(leader(data)));
        if (sysb) sysb->setstate(sparr, img, info);
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, message, "stage", "");
    };
    // The flag is tested before the roll, so a party that already has the state is not rolled for
    // again and gets no second icon or message.
    if (!ps.vulnerable && percent(info, num(st.mobvulnrate) - resist)) {
        ps.vulnerable = true;
        shown(0, "rtext116");
    }
    // Poison has no roll. Strength 8 against resistance 3 sets 5, and a second such blow sets 5
    // again rather than adding up; when resistance cancels it, the earlier value stays.
    const N poison = num(st.mobpoison) - resist;
    if (poison > 0) {
        ps.poisoned = enc(poison);
        shown(1, "rtext117");
    }
    if (!ps.silenced && percent(info, num(st.mobsilencerate) - resist)) {
        ps.silenced = true;
        // Silence also redraws the quick slots; GPOntouch reads the same flag to refuse a touch on
        // the two rune slots.
        if (sysb) sysb->setfast(sparr, img, info, -1, 0, 2);
        shown(2, "rtext115");
    }
    if (!ps.weakened && percent(info, num(st.mobweakrate) - resist)) {
        ps.weakened = true;
        shown(3, "rtext114");
    }
}

// Unlike a physical blow, a bolt cannot be blocked, ignores defence and vulnerability, and sets no
// party state. Resistance is the hero's protection: it lowers the critical chance, and a sixth of
// it comes off the damage before the weapon and the reduction count.
void GPMobMove::magicatk(SpArr& sparr, Img& img, Sysinfo& info, int index, int delay, int slot) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    if (slot < 0) slot = leader(data);
    HeroView* hero = heroAt(data, slot);
    MapEntity* mob = mobAt(data, index);
    if (!hero || !mob) return;
    const MobStats& st = mob->mobstats;

    const N R = resistOf(data, *hero);
    N d = num(st.mobatk);
    Blow blow{index, slot, 0, false, false, delay};
    if (percent(info, num(st.mobcritrate) - R)) {
        d *= 2;
        blow.critical = true;
    }
    // The doubled critical is reduced, not the base attack: 30 becomes 60, and resistance 12
    // leaves 58.
    d = std::max<N>(d - R / 6, 1);
    d = afterReduction(data, *hero, slot, d);
    lowerHp(sparr, img, info, *hero, d);
    blow.damage = static_cast<long>(d);
    mobmagiceffect(sparr, img, info, blow);
    if (num(st.mobdrain) > 0) {
        const N heal = std::max<N>(d / 10, 1);
        mob->mobstats.mobhp = SysFigure::ChangeNum(mob->mobstats.mobhp, heal);
        geteffect(sparr, img, info, "image051", index, slot, static_cast<long>(heal));
    }
}

// Each living hero gets a full attack of its own, with separate critical and block rolls. With
// shots, the slots affect one another: if the blow on slot 0 makes the party vulnerable, those on
// slots 1 and 2 are already doubled.
void GPMobMove::allhit(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    const MapEntity* mob = mobAt(data, index);
    if (!mob) return;
    const int mobclass = mob->mobclass;
    for (int slot = 0; slot < 3; ++slot) {
        const HeroView* hero = heroAt(data, slot);
        if (!hero || num(hero->herostats.curhp) <= 0) continue;
        // The delay is 0 for each slot, so the numbers are not staggered as they are between
        // separate attackers. Monsters of other classes do nothing here.
        if (mobclass == 1) magicatk(sparr, img, info, index, 0, slot);
        else if (mobclass == 2) physicalatk(sparr, img, info, index, 0, slot);
    }
}

// Runs when the lunge or shot arrives. A block is shown at once, without the delay, and leaves the
// cards alone because no hit points changed.
void GPMobMove::impact(SpArr& sparr, Img& img, Sysinfo& info, const Blow& blow, const std::string& soundPath) {
    if (blow.blocked) {
        sound(info, "res/sound/block.mp3");
        if (info.sysEffect) info.sysEffect->hit(img, sparr, info, "Playhero", blow.slot, "image101");
        return;
    }
    sound(info, soundPath);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // The hit points were lowered long before this; redrawing the cards together with the number
    // keeps the bar from falling ahead of it. The blow is captured by value, but the display maps
    // and info by pointer, so those must outlive the wait.
    after(info, blow.delay, [sp, im, in, blow] {
        if (in->sysEffect)
            in->sysEffect->hit(*im, *sp, *in, "Playhero", blow.slot, "image045", static_cast<double>(blow.damage),
                               blow.critical);
        if (in->sysBuild) in->sysBuild->sysb.sethero(*sp, *im, *in);
    });
}

// Class 0 lunges with its own layer and the other classes send a projectile; both end in impact,
// which shows the outcome.
void GPMobMove::mobphysicaleffect(SpArr& sparr, Img& img, Sysinfo& info, const Blow& blow, int mobclass) {
    SysBuildData& data = *info.sysBuildData;
    const MapEntity& mob = data.mapinfo.entities[static_cast<std::size_t>(blow.index)];
    // The name is copied because the callback runs in a later frame, when a reference into the
    // entity list might no longer hold.
    const std::string kind = mob.entityname;
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;

    if (mobclass == 0) {
        plat::ContainerPtr layer = sparr.get(mobLayer(blow.index));
        // Without a layer or a root there is nothing to animate, but the result must still reach
        // the screen, so impact is called directly.
        if (!layer || !info.root) {
            impact(sparr, img, info, blow, "res/sound/atk1.mp3");
            return;
        }
        const CellPos from = mob.entitycell, to = data.mapinfo.partycell;
        const plat::Point home = cellOn(sparr, img, info, from, "Mobstage");
        const plat::Point goal = lungeGoal(info, cellOn(sparr, img, info, to, "Mobstage"), from, to);
        auto tw = info.root->juggler().tween(layer, 0.2, "easeInBack");
        tw->to(plat::TweenProp::X, goal.x).to(plat::TweenProp::Y, goal.y);
        plat::Container* l = layer.get();
        tw->onComplete([this, sp, im, in, blow, kind, home, l] {
            if (kind == "mob009" && in->sysEffect) {
                const int lead = leader(*in->sysBuildData);
                // Ten pictures follow one another 3 frames apart, cycling through image121 to
                // image125: k = 7 waits 21 frames and shows image123.
                for (int k = 0; k < 10; ++k) {
                    HitImageArgs a;
                    a.showx = -21;
                    a.showy = -42;
                    a.hold = 3 * k;
                    a.loset = 4;
                    a.showt = 0;
                    a.aphu = 0;
                    a.sp = heroCard(lead);
                    in->sysEffect->hitImage(*sp, *in, "image12" + std::to_string(1 + k % 5), a, im);
                }
            }
            impact(*sp, *im, *in, blow, "res/sound/atk1.mp3");
            // The layer is looked up again by name, as it may have left the display during the
            // lunge; then there is nothing to send home.
            if (auto back = sp->get(l->name); back && in->root)
                in->root->juggler()
                    .tween(back, 0.2, "easeOut")
                    ->to(plat::TweenProp::X, home.x)
                    .to(plat::TweenProp::Y, home.y);
        });
        return;
    }

    // A projectile from the centre of the monster's cell to the centre of the card.
    const Missile missile = projectileOf(kind);
    const plat::Point cellCorner = cellOn(sparr, img, info, mob.entitycell, "Thingstage");
    const plat::Point cardCorner = objectOn(sparr, img, heroCard(blow.slot), "Thingstage");
    Flight f;
    f.picture = missile.picture;
    f.on = "Thingstage";
    f.from = centred(info, cellCorner);
    f.to = centred(info, cardCorner);
    f.seconds = flightSeconds(info, std::hypot(cardCorner.x - cellCorner.x, cardCorner.y - cellCorner.y));
    // The arguments are swapped and y is negated so that 0 means straight up and angles grow
    // clockwise on a screen where y runs down: a target at (0, -100) gives 0, one at (100, 0)
    // gives a quarter turn.
    f.rotation = std::atan2(f.to.x - f.from.x, -(f.to.y - f.from.y));
    if (missile.trail1) {
        const std::string t1 = missile.trail1, t2 = missile.trail2;
        f.trail = [sp, im, in, t1, t2](plat::Point centre, plat::Point) {
            trailBurst(*im, *in, *sp, t1, centre);
            trailBurst(*im, *in, *sp, t2, centre);
        };
    }
    f.landed = [this, sp, im, in, blow] { impact(*sp, *im, *in, blow, "res/sound/atk4.mp3"); };
    fly(sparr, img, info, std::move(f));
}

// Blow.blocked is not looked at, since magicatk leaves it false.
void GPMobMove::mobmagiceffect(SpArr& sparr, Img& img, Sysinfo& info, const Blow& blow) {
    SysBuildData& data = *info.sysBuildData;
    const MapEntity& mob = data.mapinfo.entities[static_cast<std::size_t>(blow.index)];
    sound(info, "res/sound/atk7.mp3");
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    const plat::Point cellCorner = cellOn(sparr, img, info, mob.entitycell, "Thingstage");
    const plat::Point cardCorner = objectOn(sparr, img, heroCard(blow.slot), "Thingstage");
    Flight f;
    const bool fire = mob.entityname == "mob029";
    f.picture = fire ? "image160" : "image094";
    f.on = "Thingstage";
    f.from = centred(info, cellCorner);
    f.to = centred(info, cardCorner);
    f.seconds = flightSeconds(info, std::hypot(cardCorner.x - cellCorner.x, cardCorner.y - cellCorner.y));
    if (fire) {
        // These bursts are placed from the picture's corner, not its centre as in the physical
        // shots; the offsets of 4 and 8 are multiplied by the scale because trailBurst divides by
        // it.
        f.trail = [sp, im, in](plat::Point, plat::Point corner) {
            const double u = in->t;
            trailBurst(*im, *in, *sp, "image157", {corner.x + 4 * u, corner.y + 4 * u});
            trailBurst(*im, *in, *sp, "image158", {corner.x + 8 * u, corner.y + 8 * u});
        };
    }
    // The cards are refreshed on landing and only the number waits for the delay, whereas impact
    // holds both back.
    f.landed = [sp, im, in, blow] {
        if (in->sysBuild) in->sysBuild->sysb.sethero(*sp, *im, *in);
        after(*in, blow.delay, [sp, im, in, blow] {
            if (in->sysEffect)
                in->sysEffect->hit(*im, *sp, *in, "Playhero", blow.slot, "image102", static_cast<double>(blow.damage),
                                   blow.critical);
        });
    };
    fly(sparr, img, info, std::move(f));
}

// Shows the drain as an icon flying from the hero's card to the monster. The heal itself is
// already in mobhp, so this must not add the amount again.
void GPMobMove::geteffect(SpArr& sparr, Img& img, Sysinfo& info, const std::string& icon, int index, int slot,
                          long amount) {
    SysBuildData& data = *info.sysBuildData;
    const MapEntity& mob = data.mapinfo.entities[static_cast<std::size_t>(index)];
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    Flight f;
    f.picture = icon;
    f.on = "stage";
    f.from = centred(info, objectOn(sparr, img, heroCard(slot), "stage"));
    f.to = centred(info, cellOn(sparr, img, info, mob.entitycell, "stage"));
    f.seconds = 0.6;
    f.easing = "easeInBack";
    f.landed = [sp, im, in, icon, index, amount] {
        if (in->sysEffect) in->sysEffect->peffect(*sp, *in, *im, {icon, static_cast<double>(amount)}, mobLayer(index));
        SysBuildData& d = *in->sysBuildData;
        // The monster can die during the 0.6 seconds of flight, so it is checked again. The label
        // is written from the hit points at landing, which may differ from those at launch.
        if (index < static_cast<int>(d.mapinfo.entities.size()) &&
            living(d.mapinfo.entities[static_cast<std::size_t>(index)]))
            SysFigure::point(d.mapinfo.entities[static_cast<std::size_t>(index)].mobstats.mobhp, *im, *in,
                             "mob" + std::to_string(index) + "hp", {}, 2, "c");
    };
    fly(sparr, img, info, std::move(f));
}
