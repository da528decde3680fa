// The bag screen opened from the HUD: pages, the hero panel, selection and
// the faces of the action buttons, sorting, the save on close.
#include <gtest/gtest.h>

#include "tests/bag/bag_fixture.h"

namespace kvr::test {
namespace {

// The bag screen is worked here as a player would work it: opened from the HUD, tapped, paged,
// sorted, dragged on and closed, with pictures, button states and the selection checked on the
// way. The game is built with a chosen bag, size and stage, and some cases edit the record before
// opening, so that the screen draws the edited state. Closing is where the stage matters: in the
// town the whole record is saved, on a stage the save stays as it was.
TEST(BagScreen, OpensOnPageOneWithLockedCellsAndClosesWithTheWholeRecordSaved) {
    BagGame w({sword(), std::nullopt, potion(17, 3)}, 10);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(locked(w.g));
    EXPECT_FALSE(w.g.shown("shopstage"));
    EXPECT_FALSE(w.g.shown("baginfostage"));
    EXPECT_EQ(w.bag().pagenum, 1);
    EXPECT_EQ(w.bag().choosenum, -99);
    // An equipment cell has the plain background until it is selected, whereas a consumable's cell
    // has its own.
    EXPECT_EQ(w.g.picture("bagthingbg0"), "block5");
    EXPECT_EQ(w.g.picture("bagthing1"), "bg14");
    EXPECT_EQ(w.g.picture("bagthingbg2"), "block15");
    EXPECT_TRUE(w.g.shown("bagthingnum2"));
    // With a bag size of 10, cells 0 to 9 are open and the other 15 of the page are locked.
    for (int c = 10; c < 25; ++c) EXPECT_EQ(w.g.picture("bagthingbg" + std::to_string(c)), "block20") << c;
    EXPECT_FALSE(w.g.shown("BagHero1")); // a party of one
    EXPECT_TRUE(w.g.shown("BagHero0"));
    auto left = w.g.img()->get<plat::Button>("bagleft");
    auto right = w.g.img()->get<plat::Button>("bagright");
    ASSERT_TRUE(left && right);
    // Ten slots fit on one page, so neither arrow has anywhere to go.
    EXPECT_FALSE(left->enabled());
    EXPECT_FALSE(right->enabled());

    // Sorting packs the list; it is saved with the whole record as the bag closes in the town.
    ASSERT_TRUE(w.g.tap("bagsort"));
    // Three entries, the middle one empty, become two: sorting removes the gap instead of moving
    // it to the end.
    EXPECT_EQ(w.rec().bagslots.size(), 2u);
    EXPECT_EQ(w.bag().pagenum, 1);
    ASSERT_TRUE(w.g.tap("bagclose", 32));
    EXPECT_FALSE(w.g.shown("Bagstage"));
    EXPECT_FALSE(locked(w.g));
    EXPECT_EQ(savedGame(w.g), w.rec());

    // Opened again: the screen's handlers are there once, and it starts afresh.
    ASSERT_TRUE(w.open());
    // Counting clicks exposes handlers added twice: a second set would play the sound twice for a
    // single tap.
    const int clicks = played(w.g, "click");
    ASSERT_TRUE(w.g.tap("bagthingbg0"));
    EXPECT_EQ(played(w.g, "click"), clicks + 1);
    EXPECT_EQ(w.bag().choosenum, 0);
    ASSERT_TRUE(w.g.tap("bagclose", 32));
    EXPECT_FALSE(locked(w.g));
}

TEST(BagScreen, TwoPagesFlipAndAStageCloseSavesNothing) {
    BagGame w({sword()}, 30, 1);
    ASSERT_TRUE(w.ok);
    // The save as it stands before the visit, to compare with after closing.
    const GameRecord before = savedGame(w.g);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.g.picture("bagthingbg4"), "block5");
    ASSERT_TRUE(w.g.tap("bagthingbg0"));
    EXPECT_EQ(w.bag().choosenum, 0);
    ASSERT_TRUE(w.g.tap("bagright"));
    EXPECT_EQ(w.bag().pagenum, 2);
    EXPECT_EQ(w.bag().choosenum, -99); // a bag cell's selection goes with the page
    EXPECT_FALSE(w.g.shown("baginfostage"));
    // Size 30 is a full page of 25 plus 5, so on page 2 cells 0 to 4 are open and the rest locked.
    for (int c = 0; c < 25; ++c)
        EXPECT_EQ(w.g.picture("bagthingbg" + std::to_string(c)), c < 5 ? "block5" : "block20") << c;
    auto right = w.g.img()->get<plat::Button>("bagright");
    EXPECT_FALSE(right->enabled());
    // Makes the live record differ from the save; without a difference the comparison below would
    // pass even if closing did save.
    w.rec().bagslots.push_back(potion(17, 1));
    ASSERT_TRUE(w.g.tap("bagclose", 32));
    EXPECT_EQ(savedGame(w.g), before);
}

TEST(BagScreen, FacesOfTheButtonsForEachSelection) {
    struct Case {
        const char* what;
        int stage;
        BagSlot item;
        bool worn;
        const char* main;
        bool mainOn;
        const char* look;
    };
    // The main button's face follows the item and its place: bag equipment and runes share one, a
    // consumable has another, a worn weapon a third. A stone leaves the button disabled.
    const std::vector<Case> cases = {
        {"bag equipment", 0, sword(), false, "button038", true, "block16"},
        {"bag rune", 0, rune(1), false, "button038", true, "block18"},
        {"bag consumable", 0, potion(17, 2), false, "button034", true, "block17"},
        {"bag stone", 0, stone(1, 2), false, "", false, "block17"},
        {"worn weapon", 0, sword(), true, "button037", true, "block16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BagGame w({c.item}, 10, c.stage);
        ASSERT_TRUE(w.ok);
        // Replaces the starting weapon before the bag opens, so the equipment cell is drawn with
        // this one.
        if (c.worn) w.rec().partyheroes[0]->weaponslot = std::get<EquipItem>(*c.item);
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.g.tap(c.worn ? "equipbg0" : "bagthingbg0"));
        EXPECT_TRUE(w.g.shown("baginfostage"));
        // Bag cells are selected by their index from 0, while the worn weapon counts as -1; both
        // are distinct from -99 for no selection.
        EXPECT_EQ(w.bag().choosenum, c.worn ? -1 : 0);
        if (*c.main) {
            EXPECT_EQ(w.g.picture("bagequipbuttonup"), c.main);
        }
        EXPECT_EQ(w.g.img()->get<plat::Button>("bagequip")->enabled(), c.mainOn);
        EXPECT_EQ(w.g.picture("bagclearbuttonup"), "button035");
        EXPECT_EQ(w.g.picture(c.worn ? "equipbg0" : "bagthingbg0"), c.look);
        EXPECT_EQ(w.g.picture("baginfopriceinfo"), "image143");
        // A tap on an empty cell removes it and the highlight.
        ASSERT_TRUE(w.g.tap("bagthingbg5"));
        // The bag holds a single item, so cell 5 is open but empty, and tapping it clears the
        // selection in the bag and on the hero alike.
        EXPECT_EQ(w.bag().choosenum, -99);
        EXPECT_FALSE(w.g.shown("baginfostage"));
        EXPECT_NE(w.g.picture(c.worn ? "equipbg0" : "bagthingbg0"), c.look);
    }
}

TEST(BagScreen, RuneRowsShowLevelPowerAndTheRootRunesTurns) {
    BagGame w({rune(2, 7)});
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.g.tap("bagthingbg0"));
    EXPECT_EQ(w.g.picture("baginfotext2"), "rtext107");
    // Checking a row that is shown and the next one that is not fixes where the list ends. The
    // numbers are checked the same way: rows 2 and 4 have one, row 3 does not.
    EXPECT_TRUE(w.g.shown("baginfotext5"));
    EXPECT_FALSE(w.g.shown("baginfotext6"));
    EXPECT_TRUE(w.g.shown("baginfonum2"));
    EXPECT_FALSE(w.g.shown("baginfonum3"));
    EXPECT_TRUE(w.g.shown("baginfonum4"));
}

