// The hero's attack: the request, the physical and magic blows with their
// on-hit effects, and the animations that hand over to the monsters' phase.
#include "play/gp_atk.h"

#include <algorithm>
#include <cmath>

#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "play/gp.h"
#include "play/gp_mob_move.h"
#include "registry/controls.h"
#include "screens/combat_fx.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/consumables.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

using namespace kvr::fight;

namespace {

// The drawn marker is the test of reach: the cell's picture must exist, be visible and carry
// image039. No distance is computed here, so the markers must be current. Cell 14, at x 2 and y 2,
// looks at "landmove14".
bool showsAttackMarker(Img& img, int cell) {
    if (cell < 0 || cell > 35) return false;
    auto marker = img.get<plat::Picture>("landmove" + std::to_string(cell));
    return marker && marker->visible && marker->textureName() == "image039";
}

// A spinning projectile gets a turn function in strikeeffect; one that does not spin keeps the
// angle it was launched with.
struct Projectile {
    const char* picture;
    bool spins;
};

// The weapon is matched by its full image name. One without a row, such as "wepon202", gets the
// plain image098, so a new ranged weapon works before it has a picture of its own.
Projectile projectileOf(const std::string& weapon) {
    static const struct {
        const char* weapon;
        Projectile p;
    } table[] = {
        {"wepon200", {"image108", false}}, {"wepon201", {"image109", true}}, {"wepon204", {"image110", false}},
        {"wepon205", {"image111", true}},  {"wepon206", {"image112", true}}, {"wepon207", {"image113", false}},
        {"wepon208", {"image114", true}},  {"wepon209", {"image115", true}}, {"wepon210", {"image116", false}},
        {"wepon211", {"image117", false}},
    };
    for (const auto& row : table)
        if (weapon == row.weapon) return row.p;
    return {"image098", false};
}

// Gives the turn to the monsters. atk sets the input lock and the blows do not clear it, so a blow
// must end by calling this, once, after its result has been handed to mobdatachange.
void startPhase(SpArr& sparr, Img& img, Sysinfo& info) {
    if (info.gpMobMove) info.gpMobMove->mobmove(sparr, img, info);
}

} // namespace

// Each refusal comes before the lock and the food cost, so a refused attack costs nothing and
// leaves input as it was. The checks run from the leader's HP to the marker to a living monster on
// the cell.
void GPAtk::atk(SpArr& sparr, Img& img, Sysinfo& info, int cell) {
    if (!info.sysBuildData || !info.sysEffect) return;
    SysBuildData& data = *info.sysBuildData;
    const int lead = leader(data);
    HeroView* hero = heroAt(data, lead);
    if (!hero || num(hero->herostats.curhp) <= 0) {
        info.sysEffect->toast(sparr, info, img, "rtext025");
        return;
    }
    if (!showsAttackMarker(img, cell)) {
        info.sysEffect->toast(sparr, info, img, "rtext174");
        return;
    }
    int index = -1;
    const auto& entities = data.mapinfo.entities;
    // Only living entries count, since a dead one may still be listed with the same cell. The
    // position in the list is kept as the monster's identity for the rest of the blow.
    for (std::size_t k = 0; k < entities.size(); ++k)
        if (living(entities[k]) && entities[k].entitycell.index() == cell) {
            index = static_cast<int>(k);
            break;
        }
    if (index < 0) return;

    kvr::ui::setLock(info, true);
    // The cost is passed as a change, hence -1. It may also lower the leader's HP, which is why
    // curhp is read again afterwards.
    kvr::costfood(data, info.gp ? info.gp->hooks : kvr::PlayHooks{}, -1, heroCard(lead));
    // A leader starved or poisoned to 0 by the cost does not strike; the monsters still answer.
    if (num(hero->herostats.curhp) <= 0) {
        startPhase(sparr, img, info);
        return;
    }
    // Type 1 is magic. Other types share the physical sums, and strikeeffect later tells type 2, a
    // projectile, from the lunge.
    if (weaponType(data, lead) == 1) magicatk(sparr, img, info, cell, index);
    else physicalatk(sparr, img, info, cell, index);
}

