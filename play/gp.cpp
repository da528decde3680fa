/*
 * Runs the play screen while the player is in the game: a frame loop that keeps the HUD current,
 * three HUD buttons, and touches passed on to GPontouch. GamePlay registers the touch listener,
 * the button handlers and the frame listener, and stop takes them all off again; GamePlay calls
 * stop first, so a second start does not double them. The lambdas hold plain pointers to sparr,
 * img and info, which must therefore outlive the loop. The counters only chase the stored stocks
 * and never write them, and the lock in GPdeal.moveboolean decides which touches get through.
 */
#include "play/gp.h"

#include "bag/gp_bag.h"
#include "menus/sys_setting.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace {

using kvr::ui::showing;

// Layers whose screens take every touch on the world for themselves. The
// result panel is among them: nothing reaches the floor under a defeat, even
// when a monsters' phase released the lock after the party fell.
constexpr const char* kSwallowing[] = {"mobinfostage", "neigoustage", "getboxstage", "keystage",
                                       "aboutstage",   "talkstage",   "winfailstage"};

// Digit labels of each counter, by the layer that must show for it.
constexpr const char* const kFoodLabels[][2] = {{"bagherostage", "bagfood"},
                                                {"shopstage", "shopfood"},
                                                {"composestage", "composefood"},
                                                {"upgradestage", "upgradefood"},
                                                {"Getplayerstage", "getplayerfood"}};
// A layer is listed only under the counters it has digits for: fuwenupstage appears here alone,
// while bagupstage, getboxstage and Endlessstage appear only in the gold table.
constexpr const char* const kHorLabels[][2] = {{"bagherostage", "baghor"},         {"shopstage", "shophor"},
                                               {"composestage", "composehor"},     {"upgradestage", "upgradehor"},
                                               {"Getplayerstage", "getplayerhor"}, {"fuwenupstage", "fuwenuphor"}};
constexpr const char* const kGoldLabels[][2] = {{"bagherostage", "baggold"},     {"shopstage", "shopgold"},
                                                {"composestage", "composegold"}, {"upgradestage", "upgradegold"},
                                                {"bagupstage", "bagupgold"},     {"getboxstage", "getboxgold"},
                                                {"Endlessstage", "Endlessgold"}};

// N is deduced from the table, so tables of different lengths share this code. The label named by
// `always` is written on each call, the others only while their layer shows, since a hidden
// dialog's digits need no work.
template <std::size_t N>
void writeLabels(SpArr& sparr, Img& img, Sysinfo& info, const char* always, const char* const (&extra)[N][2],
                 long value) {
    SysFigure::point(static_cast<long long>(value), img, info, always, {}, 2, "");
    for (const auto& e : extra)
        if (showing(sparr, e[0])) SysFigure::point(static_cast<long long>(value), img, info, e[1], {}, 2, "");
}

// One unit toward the stored value; true when the counter moved.
bool roll(long& counter, long value) {
    if (counter == value) return false;
    // One unit per call, from either side, so the counter lands exactly on the value: from 10
    // toward 250 takes 240 frames.
    counter += counter < value ? 1 : -1;
    return true;
}

// Reads a save entry that may be stored as a number or as text. A missing record, a missing key or
// another kind of value gives the fallback.
long saveNumber(const Sysinfo& info, const char* key, long fallback) {
    if (!info.so || !info.so->has(key)) return fallback;
    const plat::Value& v = info.so->get(key);
    if (v.isNumber()) return static_cast<long>(v.integer(fallback));
    if (v.isText()) {
        const std::string& s = v.text();
        char* end = nullptr;
        const long n = std::strtol(s.c_str(), &end, 10);
        // The whole text must be a number: "12" gives 12, while "12a" leaves end on the 'a' and
        // gives the fallback. The test for empty text is needed because there end would already
        // stand on the terminator and 0 would pass as a parsed number.
        return (!s.empty() && end && *end == '\0') ? n : fallback;
    }
    return fallback;
}

} // namespace

