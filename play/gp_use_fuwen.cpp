// Rune casts: the cost, each kind's targets and effect, the rune hit and the
// blade whirl's spin.
#include "play/gp_use_fuwen.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine.h"
#include "play/gp.h"
#include "play/gp_atk.h"
#include "play/gp_mob_move.h"
#include "registry/controls.h"
#include "screens/combat_fx.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "state/consumables.h"
#include "state/draw.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

using namespace kvr::fight;

namespace {

// Out-of-range kinds are pulled to the ends, -1 to 0 and 12 to 11, so the kind can index the cost
// and power tables and the four entries that ward keeps for kinds 8 to 11.
int kindOf(const RuneItem& rune) { return std::clamp(rune.runeskill, 0, 11); }

// An empty party slot counts as fallen, so callers need no null check of their own after this.
bool alive(const HeroView* h) { return h && num(h->herostats.curhp) > 0; }

// A picture over a card or a monster that closes over `frames` frames.
struct Pop {
    std::string picture, on;
    double x = 0, y = 0;
    // A positive rise moves the picture up and a negative one down, since pop passes it on with
    // its sign turned.
    double grow = 0, rise = 0, size = 1;
    int hold = 0, frames = 60;
    bool fade = true;
};
void pop(SpArr& sparr, Img& img, Sysinfo& info, const Pop& p) {
    if (!info.sysEffect) return;
    HitImageArgs a;
    a.showx = p.x;
    a.showy = p.y;
    a.showt = p.frames;
    a.loset = 0;
    a.hold = p.hold;
    a.scr = p.grow;
    a.fly = -p.rise;
    a.orgsize = p.size;
    a.aphu = p.fade ? -1 : 1;
    a.sp = p.on;
    info.sysEffect->hitImage(sparr, info, p.picture, a, &img);
}

// Three sparkles over a card, as the party heal and the resist ward show them.
void threeOn(SpArr& sparr, Img& img, Sysinfo& info, const std::string& picture, const std::string& card) {
    // The braces fill picture, on, x, y, grow, rise and size in the order Pop declares them;
    // reordering its fields would silently change the calls written this way.
    pop(sparr, img, info, {picture, card, 0, 6, 0.01, 0.5, 0.5});
    pop(sparr, img, info, {picture, card, 30, 2, 0.01, 0.7, 0.5});
    pop(sparr, img, info, {picture, card, 2, -8, 0.01, 0.5, 1});
}

// Shows the amount it is given, not the HP really gained: a hero at 95 of 100 healed by 40 ends at
// 100 under a 40.
void statPop(SpArr& sparr, Img& img, Sysinfo& info, int slot, std::int64_t amount) {
    if (info.sysEffect)
        info.sysEffect->peffect(sparr, info, img, {"image051", static_cast<double>(amount)}, heroCard(slot) + "effect");
}

// HP plus `power`, at most the maximum; a fallen hero is not lifted.
void raisehp(HeroView& h, std::int64_t power) {
    HeroStats& s = h.herostats;
    if (num(s.curhp) <= 0) return;
    s.curhp = enc(std::min(num(s.curhp) + power, num(s.maxhp)));
}

// The leader's heal: a gain of more than 30 presets the HUD counter, so that 30 roll.
void raiseleaderhp(Sysinfo& info, HeroView& h, std::int64_t power) {
    // The gain is measured after the cap at the maximum. From 50 with a power of 80 and a maximum
    // of 200, HP becomes 130 and the counter restarts at 100. A gain of 30 or less leaves the
    // counter alone, as now - 30 would lie at or below the old value.
    const std::int64_t old = num(h.herostats.curhp);
    raisehp(h, power);
    const std::int64_t now = num(h.herostats.curhp);
    if (now - old > 30 && info.gp) info.gp->nowhp = static_cast<long>(now - 30);
}

} // namespace

// The kind's base price times level + 1: a level 0 rune costs the base, a level 4 rune five times
// as much.
std::int64_t GPUseFuwen::cost(const RuneItem& rune) {
    return static_cast<std::int64_t>(kvr::fuwencostarr[static_cast<std::size_t>(kindOf(rune))]) *
           (num(rune.runelevel) + 1);
}

// Grows in a straight line: the kind's base at level 0, plus the kind's step for each level.
std::int64_t GPUseFuwen::power(const RuneItem& rune) {
    const std::size_t k = static_cast<std::size_t>(kindOf(rune));
    return kvr::funwenhitarr[k] + num(rune.runelevel) * kvr::funwenhitarr2[k];
}

