// Kill handling: the count, hor by stage, endless floor and rank, drops by
// their odds, the floor-cleared notice and the drop's picture.
#include "tests/play/fight_fixture.h"

#include "state/tables.h"

namespace kvr::test {
namespace {

// Drives the kill handling through mobdatachange, or through the monsters' own turn, and checks
// the state it leaves. The shared kill() puts one monster to 0 HP and runs the handling with a
// prepared list of random draws, so a test decides beforehand how each roll falls. Results are
// read from the run's totals, from the map entity that held the monster and from the pictures on
// screen. The table tests call reset() and stage() before each kill, since both the reward and the
// drop depend on where the party stands.
class Kill : public Fight {
protected:
    // A monster of the rank on cell (2, 1) put to 0 HP and handed to the kill handling.
    void kill(int rank, const std::vector<double>& draws, int index = 0) {
        // The floor is built when none is there yet, so a test can lay out its own monsters first.
        // The rank counts just for that built floor; on an existing one the entity keeps the rank
        // it has.
        if (data->mapinfo.entities.empty()) {
            data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 10, 5, 0, 0, rank)});
            place();
        }
        mob(index).mobstats.mobhp = S(0);
        scripted(draws, [&] { atk().mobdatachange(*sparr, *img, *info, 0, index); });
    }
    long long hor() const { return V(data->allinfo.globalinfo.hornum); }
};

