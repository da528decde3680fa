/*
 * Turns the state of the 6 by 6 floor grid into one touch at a time until the floor ends. Each
 * round of playFloor lets settle run the last touch to its end, compares a census of the floor
 * with the previous one to fill the log, then picks one action and taps a cell. The choice rests
 * on occupancy, which maps cells to entity indices, and on firstStep, a breadth-first search over
 * that map. Nothing is remembered about the floor between rounds except the census, so the plan is
 * made anew from the live map.
 */
#include "tests/replays/floor_bot.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <variant>

#include "play/gp.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace kvr::test {

namespace {

FloorMap& map(GameHarness& g) { return g.info()->sysBuildData->mapinfo; }

// "block130" gives 130. A name that does not begin with "block", or has no digits after it, gives
// -1, which matches none of the numbers tested here. std::stoi stops at the first non-digit, so
// "block12x" would read as 12.
int numberOf(const std::string& name) {
    if (name.rfind("block", 0) != 0) return -1;
    try {
        return std::stoi(name.substr(5));
    } catch (...) {
        return -1;
    }
}

bool isChest(int n) { return n >= 106 && n <= 114 && n % 2 == 0; }
bool isPickup(const MapEntity& e) {
    const int n = numberOf(e.entityname);
    if (n == 102 || n == 103 || n == 104 || n == 105 || n == 130 || n == 136) return true;
    // An opened crate or chest is taken by a step.
    return (n == 131 || isChest(n)) && !std::holds_alternative<std::monostate>(e.thingextra);
}
// The ismob test comes first, so hit points are read for monsters alone.
bool living(const MapEntity& e) { return e.ismob() && SysFigure::ArrToNum(e.mobstats.mobhp) > 0; }

// The same control can carry other pictures, so being shown is not enough: the picture decides
// whether a touch there is a strike.
bool attackMarker(GameHarness& g, int cell) {
    const std::string m = "landmove" + std::to_string(cell);
    return g.shown(m) && g.picture(m) == "image039";
}

// What stands on each cell: -1 nothing, else the entity index.
std::array<int, 36> occupancy(GameHarness& g) {
    std::array<int, 36> at;
    at.fill(-1);
    const auto& es = map(g).entities;
    for (std::size_t i = 0; i < es.size(); ++i) {
        // A fallen monster may still be in the list; skipping it leaves its cell free to walk on.
        if (es[i].empty() || (es[i].ismob() && !living(es[i]))) continue;
        const int c = es[i].entitycell.index();
        // An entity without a cell on the grid is left out. When two share a cell, the later one
        // in the list wins.
        if (c >= 0 && c < 36) at[static_cast<std::size_t>(c)] = static_cast<int>(i);
    }
    return at;
}

// The first step from the hero toward any goal cell (a goal may itself be
// blocked: the path ends beside it); -1 when none is reachable.
int firstStep(GameHarness& g, const std::vector<int>& goals, bool besideOnly, bool throughCrates) {
    const auto at = occupancy(g);
    const auto& es = map(g).entities;
    const int hero = map(g).partycell.index();
    // Pickups count as open floor because a step takes them. Crates (131) are passable only on
    // request, and everything else that stands on a cell blocks it.
    auto passable = [&](int c) {
        const int i = at[static_cast<std::size_t>(c)];
        if (i < 0) return true;
        const MapEntity& e = es[static_cast<std::size_t>(i)];
        if (isPickup(e)) return true;
        return throughCrates && numberOf(e.entityname) == 131;
    };
    auto isGoal = [&](int c) {
        for (int goal : goals) {
            if (!besideOnly && c == goal) return true;
            // Cells are numbered row by row: cell 14 is column 2, row 2, so with besideOnly its
            // goal cells are 13, 15, 8 and 20, and not 14 itself.
            const int dx = std::abs(c % 6 - goal % 6), dy = std::abs(c / 6 - goal / 6);
            if (besideOnly && dx + dy == 1) return true;
        }
        return false;
    };
    std::array<int, 36> from;
    // -2 marks a cell not yet reached and -1 the hero's own; any other value is the cell it was
    // reached from.
    from.fill(-2);
    from[static_cast<std::size_t>(hero)] = -1;
    std::deque<int> queue{hero};
    while (!queue.empty()) {
        const int c = queue.front();
        queue.pop_front();
        if (c != hero && isGoal(c)) {
            // Walks the trail back until the cell whose predecessor is the hero. For a path 14,
            // 15, 16 it goes from 16 to 15 and returns 15.
            int step = c;
            while (from[static_cast<std::size_t>(step)] != hero) step = from[static_cast<std::size_t>(step)];
            return step;
        }
        // The same -1 as for "unreachable", so a caller that cares about standing beside a goal
        // has to test that itself.
        if (c == hero && isGoal(c)) return -1; // already there
        const int x = c % 6, y = c / 6;
        const std::array<std::pair<int, int>, 4> around{{{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}};
        for (auto [nx, ny] : around) {
            // The bounds are checked on column and row, not on the cell number; otherwise a step
            // right from cell 5 would wrap to cell 6 on the next row.
            if (nx < 0 || nx > 5 || ny < 0 || ny > 5) continue;
            const int n = nx + 6 * ny;
            if (from[static_cast<std::size_t>(n)] != -2) continue;
            // A goal that is itself blocked may be entered as the last cell of a path. With
            // besideOnly it stays closed, since the path should end next to it.
            const bool goalCell = !besideOnly && std::find(goals.begin(), goals.end(), n) != goals.end();
            if (!passable(n) && !goalCell) continue;
            from[static_cast<std::size_t>(n)] = c;
            queue.push_back(n);
        }
    }
    return -1;
}

// KVR_BOT_TRACE=1 prints each decision (for a script that gets stuck).
void trace(GameHarness& g, const char* what, int cell) {
    // The environment is read once, at the first call; setting the variable later has no effect.
    static const bool on = std::getenv("KVR_BOT_TRACE") != nullptr;
    if (!on) return;
    const FloorMap& m = map(g);
    const auto& lead =
        g.info()
            ->sysBuildData->playarr[static_cast<std::size_t>(g.info()->sysBuildData->allinfo.globalinfo.partyorder[0])];
    std::fprintf(stderr, "frame %llu floor %d hero %d hp %ld: %s %d\n",
                 static_cast<unsigned long long>(g.engine().frameCount()), m.floorcounter[0], m.partycell.index(),
                 lead ? SysFigure::ArrToNum(lead->herostats.curhp) : -1L, what, cell);
}

bool adjacent(int a, int b) { return std::abs(a % 6 - b % 6) + std::abs(a / 6 - b / 6) == 1; }

} // namespace

plat::Point cellCentre(GameHarness& g, int cell) {
    const plat::Rect b = g.bounds("landbg" + std::to_string(cell));
    return {b.x + b.width / 2, b.y + b.height / 2};
}

void tapCell(GameHarness& g, int cell) {
    const plat::Point p = cellCentre(g, cell);
    g.touchAt(p.x, p.y);
}

int cellOf(GameHarness& g, const std::string& name) {
    for (const auto& e : map(g).entities)
        if (e.entityname == name) return e.entitycell.index();
    return -1;
}

bool settle(GameHarness& g, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        // A frame always passes before the first look, so a touch just made is not mistaken for
        // one already finished.
        g.step();
        Sysinfo* info = g.info();
        if (!info || !info->gp || info->gp->entering || g.shown("bgstage")) continue;
        // Closing something read takes frames of its own, so the checks start over on the next
        // frame.
        if (closeReading(g)) continue;
        // Tested before the lock, because these two panels end the wait whether or not the lock is
        // clear.
        if (g.shown("doorstage") || g.shown("winfailstage")) return true;
        if (!locked(g)) {
            g.step(14); // the markers come back twelve frames after the hand-over
            return true;
        }
    }
    return false;
}

