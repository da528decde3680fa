// The start menu: what it shows by build, saved game and language, and what
// its buttons do.
#include "tests/menus/menu_fixture.h"

namespace kvr::test {
namespace {

// Expected visibility of the seven buttons that vary between cases. The rows of the table below
// fill it by position and all fields are bool, so reordering them would still compile and silently
// change what each row means.
struct Visible {
    bool start, cont, clear, leaderboard, getapp, getphone, rank;
};

TEST(StartMenu, ButtonsByBuildSavedGameAndLanguage) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    struct Case {
        BuildVariant build;
        bool saved;
        const char* language;
        Visible v;
    };
    // Start is the opposite of continue and clear, decided by the saved game alone. Each build has
    // a button of its own: getapp on Android, leaderboard on iOS, getphone on the web. Rank needs
    // three things at once, iOS, a saved game and zh-CN, so the two iOS rows with a saved game
    // differ in language only: zh-CN gives true, en gives false.
    const Case cases[] = {
        {BuildVariant::Android, false, "en", {true, false, false, false, true, false, false}},
        {BuildVariant::Android, true, "zh-CN", {false, true, true, false, true, false, false}},
        {BuildVariant::IOS, false, "zh-CN", {true, false, false, true, false, false, false}},
        {BuildVariant::IOS, true, "zh-CN", {false, true, true, true, false, false, true}},
        {BuildVariant::IOS, true, "en", {false, true, true, true, false, false, false}},
        {BuildVariant::Web, false, "en", {true, false, false, false, false, true, false}},
        {BuildVariant::Web, true, "zh-TW", {false, true, true, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.build)) + " saved " + std::to_string(c.saved) + " " +
                     c.language);
        GameHarness g(menuOptions(c.build, c.language));
        // The game has to be in the save before startUp(), because the menu picks its buttons from
        // what it finds while starting.
        if (c.saved) storePlaydata(g.save(), sampleGame());
        ASSERT_TRUE(g.startUp());
        EXPECT_EQ(g.shown("start"), c.v.start);
        EXPECT_EQ(g.shown("continue"), c.v.cont);
        EXPECT_EQ(g.shown("clear"), c.v.clear);
        EXPECT_EQ(g.shown("leaderboard"), c.v.leaderboard);
        EXPECT_EQ(g.shown("getapp"), c.v.getapp);
        EXPECT_EQ(g.shown("getphone"), c.v.getphone);
        EXPECT_EQ(g.shown("rank"), c.v.rank);
        for (const char* always : {"menuseting", "linkbutton", "more", "logo"}) EXPECT_TRUE(g.shown(always)) << always;
        EXPECT_TRUE(g.info()->sm->open());
    }
}

TEST(StartMenu, UnreadableSavedGameOffersANewGame) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    // The key is present but holds no game, so having "playdata" in the save is not enough to
    // offer continue.
    g.save().set("playdata", plat::Value("not a game"));
    ASSERT_TRUE(g.startUp());
    EXPECT_TRUE(g.shown("start"));
    EXPECT_FALSE(g.shown("continue"));
}

TEST(StartMenu, ContinueStopsTheMenuInput) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    GameRecord game = sampleGame();
    // Stage and floor are kept encrypted in the record, so they go in through NumEncrypt and are
    // read back with num(). Two different values, 3 and 2, would expose a swap of the two fields.
    game.globalinfo.curstage = SysFigure::NumEncrypt(3);
    game.globalinfo.curfloor = SysFigure::NumEncrypt(2);
    storePlaydata(g.save(), game);
    ASSERT_TRUE(g.startUp());
    // Counted before the tap, so that the last sound looked at below is known to come from this
    // tap. The size check also keeps back() from being called on an empty list.
    const std::size_t sounds = g.effectPlays().size();
    ASSERT_TRUE(g.tap("continue"));
    EXPECT_FALSE(g.info()->sm->open()); // detached by the per-frame check
    EXPECT_FALSE(g.info()->sm->startBoolean);
    ASSERT_GT(g.effectPlays().size(), sounds);
    EXPECT_NE(g.effectPlays().back().path.find("open.mp3"), std::string::npos);
    // A second tap does nothing more.
    g.tap("start");
    EXPECT_FALSE(g.shown("startshowstage"));
    // Into the saved stage and floor.
    ASSERT_TRUE(g.stepUntil([&] { return g.shown("totgamestage") && !g.info()->gp->GPdeal.moveboolean; }, 600));
    EXPECT_FALSE(g.shown("menustage"));
    // Read from the running game's own data and not from the save, which shows that the stored
    // record was really loaded.
    const globalinfo& gi = g.info()->sysBuildData->allinfo.globalinfo;
    EXPECT_EQ(num(gi.curstage), 3);
    EXPECT_EQ(num(gi.curfloor), 2);
}

