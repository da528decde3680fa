/*
 * Offers four random recruits beside the player's own party. ShowGetplayerstage sets the input
 * lock, draws the candidates and attaches the buttons once the dialog has arrived. hire moves a
 * candidate into a free party slot, takes the price and saves; close saves again and releases the
 * lock. The candidate arrays share one index from 0 to 3: resetwillplayer fills every place and
 * hire empties one. Callbacks keep raw pointers to this object, sparr, info and img, so all four
 * must outlive the dialog.
 */
#include "town/gp_getplayer.h"

#include "menus/sys_confirm.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/hero_stats.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "town/town_ui.h"

namespace {

const std::string kLayer = "Getplayerstage";
std::string s(int i) { return std::to_string(i); }
long val(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// close detaches by this list, so a button attached in ShowGetplayerstage must be named here too,
// or close leaves its handler in place.
std::vector<std::string> buttons() {
    std::vector<std::string> b{"Getplayerchange", "Getplayerdismiss", "Getplayerclose"};
    for (int k = 0; k < 4; ++k) b.push_back("getplayeryes" + s(k));
    return b;
}

} // namespace

void GPGetplayer::ShowGetplayerstage(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!sparr[kLayer] || !info.sysBuildData) return;
    kvr::ui::setLock(info, true);
    num = 0;
    SetGetplayerstage(sparr, info, img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::dialogIn(sparr, info, kLayer, [this, sp, sys, im] {
        kvr::ui::onPress(*im, "Getplayerchange", [this, sp, sys, im] {
            if (sys->playSound) sys->playSound("res/sound/click.mp3");
            resetwillplayer(*sys);
            SetWillPlayer(*sp, *sys, *im);
        });
        kvr::ui::onPress(*im, "Getplayerdismiss", [sp, sys, im] {
            if (sys->sysConfirm) sys->sysConfirm->showconfirm(*sp, *sys, *im, 1);
        });
        kvr::ui::onPress(*im, "Getplayerclose", [this, sp, sys, im] { close(*sp, *sys, *im); });
        for (int k = 0; k < 4; ++k)
            kvr::ui::onPress(*im, "getplayeryes" + s(k), [this, sp, sys, im, k] { hire(*sp, *sys, *im, k); });
        if (plat::Container* layer = (*sp)[kLayer]) {
            touch_ = layer->onTouch([this, sp, sys, im](plat::TouchEvent& ev) {
                // While the confirm dialog is up a touch must not move num, which names the hero
                // about to be dismissed.
                if (ev.phase != plat::TouchPhase::Began || kvr::ui::showing(*sp, "confirmstage")) return;
                const int k = kvr::town::ownCardAt(*sp, *sys, "GetplayerHero", ev.global);
                if (k < 0) return;
                if (sys->playSound) sys->playSound("res/sound/click.mp3");
                if (k == num) return;
                num = k;
                SetOwnPlayer(*sp, *sys, *im);
            });
        }
    });
}

void GPGetplayer::SetGetplayerstage(SpArr& sparr, Sysinfo& info, Img& img) {
    kvr::town::writeResourceBar(img, info, "getplayer", info.sysBuildData->allinfo.globalinfo);
    resetwillplayer(info);
    SetOwnPlayer(sparr, info, img);
    SetWillPlayer(sparr, info, img);
}

// Fills all four places again, including those emptied by hire, and takes no payment. The record
// and its view must change together: hire stores the record, while the card is drawn from the
// view.
void GPGetplayer::resetwillplayer(Sysinfo& info) {
    GameRecord& allinfo = info.sysBuildData->allinfo;
    for (std::size_t k = 0; k < 4; ++k) {
        willplayer[k] = kvr::rndhero(*info.random, 1);
        // The totals mark the candidate's stats as seen, hired or not.
        willplayer2[k] = HeroView{kvr::cardimagesOf(*willplayer[k]), kvr::GetHeroData(allinfo, *willplayer[k])};
        willplayerprice[k] = price;
    }
}

void GPGetplayer::SetWillPlayer(SpArr& sparr, Sysinfo& info, Img& img) {
    for (int k = 0; k < 4; ++k) {
        // A hired place has no view, so its card, info, price and button are hidden together.
        const bool here = willplayer2[static_cast<std::size_t>(k)].has_value();
        if (plat::Container* card = sparr["getHero" + s(k)]) card->visible = here;
        for (const std::string& n : {"getplayerinfo" + s(k), "getHerocosthor" + s(k), "getplayeryes" + s(k)})
            if (plat::DisplayObject* o = img[n]) o->visible = here;
        if (!here) continue;
        kvr::town::drawCard(info, img, "getHero" + s(k), *willplayer2[static_cast<std::size_t>(k)]);
        SysFigure::point(static_cast<long long>(willplayerprice[static_cast<std::size_t>(k)]), img, info,
                         "getHerocosthor" + s(k), {}, 2, "");
    }
}

void GPGetplayer::SetOwnPlayer(SpArr& sparr, Sysinfo& info, Img& img) {
    kvr::ui::setEnabled(img, "Getplayerdismiss", num != 0);
    kvr::town::drawOwnCards(sparr, info, img, "GetplayerHero", num);
}

void GPGetplayer::dismissed(SpArr& sparr, Sysinfo& info, Img& img) {
    // The chosen slot has just lost its hero, so the choice must leave it; going to slot 0 also
    // turns the dismiss button off.
    num = 0;
    SetOwnPlayer(sparr, info, img);
}

void GPGetplayer::hire(SpArr& sparr, Sysinfo& info, Img& img, int k) {
    SysBuildData& data = *info.sysBuildData;
    globalinfo& g = data.allinfo.globalinfo;
    const std::size_t place = static_cast<std::size_t>(k);
    if (!willplayer[place]) return;
    // This refusal and the one for a full party come before any change, so a failed hire leaves
    // the record as it was. A balance equal to the price is enough: 100 hor pays 100 and leaves 0.
    if (willplayerprice[place] > val(g.hornum)) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext018", kLayer);
        return;
    }
    int slot = -1;
    // Slot 0 is never filled here, and slot 1 is taken before slot 2.
    if (!data.playarr[1]) slot = 1;
    else if (!data.playarr[2]) slot = 2;
    if (slot < 0) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext021", kLayer);
        return;
    }
    if (info.playSound) info.playSound("res/sound/get.mp3");
    data.allinfo.partyheroes[static_cast<std::size_t>(slot)] = *willplayer[place];
    // The view is built from the record, so the recruit must be stored in the slot first.
    data.playarr[static_cast<std::size_t>(slot)] = kvr::heroviewOf(data.allinfo, slot);
    g.foodcap = SysFigure::ChangeNum(g.foodcap, 20);
    // Food is refilled, not just raised by 20: with a cap of 40 and a bonus of 10, the cap becomes
    // 60 and the food 70, whatever was left.
    g.foodnum = SysFigure::NumEncrypt(val(g.foodcap) + val(g.foodbonus));
    // Emptied only after the copy into the party; another press on this place then returns at the
    // first check until the next reset.
    willplayer[place].reset();
    willplayer2[place].reset();
    g.hornum = SysFigure::ChangeNum(g.hornum, -willplayerprice[place]);
    if (info.counters) info.counters->nowhor = val(g.hornum) + 30;
    // The recruit, its food capacity and its price are saved in one write.
    if (info.so) kvr::storePlaydata(*info.so, data.allinfo);
    const long long cap = val(g.foodcap) + val(g.foodbonus);
    SysFigure::point(cap, img, info, "totfood", {}, 2, "");
    SysFigure::point(cap, img, info, "getplayertotfood", {}, 2, "");
    SetWillPlayer(sparr, info, img);
    SetOwnPlayer(sparr, info, img);
    if (info.sysBuild) info.sysBuild->sysb.sethero(sparr, img, info);
}

void GPGetplayer::close(SpArr& sparr, Sysinfo& info, Img& img) {
    for (const std::string& b : buttons()) kvr::ui::detach(img, b);
    if (plat::Container* layer = sparr[kLayer]; layer && touch_) layer->removeTouch(touch_);
    // Zero stands for no listener, so a repeated close does not remove the old id again.
    touch_ = 0;
    Sysinfo* sys = &info;
    kvr::dialogOut(sparr, info, kLayer, [sys] {
        // The record is stored before the lock is released, so nothing the player does next can
        // come ahead of this save.
        if (sys->so && sys->sysBuildData) kvr::storePlaydata(*sys->so, sys->sysBuildData->allinfo);
        kvr::ui::setLock(*sys, false);
    });
}
