#pragma once
// Play tests from a saved game: write a game record as the save, continue it
// through the real level entry and enter further levels, each time stepping
// until the entry is over (cover gone, lock released).
#include <cstdint>
#include <string>

#include "state/records.h"
#include "state/sys_build_data.h"
#include "tests/support/game_harness.h"

namespace kvr::test {

// A new game's record as the party builder writes it, from a seeded roll.
GameRecord newGameRecord(std::uint64_t seed = 1);

// The record with its saved stage and floor set.
GameRecord at(GameRecord record, int stage, int floor);

// Starts the game up (if not yet), saves `record` as the game and continues it
// the way the start menu does (Startgame with the saved stage and floor and
// goon). False when start-up or the entry did not finish.
bool continueSaved(GameHarness& game, const GameRecord& record, int maxFrames = 600);

// Any other entry through Startgame, e.g. enter(game, 1, 1) from the town.
bool enter(GameHarness& game, int stage, int floor = 1, bool goon = false, bool endlesschange = false,
           int maxFrames = 600);

// Steps until the level entry under way is over, closing the guide or the
// book when the entry opened one.
bool entryDone(GameHarness& game, int maxFrames = 600);
// While the guide or the book shows: true, and its close is tapped once it
// is attached (the dialog has dropped in), as a player who read it would.
bool closeReading(GameHarness& game);

// A screenshot into $KVR_SHOT_DIR (nothing when it is unset); true when written.
bool shoot(GameHarness& game, const std::string& fileName);

// Short forms for play tests.
long num(const ScrambledNumber& n);
ScrambledNumber enc(long n);
SysBuildData& gameData(GameHarness& game);
// The saved game (an empty record when none can be read, with a test failure).
GameRecord savedGame(GameHarness& game);
// How often a sound effect whose file name holds `file` has played.
int played(GameHarness& game, const std::string& file);

// Whether a picture of this atlas name lies anywhere under a layer (a toast's text, say).
bool layerShows(GameHarness& game, const std::string& layer, const std::string& picture);

// The input lock of the play screen.
bool locked(GameHarness& game);

// The digits a number label shows ("" when there is no such label).
std::string labelDigits(GameHarness& game, const std::string& name);

} // namespace kvr::test
