// The real start-up chain over the generated atlas: Build finishes its four
// phases and the chain goes on to the faded-in start menu. With KVR_SHOT_DIR
// set, also writes screenshots of the main screens for checking by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "screens/sys_build.h"
#include "shell/sys_loadingstage.h"
#include "tests/support/game_harness.h"

namespace kvr::test {
namespace {

// Runs the game through its start-up in a harness, checks the state it stops in, and can
// photograph a list of screens at three sizes. Both tests depend on generated art, so they are
// skipped rather than failed when imageEN.xml is absent from the resource directory. The first
// test reads the harness's info, layers and picture map once startUp has succeeded. The second
// hands each size to shoot, which starts a fresh game and switches layers on and off between
// captures.
bool haveAtlas() { return std::filesystem::exists(resDir() + "/imageEN.xml"); }

TEST(BuildChain, ReachesTheFadedInStartMenu) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas in " << resDir();
    GameHarness game;
    ASSERT_TRUE(game.startUp());
    Sysinfo* info = game.info();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->sysBuild, nullptr);
    EXPECT_EQ(info->sysBuild->bulidcomplete, 4);
    ASSERT_NE(info->sysLoadingstage, nullptr);
    EXPECT_TRUE(info->sysLoadingstage->loadfade);
    EXPECT_TRUE(game.shown("menustage"));
    EXPECT_TRUE(game.shown("startstage"));
    EXPECT_TRUE(game.shown("logo"));
    EXPECT_FALSE(game.shown("totgamestage"));
    EXPECT_FALSE(game.shown("buildstage"));
    EXPECT_FALSE(game.shown("confirmstage"));
    // Every picture the screens were built with exists in the atlas.
    for (const auto& [name, obj] : game.img()->objects) {
        // Objects that aren't pictures give a null cast and are passed over, as are pictures with
        // no texture. EXPECT rather than ASSERT lets one run name each placeholder still in use.
        auto pic = std::dynamic_pointer_cast<plat::Picture>(obj);
        if (pic && pic->texture()) {
            EXPECT_FALSE(pic->texture()->placeholder) << name << " " << pic->textureName();
        }
    }
}

struct Shot {
    const char* file;
    std::vector<const char*> show; // layers to show
    std::vector<const char*> hide; // layers to hide
};

// Starts its own game per size, so layer changes don't carry over from the previous size. The
// ASSERT returns from this helper alone; the calling test goes on to the next size.
void shoot(int width, int height, const std::string& dir) {
    GameOptions o;
    o.width = width;
    o.height = height;
    GameHarness game(o);
    ASSERT_TRUE(game.startUp());
    const Shot shots[] = {
        {"start", {}, {}},
        {"play", {"totgamestage"}, {"menustage"}},
        {"bag", {"totgamestage", "Bagstage"}, {"menustage"}},
        {"confirm", {"confirmstage"}, {}},
        {"floor", {"totgamestage", "floorstage"}, {"menustage"}},
        {"recruit", {"totgamestage", "Getplayerstage"}, {"menustage"}},
        {"train", {"totgamestage", "upgradestage"}, {"menustage"}},
        {"settings", {"settingstage"}, {}},
        {"builder", {"buildstage"}, {"startstage"}},
        {"box", {"getboxstage"}, {}},
        // The bag's upper panels, one at a time, and the remaining dialogs.
        {"baghero", {"totgamestage", "Bagstage"}, {"menustage", "shopstage", "composestage", "fuwenupstage"}},
        {"shop", {"totgamestage", "Bagstage"}, {"menustage", "bagherostage", "composestage", "fuwenupstage"}},
        {"forge", {"totgamestage", "Bagstage"}, {"menustage", "bagherostage", "shopstage", "fuwenupstage"}},
        {"talk", {"totgamestage", "talkstage"}, {"menustage"}},
        {"guide", {"totgamestage", "Zhunpcstage"}, {"menustage"}},
        {"quest", {"totgamestage", "Znpcstage"}, {"menustage"}},
        {"endless", {"totgamestage", "Endlessstage"}, {"menustage"}},
        {"winfail", {"totgamestage", "winfailstage"}, {"menustage"}},
        {"door", {"totgamestage", "doorstage"}, {"menustage"}},
        {"bagup", {"totgamestage", "bagupstage"}, {"menustage"}},
        {"offers", {"totgamestage", "neigoustage"}, {"menustage"}},
        {"webgold", {"totgamestage", "webgoldstage"}, {"menustage"}},
        {"webnotice", {"getphonestage"}, {}},
        {"about", {"aboutstage"}, {}},
        {"bestiary", {"mobinfostage"}, {}},
        {"key", {"keystage"}, {}},
        {"version", {"versionstage"}, {}},
        {"story", {"startshowstage"}, {}},
        {"rating", {"rankstage"}, {}},
    };
    // The order is set visibility, step, capture, undo. The undo writes fixed values instead of
    // remembered ones, so a layer in show must be hidden beforehand and one in hide visible, or
    // later shots inherit the difference.
    for (const Shot& s : shots) {
        for (const char* n : s.show) game.sparr()->get(n)->visible = true;
        for (const char* n : s.hide) game.sparr()->get(n)->visible = false;
        game.step();
        // The start shot at 360 by 640 becomes start-360x640.png in dir; the size in the name
        // keeps the three runs from overwriting each other.
        const std::string path =
            dir + "/" + s.file + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        EXPECT_TRUE(game.screenshot(path)) << path;
        for (const char* n : s.show) game.sparr()->get(n)->visible = false;
        for (const char* n : s.hide) game.sparr()->get(n)->visible = true;
    }
}

TEST(BuildChain, Screenshots) {
    const char* dir = std::getenv("KVR_SHOT_DIR");
    // An unset variable gives null and one set to nothing gives an empty string; both skip, so an
    // ordinary run writes no files.
    if (!dir || !*dir) GTEST_SKIP() << "set KVR_SHOT_DIR to write screenshots";
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas in " << resDir();
    std::filesystem::create_directories(dir);
    shoot(360, 640, dir);
    shoot(1080, 2340, dir);
    shoot(720, 1080, dir); // exactly 1.5: the sunken bottom bar
}

} // namespace
} // namespace kvr::test
