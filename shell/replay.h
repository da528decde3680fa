#pragma once
// Replays: one seeded session of the game as what reached it, frame by frame:
// touches (a tap on a named control, or the phases of a touch at a point), the
// host's events (background, foreground, the back key), typed text and the
// maker's server replies, with named checkpoints between them. The file form
// is JSON, one event a line:
//
//   {"kelvoran-replay": 1, "seed": 7, "width": 360, "height": 640,
//    "language": "en", "build": 0, "frames": 900,
//    "servers": {"maker": "", "probeSearch": "", "probeStore": ""},
//    "save": {...the save record at the start, or null for a fresh folder...},
//    "events": [
//     {"frame": 250, "tap": "start", "hold": 1},
//     {"frame": 260, "touch": "began", "x": 120.5, "y": 300},
//     {"frame": 300, "host": "background"},   (also "foreground", "back")
//     {"frame": 301, "text": "12345678"},
//     {"frame": 302, "reply": {"url": "...", "head": false, "status": 200, "ok": true, "body": "G", "error": ""}},
//     {"frame": 400, "checkpoint": "town"}]}
//
// A frame is the number of frames the engine had stepped when the event came:
// the game meets it in the next frame.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "registry/registry.h"
#include "shell/world.h"

namespace kvr {

struct ReplayEvent {
    enum class Kind { Tap, Touch, Background, Foreground, Back, Text, Reply, Checkpoint };
    std::uint64_t frame = 0;
    Kind kind = Kind::Tap;
    std::string name;                                 // Tap: the control; Text: the text; Checkpoint: its name
    int hold = 1;                                     // Tap: frames from began to ended
    plat::TouchPhase phase = plat::TouchPhase::Began; // Touch
    double x = 0, y = 0;                              // Touch, in output pixels
    std::string url;                                  // Reply: the request it answers
    bool head = false;                                // Reply: to a HEAD request
    plat::HttpResult reply;                           // Reply
};

struct Replay {
    std::uint64_t seed = 1;
    int width = 360, height = 640;
    std::string language = "en"; // the system language the platform reports
    BuildVariant build = BuildVariant::Android;
    ServerConfig servers; // all empty: nothing left the machine
    // The save record when the session began; none for a fresh data folder.
    std::optional<std::map<std::string, plat::Value>> save;
    std::vector<ReplayEvent> events; // in frame order
    std::uint64_t frames = 0;        // where the session ended
};

std::string replayToJson(const Replay& replay);
// nullopt (the reason in *error) for a text that is not a replay; unknown
// event kinds are refused too, so a newer file is not half played. The text
// is held to the save record's reading limits (nesting, array length, values
// in all) before any of it is built, the save to its 32 MiB as well; every
// number is checked against its range as the number it is (no width of
// 4294967656 read as 360), and a refusal names the field ("width",
// "events[3].hold", "save: ...").
std::optional<Replay> replayFromJson(const std::string& text, std::string* error = nullptr);
// Files larger than 64 MiB are refused.
std::optional<Replay> readReplayFile(const std::string& path, std::string* error = nullptr);
// Through a temporary file renamed over the old one.
bool writeReplayFile(const std::string& path, const Replay& replay, std::string* error = nullptr);

} // namespace kvr
