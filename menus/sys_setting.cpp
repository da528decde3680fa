/*
 * Runs the settings dialog, which takes one of three forms: over the menu, in town or on a floor.
 * showsetting picks the form and fills in the pictures, and the buttons are attached once the
 * dialog has arrived. Sound switches are saved at once, while a language change waits in lang_
 * until a plain close. Every exit passes through close, which acts only after the dialog has moved
 * out. During play the input lock is held from opening on, and whichever step ends the exit has to
 * release it.
 */
#include "menus/sys_setting.h"

#include "menus/sm.h"
#include "menus/sys_version.h"
#include "online/gp_talk.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/sys_build.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

const std::string kLayer = "settingstage";
const char* const kButtons[] = {"settingkey", "sound", "effect",       "languageleft", "languageright",
                                "home",       "book",  "settingclose", "about"};

// One name may belong to a picture or to a layer; the picture is tried first, and an unknown name
// is ignored.
void setShown(Img& img, SpArr& sparr, const std::string& name, bool on) {
    if (plat::DisplayObject* o = img[name]) o->visible = on;
    else if (plat::Container* l = sparr[name]) l->visible = on;
}

// Without a save record every flag reads as false, so both kinds of sound show as on.
bool flag(const Sysinfo& info, const char* key) { return info.so && plat::isTrue(info.so->get(key)); }

} // namespace

// Keeps its own string copies of the language codes, in table order; lang_ is an index into them.
SysSetting::SysSetting() {
    for (std::size_t i = 0; i < langarr.size(); ++i) langarr[i] = std::string(kvr::langarr[i]);
}

void SysSetting::showsetting(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!sparr[kLayer]) return;
    const bool menu = kvr::ui::showing(sparr, "menustage");
    // Stays at the first language when the record holds no known code.
    lang_ = 0;
    if (info.so)
        for (std::size_t i = 0; i < langarr.size(); ++i)
            if (info.so->get("chn").text() == langarr[i]) lang_ = static_cast<int>(i);
    // Remembered so that close can tell a real change from cycling round to the starting language.
    openedLang_ = lang_;
    // The keys store "off", not "on", so a true flag selects the off picture.
    kvr::setPicture(img, info, "soundbuttonup", flag(info, "soundoff") ? "button007" : "button008");
    kvr::setPicture(img, info, "effectbuttonup", flag(info, "othersoundoff") ? "button009" : "button010");
    plat::DisplayObject* sound = img["sound"];
    plat::DisplayObject* effect = img["effect"];
    if (menu) {
        // Kept for close, whose exits depend on where the dialog was opened.
        form_ = Form::Menu;
        setShown(img, sparr, "languagestage", true);
        for (const char* b : {"home", "about", "book", "settingkey"}) setShown(img, sparr, b, false);
        kvr::setPicture(img, info, "language",
                        langarr[static_cast<std::size_t>(lang_)] == "chn" ? "button024" : "button023");
        for (plat::DisplayObject* o : {sound, effect})
            if (o) o->x = (info.fwidth - o->width()) / 2;
    } else {
        // Stage 0 is the town; the stage number is encoded and must be decoded before the
        // comparison.
        const bool town = info.sysBuildData && SysFigure::ArrToNum(info.sysBuildData->allinfo.globalinfo.curstage) == 0;
        form_ = town ? Form::Town : Form::Floor;
        setShown(img, sparr, "languagestage", false);
        for (const char* b : {"home", "about", "book", "settingkey"}) setShown(img, sparr, b, true);
        // Only the forms used in play take the lock, which is why a plain close from the menu does
        // not release it.
        kvr::ui::setLock(info, true);
        kvr::setPicture(img, info, "homebuttonmiddle", town ? "button072" : "button071");
        const double x = info.sysVersion ? info.sysVersion->buttonarr[0] : 95 * info.t;
        // The menu form moves these switches to the centre, so their place in the row has to be
        // set again each time.
        for (plat::DisplayObject* o : {sound, effect})
            if (o) o->x = x;
    }
    // Removes handlers from an earlier opening, so that attach, which does not detach by itself,
    // cannot double them.
    detach(img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::dialogIn(sparr, info, kLayer, [this, sp, sys, im] { attach(*sp, *sys, *im); });
}

void SysSetting::attach(SpArr& sparr, Sysinfo& info, Img& img) {
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    using kvr::ui::onPress;
    onPress(img, "sound",
            [this, sys, im] { toggle(*sys, *im, "soundoff", "soundbuttonup", "button008", "button007"); });
    onPress(img, "effect",
            [this, sys, im] { toggle(*sys, *im, "othersoundoff", "effectbuttonup", "button010", "button009"); });
    onPress(img, "languageleft", [this, sys, im] { cycle(*sys, *im, -1); });
    onPress(img, "languageright", [this, sys, im] { cycle(*sys, *im, 1); });
    onPress(img, "settingclose", [this, sp, sys, im] { close(*sp, *sys, *im, Exit::Plain); });
    onPress(img, "home", [this, sp, sys, im] { close(*sp, *sys, *im, Exit::Home); });
    onPress(img, "about", [this, sp, sys, im] { close(*sp, *sys, *im, Exit::About); });
    onPress(img, "book", [this, sp, sys, im] { close(*sp, *sys, *im, Exit::Book); });
    onPress(img, "settingkey", [this, sp, sys, im] { close(*sp, *sys, *im, Exit::Key); });
}

