/*
 * Looks up registry entries and pictures by name and turns a missing one into a false answer or no
 * action, so callers need no null checks.
 */
#include "play/play_ui.h"

#include "play/gp.h"
#include "screens/img_add.h"

namespace kvr::play {

bool locked(const Sysinfo& info) { return info.gp && info.gp->GPdeal.moveboolean; }

// A plain flag, not a count: one call with false releases the lock however many calls set it.
void setLock(Sysinfo& info, bool on) {
    if (info.gp) info.gp->GPdeal.moveboolean = on;
}

bool showing(const SpArr& sparr, const std::string& layer) {
    const plat::Container* l = sparr[layer];
    return l && l->shownOnScreen();
}

// The listener id is dropped here, so such a handler is taken off through detach.
void onPress(Img& img, const std::string& button, std::function<void()> fn) {
    if (auto b = img.get<plat::Button>(button)) b->onTriggered(std::move(fn));
}

void detach(Img& img, const std::string& button) {
    if (auto b = img.get<plat::Button>(button)) b->removeAllTriggered();
}

void setEnabled(Img& img, const std::string& button, bool on) {
    if (auto b = img.get<plat::Button>(button)) b->setEnabled(on);
}

void showPicture(Img& img, const Sysinfo& info, const std::string& name, const std::string& picture) {
    if (auto p = img.get<plat::Picture>(name)) kvr::setPicture(info, p.get(), picture);
}

} // namespace kvr::play
