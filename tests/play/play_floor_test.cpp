// A floor played headless by touches: walk to the key, open the door, touch
// the exit; with a screenshot of the floor on the way.
#include <gtest/gtest.h>

#include "tests/play/turn_fixture.h"

namespace kvr::test {
namespace {

class PlayFloor : public TurnWorld {};

TEST_F(PlayFloor, WalkToTheKeyOpenTheDoorAndTouchTheExit) {
    enter(2, 30,
          {thingAt("block101", 5), thingAt("block130", 33), thingAt("block102", 24), thingAt("block139", 20),
           thingAt("block131", 31)});
    game.step(2);

    // A step up onto the potion, a bump against the crate, a drag to the key.
    tapcell(24, 40);
    EXPECT_EQ(map().partycell.index(), 24);
    EXPECT_TRUE(map().entities[2].empty());
    dragcells(24, 30, 40);
    tapcell(31, 60); // the crate breaks open where it lies
    EXPECT_EQ(map().partycell.index(), 30);
    EXPECT_NE(map().entities[4].entityname, "");
    dragcells(30, 33, 40);
    EXPECT_EQ(map().partycell.index(), 33);
    EXPECT_EQ(map().entities[0].entityname, "block100");
    EXPECT_EQ(game.picture("landthing0"), "block100");
    EXPECT_EQ(N(g().foodnum), 100 - 1 - 1 - 1 - 3);

    shoot(game, "turn_floor_key.png");

    // The open exit, touched from across the floor: no food, no lock left.
    tapcell(5, 40);
    EXPECT_EQ(map().partycell.index(), 33);
    EXPECT_EQ(N(g().foodnum), 94);
    ASSERT_TRUE(game.shown("doorstage"));
    EXPECT_TRUE(deal().moveboolean);
    shoot(game, "turn_floor_stairs.png");
    // Down the stairs: the next floor of the stage.
    ASSERT_TRUE(game.tap("dooryes", 1));
    ASSERT_TRUE(entryDone(game));
    EXPECT_EQ(N(g().curfloor), 2);
    EXPECT_EQ(N(g().curstage), 2);
    EXPECT_FALSE(game.shown("doorstage"));
    EXPECT_FALSE(deal().moveboolean);
    shoot(game, "turn_floor_next.png");
}

} // namespace
} // namespace kvr::test
