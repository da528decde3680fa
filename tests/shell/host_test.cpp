// The host shell and the start-up chain, on the fixture assets.
#include <gtest/gtest.h>

#include "town/gp_znpc.h"

#include <tuple>

#include "screens/sys_build.h"
#include "shell/start_log.h"
#include "shell/sys_loadingstage.h"
#include "tests/shell/shell_test_env.h"

namespace kvr::test {
namespace {

// Steps to the frame before the 45th and then onto it, so starting early and starting late both
// fail. The same measurement must then turn up in three places: the save record, the world's
// viewport and the info registry.
TEST(Host, WaitsFortyFiveFramesThenMeasuresAndStartsTheWorld) {
    GameOptions o = fixtureOptions();
    o.width = 720;
    o.height = 1440; // 0.5: letterboxed
    GameHarness g(o);
    EXPECT_TRUE(g.platform().lifecycle().keptAwake());
    g.step(44);
    EXPECT_FALSE(g.host().running());
    EXPECT_EQ(g.world(), nullptr);
    EXPECT_TRUE(g.save().get("fwidth").isMissing());
    g.step(1);
    ASSERT_NE(g.world(), nullptr);
    EXPECT_DOUBLE_EQ(g.save().get("fwidth").number(), 720);
    // The game area is 16:9 upright, so a width of 720 gives 720 * 16 / 9 = 1280. The 1440 - 1280
    // = 160 pixels left over are split evenly, which makes rh and the viewport's y both 80.
    EXPECT_DOUBLE_EQ(g.save().get("fheight").number(), 1280);
    EXPECT_DOUBLE_EQ(g.save().get("t").number(), 2);
    EXPECT_DOUBLE_EQ(g.save().get("rh").number(), 80);
    const plat::Rect vp = g.world()->root()->viewport();
    EXPECT_DOUBLE_EQ(vp.x, 0);
    EXPECT_DOUBLE_EQ(vp.y, 80);
    EXPECT_DOUBLE_EQ(vp.width, 720);
    EXPECT_DOUBLE_EQ(vp.height, 1280);
    EXPECT_DOUBLE_EQ(g.info()->t, 2);
    EXPECT_DOUBLE_EQ(g.info()->fheight, 1280);
    EXPECT_DOUBLE_EQ(g.info()->cellsize, 58);
}

// The native overlay lies on the host's display list over the whole screen,
// hidden, above the game world, and stays there across a world restart.
TEST(Host, NativeOverlayLiesAboveTheWorld) {
    GameOptions o = fixtureOptions();
    o.width = 720;
    o.height = 1440; // letterboxed: the world starts 80 pixels down, the overlay at the top
    GameHarness g(o);
    g.step(45);
    // The second pass checks the world made by the restart that the first pass asks for in its
    // last two lines.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(g.startUp());
        const plat::ContainerPtr& overlay = g.host().overlay();
        ASSERT_NE(overlay->root(), nullptr);
        EXPECT_FALSE(overlay->visible);
        const plat::Rect vp = overlay->root()->viewport();
        EXPECT_DOUBLE_EQ(vp.y, 0);
        EXPECT_DOUBLE_EQ(vp.width, 720);
        EXPECT_DOUBLE_EQ(vp.height, 1440);
        // Position in this list is what puts the overlay on top: the world comes first and the
        // overlay second. A restarted world appended at the end would cover the overlay and fail
        // here on the second pass.
        const auto& roots = g.engine().roots();
        ASSERT_EQ(roots.size(), 2u);
        EXPECT_EQ(roots[0], g.world()->root());
        EXPECT_EQ(roots[1].get(), overlay->root());
        g.save().set("rel", 0);
        g.step();
    }
}

TEST(Host, DefaultsAtFirstStartAndOnlyPerStartValuesLater) {
    // Two program runs share one storage. The first shows the values written when nothing is
    // stored, the second which of them survive and which are set anew at each start.
    GameOptions o = fixtureOptions(BuildVariant::Android);
    o.language = "zh-CN";
    GameHarness g(o);
    g.step(45);
    EXPECT_EQ(g.save().get("chn").text(), "chn");
    EXPECT_EQ(g.save().get("adtype"), plat::Value(1));
    EXPECT_EQ(g.save().get("state"), plat::Value(0));
    // Kept for comparison after the restart: an id generated afresh on the second run would no
    // longer match.
    const std::string id = g.save().get("id").text();
    ASSERT_EQ(id.substr(0, 1), "U");
    EXPECT_TRUE(g.info()->zhcn);
    // The player changes settings; the game asks for music.
    g.save().set("chn", "eng");
    g.save().set("soundoff", true);
    g.save().set("talk", false);
    g.save().set("bgm", 3);
    g.save().set("story", 1);
    // Puts the changes into storage before this run ends, since the second run can only read what
    // was stored.
    g.save().flush();
    g.restartProgram();
    g.step(45);
    // The device language is still zh-CN on the second run, so "eng" here shows that a stored
    // choice wins over it.
    EXPECT_EQ(g.save().get("chn").text(), "eng");
    EXPECT_EQ(g.save().get("soundoff"), plat::Value(true));
    EXPECT_EQ(g.save().get("talk"), plat::Value(false));
    EXPECT_EQ(g.save().get("story"), plat::Value(1));
    EXPECT_EQ(g.save().get("id").text(), id);
    // bgm was stored as 3 and is 0 again, so it is reset at each start, unlike the settings
    // checked above.
    EXPECT_EQ(g.save().get("bgm"), plat::Value(0));
    EXPECT_EQ(g.save().get("complete"), plat::Value(false));
}

TEST(Host, EachBuildHasItsOwnRecord) {
    GameOptions o = fixtureOptions(BuildVariant::Web);
    GameHarness g(o);
    g.step(45);
    EXPECT_EQ(g.save().name(), "KelvoransysinfoWeb");
    EXPECT_EQ(g.save().get("state"), plat::Value(2));
    EXPECT_EQ(g.save().get("adtype"), plat::Value(0));
    // Host and world hold the same record object, not two copies. This is how a key set by the
    // game reaches the host's next poll.
    EXPECT_EQ(g.world()->so().get(), g.host().record().get());
    // The Web build must leave the record without the suffix untouched, so opening that name finds
    // no state in it.
    EXPECT_FALSE(g.platform().saves().open("Kelvoransysinfo")->has("state"));
}

// The chain reaches the built screens whether the atlas or the sounds finish first.
class ChainOrder : public ::testing::TestWithParam<int> {};

// The parameter is the delay of the atlas load: with 1 the atlas arrives before the last sound,
// with 60 after it. The chain must end in the same state both ways.
TEST_P(ChainOrder, ReachesTheBuiltScreens) {
    GameOptions o = fixtureOptions();
    o.delays.atlas = GetParam();
    GameHarness g(o);
    g.step(45);
    World* w = g.world();
    ASSERT_NE(w, nullptr);
    SysLoadingstage& ls = w->loadingstage();
    // -1 means not seen yet. Each variable keeps the first frame at which its load was found
    // finished, and the strict comparisons below also reject a tie.
    int atlasFrame = -1, soundsFrame = -1;
    // The limit of 400 frames turns a chain that never finishes into a failed assertion below
    // instead of an endless loop.
    for (int f = 0; f < 400 && w->step() != World::Step::Running; ++f) {
        g.step();
        if (atlasFrame < 0 && g.info()->atlas) atlasFrame = f;
        if (soundsFrame < 0 && ls.soundsLoaded() == 22) soundsFrame = f;
        // loadingcom counts the finished loads, one for the atlas and one for the whole set of
        // sounds. More than 2 would mean that one of them reported twice.
        EXPECT_LE(ls.loadingcom, 2);
        // Checked on every loading frame, so a menu that shows through for a single frame is
        // caught too.
        if (w->step() == World::Step::Loading) {
            EXPECT_TRUE(g.shown("bgstage"));
            EXPECT_FALSE(g.shown("menustage"));
        }
    }
    ASSERT_EQ(w->step(), World::Step::Running);
    if (GetParam() > 40) {
        EXPECT_GT(atlasFrame, soundsFrame);
    } else {
        EXPECT_LT(atlasFrame, soundsFrame);
    }
    EXPECT_EQ(ls.loadingcom, 2);
    EXPECT_TRUE(ls.loadfade);
    EXPECT_EQ(g.info()->sysBuild->bulidcomplete, 4);
    EXPECT_TRUE(g.exists("totgamestage"));
    EXPECT_TRUE(g.exists("menustage"));
    EXPECT_TRUE(g.exists("loadingstagebg"));
    // Read with its look: the loading picture is opaque, so it is drawn unblended.
    auto* loading = dynamic_cast<plat::Picture*>((*g.img())["loadingstagebg"]);
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->texture()->look.known);
    EXPECT_TRUE(loading->texture()->look.opaque);
    EXPECT_FALSE(g.shown("bgstage"));
    // The fade ends by hiding the cover and setting its alpha back to 1, so that the next fade
    // starts from an opaque cover.
    EXPECT_DOUBLE_EQ(g.alpha("bgstage"), 1);
    EXPECT_TRUE(g.shown("menustage"));
    EXPECT_TRUE(g.shown("start"));                          // no saved game: the menu offers a new one
    // complete is a one-time signal: the chain sets it, and the host's next poll starts the music
    // and clears it. It has to be read before the step below.
    EXPECT_EQ(g.save().get("complete"), plat::Value(true)); // for the host's next poll
    EXPECT_EQ(g.info()->startlog->text(), "");
    g.step();
    EXPECT_TRUE(g.host().musicStarted());
    EXPECT_EQ(g.save().get("complete"), plat::Value(false));
}

