#pragma once
// The touch soak: the real game headless, played by random touches (taps and
// drags on the controls a player can reach and on grid cells, the back key,
// background and foreground), checked after every step: nothing crashed, the
// input lock is never left set with nothing to release it, the per-frame
// handlers stay bounded and the save record on disk reads back.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "tools/soak/soak_log.h"

namespace kvr::soak {

struct Options {
    BuildVariant build = BuildVariant::Android;
    std::uint64_t seed = 1;
    int steps = 1000;       // random steps in all
    int episodeSteps = 150; // steps before the program starts again
    int width = 360, height = 640;
    std::string resDir;
    std::string logPath;  // the touch list, written as it goes ("" for none)
    std::string dataRoot; // data folders go under it
    bool trace = false;   // a line a step on stderr
    bool rush = false;    // touches one to three frames apart, mostly
};

struct Result {
    bool ok = true;
    int episode = 0;
    int step = 0; // the step after which the check failed (0: at an episode's start)
    std::string why;
    std::string gameReplay; // the failing episode as a replay file of the game's own ("" when none)
    // What the run went through.
    long frames = 0;
    int playSteps = 0; // steps taken on the play screen
    std::size_t maxHandlers = 0, maxTweens = 0;
    std::map<std::string, int> sounds; // effects played, by file name
    int worldRestarts = 0;             // the game world started again (a language change)
};

// Random steps from the seed.
Result run(const Options& options);
// A touch list as run() writes it (the header's build and size are the caller's to read).
Result replay(const Options& options, const std::vector<Line>& lines);

// The header line of a touch list, and reading it back.
std::string header(const Options& options);
bool parseHeader(const std::string& line, Options& options);

} // namespace kvr::soak