TEST_F(Kill, HorByStageFloorEndlessFloorAndBoss) {
    struct Case {
        int stage, floor, rank;
        long long hor;
        // clang-format off
    } cases[] = {
        {4, 7, 2, 8},    // (int(7 / 5) + 3) x 2
        {4, 4, 0, 3},    // the floor within the stage counts, not the stage
        {20, 10, 1, 5},  // an elite pays as a normal monster
        {-1, 45, 0, 3},  // int(45 / 20) + 1
        {-1, 19, 2, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: stage 4, floor 7, rank 2 reads
        // 4072.
        SCOPED_TRACE(c.stage * 1000 + c.floor * 10 + c.rank);
        reset();
        stage(c.stage, c.floor);
        // Read after reset() and stage(), so the check below measures this kill's step of one
        // whatever count they leave.
        const int kills = data->allinfo.globalinfo.killnum;
        // A normal monster rolls for a drop and gets a failing draw; the elite and the bosses roll
        // nothing here, so their list is empty.
        kill(c.rank, c.rank == 0 ? std::vector<double>{kFail} : std::vector<double>{});
        EXPECT_EQ(hor(), c.hor);
        EXPECT_EQ(data->allinfo.globalinfo.killnum, kills + 1);
    }
}

TEST_F(Kill, LargeHorPresetsTheCounterThirtyBelow) {
    stage(-1, 600); // (30 + 1) x 2 = 62 for a boss
    data->allinfo.globalinfo.hornum = S(100);
    // The shown counter starts level with the stored total, so the 132 below (162 - 30) has to
    // come from the kill.
    info->gp->nowhor = 100;
    kill(2, {});
    EXPECT_EQ(hor(), 162);
    EXPECT_EQ(info->gp->nowhor, 132);
}

TEST_F(Kill, DropsFollowTheOddsInTheOrderOfTheirDraws) {
    struct Case {
        const char* name;
        int stage, floor, rank;
        // Consumed in order: the drop chance, gold or crate, from stage 9 on stone or consumable,
        // then the grade or the kind. Stage 8 and the endless floors go from the crate straight to
        // the kind, and the stage 9 stone is grade 0 without a further draw.
        std::vector<double> draws;
        std::string left; // entity name; "" emptied
        // Expected content of the drop, told apart by type: a consumable's kind, a stone, or a
        // picture name. With monostate the content goes unchecked.
        std::variant<int, StoneHead, std::string, std::monostate> extra;
    };
    // roundDraw(k, n) stands for outcome k out of 0 to n. Here 0 turns the drop into gold and 1
    // into a crate, which then needs more draws.
    const double gold = roundDraw(0, 1), crate = roundDraw(1, 1);
    // clang-format off
    const std::vector<Case> cases = {
        {"elite: the key, also endless", -1, 30, 1, {}, "block130", std::monostate{}},
        {"boss: the key", 5, 3, 2, {}, "block130", std::monostate{}},
        {"endless: 10 passes", -1, 3, 0, {percentDraw(10), gold}, "block105", std::string("block137")},
        {"endless: 11 fails", -1, 3, 0, {percentDraw(11)}, "", std::monostate{}},
        {"endless floor 45: tier 2, first kind", -1, 45, 0, {kPass, crate, roundDraw(0, 18)}, "block131",
         kvr::getthingarr[2][0]},
        {"endless floor 90: tier 3 at most, last kind", -1, 90, 0, {kPass, crate, roundDraw(21, 21)}, "block131",
         kvr::getthingarr[3][21]},
        {"stage 1: 22 passes", 1, 1, 0, {percentDraw(22), gold}, "block105", std::string("block137")},
        {"stage 1: 23 fails", 1, 1, 0, {percentDraw(23)}, "", std::monostate{}},
        {"stage 8: never a stone", 8, 1, 0, {kPass, crate, roundDraw(12, 12)}, "block131", kvr::getthingarr[1][12]},
        {"stage 9: a grade 0 stone", 9, 1, 0, {kPass, crate, roundDraw(0, 4)}, "block131", StoneHead{0}},
        {"stage 9: else a consumable", 9, 1, 0, {kPass, crate, roundDraw(1, 4), roundDraw(3, 12)}, "block131",
         kvr::getthingarr[1][3]},
        {"stage 12: grade 1 on a 1", 12, 1, 0, {kPass, crate, 0, roundDraw(1, 2)}, "block131", StoneHead{1}},
        {"stage 12: grade 0 on a 2", 12, 1, 0, {kPass, crate, 0, roundDraw(2, 2)}, "block131", StoneHead{0}},
        {"stage 17: grade 2 on a 0", 17, 1, 0, {kPass, crate, 0, roundDraw(0, 6)}, "block131", StoneHead{2}},
        {"stage 17: grade 1 on a 2", 17, 1, 0, {kPass, crate, 0, roundDraw(2, 6)}, "block131", StoneHead{1}},
        {"stage 17: grade 0 on a 3", 17, 1, 0, {kPass, crate, 0, roundDraw(3, 6)}, "block131", StoneHead{0}},
        {"stage 32: grade 3 on a 0", 32, 1, 0, {kPass, crate, 0, roundDraw(0, 15)}, "block131", StoneHead{3}},
        {"stage 32: grade 2 on a 2", 32, 1, 0, {kPass, crate, 0, roundDraw(2, 15)}, "block131", StoneHead{2}},
        {"stage 32: grade 1 on a 6", 32, 1, 0, {kPass, crate, 0, roundDraw(6, 15)}, "block131", StoneHead{1}},
        {"stage 32: grade 0 on a 7", 32, 1, 0, {kPass, crate, 0, roundDraw(7, 15)}, "block131", StoneHead{0}},
        {"stage 32: consumables of tier 3", 32, 1, 0, {kPass, crate, roundDraw(1, 4), roundDraw(0, 21)}, "block131",
         kvr::getthingarr[3][0]},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        stage(c.stage, c.floor);
        kill(c.rank, c.draws);
        const MapEntity& e = mob(0);
        EXPECT_EQ(e.entityname, c.left);
        // A drop stays on the monster's cell, while an emptied entity falls back to the default
        // cell.
        EXPECT_EQ(e.entitycell, c.left.empty() ? CellPos{} : (CellPos{2, 1}));
        // The held type is asserted before std::get, so a drop of the wrong type fails its case
        // with a message instead of throwing. For stones just the grade is compared.
        if (auto kind = std::get_if<int>(&c.extra)) {
            ASSERT_TRUE(std::holds_alternative<int>(e.thingextra));
            EXPECT_EQ(std::get<int>(e.thingextra), *kind);
        } else if (auto stone = std::get_if<StoneHead>(&c.extra)) {
            ASSERT_TRUE(std::holds_alternative<StoneHead>(e.thingextra));
            EXPECT_EQ(std::get<StoneHead>(e.thingextra).stonegrade, stone->stonegrade);
        } else if (auto pic = std::get_if<std::string>(&c.extra)) {
            ASSERT_TRUE(std::holds_alternative<std::string>(e.thingextra));
            EXPECT_EQ(std::get<std::string>(e.thingextra), *pic);
        }
    }
}

TEST_F(Kill, AKillIsHandledOnce) {
    // The elite leaves block130 in the same entity slot, and the second call then finds that
    // instead of a monster.
    kill(1, {});
    const long long paid = hor();
    const int kills = data->allinfo.globalinfo.killnum;
    kill(0, {}); // the key is no monster: no second reward, no second drop
    EXPECT_EQ(hor(), paid);
    EXPECT_EQ(data->allinfo.globalinfo.killnum, kills);
    EXPECT_EQ(mob(0).entityname, "block130");
}

TEST_F(Kill, SurvivorGetsItsNumbersRedrawn) {
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, 30, 5, 4)});
    place();
    // The stats change after place() has drawn 30, 5 and 4, so the labels can match below only if
    // the handling redraws them.
    mob(0).mobstats.mobhp = S(17);
    mob(0).mobstats.mobatk = S(8);
    mob(0).mobstats.mobdef = S(1);
    // The HP passed in equals the stored 17, as kill() passes 0 along with 0 HP. Being above 0, it
    // must leave the monster standing.
    scripted({}, [&] { atk().mobdatachange(*sparr, *img, *info, 17, 0); });
    // Rebuilds the number from the label's glyphs, taking the digit from the fifth character of
    // each texture name. Hidden glyphs are skipped, so spare digits do not count, and a missing
    // label gives an empty string that fails the comparison.
    auto shown = [&](const std::string& name) {
        auto label = img->get<NumberLabel>(name);
        std::string out;
        if (label)
            for (const auto& g : label->glyphs)
                if (g->visible) out += g->textureName().substr(4, 1);
        return out;
    };
    EXPECT_EQ(shown("mob0hp"), "17");
    EXPECT_EQ(shown("mob0atk"), "8");
    EXPECT_EQ(shown("mob0def"), "1");
    EXPECT_EQ(mob(0).entityname, "mob001");
}

