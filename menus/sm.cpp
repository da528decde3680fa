// The start menu's buttons and the dialogs it opens itself.
#include "menus/sm.h"

#include "menus/sys_confirm.h"
#include "menus/sys_setting.h"
#include "menus/sys_story.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "state/save_form.h"
#include "state/sys_figure.h"

namespace {

constexpr const char* kOpen = "res/sound/open.mp3";
constexpr const char* kClick = "res/sound/click.mp3";
constexpr long kRatingGold = 600;

// The buttons the open menu answers.
constexpr const char* kButtons[] = {"start", "continue",    "clear",  "menuseting", "linkbutton",
                                    "more",  "leaderboard", "getapp", "getphone",   "rank"};

void sound(Sysinfo& info, const char* path) {
    if (info.playSound) info.playSound(path);
}

void showIf(Img& img, const std::string& name, bool shown) {
    if (plat::DisplayObject* o = img[name]) o->visible = shown;
}

// A record with no "talk" entry counts as chat on, so a new player's first press of the switch
// stores false, not true.
bool chatOn(const plat::SaveRecord& so) {
    const plat::Value& v = so.get("talk");
    return v.isMissing() || v.boolean(false);
}

} // namespace

// Works only on visibility; StartMENU attaches the handlers. Whoever changes the save from outside
// the menu calls this again, as the confirm dialog does after a deletion, so that the buttons
// match the record.
void SM::startmenuset(Sysinfo& info, Img& img) {
    if (info.so) kvr::setAsideUnusablePlaydata(*info.so);
    // A save counts only if it loads, not merely because the key exists. "start" and "continue"
    // are therefore never both shown, and "continue" has a game to read.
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
    // The rating prompt needs a saved game because closerank pays its reward into one.
    showIf(img, "rank", b == kvr::BuildVariant::IOS && saved && chinese);
}

// The handlers keep pointers to all three arguments, so these must outlive the open menu, not just
// this call.
void SM::StartMENU(Img& img, Sysinfo& info, SpArr& sparr) {
    // Must be cleared before the frame check is attached; a flag left over from the last game
    // would make leavemenu detach the new handlers on its first run.
    startBoolean = false;
    if (plat::Container* menu = sparr["menustage"]) menu->visible = true;
    // Opening twice never doubles the handlers.
    detachButtons(img);
    // Zero stands for no frame handler, which is also what open() reports.
    if (leaveHandler_ && info.root) info.root->frames().remove(leaveHandler_);
    leaveHandler_ = 0;

    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::ui::onPress(img, "start", [this, sp, im, in] { startgame(*sp, *im, *in); });
    kvr::ui::onPress(img, "continue", [this, sp, im, in] { continuegame(*sp, *im, *in); });
    kvr::ui::onPress(img, "clear", [sp, im, in] {
        if (in->sysConfirm) in->sysConfirm->showconfirm(*sp, *in, *im, SysConfirm::DeleteSave);
    });
    kvr::ui::onPress(img, "menuseting", [sp, im, in] {
        if (in->sysSetting) in->sysSetting->showsetting(*sp, *in, *im);
    });
    kvr::ui::onPress(img, "linkbutton", [this, im, in] { chatswitch(*im, *in); });
    kvr::ui::onPress(img, "more", [this, in] { more(*in); });
    kvr::ui::onPress(img, "leaderboard", [in] {
        sound(*in, kClick);
        if (in->so) in->so->set("showleader", true);
    });
    kvr::ui::onPress(img, "getapp", [this, in] {
        sound(*in, kClick);
        openPage(*in, links.downloadPage);
    });
    kvr::ui::onPress(img, "getphone", [this, sp, im, in] { webgold(*sp, *in, *im); });
    kvr::ui::onPress(img, "rank", [this, sp, im, in] { showrank(*sp, *in, *im); });
    if (info.root) {
        // Leaving goes through this check, so code elsewhere can close the menu by setting
        // startBoolean without holding the buttons or the listener.
        leaveHandler_ = info.root->frames().add([this, im, in] { leavemenu(*im, *in); });
    }
}

void SM::leavemenu(Img& img, Sysinfo& info) {
    if (!startBoolean) return;
    // The request is used up here, so one setting of the flag closes the menu once.
    startBoolean = false;
    detachButtons(img);
    if (leaveHandler_ && info.root) info.root->frames().remove(leaveHandler_);
    leaveHandler_ = 0;
}

// Walks kButtons, so a button given a handler in StartMENU must be listed there too, or it keeps
// answering after the menu has closed.
void SM::detachButtons(Img& img) {
    for (const char* b : kButtons) kvr::ui::detach(img, b);
}