INSTANTIATE_TEST_SUITE_P(AtlasFirstOrLast, ChainOrder, ::testing::Values(1, 60));

TEST(Chain, StartLogRecordsTheStepsAndShowsOnlyOnTheWeb) {
    for (BuildVariant b : {BuildVariant::Android, BuildVariant::Web}) {
        GameHarness g(fixtureOptions(b));
        g.step(45);
        std::vector<std::string> seen;
        StartLog* log = g.info()->startlog;
        EXPECT_EQ(log->field() != nullptr, b == BuildVariant::Web);
        std::string last;
        while (g.world()->step() == World::Step::Loading) {
            // The text is copied before each step because the log is empty once the world runs.
            // After the loop, last holds the log as it stood before the final step.
            last = log->text();
            g.step();
        }
        EXPECT_NE(last.find("LOG:Loading start\nLoading complete\nTittle start\n"), std::string::npos);
        EXPECT_NE(last.find("Tittle  com\n"), std::string::npos);
        // The Web build logs the bare file name, the Android build the whole path below res.
        const std::string first = b == BuildVariant::Web ? "click.mp3complete\n" : "res/sound/click.mp3complete\n";
        EXPECT_NE(last.find("Sound start\n"), std::string::npos) << last;
        EXPECT_NE(last.find(first), std::string::npos) << last;
        EXPECT_NE(last.find("Sound complete\n"), std::string::npos);
        ASSERT_TRUE(g.startUp());
        // Only the Web build has a text field. The object outlives the chain, but it must be off
        // the display list by then.
        if (log->field()) {
            EXPECT_EQ(log->field()->parent(), nullptr);
        }
    }
}

