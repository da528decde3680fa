/*
 * Builds the set of callbacks through which state code reaches the screens without knowing them.
 * Each callback holds raw pointers to the maps and the registry and looks up its screen object
 * when called, so a screen registered later is still found and a missing one makes the call do
 * nothing.
 */
#include "play/play_hooks.h"

#include "play/gp.h"
#include "play/gp_win_fail.h"
#include "registry/controls.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"

namespace kvr::play {

PlayHooks playHooks(SpArr& sparr, Img& img, Sysinfo& info) {
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* sys = &info;
    PlayHooks h;
    h.setstate = [sp, im, sys] {
        if (sys->sysBuild) sys->sysBuild->sysb.setstate(*sp, *im, *sys);
    };
    // The state is already cleared: only its icons are redrawn.
    h.clearstate = h.setstate;
    // Called without a range, unlike the partial redraws in usefast.
    h.setfast = [sp, im, sys] {
        if (sys->sysBuild) sys->sysBuild->sysb.setfast(*sp, *im, *sys);
    };
    h.effect = [sp, im, sys](int n, double add, const std::string& layer) {
        if (sys->sysEffect) sys->sysEffect->effect(*im, *sp, *sys, n, add, layer);
    };
    h.peffect = [sp, im, sys](const std::string& icon, double amount, const std::string& layer, int wait) {
        // The icon and amount travel as one pair, since that is how peffect takes a pop-up.
        if (sys->sysEffect) sys->sysEffect->peffect(*sp, *sys, *im, {icon, amount}, layer, wait);
    };
    h.toast = [sp, im, sys](const std::string& text) {
        if (sys->sysEffect) sys->sysEffect->toast(*sp, *sys, *im, text);
    };
    h.testfail = [sp, im, sys] {
        if (sys->gpWinFail) sys->gpWinFail->testfail(*sp, *im, *sys);
    };
    h.presetfood = [sys](int v) {
        if (sys->gp) sys->gp->nowfood = v;
    };
    h.presethp = [sys](int v) {
        if (sys->gp) sys->gp->nowhp = v;
    };
    h.presetmp = [sys](int v) {
        if (sys->gp) sys->gp->nowmp = v;
    };
    h.bagshowing = [sp] { return kvr::ui::showing(*sp, "Bagstage"); };
    return h;
}

} // namespace kvr::play