// Covers every name used in attach; a new button must be added to kButtons as well.
void SysSetting::detach(Img& img) {
    for (const char* b : kButtons) kvr::ui::detach(img, b);
}

// The click plays first, so switching effects off is heard and switching them on is not.
void SysSetting::toggle(Sysinfo& info, Img& img, const char* key, const char* face, const char* on, const char* off) {
    if (info.playSound) info.playSound("res/sound/click.mp3");
    if (!info.so) return;
    // Flips the stored flag: a missing or false key becomes true, which means off, and the off
    // picture is shown.
    const bool nowOff = !flag(info, key);
    info.so->set(key, nowOff);
    kvr::setPicture(img, info, face, nowOff ? off : on);
    info.so->flush();
}

void SysSetting::cycle(Sysinfo& info, Img& img, int by) {
    if (info.playSound) info.playSound("res/sound/click.mp3");
    const int n = static_cast<int>(langarr.size());
    // The remainder of a negative number is negative in C++, so n is added before the second one.
    // With three languages, left from 0 gives -1, then 2; right from 2 gives 0.
    lang_ = ((lang_ + by) % n + n) % n;
    kvr::setPicture(img, info, "language",
                    langarr[static_cast<std::size_t>(lang_)] == "chn" ? "button024" : "button023");
}

// The buttons come off first, so only one exit can be chosen per opening.
void SysSetting::close(SpArr& sparr, Sysinfo& info, Img& img, Exit exit) {
    detach(img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    // Copied now because the work below runs later, after the dialog has gone.
    const Form form = form_;
    kvr::dialogOut(sparr, info, kLayer, [this, sp, sys, im, exit, form] {
        if (exit == Exit::Plain) {
            // The only place where a chosen language reaches the record; cycling alone changes
            // just the picture.
            if (lang_ != openedLang_ && sys->so) {
                sys->so->set("rel", 0);
                sys->so->set("chn", langarr[static_cast<std::size_t>(lang_)]);
                sys->so->flush();
            }
            if (form != Form::Menu) kvr::ui::setLock(*sys, false);
        } else if (exit == Exit::Home) {
            // Home goes one step back: from a floor to the town, stage 0, and from the town to the
            // start menu.
            if (form == Form::Town) homeToMenu(*sp, *sys, *im);
            else if (sys->sysBuild) sys->sysBuild->sysb.Startgame(*sp, *im, *sys, 0, 1);
        } else if (exit == Exit::About) {
            // The next dialog comes in once this one has gone; the lock stays set for it.
            showabout(*sp, *sys, *im);
        } else if (exit == Exit::Book && hooks.showbook) {
            hooks.showbook(*sp, *sys, *im);
        } else if (exit == Exit::Key && hooks.showkey) {
            hooks.showkey(*sp, *sys, *im);
        }
    });
}

// Lowers a cover over the game and swaps the layers once it is in place, so the change is not
// seen. Without the cover layer or the root it stops before the swap.
void SysSetting::homeToMenu(SpArr& sparr, Sysinfo& info, Img& img) {
    if (hooks.leaveplay) hooks.leaveplay();
    if (info.gpTalk) info.gpTalk->movearr.push_back(TalkRequest{4, "lo", {}});
    plat::ContainerPtr cover = sparr.get("bgstage");
    if (!cover || !info.root) return;
    info.root->juggler().removeTweensOf(cover.get());
    const double place = cover->y;
    // Starts above its resting place and transparent, then drops back: with a place of 0 and t of
    // 2 it moves from -200 to 0.
    cover->y = place - 100 * info.t;
    cover->setAlpha(0);
    cover->visible = true;
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    auto tw = info.root->juggler().tween(cover, 0.5, "easeOutBack");
    tw->to(plat::TweenProp::Y, place).to(plat::TweenProp::Alpha, 1);
    tw->onComplete([sp, sys, im] {
        // The buttons are chosen before the menu layer becomes visible, so it appears in its final
        // state.
        if (sys->sm) sys->sm->startmenuset(*sys, *im);
        if (plat::Container* l = (*sp)["Talkplayerstage"]) l->visible = false;
        if (plat::Container* l = (*sp)["menustage"]) l->visible = true;
        if (plat::Container* l = (*sp)["totgamestage"]) l->visible = false;
        if (sys->fadeCover) sys->fadeCover();
        if (sys->sm) sys->sm->StartMENU(*im, *sys, *sp);
        // Released only after StartMENU has attached the handlers, which ends the lock taken when
        // the settings opened in town.
        kvr::ui::setLock(*sys, false);
        if (sys->so) {
            sys->so->set("bgm", 0);
            sys->so->flush();
        }
    });
}

// Takes over the lock set by showsetting and releases it once its own dialog has moved out.
void SysSetting::showabout(SpArr& sparr, Sysinfo& info, Img& img) {
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::dialogIn(
        sparr, info, "aboutstage",
        [sp, sys, im] {
            kvr::ui::onPress(*im, "aboutclose", [sp, sys, im] {
                // Detached on the first press, so the closing animation starts once and the next
                // opening attaches to a button without a handler.
                kvr::ui::detach(*im, "aboutclose");
                kvr::dialogOut(*sp, *sys, "aboutstage", [sys] { kvr::ui::setLock(*sys, false); });
            });
        },
        false);
}
