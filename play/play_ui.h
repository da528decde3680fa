#pragma once
// Small things the play screen's controllers share: the input lock, whether a
// layer shows, button handlers and pictures by name.
#include <functional>
#include <string>

#include "shell/registry.h"

namespace kvr::play {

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