TEST_F(Kill, LastMonsterKilledByPoisonAnnouncesTheClearedFloor) {
    for (bool another : {true, false}) {
        SCOPED_TRACE(another);
        reset();
        std::vector<MapEntity> e = {monster("mob001", {0, 0}, 2)};
        // The second monster has 10 HP and no poison, so it outlives the turn and must hold the
        // notice back.
        if (another) e.push_back(monster("mob002", {5, 5}, 10));
        data->mapinfo = floorAt({2, 2}, e);
        mob(0).mobstatus.mobpoisoned = 3;
        mob(0).mobstatus.mobrooted = 1;
        if (another) mob(1).mobstatus.mobrooted = 1;
        place();
        // Here the death comes from the monsters' turn: 3 poison against 2 HP. The failing draw
        // denies a drop, which is why the entity ends up empty.
        scripted({kFail}, [&] { mobs().deal(*sparr, *img, *info); });
        EXPECT_EQ(mob(0).entityname, "");
        step();
        EXPECT_EQ(showsPicture("stage", "rtext158"), !another);
    }
}

TEST_F(Kill, DropPictureComesAfterThreeTenthsUnlessTakenMeanwhile) {
    data->mapinfo =
        floorAt({2, 2}, {monster("mob001", {2, 1}, 10, 5, 0, 0, 1), monster("mob002", {3, 2}, 10, 5, 0, 0, 1)});
    place();
    kill(1, {}, 0);
    kill(1, {}, 1);
    // The entity is already a key in the data, but the monster's picture stays up until the delay
    // has run.
    EXPECT_TRUE(game.shown("mobstage0"));
    mob(1).clear(); // the player walked onto the second key at once
    // The steps below take their random numbers from this source.
    info->random = seeded;
    // 17 steps fall short of the delay and the two after them pass it, so the test brackets the
    // moment without fixing the exact frame.
    step(17);
    EXPECT_FALSE(img->has("landthing0"));
    step(2);
    EXPECT_FALSE(game.shown("mobstage0"));
    ASSERT_TRUE(img->has("landthing0"));
    EXPECT_EQ(game.picture("landthing0"), "block130");
    // The second entity was emptied during the wait, so the delayed drawing must look at the
    // entity again and put up no picture for it.
    EXPECT_FALSE(img->has("landthing1"));
    EXPECT_TRUE(showsPicture("Thingstage", "image078"));
}

} // namespace
} // namespace kvr::test
