// The things on the floor: potions, food, gold, the key, crates and chests,
// the exit door; and the town's NPCs.
#include <gtest/gtest.h>

#include "state/save_form.h"
#include "tests/play/turn_fixture.h"

namespace kvr::test {
namespace {

class Things : public TurnWorld {
protected:
    // A step or bump from cell 14 onto 15 (where the thing lies), played out.
    void stepright(int frames = 60) {
        deal().moving(*sp, *im, *in, 15);
        game.step(frames);
    }
    std::string pic(int index) { return game.picture("landthing" + std::to_string(index)); }
    bool thingshown(int index) { return game.shown("landthing" + std::to_string(index)); }
};

TEST_F(Things, PotionsHealTheLeadUpToItsMaximumAndShowTheFullAmount) {
    struct Case {
        const char* name;
        bool mp;
        int start; // current value; the maximum is 200
        int expected;
        long counter; // the rolling counter after the gain (-1: untouched)
    };
    const Case cases[] = {
        {"block102", false, 50, 130, 100}, // 40 % of 200 = 80: more than 30, the counter starts 30 below
        {"block102", false, 190, 200, -1}, // capped; 10 gained rolls in full
        {"block102", false, 200, 200, -1}, // at full HP nothing changes
        {"block103", true, 50, 110, 80},   // 30 % of 200 = 60
        {"block104", false, 50, 90, 60},   // 20 % of 200 = 40
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.start));
        enter(3, 14, {thingAt(c.name, 15)});
        HeroStats& st = lead();
        st.maxhp = S(200);
        st.maxmp = S(200);
        st.hpregen = st.mpregen = S(0);
        (c.mp ? st.curmp : st.curhp) = S(c.start);
        in->gp->nowhp = in->gp->nowmp = -1;
        deal().moving(*sp, *im, *in, 15); // the HUD loop rolls the counters from the next frame on
        EXPECT_EQ(N(c.mp ? st.curmp : st.curhp), c.expected);
        EXPECT_EQ(c.mp ? in->gp->nowmp : in->gp->nowhp, c.counter);
        EXPECT_TRUE(map().entities[0].empty());
        EXPECT_FALSE(thingshown(0));
        EXPECT_EQ(map().partycell.index(), 15);
        game.step(100);
    }
}

TEST_F(Things, TheCurePotionEndsTheAfflictionsButNotHunger) {
    enter(3, 14, {thingAt("block104", 15)});
    partystate& ps = data().otherinfo.partystate;
    ps.poisoned = S(3);
    ps.silenced = true;
    ps.starving = true;
    ps.atkbuff = S(5);
    stepright(2);
    EXPECT_EQ(N(ps.poisoned), 0);
    EXPECT_FALSE(ps.silenced);
    EXPECT_TRUE(ps.starving);
    EXPECT_EQ(N(ps.atkbuff), 5);
    EXPECT_TRUE(played("res/sound/clear.mp3"));
}

TEST_F(Things, TheFoodPackAddsFourteenUpToTheCapacityAndEndsStarving) {
    enter(3, 14, {thingAt("block136", 15)});
    g().foodnum = S(-4); // -5 after the step
    data().otherinfo.partystate.starving = true;
    stepright(2);
    EXPECT_EQ(N(g().foodnum), 9);
    EXPECT_FALSE(data().otherinfo.partystate.starving);
    game.step(60);

    enter(3, 14, {thingAt("block136", 15)});
    g().foodnum = S(111);
    stepright(2);
    EXPECT_EQ(N(g().foodnum), 120);
}

TEST_F(Things, GoldPilesAreWorthOneOrFourAndFlyToTheGoldCounter) {
    enter(3, 14, {thingAt("block105", 15), thingAt("block105", 16, std::string("block137"))});
    stepright(2);
    EXPECT_EQ(N(g().goldnum), 51);
    EXPECT_TRUE(map().entities[0].empty());
    EXPECT_TRUE(played("res/sound/get.mp3"));
    // The flight: on "Thingstage" for 0.6 s, then gone; the counter rolls in full.
    plat::Container* things = (*sp)["Thingstage"];
    const std::size_t flying = things->numChildren();
    game.step(40);
    EXPECT_EQ(things->numChildren(), flying - 1);
    EXPECT_EQ(in->gp->nowgold, 51); // rolled, not preset
    deal().moving(*sp, *im, *in, 16);
    game.step(2);
    EXPECT_EQ(N(g().goldnum), 55);
}