// Refusals come before the lock and before any cost, so a refused cast changes nothing. After that
// the cast is paid, the effect stores its results and the turn passes to the monsters. The lock is
// not released in this method.
void GPUseFuwen::usefuwen(SpArr& sparr, Img& img, Sysinfo& info, const RuneItem& rune) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    const int lead = leader(data);
    HeroView* hero = heroAt(data, lead);
    auto refuse = [&](const char* text) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, text);
    };
    if (!alive(hero)) return refuse("rtext025");
    const std::int64_t mp = cost(rune);
    // MP equal to the cost is enough and leaves the leader at 0.
    if (num(hero->herostats.curmp) < mp) return refuse("rtext093");

    kvr::ui::setLock(info, true);
    kvr::costfood(data, info.gp ? info.gp->hooks : kvr::PlayHooks{}, -1, heroCard(lead));
    HeroStats& hs = hero->herostats;
    hs.curmp = enc(num(hs.curmp) - mp);
    // A cost of 45 from 100 MP stores 55 and sets the counter to 85. For a cost of 30 or less the
    // preset is skipped, since it would put the counter at or above the old value.
    if (mp > 30 && info.gp) info.gp->nowmp = static_cast<long>(num(hs.curmp) + 30);

    const std::int64_t p = power(rune);
    const int kind = kindOf(rune);
    switch (kind) {
    case 0: fuwen0(sparr, img, info, lead, p); break;
    case 1: {
        // With no living monster the list is empty and nothing is hit, but the MP and the food are
        // already spent.
        const std::vector<int> one = rndmob(info);
        if (!one.empty()) hit(sparr, img, info, one[0], p, 0);
        break;
    }
    case 2: {
        // Every three levels add one: levels 0 to 2 give 2, levels 3 to 5 give 3, level 7 gives 4.
        const int rooted = static_cast<int>(num(rune.runelevel) / 3) + 2;
        for (int i : rndmob(info, 3)) {
            data.mapinfo.entities[static_cast<std::size_t>(i)].mobstatus.mobrooted = rooted;
            // Delay -1 waits no longer than 0 but is not a strike: no cut for magic-class
            // monsters, no slash and no sound. That is why the sound is played once after the
            // loop.
            hit(sparr, img, info, i, p, -1);
            pop(sparr, img, info, {"image152", mobLayer(i), 2, 2, -0.02});
        }
        sound(info, "res/sound/atk2.mp3");
        break;
    }
    case 3: heal(sparr, img, info, lead, p); break;
    case 4: partyheal(sparr, img, info, p); break;
    case 5: shatter(sparr, img, info, p); break;
    case 6: cleanse(sparr, img, info, lead, p); break;
    case 7:
        // Delay 0 makes each of these a full strike, so magic-class monsters take the reduced
        // damage here.
        for (int i : rndmob(info, 3)) hit(sparr, img, info, i, p, 0);
        break;
    default: ward(sparr, img, info, kind, p); break;
    }

    // Comes after the effects, which have stored the new HP by now even where the number is shown
    // later, so the monsters' phase works with the reduced values.
    if (info.gpMobMove) info.gpMobMove->mobmove(sparr, img, info);
}

std::vector<int> GPUseFuwen::rndmob(Sysinfo& info, int mode) {
    std::vector<int> list;
    if (!info.sysBuildData) return list;
    const FloorMap& map = info.sysBuildData->mapinfo;
    const Cell party{map.partycell.x, map.partycell.y};
    for (std::size_t k = 0; k < map.entities.size(); ++k) {
        const MapEntity& e = map.entities[k];
        if (!living(e)) continue;
        if (mode == 1 && !SysEffect::canatk(party, {e.entitycell.x, e.entitycell.y}, 3)) continue;
        list.push_back(static_cast<int>(k));
    }
    // The empty list must return here: below, `last` would be -1 and the clamp would have its
    // bounds reversed.
    if (mode != 0 || list.empty()) return list;
    const int last = static_cast<int>(list.size()) - 1;
    // With living monsters at 2, 5 and 7, `last` is 2 and a draw of 1 picks entity 5. The clamp
    // keeps the draw inside the list; info.random must be set.
    return {list[static_cast<std::size_t>(std::clamp(kvr::drawround(*info.random, last), 0, last))]};
}

