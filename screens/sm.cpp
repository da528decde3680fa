// The start menu's buttons and the dialogs it opens itself.
#include "screens/sm.h"

#include "platform/engine.h"
#include "platform/services.h"
#include "play/play_ui.h"
#include "play/gp.h"
#include "screens/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "screens/sys_confirm.h"
#include "screens/sys_setting.h"
#include "screens/sys_story.h"
#include "state/save_form.h"
#include "state/sys_figure.h"

namespace {

// Played by continuegame just before it hands over to level entry; the other sounds played in this
// file use kClick.
constexpr const char* kOpen = "res/sound/open.mp3";
constexpr const char* kClick = "res/sound/click.mp3";
// closerank adds this to the decoded gold of the saved game, not to its scrambled form: 250 saved
// becomes 850.
constexpr long kRatingGold = 600;

// The buttons the open menu answers.
constexpr const char* kButtons[] = {"start", "continue", "clear",   "menuseting", "linkbutton",
                                    "more",  "leaderboard", "getapp", "getphone",  "rank"};

void sound(Sysinfo& info, const char* path) {
    if (info.playSound) info.playSound(path);
}

// A name with no object behind it is skipped, so a menu built without one of its buttons still
// opens.
void showIf(Img& img, const std::string& name, bool shown) {
    if (plat::DisplayObject* o = img[name]) o->visible = shown;
}

// A record with no "talk" entry counts as on, so a player who has never touched the switch turns
// chat off with the first press. A stored value that is not a boolean reads as off.
bool chatOn(const plat::SaveRecord& so) {
    const plat::Value& v = so.get("talk");
    return v.isMissing() || v.boolean(false);
}

} // namespace

// The unusable save is dealt with first, so that the load after it decides alone whether "start"
// or the pair "continue" and "clear" is shown. Without a save record `saved` is false and "start"
// shows. Call it again whenever the save changes, since nothing here watches for that.
void SM::startmenuset(Sysinfo& info, Img& img) {
    if (info.so) kvr::setAsideUnusablePlaydata(*info.so);
    const bool saved = info.so && kvr::loadPlaydata(*info.so).has_value();
    const bool chinese = info.so && info.so->get("chn").text() == "chn";
    const kvr::BuildVariant b = info.build;
    showIf(img, "start", !saved);
    showIf(img, "continue", saved);
    showIf(img, "clear", saved);
    showIf(img, "menuseting", true);
    showIf(img, "linkbutton", true);
    showIf(img, "more", true);
    showIf(img, "leaderboard", b == kvr::BuildVariant::IOS);
    showIf(img, "getapp", b == kvr::BuildVariant::Android);
    showIf(img, "getphone", b == kvr::BuildVariant::Web);
    // All three conditions must hold: an iOS build with a save but another value under "chn" keeps
    // the button hidden.
    showIf(img, "rank", b == kvr::BuildVariant::IOS && saved && chinese);
}

// startBoolean is cleared first, because a request left over from an earlier visit would make
// leavemenu close the new menu on its first frame.
void SM::StartMENU(Img& img, Sysinfo& info, SpArr& sparr) {
    startBoolean = false;
    if (plat::Container* menu = sparr["menustage"]) menu->visible = true;
    // Opening twice never doubles the handlers.
    detachButtons(img);
    // The old frame check goes too, or two checks would run each frame and only the newer id would
    // be known for removal.
    if (leaveHandler_ && info.root) info.root->frames().remove(leaveHandler_);
    leaveHandler_ = 0;

    // The handlers run long after this call returns, so they hold plain pointers; the caller's
    // maps and info must outlive the attached menu.
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::play::onPress(img, "start", [this, sp, im, in] { startgame(*sp, *im, *in); });
    kvr::play::onPress(img, "continue", [this, sp, im, in] { continuegame(*sp, *im, *in); });
    kvr::play::onPress(img, "clear", [sp, im, in] {
        if (in->sysConfirm) in->sysConfirm->showconfirm(*sp, *in, *im, SysConfirm::DeleteSave);
    });
    kvr::play::onPress(img, "menuseting", [sp, im, in] {
        if (in->sysSetting) in->sysSetting->showsetting(*sp, *in, *im);
    });
    kvr::play::onPress(img, "linkbutton", [this, im, in] { chatswitch(*im, *in); });
    kvr::play::onPress(img, "more", [this, in] { more(*in); });
    // This only raises a flag in the save record; no leaderboard is opened from here.
    kvr::play::onPress(img, "leaderboard", [in] {
        sound(*in, kClick);
        if (in->so) in->so->set("showleader", true);
    });
    kvr::play::onPress(img, "getapp", [this, in] {
        sound(*in, kClick);
        openPage(*in, links.downloadPage);
    });
    kvr::play::onPress(img, "getphone", [this, sp, im, in] { webgold(*sp, *in, *im); });
    kvr::play::onPress(img, "rank", [this, sp, im, in] { showrank(*sp, *in, *im); });
    if (info.root) {
        // The id is kept because it is both the key for removing the check and what open() tests.
        leaveHandler_ = info.root->frames().add([this, im, in] { leavemenu(*im, *in); });
    }
}

// Leaving is put off to the frame loop: continuegame runs inside a button's own handler and only
// sets startBoolean, and the handlers are removed here on a later frame. The flag is cleared as it
// is used, so one request closes the menu once.
void SM::leavemenu(Img& img, Sysinfo& info) {
    if (!startBoolean) return;
    startBoolean = false;
    detachButtons(img);
    if (leaveHandler_ && info.root) info.root->frames().remove(leaveHandler_);
    leaveHandler_ = 0;
}

