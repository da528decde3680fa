/*
 * Applies consumables and food costs to the party held in SysBuildData. Amounts are stored
 * scrambled, so each calculation decodes with num, works in 64 bits and stores the result through
 * enc. usething picks the effect by kind and hands most gains to foodGain or statGain, while
 * costfood charges an action and then applies hunger or regeneration, and after that poison, to
 * the leading hero. Anything visible goes through the optional hooks or the returned pop-up.
 */
#include "state/consumables.h"

#include <algorithm>
#include <cstdint>

#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr {

namespace {

using N = std::int64_t;

N num(const ScrambledNumber& s) { return SysFigure::ArrToNum(s); }
ScrambledNumber enc(N v) { return SysFigure::NumEncrypt(v); }

template <class F, class... A> void call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

// Gives null for a slot outside 0 to 2 or an empty one. A hero at 0 HP is still returned, so
// callers that need a living one must check HP themselves.
HeroView* heroAt(SysBuildData& data, int slot) {
    if (slot < 0 || slot > 2 || !data.playarr[slot]) return nullptr;
    return &*data.playarr[slot];
}

// The result is a party slot number, and that slot may be empty.
int leader(const SysBuildData& data) { return data.allinfo.globalinfo.partyorder[0]; }

// With 90 food and a capacity of 100, a gain of 20 stores 100; with 120 food it stays 120. The
// pop-up reports 20 in both cases.
ThingPopup foodGain(SysBuildData& data, const PlayHooks& hooks, int a, int kind) {
    auto& g = data.allinfo.globalinfo;
    const N old = num(g.foodnum);
    const N cap = num(g.foodcap) + num(g.foodbonus);
    // Capped at the full capacity; food already above it is never lowered by a gain.
    const N now = std::max(old, std::min(old + a, cap));
    g.foodnum = enc(now);
    auto& ps = data.otherinfo.partystate;
    // Food can be negative after costfood, so a gain need not end starvation: -30 plus 20 is still
    // -10.
    if (now > 0 && ps.starving) ps.starving = false;
    // After a jump of more than 30 the counter is set 30 short of the new value, leaving only that
    // stretch to roll. Going from 10 to 90 presets 60.
    if (now - old > 30) call(hooks.presetfood, static_cast<int>(now - 30));
    call(hooks.setstate);
    return {"image053", a, kind};
}

// HP (mp false) or MP gain on a hero; a is at least 1.
ThingPopup statGain(SysBuildData& data, const PlayHooks& hooks, HeroView& hero, int slot, int a, int kind, bool mp) {
    // A percentage of a small maximum can truncate to nothing: 40 percent of 2 is 0.8, which
    // becomes 0 and is raised to 1 here.
    a = std::max(a, 1);
    auto& st = hero.herostats;
    auto& cur = mp ? st.curmp : st.curhp;
    const N old = num(cur);
    const N now = std::min(old + a, num(mp ? st.maxmp : st.maxhp));
    cur = enc(std::max(now, old)); // a hero above its maximum keeps what it has
    if (slot == leader(data) && now - old > 30) call(mp ? hooks.presetmp : hooks.presethp, static_cast<int>(now - 30));
    return {mp ? "image050" : "image051", a, kind};
}

// Truncates toward zero, so 30 percent of 55 gives 16.
int percentOf(int pct, const ScrambledNumber& max) {
    return static_cast<int>(pct * static_cast<double>(num(max)) / 100);
}

} // namespace

std::optional<ThingPopup> usething(SysBuildData& data, const PlayHooks& hooks, int i, int n) {
    auto& ps = data.otherinfo.partystate;
    HeroView* hero = heroAt(data, i);
    switch (n) {
    case 11: return hero ? std::optional(statGain(data, hooks, *hero, i, 20, n, false)) : std::nullopt;
    case 12: return hero ? std::optional(statGain(data, hooks, *hero, i, 20, n, true)) : std::nullopt;
    case 13: return foodGain(data, hooks, 20, n);
    case 15: return foodGain(data, hooks, 40, n);
    case 16: return foodGain(data, hooks, 80, n);
    // Ignores slot i and treats the whole party: a hero at 0 HP or below gets 1, others gain 1 up
    // to their maximum. The pop-up is returned even if nobody changed.
    case 14:
        for (auto& v : data.playarr) {
            if (!v) continue;
            auto& st = v->herostats;
            const N hp = num(st.curhp);
            if (hp <= 0) st.curhp = enc(1);
            else if (hp < num(st.maxhp)) st.curhp = enc(hp + 1);
        }
        return ThingPopup{"image051", 1, 14};
    case 17:
        if (!hero) return std::nullopt;
        return statGain(data, hooks, *hero, i, percentOf(40, hero->herostats.maxhp), n, false);
    case 18:
        if (!hero) return std::nullopt;
        return statGain(data, hooks, *hero, i, percentOf(40, hero->herostats.maxmp), n, true);
    case 19:
    case 20: {
        const bool mp = n == 19;
        // Each living hero gains by its own maximum, but only the last one's pop-up is returned.
        // Maxima of 100 and 50 add 30 and 15, and the pop-up says 15. It stays empty when nobody
        // is alive.
        std::optional<ThingPopup> last;
        for (int s = 0; s < 3; ++s) {
            HeroView* h = heroAt(data, s);
            if (!h || num(h->herostats.curhp) <= 0) continue;
            last = statGain(data, hooks, *h, s, percentOf(30, mp ? h->herostats.maxmp : h->herostats.maxhp), n, mp);
        }
        return last;
    }
    case 21:
    case 23: {
        const int entry = n == 21 ? 6 : 7;
        // The buff is assigned, not added, so a second use does not stack.
        const int add = n == 21 ? 30 : 10;
        (n == 21 ? ps.resistbuff : ps.defbuff) = enc(add);
        const bool bag = hooks.bagshowing && hooks.bagshowing();
        call(hooks.effect, entry, static_cast<double>(add), std::string(bag ? "BagHero" : ""));
        return std::nullopt;
    }
    case 22:
        ps.vulnerable = false;
        ps.poisoned = enc(0);
        ps.silenced = false;
        ps.weakened = false;
        call(hooks.clearstate);
        return std::nullopt;
    case 24:
        // Unlike kind 22, this leaves poison and vulnerability in place.
        ps.silenced = false;
        ps.weakened = false;
        call(hooks.setstate);
        call(hooks.setfast);
        return std::nullopt;
    // An empty result does not tell an unknown kind from kinds 21 to 24, which did take effect.
    default: return std::nullopt;
    }
}

