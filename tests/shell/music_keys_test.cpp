// The music player, the shared keys the host polls and the world restart.
#include <gtest/gtest.h>

#include "shell/sys_loadingstage.h"
#include "tests/shell/shell_test_env.h"

namespace kvr::test {
namespace {

std::string fileOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        g = std::make_unique<GameHarness>(fixtureOptions());
        ASSERT_TRUE(g->startUp());
        g->step(2); // the host starts the six channels; their first checks run
        ASSERT_TRUE(g->host().musicStarted());
    }
    SysPlaysound& sound() { return g->host().sound(); }
    std::string lastTrack() {
        auto m = g->musicPlays();
        return m.empty() ? "" : fileOf(m.back().path);
    }
    std::unique_ptr<GameHarness> g;
};

TEST_F(Music, EachBgmValueSoundsItsChannel) {
    const char* tracks[] = {"bgm.mp3", "bgm2.mp3", "boss.mp3", "fight1.mp3", "fight2.mp3", "fight3.mp3"};
    const double volumes[] = {0.6, 0.18, 0.3, 0.15, 0.2, 0.2};
    EXPECT_EQ(sound().audible(), 1);
    EXPECT_EQ(lastTrack(), "bgm.mp3");
    for (int v : {1, 2, 3, 4, 5, 0, 3}) {
        SCOPED_TRACE(v);
        const std::uint64_t frame = g->engine().frameCount();
        g->save().set("bgm", v);
        g->step();
        EXPECT_EQ(sound().audible(), v + 1);
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(sound().playing(n), n == v + 1) << n;
        auto m = g->musicPlays();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(fileOf(m.back().path), tracks[v]);
        EXPECT_DOUBLE_EQ(m.back().volume, volumes[v]);
        EXPECT_GT(m.back().frame, frame); // restarted from its beginning now
    }
}

TEST_F(Music, BgmOutsideTheRangeOrMusicOffSilencesEveryChannel) {
    g->save().set("bgm", 7);
    g->step();
    EXPECT_EQ(sound().audible(), 0);
    g->save().set("bgm", 1);
    g->save().set("soundoff", true);
    g->step();
    EXPECT_EQ(sound().audible(), 0);
    const auto before = g->musicPlays().size();
    g->step(5);
    EXPECT_EQ(g->musicPlays().size(), before);
    g->save().set("soundoff", false);
    g->step();
    EXPECT_EQ(sound().audible(), 2);
    EXPECT_EQ(lastTrack(), "bgm2.mp3");
}

TEST_F(Music, BackgroundStopsAndForegroundRestartsTheTrack) {
    g->save().set("bgm", 1);
    g->step();
    auto& life = g->platform().lifecycle();
    life.notifyActive(false);
    EXPECT_EQ(g->save().get("lose"), plat::Value(true));
    g->step();
    EXPECT_EQ(sound().audible(), 0);
    const auto before = g->musicPlays().size();
    life.notifyActive(true);
    EXPECT_EQ(g->save().get("lose"), plat::Value(false));
    g->step();
    EXPECT_EQ(sound().audible(), 2);
    EXPECT_EQ(g->musicPlays().size(), before + 1);
    EXPECT_EQ(lastTrack(), "bgm2.mp3");
    // With music off the restart lasts one frame.
    g->save().set("soundoff", true);
    g->step();
    life.notifyActive(false);
    g->step();
    life.notifyActive(true);
    g->step();
    EXPECT_EQ(sound().audible(), 2); // restarted by the activation...
    g->step();
    EXPECT_EQ(sound().audible(), 0); // ...and stopped at the next check
}

