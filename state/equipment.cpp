/*
 * Builds items and runes from random draws, and refreshes a party hero's view after a slot has
 * changed. BuildEquip settles type, picture, level, tiers, white stat and tier bonuses in that
 * order from one generator, so moving a draw changes the item a given random sequence yields.
 * Stats are gathered as plain doubles in five rows, scaled by level and scrambled only when copied
 * into the item. putupequip and putdownequip both end in refreshHero, which expects the hero
 * record to have been changed already.
 */
#include "state/equipment.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "state/draw.h"
#include "state/hero_stats.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr {

namespace {

using Row = std::array<double, StatVector::size>;

// Indexed by equiptype. The numbers do not ascend, so position alone ties a name to its type.
constexpr std::array<const char*, 9> kTypeNames = {"ntext200", "ntext202", "ntext201", "ntext203", "ntext204",
                                                   "ntext205", "ntext208", "ntext206", "ntext207"};

// Entry t goes with flag t in BuildEquip, with bonus row t + 1 and with text slot 4 + t, so the
// order here must not change on its own.
struct Tier {
    double factor;
    // Multiplied before the integer division: at level 7 the second tier adds 16 * 7 / 5 = 22,
    // where dividing first would give 16.
    int valueper5; // value added: this times the level / 5
    const char* frame;
    const char* name;
};
// Green, blue, purple, yellow.
constexpr std::array<Tier, 4> kTiers = {{{1.0, 8, "bg3", "info105"},
                                         {1.5, 16, "bg4", "info106"},
                                         {2.0, 32, "bg5", "info107"},
                                         {3.0, 64, "bg6", "info108"}}};

// Entry level - 1 is the value for levels 1 to 32; equipbasevalue continues by formula above that.
constexpr std::array<int, 32> kBaseValue = {2,   3,   5,   7,   9,   12,  15,  18,  25,  30,  35,
                                            40,  48,  56,  68,  80,  92,  104, 116, 134, 152, 170,
                                            190, 210, 230, 258, 286, 314, 342, 374, 406, 438};

struct StatBase {
    int stat;
    int base;
};

// Drawn white stat of body armour and of necklaces and rings.
constexpr std::array<StatBase, 6> kBodyWhite = {{{stat::maxhp, 12},
                                                 {stat::maxmp, 6},
                                                 {stat::blockrate, 4},
                                                 {stat::defence, 3},
                                                 {stat::hpregen, 1},
                                                 {stat::resist, 2}}};
constexpr std::array<StatBase, 8> kJewelWhite = {{{stat::maxhp, 12},
                                                  {stat::maxmp, 6},
                                                  {stat::blockrate, 4},
                                                  {stat::defence, 3},
                                                  {stat::hpregen, 1},
                                                  {stat::critrate, 4},
                                                  {stat::resist, 2},
                                                  {stat::attack, 2}}};

// Writes unscaled bases into the white row. It sets at most two stats, which is what lets their
// names fit in text slots 2 and 3 below the tier names.
void fillWhite(Row& white, int type, bool starter, plat::Random& random) {
    auto set = [&](int s, int v) { white[static_cast<std::size_t>(s)] = v; };
    // Starter figures are final, since BuildEquip skips level scaling for them, and they use no
    // random draw.
    if (starter) {
        switch (type) {
        case 0: set(stat::attack, 4), set(stat::hpregen, 1); break;
        case 1: set(stat::attack, 2), set(stat::mpregen, 1); break;
        case 2: set(stat::attack, 2); break;
        case 3: set(stat::maxhp, 8); break;
        case 4:
        case 5: set(stat::maxhp, 4), set(stat::attack, 1); break;
        case 6: set(stat::maxhp, 4), set(stat::defence, 2); break;
        default: break; // no starter necklace or ring
        }
        return;
    }
    switch (type) {
    case 0: set(stat::attack, 8), set(stat::hpregen, 3); break;
    case 1: set(stat::mpregen, 1); break;
    case 2: set(stat::attack, 1), set(stat::critrate, 2); break;
    case 3: set(stat::blockrate, 2), set(stat::defence, 2); break;
    case 4: set(stat::maxmp, 6); break;
    case 5: set(stat::hpregen, 1); break;
    case 6: {
        // The bound is the last index of kBodyWhite and has to change with the table's length; the
        // same goes for the 7 used with kJewelWhite.
        const auto& c = kBodyWhite[static_cast<std::size_t>(drawround(random, 5))];
        set(c.stat, c.base);
        break;
    }
    default: {
        const auto& c = kJewelWhite[static_cast<std::size_t>(drawround(random, 7))];
        set(c.stat, c.base);
        break;
    }
    }
}

// An entry of a list by the idiom round(random * (count - 1)).
template <class List> const auto& drawEntry(plat::Random& random, const List& list) {
    // The list must not be empty: last would be -1 and the clamp bounds would cross. BuildEquip
    // tests its bonus group for this before calling.
    const int last = static_cast<int>(list.size()) - 1;
    const int i = std::clamp(drawround(random, last), 0, last);
    return list[static_cast<std::size_t>(i)];
}

// Takes exactly one draw whatever the type. Types 7 and 8 share the jewel list and differ only in
// the prefix.
std::string drawPicture(plat::Random& random, int type) {
    const EquipIds& ids = equipids();
    if (type <= 2) return "wepon" + std::string(drawEntry(random, ids.wepon[static_cast<std::size_t>(type)]));
    if (type <= 5) return "minor" + std::string(drawEntry(random, ids.minor[static_cast<std::size_t>(type - 3)]));
    if (type == 6) return "body" + std::string(drawEntry(random, ids.body));
    return (type == 7 ? "chain" : "ring") + std::string(drawEntry(random, ids.jewel));
}

int drawLevel(plat::Random& random, const EquipLevel& lv, bool& starter) {
    starter = false;
    switch (lv.kind) {
    case EquipLevel::Kind::Random: return drawround(random, 31) + 1;
    case EquipLevel::Kind::Starter: starter = true; return 1;
    // A fixed level is passed on unchecked, so it may lie outside 1 to 32; equipbasevalue copes
    // with both sides.
    case EquipLevel::Kind::Fixed: return lv.low;
    case EquipLevel::Kind::Range: {
        const int high = std::min(lv.high, 32);
        const int low = std::clamp(lv.low, 1, 32);
        // An inverted range holds no level to draw: take its low end.
        if (low > high) return low;
        // Redraws until the level fits, so the number of draws used varies. It can end because low
        // and high are by now ordered and both within 1 to 32.
        for (;;) {
            const int level = drawround(random, 31) + 1;
            if (level >= low && level <= high) return level;
        }
    }
    }
    return 1;
}

// Row entries are computed as doubles and truncated when stored.
StatVector storeRow(const Row& row) {
    StatVector v;
    for (int i = 0; i < StatVector::size; ++i) {
        // Clamped before the conversion; the scrambled form saturates to 32 bits anyway.
        const double e = std::clamp(std::trunc(row[static_cast<std::size_t>(i)]), -4.0e9, 4.0e9);
        v[i] = SysFigure::NumEncrypt(static_cast<std::int64_t>(e));
    }
    return v;
}

void setSlot(std::vector<std::optional<std::string>>& texts, std::size_t at, std::string name) {
    // Slots skipped over stay nullopt. An item with one white stat and only the blue tier fills
    // slots 0, 1, 2 and 5, leaving 3 and 4 empty.
    if (texts.size() <= at) texts.resize(at + 1);
    texts[at] = std::move(name);
}

} // namespace