TEST_F(Things, TheKeyOpensTheDoorAndTheLockedChest) {
    enter(3, 14, {thingAt("block101", 0), thingAt("block111", 5), thingAt("block130", 15)});
    ASSERT_EQ(data().otherinfo.doorindex, 0);
    ASSERT_EQ(data().otherinfo.chestindex, 1);
    stepright(2);
    EXPECT_TRUE(played("res/sound/unlock.mp3"));
    EXPECT_TRUE(showing("rtext139", "Thingstage"));
    EXPECT_EQ(map().entities[0].entityname, "block100");
    EXPECT_EQ(pic(0), "block100");
    EXPECT_EQ(map().entities[1].entityname, "block110");
    EXPECT_EQ(pic(1), "block110");
    EXPECT_TRUE(map().entities[2].empty());
    EXPECT_FALSE(im->has("landthing2"));

    // Without a locked chest only the door opens.
    game.step(130);
    enter(3, 14, {thingAt("block101", 0), thingAt("block130", 15)});
    ASSERT_EQ(data().otherinfo.chestindex, -1);
    stepright(2);
    EXPECT_EQ(map().entities[0].entityname, "block100");
}

TEST_F(Things, TheOpenExitIsActedOnFromAnywhereWithoutFoodOrTheMonstersPhase) {
    // Not the last floor: the stairs dialog.
    enter(3, 14, {thingAt("block100", 0), mobAt(35)}, 1, 3);
    deal().moving(*sp, *im, *in, 0);
    game.step(40);
    EXPECT_TRUE(game.shown("doorstage"));
    EXPECT_FALSE(game.shown("winfailstage"));
    EXPECT_EQ(N(g().foodnum), 100);
    EXPECT_EQ(map().partycell.index(), 14);
    EXPECT_EQ(N(map().entities[1].mobstats.mobhp), 10);

    // The last floor of a stage: the win.
    enter(3, 14, {thingAt("block100", 15)}, 3, 3);
    deal().moving(*sp, *im, *in, 15);
    game.step(40);
    EXPECT_TRUE(game.shown("winfailstage"));
    EXPECT_FALSE(game.shown("doorstage"));
    EXPECT_EQ(map().partycell.index(), 14);

    // The endless tower has no last floor.
    enter(-1, 14, {thingAt("block100", 15)}, 5, 0);
    deal().moving(*sp, *im, *in, 15);
    game.step(40);
    EXPECT_TRUE(game.shown("doorstage"));
}

TEST_F(Things, CrateRollsPinnedByTheDraw) {
    struct Case {
        int stage;
        std::vector<double> draws;
        const char* name;    // what the crate becomes
        const char* picture; // what it shows
        ThingExtra extra;
    };
    const std::vector<Case> cases = {
        {3, {0.12}, "block105", "block137", std::string("block137")}, // t 1: gold worth 4
        {3, {0.3}, "block105", "block137", std::string("block137")},  // t 3
        {3, {0.9}, "block105", "block105", {}},                       // t 8: gold worth 1
        {3, {0.99}, "block105", "block105", {}},                      // t 9
        {1, {0.5}, "block102", "block102", {}},                       // t 5, stage 1: the hppotion
        {4, {0.5, 0.2}, "block102", "block102", {}},                  // stages 2 to 6: coin 0 hppotion
        {4, {0.5, 0.8}, "block103", "block103", {}},                  // coin 1 mppotion
        {10, {0.4, 0.1}, "block103", "block103", {}},                 // later: index 0 mppotion
        {10, {0.4, 0.5}, "block102", "block102", {}},                 // index 1 hppotion
        {10, {0.4, 0.9}, "block104", "block104", {}},                 // index 2 curepotion
        {3, {0.0, 0.0}, "block131", "", 11},                          // t 0: the first kind of tier 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + ", draw " + std::to_string(c.draws[0]));
        enter(c.stage, 14, {thingAt("block131", 15)});
        // What the bump does at the end of its lunge (the play screen's tips draw too, so no frames pass).
        random.queue.assign(c.draws.begin(), c.draws.end());
        deal().meetnpc(*sp, *im, *in, 0);
        EXPECT_TRUE(random.queue.empty());
        const MapEntity& e = map().entities[0];
        EXPECT_EQ(e.entityname, c.name);
        EXPECT_EQ(e.thingextra, c.extra);
        const std::string want = *c.picture ? c.picture : std::string(kvr::thingarr[0]) + "b";
        EXPECT_EQ(pic(0), want);
        EXPECT_TRUE(thingshown(0));
        game.step(2);
    }
    // Through the bump: the crate is broken open where it stands.
    enter(3, 14, {thingAt("block131", 15)});
    stepright(13);
    EXPECT_NE(map().entities[0], thingAt("block131", 15));
    EXPECT_EQ(map().partycell.index(), 14);
    EXPECT_TRUE(played("res/sound/dead0.mp3"));
}

