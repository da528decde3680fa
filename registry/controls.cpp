/*
 * Reaches the input lock, layers and buttons by pointer or name; where one is missing, queries
 * answer false and setters do nothing.
 */
#include "registry/controls.h"

namespace kvr::ui {

bool locked(const Sysinfo& info) { return info.moveLock && *info.moveLock; }

void setLock(Sysinfo& info, bool on) {
    if (info.moveLock) *info.moveLock = on;
}

bool showing(const SpArr& sparr, const std::string& layer) {
    const plat::Container* l = sparr[layer];
    return l && l->shownOnScreen();
}

void onPress(Img& img, const std::string& button, std::function<void()> fn) {
    // The typed lookup also gives null for a name held by something other than a button.
    if (auto b = img.get<plat::Button>(button)) b->onTriggered(std::move(fn));
}

void detach(Img& img, const std::string& button) {
    if (auto b = img.get<plat::Button>(button)) b->removeAllTriggered();
}

void setEnabled(Img& img, const std::string& button, bool on) {
    if (auto b = img.get<plat::Button>(button)) b->setEnabled(on);
}

} // namespace kvr::ui
