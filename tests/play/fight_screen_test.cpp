// A whole exchange on screen, frame by frame: the hero's lunge and its damage
// number, the hand-over, the monster's answer and its number on the card.
// With KVR_SHOT_DIR set, the frame with the hero's number is kept as a PNG.
#include <cstdlib>
#include <filesystem>

#include "tests/play/fight_fixture.h"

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
    EXPECT_EQ(game.picture("mob0hp"), ""); // labels are layers; read their digits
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

} // namespace
} // namespace kvr::test
