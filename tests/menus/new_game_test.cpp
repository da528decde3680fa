// A new game from the start menu: the intro story, the party builder and the
// saved game it writes.
#include "tests/menus/menu_fixture.h"

namespace kvr::test {
namespace {

// The pictures that make up the hero in the builder; each of the four must change with every roll.
const char* const kParts[] = {"buildherominor", "buildherowepon", "buildherobody", "buildheroface"};

class NewGame : public ::testing::TestWithParam<const char*> {};

TEST_P(NewGame, StoryBuilderAndTheSavedGame) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    const std::string lang = GetParam();
    const std::string tag = lang == "en" ? "eng" : "chn";
    GameHarness g(menuOptions(BuildVariant::Android, lang));
    ASSERT_TRUE(g.startUp());
    shot(g, "newgame-" + tag + "-0-menu");

    ASSERT_TRUE(g.tap("start"));
    // The mark is written at the tap, before a page is read, so leaving the builder without a hero
    // still counts the story as seen.
    EXPECT_EQ(g.save().get("story"), plat::Value(1));
    EXPECT_TRUE(g.info()->gp->GPdeal.moveboolean);
    EXPECT_TRUE(g.shown("startshowstage"));
    g.step(kMove);
    // Each tap on storyclose turns one page, and the tap on the last page brings up the builder,
    // which must stay hidden until then.
    for (int page = 0; page < SysStory::pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(g.picture("storybg"), "story00" + std::to_string(page));
        EXPECT_EQ(g.picture("storytext"), "story00" + std::to_string(page) + "a");
        if (page == 0 || page == 5) shot(g, "newgame-" + tag + "-1-story" + std::to_string(page));
        EXPECT_FALSE(g.shown("buildstage"));
        ASSERT_TRUE(g.tap("storyclose"));
    }
    // The builder lies under the story as it goes.
    EXPECT_TRUE(g.shown("buildstage"));
    EXPECT_TRUE(g.shown("startshowstage"));
    g.step(kMove);
    EXPECT_FALSE(g.shown("startshowstage"));
    EXPECT_TRUE(g.info()->gp->GPdeal.moveboolean); // held for level entry
    ASSERT_TRUE(g.info()->heroroll.has_value());
    shot(g, "newgame-" + tag + "-2-builder");

    // Every roll changes every part and shows base values plus the white rows.
    for (int n = 0; n < 25; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> before;
        for (const char* p : kParts) before.push_back(g.picture(p));
        // A copy, because the buildrnd tap below puts a new roll in its place.
        const HeroRoll shown = *g.info()->heroroll;
        EXPECT_EQ(shown.block, "block0");
        EXPECT_EQ(g.picture("buildheroblock"), "block0");
        // Sums one stat over the white rows of the minor, the wepon and the body. With a sum of 5
        // for maxhp the label must read 34 + 5 = 39.
        auto white = [&](int stat) {
            return num(shown.minor.whiterow[stat]) + num(shown.wepon.whiterow[stat]) + num(shown.body.whiterow[stat]);
        };
        EXPECT_EQ(shownNumber(*g.img(), "buildherohp"), 34 + white(stat::maxhp));
        EXPECT_EQ(shownNumber(*g.img(), "buildheromp"), 20 + white(stat::maxmp));
        EXPECT_EQ(shownNumber(*g.img(), "buildheroatk"), 3 + white(stat::attack));
        EXPECT_EQ(shownNumber(*g.img(), "buildherodef"), 1 + white(stat::defence));
        // The row is chosen by wepontype, 0 to 2; the first name belongs to buildstageatk and the
        // second to buildstageatk2.
        const char* const kinds[][2] = {{"image007", "image011"}, {"image016", "image013"}, {"image015", "image014"}};
        EXPECT_EQ(g.picture("buildstageatk"), kinds[shown.wepontype][0]);
        EXPECT_EQ(g.picture("buildstageatk2"), kinds[shown.wepontype][1]);
        ASSERT_TRUE(g.tap("buildrnd"));
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NE(g.picture(kParts[i]), before[i]) << kParts[i];
    }
    // Accepting clears heroroll, so the roll is copied first. BuildHero must turn this copy into
    // exactly the record that was saved, which also shows that nothing is rolled anew on the way.
    const HeroRoll accepted = *g.info()->heroroll;
    ASSERT_TRUE(g.tap("buildyes"));
    EXPECT_FALSE(g.info()->heroroll.has_value());
    ASSERT_TRUE(hasSavedGame(g));
    EXPECT_EQ(savedGame(g), BuildHero(accepted));
    g.step(kMove);
    EXPECT_FALSE(g.shown("buildstage"));
    // The layer is hidden by now but has its full alpha back, so the next opening does not start
    // out transparent.
    EXPECT_DOUBLE_EQ(g.alpha("buildstage"), 1);
    // Into the town with the guide open; the menu has let go of its buttons.
    ASSERT_TRUE(g.stepUntil([&] { return !g.info()->gp->entering && !g.shown("bgstage"); }, 600));
    g.step(kMove);
    EXPECT_TRUE(g.shown("Zhunpcstage"));
    shot(g, "newgame-" + tag + "-3-guide");
    ASSERT_TRUE(entryDone(g)); // the guide read and closed
    // The lock taken at the start tap is held through story, builder and entry, and is let go once
    // the guide is closed.
    EXPECT_FALSE(g.info()->gp->GPdeal.moveboolean);
    EXPECT_TRUE(g.shown("totgamestage"));
    EXPECT_FALSE(g.shown("menustage"));
    EXPECT_FALSE(g.info()->sm->open());
    EXPECT_EQ(num(g.info()->sysBuildData->allinfo.globalinfo.curstage), 0);
    EXPECT_EQ(g.info()->sysBuildData->allinfo.partyheroes[0]->facename, accepted.face);
    g.step(60);
    shot(g, "newgame-" + tag + "-4-town");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NewGame, ::testing::Values("en", "zh-CN"));

// Two starts in one run: the first is cancelled in the builder, the second goes straight to the
// builder because the story mark outlives the cancel.
TEST(NewGameBuilder, CancelWritesNothingAndTheNextStartSkipsTheStory) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    ASSERT_TRUE(g.startUp());
    ASSERT_TRUE(g.tap("start"));
    g.step(kMove);
    for (int page = 0; page < SysStory::pages; ++page) ASSERT_TRUE(g.tap("storyclose"));
    g.step(kMove);
    ASSERT_TRUE(g.tap("buildclose"));
    EXPECT_FALSE(g.info()->heroroll.has_value());
    g.step(kMove);
    EXPECT_FALSE(g.shown("buildstage"));
    EXPECT_FALSE(g.save().has("playdata"));
    EXPECT_TRUE(g.shown("start"));

    ASSERT_TRUE(g.tap("start"));
    EXPECT_FALSE(g.shown("startshowstage"));
    EXPECT_TRUE(g.shown("buildstage"));
    // The result of this tap is left unchecked on purpose: what counts is that accepting during
    // the move saves nothing. The same tap works once the move is over.
    g.tap("buildyes"); // still dropping in
    EXPECT_FALSE(g.save().has("playdata"));
    g.step(kMove);
    ASSERT_TRUE(g.tap("buildyes"));
    EXPECT_TRUE(hasSavedGame(g));
}

} // namespace
} // namespace kvr::test