// A first start shows the story; later ones go straight to the party builder. Neither path sets
// startBoolean here, so the menu's handlers stay attached while the builder is open and cancelling
// it returns to a working menu.
void SM::startgame(SpArr& sparr, Img& img, Sysinfo& info) {
    if (!info.so) return;
    const plat::Value& story = info.so->get("story");
    if (story.isMissing() && info.sysStory) {
        // Marked and flushed before the story opens, so a story broken off halfway is not shown
        // again. Deleting the save removes the mark and brings the story back.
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
    // Set only once a save has loaded; the early returns above leave the menu working. The buttons
    // come off at the next frame check.
    startBoolean = true;
    sound(info, kOpen);
    // Stage and floor are stored in encoded form and must go through ArrToNum before use as
    // numbers.
    const int stage = static_cast<int>(SysFigure::ArrToNum(saved->globalinfo.curstage));
    const int floor = static_cast<int>(SysFigure::ArrToNum(saved->globalinfo.curfloor));
    info.sysBuild->sysb.Startgame(sparr, img, info, stage, floor, true);
}

void SM::chatswitch(Img& img, Sysinfo& info) {
    sound(info, kClick);
    if (!info.so) return;
    // The new state is the opposite of the effective one: missing or true gives false, and false
    // gives true.
    const bool on = !chatOn(*info.so);
    info.so->set("talk", on);
    if (auto face = img.get<plat::Picture>("linkbuttonbuttonup")) {
        kvr::setPicture(info, face.get(), on ? "button084" : "button085");
    }
    info.so->flush();
    // Only switching chat on raises this flag; switching it off leaves it as it was.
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

void SM::openPage(Sysinfo& info, const std::string& url) {
    // Links without a default in MenuLinks stay empty until someone fills them in, and pressing
    // their button then opens nothing.
    if (info.platform && !url.empty()) info.platform->browser().open(url);
}

void SM::webgold(SpArr& sparr, Sysinfo& info, Img& img) {
    // Locked before the notice starts moving and unlocked only when it has gone, so the lock spans
    // both animations.
    kvr::ui::setLock(info, true);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::dialogIn(sparr, info, "getphonestage", [sp, im, in] {
        // Clears any handler left from an earlier opening, so one press closes the notice once.
        kvr::ui::detach(*im, "getphoneclose");
        kvr::ui::onPress(*im, "getphoneclose", [sp, im, in] {
            kvr::ui::detach(*im, "getphoneclose");
            kvr::dialogOut(*sp, *in, "getphonestage", [in] { kvr::ui::setLock(*in, false); });
        });
    });
}

void SM::showrank(SpArr& sparr, Sysinfo& info, Img& img) {
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::dialogIn(sparr, info, "rankstage", [this, sp, im, in] {
        kvr::ui::detach(*im, "rankstageyes");
        kvr::ui::detach(*im, "rankstageclose");
        kvr::ui::onPress(*im, "rankstageyes", [this, sp, im, in] {
            openPage(*in, links.iosStoreApp);
            closerank(*sp, *in, *im, true);
        });
        kvr::ui::onPress(*im, "rankstageclose", [this, sp, im, in] { closerank(*sp, *in, *im, false); });
    });
}

void SM::closerank(SpArr& sparr, Sysinfo& info, Img& img, bool reward) {
    // Both buttons come off before the dialog moves out, so a second press during the animation
    // cannot start another close or payment.
    kvr::ui::detach(img, "rankstageyes");
    kvr::ui::detach(img, "rankstageclose");
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::dialogOut(sparr, info, "rankstage", [this, sp, im, in, reward] {
        // "addr" records that the reward was paid. deletesave leaves this key alone, so a new game
        // after a deletion does not earn the gold again.
        if (!reward || !in->so || in->so->get("addr").boolean(false)) return;
        const std::optional<GameRecord> saved = kvr::loadPlaydata(*in->so);
        if (!saved) return; // nothing to pay into; the reward stays for later
        // The saved amount is decoded, raised and encoded again: 1500 gold becomes 2100. The box
        // opens only after the new sum is written.
        const long gold = SysFigure::ArrToNum(saved->globalinfo.goldnum) + kRatingGold;
        in->so->set("addr", true);
        kvr::writeSavedGlobal(*in->so, 0, kvr::numberValue(SysFigure::NumEncrypt(gold)));
        if (showbox) showbox(*sp, *in, *im, 1);
    });
}