TEST(StartMenu, ChatSwitchTogglesTheKeyAndRejoinsAtTheNextEntry) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    ASSERT_TRUE(g.startUp());
    EXPECT_EQ(g.picture("linkbuttonbuttonup"), "button084");
    // Cleared by hand so that a later true can only come from the switch. Turning chat off leaves
    // it false, and turning it on again sets it, which makes the next entry join anew.
    g.info()->sysBuild->sysb.first = false;
    ASSERT_TRUE(g.tap("linkbutton"));
    EXPECT_EQ(g.save().get("talk"), plat::Value(false));
    EXPECT_EQ(g.picture("linkbuttonbuttonup"), "button085");
    EXPECT_FALSE(g.info()->sysBuild->sysb.first);
    ASSERT_TRUE(g.tap("linkbutton"));
    EXPECT_EQ(g.save().get("talk"), plat::Value(true));
    EXPECT_EQ(g.picture("linkbuttonbuttonup"), "button084");
    EXPECT_TRUE(g.info()->sysBuild->sysb.first);
    // Kept on disk.
    g.restartProgram();
    EXPECT_EQ(g.save().get("talk"), plat::Value(true));
}

TEST(StartMenu, LinksOpenTheBuildsPages) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    struct Case {
        BuildVariant build;
        const char* language;
        const char* button;
        std::string expect;
    };
    // The store addresses are taken from the defaults of MenuLinks, while the pages on the maker's
    // server are written out in full. The "more" rows show that language matters on Android: en
    // goes to the store, zh-CN to the server's own list.
    const MenuLinks links;
    GameOptions probe = menuOptions();
    probe.servers.makerServer = "http://127.0.0.1:9";
    const Case cases[] = {
        {BuildVariant::Android, "en", "more", links.androidStoreMaker},
        {BuildVariant::Android, "zh-CN", "more", "http://127.0.0.1:9/games/"},
        {BuildVariant::IOS, "en", "more", links.iosStoreMaker},
        {BuildVariant::Web, "en", "more", "http://127.0.0.1:9/webgames/"},
        {BuildVariant::Android, "en", "getapp", "http://127.0.0.1:9/kvr/kvrdn/index.html?ver=u0129"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        GameOptions o = menuOptions(c.build, c.language);
        o.servers.makerServer = probe.servers.makerServer;
        // A new harness for each case starts with no opened pages, so a size of exactly one
        // belongs to the single tap below.
        GameHarness g(o);
        ASSERT_TRUE(g.startUp());
        ASSERT_TRUE(g.tap(c.button));
        const auto* opened = g.platform().openedUrls();
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->size(), 1u);
        EXPECT_EQ(opened->front(), c.expect);
    }
}

TEST(StartMenu, LeaderboardButtonAsksTheHost) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions(BuildVariant::IOS));
    ASSERT_TRUE(g.startUp());
    bool asked = false;
    // Looks at the key in every frame and latches the result. A request that is set in one frame
    // and taken back by the host soon after is still remembered when the test checks.
    g.info()->root->frames().add([&] { asked = asked || g.save().get("showleader") == plat::Value(true); });
    ASSERT_TRUE(g.tap("leaderboard", 0));
    g.step();
    EXPECT_TRUE(asked);
}