TEST(Chain, WaitsAtTheCoverWhenASoundIsMissing) {
    namespace fs = std::filesystem;
    // Works on a private copy, because the other tests share the fixture folder. The process id
    // keeps parallel runs apart, and a leftover folder is removed first since the copy does not
    // overwrite existing files.
    const fs::path dir = fs::temp_directory_path() / ("kvr-shell-missing-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(fixtureRes(), dir, fs::copy_options::recursive);
    fs::remove(dir / "sound" / "atk4.mp3");
    GameOptions o = fixtureOptions();
    o.resDir = dir.string();
    GameHarness g(o);
    g.step(400);
    EXPECT_EQ(g.world()->step(), World::Step::Loading);
    // Only the atlas has been counted. The sounds count as one load when all 22 are in, so
    // loadingcom stays at 1 and the cover stays up.
    EXPECT_EQ(g.world()->loadingstage().loadingcom, 1);
    // One file of 22 is missing, yet the count stops at 17 and not at 21: the sounds behind the
    // missing one are not loaded either.
    EXPECT_EQ(g.world()->loadingstage().soundsLoaded(), 17);
    EXPECT_TRUE(g.shown("bgstage"));
    fs::remove_all(dir);
}

// Only "chn" selects the Chinese atlas; every other value tried here falls back to the English
// one.
TEST(Chain, AtlasFollowsTheStoredLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"chn", "marker_chn"}, {"eng", "marker_eng"}, {"fr", "marker_eng"}, {"", "marker_eng"}};
    for (auto [lang, marker] : cases) {
        SCOPED_TRACE(lang);
        GameHarness g(fixtureOptions());
        // Set before the first frame, so the value is already stored when the host fills in its
        // defaults and the chain picks the atlas.
        g.save().set("chn", lang);
        ASSERT_TRUE(g.startUp());
        ASSERT_NE(g.info()->atlas, nullptr);
        EXPECT_TRUE(g.info()->atlas->has(marker));
    }
}

