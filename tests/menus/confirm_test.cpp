// The yes/no dialog: deleting the saved game from the start menu, dismissing
// a hero and discarding an item (opened directly, as their screens will).
#include "state/equipment.h"
#include "tests/menus/menu_fixture.h"

namespace kvr::test {
namespace {

// Opens the dialog and waits for its buttons.
void openConfirm(GameHarness& g, int kind) {
    g.info()->sysConfirm->showconfirm(*g.sparr(), *g.info(), *g.img(), kind);
    // The layer shows from the call itself, but open() is read after the kMove frames, when the
    // dialog's move in is over.
    EXPECT_TRUE(g.shown("confirmstage"));
    g.step(kMove);
    EXPECT_TRUE(g.info()->sysConfirm->open());
}

// The tap alone ends open(), while the layer is checked kMove frames later, once its move out is
// over. A failed ASSERT leaves just this helper, so the calling test runs on after it.
void answer(GameHarness& g, const char* button) {
    ASSERT_TRUE(g.tap(button));
    EXPECT_FALSE(g.info()->sysConfirm->open());
    g.step(kMove);
    EXPECT_FALSE(g.shown("confirmstage"));
}

// The game held in memory (views built afresh) and saved; returns it as held.
GameRecord holdGame(GameHarness& g, const GameRecord& game) {
    SysBuildData& data = *g.info()->sysBuildData;
    data.allinfo = game;
    // All three slots are rebuilt from the new record, so a view of the game held before cannot
    // stay behind in a slot this game leaves empty.
    for (int s = 0; s < 3; ++s) data.playarr[s] = heroviewOf(data.allinfo, s);
    storePlaydata(g.save(), data.allinfo);
    return data.allinfo;
}

TEST(ConfirmDelete, ClearsTheSavedGameAndKeepsTheSettings) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    // The first pass cancels and the second confirms. Each has its own harness and the same
    // starting save, so the deletion cannot reach the other pass.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        GameHarness g(menuOptions());
        storePlaydata(g.save(), sampleGame());
        g.save().set("story", 1);
        g.save().set("firstgetthing", 3);
        g.save().set("firstfight", true);
        g.save().set("addr", true);
        g.save().set("talk", false);
        ASSERT_TRUE(g.startUp());
        const plat::Value id = g.save().get("id");
        ASSERT_TRUE(g.tap("clear"));
        EXPECT_EQ(g.picture("confirmname"), "rtext118");
        EXPECT_EQ(g.picture("confirmtext"), "rtext119");
        g.step(kMove);
        shot(g, yes ? "confirm-delete" : "confirm-delete-cancel");
        answer(g, yes ? "confirmyes" : "confirmclose");
        g.restartProgram(); // what reached the disk
        EXPECT_EQ(g.save().has("playdata"), !yes);
        EXPECT_EQ(g.save().has("story"), !yes);
        // Two kinds of reset are told apart here: playdata and story lose their keys, while
        // firstgetthing goes from 3 to 0 and firstfight from true to false with a value still
        // readable. The keys addr, talk and id must come through either answer.
        EXPECT_EQ(g.save().get("firstgetthing"), plat::Value(yes ? 0 : 3));
        EXPECT_EQ(g.save().get("firstfight"), plat::Value(!yes));
        EXPECT_EQ(g.save().get("addr"), plat::Value(true));
        EXPECT_EQ(g.save().get("talk"), plat::Value(false));
        EXPECT_EQ(g.save().get("id"), id);
        ASSERT_TRUE(g.startUp());
        EXPECT_EQ(g.shown("start"), yes);
        EXPECT_EQ(g.shown("continue"), !yes);
    }
}

TEST(ConfirmDelete, MenuShowsStartAtOnceAndTheStoryComesBack) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    storePlaydata(g.save(), sampleGame());
    g.save().set("story", 1);
    ASSERT_TRUE(g.startUp());
    ASSERT_TRUE(g.tap("clear"));
    g.step(kMove);
    answer(g, "confirmyes");
    EXPECT_TRUE(g.shown("start"));
    EXPECT_FALSE(g.shown("continue"));
    EXPECT_FALSE(g.shown("clear"));
    // The story was marked as seen above, so its layer can appear here just because the deletion
    // took the mark away too, without a restart.
    ASSERT_TRUE(g.tap("start"));
    EXPECT_TRUE(g.shown("startshowstage"));
}

// One dismissal from a party of three: h is the slot that goes, order the party order before it
// and expectOrder the one after it.
struct DismissCase {
    int h;
    std::array<int, 3> order;
    std::array<int, 3> expectOrder;
};

class ConfirmDismiss : public ::testing::TestWithParam<DismissCase> {};