void costfood(SysBuildData& data, const PlayHooks& hooks, int m, const std::string& sp, bool moving) {
    auto& g = data.allinfo.globalinfo;
    if (num(g.curstage) == 0) return;
    auto& ps = data.otherinfo.partystate;
    // Widened before negating, so the lowest int does not overflow.
    const N k = m < 0 ? -static_cast<N>(m) : m;
    const int L = leader(data);
    HeroView* lead = heroAt(data, L);
    int d = 0;

    // Not clamped at 0: 5 food with m = -8 stores -3, and that deficit feeds the hunger damage.
    const N food = num(g.foodnum) + m;
    g.foodnum = enc(food);
    // The flag lets the message appear once, until a food gain clears it.
    if (food <= 0 && !ps.starving) {
        ps.starving = true;
        call(hooks.setstate);
        call(hooks.toast, std::string("rtext003"));
    }

    // The deficit's damage: the whole deficit at every action.
    auto hunger = [&] {
        // With food at -3 the leader loses 3 HP, and a next step costing 1 takes 4 more. Damage
        // therefore grows with each unfed action.
        if (food >= 0 || !lead) return;
        const N deficit = -food;
        const N hp = num(lead->herostats.curhp) - deficit;
        lead->herostats.curhp = enc(std::max<N>(hp, 0));
        call(hooks.peffect, std::string("image051"), static_cast<double>(-deficit), sp, 0);
        d = 20;
        if (hp <= 0) call(hooks.testfail);
    };

    if (moving) {
        // Regeneration still works at exactly 0 food and stops only below it.
        if (food < 0) {
            hunger();
        } else if (lead && num(lead->herostats.curhp) > 0) {
            auto& st = lead->herostats;
            // Regeneration scales with the food spent: hpregen 2 and a cost of 3 restore 6, capped
            // at the maximum, while the pop-up shows the uncapped 6.
            N r = static_cast<N>(static_cast<double>(num(st.hpregen)) * static_cast<double>(k));
            if (r > 0 && num(st.curhp) < num(st.maxhp)) {
                st.curhp = enc(std::min(num(st.curhp) + r, num(st.maxhp)));
                call(hooks.peffect, std::string("image051"), static_cast<double>(r), sp, 0);
                d = 20;
            }
            r = static_cast<N>(static_cast<double>(num(st.mpregen)) * static_cast<double>(k));
            if (r > 0 && num(st.curmp) < num(st.maxmp)) {
                st.curmp = enc(std::min(num(st.curmp) + r, num(st.maxmp)));
                call(hooks.peffect, std::string("image050"), static_cast<double>(r), sp, d);
                // d staggers the pop-ups by 20 frames, so the poison one below waits until after
                // those already queued.
                d += 20;
            }
        }
    } else {
        call(hooks.peffect, std::string("image053"), static_cast<double>(-k), sp, 0);
        hunger();
    }

    // Poison: HP lost per food point spent.
    const N poison = num(ps.poisoned);
    // HP is read again because hunger may just have brought the leader to 0; poison is then
    // skipped and the fail test is not called twice.
    if (lead && num(lead->herostats.curhp) > 0 && poison > 0) {
        // At least 1 HP is lost even when the action cost no food.
        const N p = std::max<N>(static_cast<N>(static_cast<double>(poison) * static_cast<double>(k)), 1);
        const N hp = num(lead->herostats.curhp);
        if (p >= hp) {
            lead->herostats.curhp = enc(0);
            call(hooks.testfail);
        } else {
            lead->herostats.curhp = enc(hp - p);
        }
        call(hooks.peffect, std::string("image030"), static_cast<double>(-p), sp, d);
    }
}

} // namespace kvr