void GPUseFuwen::hit(SpArr& sparr, Img& img, Sysinfo& info, int index, std::int64_t damage, int delay) {
    if (!info.sysBuildData) return;
    auto& entities = info.sysBuildData->mapinfo.entities;
    if (index < 0 || index >= static_cast<int>(entities.size())) return;
    MapEntity& mob = entities[static_cast<std::size_t>(index)];
    if (!living(mob)) return;
    MobStats& ms = mob.mobstats;
    // The reduced damage is cut to a whole number but stays at least 1: 55 becomes 16, and 2
    // becomes 1 instead of 0.
    if (delay == 0 && mob.mobclass == 1)
        damage = std::max<std::int64_t>(static_cast<std::int64_t>(static_cast<double>(damage) * 0.3), 1);
    // HP stops at 0. A monster that survives gains its rage value as attack with each hit; one
    // that dies does not.
    std::int64_t hp = num(ms.mobhp) - damage;
    if (hp <= 0) hp = 0;
    else if (num(ms.mobrage) > 0) ms.mobatk = SysFigure::ChangeNum(ms.mobatk, num(ms.mobrage));
    // Stored before the wait, so that a further hit or the monsters' phase in between counts from
    // the new HP.
    ms.mobhp = enc(hp);

    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // The callback keeps the index and the computed HP, not the `mob` reference, which might no
    // longer be valid when it runs.
    after(info, std::max(delay, 0), [sp, im, in, index, damage, hp, delay] {
        if (in->sysEffect)
            in->sysEffect->hit(*im, *sp, *in, "mobstage", index, "image102", static_cast<double>(damage), false);
        if (in->gpAtk) in->gpAtk->mobdatachange(*sp, *im, *in, static_cast<long>(hp), index);
        if (delay != 0) return;
        sound(*in, "res/sound/atk3.mp3");
        // Five pictures shown twice, each for 4 frames with holds 3 apart: n = 7 gives image123
        // with a hold of 21.
        for (int n = 0; n < 10; ++n) {
            Pop slash{"image12" + std::to_string(1 + n % 5), mobLayer(index), -21, -42};
            slash.hold = 3 * n;
            slash.frames = 4;
            slash.fade = false;
            pop(*sp, *im, *in, slash);
        }
    });
}

// The blade whirl settles HP and kills at once and shows its numbers after a wait, while the blade
// turns. It does not go through hit, so magic-class monsters take the full power.
void GPUseFuwen::fuwen0(SpArr& sparr, Img& img, Sysinfo& info, int slot, std::int64_t power) {
    SysBuildData& data = *info.sysBuildData;
    sound(info, "res/sound/atk0.mp3");
    // Name and cell are copied at the cast so that the later callback can tell whether the index
    // still means the same monster.
    struct Target {
        int index;
        std::string name;
        CellPos cell;
        bool killed;
    };
    std::vector<Target> targets;
    // All HP is stored and all targets are noted before the first kill is handled, so the kill
    // handling cannot disturb this walk over the entities.
    for (int i : rndmob(info, 1)) {
        MapEntity& mob = data.mapinfo.entities[static_cast<std::size_t>(i)];
        MobStats& ms = mob.mobstats;
        std::int64_t hp = num(ms.mobhp) - power;
        if (hp <= 0) hp = 0;
        else if (num(ms.mobrage) > 0) ms.mobatk = SysFigure::ChangeNum(ms.mobatk, num(ms.mobrage));
        ms.mobhp = enc(hp);
        targets.push_back({i, mob.entityname, mob.entitycell, hp == 0});
    }
    // Kills are handled now, before the monsters' phase: a monster at 0 HP
    // never acts, is never healed back and is never struck a second time.
    for (const Target& t : targets)
        if (t.killed && info.gpAtk) info.gpAtk->mobdatachange(sparr, img, info, 0, t.index);

    spin(sparr, img, info, slot);

    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    after(info, 40, [sp, im, in, targets, power] {
        if (!in->sysBuildData || !in->sysEffect) return;
        auto& entities = in->sysBuildData->mapinfo.entities;
        for (const Target& t : targets) {
            // The entity list may have become shorter during the wait.
            if (t.index >= static_cast<int>(entities.size())) continue;
            const MapEntity& e = entities[static_cast<std::size_t>(t.index)];
            if (!t.killed) {
                // A floor left since the cast, or a monster killed meanwhile: nothing to show.
                if (e.entityname != t.name || !(e.entitycell == t.cell) || !living(e)) continue;
                in->sysEffect->hit(*im, *sp, *in, "mobstage", t.index, "image166", static_cast<double>(power));
                // HP is read again here, because it may have changed since the cast.
                if (in->gpAtk)
                    in->gpAtk->mobdatachange(*sp, *im, *in, static_cast<long>(num(e.mobstats.mobhp)), t.index);
                continue;
            }
            // The victim's layer has vanished: its number shows on the cell.
            if (!(e.entitycell == t.cell) && !e.empty()) continue;
            const plat::Point at = cellOn(*sp, *im, *in, t.cell, "Thingstage");
            auto holder = std::make_shared<plat::Container>();
            holder->x = at.x;
            holder->y = at.y;
            if (plat::Container* things = (*sp)["Thingstage"]) things->addChild(holder);
            // Must be "daohit" plus the index, the same prefix and index that the hit call below
            // receives, as with "mobstage" for living monsters.
            const std::string name = "daohit" + std::to_string(t.index);
            sp->set(name, holder);
            in->sysEffect->hit(*im, *sp, *in, "daohit", t.index, "image166", static_cast<double>(power));
            after(*in, 60, [sp, name, holder] {
                holder->removeFromParent();
                // A later whirl may have put a new holder under the same name; only this
                // callback's own one is erased from the map.
                if (sp->get(name) == holder) sp->layers.erase(name);
            });
        }
    });
}