TEST(SharedKeys, RequestsTakeEffectOnce) {
    GameOptions o = fixtureOptions();
    GameHarness g(o);
    g.step(45);
    TEXTTalk& text = g.host().texttalk();
    // Both fields are laid into the overlay once, input first.
    ASSERT_EQ(g.host().overlay()->numChildren(), 2u);
    EXPECT_EQ(g.host().overlay()->childAt(0), text.textField());
    auto& so = g.save();
    so.set("input", 1);
    g.step(3);
    EXPECT_TRUE(text.shown());
    EXPECT_EQ(so.get("input"), plat::Value(0));
    so.set("input", "2");
    g.step(3);
    EXPECT_FALSE(text.shown());
    so.set("input", 3); // not a request: left alone
    g.step(2);
    EXPECT_EQ(so.get("input"), plat::Value(3));
    EXPECT_FALSE(text.shown());
    so.set("input", 0);

    so.set("talktot", "a\nb");
    so.set("talktotchange", true);
    g.step(3);
    EXPECT_EQ(text.logText(), "a\nb");
    EXPECT_EQ(so.get("talktotchange"), plat::Value(false));

    // Two restart requests in one frame: one restart.
    ASSERT_TRUE(g.startUp());
    g.step(2);
    const auto musicBefore = g.musicPlays().size();
    EXPECT_EQ(g.host().worldStarts(), 1);
    so.set("rel", 0);
    so.set("rel", "0");
    g.step();
    EXPECT_EQ(g.host().worldStarts(), 2);
    EXPECT_EQ(so.get("rel"), plat::Value(1));
    g.step(3);
    EXPECT_EQ(g.host().worldStarts(), 2);
    // The restarted world asks for music again; the channels are not started twice.
    ASSERT_TRUE(g.startUp());
    g.step(5);
    EXPECT_EQ(so.get("complete"), plat::Value(true));
    EXPECT_EQ(g.musicPlays().size(), musicBefore);
    EXPECT_EQ(g.host().sound().audible(), 1);
    // A missing or other rel is ignored.
    so.remove("rel");
    g.step(2);
    so.set("rel", false);
    g.step(2);
    EXPECT_EQ(g.host().worldStarts(), 2);
}

// The host's reset of a restart request reaches storage: the next program run
// does not restart its world again.
TEST(SharedKeys, RestartRequestResetIsStored) {
    GameOptions o = fixtureOptions(BuildVariant::IOS); // no version query, so nothing else flushes
    GameHarness g(o);
    ASSERT_TRUE(g.startUp());
    g.save().set("rel", 0);
    g.save().flush(); // as the settings write it
    g.step();
    ASSERT_EQ(g.host().worldStarts(), 2);
    g.restartProgram();
    ASSERT_TRUE(g.startUp());
    g.step(3);
    EXPECT_EQ(g.host().worldStarts(), 1);
    EXPECT_EQ(g.save().get("rel"), plat::Value(1));
}

TEST(Restart, NothingOfTheOldWorldRunsAfterwards) {
    GameOptions o = fixtureOptions();
    GameHarness g(o);
    ASSERT_TRUE(g.startUp());
    World* old = g.world();
    plat::RootPtr oldRoot = old->root();
    std::weak_ptr<plat::DisplayObject> oldCover = g.world()->sparr().get("bgstage");
    std::weak_ptr<plat::DisplayObject> oldPlay = g.world()->sparr().get("totgamestage");
    std::weak_ptr<plat::TexturePage> oldAtlasPage = g.info()->atlas->texture("marker_eng")->page;
    // Leave the old world busy: a fade, a tween, a flagged sound, a pending load, the play screen.
    old->loadingstage().Fade(old->sparr());
    old->root()->juggler().tween(old->sparr().get("stage"), 5.0)->to(plat::TweenProp::Alpha, 0);
    old->loadingstage().PlaySound(old->sparr(), "res/sound/atk3.mp3");
    // The old world's play-screen loop takes a finished ad (OOo 2 -> 1).
    old->sparr()["totgamestage"]->visible = true;
    g.save().set("OOo", 2);
    g.step();
    EXPECT_TRUE(looseEquals(g.save().get("OOo"), 1));
    g.save().set("OOo", 2);
    old->loader().loadSound("res/sound/atk3.mp3", [](plat::SoundId) { ADD_FAILURE() << "old load delivered"; });
    g.save().set("chn", "chn");
    g.save().set("rel", 0);
    g.step();
    EXPECT_EQ(World::liveCount(), 1);
    EXPECT_NE(g.world()->root(), oldRoot);
    EXPECT_TRUE(oldRoot->disposed());
    EXPECT_EQ(oldRoot->frames().size(), 0u);
    EXPECT_EQ(oldRoot->juggler().size(), 0u);
    const auto& roots = g.engine().roots();
    EXPECT_EQ(std::count(roots.begin(), roots.end(), oldRoot), 0);
    EXPECT_EQ(roots.size(), 2u); // the new world and the host's overlay
    // The new world's play screen is hidden until it is built and shown: the old loop is gone.
    ASSERT_TRUE(g.startUp());
    g.step(100);
    EXPECT_TRUE(looseEquals(g.save().get("OOo"), 2)); // nobody took it: the new play screen is hidden
    EXPECT_TRUE(g.info()->atlas->has("marker_chn"));
    EXPECT_EQ(g.host().worldStarts(), 2);
    oldRoot.reset();
    EXPECT_TRUE(oldCover.expired());
    EXPECT_TRUE(oldPlay.expired());
    EXPECT_TRUE(oldAtlasPage.expired());
}

} // namespace
} // namespace kvr::test
