#pragma once
// Recording a session into a replay and playing one back. Both put a platform
// of their own between the host and the real one: it passes every service
// through, except that it sees the host's events, typed text and the server's
// replies (recording) or delivers them from the replay (playing). Touches are
// watched on the engine; a touch that begins and ends on a button that the
// world knows by name is kept as a tap on that name, every other touch by its
// points.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "shell/replay.h"

class Kelvoran;

namespace kvr {

class ReplayPlatform;

class ReplayRecorder {
public:
    // `header` gives the seed, screen, language, build and servers the
    // session runs with; the save record of the build is taken from `inner`
    // now, as the session's start.
    ReplayRecorder(plat::Platform& inner, Replay header);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The platform to run the host on.
    plat::Platform& platform();
    // Taps on this host's named buttons are kept by name.
    void nameControlsOf(Kelvoran& host) { host_ = &host; }
    void checkpoint(const std::string& name);
    // The session so far, ending at the current frame.
    Replay replay() const;
    // Events recorded since the last call (for writing the file as it grows).
    bool changedSinceLastAsked();

private:
    void add(ReplayEvent e);
    void onTouch(plat::TouchPhase phase, double x, double y);
    std::string buttonAt(double x, double y) const;

    plat::Platform& inner_;
    std::unique_ptr<ReplayPlatform> platform_;
    Kelvoran* host_ = nullptr;
    Replay replay_;
    bool changed_ = false;
    // The touch under way.
    std::size_t beganAt_ = SIZE_MAX; // its Began event; SIZE_MAX when none
    std::string beganOn_;            // the named button it began on
    bool moved_ = false;
};

class ReplayPlayer {
public:
    // Writes the replay's starting save record into `inner`'s data folder
    // (which should hold none; a fresh folder); the host is then made on
    // platform() and given to attach().
    ReplayPlayer(plat::Platform& inner, Replay replay);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    plat::Platform& platform();
    void attach(Kelvoran& host) { host_ = &host; }
    const Replay& replay() const { return replay_; }

    // Gives the game the events due at the engine's current frame; call it
    // before each step. Checkpoints due call onCheckpoint.
    void feed();
    // feed(), then one engine step.
    void step();
    // Steps until finished(); false when a problem was met on the way.
    bool playToEnd();
    // Every event given and the session's last frame reached.
    bool finished() const;
    // What did not play as recorded ("frame 312: no control "buildyes"").
    const std::vector<std::string>& problems() const { return problems_; }

    std::function<void(const std::string& checkpoint)> onCheckpoint;

private:
    void apply(const ReplayEvent& e);
    plat::DisplayObject* control(const std::string& name) const;

    plat::Platform& inner_;
    Replay replay_;
    std::unique_ptr<ReplayPlatform> platform_;
    Kelvoran* host_ = nullptr;
    std::size_t next_ = 0;
    struct PendingEnd {
        std::uint64_t frame;
        plat::Point at;
    };
    std::vector<PendingEnd> ends_;
    std::vector<std::string> problems_;
};

} // namespace kvr
