#pragma once
// A game continued in the town (or a stage) with chosen bag contents, and the
// bag screen opened from the HUD.
#include "bag/gp_bag.h"
#include "platform/random.h"
#include "play/gp.h"
#include "state/equipment.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace kvr::test {

struct BagGame {
    explicit BagGame(std::vector<BagSlot> bag = {}, long bagsize = 10, int stage = 0,
                     const std::string& language = "en")
        : g(GameOptions{.language = language}) {
        GameRecord r = at(newGameRecord(), stage, 1);
        r.globalinfo.bagsize = enc(bagsize);
        r.bagslots = std::move(bag);
        ok = continueSaved(g, r);
    }
    SysBuildData& data() { return gameData(g); }
    GameRecord& rec() { return data().allinfo; }
    GPBag& bag() { return *g.info()->gpBag; }
    // The HUD button, then the drop-in.
    bool open() {
        if (!g.tap("bag")) return false;
        g.step(32);
        return g.shown("Bagstage") && g.shown("bagherostage");
    }
    plat::Point centre(const std::string& name) {
        const plat::Rect b = g.bounds(name);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void drag(const std::string& from, const std::string& to, int framesAfter = 30) {
        g.scene().drag(centre(from), centre(to), 4, framesAfter);
    }
    void use(int n, int hero, int type, int m = -1) {
        bag().Use.UseThing(*g.sparr(), *g.info(), *g.img(), n, hero, type, m);
    }
    GameHarness g;
    bool ok = false;
};

inline BagSlot sword(int type = 0, int level = 1, std::uint64_t seed = 5) {
    plat::SeededRandom r(seed);
    return kvr::BuildEquip(r, type, level);
}
inline BagSlot rune(int skill, int level = 0) { return RuneItem{skill, enc(level), enc(10)}; }
inline BagSlot potion(int kind, int count) { return ConsumableItem{kind, enc(count)}; }
inline BagSlot stone(int grade, int count) { return StoneItem{grade, enc(count)}; }

} // namespace kvr::test
