#pragma once
// How every dialog layer comes and goes: in from 100 units above its place
// while it fades in, out the same way. Its place is where construction put
// it, taken at its first move and kept in SpArr::places, so a dialog opened
// or closed again while it moves still ends at its place. The input lock and
// the handlers stay with the dialog's owner.
#include <functional>
#include <string>

#include "registry/registry.h"

namespace kvr {

inline constexpr const char* dialogSound = "res/sound/open.mp3";

// Plays the dialog sound (unless `sound` is false), shows the layer at opacity
// 0 and 100 units above its place, and moves it in over 0.5 s with
// "easeInOutBack"; `shown` runs when it has arrived.
void dialogIn(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> shown = {},
              bool sound = true);

// Plays the dialog sound (unless `sound` is false) and moves the layer up 100
// units while it fades out over 0.5 s with "easeOutBack"; then hides it, puts
// it back at its place and runs `hidden`.
void dialogOut(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> hidden = {},
               bool sound = true);

// Plays the dialog sound (unless `sound` is false) and fades the layer out in
// place over 0.5 s with "easeOutBack"; then hides it at opacity 1 and runs `hidden`.
void dialogFadeOut(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> hidden = {},
                   bool sound = true);

} // namespace kvr