void GP::GamePlay(SpArr& sparr, Img& img, Sysinfo& info) {
    // Cleared before the loop is registered; a stop request left from an earlier run would
    // otherwise end the new loop in its first frame.
    GPBoolean = false;
    if (!info.root) return;
    stop(sparr, img);
    Sysinfo* sys = &info;
    SpArr* sp = &sparr;
    Img* im = &img;
    if (plat::Container* stage = sparr["stage"]) {
        touch_ = stage->onTouch([this, sp, im, sys](plat::TouchEvent& ev) { mapstageontouch(*sp, *im, *sys, ev); });
    }
    kvr::ui::onPress(img, "setting", [this, sp, im, sys] { pressSetting(*sp, *im, *sys); });
    kvr::ui::onPress(img, "getgold", [this, sp, im, sys] { pressGetgold(*sp, *im, *sys); });
    kvr::ui::onPress(img, "bag", [this, sp, im, sys] { pressBag(*sp, *im, *sys); });
    loop_ = info.root->frames().add([this, sp, im, sys] { leavegame(*sp, *im, *sys); });
}

// An id of 0 means not registered, so a call with nothing running removes no listener. The frame
// list is reached through the stage's root because no Sysinfo is passed in.
void GP::stop(SpArr& sparr, Img& img) {
    if (touch_) {
        if (plat::Container* stage = sparr["stage"]) stage->removeTouch(touch_);
        touch_ = 0;
    }
    for (const char* b : {"setting", "getgold", "bag"}) kvr::ui::detach(img, b);
    if (loop_) {
        if (plat::Container* stage = sparr["stage"]) {
            if (plat::Root* root = stage->root()) root->frames().remove(loop_);
        }
        loop_ = 0;
    }
}

void GP::leavegame(SpArr& sparr, Img& img, Sysinfo& info) {
    // 1. The get-gold button follows the ad state (not in the web build).
    const long build = saveNumber(info, "state", static_cast<long>(info.build));
    // "state" in the save record overrides info.build. Builds other than 0 and 1 leave the
    // button's look and both enabled states alone.
    if (build == 0 || build == 1) {
        const bool ready = saveNumber(info, "ready", -1) == 0;
        auto face = img.get<plat::Picture>("getgoldbuttonup");
        if (face) {
            const std::string shown = face->textureName();
            // The texture name doubles as the remembered state. Once button082 is set, this test
            // fails in the next frame, so the effect plays once per change to ready and not in
            // each frame.
            if (ready && shown == "button028") {
                kvr::setPicture(info, face.get(), "button082");
                if (info.sysEffect) {
                    plat::DisplayObject* button = img["getgold"];
                    HitImageArgs a;
                    // The position is divided by info.t before the offset is added, so the offset
                    // is in unscaled units: x = 100 with t = 2 gives 50 - 18 = 32.
                    a.showx = button ? button->x / info.t - 18 : 0;
                    a.showy = button ? button->y / info.t + 52 : 0;
                    a.loset = 80;
                    a.showt = 40;
                    a.sp = "UIstage";
                    info.sysEffect->hitImage(sparr, info, "image179", a, &img);
                }
            } else if (!ready && shown == "button082") {
                kvr::setPicture(info, face.get(), "button028");
            }
        }
        // Build 1 keeps this button usable even when not ready, because there it opens the offers
        // screen; build 0 needs ready. "neigouyes" follows ready in both.
        kvr::ui::setEnabled(img, "getgold", build == 1 || ready);
        kvr::ui::setEnabled(img, "neigouyes", ready);
    }

    // 2. The counters roll one unit toward their values: food, hor, gold, HP, MP.
    if (SysBuildData* data = info.sysBuildData) {
        const globalinfo& g = data->allinfo.globalinfo;
        // Labels are redrawn only in frames where the counter moved; a counter at rest costs one
        // comparison.
        if (roll(nowfood, SysFigure::ArrToNum(g.foodnum))) writeLabels(sparr, img, info, "food", kFoodLabels, nowfood);
        if (roll(nowhor, SysFigure::ArrToNum(g.hornum))) writeLabels(sparr, img, info, "hor", kHorLabels, nowhor);
        if (roll(nowgold, SysFigure::ArrToNum(g.goldnum))) writeLabels(sparr, img, info, "gold", kGoldLabels, nowgold);
        const int lead = g.partyorder[0];
        // An empty or out-of-range lead slot skips HP and MP. The two counters belong to no
        // particular hero: when the lead changes, they roll from where they stand toward the new
        // leader's values.
        if (lead >= 0 && lead < 3 && data->playarr[lead] && info.sysBuild) {
            const HeroStats& s = data->playarr[lead]->herostats;
            if (roll(nowhp, SysFigure::ArrToNum(s.curhp))) info.sysBuild->sysb.setherohpmp(img, info, nowhp, -99);
            if (roll(nowmp, SysFigure::ArrToNum(s.curmp))) info.sysBuild->sysb.setherohpmp(img, info, -99, nowmp);
        }
    }

    // 3. The settings' home button asked the loop to stop.
    if (GPBoolean) {
        // Handled last, so the frame that sees the request still updates the HUD. stop removes the
        // frame listener that this call normally runs in, so nothing that relies on the loop may
        // follow.
        GPBoolean = false;
        stop(sparr, img);
    }
}