TEST(BagScreen, HeadlessWearAWeaponByDragInBothLanguages) {
    for (const char* lang : {"en", "zh-CN"}) {
        SCOPED_TRACE(lang);
        BagGame w({sword(1, 3)}, 10, 0, lang);
        ASSERT_TRUE(w.ok);
        // With the weapon cell empty the drop is a plain move. Over a worn weapon it would be an
        // exchange, and bag slot 0 would not end up empty as checked below.
        w.rec().partyheroes[0]->weaponslot.reset();
        kvr::putdownequip(w.rec(), w.data().playarr, 0, 1);
        // Taken after the weapon is gone, as the figure the newly worn one is compared with.
        const long attack = num(w.data().playarr[0]->herostats.attack);
        ASSERT_TRUE(w.open());
        shoot(w.g, std::string("bag_open_") + lang + ".png");
        // A drag that ends on the cell it started from acts as a tap and selects the item.
        w.drag("bagthingbg0", "bagthingbg0", 1); // select
        EXPECT_EQ(w.bag().choosenum, 0);
        w.drag("bagthingbg0", "equipbg0");
        ASSERT_TRUE(w.rec().partyheroes[0]->weaponslot);
        EXPECT_FALSE(w.rec().bagslots[0]);
        EXPECT_GE(num(w.data().playarr[0]->herostats.attack), attack);
        // The worn picture is the item's own image name with "a" added.
        EXPECT_EQ(w.g.picture("equipthing0"), w.rec().partyheroes[0]->weaponslot->equipheader.equipimage + "a");
        EXPECT_FALSE(w.bag().wait);
        shoot(w.g, std::string("bag_worn_") + lang + ".png");
        ASSERT_TRUE(w.g.tap("bagclose", 32));
        EXPECT_FALSE(w.g.shown("Bagstage"));
        // Read back from the save, so it shows that closing in the town stored the change.
        EXPECT_TRUE(savedGame(w.g).partyheroes[0]->weaponslot);
        shoot(w.g, std::string("bag_closed_") + lang + ".png");
    }
}

} // namespace
} // namespace kvr::test
