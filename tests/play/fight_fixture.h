#pragma once
// A fight on a fixture floor: the real game started headless, its play screen
// shown, the game state set directly (party, floor, monsters) and drawn with
// setmap and sethero. Draws can be scripted around a single operation.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/random.h"
#include "play/gp.h"
#include "play/gp_atk.h"
#include "play/gp_mob_move.h"
#include "play/gp_win_fail.h"
#include "screens/sys_build.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/game_harness.h"

namespace kvr::test {

inline ScrambledNumber S(long long n) { return SysFigure::NumEncrypt(n); }
inline long long V(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// Values for the percent test (round(v * 99) + 1) and for round(v * n).
inline double percentDraw(int d) { return (d - 1) / 99.0; }
inline double roundDraw(int k, int n) { return static_cast<double>(k) / n; }
constexpr double kPass = 0.0;   // draws 1: passes every chance of 1 or more
constexpr double kFail = 0.999; // draws 100: fails every chance below 100

inline MapEntity monster(const std::string& kind, CellPos cell, int hp = 20, int atk = 5, int def = 0, int mobclass = 0,
                         int rank = 0) {
    MobRecord r;
    r.entityname = kind;
    r.entitycell = cell;
    r.mobrank = rank;
    r.mobclass = mobclass;
    for (int i = 0; i < MobStats::size; ++i) r.mobstats[i] = S(0);
    r.mobstats.mobhp = S(hp);
    r.mobstats.mobatk = S(atk);
    r.mobstats.mobdef = S(def);
    r.mobframe = "block16";
    return MapEntity(r);
}

class Fight : public ::testing::Test {
protected:
    explicit Fight(GameOptions options = {}) : game(std::move(options)) {}

    void SetUp() override {
        ASSERT_TRUE(game.startUp());
        info = game.info();
        sparr = game.sparr();
        img = game.img();
        data = info->sysBuildData;
        seeded = info->random;
        if (auto* play = (*sparr)["totgamestage"]) play->visible = true;
        if (auto* menu = (*sparr)["menustage"]) menu->visible = false;
        reset();
    }
    void TearDown() override {
        if (info) info->random = seeded;
    }

    // A fresh party on stage 3, floor 2, and an empty floor; the lock clear.
    void reset() {
        info->random = seeded;
        info->gp->GPdeal.moveboolean = false;
        data->allinfo = BuildHero(Rndhero(*seeded, std::nullopt));
        auto& g = data->allinfo.globalinfo;
        g.curstage = S(3);
        g.curfloor = S(2);
        g.foodnum = S(100);
        g.hornum = S(0);
        data->otherinfo = RunState::fresh();
        for (int s = 0; s < 3; ++s) data->playarr[s] = heroviewOf(data->allinfo, s);
        // Plain numbers for the leader, so that each case names only what it tests.
        hero().herostats = plainHero();
        data->mapinfo = floorAt({2, 2});
        setWeapon(-1); // no weapon: a melee hero whom no weapon shields
    }

    static HeroStats plainHero() {
        HeroStats h;
        for (int i = 0; i < StatVector::size; ++i) h[i] = S(0);
        h.attack = S(10);
        h.defence = S(0);
        h.maxhp = h.curhp = S(100);
        h.maxmp = h.curmp = S(10);
        return h;
    }
    static FloorMap floorAt(CellPos party, std::vector<MapEntity> entities = {}) {
        FloorMap m;
        m.partycell = party;
        for (int i = 0; i < 36; ++i) m.tilenames.push_back("map010");
        m.bordernames = {"map108", "map111", "map110", "map109"};
        m.entities = std::move(entities);
        return m;
    }

    HeroView& hero(int slot = 0) { return *data->playarr[slot]; }
    MapEntity& mob(int index) { return data->mapinfo.entities[static_cast<std::size_t>(index)]; }
    SysBuild2& sysb() { return info->sysBuild->sysb; }
    GPAtk& atk() { return *info->gpAtk; }
    GPMobMove& mobs() { return *info->gpMobMove; }
    void stage(int s, int floor) {
        data->allinfo.globalinfo.curstage = S(s);
        data->allinfo.globalinfo.curfloor = S(floor);
    }
    void setWeapon(int type, const std::string& picture = "wepon000") {
        auto& w = data->allinfo.partyheroes[0]->weaponslot;
        if (type < 0) {
            w.reset();
            return;
        }
        if (!w) w = EquipItem{};
        w->equipheader.equiptype = type;
        w->equipheader.equipimage = picture;
    }

    // Draws the floor and the cards as level entry would.
    void place() {
        sysb().setmap(*sparr, *img, *info, data->mapinfo);
        sysb().sethero(*sparr, *img, *info, true);
    }
    // Runs fn with exactly these draws; every one must be used.
    void scripted(std::initializer_list<double> draws, const std::function<void()>& fn) {
        scripted(std::vector<double>(draws), fn);
    }
    void scripted(const std::vector<double>& draws, const std::function<void()>& fn) {
        plat::ScriptedRandom script;
        for (double d : draws) script.push(d);
        info->random = &script;
        fn();
        info->random = seeded;
        EXPECT_EQ(script.remaining(), 0u) << "draws left unused";
    }
    void step(int frames = 1) { game.step(frames); }
    bool locked() const { return info->gp->GPdeal.moveboolean; }

    // Whether a picture of this atlas name lies anywhere under the named layer.
    bool showsPicture(const std::string& layer, const std::string& picture) {
        std::function<bool(const plat::DisplayObject&)> walk = [&](const plat::DisplayObject& o) {
            if (auto p = dynamic_cast<const plat::Picture*>(&o)) return p->textureName() == picture;
            if (auto c = dynamic_cast<const plat::Container*>(&o))
                for (const auto& child : c->children())
                    if (walk(*child)) return true;
            return false;
        };
        const plat::Container* l = (*sparr)[layer];
        return l && walk(*l);
    }

    GameHarness game;
    Sysinfo* info = nullptr;
    SpArr* sparr = nullptr;
    Img* img = nullptr;
    SysBuildData* data = nullptr;
    plat::Random* seeded = nullptr;
};

} // namespace kvr::test
