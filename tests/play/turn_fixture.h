#pragma once
// A floor for the turn tests: a party of three continued through the real
// level entry, then the floor's things set by the test and drawn again.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "online/gp_talk.h"
#include "platform/random.h"
#include "play/gp.h"
#include "screens/sys_build.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/game_harness.h"
#include "tests/support/play_session.h"

namespace kvr::test {

inline ScrambledNumber S(long long n) { return SysFigure::NumEncrypt(n); }
inline long N(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// Scripted values first, then a seeded stream (particle bursts draw too).
class QueueRandom final : public plat::Random {
public:
    double next() override {
        if (queue.empty()) return fallback.next();
        const double v = queue.front();
        queue.pop_front();
        return v;
    }
    std::deque<double> queue;
    plat::SeededRandom fallback{7};
};

inline MapEntity mobAt(int cell, int hp = 10) {
    MobRecord r;
    r.entityname = "mob001";
    r.entitycell = CellPos::ofIndex(cell);
    r.mobstats.mobhp = S(hp);
    r.mobstats.mobatk = S(1);
    r.mobstats.mobdef = S(0);
    r.mobframe = "block16";
    return MapEntity(r);
}

inline MapEntity thingAt(const std::string& name, int cell, ThingExtra extra = {}) {
    return MapEntity(name, CellPos::ofIndex(cell), std::move(extra));
}

class TurnWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.startUp());
        sp = game.sparr();
        im = game.img();
        in = game.info();
        random.fallback.reseed(7);
        saved = in->random;
        in->random = &random;
    }
    void TearDown() override {
        if (in) in->random = saved;
    }

    SysBuildData& data() { return *in->sysBuildData; }
    GPDeal& deal() { return in->gp->GPdeal; }
    SysBuild2& sysb() { return in->sysBuild->sysb; }
    globalinfo& g() { return data().allinfo.globalinfo; }
    FloorMap& map() { return data().mapinfo; }
    MapEntity& mob(std::size_t index) { return data().mapinfo.entities[index]; }
    HeroStats& lead() { return data().playarr[static_cast<std::size_t>(g().partyorder[0])]->herostats; }

    // A party of three in the town or on floor `floor` of `stage`, the floor's
    // things set by the test and the hero on `hero`. The first call goes
    // through the real level entry (a continue); later ones in the same test
    // only put the record and the floor back and draw them again.
    void enter(int stage, int hero, std::vector<MapEntity> things, int floor = 1, int floors = 3) {
        plat::SeededRandom r(11);
        GameRecord rec = newGameRecord(11);
        rec.partyheroes[1] = kvr::rndhero(r);
        rec.partyheroes[2] = kvr::rndhero(r);
        for (auto& h : rec.partyheroes) // every weapon reaches the four neighbours only
            if (h && h->weaponslot) h->weaponslot->equipheader.equiptype = 0;
        rec.globalinfo.foodnum = S(100);
        rec.globalinfo.goldnum = S(50);
        rec.bagslots.assign(10, std::nullopt);
        rec = at(rec, stage, floor);
        SysBuildData& d = data();
        if (!entered_) {
            in->random = saved;
            ASSERT_TRUE(continueSaved(game, rec));
            in->random = &random;
            entered_ = true;
        } else {
            for (const char* open : {"doorstage", "winfailstage", "floorstage", "Endlessstage"})
                if (plat::Container* l = (*sp)[open]) l->visible = false;
            d.allinfo = rec;
            kvr::storePlaydata(*in->so, rec);
            for (int s = 0; s < 3; ++s) d.playarr[static_cast<std::size_t>(s)] = kvr::heroviewOf(d.allinfo, s);
            d.otherinfo = RunState::fresh();
            in->gp->nowfood = 100;
            in->gp->nowgold = 50;
            sysb().clearstate(*sp, *im, *in, true);
            deal().moveboolean = false;
        }
        FloorMap& m = d.mapinfo;
        m.partycell = CellPos::ofIndex(hero);
        m.floorcounter = {floor, floors};
        m.entities = std::move(things);
        d.otherinfo.doorindex = 0;
        d.otherinfo.chestindex = -1;
        sysb().setmap(*sp, *im, *in, m);
        sysb().sethero(*sp, *im, *in, true);
        sysb().setfast(*sp, *im, *in);
        in->gpTalk->movearr.clear(); // what the entry itself queued
        ASSERT_FALSE(deal().moveboolean);
    }

    plat::Point centre(const std::string& name) {
        const plat::Rect b = game.bounds(name);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    plat::Point cellpt(int c) { return centre("landbg" + std::to_string(c)); }
    void tapcell(int c, int after = 1) { game.scene().tapAt(cellpt(c).x, cellpt(c).y, 1, after); }
    void dragcells(int a, int b, int after = 1) { game.scene().drag(cellpt(a), cellpt(b), 3, after); }
    // Steps until the lock is clear and the markers are back.
    void settle(int frames = 120) { game.step(frames); }

    plat::Point cardpos(int slot) {
        plat::Container* c = (*sp)["Playhero" + std::to_string(slot)];
        return c ? plat::Point{c->x, c->y} : plat::Point{};
    }
    plat::Point tilepos(int cell) {
        plat::DisplayObject* t = (*im)["landbg" + std::to_string(cell)];
        return t ? plat::Point{t->x, t->y} : plat::Point{};
    }
    bool lastplayed(const std::string& path) {
        const auto plays = game.effectPlays();
        if (plays.empty()) return false;
        const std::string& p = plays.back().path;
        return p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0;
    }
    bool played(const std::string& path) {
        for (const auto& p : game.effectPlays())
            if (p.path.size() >= path.size() && p.path.compare(p.path.size() - path.size(), path.size(), path) == 0)
                return true;
        return false;
    }
    std::size_t plays() { return game.effectPlays().size(); }
    // The text picture shown by the newest toast ("" none): looked up on the layers.
    bool showing(const std::string& picture, const std::string& layer = "stage") {
        return layerShows(game, layer, picture);
    }

    GameHarness game;
    SpArr* sp = nullptr;
    Img* im = nullptr;
    Sysinfo* in = nullptr;
    QueueRandom random;

private:
    plat::Random* saved = nullptr;
    bool entered_ = false;
};

} // namespace kvr::test
