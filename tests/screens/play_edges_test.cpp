// The play screen over the generated atlas: on every game area and with every
// border set the game can show, the floor's borders meet both HUD bars, so no
// bare strip of the backdrop shows between the floor and a bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/atlas.h"
#include "state/tables.h"
#include "tests/support/game_harness.h"

namespace kvr::test {
namespace {

bool haveAtlas() { return std::filesystem::exists(resDir() + "/imageEN.xml"); }

TEST(PlayScreenEdges, BordersReachBothBarsOnEveryGameArea) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas in " << resDir();
    std::set<std::string> tops{std::string(townborders[0])}, bottoms{std::string(townborders[1])};
    for (const FloorTheme& th : floorthemes) {
        tops.insert(std::string(th.borders[0]));
        bottoms.insert(std::string(th.borders[1]));
    }
    // 640 units high (also letterboxed), just taller and exactly 1.5 (sunken bar), short.
    const std::pair<int, int> areas[] = {{360, 640}, {1080, 2340}, {1080, 1920}, {720, 1082}, {720, 1080}, {768, 1024}};
    for (auto [w, h] : areas) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GameOptions o;
        o.width = w, o.height = h;
        GameHarness g(o);
        ASSERT_TRUE(g.startUp());
        const double t = g.info()->t;
        const plat::TextureAtlas& atlas = *g.info()->atlas;
        const plat::Rect up = g.bounds("landbgup"), down = g.bounds("landbgdown");
        const plat::Rect topBar = g.bounds("landuibg2"), bottomBar = g.bounds("landuibg");
        const double eps = 0.01;
        for (const std::string& name : bottoms) {
            auto tex = atlas.texture(name);
            ASSERT_FALSE(tex->placeholder) << name;
            EXPECT_GE(down.y + tex->height() * t + eps, bottomBar.y) << name << " stops above the bottom bar";
            EXPECT_GE(tex->width() * t + eps, w) << name;
        }
        for (const std::string& name : tops) {
            auto tex = atlas.texture(name);
            ASSERT_FALSE(tex->placeholder) << name;
            EXPECT_LE(up.y, topBar.y + topBar.height + eps) << name << " starts below the top bar";
            EXPECT_GE(tex->width() * t + eps, w) << name;
        }
    }
}

} // namespace
} // namespace kvr::test
