#pragma once
// The scripts that record the stored replays: each drives the headless game
// by control names, as a player would, and marks checkpoints on the way.
// Run them again (KVR_RECORD_REPLAYS=1) when a layout or a timing changes.
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shell/replay.h"
#include "tests/support/replay_run.h"

namespace kvr::test {

struct ReplayScript {
    const char* name; // the files NAME.replay.json and NAME.expect.json
    // Records it; unset for a replay kept from a window session (played, never recorded again).
    std::function<RecordedGame::Recording()> record;
};
const std::vector<ReplayScript>& replayScripts();
// Test listings name the replay rather than dumping its bytes.
inline void PrintTo(const ReplayScript& s, std::ostream* os) { *os << s.name; }

// A step of a script that did not go as the script expects.
struct ScriptFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The new game script up to the town, with the host's events on the way
// when asked (the session test plays that back in memory).
RecordedGame::Recording recordNewGame(bool hostEvents);

} // namespace kvr::test
