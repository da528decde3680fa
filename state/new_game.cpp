/*
 * Builds the starting game record and finds bag slots for incoming items. BuildHero writes the
 * scrambled numbers through SysFigure::NumEncrypt, and getbagnum decodes bagsize with ArrToNum
 * before using it as a limit. The new record's bag array has no entries yet, so the first search
 * on it answers slot 0, and the array must grow before that slot can be filled.
 */
#include "state/new_game.h"

#include <algorithm>

#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr {

GameRecord BuildHero(const HeroRoll& heroroll) {
    auto S = [](std::int64_t n) { return SysFigure::NumEncrypt(n); };
    GameRecord r;
    globalinfo& g = r.globalinfo;
    g.goldnum = S(0);
    g.hornum = S(0);
    g.foodcap = S(120);
    g.bagsize = S(10);
    g.statseen.assign(16, false);
    for (std::size_t pos = 0; pos < infoarr.size(); ++pos) {
        const int i = infoarr[pos];
        // infoarr maps a display position to a stat index, so the flag is set at pos, not at i.
        if (i == stat::attack || i == stat::defence || i == stat::resist || i == stat::critrate) g.statseen[pos] = true;
    }
    g.partyorder = {0, 1, 2};
    g.progress = S(1);
    // Ten help pages, then one entry per monster kind (short by three; level
    // entry brings it to full length).
    g.mobseen.assign(floormob.size() + 7, false);
    std::fill(g.mobseen.begin(), g.mobseen.begin() + 10, true);
    g.curfloor = S(1);
    g.curstage = S(0);
    // Copies the scrambled cap, so foodcap has to be set before this; the game starts with 120
    // food.
    g.foodnum = g.foodcap;
    g.stagepage = 1;
    g.npcmet.assign(npcarr.size(), false);
    g.stageclear.assign(32, false);
    g.foodbonus = S(0);
    g.endlessbest = S(1);
    g.killnum = 0;

    HeroRecord h;
    for (std::size_t i = 0; i < 4; ++i) {
        h.basestats[i] = S(herobasedata[i]);
        h.statlevels[i] = S(1);
    }
    h.weaponslot = heroroll.wepon;
    h.minorslot = heroroll.minor;
    h.bodyslot = heroroll.body;
    h.facename = heroroll.face;
    r.partyheroes[0] = std::move(h);
    return r;
}

int getbagnum(const GameRecord& allinfo, int find) {
    const std::int32_t bagsize = SysFigure::ArrToNum(allinfo.globalinfo.bagsize);
    if (bagsize <= 0) return -1;
    const auto& bag = allinfo.bagslots;
    const std::size_t held = std::min<std::size_t>(bag.size(), static_cast<std::size_t>(bagsize));
    if (find != -1) {
        for (std::size_t s = 0; s < held; ++s) {
            if (!bag[s]) continue;
            // Stone grades and thing kinds share no number, so one argument can be tested against
            // both item types.
            if (auto stone = std::get_if<StoneItem>(&*bag[s]); stone && stone->stonegrade == find)
                return static_cast<int>(s);
            if (auto thing = std::get_if<ConsumableItem>(&*bag[s]); thing && thing->thingkind == find)
                return static_cast<int>(s);
        }
    }
    // Reached only when no stack matched, so an empty slot never wins over a later stack. With
    // bagsize 10 and four filled entries, this loop finds nothing and the answer becomes 4.
    for (std::size_t s = 0; s < held; ++s)
        if (!bag[s]) return static_cast<int>(s);
    // Slots below bagsize past the end of the array are empty.
    if (bag.size() < static_cast<std::size_t>(bagsize)) return static_cast<int>(bag.size());
    return -1;
}

} // namespace kvr
