/*
 * Computes monster stats and builds the monster records placed on floors. buildmobdata first
 * writes the kind to the save and marks it as seen, then derives class, stats and frame from kind
 * and rank. mobstatvalues works in stages, each building on the truncated result of the one
 * before: base by depth, then class, rank and the kind's own trait.
 */
#include "state/monsters.h"

#include <algorithm>
#include <cmath>

#include "platform/services.h"
#include "state/save_form.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "state/text_number.h"

namespace kvr {

namespace {

// Kinds in neither this list nor the next fall into class 2, which has no class adjustment.
constexpr std::array<std::string_view, 13> kMelee = {"mob008", "mob005", "mob004", "mob001", "mob010",
                                                     "mob009", "mob002", "mob015", "mob016", "mob017",
                                                     "mob018", "mob019", "mob020"};
constexpr std::array<std::string_view, 11> kMagic = {"mob007", "mob003", "mob012", "mob013", "mob027", "mob028",
                                                     "mob029", "mob030", "mob031", "mob032", "mob011"};

// The values are positions in MobStats, so inserting or moving one shifts where later figures are
// stored.
enum Stat {
    hp = 0,
    atk,
    def,
    blockrate,
    critrate,
    resist,
    drain,
    regen,
    vulnrate,
    poison,
    silencerate,
    weakrate,
    rage,
    healall,
    atkall,
    hitall,
    surehit,
    resistall
};

double tr(double v) { return std::trunc(v); }

} // namespace

int mobclassOf(const std::string& kind) {
    if (std::find(kMelee.begin(), kMelee.end(), kind) != kMelee.end()) return 0;
    if (std::find(kMagic.begin(), kMagic.end(), kind) != kMagic.end()) return 1;
    return 2;
}

std::string mobframeOf(int mobclass, int mobrank) {
    // Rows are classes and columns are ranks: class 1 with rank 2 gives "block23".
    static constexpr std::array<std::array<const char*, 3>, 3> frames = {
        {{"block6", "block9", "block21"}, {"block7", "block10", "block23"}, {"block8", "block11", "block22"}}};
    return frames[static_cast<std::size_t>(std::clamp(mobclass, 0, 2))]
                 [static_cast<std::size_t>(std::clamp(mobrank, 0, 2))];
}

int floormobIndex(const std::string& kind) {
    for (std::size_t i = 0; i < floormob.size(); ++i)
        if (floormob[i] == kind) return static_cast<int>(i);
    // A kind outside the table gets no mark in mobseen.
    return -1;
}

std::array<std::int64_t, MobStats::size> mobstatvalues(int guan, int ceng, const std::string& style, int type) {
    // Evaluated in double in the order written, truncated at every store.
    std::array<double, MobStats::size> m{};
    // With ceng -1, guan is the tower floor; otherwise it is the stage and ceng the floor within
    // it.
    const bool endless = ceng == -1;
    const double s = guan, f = ceng, n = guan;
    double c = 1;
    if (endless) {
        // One step per 8 floors, at least 1. Floor 80 has c = 10, so HP is trunc(86 * 1.9) = 163.
        c = std::max(1.0, tr(n / 8));
        m[hp] = n < 330 ? tr((6 + n) * (1 + (c - 1) / 10)) : 6 + 6 * n;
        m[def] = tr(m[hp] / 6);
        m[atk] = tr(m[hp] / 5);
        m[resist] = tr(n / 5) + 1;
        if (style == "mob000") m[poison] = std::max(1.0, tr(n / 4));
    } else {
        // HP comes first because defence and attack derive from it. Stage 5, floor 3 gives HP
        // trunc(17.16) = 17, defence trunc(3.25) = 3, attack trunc(5.92) = 5 and resist 8.
        m[hp] = tr((6 + s) * (1 + (f - 1) / 10) * 1.3);
        m[def] = tr(m[hp] / 4 - 1);
        m[atk] = tr((m[hp] / 5 + s - 1) * 0.8);
        m[resist] = s + f;
        if (style == "mob000") m[poison] = 3 * s;
    }

    switch (mobclassOf(style)) {
    case 0:
        // The order of factors matters because each store truncates: HP 17 becomes 20 here and 60
        // at rank 2, whereas 17 * 1.2 * 3 in one go would give 61.
        m[hp] = tr(m[hp] * 1.2);
        m[def] = tr(m[def] * 1.5);
        m[blockrate] = endless ? c + n : f + s;
        break;
    case 1:
        m[hp] = tr(m[hp] * 0.6);
        m[atk] = tr(m[atk] * 0.6);
        m[def] = tr(m[def] * 0.5);
        break;
    default: break;
    }

    if (type == 1) {
        m[hp] = tr(m[hp] * 2);
    } else if (type == 2) {
        m[atk] = tr(m[atk] * 1.5);
        m[hp] = tr(m[hp] * 3);
        m[def] = tr(m[def] * 1.2);
    }

    const double G = guan;
    // "mob013" yields 13. Names of another shape give -1 and get no trait.
    const int kind = style.size() == 6 && style.rfind("mob", 0) == 0
                         ? static_cast<int>(kvr::leadingNumber(std::string_view(style).substr(3)))
                         : -1;
    switch (kind) {
    case 1: m[def] = tr(m[def] * 2); break;
    case 2:
    case 13: m[weakrate] = 3 * G; break;
    case 3:
    case 25: m[hitall] = 1; break;
    case 4:
    case 26: m[hp] = tr(m[hp] * 1.5); break;
    case 5:
    case 14:
    case 29: m[atk] = tr(m[atk] * 1.5); break;
    case 9:
        m[surehit] = 1;
        m[atk] = tr(m[atk] * 0.6);
        break;
    // Adds to the block rate that class 0 has already set, as "mob010" is in the melee list.
    case 10: m[blockrate] = m[blockrate] + 3 * G; break;
    case 11:
        // This kind is in the magic list, so its factors apply on top of the reductions made
        // there.
        m[atk] = tr(m[atk] * 3);
        m[hp] = tr(m[hp] * 5);
        m[def] = tr(m[def] * 3);
        m[blockrate] = 100;
        break;
    case 12: m[healall] = std::max(1.0, tr(G / 3)); break;
    case 15:
    case 21:
    case 31: m[vulnrate] = 3 * G; break;
    case 16:
    case 32: m[resist] = tr(m[resist] * 1.5); break;
    case 17: m[rage] = G; break;
    case 18: m[regen] = G; break;
    case 19:
    case 24: m[critrate] = 3 * G; break;
    case 20:
    case 23: m[drain] = 100; break;
    case 22:
    case 27: m[silencerate] = 3 * G; break;
    case 28: m[atkall] = tr((G + 1) / 2); break;
    case 30: m[resistall] = tr(G + 0.5); break;
    default: break; // 000, 006, 007, 008: nothing more
    }

    // Halving can reach zero: a magic monster on stage 1, floor 1 has defence 1, which truncates
    // to 0 and is raised to 1 here.
    m[def] = std::max(1.0, m[def]);
    m[atk] = std::max(1.0, m[atk]);

    std::array<std::int64_t, MobStats::size> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double v = tr(m[i]);
        // Converting a double beyond the 64-bit range is undefined, so values are capped a little
        // inside it.
        out[i] = v >= 9.0e18 ? INT64_MAX : v <= -9.0e18 ? INT64_MIN : static_cast<std::int64_t>(v);
    }
    return out;
}

