#pragma once
// The motions every game-screen dialog shares: the drop-in when it opens and
// the lift-out when it closes, each with "res/sound/open.mp3".
#include <functional>
#include <string>

#include "shell/registry.h"

namespace kvr::play {

// Shows `layer` at opacity 0, 100 units above its place, and moves it in over
// 0.5 s ("easeInOutBack"); `shown` runs when it has arrived (attach the buttons there).
void dropIn(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> shown = {});
// Moves `layer` 100 units up while fading it out over 0.5 s ("easeOutBack"),
// hides it and puts it back in place; then `hidden` runs.
void liftOut(SpArr& sparr, Sysinfo& info, const std::string& layer, std::function<void()> hidden = {});

// The input lock of the game screen (GPDeal's moveboolean).
bool locked(const Sysinfo& info);
void setLock(Sysinfo& info, bool on);

// Whether a layer exists and shows (itself and every parent).
bool showing(const SpArr& sparr, const std::string& layer);

// Press handlers of a named button; detach drops every handler it has.
void onPress(Img& img, const std::string& button, std::function<void()> fn);
void detach(Img& img, const std::string& button);
void setEnabled(Img& img, const std::string& button, bool on);

// Replaces a named picture's texture by an atlas picture.
void showPicture(Img& img, const Sysinfo& info, const std::string& name, const std::string& picture);

} // namespace kvr::play