// Settles the whole blow in the data first and only then shows it. The Strike is a copy of the
// results, so the animation recomputes nothing and cannot change the outcome.
void GPAtk::physicalatk(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index) {
    SysBuildData& data = *info.sysBuildData;
    if (index < 0 || index >= static_cast<int>(data.mapinfo.entities.size())) return;
    HeroView* hero = heroAt(data, leader(data));
    if (!hero) return;
    HeroStats& hs = hero->herostats;
    MobStats& ms = data.mapinfo.entities[static_cast<std::size_t>(index)].mobstats;
    MobStatus& status = data.mapinfo.entities[static_cast<std::size_t>(index)].mobstatus;
    const partystate& ps = data.otherinfo.partystate;

    Strike s;
    s.cell = cell;
    s.index = index;
    const N M = num(ms.mobresist);
    N A = num(hs.attack) + num(ps.atkbuff);
    // The monster's resistance lowers the critical chance: 20 from the hero plus 5 from the buff
    // against a resistance of 10 leaves 15 percent.
    if (percent(info, num(hs.critrate) + num(ps.critbuff) - M)) {
        A *= 2;
        s.critical = true;
    }
    // Applied after doubling, so the two cancel: an attack of 10 becomes 20 and then 10 when
    // critical and weakened, but 5 when only weakened.
    if (ps.weakened) A /= 2;
    // The cap keeps each monster hittable: a block rate of 90 counts as 60, leaving 40 percent of
    // blows to get through.
    s.blocked = percent(info, std::min<N>(num(ms.mobblockrate), 60));
    // A blocked blow keeps this value, so mobdatachange then receives the monster's unchanged HP.
    s.newhp = static_cast<long>(num(ms.mobhp));
    if (!s.blocked) {
        const N def = num(ms.mobdef);
        // Defence cannot bring a blow below 1, and extradmg ignores defence: attack 50 against
        // defence 60 gives 1, and with extradmg 5 a monster at 100 HP goes to 94.
        A = std::max<N>(A - def, 1);
        s.extradmg = static_cast<long>(num(hs.extradmg));
        N hp = num(ms.mobhp) - A - num(hs.extradmg);
        // Rage touches mobatk only when the monster survives. HP is held at 0, so no negative
        // value is stored.
        if (hp <= 0) hp = 0;
        else if (num(ms.mobrage) > 0) ms.mobatk = SysFigure::ChangeNum(ms.mobatk, num(ms.mobrage));
        ms.mobhp = enc(hp);
        s.newhp = static_cast<long>(hp);

        const N mpsteal = num(hs.mpsteal), hpsteal = num(hs.hpsteal);
        // Stealing is skipped at full MP and capped at maxmp, but the pop-up shows the full steal:
        // 18 of 20 with a steal of 5 ends at 20 and shows 5.
        if (mpsteal > 0 && num(hs.curmp) < num(hs.maxmp)) {
            hs.curmp = enc(std::min(num(hs.curmp) + mpsteal, num(hs.maxmp)));
            geteffect(sparr, img, info, "image050", cell, static_cast<long>(mpsteal));
        }
        // A hero at 0 HP is not lifted by a steal.
        if (hpsteal > 0 && num(hs.curhp) > 0 && num(hs.curhp) < num(hs.maxhp)) {
            hs.curhp = enc(std::min(num(hs.curhp) + hpsteal, num(hs.maxhp)));
            // With an MP steal as well, the HP pop-up waits 20 frames so that the two do not
            // appear on top of each other.
            geteffect(sparr, img, info, "image051", cell, static_cast<long>(hpsteal), mpsteal > 0 ? 20 : 0);
        }
        bool broke = false;
        if (num(hs.armorbreak) > 0) {
            // The break is lowered by resistance but takes at least 1: 3 against a resistance of
            // 10 still cuts 1. Damage was worked out above from the old defence, so the cut counts
            // only from the next blow.
            const N cut = std::max<N>(num(hs.armorbreak) - M, 1);
            ms.mobdef = enc(std::max<N>(def - cut, 0));
            risingIcon(sparr, img, info, "image162", mobLayer(index));
            broke = true;
        }
        // Poison is assigned, not added, so a new hit replaces what was left of the last one, even
        // by a smaller amount.
        if (num(hs.poisonhit) > 0) status.mobpoisoned = static_cast<int>(std::max<N>(num(hs.poisonhit) - M, 1));
        if (num(hs.atkbreak) > 0) {
            // Works on mobatk after rage has been applied, so one blow can raise it and then cut
            // it. The floor is 1, where defence may fall to 0.
            const N cut = std::max<N>(num(hs.atkbreak) - M, 1);
            ms.mobatk = enc(std::max<N>(num(ms.mobatk) - cut, 1));
            risingIcon(sparr, img, info, "image164", mobLayer(index), broke ? 20 : 0);
        }
    }
    s.shown = static_cast<long>(A);
    strikeeffect(sparr, img, info, s);
}