FloorEnd playFloor(GameHarness& g, FloorLog* log, int maxActions) {
    FloorLog own;
    // The counts are added to whatever the caller's log already holds; a caller who wants figures
    // for one floor passes a fresh log.
    FloorLog& done = log ? *log : own;
    // What lay on the floor before the last action, to see what it changed.
    auto census = [&] {
        std::array<int, 3> n{}; // living monsters, keys, chests
        for (const auto& e : map(g).entities) {
            // The bool results are added as 0 or 1.
            n[0] += living(e);
            n[1] += numberOf(e.entityname) == 130;
            // The even numbers 106 to 114 and the odd ones 107 to 115 share one total, so a change
            // from one to the other does not read as a chest taken.
            n[2] += isChest(numberOf(e.entityname)) ||
                    (numberOf(e.entityname) % 2 == 1 && numberOf(e.entityname) >= 107 && numberOf(e.entityname) <= 115);
        }
        return n;
    };
    std::array<int, 3> before = census();
    for (int action = 0; action < maxActions; ++action) {
        if (!settle(g)) return FloorEnd::Stuck;
        const std::array<int, 3> now = census();
        // The effect of an action is credited one round later, before the end panels are tested,
        // so the action that ends the floor still counts. A fall from 3 monsters to 1 adds 2; a
        // rise adds nothing.
        done.kills += std::max(0, before[0] - now[0]);
        done.keyTaken |= now[1] < before[1];
        done.chestTaken |= now[2] < before[2];
        before = now;
        if (g.shown("doorstage")) return FloorEnd::Stairs;
        if (g.shown("winfailstage")) return FloorEnd::Result;
        const FloorMap& m = map(g);
        const int hero = m.partycell.index();
        const auto at = occupancy(g);
        // Within reach: strike.
        int target = -1;
        for (int c = 0; c < 36; ++c) {
            const int i = at[static_cast<std::size_t>(c)];
            // With several markers in reach, the highest cell number is struck, as later matches
            // overwrite earlier ones.
            if (i >= 0 && living(m.entities[static_cast<std::size_t>(i)]) && attackMarker(g, c)) target = c;
        }
        if (target >= 0) {
            trace(g, "strike", target);
            ++done.strikes;
            tapCell(g, target);
            continue;
        }
        std::vector<int> things, chests, mobs;
        int exitCell = -1;
        for (const auto& e : m.entities) {
            if (e.empty()) continue;
            const int n = numberOf(e.entityname);
            const int c = e.entitycell.index();
            if (living(e)) mobs.push_back(c);
            else if (n == 130) things.push_back(c);
            else if (isChest(n)) (std::holds_alternative<std::monostate>(e.thingextra) ? chests : things).push_back(c);
            else if (n == 100) exitCell = c;
        }
        auto toward = [&](const std::vector<int>& goals, bool beside) {
            if (goals.empty()) return -1;
            const int s = firstStep(g, goals, beside, false);
            // Crates are tried only when no way around them exists, so a step may land on a
            // crate's cell and the touch then goes to the crate.
            return s >= 0 ? s : firstStep(g, goals, beside, true);
        };
        int step = toward(things, false);
        // This has to come before the walk toward chests: standing beside one, that search would
        // answer -1 and the chest would never be bumped.
        if (step < 0)
            for (int c : chests)
                if (adjacent(hero, c)) step = c; // the bump opens it
        if (step < 0) step = toward(chests, true);
        // Monsters out of reach do not hold the party back: once no key or chest is left, the exit
        // is touched before any walk toward them.
        if (step < 0 && things.empty() && chests.empty() && exitCell >= 0) {
            trace(g, "exit", exitCell);
            done.exitTouched = true;
            tapCell(g, exitCell); // the open exit answers a touch from anywhere
            continue;
        }
        if (step < 0) step = toward(mobs, true);
        if (step < 0) {
            trace(g, "stuck", -1);
            return FloorEnd::Stuck;
        }
        trace(g, "step", step);
        tapCell(g, step);
    }
    return FloorEnd::Stuck;
}

} // namespace kvr::test
