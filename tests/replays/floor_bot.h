#pragma once
// Plays the floors of the headless game by touches on the grid, as a
// careful player would: fight what stands in reach, walk toward the nearest
// monster, take the floor key, bump the chest open and take what it holds,
// then touch the exit. Used by the scripts that record replays.
#include <string>

#include "tests/support/game_harness.h"

namespace kvr::test {

// Steps until the action under way is over (lock clear, no entry) and the
// markers are back; a guide or book that opened is read and closed.
bool settle(GameHarness& g, int maxFrames = 900);

// The centre of grid cell c, in output pixels.
plat::Point cellCentre(GameHarness& g, int cell);
void tapCell(GameHarness& g, int cell);

// What ended a floor's play.
enum class FloorEnd { Stairs, Result, Stuck };
// What the party did on the way.
struct FloorLog {
    int strikes = 0;         // touches on attack markers
    int kills = 0;           // monsters that fell
    bool keyTaken = false;   // the floor key was picked up
    bool chestTaken = false; // a chest's item went into the bag
    bool exitTouched = false;
};
// Plays the current floor until the stairs dialog or the result panel shows
// (Stuck after maxActions or with nothing left to do).
FloorEnd playFloor(GameHarness& g, FloorLog* log = nullptr, int maxActions = 250);

// The cell of the first entity with this name in the current map; -1 none.
int cellOf(GameHarness& g, const std::string& name);

} // namespace kvr::test