TEST(StartMenu, WebNoticeHoldsTheLockWhileOpen) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions(BuildVariant::Web));
    ASSERT_TRUE(g.startUp());
    ASSERT_TRUE(g.tap("getphone"));
    // The lock is taken as soon as the notice opens, before it has finished moving in.
    EXPECT_TRUE(g.info()->gp->GPdeal.moveboolean);
    EXPECT_TRUE(g.shown("getphonestage"));
    g.tap("getphoneclose"); // still moving in: nothing attached yet
    g.step(kMove);
    EXPECT_TRUE(g.shown("getphonestage"));
    ASSERT_TRUE(g.tap("getphoneclose"));
    // Closing does not free the lock at once. It stays held while the notice moves out and is
    // released only when the stage is gone, kMove frames later.
    EXPECT_TRUE(g.info()->gp->GPdeal.moveboolean);
    g.step(kMove);
    EXPECT_FALSE(g.shown("getphonestage"));
    EXPECT_FALSE(g.info()->gp->GPdeal.moveboolean);
}

// Runs the rating prompt in the one setup that shows the rank button: iOS, zh-CN and a saved game.
// The harness is built by its member initializer, so the constructor can still fill the save
// before starting. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
// constructor or in a function that returns a value.
struct RatingRun {
    GameHarness g{menuOptions(BuildVariant::IOS, "zh-CN")};
    RatingRun() {
        storePlaydata(g.save(), sampleGame());
        EXPECT_TRUE(g.startUp());
    }
    // Answers the prompt; true when the reward box came up.
    bool rate(const char* answer) {
        EXPECT_TRUE(g.tap("rank"));
        // The prompt has to finish moving in before its buttons take a tap. It is likewise still
        // visible right after the answer and gone after another kMove frames.
        g.step(kMove);
        EXPECT_TRUE(g.tap(answer));
        EXPECT_TRUE(g.shown("rankstage"));
        g.step(kMove);
        EXPECT_FALSE(g.shown("rankstage"));
        const bool box = g.shown("getboxstage");
        // Hidden by hand, otherwise the next call would find this box still up and report a reward
        // that was not given.
        if (box) g.sparr()->get("getboxstage")->visible = false;
        return box;
    }
};

TEST(StartMenu, RatingRewardIsGrantedOnce) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    RatingRun run;
    // Declining comes first, to show that it neither pays nor uses up the reward: "addr" stays
    // unset and the gold stays 0, so the yes below can still earn it.
    EXPECT_FALSE(run.rate("rankstageclose"));
    EXPECT_FALSE(run.g.info()->gp->GPdeal.moveboolean); // the prompt leaves the lock alone
    EXPECT_FALSE(run.g.save().get("addr").boolean(false));
    EXPECT_EQ(num(savedGame(run.g).globalinfo.goldnum), 0);

    EXPECT_TRUE(run.rate("rankstageyes"));
    EXPECT_TRUE(run.g.save().get("addr").boolean(false));
    EXPECT_EQ(num(savedGame(run.g).globalinfo.goldnum), 600);
    // One page after two answers, so closing the prompt opened none.
    EXPECT_EQ(run.g.platform().openedUrls()->size(), 1u);

    // A second yes still opens the page, which makes two, but "addr" is already set and the gold
    // stays at 600 instead of going to 1200.
    EXPECT_FALSE(run.rate("rankstageyes"));
    EXPECT_EQ(num(savedGame(run.g).globalinfo.goldnum), 600);
    EXPECT_EQ(run.g.platform().openedUrls()->size(), 2u);
    // On disk.
    run.g.restartProgram();
    EXPECT_TRUE(run.g.save().get("addr").boolean(false));
    EXPECT_EQ(num(savedGame(run.g).globalinfo.goldnum), 600);
}

TEST(StartMenu, OpeningTwiceAttachesOnce) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    ASSERT_TRUE(g.startUp());
    // startUp() has already opened the menu once, so this is the second opening on the same
    // buttons.
    g.info()->sm->StartMENU(*g.img(), *g.info(), *g.sparr());
    EXPECT_EQ(g.img()->get<plat::Button>("linkbutton")->triggeredCount(), 1u);
    ASSERT_TRUE(g.tap("linkbutton"));
    // The effect seen by the player: with two listeners one tap would switch chat off and straight
    // on again, leaving true here.
    EXPECT_EQ(g.save().get("talk"), plat::Value(false));
}

} // namespace
} // namespace kvr::test
