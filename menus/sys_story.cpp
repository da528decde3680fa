// The intro story.
#include "menus/sys_story.h"

#include "menus/sm.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"

namespace {
// Page 3 gives "story003", and showpage adds "a" for its text picture, "story003a".
std::string pageName(int n) { return "story00" + std::to_string(n); }
} // namespace

void SysStory::ShowStory(SpArr& sparr, Sysinfo& info, Img& img) {
    kvr::ui::setLock(info, true);
    // A press left from an earlier showing would turn pages while the dialog is still coming in,
    // so the new one is attached in dialogIn's callback.
    kvr::ui::detach(img, "storyclose");
    page_ = 0;
    showpage(img, info);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::dialogIn(sparr, info, "startshowstage", [this, sp, im, in] {
        kvr::ui::detach(*im, "storyclose");
        kvr::ui::onPress(*im, "storyclose", [this, sp, im, in] { next(*sp, *in, *im); });
    });
}

void SysStory::showpage(Img& img, Sysinfo& info) {
    kvr::setPicture(img, info, "storybg", pageName(page_));
    kvr::setPicture(img, info, "storytext", pageName(page_) + "a");
}

void SysStory::next(SpArr& sparr, Sysinfo& info, Img& img) {
    // Presses on pages 0 to 4 turn the page; a press on page 5 falls through to the party builder.
    if (page_ < pages - 1) {
        if (info.playSound) info.playSound(kvr::dialogSound);
        ++page_;
        showpage(img, info);
        return;
    }
    if (info.sm) info.sm->bulidhero.BulidHero(sparr, info, img, 0);
    // Detached as the dialog starts to leave, so a second press can't call BulidHero again.
    kvr::ui::detach(img, "storyclose");
    kvr::dialogOut(sparr, info, "startshowstage", {}, false);
}
