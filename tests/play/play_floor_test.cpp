// A floor played headless by touches: walk to the key, open the door, touch
// the exit; with a screenshot of the floor on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "state/floor_gen.h"
#include "tests/play/turn_fixture.h"

namespace kvr::test {
namespace {

class PlayFloor : public TurnWorld {};

TEST_F(PlayFloor, WalkToTheKeyOpenTheDoorAndTouchTheExit) {
    enter(2, 30, {thingAt("block101", 5), thingAt("block130", 33), thingAt("block102", 24), thingAt("block139", 20),
                  thingAt("block131", 31)});
    // The generator's tiles and borders for stage 2.
    plat::SeededRandom r(3);
    const FloorMap built = kvr::BuildMapData(data(), r, 2, 1);
    map().tilenames = built.tilenames;
    map().bordernames = built.bordernames;
    sysb().setmap(*sp, *im, *in, map());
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

    const std::string shot = (std::filesystem::temp_directory_path() / "kvr_turn_floor.png").string();
    ASSERT_TRUE(game.screenshot(shot));
    if (const char* keep = std::getenv("KVR_SHOTS")) std::filesystem::copy_file(shot, std::string(keep) + "/turn_floor.png", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(shot);

    // The open exit, touched from across the floor: no food, no lock left.
    tapcell(5, 30);
    EXPECT_EQ(map().partycell.index(), 33);
    EXPECT_EQ(N(g().foodnum), 94);
    EXPECT_FALSE(deal().moveboolean);
}

} // namespace
} // namespace kvr::test
