/*
 * Spends hor on the four training levels of a party hero. Opening selects slot 0, draws the screen
 * and, after the drop-in, listens for the train buttons and for touches on the hero cards. A touch
 * on another card changes num, which decides both whose levels are drawn and whose record is
 * trained. Training edits the live record and redraws at once, while the save is written when the
 * dialog closes.
 */
#include "town/gp_upgrade.h"

#include <cmath>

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

const std::string kLayer = "upgradestage";

long val(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }
std::string s(int i) { return std::to_string(i); }

} // namespace

// The cast drops the fraction: level 0 costs 8 * 1.36 = 10.88, so 10, level 1 costs 14 and level 2
// costs 20.
long GPUpgrade::cost(long level) { return static_cast<long>(8 * std::pow(1.36, static_cast<double>(level + 1))); }

void GPUpgrade::ShowUpgrade(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!sparr[kLayer] || !info.sysBuildData) return;
    kvr::ui::setLock(info, true);
    num = 0;
    SetUpgrade(sparr, info, img);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::dialogIn(sparr, info, kLayer, [this, sp, sys, im] {
        kvr::ui::onPress(*im, "upgradeclose", [this, sp, sys, im] { close(*sp, *sys, *im); });
        for (int r = 0; r < 4; ++r)
            kvr::ui::onPress(*im, "upgardeyes" + s(r), [this, sp, sys, im, r] { train(*sp, *sys, *im, r); });
        plat::Container* layer = (*sp)[kLayer];
        if (!layer) return;
        // The id is kept because close needs it to remove this listener; otherwise every opening
        // would add one more to the same layer.
        touch_ = layer->onTouch([this, sp, sys, im](plat::TouchEvent& ev) {
            if (ev.phase != plat::TouchPhase::Began) return;
            const int k = kvr::town::ownCardAt(*sp, *sys, "upgradeHero", ev.global);
            if (k < 0) return;
            if (sys->playSound) sys->playSound("res/sound/click.mp3");
            // Touching the card already chosen still clicks, but needs no redraw.
            if (k == num) return;
            num = k;
            SetUpgradeHero(*sp, *sys, *im);
            SetUpgradeHeroInfo(*sys, *im);
        });
    });
}

void GPUpgrade::SetUpgrade(SpArr& sparr, Sysinfo& info, Img& img) {
    const globalinfo& g = info.sysBuildData->allinfo.globalinfo;
    kvr::town::writeResourceBar(img, info, "upgrade", g);
    SetUpgradeHero(sparr, info, img);
    SetUpgradeHeroInfo(info, img);
}

void GPUpgrade::SetUpgradeHero(SpArr& sparr, Sysinfo& info, Img& img) {
    kvr::town::drawOwnCards(sparr, info, img, "upgradeHero", num);
}

void GPUpgrade::SetUpgradeHeroInfo(Sysinfo& info, Img& img) {
    // With an empty slot the cost labels and level marks stay as they were last drawn.
    const std::optional<HeroRecord>& rec = info.sysBuildData->allinfo.partyheroes[static_cast<std::size_t>(num)];
    if (!rec) return;
    for (int r = 0; r < 4; ++r) {
        const long level = val(rec->statlevels[static_cast<std::size_t>(r)]);
        SysFigure::point(static_cast<long long>(cost(level)), img, info, "upgradecosthor" + s(r), {}, 2, "");
        // Each row has 24 marks, matching maxLevel, and the first `level` of them get image072: at
        // level 3 these are marks 0, 1 and 2.
        for (int k = 0; k < 24; ++k)
            kvr::setPicture(img, info, "upgardebg" + s(r) + "a" + s(k), k < level ? "image072" : "image082");
    }
}

void GPUpgrade::train(SpArr& sparr, Sysinfo& info, Img& img, int row) {
    SysBuildData& data = *info.sysBuildData;
    std::optional<HeroRecord>& rec = data.allinfo.partyheroes[static_cast<std::size_t>(num)];
    if (!rec) return;
    // This is a reference into the hero's record, so the assignment further down changes the
    // record itself, while L keeps the old level that sets the price.
    ScrambledNumber& level = rec->statlevels[static_cast<std::size_t>(row)];
    const long L = val(level);
    // The cap is tested before the price, so a fully trained hero gets this message even when hor
    // is short as well.
    if (L >= maxLevel) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext113", kLayer);
        return;
    }
    globalinfo& g = data.allinfo.globalinfo;
    const long price = cost(L);
    if (price > val(g.hornum)) {
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext018", kLayer);
        return;
    }
    if (info.playSound) info.playSound("res/sound/get.mp3");
    g.hornum = SysFigure::ChangeNum(g.hornum, -price);
    if (price > 30 && info.counters) info.counters->nowhor = val(g.hornum) + 30;
    level = SysFigure::ChangeNum(level, 1);
    // The view holds stats computed from the record, so they are recomputed after the level has
    // changed; done earlier, the cards would be redrawn with the old values.
    if (auto& view = data.playarr[static_cast<std::size_t>(num)])
        view->herostats = kvr::GetHeroData(data.allinfo, *rec);
    SetUpgradeHero(sparr, info, img);
    SetUpgradeHeroInfo(info, img);
}

void GPUpgrade::close(SpArr& sparr, Sysinfo& info, Img& img) {
    kvr::ui::detach(img, "upgradeclose");
    for (int r = 0; r < 4; ++r) kvr::ui::detach(img, "upgardeyes" + s(r));
    // Zero stands for no listener, and resetting touch_ afterwards keeps a stale id from being
    // removed twice.
    if (plat::Container* layer = sparr[kLayer]; layer && touch_) layer->removeTouch(touch_);
    touch_ = 0;
    Sysinfo* sys = &info;
    // The save comes before the unlock, so the player gets control back only after the write.
    kvr::dialogOut(sparr, info, kLayer, [sys] {
        if (sys->so && sys->sysBuildData) kvr::storePlaydata(*sys->so, sys->sysBuildData->allinfo);
        kvr::ui::setLock(*sys, false);
    });
}
