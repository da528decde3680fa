// A whole exchange on screen, frame by frame: the hero's lunge and its damage
// number, the hand-over, the monster's answer and its number on the card.
// With KVR_SHOT_DIR set, the frame with the hero's number is kept as a PNG.
#include <cstdlib>
#include <filesystem>

#include "tests/play/fight_fixture.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

// At scale 2, so that every position and size shows its factor t.
class FightScreen : public Fight {
protected:
    FightScreen() : Fight(big()) {}
    static GameOptions big() {
        GameOptions o;
        o.width = 720;
        o.height = 1280;
        return o;
    }
};

// The "hit" pop-up layer on a layer, or nullptr.
plat::Container* hitOn(SpArr& sparr, const std::string& host) {
    for (const auto& [name, layer] : sparr.layers)
        if (name.rfind("hit", 0) == 0 && layer->parent() == sparr[host]) return layer.get();
    return nullptr;
}

// The digits of a label and the style of its glyphs, as "17/y".
std::string digitsOf(Img& img, const std::string& label) {
    auto l = img.get<NumberLabel>(label);
    if (!l) return "?";
    std::string digits, style;
    for (const auto& g : l->glyphs) {
        if (!g->visible) continue;
        const std::string& pic = g->textureName(); // "text" + glyph + style
        digits += pic.substr(4, 1);
        style = pic.substr(5);
    }
    return digits + "/" + style;
}

TEST_F(FightScreen, HeroStrikesThenTheMonsterAnswers) {
    hero().herostats.attack = S(10);
    hero().herostats.critrate = S(100);
    hero().herostats.defence = S(2);
    data->mapinfo = floorAt({2, 2}, {monster("mob008", {2, 1}, 30, 9, 3)});
    place();

    // Critical (passes), block (fails): 20 - 3 = 17.
    scripted({kPass, kFail}, [&] { atk().atk(*sparr, *img, *info, 8); });
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 13);
    const double startY = (*sparr)["Playhero0"]->y;

    // The card moves up toward the monster; on the 12th frame the blow lands.
    int landed = 0;
    for (int f = 1; f <= 20 && !landed; ++f) {
        step();
        if (hitOn(*sparr, "mobstage0")) landed = f;
    }
    EXPECT_EQ(landed, 12);
    EXPECT_LT((*sparr)["Playhero0"]->y, startY);
    plat::Container* pop = hitOn(*sparr, "mobstage0");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(digitsOf(*img, "num" + pop->name), "17/y"); // the critical style
    EXPECT_EQ(game.picture("mob0hp"), "");                // labels are layers; read their digits
    EXPECT_EQ(digitsOf(*img, "mob0hp"), "13/c");

    // It grows to full size in 7 frames and stands.
    step(7);
    EXPECT_DOUBLE_EQ(pop->scaleX, 1);
    if (const char* dir = std::getenv("KVR_SHOT_DIR"); dir && *dir) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(game.screenshot(std::string(dir) + "/fight-hero-hit.png"));
    }

    // The phase: 26 frames after the card is back (12 frames after the blow).
    info->random = seeded;
    step(12 - 7 + 25);
    EXPECT_TRUE(locked());
    plat::ScriptedRandom answer({kFail, kFail, kFail, kFail, kFail});
    info->random = &answer;
    step(); // the monster's blow is decided: 9 - 2 = 7
    info->random = seeded;
    EXPECT_FALSE(locked());
    EXPECT_EQ(answer.remaining(), 0u);
    EXPECT_EQ(V(hero().herostats.curhp), 100 - 7);
    // Its lunge started in the phase frame and lands 11 frames later; the number
    // shows on the frame after.
    int shown = 0;
    for (int f = 1; f <= 20 && !shown; ++f) {
        step();
        if (hitOn(*sparr, "Playhero0")) shown = f;
    }
    EXPECT_EQ(shown, 12);
    plat::Container* heroPop = hitOn(*sparr, "Playhero0");
    ASSERT_NE(heroPop, nullptr);
    EXPECT_EQ(digitsOf(*img, "num" + heroPop->name), "7/e");
    EXPECT_EQ(digitsOf(*img, "Playhero0hp"), "93/c");
}

TEST(FightOnAStageFloor, EnteredThroughLevelEntryTheFightRunsItsCourse) {
    GameOptions o;
    o.width = 720;
    o.height = 1280;
    GameHarness game(o);
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(7), 1, 1)));
    Sysinfo& info = *game.info();
    SysBuildData& data = *info.sysBuildData;
    SpArr& sparr = *game.sparr();
    Img& img = *game.img();
    const int lead = data.allinfo.globalinfo.partyorder[0];
    HeroStats& hs = data.playarr[lead]->herostats;
    ASSERT_FALSE(locked(game));

    // The generated floor's first monster, moved next to the party and given plain numbers.
    FloorMap& map = data.mapinfo;
    int k = -1;
    for (std::size_t i = 0; i < map.entities.size() && k < 0; ++i)
        if (map.entities[i].ismob()) k = static_cast<int>(i);
    ASSERT_GE(k, 0);
    const CellPos p = map.partycell;
    std::vector<CellPos> free;
    for (CellPos c : {CellPos{p.x, p.y - 1}, CellPos{p.x, p.y + 1}, CellPos{p.x - 1, p.y}, CellPos{p.x + 1, p.y}}) {
        if (c.x < 0 || c.x > 5 || c.y < 0 || c.y > 5) continue;
        bool taken = false;
        for (const MapEntity& e : map.entities) taken = taken || (!e.empty() && e.entitycell == c);
        if (!taken) free.push_back(c);
    }
    ASSERT_FALSE(free.empty());
    MapEntity& m = map.entities[static_cast<std::size_t>(k)];
    m = monster(m.entityname, free[0], 40, 1, 2);
    if (auto& w = data.allinfo.partyheroes[lead]->weaponslot) w->equipheader.equiptype = 0;
    hs.attack = S(12);
    hs.critrate = S(0);
    info.sysBuild->sysb.setmap(sparr, img, info, map);
    ASSERT_EQ(game.picture("landmove" + std::to_string(free[0].index())), "image039");

    const long long food = V(data.allinfo.globalinfo.foodnum);
    plat::Random* seeded = info.random;
    plat::ScriptedRandom draws({kFail, kFail}); // no critical, not blocked
    info.random = &draws;
    info.gpAtk->atk(sparr, img, info, free[0].index());
    info.random = seeded;
    EXPECT_EQ(V(m.mobstats.mobhp), 40 - 10);
    EXPECT_EQ(V(data.allinfo.globalinfo.foodnum), food - 1);
    EXPECT_TRUE(locked(game));
    game.step(13);
    shoot(game, "fight-stage-floor.png");
    // Card back after 24 frames, the monsters' phase 26 frames later releases the lock.
    game.step(11 + 25);
    EXPECT_TRUE(locked(game));
    game.step();
    EXPECT_FALSE(locked(game));
    EXPECT_EQ(info.gp->nowfood, food - 1); // the HUD has rolled to the new food
}

} // namespace
} // namespace kvr::test
