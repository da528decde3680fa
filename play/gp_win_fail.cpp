/*
 * Ends a stage: detects that the party is down, shows the win or defeat panel, writes the save and
 * leads back to the town. testfail opens the defeat panel through WinFail, which saves while the
 * panel is fading in, so the result is stored before the player presses anything. Closing the
 * panel starts the town entry. The flag shownpc carries one fact from the save to the closing,
 * namely whether the guide should follow.
 */
#include "play/gp_win_fail.h"

#include <algorithm>

#include "platform/services.h"
#include "play/gp.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/sys_build.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace {

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

struct PanelLook {
    const char* sound;
    const char* face;
    const char* label;
    const char* title;
    const char* text;
};
constexpr PanelLook kLooks[2] = {
    {"res/sound/win.mp3", "button001", "button012", "rtext066", "rtext067"},
    {"res/sound/fail.mp3", "button060", "button055", "rtext031", "rtext032"},
};

} // namespace

void GPWinFail::testfail(SpArr& sparr, Img& img, Sysinfo& info) {
    if (!info.sysBuildData) return;
    const PlayArr& party = info.sysBuildData->playarr;
    // An empty slot counts as down, so a party of one is wiped as soon as that hero falls.
    const bool wiped = std::all_of(party.begin(), party.end(),
                                   [](const std::optional<HeroView>& h) { return !h || num(h->herostats.curhp) <= 0; });
    // Further calls while the panel shows do nothing, so the save and the sound are not repeated.
    if (wiped && !kvr::ui::showing(sparr, "winfailstage")) WinFail(sparr, img, info, 1);
}

void GPWinFail::savedata(SpArr& sparr, Img&, Sysinfo& info, bool defeat) {
    shownpc = false;
    SysBuildData* data = info.sysBuildData;
    if (!data || !info.so) return;
    plat::SaveRecord& so = *info.so;
    globalinfo& g = data->allinfo.globalinfo;

    // 1. The saved game goes back to the town with what the party carries, at full strength.
    if (auto saved = kvr::loadPlaydata(so)) {
        // This is the record loaded from the save, not the one in memory. The in-memory curstage
        // therefore still names the stage just played, which the win part below depends on.
        globalinfo& s = saved->globalinfo;
        s.curfloor = SysFigure::NumEncrypt(1);
        s.curstage = SysFigure::NumEncrypt(0);
        s.goldnum = g.goldnum;
        s.hornum = g.hornum;
        saved->bagslots = data->allinfo.bagslots;
        for (int i = 0; i < 3; ++i) {
            const std::optional<HeroView>& view = data->playarr[static_cast<std::size_t>(i)];
            // A slot without a hero view keeps the start values already in the save.
            if (!view) continue;
            kvr::setstartvalue(s.starthp, i, view->herostats.maxhp);
            kvr::setstartvalue(s.startmp, i, view->herostats.maxmp);
        }
        kvr::writeSavedGlobal(so, 8, kvr::numberValue(s.curfloor));
        kvr::writeSavedGlobal(so, 9, kvr::numberValue(s.curstage));
        kvr::writeSavedGlobal(so, 0, kvr::numberValue(s.goldnum));
        kvr::writeSavedGlobal(so, 1, kvr::numberValue(s.hornum));
        kvr::writeSavedGlobal(so, 12, kvr::globalSlotValue(s, 12));
        kvr::writeSavedGlobal(so, 13, kvr::globalSlotValue(s, 13));
        kvr::writeSavedElement(so, 1, kvr::bagValue(saved->bagslots));
        for (int h = 0; h < 3; ++h) kvr::writeSavedElement(so, 2 + h, kvr::heroValue(data->allinfo.partyheroes[h]));
    }
    if (defeat) return;

    // 2. A win: the frontier stage opens the next two, the stage is marked, the gift moves on.
    const long stage = num(g.curstage);
    const long progress = num(g.progress);
    if (stage == progress) {
        // Clearing stage 5 at progress 5 gives 7; at 31 the cap gives 32. Replaying an earlier
        // stage leaves progress alone.
        g.progress = SysFigure::NumEncrypt(std::min(32L, progress + 2));
        g.stagepage = std::min(32, g.stagepage + 2);
        kvr::writeSavedGlobal(so, 6, kvr::numberValue(g.progress));
        kvr::writeSavedGlobal(so, 11, plat::Value(g.stagepage));
        if (kvr::ui::showing(sparr, "winfailstage")) shownpc = true;
    }
    // Stages 1 to 32 use flags 0 to 31. Town (0) and endless (-1) have no flag, and a flag already
    // set is not written again.
    if (stage >= 1 && stage <= 32 && !kvr::flagat(g.stageclear, stage - 1)) {
        kvr::setflag(g.stageclear, stage - 1, true, kvr::kStageclearLimit);
        kvr::writeSavedGlobal(so, 15, kvr::flagsValue(g.stageclear));
    }
    const plat::Value& gift = so.get("firstgetthing");
    // Moves the gift from 0 to 1 only. The next level entry turns 1 into a rune and 2, and then
    // announces it. A missing or non-numeric value is left alone.
    if (gift.isNumber() && gift.integer(-1) == 0) {
        so.set("firstgetthing", 1);
        so.flush();
    }
}

void GPWinFail::WinFail(SpArr& sparr, Img& img, Sysinfo& info, int type) {
    if (type != 1) type = 0;
    const PanelLook& look = kLooks[type];
    kvr::ui::setLock(info, true);
    kvr::setPicture(img, info, "winfailclosebuttonup", look.face);
    kvr::setPicture(img, info, "winfailclosebuttonmiddle", look.label);
    kvr::setPicture(img, info, "winfailtitle", look.title);
    kvr::setPicture(img, info, "winfailtext", look.text);
    // The panel counts as showing from here on (a frontier win then brings the guide).
    if (plat::Container* panel = sparr["winfailstage"]) {
        // Must come before savedata, which sets shownpc only if the panel already counts as
        // showing. Alpha 0 keeps it unseen until dialogIn.
        panel->visible = true;
        panel->setAlpha(0);
    }
    savedata(sparr, img, info, type == 1);
    if (info.playSound) info.playSound(look.sound);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* sys = &info;
    // The button gets its handler only once the panel is in, and loses it on the first press, so
    // the town entry cannot be started twice. The callbacks hold this and the three pointers,
    // which must outlive the panel.
    kvr::dialogIn(sparr, info, "winfailstage", [this, sp, im, sys] {
        kvr::ui::onPress(*im, "winfailclose", [this, sp, im, sys] {
            kvr::ui::detach(*im, "winfailclose");
            kvr::dialogOut(*sp, *sys, "winfailstage", [this, sp, im, sys] {
                // The lock stays set until the town's entry releases it.
                if (sys->sysBuild) sys->sysBuild->sysb.Startgame(*sp, *im, *sys, 0, 1);
                // Comes after Startgame because the entry's last phase keeps the input lock while
                // the guide's layer shows.
                if (shownpc && sys->gp) sys->gp->GPdeal.zhunpc.showZhunpc(*sp, *sys, *im);
            });
        });
    });
}