TEST(Chain, BackKeySwallowedAfterTheChainInTheAndroidBuildOnly) {
    for (BuildVariant b : {BuildVariant::Android, BuildVariant::IOS, BuildVariant::Web}) {
        GameHarness g(fixtureOptions(b));
        // Five frames after the world starts the chain is still loading, and the back key is not
        // yet taken in any of the three builds.
        g.step(50);
        EXPECT_FALSE(g.platform().lifecycle().notifyBack());
        ASSERT_TRUE(g.startUp());
        EXPECT_EQ(g.platform().lifecycle().notifyBack(), b == BuildVariant::Android);
    }
}

TEST(Chain, DeliveryQuestBoxPositions) {
    // The index is the number of boxes. A row of n starts at 312 - 58 * (n - 1) and goes on in
    // steps of 116, so it stays centred: three boxes start at 312 - 116 = 196, followed by 312 and
    // 428.
    const auto x = GPZnpc::boxX(720, 2);
    EXPECT_TRUE(x[0].empty());
    EXPECT_EQ(x[1], (std::vector<double>{312}));
    EXPECT_EQ(x[2], (std::vector<double>{254, 370}));
    EXPECT_EQ(x[3], (std::vector<double>{196, 312, 428}));
}

TEST(VersionLoop, TipChangesOnTheFirstPlayFrameThenEvery601Frames) {
    for (BuildVariant b : {BuildVariant::Android, BuildVariant::IOS}) {
        GameHarness g(fixtureOptions(b));
        ASSERT_TRUE(g.startUp());
        auto tip = g.img()->get<plat::Picture>("tip");
        ASSERT_TRUE(tip);
        plat::Container* play = (*g.sparr())["totgamestage"];
        ASSERT_NE(play, nullptr);
        const std::string before = tip->textureName();
        g.step(30); // the play screen is hidden: the counter rests
        EXPECT_EQ(tip->textureName(), before);
        // The counter already stands at 600 before the play screen is first shown, which is why
        // the very first play frame brings a new tip.
        EXPECT_EQ(g.world()->tipCounter(), 600);
        play->visible = true;
        g.step();
        std::string shown = tip->textureName();
        EXPECT_NE(shown, before);
        int changes = 0;
        // 3606 frames less 300 hidden ones leave 3306, and 3306 / 601 gives 5 whole rounds. A
        // counter that ran on while hidden would give 6, and one that restarted from 0 on return
        // would give 4.
        for (int f = 0; f < 601 * 6; ++f) {
            if (f == 1000) play->visible = false; // leave for a while; the counter keeps its place
            if (f == 1300) play->visible = true;
            g.step();
            // A change is seen only by the texture's name, so the total also requires that a new
            // tip differs from the one before it.
            if (tip->textureName() != shown) {
                ++changes;
                shown = tip->textureName();
                // Drops the three letters of "tip", so "tip17" gives 17.
                const int n = std::stoi(shown.substr(3));
                if (b == BuildVariant::Android) {
                    EXPECT_TRUE(n >= 0 && n <= 28) << n;
                } else {
                    EXPECT_TRUE(n >= 2 && n <= 27) << n;
                }
            }
        }
        EXPECT_EQ(changes, 5); // 601 * 6 frames less the 300 spent away
    }
}