// Same course as the physical blow but with fewer terms: defence, block rate, weakening, extradmg,
// HP steal and the break and poison effects play no part. Resistance still lowers the critical
// chance.
void GPAtk::magicatk(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index) {
    SysBuildData& data = *info.sysBuildData;
    if (index < 0 || index >= static_cast<int>(data.mapinfo.entities.size())) return;
    HeroView* hero = heroAt(data, leader(data));
    if (!hero) return;
    HeroStats& hs = hero->herostats;
    MapEntity& mob = data.mapinfo.entities[static_cast<std::size_t>(index)];
    MobStats& ms = mob.mobstats;
    const partystate& ps = data.otherinfo.partystate;

    const N M = num(ms.mobresist);
    N A = num(hs.attack) + num(ps.atkbuff);
    bool critical = false;
    if (percent(info, num(hs.critrate) + num(ps.critbuff) - M)) {
        A *= 2;
        critical = true;
    }
    // Monsters of class 1 take 30 percent of the blow, with a floor of 1: 100 becomes 30, and 2
    // would give 0.6 and is raised to 1.
    if (mob.mobclass == 1) A = std::max<N>(static_cast<N>(static_cast<double>(A) * 0.3), 1);
    N hp = num(ms.mobhp) - A;
    if (hp <= 0) hp = 0;
    else if (num(ms.mobrage) > 0) ms.mobatk = SysFigure::ChangeNum(ms.mobatk, num(ms.mobrage));
    ms.mobhp = enc(hp);
    const N mpsteal = num(hs.mpsteal);
    if (mpsteal > 0 && num(hs.curmp) < num(hs.maxmp)) {
        hs.curmp = enc(std::min(num(hs.curmp) + mpsteal, num(hs.maxmp)));
        geteffect(sparr, img, info, "image050", cell, static_cast<long>(mpsteal));
    }

    // Left out when the blow kills. The monster's HP is already stored here, although the flight
    // has yet to start.
    if (hp > 0) sound(info, "res/sound/atk7.mp3");
    const int lead = leader(data);
    const plat::Point from = objectOn(sparr, img, heroCard(lead), "Thingstage");
    const plat::Point to = cellOn(sparr, img, info, CellPos::ofIndex(cell), "Thingstage");
    Flight f;
    f.picture = "image094";
    f.on = "Thingstage";
    f.from = centred(info, from);
    f.to = centred(info, to);
    // The time follows the distance between card and cell. Centring moves both ends alike, so the
    // uncentred points serve as well.
    f.seconds = flightSeconds(info, std::hypot(to.x - from.x, to.y - from.y));
    f.easing = "easeInBack";
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    const long shown = static_cast<long>(A), newhp = static_cast<long>(hp);
    // Runs after the flight, so it carries plain copies of the numbers and finds the monster by
    // index; the list must not be reordered in the meantime. mobdatachange comes before the phase
    // so that a killed monster is dealt with before the others act.
    f.landed = [this, sp, im, in, index, shown, newhp, critical] {
        if (in->sysEffect)
            in->sysEffect->hit(*im, *sp, *in, "mobstage", index, "image102", static_cast<double>(shown), critical);
        mobdatachange(*sp, *im, *in, newhp, index);
        startPhase(*sp, *im, *in);
    };
    fly(sparr, img, info, std::move(f));
}

// The moment of impact, shared by projectile and lunge. A block shows image101 without a number; a
// hit shows its damage, with extradmg as a second, offset pop-up. mobdatachange is called in each
// case, even without effects.
void GPAtk::landed(SpArr& sparr, Img& img, Sysinfo& info, const Strike& s, const std::string& soundPath) {
    if (info.sysEffect) {
        if (s.blocked) {
            sound(info, "res/sound/block.mp3");
            info.sysEffect->hit(img, sparr, info, "mobstage", s.index, "image101");
        } else {
            if (s.newhp > 0) sound(info, soundPath);
            info.sysEffect->hit(img, sparr, info, "mobstage", s.index, "image045", static_cast<double>(s.shown),
                                s.critical);
            if (s.extradmg > 0)
                info.sysEffect->hit(img, sparr, info, "mobstage", s.index, "image166", static_cast<double>(s.extradmg),
                                    false, 30, 0.15, 0.1, 16);
        }
    }
    mobdatachange(sparr, img, info, s.newhp, s.index);
}

