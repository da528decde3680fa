/*
 * Puts game records into a headless game, waits until the level can be played, and reads back what
 * the screen, save and sound log show. continueSaved and enter both set the input lock, call
 * Startgame and leave the waiting to entryDone, which steps frames and lets closeReading dismiss a
 * dialog that opened. enter needs a game that is already started, whereas continueSaved starts one
 * itself. Numbers in a record are scrambled, so they go in through NumEncrypt and come out through
 * ArrToNum.
 */
#include "tests/support/play_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/random.h"
#include "play/gp.h"
#include "screens/sys_build.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/number_label.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::test {

GameRecord newGameRecord(std::uint64_t seed) {
    plat::SeededRandom rnd(seed);
    return BuildHero(Rndhero(rnd, std::nullopt));
}

GameRecord at(GameRecord record, int stage, int floor) {
    record.globalinfo.curstage = SysFigure::NumEncrypt(stage);
    record.globalinfo.curfloor = SysFigure::NumEncrypt(floor);
    return record;
}

bool shoot(GameHarness& game, const std::string& fileName) {
    const char* dir = std::getenv("KVR_SHOT_DIR");
    if (!dir || !*dir) return false;
    std::filesystem::create_directories(dir);
    return game.screenshot((std::filesystem::path(dir) / fileName).string());
}

bool layerShows(GameHarness& game, const std::string& layer, const std::string& picture) {
    plat::Container* l = game.sparr() ? (*game.sparr())[layer] : nullptr;
    if (!l) return false;
    // Tests the object itself, then its children depth first. Visibility is not looked at, so a
    // hidden picture counts as a match too.
    std::function<bool(const plat::DisplayObject&)> walk = [&](const plat::DisplayObject& o) {
        if (auto* p = dynamic_cast<const plat::Picture*>(&o); p && p->textureName() == picture) return true;
        if (auto* c = dynamic_cast<const plat::Container*>(&o))
            for (const auto& ch : c->children())
                if (walk(*ch)) return true;
        return false;
    };
    return walk(*l);
}

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }
ScrambledNumber enc(long n) { return SysFigure::NumEncrypt(n); }
SysBuildData& gameData(GameHarness& game) { return *game.info()->sysBuildData; }

GameRecord savedGame(GameHarness& game) {
    auto r = loadPlaydata(game.save());
    if (!r) ADD_FAILURE() << "no saved game";
    return r.value_or(GameRecord{});
}

int played(GameHarness& game, const std::string& file) {
    int n = 0;
    for (const auto& p : game.effectPlays()) n += p.path.find(file) != std::string::npos;
    return n;
}

bool locked(GameHarness& game) { return game.info() && game.info()->gp && game.info()->gp->GPdeal.moveboolean; }

std::string labelDigits(GameHarness& game, const std::string& name) {
    std::string out;
    auto label = game.img() ? game.img()->get<NumberLabel>(name) : nullptr;
    if (!label || !label->visible) return out;
    // A name of four characters or fewer has no glyph at index 4; "text7" plus a style adds '7'.
    // Hidden glyphs add nothing.
    for (const auto& g : label->glyphs)
        if (g->visible && g->textureName().size() > 4) out += g->textureName()[4]; // "text" + glyph + style
    return out;
}

bool closeReading(GameHarness& game) {
    bool reading = false;
    for (const auto& [layer, close] : {std::pair{"Zhunpcstage", "Zhuclose"}, std::pair{"mobinfostage", "mobclose"}}) {
        if (!game.shown(layer)) continue;
        reading = true;
        // A tap before anything listens to the button would be lost, so this call only reports the
        // dialog and a later one taps it. The result is true even after the tap, which makes
        // entryDone run another frame and look again.
        auto button = game.img()->get<plat::Button>(close);
        if (button && button->triggeredCount() > 0) game.tap(close);
    }
    return reading;
}

bool entryDone(GameHarness& game, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        game.step();
        Sysinfo* info = game.info();
        const plat::Container* cover = game.sparr() ? (*game.sparr())["bgstage"] : nullptr;
        if (!info || !info->gp || info->gp->entering || (cover && cover->visible)) continue;
        // closeReading has to come first: the lock may be held while a dialog shows, and testing
        // the lock first would then skip the tap and wait out maxFrames.
        if (!closeReading(game) && !info->gp->GPdeal.moveboolean) return true;
    }
    return false;
}

bool continueSaved(GameHarness& game, const GameRecord& record, int maxFrames) {
    if (!game.world() || game.world()->step() != World::Step::Running) {
        if (!game.startUp()) return false;
    }
    storePlaydata(game.save(), record);
    Sysinfo& info = *game.info();
    // The record goes into memory as well as into the save, so the two agree when Startgame runs.
    info.sysBuildData->allinfo = record;
    info.gp->GPdeal.moveboolean = true; // as the start menu leaves it
    const int stage = SysFigure::ArrToNum(record.globalinfo.curstage);
    const int floor = SysFigure::ArrToNum(record.globalinfo.curfloor);
    info.sysBuild->sysb.Startgame(*game.sparr(), *game.img(), info, stage, floor, true);
    return entryDone(game, maxFrames);
}

bool enter(GameHarness& game, int stage, int floor, bool goon, bool endlesschange, int maxFrames) {
    Sysinfo* info = game.info();
    if (!info) return false;
    // entryDone wants this lock off, so setting it first means that a true result needs something
    // to have released it.
    info->gp->GPdeal.moveboolean = true; // every caller holds the lock
    info->sysBuild->sysb.Startgame(*game.sparr(), *game.img(), *info, stage, floor, goon, endlesschange);
    return entryDone(game, maxFrames);
}

} // namespace kvr::test