void GP::mapstageontouch(SpArr& sparr, Img& img, Sysinfo& info, plat::TouchEvent& ev) {
    plat::Container* stage = sparr["stage"];
    if (!stage) return;
    for (const char* layer : kSwallowing)
        if (showing(sparr, layer)) return;
    // Both points are in the stage's own coordinates, so the distance between start_ and a later
    // position can be compared directly.
    const plat::Point at = ev.localTo(*stage);
    switch (ev.phase) {
    case plat::TouchPhase::Began:
        if (GPdeal.moveboolean) return;
        start_ = at;
        // Recorded before the routing runs, so lastForwarded() already describes this touch while
        // it is being handled.
        forwarded_ = Forwarded{ev.phase, at, start_};
        GPontouch.OntouchBegan(sparr, img, info, start_);
        break;
    case plat::TouchPhase::Moved:
        if (GPdeal.moveboolean) return;
        forwarded_ = Forwarded{ev.phase, at, start_};
        GPontouch.OntouchMoved(sparr, img, info, at, start_);
        break;
    // Unlike Began and Moved, the end passes even under the lock, so a gesture begun before the
    // lock was set can be finished. start_ is the point of the last Began that was let through.
    case plat::TouchPhase::Ended:
        forwarded_ = Forwarded{ev.phase, at, start_};
        GPontouch.OntouchEnd(sparr, img, info, at, start_);
        break;
    }
}

namespace {
// HUD buttons wait while an action or a dialog holds the lock, and under the result panel.
bool hudBlocked(const SpArr& sparr, const Sysinfo& info) {
    return kvr::ui::locked(info) || showing(sparr, "winfailstage");
}
} // namespace

void GP::pressBag(SpArr& sparr, Img& img, Sysinfo& info) {
    if (hudBlocked(sparr, info)) return;
    if (info.gpBag) info.gpBag->ShowGPBag(sparr, info, img);
}

void GP::pressSetting(SpArr& sparr, Img& img, Sysinfo& info) {
    if (hudBlocked(sparr, info)) return;
    if (info.sysSetting) info.sysSetting->showsetting(sparr, info, img);
}

void GP::pressGetgold(SpArr& sparr, Img& img, Sysinfo& info) {
    if (hudBlocked(sparr, info)) return;
    const long build = saveNumber(info, "state", static_cast<long>(info.build));
    // Build 2 has only a notice, build 1 the offers screen, and any other value falls through to
    // the reward box.
    if (build == 2) {
        webgold(sparr, img, info);
    } else if (build == 1) {
        GPneigou.showneigou(sparr, info, img);
    } else {
        if (info.so) {
            // "mgshow" is reset and flushed before the box opens, so the box starts with the entry
            // at 0.
            info.so->set("mgshow", 0);
            info.so->flush();
        }
        GPneigou.showbox.showbox(sparr, info, img, 0);
    }
}

void GP::webgold(SpArr& sparr, Img& img, Sysinfo& info) {
    // The lock is held for the whole life of the notice and released only when the lift-out has
    // ended. The close button gets its handler only after the layer has arrived, so it cannot be
    // pressed during the drop-in.
    GPdeal.moveboolean = true;
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* sys = &info;
    kvr::dialogIn(sparr, info, "webgoldstage", [sp, im, sys] {
        kvr::ui::onPress(*im, "webgoldclose", [sp, im, sys] {
            kvr::ui::detach(*im, "webgoldclose");
            kvr::dialogOut(*sp, *sys, "webgoldstage", [sys] { kvr::ui::setLock(*sys, false); });
        });
    });
}