TEST(Sounds, PlaySoundSameFrameRuleAndVolumes) {
    GameHarness g(fixtureOptions());
    ASSERT_TRUE(g.startUp());
    g.step(3);
    SysLoadingstage& ls = g.world()->loadingstage();
    SpArr& sp = *g.sparr();
    // Counts the plays of one file from a given position in the play log, so a mark taken
    // beforehand leaves out everything played earlier.
    auto countSince = [&](std::size_t from, const std::string& file) {
        int n = 0;
        auto plays = g.effectPlays();
        for (std::size_t i = from; i < plays.size(); ++i)
            if (plays[i].path.find(file) != std::string::npos) ++n;
        return n;
    };
    std::size_t mark = g.effectPlays().size();
    ls.PlaySound(sp, "res/sound/atk0.mp3");
    ls.PlaySound(sp, "res/sound/atk0.mp3");
    ls.PlaySound(sp, "res/sound/click.mp3");
    ls.PlaySound(sp, "res/sound/click.mp3");
    // The first atk0 call sets a flag that refuses the second one in the same frame. The click is
    // exempt: it plays both times and is never flagged.
    EXPECT_EQ(countSince(mark, "atk0.mp3"), 1);
    EXPECT_EQ(countSince(mark, "click.mp3"), 2);
    EXPECT_TRUE(ls.flagged("res/sound/atk0.mp3"));
    EXPECT_FALSE(ls.flagged("res/sound/click.mp3"));
    g.step(2);
    EXPECT_FALSE(ls.flagged("res/sound/atk0.mp3"));
    mark = g.effectPlays().size();
    ls.PlaySound(sp, "res/sound/atk0.mp3");
    EXPECT_EQ(countSince(mark, "atk0.mp3"), 1);
    g.step(3);

    // The five fixed volumes hold whatever the caller passes; others take the caller's, 0.4 by default.
    const std::tuple<const char*, double, double> volumes[] = {
        {"res/sound/atk2.mp3", 0.9, 2},    {"res/sound/clear.mp3", 0.9, 2.5}, {"res/sound/rehp.mp3", 0.1, 1},
        {"res/sound/atk1.mp3", 0.9, 0.25}, {"res/sound/dead0.mp3", 1, 0.3},   {"res/sound/walk.mp3", 0.4, 0.4},
        {"res/sound/open.mp3", 0.9, 0.9}};
    for (auto [path, asked, vol] : volumes) {
        mark = g.effectPlays().size();
        ls.PlaySound(sp, path, asked);
        auto plays = g.effectPlays();
        // Must stop the test on failure, because the next line reads plays[mark], which exists
        // only if the call really played something.
        ASSERT_EQ(plays.size(), mark + 1) << path;
        EXPECT_DOUBLE_EQ(plays[mark].volume, vol) << path;
        g.step(3);
    }
    mark = g.effectPlays().size();
    ls.PlaySound(sp, "res/sound/food.mp3");
    ASSERT_EQ(g.effectPlays().size(), mark + 1);
    EXPECT_DOUBLE_EQ(g.effectPlays().back().volume, 0.4);
    // The registry's hook plays through the same rule.
    g.step(3);
    mark = g.effectPlays().size();
    g.info()->playSound("res/sound/win.mp3");
    g.info()->playSound("res/sound/win.mp3");
    EXPECT_EQ(countSince(mark, "win.mp3"), 1);

    // Effects switched off: nothing plays and nothing is flagged.
    g.step(3);
    // The switch is read at the moment of each call, so no step is needed in between. It also
    // silences the click, which the same-frame rule lets through.
    g.save().set("othersoundoff", true);
    mark = g.effectPlays().size();
    ls.PlaySound(sp, "res/sound/atk3.mp3");
    ls.PlaySound(sp, "res/sound/click.mp3");
    EXPECT_EQ(g.effectPlays().size(), mark);
    EXPECT_FALSE(ls.flagged("res/sound/atk3.mp3"));
}

