#pragma once
// The soak's touch list: what it did, one line per step, in a form that it
// can read back and play again.
//
//   kvr_soak build 0 size 360x640
//   episode 1 seed 77 lang en start menu
//   episode 2 seed 78 lang zh-CN start game 3 2 4411 900
//   tap 180 320 2 12 startbutton         x y, frames held, frames after, what it aimed at
//   drag 30 40 90 40 4 10 landbg0>landbg1 from, to, moves, frames after
//   back 5                               the back key, frames after
//   pause 30 8                           background for 30 frames, then foreground, frames after
//   wait 40
//   end frames 51392 effects 633         what a passing run came to
#include <cstdint>
#include <optional>
#include <string>

namespace kvr::soak {

// How an episode begins: a fresh data folder at the start menu, the same
// folder restarted (the record read back by the game), or a saved game
// continued at a stage and floor (0 the town, -1 the endless tower).
struct Episode {
    int number = 1;
    std::uint64_t seed = 1; // the game's random source
    std::string lang = "en";
    enum class Start { Menu, Resume, Game } start = Start::Menu;
    int stage = 0, floor = 1;
    std::uint64_t recordSeed = 1; // the saved game's roll
    long gold = 0;
};

struct Action {
    enum class Kind { Tap, Drag, Back, Pause, Wait } kind = Kind::Wait;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    int held = 1;   // tap: frames between began and ended; drag: moves
    int frames = 1; // frames stepped after it (pause: frames in the background)
    int after = 1;  // pause: frames after the foreground
    std::string label;
};

// The last line of a list whose run passed: what the run came to, so that a
// replay can tell that it went the same way.
struct End {
    long frames = 0;
    long effects = 0; // sound effects played
};

// One line of the list: an episode, a step, the end, or nothing (the header,
// blank lines, comments).
struct Line {
    std::optional<Episode> episode;
    std::optional<Action> action;
    std::optional<End> end;
};

std::string formatEpisode(const Episode& e);
std::string formatAction(const Action& a);
std::string formatEnd(const End& e);
// nullopt for a line that is not part of the list.
std::optional<Line> parseLine(const std::string& text, std::string* why = nullptr);

} // namespace kvr::soak
