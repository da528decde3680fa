#pragma once
// A game continued in the town (or a stage) with chosen bag contents, and the
// bag screen opened from the HUD.
#include <functional>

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
                     const std::string& language = "en", int heroes = 1,
                     const std::function<void(GameRecord&)>& edit = {})
        : g(GameOptions{.language = language}) {
        GameRecord r = at(newGameRecord(), stage, 1);
        r.globalinfo.bagsize = enc(bagsize);
        r.bagslots = std::move(bag);
        // Further heroes are copies of the first.
        for (int h = 1; h < heroes && h < 3; ++h) r.partyheroes[static_cast<std::size_t>(h)] = r.partyheroes[0];
        if (edit) edit(r);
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
    // A picture set flying on the bag layer: its centre where it starts and
    // where it stood when it was removed, and its size.
    struct Flown {
        plat::DisplayPtr holder;
        plat::Point from, to;
        double width = 0, height = 0;
        bool landed = false;
    };
    // Runs `call` and follows the pictures it sets flying until they land.
    std::vector<Flown> follow(const std::function<void()>& call, int frames = 45) {
        plat::Container* layer = (*g.sparr())["Bagstage"];
        const std::size_t before = layer->numChildren();
        call();
        std::vector<Flown> out;
        for (std::size_t i = before; i < layer->numChildren(); ++i) {
            const plat::DisplayPtr& h = layer->childAt(i);
            const plat::Rect b = h->boundsOnScreen();
            out.push_back({h, {h->x, h->y}, {}, b.width, b.height});
        }
        g.step(frames);
        for (Flown& f : out) {
            f.landed = f.holder->parent() == nullptr;
            f.to = {f.holder->x, f.holder->y};
        }
        return out;
    }
    // The top-left corner of a control or layer in the bag layer's coordinates.
    plat::Point corner(const std::string& name) {
        plat::Container* layer = (*g.sparr())["Bagstage"];
        if (plat::Container* c = (*g.sparr())[name]) return layer->globalToLocal(c->localToGlobal({0, 0}));
        const plat::Rect b = g.find(name)->boundsOnScreen();
        return layer->globalToLocal({b.x, b.y});
    }
    // The flown picture's top-left corner at a point it passed.
    static plat::Point topLeft(const Flown& f, plat::Point centre) {
        return {centre.x - f.width / 2, centre.y - f.height / 2};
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