std::int64_t equipbasevalue(int level) {
    if (level < 1) return kBaseValue[0];
    if (level <= 32) return kBaseValue[static_cast<std::size_t>(level - 1)];
    // Level 33 gives 440 + 30 = 470, following 438 at level 32.
    return 440 + (static_cast<std::int64_t>(level) - 32) * 30;
}

EquipItem BuildEquip(plat::Random& random, int type, EquipLevel lv, bool rate, bool grate, bool brate, bool prate,
                     bool orate) {
    if (type == -1) type = drawround(random, 8);
    // Catches negative types other than -1, which become 0, and types above 8.
    type = std::clamp(type, 0, 8);

    EquipItem item;
    EquipHeader& h = item.equipheader;
    h.equiptype = type;
    h.equipimage = drawPicture(random, type);

    bool starter = false;
    const int level = drawLevel(random, lv, starter);
    h.equiplevel = level;

    std::array<bool, 4> has{grate, brate, prate, orate};
    // Rolling overwrites all four flags passed in. Green is certain and the rest are independent,
    // so yellow can appear without blue or purple.
    if (rate) {
        has[0] = true;
        // The draw rounds, so 0 and 9 carry half weight: values 0 to 5 cover 5.5 of 9 parts, about
        // 61%. By the same count purple comes to 35% and yellow to 15%.
        has[1] = drawround(random, 9) < 6;
        has[2] = drawround(random, 10) < 4;
        has[3] = drawround(random, 10) < 2;
    }

    std::array<Row, 5> rows{};
    fillWhite(rows[0], type, starter, random);

    h.textimages.clear();
    setSlot(h.textimages, 0, kTypeNames[static_cast<std::size_t>(type)]);
    setSlot(h.textimages, 1, "info104");
    std::size_t whiteAt = 2;
    for (int i = 0; i < StatVector::size; ++i)
        if (rows[0][static_cast<std::size_t>(i)] != 0)
            setSlot(h.textimages, whiteAt++, std::string(whitearr[static_cast<std::size_t>(i)]));
    h.qualityframe = "bg2";

    std::int64_t value = equipbasevalue(level);
    // Rings use the bonus list of necklaces.
    const auto& group = bonustable()[static_cast<std::size_t>(type == 8 ? 7 : type)];
    const std::array<const std::array<std::string_view, 16>*, 4> names = {&greenarr, &bluearr, &purparr, &yellowarr};
    for (std::size_t t = 0; t < 4; ++t) {
        // With an empty bonus group no tier applies, and the item keeps the white frame and name.
        if (!has[t] || group.empty()) continue;
        const BonusPair& pair = drawEntry(random, group);
        const auto s = static_cast<std::size_t>(std::clamp(pair.stat, 0, StatVector::size - 1));
        // Each tier has its own row, so two tiers that draw the same stat add up in GetHeroData
        // instead of overwriting each other.
        rows[t + 1][s] = pair.base * kTiers[t].factor;
        // Tiers run from low to high, so the frame and name left at the end are those of the
        // highest tier present.
        h.qualityframe = kTiers[t].frame;
        setSlot(h.textimages, 1, kTiers[t].name);
        setSlot(h.textimages, 4 + t, std::string((*names[t])[s]));
        // A level 10 item with green and blue is worth 30 + 8 * 10 / 5 + 16 * 10 / 5 = 78.
        value += static_cast<std::int64_t>(kTiers[t].valueper5) * level / 5;
    }

    if (!starter) {
        for (auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                const double e = row[i];
                // Zero entries must stay zero; without this skip the minimum below would turn
                // every absent stat into 1.
                if (!(e > 0)) continue;
                // Base 8 at level 7 gives 16.8, stored as 16. Base 1 at level 1 gives 0 and is
                // lifted to 1 below.
                double r = std::trunc(e * level * 0.3);
                // These two grow at half speed, truncated twice: base 1 at level 25 goes 7.5 to 7,
                // then 3.5 to 3.
                if (i == static_cast<std::size_t>(stat::mpsteal) || i == static_cast<std::size_t>(stat::mpregen))
                    r = std::trunc(r / 2);
                row[i] = r < 1 ? 1 : r;
            }
        }
    }

    for (int t = 0; t < 5; ++t) item.row(t) = storeRow(rows[static_cast<std::size_t>(t)]);
    h.equipvalue = SysFigure::NumEncrypt(value);
    return item;
}