TEST_F(Things, AnOpenedCrateGoesIntoTheBagOrStaysWithTheRefusal) {
    // A consumable joins its stack.
    enter(3, 14, {thingAt("block131", 15, 13)});
    data().allinfo.bagslots[4] = ConsumableItem{13, S(2)};
    stepright(2);
    EXPECT_EQ(data().allinfo.bagslots[4], (BagSlot{ConsumableItem{13, S(3)}}));
    EXPECT_TRUE(map().entities[0].empty());
    game.step(60);

    // A stone whose stack is full refuses, even with free slots.
    enter(3, 14, {thingAt("block131", 15, StoneHead{2})});
    data().allinfo.bagslots[3] = StoneItem{2, S(99)};
    stepright(2);
    EXPECT_TRUE(showing("rtext017", "Thingstage"));
    EXPECT_EQ(map().entities[0].entityname, "block131");
    EXPECT_EQ(map().partycell.index(), 15); // the hero stands on it
    game.step(130);

    // A new stone in the first free slot.
    enter(3, 14, {thingAt("block131", 15, StoneHead{1})});
    stepright(2);
    EXPECT_EQ(data().allinfo.bagslots[0], (BagSlot{StoneItem{1, S(1)}}));
    game.step(60);

    // A full bag refuses.
    enter(3, 14, {thingAt("block131", 15, 13)});
    for (auto& s : data().allinfo.bagslots) s = StoneItem{0, S(1)};
    stepright(2);
    EXPECT_TRUE(showing("rtext004", "Thingstage"));
    EXPECT_EQ(map().entities[0].entityname, "block131");
}

TEST_F(Things, ChestRollsPinnedByTheDraw) {
    struct Case {
        const char* chest;
        double type; // index round(v * 11) into (0..8, 6, 7, 8)
        double coin;
        int equiptype;
        const char* frame; // bg2 white .. bg6 yellow
    };
    const Case cases[] = {
        {"block106", 0.0, 0.2, 0, "bg2"},  {"block106", 0.05, 0.8, 1, "bg3"}, {"block108", 0.5, 0.2, 6, "bg4"},
        {"block108", 0.82, 0.8, 6, "bg3"}, {"block110", 0.99, 0.2, 8, "bg4"}, {"block110", 0.7, 0.8, 8, "bg5"},
        {"block112", 0.3, 0.2, 3, "bg6"},  {"block114", 0.3, 0.8, 3, "bg6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chest) + " " + std::to_string(c.type) + " " + std::to_string(c.coin));
        enter(5, 14, {thingAt(c.chest, 15)});
        random.queue = {c.type, c.coin};
        deal().meetnpc(*sp, *im, *in, 0);
        EXPECT_TRUE(random.queue.empty());
        const EquipItem* item = std::get_if<EquipItem>(&map().entities[0].thingextra);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->equipheader.equiptype, c.equiptype);
        EXPECT_EQ(item->equipheader.equiplevel, 5);
        EXPECT_EQ(item->equipheader.qualityframe, c.frame);
        EXPECT_EQ(pic(0), item->equipheader.equipimage + "b");
        EXPECT_EQ(map().entities[0].entityname, c.chest);
        game.step(2);
    }
}

TEST_F(Things, TakingAChestsItemSavesTheBagWithTheParty) {
    enter(5, 14, {thingAt("block106", 15)});
    // A rune moved from the bag to a hero since the last save.
    const int L = g().partyorder[0];
    data().allinfo.bagslots[6].reset();
    data().allinfo.partyheroes[static_cast<std::size_t>(L)]->fuwenslot1 = RuneItem{2, S(0), S(10)};
    stepright(40); // the bump rolls the item and writes the return-to-town save
    {
        const auto saved = kvr::loadPlaydata(*in->so);
        ASSERT_TRUE(saved);
        EXPECT_EQ(N(saved->globalinfo.curstage), 0);
        EXPECT_EQ(saved->bagslots, data().allinfo.bagslots);
        EXPECT_EQ(saved->partyheroes, data().allinfo.partyheroes);
    }
    const EquipItem item = std::get<EquipItem>(map().entities[0].thingextra);
    data().allinfo.partyheroes[static_cast<std::size_t>(L)]->fuwenslot2 = RuneItem{3, S(1), S(20)};
    stepright(40);
    EXPECT_EQ(data().allinfo.bagslots[0], (BagSlot{item}));
    const auto saved = kvr::loadPlaydata(*in->so);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->bagslots[0], (BagSlot{item}));
    EXPECT_EQ(saved->partyheroes, data().allinfo.partyheroes);
    EXPECT_TRUE(map().entities[0].empty());

    // A full bag keeps the chest on its cell; the hero stands on it.
    enter(5, 14, {thingAt("block106", 15, item)});
    for (auto& s : data().allinfo.bagslots) s = StoneItem{0, S(1)};
    stepright(2);
    EXPECT_TRUE(showing("rtext004", "Thingstage"));
    EXPECT_EQ(map().partycell.index(), 15);
    EXPECT_FALSE(map().entities[0].empty());
}