// Only for show: without the blade's layer or picture it returns, and the damage done by fuwen0
// stands.
void GPUseFuwen::spin(SpArr& sparr, Img& img, Sysinfo& info, int slot) {
    plat::ContainerPtr blade = sparr.get("daostage");
    plat::DisplayObject* dao = img["dao"];
    if (!blade || !dao) return;
    const plat::Point card = objectOn(sparr, img, heroCard(slot), "totgamestage");
    blade->x = card.x + dao->width() / 2;
    blade->y = card.y + dao->height();
    blade->rotation = 0;
    blade->visible = true;
    dao->visible = true;

    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // Taken once before the turning starts and divided by info.t, as the effect coordinates in
    // shatter are.
    const plat::Point tip{dao->x / info.t, dao->y / info.t};
    everyFrame(info, [sp, im, in, blade, tip](int k) {
        const int angle = 15 * k;
        blade->rotation = angle * M_PI / 180;
        // At 15 degrees a frame, k = 24 reaches 360 and still leaves a trail; k = 25 gives 375 and
        // ends the whirl. Returning false stops the frame callback.
        if (angle > 360) {
            blade->visible = false;
            // The trails stay for a while after the blade has gone, then their whole layer is
            // removed.
            after(*in, 60, [sp, in] {
                if (in->sysBuild) in->sysBuild->sysb.remove(*sp, "daoeffectstage");
            });
            return false;
        }
        plat::Container* effects = (*sp)["daoeffectstage"];
        if (!effects || !in->systexiao) return true;
        // Each trail copies the blade's place and angle of this frame and is not turned further,
        // so the sparks stay behind along the circle.
        auto trail = std::make_shared<plat::Container>();
        trail->x = blade->x;
        trail->y = blade->y;
        trail->rotation = blade->rotation;
        effects->addChild(trail);
        // The angle makes the name unique within one whirl, from which the two effects below find
        // their container.
        const std::string name = "daostage" + std::to_string(angle);
        sp->set(name, trail);
        for (const auto& [picture, count] : {std::pair{"image131", 8}, std::pair{"image132", 2}}) {
            TexiaoArgs b;
            b.Rtexture = picture;
            b.Rnum = count;
            b.Rtime = 20;
            b.Ntime = 2;
            b.Lr = 0.01;
            b.Rx = tip.x;
            b.Ry = tip.y + 5;
            b.Ly = 20;
            b.Sp = 0.2;
            b.Rp = 0.1;
            b.sp = name;
            b.Bmode = "add";
            in->systexiao->texiao(*im, *in, *sp, b);
        }
        return true;
    });
}

void GPUseFuwen::heal(SpArr& sparr, Img& img, Sysinfo& info, int slot, std::int64_t power) {
    HeroView* h = heroAt(*info.sysBuildData, slot);
    sound(info, "res/sound/rehp.mp3");
    // The sound has played by now, even if the leader has fallen; only the HP and the pictures are
    // skipped.
    if (!alive(h)) return;
    raiseleaderhp(info, *h, power);
    pop(sparr, img, info, {"image133", heroCard(slot), 2, -8, 0.02});
    statPop(sparr, img, info, slot, power);
}

