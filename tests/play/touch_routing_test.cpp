// Touch routing on the game screen: taps and drags told apart by where they
// began and ended, the reserve portraits and the quick slots.
#include <gtest/gtest.h>

#include "screens/systexiao.h"
#include "state/equipment.h"
#include "tests/play/turn_fixture.h"

namespace kvr::test {
namespace {

// The tests send touches to the live scene and read the outcome from the party's cell, the food,
// the lock and the messages. ontouch1 and ontouch2 hold what a touch began on, with -1 for
// nothing, and several tests look at them between the beginning and the end.
class Touch : public TurnWorld {
protected:
    // Place w counts the reserves from 0, while partyorder has the lead at 0, hence w + 1. The
    // order is read at the time of the call, so after a swap the same w finds the new reserve.
    plat::Point portrait(int w) {
        // The reserve card's own picture lies at the recorded place.
        return centre("Playhero" + std::to_string(g().partyorder[static_cast<std::size_t>(w + 1)]) + "bg");
    }
    // Sends a single phase, so that a test can change the lock or a screen between the beginning
    // and the end of one touch.
    void touch(plat::TouchPhase phase, plat::Point p, int after = 1) { game.scene().touch(phase, p.x, p.y, after); }
};

TEST_F(Touch, ATapIsATouchThatEndsWhereItBeganWhateverItCrossed) {
    enter(3, 14, {});
    touch(plat::TouchPhase::Began, cellpt(15));
    touch(plat::TouchPhase::Moved, cellpt(21));
    touch(plat::TouchPhase::Moved, cellpt(27));
    touch(plat::TouchPhase::Ended, cellpt(15));
    EXPECT_EQ(map().partycell.index(), 15); // a step onto the tapped cell
    EXPECT_EQ(N(g().foodnum), 99);
    // The beginning is forgotten once the touch ends, so nothing is carried into the next one.
    EXPECT_EQ(in->gp->GPontouch.ontouch1, -1);
}

TEST_F(Touch, ADragFromTheHerosCellMovesADragFromElsewhereAttacks) {
    enter(3, 14, {});
    // One food a cell: three cells bring 100 down to 97.
    dragcells(14, 17); // three cells away, no monster: a walk
    EXPECT_EQ(map().partycell.index(), 17);
    EXPECT_EQ(N(g().foodnum), 97);
    settle();

    dragcells(8, 11, 2); // neither end is the hero's: an attack on 11, which the attack refuses
    EXPECT_TRUE(showing("rtext174"));
    settle();
    EXPECT_EQ(map().partycell.index(), 17);
    EXPECT_EQ(N(g().foodnum), 97);
    EXPECT_FALSE(deal().moveboolean);

    // In the town a drag that does not start on the hero does nothing.
    enter(0, 14, {});
    // The same drag as on the floor above, but here it must not even reach the attack: no walk is
    // queued and the party stays.
    dragcells(8, 11);
    settle();
    EXPECT_EQ(map().partycell.index(), 14);
    EXPECT_TRUE(in->gpTalk->movearr.empty());
}

TEST_F(Touch, ATapOnTheHerosOwnCellNeitherMovesNorSpends) {
    enter(3, 14, {});
    tapcell(14);
    EXPECT_EQ(map().partycell.index(), 14);
    EXPECT_EQ(N(g().foodnum), 100);
    // It opens the chat dialog, which holds the lock while it shows.
    EXPECT_TRUE((*sp)["talkstage"]->visible);
    EXPECT_TRUE(deal().moveboolean);
}

TEST_F(Touch, AnAttackMarkerSendsTheTouchToTheAttackNotTheStep) {
    enter(3, 14, {mobAt(15)});
    // The test means something only if the neighbouring cell carries the attack marker, so it
    // stops here otherwise.
    ASSERT_EQ(game.picture("landmove15"), "image039");
    mob(0).mobstats.mobhp = S(100000); // it lives through both blows
    tapcell(15);
    settle();
    EXPECT_EQ(map().partycell.index(), 14);
    EXPECT_EQ(N(g().foodnum), 99); // the attack's food
    const long hp = N(mob(0).mobstats.mobhp);
    EXPECT_LT(hp, 100000);
    // A drag from the hero's own cell would be a walk without the marker. With it, the drag is a
    // second blow: one more food, less HP, and the party stays on 14.
    dragcells(14, 15);
    settle();
    EXPECT_EQ(map().partycell.index(), 14);
    EXPECT_EQ(N(g().foodnum), 98);
    EXPECT_LT(N(mob(0).mobstats.mobhp), hp);
}

TEST_F(Touch, ATouchThatBeganUnderTheLockDoesNothingEvenIfTheLockClearsFirst) {
    enter(3, 14, {});
    // The lock is judged when the finger goes down. Clearing it before the finger lifts must not
    // turn the rest of the touch into a step onto 15.
    deal().moveboolean = true;
    touch(plat::TouchPhase::Began, cellpt(15));
    deal().moveboolean = false;
    touch(plat::TouchPhase::Ended, cellpt(15));
    settle();
    EXPECT_EQ(map().partycell.index(), 14);
    EXPECT_EQ(N(g().foodnum), 100);
}

TEST_F(Touch, AnEndSwallowedByAScreenDoesNotHoldUpTheNextTouch) {
    enter(3, 14, {});
    touch(plat::TouchPhase::Began, cellpt(15));
    plat::Container* box = (*sp)["getboxstage"];
    ASSERT_NE(box, nullptr);
    box->visible = true; // the reward box comes up under the finger
    touch(plat::TouchPhase::Ended, cellpt(15));
    box->visible = false;
    EXPECT_EQ(map().partycell.index(), 14);
    // If the beginning on 15 were still remembered, this would look like a drag from 15 to 16 that
    // misses the hero's cell, which is an attack, and the party would not walk.
    tapcell(16, 30); // a walk: the routing judges this touch by its own beginning
    EXPECT_EQ(map().partycell.index(), 16);
}

TEST_F(Touch, ThreeWaysSwapTheLead) {
    enter(3, 14, {});
    // A copy of the order as it was, since the swaps below change the live one. The tap brings
    // order[1] to the lead and leaves order[2] on reserve portrait 1, which the next drag then
    // picks up.
    const auto order = g().partyorder;
    // A tap on reserve portrait 0.
    touch(plat::TouchPhase::Began, portrait(0));
    EXPECT_EQ(in->gp->GPontouch.ontouch2, 0);
    touch(plat::TouchPhase::Ended, portrait(0));
    settle(30);
    EXPECT_EQ(g().partyorder[0], order[1]);
    // Reserve portrait 1 dragged onto a grid cell.
    game.scene().drag(portrait(1), cellpt(3), 3, 30);
    EXPECT_EQ(g().partyorder[0], order[2]);
    // The lead dragged from its cell onto reserve portrait 0.
    const int reserve = g().partyorder[1];
    game.scene().drag(cellpt(14), portrait(0), 3, 30);
    EXPECT_EQ(g().partyorder[0], reserve);
    // None of the three swaps costs food.
    EXPECT_EQ(N(g().foodnum), 100);
}

TEST_F(Touch, TheEmptyPartyPlacesPortraitCannotBeTouched) {
    enter(3, 14, {});
    const int gone = g().partyorder[2];
    // The member is removed from both arrays before the redraw, so the card's place is drawn
    // empty.
    data().allinfo.partyheroes[static_cast<std::size_t>(gone)].reset();
    data().playarr[static_cast<std::size_t>(gone)].reset();
    sysb().sethero(*sp, *im, *in, true);
    const auto order = g().partyorder;
    const plat::Rect b = game.bounds("landbg0");
    // With the member gone there is no card picture to aim at, so the middle of the place is
    // worked out from its stored corner and half the size of a grid cell's picture.
    const plat::Point at{sysb().parr[1].x + b.width / 2, sysb().parr[1].y + b.height / 2};
    touch(plat::TouchPhase::Began, at);
    EXPECT_EQ(in->gp->GPontouch.ontouch2, -1);
    touch(plat::TouchPhase::Ended, at);
    settle(30);
    EXPECT_EQ(g().partyorder, order);
}

TEST_F(Touch, AQuickSlotsIconIsLiftedFollowsTheFingerAndComesBack) {
    enter(3, 14, {});
    data().allinfo.bagslots[0] = ConsumableItem{17, S(2)};
    // The bag was changed directly, so the bar has to be redrawn before its icon can be touched.
    sysb().setfast(*sp, *im, *in);
    // An empty bag cell lifts nothing.
    touch(plat::TouchPhase::Began, centre("fast3"));
    EXPECT_EQ(in->gp->GPontouch.ontouch2, -1);
    EXPECT_FALSE(game.shown("showthing"));
    touch(plat::TouchPhase::Ended, centre("fast3"));

    touch(plat::TouchPhase::Began, centre("fast2"));
    // ontouch2 numbers the portraits 0 and 1 and the quick slots from 2 on, so slot 2, which shows
    // bag cell 0, gives 4.
    EXPECT_EQ(in->gp->GPontouch.ontouch2, 4);
    EXPECT_TRUE(game.shown("showthing"));
    EXPECT_FALSE(game.shown("fastthing2"));
    // The slot's own icon is hidden but keeps its picture, which is what the lifted one must show.
    EXPECT_EQ(game.picture("showthing"), game.picture("fastthing2"));
    const plat::Point to{100, 60}; // above the grid, below nothing
    touch(plat::TouchPhase::Moved, to);
    const plat::Rect drag = game.bounds("showthing");
    EXPECT_NEAR(drag.x + drag.width / 2, to.x, 1);
    EXPECT_NEAR(drag.y + drag.height / 2, to.y, 1);
    // Let go where nothing takes the item: the icon returns to its slot and both potions are still
    // in the bag.
    touch(plat::TouchPhase::Ended, to);
    EXPECT_FALSE(game.shown("showthing"));
    EXPECT_TRUE(game.shown("fastthing2"));
    EXPECT_EQ(in->gp->GPontouch.ontouch2, -1);
    EXPECT_EQ(data().allinfo.bagslots[0], (BagSlot{ConsumableItem{17, S(2)}}));
}

TEST_F(Touch, ASilencedPartysRuneSlotShowsTheRefusal) {
    enter(3, 14, {});
    const int L = g().partyorder[0];
    data().allinfo.partyheroes[static_cast<std::size_t>(L)]->fuwenslot1 = RuneItem{1, S(0), S(10)};
    data().otherinfo.partystate.silenced = true;
    sysb().setfast(*sp, *im, *in);
    touch(plat::TouchPhase::Began, centre("fast0"));
    // The refusal comes as the finger goes down, so the icon is never lifted and stays visible in
    // its slot.
    EXPECT_EQ(in->gp->GPontouch.ontouch2, -1);
    EXPECT_TRUE(showing("rtext065"));
    EXPECT_TRUE(game.shown("fastthing0"));
    touch(plat::TouchPhase::Ended, centre("fast0"));
    // Not silenced: the rune is lifted.
    data().otherinfo.partystate.silenced = false;
    // No redraw is needed after the silence ends, as the flag is read at the touch.
    touch(plat::TouchPhase::Began, centre("fast0"));
    EXPECT_EQ(in->gp->GPontouch.ontouch2, 2);
    touch(plat::TouchPhase::Ended, centre("fast0"));
    EXPECT_TRUE(game.shown("fastthing0"));
}

TEST_F(Touch, TheQuickBarsRefusalsByPlaceAndItem) {
    struct Case {
        const char* what;
        int stage;
        BagSlot item;   // in bag cell 0, quick slot 2
        const char* to; // "self", "slot3", "rune0", "portrait0", "hero", "cell"
        const char* message;
    };
    const BagSlot potion = ConsumableItem{17, S(3)};
    const BagSlot stone = StoneItem{1, S(4)};
    const BagSlot rune = RuneItem{1, S(0), S(10)};
    plat::SeededRandom r(5);
    const BagSlot sword = kvr::BuildEquip(r, 0, 1);
    // The messages follow a pattern: rtext085 for a potion in the town, rtext120 for a rune or
    // sword on a floor, and rtext086 for a stone or for a place that does not take the item.
    const std::vector<Case> cases = {
        {"a potion tapped in the town", 0, potion, "self", "rtext085"},
        {"a sword tapped on a floor", 3, sword, "self", "rtext120"},
        {"a rune tapped on a floor", 3, rune, "self", "rtext120"},
        {"a stone tapped", 3, stone, "self", "rtext086"},
        {"a potion onto a rune slot", 3, potion, "rune0", "rtext086"},
        {"a rune onto a rune slot on a floor", 3, rune, "rune0", "rtext120"},
        {"a stone onto a portrait", 0, stone, "portrait0", "rtext086"},
        {"a sword onto a portrait on a floor", 3, sword, "portrait0", "rtext120"},
        {"a potion onto a portrait in the town", 0, potion, "portrait0", "rtext085"},
        {"a potion onto another cell on a floor", 3, potion, "cell", "rtext086"},
        {"a potion onto the hero in the town", 0, potion, "hero", "rtext085"},
        {"a sword onto another cell in the town", 0, sword, "cell", "rtext086"},
        {"a sword onto the hero on a floor", 3, sword, "hero", "rtext120"},
        {"a stone onto the hero", 3, stone, "hero", "rtext086"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Entering afresh for each row keeps one row's lock, messages or bag from reaching the
        // next.
        enter(c.stage, 14, {});
        data().allinfo.bagslots[0] = c.item;
        sysb().setfast(*sp, *im, *in);
        const std::string to = c.to;
        // Cell 14 is where the party stands, so "hero" aims there, and "cell" falls through to
        // cell 3, away from it.
        const plat::Point end = to == "self"        ? centre("fast2")
                                : to == "slot3"     ? centre("fast3")
                                : to == "rune0"     ? centre("fast0")
                                : to == "portrait0" ? portrait(0)
                                : to == "hero"      ? cellpt(14)
                                                    : cellpt(3);
        const std::size_t before = plays();
        game.scene().drag(centre("fast2"), end, 2, 2);
        EXPECT_TRUE(showing(c.message));
        // A new sound must have been played, or the error sound checked next could be left over
        // from an earlier row.
        EXPECT_GT(plays(), before);
        EXPECT_TRUE(lastplayed("res/sound/error.mp3"));
        EXPECT_EQ(data().allinfo.bagslots[0], c.item);
        EXPECT_TRUE(game.shown("fastthing2"));
        EXPECT_FALSE(deal().moveboolean);
        // Neighbouring rows often expect the same text, so the message gets time to vanish before
        // the next row looks for it.
        game.step(125);
    }
}

TEST_F(Touch, ARuneSlotTappedOnAFloorCastsWithABurstAndIsRefusedInTheTown) {
    enter(0, 14, {});
    const int L = g().partyorder[0];
    data().allinfo.partyheroes[static_cast<std::size_t>(L)]->fuwenslot1 = RuneItem{1, S(0), S(10)};
    sysb().setfast(*sp, *im, *in);
    game.tap("fast0", 2);
    EXPECT_TRUE(showing("rtext085"));
    game.step(125);

    enter(3, 14, {});
    data().allinfo.partyheroes[static_cast<std::size_t>(L)]->fuwenslot1 = RuneItem{1, S(0), S(10)};
    sysb().setfast(*sp, *im, *in);
    const std::size_t before = plays();
    game.tap("fast0", 2);
    EXPECT_GT(in->systexiao->liveParticles(), 0);
    // A refusal plays the error sound, so an unchanged count shows that the tap was accepted. The
    // floor has no monster, and the cast goes ahead all the same.
    EXPECT_EQ(plays(), before); // no refusal
    EXPECT_TRUE(game.shown("fastthing0"));
    // A rune slot dragged onto a portrait cannot go there.
    game.step(60);
    game.scene().drag(centre("fast0"), portrait(0), 2, 2);
    EXPECT_TRUE(showing("rtext086"));
}

} // namespace
} // namespace kvr::test
