#pragma once
// Replays as tests. A replay is made by a script that drives the headless
// game by control names while a recorder keeps what reached it
// (RecordedGame), and is stored under tests/replays/ as NAME.replay.json; the
// save record at each of its checkpoints and at its end is stored beside it
// as NAME.expect.json. The test plays the stored replay on a fresh headless
// game and compares: KVR_UPDATE_REPLAYS=1 rewrites the expectations from the
// replays as they play, KVR_RECORD_REPLAYS=1 runs the scripts again first
// (when layouts or timings changed) and rewrites both files.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/replay.h"
#include "shell/replay_session.h"
#include "tests/support/game_harness.h"

namespace kvr::test {

// The headless game of a replay's header: seed, screen, language, build, servers.
GameOptions replayOptions(const Replay& replay);

// A headless game whose session is recorded from its first frame.
class RecordedGame {
public:
    // `prepareSave` writes the save record the session starts from (unset: a fresh folder).
    explicit RecordedGame(GameOptions options = {}, std::function<void(plat::SaveRecord&)> prepareSave = {});
    GameHarness& game() { return *game_; }
    // A named checkpoint at the current frame; the save record there is kept too.
    void checkpoint(const std::string& name);
    // The session so far, with a last checkpoint "end", and the save records seen.
    struct Recording {
        Replay replay;
        std::vector<std::pair<std::string, std::string>> saves;
    };
    Recording finish();
    // The save records (JSON) seen at the checkpoints while recording.
    const std::vector<std::pair<std::string, std::string>>& saves() const { return saves_; }

private:
    ReplayRecorder* recorder_ = nullptr; // the harness keeps it as long as the host
    std::unique_ptr<GameHarness> game_;
    std::vector<std::pair<std::string, std::string>> saves_;
};

// A replay played to its end on a fresh headless game.
struct PlayedReplay {
    std::vector<std::pair<std::string, std::string>> saves; // the save record (JSON) at each checkpoint, in order
    std::vector<std::string> problems;                      // what did not play as recorded
};
PlayedReplay playReplay(const Replay& replay);

// "" when both lists hold the same checkpoints (in order) with the same
// records; else what differs, checkpoint by checkpoint and key by key, with
// the place in the value where it first differs.
std::string compareSaves(const std::vector<std::pair<std::string, std::string>>& expected,
                         const std::vector<std::pair<std::string, std::string>>& actual);

// The expectation file's form: each checkpoint's record, one key a line.
std::string expectationJson(const std::vector<std::pair<std::string, std::string>>& saves);
// nullopt when the file is missing or not of that form.
std::optional<std::vector<std::pair<std::string, std::string>>> readExpectation(const std::string& path);

bool envFlag(const char* name);

} // namespace kvr::test