// Works from kButtons, so a button attached in StartMENU must also be listed there or its handler
// survives the menu.
void SM::detachButtons(Img& img) {
    for (const char* b : kButtons) kvr::play::detach(img, b);
}

void SM::startgame(SpArr& sparr, Img& img, Sysinfo& info) {
    if (!info.so) return;
    const plat::Value& story = info.so->get("story");
    // The mark is stored before the story is shown, so the story comes up on the first press only
    // and later presses go straight to the party builder. With no story object the mark is not
    // set, and the builder opens at once.
    if (story.isMissing() && info.sysStory) {
        info.so->set("story", 1);
        info.so->flush();
        info.sysStory->ShowStory(sparr, info, img);
        return;
    }
    bulidhero.BulidHero(sparr, info, img, 1);
}

void SM::continuegame(SpArr& sparr, Img& img, Sysinfo& info) {
    if (!info.so || !info.sysBuild) return;
    const std::optional<GameRecord> saved = kvr::loadPlaydata(*info.so);
    if (!saved) return; // offered only with a saved game
    // Set only after the save has loaded; on the early returns above the menu stays usable.
    startBoolean = true;
    sound(info, kOpen);
    // Stage and floor are kept scrambled in the save and must be decoded first. A save decoding to
    // 3 and 12 enters stage 3 at floor 12, with `true` marking a continued run.
    const int stage = static_cast<int>(SysFigure::ArrToNum(saved->globalinfo.curstage));
    const int floor = static_cast<int>(SysFigure::ArrToNum(saved->globalinfo.curfloor));
    info.sysBuild->sysb.Startgame(sparr, img, info, stage, floor, true);
}

// Flips the effective state, not the stored one. With nothing stored, chatOn gives true, so false
// is written and the face becomes button085; the next press writes true and shows button084.
void SM::chatswitch(Img& img, Sysinfo& info) {
    sound(info, kClick);
    if (!info.so) return;
    const bool on = !chatOn(*info.so);
    info.so->set("talk", on);
    if (auto face = img.get<plat::Picture>("linkbuttonbuttonup")) {
        kvr::setPicture(info, face.get(), on ? "button084" : "button085");
    }
    info.so->flush();
    // Turning chat on again makes the play screen treat it as not yet joined.
    if (on && info.sysBuild) info.sysBuild->sysb.first = true;
}

void SM::more(Sysinfo& info) {
    sound(info, kClick);
    switch (info.build) {
    case kvr::BuildVariant::IOS: openPage(info, links.iosStoreMaker); break;
    case kvr::BuildVariant::Android: openPage(info, info.zhcn ? links.makerSite : links.androidStoreMaker); break;
    case kvr::BuildVariant::Web: openPage(info, links.makerSecondSite); break;
    }
}

// An empty address does nothing, which matters because several MenuLinks entries start out empty.
void SM::openPage(Sysinfo& info, const std::string& url) {
    if (info.platform && !url.empty()) info.platform->browser().open(url);
}

void SM::webgold(SpArr& sparr, Sysinfo& info, Img& img) {
    // The lock is taken before the dialog moves and released only when dialogOut reports its end,
    // so it also covers both motions.
    kvr::play::setLock(info, true);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::dialogIn(sparr, info, "getphonestage", [sp, im, in] {
        kvr::play::detach(*im, "getphoneclose");
        kvr::play::onPress(*im, "getphoneclose", [sp, im, in] {
            // Detached on the first press, so a second press during the closing motion cannot
            // start another one.
            kvr::play::detach(*im, "getphoneclose");
            kvr::dialogOut(*sp, *in, "getphonestage", [in] { kvr::play::setLock(*in, false); });
        });
    });
}

// Both buttons get their handlers only once dialogIn calls back. They are detached first, so
// opening the prompt again does not stack handlers. Either button ends in closerank, and only
// "rankstageyes" asks for the reward.
void SM::showrank(SpArr& sparr, Sysinfo& info, Img& img) {
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::dialogIn(sparr, info, "rankstage", [this, sp, im, in] {
        kvr::play::detach(*im, "rankstageyes");
        kvr::play::detach(*im, "rankstageclose");
        kvr::play::onPress(*im, "rankstageyes", [this, sp, im, in] {
            openPage(*in, links.iosStoreApp);
            closerank(*sp, *in, *im, true);
        });
        kvr::play::onPress(*im, "rankstageclose", [this, sp, im, in] { closerank(*sp, *in, *im, false); });
    });
}

void SM::closerank(SpArr& sparr, Sysinfo& info, Img& img, bool reward) {
    kvr::play::detach(img, "rankstageyes");
    kvr::play::detach(img, "rankstageclose");
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::dialogOut(sparr, info, "rankstage", [sp, im, in, reward] {
        // "addr" records that the reward has been paid; a missing entry reads as false, meaning
        // still due.
        if (!reward || !in->so || in->so->get("addr").boolean(false)) return;
        // The save is read here, after the closing motion, so the sum starts from the gold stored
        // at that moment.
        const std::optional<GameRecord> saved = kvr::loadPlaydata(*in->so);
        if (!saved) return; // nothing to pay into; the reward stays for later
        const long gold = SysFigure::ArrToNum(saved->globalinfo.goldnum) + kRatingGold;
        in->so->set("addr", true);
        kvr::writeSavedGlobal(*in->so, 0, kvr::numberValue(SysFigure::NumEncrypt(gold)));
        if (in->gp) in->gp->GPneigou.showbox.showbox(*sp, *in, *im, 1);
    });
}
