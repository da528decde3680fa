#pragma once
// What every dialog's controller shares: the play screen's input lock, whether
// a layer shows, and the press handlers of named buttons.
#include <functional>
#include <string>

#include "registry/registry.h"

namespace kvr::ui {

// The input lock of the game screen (GPDeal's moveboolean, reached through
// Sysinfo::moveLock); a world without a play screen is never locked.
bool locked(const Sysinfo& info);
void setLock(Sysinfo& info, bool on);

// Whether a layer exists and shows (itself and every parent).
bool showing(const SpArr& sparr, const std::string& layer);

// Press handlers of a named button; detach drops every handler it has.
void onPress(Img& img, const std::string& button, std::function<void()> fn);
void detach(Img& img, const std::string& button);
void setEnabled(Img& img, const std::string& button, bool on);

} // namespace kvr::ui