RuneItem BuildFuwen(plat::Random& random, int type, int lv) {
    RuneItem r;
    r.runeskill = type == -1 ? drawround(random, 11) : std::clamp(type, 0, 11);
    // A drawn level lies in 0 to 5, while a given one is taken as it is. Level 0 is worth 10 and
    // level 3 is worth 40.
    const int level = lv == -1 ? drawround(random, 5) : lv;
    r.runelevel = SysFigure::NumEncrypt(level);
    r.runevalue = SysFigure::NumEncrypt(10 + 10 * static_cast<std::int64_t>(level));
    return r;
}

namespace {

void refreshHero(GameRecord& allinfo, PlayArr& playarr, int heronum, int n) {
    if (heronum < 0 || heronum > 2) return;
    const auto& hero = allinfo.partyheroes[static_cast<std::size_t>(heronum)];
    auto& view = playarr[static_cast<std::size_t>(heronum)];
    if (!hero || !view) return;
    const auto cards = cardimagesOf(*hero);
    switch (n) {
    // The weapon touches two cards: its own picture and the one derived from its equiptype.
    case 1:
        view->cardimages[1] = cards[1];
        view->cardimages[5] = cards[5];
        break;
    case 2: view->cardimages[0] = cards[0]; break;
    case 3: view->cardimages[2] = cards[2]; break;
    default: break; // necklace, ring and runes show on no card picture
    }
    // Copied before the next assignment, because GetHeroData returns full HP and MP and would wipe
    // the current ones. nowhpmp then puts them back within the new maxima.
    const ScrambledNumber hp = view->herostats.curhp;
    const ScrambledNumber mp = view->herostats.curmp;
    view->herostats = GetHeroData(allinfo, *hero);
    nowhpmp(allinfo, playarr, heronum, hp, mp);
}

} // namespace

void putupequip(GameRecord& allinfo, PlayArr& playarr, int heronum, int n) {
    refreshHero(allinfo, playarr, heronum, n);
}

void putdownequip(GameRecord& allinfo, PlayArr& playarr, int heronum, int n) {
    refreshHero(allinfo, playarr, heronum, n);
}

} // namespace kvr