void GPUseFuwen::partyheal(SpArr& sparr, Img& img, Sysinfo& info, std::int64_t power) {
    SysBuildData& data = *info.sysBuildData;
    sound(info, "res/sound/rehp.mp3");
    for (int s = 0; s < 3; ++s) {
        HeroView* h = heroAt(data, s);
        if (!alive(h)) continue;
        // No counter preset here, not even for the leader; the hero display is refreshed once
        // after the loop.
        raisehp(*h, power);
        threeOn(sparr, img, info, "image134", heroCard(s));
        statPop(sparr, img, info, s, power);
    }
    if (info.sysBuild) info.sysBuild->sysb.sethero(sparr, img, info);
}

void GPUseFuwen::shatter(SpArr& sparr, Img& img, Sysinfo& info, std::int64_t power) {
    const std::vector<int> one = rndmob(info);
    if (one.empty()) return;
    const int i = one[0];
    MapEntity& mob = info.sysBuildData->mapinfo.entities[static_cast<std::size_t>(i)];
    // Defence stays at 0 after the cast, as nothing here restores it. The hit below does not read
    // it, so this matters for later attacks.
    mob.mobstats.mobdef = enc(0);
    SysFigure::point(mob.mobstats.mobdef, img, info, "mob" + std::to_string(i) + "def", {}, 2, "c");
    sound(info, "res/sound/atk0.mp3");
    const plat::Point at = objectOn(sparr, img, mobLayer(i), "stage");
    // Starts 90 above the monster and falls 5 a frame for 15 frames, about 75 in all, so it ends
    // just above the monster's position.
    Pop fall{"image135", "stage", at.x / info.t + 2, at.y / info.t - 90, 0.01};
    fall.rise = -5; // falls 5 pixels a frame
    fall.frames = 15;
    fall.fade = false;
    pop(sparr, img, info, fall);
    // The wait of 20 brings the number after the 15-frame fall. Being other than 0, it also spares
    // the slash and the magic-class cut; the HP still drops at once.
    hit(sparr, img, info, i, power, 20);
}

void GPUseFuwen::cleanse(SpArr& sparr, Img& img, Sysinfo& info, int slot, std::int64_t power) {
    HeroView* h = heroAt(*info.sysBuildData, slot);
    sound(info, "res/sound/clear.mp3");
    Pop glow{"image140", heroCard(slot), 2, 2, 0.1};
    pop(sparr, img, info, glow);
    // The same glow is sent a second time with a longer hold, so the two follow each other.
    glow.hold = 10;
    pop(sparr, img, info, glow);
    // Runs before the check for a living leader, so the states are cleared even when no heal
    // follows.
    if (info.sysBuild) info.sysBuild->sysb.clearstate(sparr, img, info);
    if (!alive(h)) return;
    raiseleaderhp(info, *h, power);
    pop(sparr, img, info, {"image133", heroCard(slot), 2, -8, 0.02});
    statPop(sparr, img, info, slot, power);
}

void GPUseFuwen::ward(SpArr& sparr, Img& img, Sysinfo& info, int kind, std::int64_t power) {
    SysBuildData& data = *info.sysBuildData;
    sound(info, "res/sound/get.mp3");
    static const char* const pictures[4] = {"image139", "image136", "image138", "image137"};
    static const int entries[4] = {6, 5, 7, 8}; // resistbuff, atkbuff, defbuff, critbuff
    // Kinds 8 to 11 become 0 to 3, the index of both tables: kind 9 gives 1, so image136 and entry
    // 5. Any other kind would read outside them.
    const int w = kind - 8;
    for (int s = 0; s < 3; ++s) {
        if (!alive(heroAt(data, s))) continue;
        if (w == 0) threeOn(sparr, img, info, pictures[w], heroCard(s));
        else pop(sparr, img, info, {pictures[w], heroCard(s), 2, -8, 0.01, 0.7});
    }
    // One call for the whole party, outside the loop: the loop only places pictures on the living
    // heroes, and this applies the ward with the rune's power.
    if (info.sysEffect) info.sysEffect->effect(img, sparr, info, entries[w], static_cast<double>(power));
}