MobRecord buildmobdata(GameRecord& allinfo, plat::SaveRecord* so, int guan, int ceng, CellPos p,
                       const std::string& style, int type) {
    // The saved floor remembers its kinds in placement order.
    if (so && so->has(kPlaydataKey)) {
        // Entry 18 grows by one kind per call; takeSavedKinds empties it before a new floor is
        // filled.
        plat::Value kinds = so->get(kPlaydataKey)[0][18];
        kinds.mutableArray().emplace_back(style);
        writeSavedGlobal(*so, 18, std::move(kinds));
    }

    const int index = floormobIndex(style);
    // Only the first sighting of a kind writes the marks. With a null save pointer the mark is
    // still made in allinfo.
    if (index >= 0 && !flagat(allinfo.globalinfo.mobseen, 10 + index)) {
        setflag(allinfo.globalinfo.mobseen, 10 + index, true, kMobseenLimit);
        if (so) writeSavedGlobal(*so, 7, flagsValue(allinfo.globalinfo.mobseen));
    }

    MobRecord mob;
    mob.entityname = style;
    mob.entitycell = p;
    // The clamped rank feeds both the stats and the frame, so the two agree for any input.
    mob.mobrank = std::clamp(type, 0, 2);
    mob.mobclass = mobclassOf(style);
    const auto values = mobstatvalues(guan, ceng, style, mob.mobrank);
    for (int i = 0; i < MobStats::size; ++i)
        mob.mobstats[i] = SysFigure::NumEncrypt(values[static_cast<std::size_t>(i)]);
    mob.mobframe = mobframeOf(mob.mobclass, mob.mobrank);
    mob.mobstatus = MobStatus{};
    return mob;
}

} // namespace kvr