void GPAtk::strikeeffect(SpArr& sparr, Img& img, Sysinfo& info, const Strike& s) {
    SysBuildData& data = *info.sysBuildData;
    const int lead = leader(data);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    const CellPos from = data.mapinfo.partycell, to = CellPos::ofIndex(s.cell);

    if (weaponType(data, lead) == 2) {
        // Relies on weaponType giving 2 only for a leader whose weapon slot is filled; the slot is
        // read here without a further test.
        const std::string weapon = data.allinfo.partyheroes[lead]->weaponslot->equipheader.equipimage;
        const Projectile p = projectileOf(weapon);
        const plat::Point start = cellOn(sparr, img, info, from, "Thingstage");
        const plat::Point goal = cellOn(sparr, img, info, to, "Thingstage");
        const plat::Point cardAt = objectOn(sparr, img, heroCard(lead), "Thingstage");
        Flight f;
        f.picture = p.picture;
        f.on = "Thingstage";
        f.from = centred(info, start);
        f.to = centred(info, goal);
        f.seconds = flightSeconds(info, std::hypot(goal.x - cardAt.x, goal.y - cardAt.y));
        // Angle measured from straight up, with y growing downward: a target 58 above gives
        // atan2(0, 58) = 0, and one 58 to the right gives a quarter turn. The pictures must
        // therefore be drawn pointing up.
        f.rotation = std::atan2(f.to.x - f.from.x, -(f.to.y - f.from.y));
        // Returns the total turn after a number of updates, at 20 degrees each, so 18 updates make
        // a full circle.
        if (p.spins) f.turn = [](int updates) { return updates * 20 * M_PI / 180; };
        f.landed = [this, sp, im, in, s] {
            landed(*sp, *im, *in, s, "res/sound/atk4.mp3");
            startPhase(*sp, *im, *in);
        };
        fly(sparr, img, info, std::move(f));
        return;
    }

    // The lunge: the card goes to the edge the two cells share and comes back.
    plat::ContainerPtr cardLayer = sparr.get(heroCard(lead));
    // Without a card or a root there is nothing to animate, but the result and the monsters' turn
    // must still follow, so both happen at once.
    if (!cardLayer || !info.root) {
        landed(sparr, img, info, s, "res/sound/atk1.mp3");
        startPhase(sparr, img, info);
        return;
    }
    if (plat::Container* people = sparr["Poeplestage"])
        if (auto heroes = sparr.get("Herostage")) people->addChild(heroes);
    const plat::Point home = cellOn(sparr, img, info, from, "Herostage");
    const plat::Point goal = lungeGoal(info, cellOn(sparr, img, info, to, "Herostage"), from, to);
    auto tw = info.root->juggler().tween(cardLayer, 0.2, "easeInBack");
    tw->to(plat::TweenProp::X, goal.x).to(plat::TweenProp::Y, goal.y);
    // The blow lands at the far end of the lunge, and the monsters start only when the card is
    // home, 0.4 s after the start. Capturing cardLayer keeps the card alive for the way back.
    tw->onComplete([this, sp, im, in, s, home, cardLayer] {
        landed(*sp, *im, *in, s, "res/sound/atk1.mp3");
        if (!in->root) return;
        auto back = in->root->juggler().tween(cardLayer, 0.2, "easeOut");
        back->to(plat::TweenProp::X, home.x).to(plat::TweenProp::Y, home.y);
        back->onComplete([sp, im, in] { startPhase(*sp, *im, *in); });
    });
}

// Only shows a steal; the caller has already stored the new HP or MP. The lead slot is captured at
// the start, so the pop-up stays with the hero who struck.
void GPAtk::geteffect(SpArr& sparr, Img& img, Sysinfo& info, const std::string& icon, int cell, long amount,
                      int delay) {
    const int lead = leader(*info.sysBuildData);
    const plat::Point from = cellOn(sparr, img, info, CellPos::ofIndex(cell), "Thingstage");
    const plat::Point to = objectOn(sparr, img, heroCard(lead), "Thingstage");
    Flight f;
    f.picture = icon;
    f.on = "Thingstage";
    f.from = centred(info, from);
    f.to = centred(info, to);
    f.seconds = 0.5;
    f.easing = "easeInBack";
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    f.landed = [sp, im, in, icon, amount, delay, lead] {
        if (in->sysEffect)
            in->sysEffect->peffect(*sp, *in, *im, {icon, static_cast<double>(amount)}, heroCard(lead) + "effect",
                                   delay);
    };
    fly(sparr, img, info, std::move(f));
}