TEST_P(ConfirmDismiss, PartyOrderCompactionAndFood) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    const DismissCase c = GetParam();
    GameHarness g(menuOptions());
    ASSERT_TRUE(g.startUp());
    GameRecord game = sampleGame(3);
    game.globalinfo.partyorder = c.order;
    game.globalinfo.foodcap = SysFigure::NumEncrypt(160);
    game.globalinfo.foodbonus = SysFigure::NumEncrypt(5);
    game.globalinfo.foodnum = SysFigure::NumEncrypt(12);
    holdGame(g, game);
    SysBuildData& data = *g.info()->sysBuildData;
    int redraws = 0;
    // The hooks stand in for the hero screen: one names the slot to dismiss, the other counts the
    // redraws asked for. They hold references to locals, so they must not be called after this
    // test body ends.
    g.info()->sysConfirm->hooks.dismissslot = [&] { return c.h; };
    g.info()->sysConfirm->hooks.dismissed = [&](SpArr&, Sysinfo&, Img&) { ++redraws; };

    openConfirm(g, SysConfirm::DismissHero);
    EXPECT_EQ(g.picture("confirmname"), "rtext155");
    EXPECT_EQ(g.picture("confirmtext"), "rtext128");
    answer(g, "confirmyes");

    EXPECT_EQ(redraws, 1);
    const auto& gi = data.allinfo.globalinfo;
    EXPECT_EQ(gi.partyorder, c.expectOrder);
    // Hero 2 always ends up in slot 1 when slot 1 goes; slot 2 is empty.
    EXPECT_FALSE(data.allinfo.partyheroes[2].has_value());
    EXPECT_FALSE(data.playarr[2].has_value());
    // With slot 1 dismissed the hero of slot 2 moves down into it; with slot 2 dismissed slot 1
    // keeps its hero. The views in playarr must follow the record.
    EXPECT_EQ(data.allinfo.partyheroes[1], c.h == 1 ? game.partyheroes[2] : game.partyheroes[1]);
    EXPECT_EQ(data.allinfo.partyheroes[0], game.partyheroes[0]);
    EXPECT_EQ(data.playarr[1].has_value(), true);
    // One hero fewer takes 20 off the capacity, 160 to 140, and the food is then filled to
    // capacity plus bonus: 140 + 5 = 145, whatever was left of the 12.
    EXPECT_EQ(num(gi.foodcap), 140);
    EXPECT_EQ(num(gi.foodnum), 145);
    // The saved game is the whole changed record at once.
    const GameRecord held = data.allinfo;
    // The expected record was copied before the restart, so the comparison rests on what was
    // written and not on what memory holds afterwards.
    g.restartProgram();
    EXPECT_EQ(savedGame(g), held);
}

// The first entry decides the outcome. If it names the dismissed slot, the order becomes {0, 1,
// 2}. If it names hero 2 while slot 1 goes, it must follow him to his new slot, so {2, 0, 1} turns
// into {1, 0, 2}. Otherwise the order stays as it was, as {0, 2, 1} does.
INSTANTIATE_TEST_SUITE_P(Orders, ConfirmDismiss,
                         ::testing::Values(DismissCase{1, {0, 1, 2}, {0, 1, 2}}, DismissCase{1, {1, 0, 2}, {0, 1, 2}},
                                           DismissCase{1, {2, 0, 1}, {1, 0, 2}}, DismissCase{1, {0, 2, 1}, {0, 2, 1}},
                                           DismissCase{2, {2, 1, 0}, {0, 1, 2}}, DismissCase{2, {1, 2, 0}, {1, 2, 0}}));

TEST(ConfirmDismissLabels, FoodLabelsShowTheFullLarder) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    ASSERT_TRUE(g.startUp());
    GameRecord game = sampleGame(2);
    game.globalinfo.foodcap = SysFigure::NumEncrypt(140);
    holdGame(g, game);
    g.info()->sysConfirm->hooks.dismissslot = [] { return 1; };
    openConfirm(g, SysConfirm::DismissHero);
    answer(g, "confirmyes");
    auto label = g.img()->get<NumberLabel>("totfood");
    ASSERT_TRUE(label);
    // The glyph names are joined directly because shownNumber accepts just the six-character names
    // ending in c and would give -1 here. Hidden glyphs are skipped. The capacity falls from 140
    // to 120, hence the digits 1, 2, 0.
    std::string shown;
    for (const auto& glyph : label->glyphs)
        if (glyph->visible) shown += glyph->textureName();
    EXPECT_EQ(shown, "text1text2text0");
    EXPECT_FALSE(g.shown("Playhero1"));
}

