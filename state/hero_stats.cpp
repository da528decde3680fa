/*
 * Turns a hero record into the figures and pictures shown for it, and rolls new heroes.
 * GetHeroData adds up equipment, base stats and stat levels, and returns full HP and MP. A caller
 * that wants to keep the current values saves them first and passes them to nowhpmp afterwards.
 * Both hero rolls take their starter items from BuildEquip and differ in what they return and in
 * whether they avoid a previous roll.
 */
#include "state/hero_stats.h"

#include <algorithm>

#include "state/draw.h"
#include "state/equipment.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr {

namespace {

std::int64_t num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// A redraw loop stops after this many equal draws (a one-entry picture list).
constexpr int kMaxRedraws = 100;

std::string drawFace(plat::Random& random) {
    const auto& faces = equipids().face;
    const int last = static_cast<int>(faces.size()) - 1;
    const int i = std::clamp(drawround(random, last), 0, last);
    return "face" + std::string(faces[static_cast<std::size_t>(i)]);
}

// Types 3 to 5. With `rate` false and no tier flag set, starter items carry only their white row.
EquipItem starterMinor(plat::Random& random) { return BuildEquip(random, drawround(random, 2) + 3, -99, false); }

EquipItem starterWeapon(plat::Random& random) { return BuildEquip(random, drawround(random, 2), -99, false); }

EquipItem starterBody(plat::Random& random) { return BuildEquip(random, 6, -99, false); }

} // namespace

HeroStats GetHeroData(GameRecord& allinfo, const HeroRecord& brr) {
    // Display position of each stat in the hero panel.
    std::array<int, StatVector::size> position{};
    // Stats that infoarr does not list keep -1 as their position.
    position.fill(-1);
    for (std::size_t pos = 0; pos < infoarr.size(); ++pos)
        if (infoarr[pos] >= 0 && infoarr[pos] < StatVector::size)
            position[static_cast<std::size_t>(infoarr[pos])] = static_cast<int>(pos);

    const std::array<const std::optional<EquipItem>*, 5> items = {&brr.weaponslot, &brr.minorslot, &brr.bodyslot,
                                                                  &brr.chainslot, &brr.ringslot};
    auto& statseen = allinfo.globalinfo.statseen;
    // Grown before any flag is set, so a shorter list is filled up with unseen marks.
    if (statseen.size() < 16) statseen.resize(16, false);
    HeroStats out;
    for (int i = 0; i < StatVector::size; ++i) {
        std::int64_t total = 0;
        for (const auto* item : items) {
            if (!*item) continue;
            // Row 0 is the white stat and rows 1 to 4 are the tiers; an empty slot adds nothing.
            for (int tier = 0; tier < 5; ++tier) total += num((*item)->row(tier)[i]);
        }
        // The record keeps its four stats in the order HP, MP, attack, defence. Level 1 adds
        // nothing: at stat level 5 maximum HP gains 4 * 8 = 32.
        switch (i) {
        case stat::attack: total += num(brr.basestats[2]) + (num(brr.statlevels[2]) - 1) * 2; break;
        case stat::defence: total += num(brr.basestats[3]) + (num(brr.statlevels[3]) - 1) * 2; break;
        case stat::maxhp: total += num(brr.basestats[0]) + (num(brr.statlevels[0]) - 1) * 8; break;
        case stat::maxmp: total += num(brr.basestats[1]) + (num(brr.statlevels[1]) - 1) * 6; break;
        default: break;
        }
        if (total != 0) setflag(allinfo.globalinfo.statseen, position[static_cast<std::size_t>(i)], true, 16);
        out[i] = SysFigure::NumEncrypt(total);
    }
    // Set after the loop, when both maxima are final.
    out.curhp = out.maxhp;
    out.curmp = out.maxmp;
    return out;
}

void nowhpmp(const GameRecord& allinfo, PlayArr& playarr, int heronum, const ScrambledNumber& hp,
             const ScrambledNumber& mp) {
    if (heronum < 0 || heronum > 2) return;
    auto& view = playarr[static_cast<std::size_t>(heronum)];
    if (!view) return;
    HeroStats& s = view->herostats;
    if (num(allinfo.globalinfo.curstage) != 0) {
        // Raising the maximum does not heal: 30 HP stays 30 when the maximum grows to 60, while 50
        // HP drops to 40 under a maximum of 40.
        s.curhp = num(hp) > num(s.maxhp) ? s.maxhp : hp;
        s.curmp = num(mp) > num(s.maxmp) ? s.maxmp : mp;
    } else {
        s.curhp = s.maxhp;
        s.curmp = s.maxmp;
    }
}

std::array<std::string, 6> cardimagesOf(const HeroRecord& hero) {
    // Empty slots show the 999 pictures. With no weapon the last card falls back to type 0,
    // "block12", and a weapon of type 2 gives "block14".
    const auto& w = hero.weaponslot;
    return {hero.minorslot ? hero.minorslot->equipheader.equipimage : "minor999",
            w ? w->equipheader.equipimage : "wepon999",
            hero.bodyslot ? hero.bodyslot->equipheader.equipimage : "body999",
            hero.facename,
            "bg0",
            "block" + std::to_string((w ? w->equipheader.equiptype : 0) + 12)};
}

std::optional<HeroView> heroviewOf(GameRecord& allinfo, int slot) {
    if (slot < 0 || slot > 2) return std::nullopt;
    const auto& hero = allinfo.partyheroes[static_cast<std::size_t>(slot)];
    if (!hero) return std::nullopt;
    // GetHeroData also marks seen stats, so building a view changes allinfo.
    return HeroView{cardimagesOf(*hero), GetHeroData(allinfo, *hero)};
}

HeroRecord rndhero(plat::Random& random, int n) {
    HeroRecord h;
    for (std::size_t i = 0; i < 4; ++i) h.basestats[i] = SysFigure::NumEncrypt(herobasedata[i]);
    h.minorslot = starterMinor(random);
    h.weaponslot = starterWeapon(random);
    h.bodyslot = starterBody(random);
    h.facename = drawFace(random);
    // All stat levels get the same n, while the items stay starter items at any level.
    for (auto& l : h.statlevels) l = SysFigure::NumEncrypt(n);
    return h;
}

// Each part is redrawn while its picture equals the one in the previous roll. Without a previous
// roll each part is drawn once.
HeroRoll Rndhero(plat::Random& random, const std::optional<HeroRoll>& heroroll) {
    HeroRoll r;
    r.minor = starterMinor(random);
    // After the limit the equal part is kept, so the loop ends even when the list has a single
    // picture.
    for (int k = 0;
         heroroll && k < kMaxRedraws && r.minor.equipheader.equipimage == heroroll->minor.equipheader.equipimage; ++k)
        r.minor = starterMinor(random);
    r.wepon = starterWeapon(random);
    for (int k = 0;
         heroroll && k < kMaxRedraws && r.wepon.equipheader.equipimage == heroroll->wepon.equipheader.equipimage; ++k)
        r.wepon = starterWeapon(random);
    r.body = starterBody(random);
    for (int k = 0;
         heroroll && k < kMaxRedraws && r.body.equipheader.equipimage == heroroll->body.equipheader.equipimage; ++k)
        r.body = starterBody(random);
    r.face = drawFace(random);
    for (int k = 0; heroroll && k < kMaxRedraws && r.face == heroroll->face; ++k) r.face = drawFace(random);
    r.bg = "bg0";
    r.wepontype = r.wepon.equipheader.equiptype;
    return r;
}

} // namespace kvr
