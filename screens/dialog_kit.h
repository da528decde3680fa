#pragma once
// What every dialog uses: the standard moves of its layer (the drop-in from
// 100 units above, the lift-out that fades it away, the fade in place), its
// button handlers, its sounds and the input lock. A DialogLayer remembers where
// its layer rests, so a move that interrupts another starts from there.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/registry.h"

namespace kvr {

class DialogLayer {
public:
    explicit DialogLayer(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // Visible at opacity 0, 100 units above its place, moving in over 0.5 s with
    // "easeInOutBack"; `done` runs when the move has ended. Nothing for a missing layer.
    void dropIn(SpArr& sparr, Sysinfo& info, std::function<void()> done = {});
    // Shown at once in its place.
    void show(SpArr& sparr, Sysinfo& info);
    // Up 100 units while fading out over 0.5 s with "easeOutBack"; then hidden
    // and back in its place, and `done` runs.
    void liftOut(SpArr& sparr, Sysinfo& info, std::function<void()> done = {});
    // Fades out over 0.5 s with "easeOutBack" without moving; then hidden with
    // its opacity back at 1, and `done` runs.
    void fadeOut(SpArr& sparr, Sysinfo& info, std::function<void()> done = {});

private:
    // The layer with its moves stopped, at its place; null when it is missing.
    plat::ContainerPtr settle(SpArr& sparr, Sysinfo& info);
    std::string name_;
    std::optional<double> rest_;
};

// Tap handlers attached to named buttons, removed together.
class ButtonHandlers {
public:
    // Nothing for a name that is not a button.
    void attach(Img& img, const std::string& button, std::function<void()> fn);
    void clear(Img& img);
    bool empty() const { return ids_.empty(); }
    std::size_t size() const { return ids_.size(); }

private:
    std::vector<std::pair<std::string, plat::ListenerId>> ids_;
};

// Plays a sound effect through the registry (silent without one).
void playEffect(Sysinfo& info, const std::string& path);

// The game-wide input lock of the turn engine.
void setInputLock(Sysinfo& info, bool locked);
bool inputLock(const Sysinfo& info);

} // namespace kvr