TEST_F(Things, AStageChestsFirstBumpOnTheFrontierUnlocksTheNextStages) {
    enter(1, 14, {thingAt("block106", 15)});
    ASSERT_EQ(N(g().progress), 1);
    stepright(40);
    EXPECT_EQ(N(g().progress), 3);
    const auto saved = kvr::loadPlaydata(*in->so);
    ASSERT_TRUE(saved);
    EXPECT_EQ(N(saved->globalinfo.progress), 3);
    EXPECT_TRUE(kvr::flagat(g().stageclear, 0));
}

TEST_F(Things, TheEndlessTowersChestWritesNoSave) {
    enter(-1, 14, {thingAt("block106", 15)}, 8, 0);
    const plat::Value before = in->so->get(kvr::kPlaydataKey);
    stepright(40);
    ASSERT_TRUE(std::holds_alternative<EquipItem>(map().entities[0].thingextra));
    const EquipItem item = std::get<EquipItem>(map().entities[0].thingextra);
    EXPECT_EQ(item.equipheader.equiplevel, 2); // floor 8 / 4
    stepright(40);
    EXPECT_EQ(data().allinfo.bagslots[0], (BagSlot{item}));
    EXPECT_TRUE(in->so->get(kvr::kPlaydataKey) == before);
}

TEST_F(Things, AWalkOntoAFarThingTakesItAsTheGlideStarts) {
    enter(3, 0, {thingAt("block105", 4)});
    deal().moving(*sp, *im, *in, 4);
    EXPECT_EQ(N(g().goldnum), 51);
    EXPECT_EQ(N(g().foodnum), 96);
    EXPECT_EQ(map().partycell.index(), 4);
}

// ---- The town ----

class Town : public Things {};

TEST_F(Town, TheFirstMeetingOfANewNpcPaysThirtyGoldOnce) {
    // The item shop keeper, newly unlocked, at a distance.
    enter(0, 14, {thingAt("block121", 3, true)});
    ASSERT_TRUE(game.shown("landthingA0"));
    deal().moving(*sp, *im, *in, 3);
    game.step(2);
    EXPECT_EQ(N(g().goldnum), 80);
    EXPECT_TRUE(kvr::flagat(g().npcmet, 3));
    EXPECT_TRUE(showing("rtext161"));
    EXPECT_EQ(kvr::test::played(game, "get.mp3"), 1);
    EXPECT_FALSE(game.shown("landthingA0"));
    EXPECT_EQ(map().partycell.index(), 14); // no step
    EXPECT_TRUE(deal().moveboolean);        // the item shop opens
    game.step(31);
    ASSERT_TRUE(game.shown("shopstage"));
    ASSERT_TRUE(game.tap("bagclose", 32));
    EXPECT_FALSE(deal().moveboolean);
    const auto saved = kvr::loadPlaydata(*in->so);
    ASSERT_TRUE(saved);
    EXPECT_EQ(N(saved->globalinfo.goldnum), 80);
    EXPECT_TRUE(kvr::flagat(saved->globalinfo.npcmet, 3));
    // Again: no more gold.
    game.step(130);
    deal().moving(*sp, *im, *in, 3);
    EXPECT_EQ(N(g().goldnum), 80);
}

TEST_F(Town, TheGateAndTheGuideAreMetWithoutGoldAndDecorationsDoNothing) {
    enter(0, 14, {thingAt("block100", 3, true), thingAt("block132", 4, true), thingAt("block127", 20)});
    const long gold = N(g().goldnum);
    const std::size_t before = plays();
    deal().moving(*sp, *im, *in, 20);
    EXPECT_EQ(plays(), before);
    deal().moving(*sp, *im, *in, 4);
    EXPECT_EQ(plays(), before + 1); // the guide's opening sound: no reward sound, no message
    EXPECT_TRUE(kvr::flagat(g().npcmet, 1));
    game.step(31);
    ASSERT_TRUE(game.tap("Zhuclose", 32));
    deal().moving(*sp, *im, *in, 3);
    EXPECT_TRUE(kvr::flagat(g().npcmet, 0));
    EXPECT_EQ(N(g().goldnum), gold);
    EXPECT_EQ(map().partycell.index(), 14);
    game.step(40);
    EXPECT_TRUE(game.shown("floorstage")); // the stage picker
}

TEST_F(Town, AnNpcThatIsNotNewPaysNothing) {
    enter(0, 14, {thingAt("block124", 15, false)});
    deal().moving(*sp, *im, *in, 15);
    EXPECT_EQ(N(g().goldnum), 50);
    EXPECT_FALSE(kvr::flagat(g().npcmet, 4));
}

} // namespace
} // namespace kvr::test
