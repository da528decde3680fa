// The intro story.
#include "screens/sys_story.h"

#include "platform/services.h"
#include "screens/img_add.h"
#include "screens/sm.h"

namespace {
constexpr const char* kOpen = "res/sound/open.mp3";

std::string pageName(int n) { return "story00" + std::to_string(n); }

// Lets go of the old texture before setting the new picture; does nothing when img has no picture
// of that name.
void setPic(Sysinfo& info, Img& img, const std::string& name, const std::string& picture) {
    if (auto p = img.get<plat::Picture>(name)) {
        p->releaseTexture();
        kvr::setPicture(info, p.get(), picture);
    }
}
} // namespace

// Draws page 0 before the layer drops in, and attaches the button only once it has landed, so no
// page can be turned during the drop.
void SysStory::ShowStory(SpArr& sparr, Sysinfo& info, Img& img) {
    kvr::setInputLock(info, true);
    kvr::playEffect(info, kOpen);
    buttons_.clear(img);
    page_ = 0;
    showpage(img, info);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    layer_.dropIn(sparr, info, [this, sp, im, in] {
        buttons_.clear(*im);
        buttons_.attach(*im, "storyclose", [this, sp, im, in] { next(*sp, *in, *im); });
    });
}

void SysStory::showpage(Img& img, Sysinfo& info) {
    // Page 2 uses "story002" as background and "story002a" as text.
    setPic(info, img, "storybg", pageName(page_));
    setPic(info, img, "storytext", pageName(page_) + "a");
}

// Turns one page per press; on the last page it starts BulidHero, then removes the button and
// lifts the layer.
void SysStory::next(SpArr& sparr, Sysinfo& info, Img& img) {
    if (page_ < pages - 1) {
        kvr::playEffect(info, kOpen);
        ++page_;
        showpage(img, info);
        return;
    }
    if (info.sm) info.sm->bulidhero.BulidHero(sparr, info, img, 0);
    buttons_.clear(img);
    layer_.liftOut(sparr, info);
}