TEST(ConfirmDismissCancel, ChangesNothing) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    ASSERT_TRUE(g.startUp());
    const GameRecord game = holdGame(g, sampleGame(3));
    g.info()->sysConfirm->hooks.dismissslot = [] { return 1; };
    openConfirm(g, SysConfirm::DismissHero);
    answer(g, "confirmclose");
    // Both copies are compared, since a cancel that changed the record in memory would otherwise
    // go unnoticed until the next save.
    EXPECT_EQ(g.info()->sysBuildData->allinfo, game);
    EXPECT_EQ(savedGame(g), game);
}

TEST(ConfirmDiscard, BagCellOnPageTwoAndWornItems) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    GameHarness g(menuOptions());
    ASSERT_TRUE(g.startUp());
    plat::SeededRandom random(11);
    GameRecord game = sampleGame(2);
    game.bagslots.assign(50, BagSlot{});
    // A page has 25 cells, so cell 3 of page 2 is slot (2 - 1) * 25 + 3 = 28. Slot 3 is filled as
    // well, to catch a discard that ignores the page.
    game.bagslots[28] = BagItem{ConsumableItem{12, SysFigure::NumEncrypt(3)}};
    game.bagslots[3] = BagItem{ConsumableItem{13, SysFigure::NumEncrypt(1)}};
    game.partyheroes[1]->fuwenslot1 = BuildFuwen(random, 3, 2);
    game = holdGame(g, game);
    SysBuildData& data = *g.info()->sysBuildData;
    kvr::BagChoice choice;
    std::vector<bool> redraws;
    g.info()->sysConfirm->hooks.bagchoice = [&] { return choice; };
    g.info()->sysConfirm->hooks.discarded = [&](SpArr&, Sysinfo&, Img&, bool cell) { redraws.push_back(cell); };
    // No bag screen is open in this test, so the item panel is shown by hand to let the discard
    // hide it.
    g.sparr()->get("baginfostage")->visible = true;

    choice = {3, 2, 0};
    openConfirm(g, SysConfirm::DiscardItem);
    EXPECT_EQ(g.picture("confirmname"), "rtext154");
    EXPECT_EQ(g.picture("confirmtext"), "rtext153");
    answer(g, "confirmyes");
    EXPECT_FALSE(data.allinfo.bagslots[28].has_value());
    EXPECT_TRUE(data.allinfo.bagslots[3].has_value());
    EXPECT_FALSE((*g.sparr())["baginfostage"]->visible);

    // The weapon of hero 0: its attack drops by the weapon's rows.
    const long atk = num(data.playarr[0]->herostats.attack);
    // This has to be read before the discard, which empties the weapon slot it looks into.
    const long weaponAtk = num(data.allinfo.partyheroes[0]->weaponslot->whiterow.attack);
    // Negative choices count the worn items from -1, the weapon, and the last number picks the
    // hero.
    choice = {-1, 1, 0};
    openConfirm(g, SysConfirm::DiscardItem);
    answer(g, "confirmyes");
    EXPECT_FALSE(data.allinfo.partyheroes[0]->weaponslot.has_value());
    EXPECT_EQ(num(data.playarr[0]->herostats.attack), atk - weaponAtk);

    // The first rune of hero 1 (the sixth equipment cell).
    choice = {-6, 1, 1};
    openConfirm(g, SysConfirm::DiscardItem);
    answer(g, "confirmyes");
    EXPECT_FALSE(data.allinfo.partyheroes[1]->fuwenslot1.has_value());

    // The hook is told true for a bag cell and false for a worn item, in the order of the three
    // discards.
    EXPECT_EQ(redraws, (std::vector<bool>{true, false, false}));
    // The discard itself writes nothing into the save.
    EXPECT_EQ(savedGame(g), game);
}

TEST(ConfirmDiscard, ChoicesThatNameNothingChangeNothing) {
    SysBuildData data;
    data.allinfo = sampleGame(1);
    data.allinfo.bagslots.assign(10, BagSlot{});
    const GameRecord before = data.allinfo;
    // In order: nothing selected, a cell past the page's 25, slot 28 of a ten-slot bag, a worn
    // cell out of range, an empty hero slot, a hero index past the party, and a negative page.
    // Each must be turned down before the record is touched.
    const kvr::BagChoice bad[] = {{-99, 1, 0}, {25, 1, 0}, {3, 2, 0}, {-8, 1, 0}, {-1, 1, 2}, {-1, 1, 5}, {0, -4, 0}};
    for (const kvr::BagChoice& c : bad) {
        EXPECT_FALSE(discarditem(data, c)) << c.choosenum << " " << c.pagenum << " " << c.heronum;
        EXPECT_EQ(data.allinfo, before);
    }
}

} // namespace
} // namespace kvr::test