TEST(Sounds, FadeTakesTwentyFrames) {
    GameHarness g(fixtureOptions());
    ASSERT_TRUE(g.startUp());
    SysLoadingstage& ls = g.world()->loadingstage();
    ls.Fade(*g.sparr());
    EXPECT_TRUE(g.shown("bgstage"));
    g.step(19);
    EXPECT_TRUE(g.shown("bgstage"));
    // Each frame takes 0.05 off the alpha: after 19 frames 1 - 19 * 0.05 = 0.05 is left. The
    // tolerance allows for rounding in the repeated subtraction.
    EXPECT_NEAR(g.alpha("bgstage"), 0.05, 1e-9);
    g.step();
    EXPECT_FALSE(g.shown("bgstage"));
    EXPECT_DOUBLE_EQ(g.alpha("bgstage"), 1);
    EXPECT_TRUE(ls.loadfade);
}

} // namespace
} // namespace kvr::test

namespace kvr::test {
namespace {

// The harness finds, touches and reads controls in the letterboxed game area.
TEST(Harness, TapsNamedControlsInTheGameArea) {
    GameOptions o = fixtureOptions();
    o.width = 720;
    o.height = 1440; // game area 80 pixels down
    GameHarness g(o);
    ASSERT_TRUE(g.startUp());
    auto button = std::make_shared<plat::Button>();
    button->skin()->addChild(std::make_shared<plat::Quad>(60, 40, 0xFF0000FFu));
    button->x = 100;
    button->y = 10;
    (*g.sparr())["stage"]->addChild(button);
    // The button needs both entries: the stage draws it and passes touches to it, the name table
    // lets the harness find it.
    g.img()->set("testbutton", button);
    int pressed = 0;
    button->onTriggered([&] { ++pressed; });
    const plat::Rect b = g.bounds("testbutton");
    EXPECT_DOUBLE_EQ(b.x, 100);
    // 10 within the stage plus the 80 pixel band gives 90 on the screen.
    EXPECT_DOUBLE_EQ(b.y, 90);
    EXPECT_TRUE(g.shown("testbutton"));
    EXPECT_TRUE(g.tap("testbutton"));
    EXPECT_EQ(pressed, 1);
    // The point is (130, 70): within the button's width, but above both its top edge at 90 and the
    // game area's at 80. The press count must stay at 1.
    g.touchAt(b.x + 30, b.y - 20); // above it, on the band
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(g.tap("nosuchcontrol"));
    const std::string shot = g.dataDir() + "/shot.png";
    EXPECT_TRUE(g.screenshot(shot));
    EXPECT_TRUE(std::filesystem::exists(shot));
    // Compares the text as written, including the single space after the colon.
    EXPECT_NE(g.saveJson().find("\"state\": 0"), std::string::npos);
}

} // namespace
} // namespace kvr::test
