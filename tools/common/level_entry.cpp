/*
 * Starts play on a chosen floor in a world that is already running, then tells the caller when
 * that entry has settled. enterLevel puts the stage and floor into the save record and the live
 * state before it starts the game. entryOver is meant to be asked again after each engine step,
 * since it also taps away panels that hold the entry up.
 */
#include "tools/common/level_entry.h"

#include <utility>

#include "platform/engine.h"
#include "platform/random.h"
#include "play/gp.h"
#include "registry/controls.h"
#include "screens/sys_build.h"
#include "shell/world.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::tools {

bool enterLevel(World* w, int stage, int floor, std::uint64_t seed) {
    if (!w || w->step() != World::Step::Running) return false;
    Sysinfo& info = w->sysinfo();
    plat::SaveRecord& so = *info.so;
    GameRecord record;
    // A stored game wins; the seed matters only when there is none to load.
    if (auto saved = kvr::loadPlaydata(so)) {
        record = *saved;
    } else {
        plat::SeededRandom rnd(seed);
        record = kvr::BuildHero(Rndhero(rnd, std::nullopt));
    }
    record.globalinfo.curstage = SysFigure::NumEncrypt(stage);
    record.globalinfo.curfloor = SysFigure::NumEncrypt(floor);
    kvr::storePlaydata(so, record);
    info.sysBuildData->allinfo = record;
    if (auto* menu = w->sparr()["menustage"]) menu->visible = false;
    kvr::ui::setLock(info, true); // as the start menu leaves it
    info.sysBuild->sysb.Startgame(w->sparr(), w->img(), info, stage, floor, true);
    return true;
}

bool entryOver(World& w, plat::Engine& engine) {
    Sysinfo& info = w.sysinfo();
    const plat::Container* cover = w.sparr()["bgstage"];
    // A missing cover layer counts as a cover that is gone.
    if (!info.gp || info.gp->entering || (cover && cover->visible)) return false;
    bool reading = false;
    for (auto [layer, close] : {std::pair{"Zhunpcstage", "Zhuclose"}, std::pair{"mobinfostage", "mobclose"}}) {
        const plat::Container* l = w.sparr()[layer];
        if (!l || !l->shownOnScreen()) continue;
        reading = true;
        const plat::DisplayObject* button = w.img()[close];
        if (!button) continue;
        plat::Rect b = button->boundsOnScreen();
        // Touches include the viewport's offset, which the bounds lack.
        if (const plat::Root* r = button->root()) {
            b.x += r->viewport().x;
            b.y += r->viewport().y;
        }
        engine.touch(plat::TouchPhase::Began, b.x + b.width / 2, b.y + b.height / 2);
        engine.touch(plat::TouchPhase::Ended, b.x + b.width / 2, b.y + b.height / 2);
    }
    // A call that found a panel open answers false even after tapping it.
    return !reading && !info.gp->GPdeal.moveboolean;
}

} // namespace kvr::tools
