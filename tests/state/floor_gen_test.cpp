/*
 * Builds stage, endless and town floors with fixed random sources and compares the tiles, placed
 * objects and monsters with the rules. The fixture supplies a fresh game record and, where a test
 * asks for one, a save file whose monster kinds the floor builder reads and rewrites. Seeded tests
 * check what must hold whatever is drawn. Scripted tests turn each wanted result back into the
 * draw that yields it, so they also fix the order of the draws, and a leftover value fails them.
 * Most checks work on cell indexes, x + 6 * y on a board six cells wide.
 */
#include "state/floor_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "platform/random.h"
#include "platform/services.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

using namespace kvr;

namespace {

// Compares plain indexes and takes no account of row ends, so it is stricter than real adjacency:
// cells 5 and 6 lie at opposite ends of neighbouring rows yet count as touching. A cell also
// touches itself, which makes the check cover duplicates.
bool touches(int a, int b) {
    const int d = std::abs(a - b);
    return d == 0 || d == 1 || d == 5 || d == 6 || d == 7;
}

// Rounds up to an even number, since two neighbouring stages share their monsters: stages 5 and 6
// both give 6. The result g indexes floormob: g is the last floor's boss, and g - 1 and g - 2 are
// the pair that goes with the stage.
int pairOf(int s) { return s % 2 == 0 ? s : s + 1; }
std::string mob(int i) { return std::string(floormob[i]); }

// GoogleTest builds a new fixture object for each test, so a test may change the bestiary,
// progress or save without affecting the next one.
class FloorGen : public ::testing::Test {
protected:
    SysBuildData data;
    // Stays empty until saveWithKinds runs; TearDown takes that as the sign that there is no file
    // to delete.
    std::string path;

    void SetUp() override {
        data.BuildbaseData(0);
        data.allinfo = BuildHero(HeroRoll{});
        // Level entry's form of the bestiary: 43 entries, the first 13 true.
        data.allinfo.globalinfo.mobseen.assign(43, false);
        // Monster kinds begin at entry 10 of the bestiary, so 13 true entries mean that floormob
        // 0, 1 and 2 have been seen.
        std::fill_n(data.allinfo.globalinfo.mobseen.begin(), 13, true);
    }

    // A saved game whose floorkinds are `kinds`.
    void saveWithKinds(const std::vector<std::string>& kinds) {
        // One file per test: ctest may run the tests side by side.
        path = ::testing::TempDir() + "kvr_floor_gen_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
        data.so = std::make_shared<plat::SaveRecord>("Kelvoransysinfo", path);
        // The kinds go into a copy, so data.allinfo keeps its own list and a floor that shows
        // `kinds` can only have taken them from the save.
        GameRecord saved = data.allinfo;
        saved.globalinfo.floorkinds = kinds;
        storePlaydata(*data.so, saved);
    }
    // Reads the list back through data.so, which it dereferences unchecked, so saveWithKinds has
    // to come first.
    std::vector<std::string> savedKinds() const { return readGlobal(data.so->get(kPlaydataKey)[0]).floorkinds; }
    // Runs even after a failed ASSERT in the test body, so the temporary file goes in that case
    // too.
    void TearDown() override {
        if (!path.empty()) std::remove(path.c_str());
    }

    // Keeps the placement order, so index 0 is the floor's leading monster. The entities are
    // copied, which lets callers pass a temporary map straight from buildfight and loop over the
    // result.
    static std::vector<MapEntity> monsters(const FloorMap& m) {
        std::vector<MapEntity> out;
        for (const auto& e : m.entities)
            if (e.ismob()) out.push_back(e);
        return out;
    }

    // Everything that must hold on any floor.
    void checkFloor(const FloorMap& m, int stage, int floor) {
        SCOPED_TRACE("stage " + std::to_string(stage) + " floor " + std::to_string(floor));
        // An ASSERT leaves only this helper and not the test that called it. The size checks come
        // first because the lines below index entities 0 to 5 directly.
        ASSERT_EQ(m.tilenames.size(), 36u);
        const int count = monsterCount(stage, floor);
        const auto mobs = monsters(m);
        ASSERT_EQ(static_cast<int>(mobs.size()), count);
        const std::size_t specials = m.entities.size() - mobs.size();
        // Six objects have a fixed place in the list; the one or two beyond them are extra
        // decorations, matching the goal of 6 to 8 special cells.
        ASSERT_GE(specials, 6u);
        ASSERT_LE(specials, 8u);
        // Order: door, two crates, potion, chest or decoration, food pack, decorations, monsters.
        EXPECT_EQ(m.entities[0].entityname, "block101");
        EXPECT_EQ(m.entities[1].entityname, "block131");
        EXPECT_EQ(m.entities[2].entityname, "block131");
        EXPECT_TRUE(m.entities[3].entityname == "block102" || m.entities[3].entityname == "block103" ||
                    m.entities[3].entityname == "block104");
        // The potion kinds open up by stage: only block102 on stage 1, no block104 up to stage 6,
        // any of the three from stage 7 on. Endless floors have stage -1, so neither condition
        // applies to them.
        if (stage == 1) {
            EXPECT_EQ(m.entities[3].entityname, "block102");
        }
        if (stage >= 2 && stage <= 6) {
            EXPECT_NE(m.entities[3].entityname, "block104");
        }
        // Without a chest the fifth entry is a decoration, whose name is not checked here.
        if (hasChest(stage, floor)) {
            EXPECT_EQ(m.entities[4].entityname, chestName(chesttierOf(stage, floor)));
        }
        EXPECT_EQ(m.entities[5].entityname, "block136");
        // Together these two loops prove that the monsters form one unbroken run at the end of the
        // list.
        for (std::size_t i = 0; i < specials; ++i) EXPECT_FALSE(m.entities[i].ismob());
        for (std::size_t i = specials; i < m.entities.size(); ++i) EXPECT_TRUE(m.entities[i].ismob());
        // Special objects never touch, diagonals included (by cell index).
        for (std::size_t i = 0; i < specials; ++i)
            for (std::size_t j = i + 1; j < specials; ++j)
                EXPECT_FALSE(touches(m.entities[i].entitycell.index(), m.entities[j].entitycell.index()));
        // One entity per cell; no monster beside the door; nothing on the start cell.
        std::set<int> cells;
        // insert reports false in `second` when the cell is already taken, so two entities on one
        // cell fail here.
        for (const auto& e : m.entities) EXPECT_TRUE(cells.insert(e.entitycell.index()).second);
        const int door = m.entities[0].entitycell.index();
        for (const auto& e : mobs) {
            const int c = e.entitycell.index();
            // Only the four straight neighbours are barred; a monster may stand diagonally to the
            // door. By index alone, a door on cell 6 also bars cell 5, the end of the row above.
            EXPECT_TRUE(c != door - 1 && c != door + 1 && c != door - 6 && c != door + 6);
        }
        EXPECT_EQ(cells.count(m.partycell.index()), 0u);
        const auto doorCell = m.entities[0].entitycell;
        EXPECT_EQ(m.partycell.x, doorCell.x);
        // The party starts just below the door, or just above it when the door is in the bottom
        // row. A door on cell 2, at (2, 0), gives the start (2, 1).
        EXPECT_EQ(m.partycell.y, doorCell.y == 5 ? 4 : doorCell.y + 1);
        EXPECT_EQ(m.floorcounter[0], floor);
        // An endless run has no last floor, so its total is stored as 0.
        EXPECT_EQ(m.floorcounter[1], stage == -1 ? 0 : floorsOf(stage));
    }
};

} // namespace

TEST(FloorRules, DrawTileFollowsThePlainThenRareOrder) {
    plat::ScriptedRandom a{0.5, 0.0};
    // The first draw picks a plain tile and the second decides whether a rare one replaces it.
    // round(0.0 * 5) is 0, not 1, so the plain tile stays and no third value is used.
    EXPECT_EQ(drawTile(a, 0), "map002"); // set A plain, the middle tile
    EXPECT_EQ(a.remaining(), 0u);
    plat::ScriptedRandom b{0.0, 0.2, 0.99};
    EXPECT_EQ(drawTile(b, 0), "map008"); // 1 in 5: round(0.2 * 5) == 1
    plat::ScriptedRandom c{0.9, 0.0};
    EXPECT_EQ(drawTile(c, 1), "map132");
    // round(0.25 * 5) is round(1.25) = 1, which hits the rare case, and the third draw then picks
    // among the rare tiles.
    plat::ScriptedRandom d{0.0, 0.25, 0.5};
    EXPECT_EQ(drawTile(d, 2), "map015");
}

TEST(FloorRules, SpecialCellsDrawAGoalAfterEveryCandidate) {
    // Candidate, then goal, in turn. Each value picks a cell exactly: index / (count - 1).
    plat::ScriptedRandom r;
    std::vector<int> candidates(36);
    for (int i = 0; i < 36; ++i) candidates[i] = i;
    // Turns a wanted cell into the draw that selects it and drops the cell from the list, whether
    // it will be accepted or refused, just as the generator does. Once 0, 1 and 2 are gone, cell 4
    // is at position 1 of 33, so the draw is 1 / 32. At least two candidates must be left, or the
    // divisor is 0.
    auto pick = [&](int cell, double goal) {
        const auto it = std::find(candidates.begin(), candidates.end(), cell);
        const double idx = static_cast<double>(it - candidates.begin());
        r.push(idx / static_cast<double>(candidates.size() - 1));
        candidates.erase(it);
        r.push(goal);
    };
    pick(0, 0.99); // goal 8
    // The goal of 6 drawn here does not last: only one cell is accepted so far, and the next
    // candidate brings a new goal. The search ends when the accepted count reaches the latest
    // goal.
    pick(1, 0.0);  // touches 0: refused; goal 6
    pick(2, 0.99);
    pick(4, 0.4); // goal 7
    pick(12, 0.99);
    pick(14, 0.99);
    pick(16, 0.0); // sixth accepted, goal 6: stop
    EXPECT_EQ(drawSpecialCells(r), (std::vector<int>{0, 2, 4, 12, 14, 16}));
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(FloorRules, StageCountsAndChests) {
    // Stage 1 has three floors, and its last one holds one monster more than its first. Later
    // stages start higher: 3 on stage 5 and 4 on stage 7.
    EXPECT_EQ(monsterCount(1, 1), 2);
    EXPECT_EQ(monsterCount(1, 3), 3);
    EXPECT_EQ(monsterCount(5, 1), 3);
    EXPECT_EQ(monsterCount(6, 13), 4);
    EXPECT_EQ(monsterCount(7, 1), 4);
    EXPECT_EQ(monsterCount(32, 52), 5);
    EXPECT_EQ(monsterCount(-1, 7), 4);
    EXPECT_TRUE(hasChest(1, 3));
    EXPECT_FALSE(hasChest(1, 2));
    EXPECT_TRUE(hasChest(-1, 30));
    EXPECT_FALSE(hasChest(-1, 31));
    // On endless floors the chest tier depends on the floor number, as the stage stays -1.
    EXPECT_EQ(chesttierOf(-1, 100), 3);
    EXPECT_EQ(chesttierOf(-1, 250), 4);
    EXPECT_EQ(chestName(chesttierOf(20, 34)), "block115");
    EXPECT_EQ(chestName(0), "block107");
}

TEST_F(FloorGen, InvariantsOverManySeeds) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        plat::SeededRandom rnd(seed);
        for (int stage = 1; stage <= 32; ++stage) {
            const int g = pairOf(stage);
            for (int floor : {1, 2, floorsOf(stage)}) {
                const auto m = BuildMapData(data, rnd, stage, floor);
                checkFloor(m, stage, floor);
                const auto mobs = monsters(m);
                const bool last = floor == floorsOf(stage);
                std::set<std::string> pool;
                // The pool normally ends just below the stage's own three kinds: stage 5 has g = 6
                // and draws from floormob 0 to 3. For stages 1 and 2, g - 3 would be -1 and leave
                // it empty, so floormob 0 and 1 are used.
                const int top = stage <= 2 ? 1 : g - 3;
                for (int i = 0; i <= top; ++i) pool.insert(mob(i));
                if (last) {
                    EXPECT_EQ(mobs[0].entityname, mob(g));
                    EXPECT_EQ(mobs[0].mobrank, 2);
                    EXPECT_EQ(mobs[1].entityname, mob(g - 1));
                    EXPECT_EQ(mobs[2].entityname, mob(g - 2));
                } else {
                    // Either of the pair may come first, as that is drawn, so they are compared as
                    // a set. Whichever is first has rank 1.
                    const std::set<std::string> pair = {mobs[0].entityname, mobs[1].entityname};
                    EXPECT_EQ(pair, (std::set<std::string>{mob(g - 1), mob(g - 2)}));
                    EXPECT_EQ(mobs[0].mobrank, 1);
                }
                std::set<std::string> drawn;
                // Skips the fixed monsters: boss and pair on the last floor, only the pair
                // elsewhere.
                for (std::size_t k = last ? 3 : 2; k < mobs.size(); ++k) {
                    EXPECT_EQ(mobs[k].mobrank, 0);
                    EXPECT_TRUE(pool.count(mobs[k].entityname)) << mobs[k].entityname;
                    EXPECT_TRUE(drawn.insert(mobs[k].entityname).second); // no pool kind twice
                }
                const auto& theme = floorthemes[themeOf(stage)];
                for (int i = 0; i < 4; ++i) EXPECT_EQ(m.bordernames[i], theme.borders[i]);
            }
        }
        // Visits floors 1, 8, 15 and so on up to 120.
        for (int floor = 1; floor <= 120; floor += 7) checkFloor(BuildMapData(data, rnd, -1, floor), -1, floor);
    }
}

TEST_F(FloorGen, StageOneLastFloor) {
    plat::SeededRandom rnd(11);
    const auto m = buildfight(data, rnd, 1, 3);
    const auto mobs = monsters(m);
    ASSERT_EQ(mobs.size(), 3u);
    EXPECT_EQ(mobs[0].entityname, "mob006");
    EXPECT_EQ(mobs[0].mobrank, 2);
    EXPECT_EQ(mobs[1].entityname, "mob004");
    EXPECT_EQ(mobs[2].entityname, "mob008");
    EXPECT_EQ(m.entities[4].entityname, "block107");
    EXPECT_EQ(m.bordernames[0], "map100");
    // Comparing the names as strings gives numeric order because they all have three digits.
    for (const auto& t : m.tilenames) EXPECT_TRUE(t >= "map001" && t <= "map008") << t;
}

TEST_F(FloorGen, StageFiveFirstFloor) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        plat::SeededRandom rnd(seed);
        const auto mobs = monsters(buildfight(data, rnd, 5, 1));
        ASSERT_EQ(mobs.size(), 3u);
        EXPECT_EQ((std::set<std::string>{mobs[0].entityname, mobs[1].entityname}),
                  (std::set<std::string>{"mob002", "mob023"}));
        EXPECT_TRUE((std::set<std::string>{"mob008", "mob004", "mob006", "mob010"}).count(mobs[2].entityname));
    }
}

TEST_F(FloorGen, EndlessHundredthFloor) {
    plat::SeededRandom rnd(5);
    const auto m = buildfight(data, rnd, -1, 100);
    const auto mobs = monsters(m);
    ASSERT_EQ(mobs.size(), 4u);
    EXPECT_EQ(mobs[0].entityname, "mob011");
    EXPECT_EQ(mobs[0].mobrank, 2);
    EXPECT_EQ(m.entities[4].entityname, "block113");
    // The boss comes from a fixed place and not from the pool, so no ordinary monster may share
    // its kind.
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_NE(mobs[k].entityname, "mob011");
        EXPECT_EQ(mobs[k].mobrank, 0);
    }
}

TEST_F(FloorGen, EndlessPoolIsTheSeenKindsWithoutTheLast) {
    auto& seen = data.allinfo.globalinfo.mobseen;
    seen.assign(43, false);
    // The offset of 10 turns a floormob index into its bestiary entry; entry 42, the list's last,
    // belongs to floormob 32.
    seen[10 + 4] = seen[10 + 7] = seen[10 + 9] = seen[10 + 20] = seen[10 + 32] = true;
    // What is left out is the last kind of the table, not the last one seen: a bestiary holding
    // only floormob 3 still yields that kind in the next test.
    EXPECT_EQ(endlessPool(data.allinfo), (std::vector<std::string>{mob(4), mob(7), mob(9), mob(20)}));
    plat::SeededRandom rnd(3);
    const auto mobs = monsters(buildfight(data, rnd, -1, 7));
    std::set<std::string> kinds;
    for (const auto& e : mobs) kinds.insert(e.entityname);
    // Four monsters drawn from four kinds without repeats must use each kind once, whatever the
    // seed.
    EXPECT_EQ(kinds, (std::set<std::string>{mob(4), mob(7), mob(9), mob(20)}));
    EXPECT_EQ(mobs[0].mobrank, 1);
    EXPECT_EQ(monsters(buildfight(data, rnd, -1, 20))[0].mobrank, 2);
}

TEST_F(FloorGen, EndlessFloorWithATooSmallOrEmptyPoolStillFills) {
    auto& seen = data.allinfo.globalinfo.mobseen;
    seen.assign(43, false);
    seen[10 + 3] = true; // a single kind: the pool refills from itself
    plat::SeededRandom rnd(9);
    for (const auto& e : monsters(buildfight(data, rnd, -1, 3))) EXPECT_EQ(e.entityname, mob(3));
    seen.assign(43, false); // nothing seen at all: the first stage's kinds stand in
    for (const auto& e : monsters(buildfight(data, rnd, -1, 4)))
        EXPECT_TRUE(e.entityname == mob(0) || e.entityname == mob(1));
}

TEST_F(FloorGen, ContinuedStageFloorTakesTheSavedKindsByIndex) {
    saveWithKinds({"mob004", "mob008"});
    plat::SeededRandom rnd(21);
    const auto mobs = monsters(buildfight(data, rnd, 1, 1));
    ASSERT_EQ(mobs.size(), 2u);
    // A fresh draw could also put mob008 first. Getting mob004 as the elite shows that saved name
    // k becomes monster k.
    EXPECT_EQ(mobs[0].entityname, "mob004");
    EXPECT_EQ(mobs[0].mobrank, 1);
    EXPECT_EQ(mobs[1].entityname, "mob008");
    EXPECT_EQ(mobs[1].mobrank, 0);
    // The save now lists the kinds just placed, in placement order.
    EXPECT_EQ(savedKinds(), (std::vector<std::string>{"mob004", "mob008"}));
}

TEST_F(FloorGen, PartialOrUnknownSavedKindsAreDrawnAfresh) {
    // Stage 5 floor 1 needs exactly three known names. The lists are too short, one too long, one
    // with an unknown name, and one of the right length with empty names. Each is dropped whole,
    // with no usable name kept at its index.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"mob002"}, {"mob002", "mob023", "mob008", "mob004"}, {"mob002", "mob999", "mob004"}, {"", "", ""}}) {
        saveWithKinds(bad);
        plat::SeededRandom rnd(4);
        const auto mobs = monsters(buildfight(data, rnd, 5, 1));
        ASSERT_EQ(mobs.size(), 3u);
        EXPECT_EQ((std::set<std::string>{mobs[0].entityname, mobs[1].entityname}),
                  (std::set<std::string>{"mob002", "mob023"}));
        std::vector<std::string> placed;
        placed.reserve(mobs.size());
        for (const auto& e : mobs) placed.push_back(e.entityname);
        // The rejected list must also be replaced in the save, so that the next build of this
        // floor finds the monsters now standing on it.
        EXPECT_EQ(savedKinds(), placed);
    }
}

TEST_F(FloorGen, ContinuedEndlessFloorRebuildsTheSameMonsters) {
    plat::SeededRandom first(8);
    // An empty list makes the first build draw its own kinds, which it then stores for the second.
    saveWithKinds({});
    const auto made = monsters(buildfight(data, first, -1, 57));
    std::vector<std::string> kinds;
    kinds.reserve(made.size());
    for (const auto& e : made) kinds.push_back(e.entityname);
    ASSERT_EQ(savedKinds(), kinds);
    // The app stops; the floor is built again from the save with other draws.
    plat::SeededRandom again(99);
    // The different seed matters: with the same one, equal monsters would prove nothing about the
    // save.
    const auto rebuilt = monsters(buildfight(data, again, -1, 57));
    ASSERT_EQ(rebuilt.size(), made.size());
    for (std::size_t k = 0; k < made.size(); ++k) {
        EXPECT_EQ(rebuilt[k].entityname, made[k].entityname);
        EXPECT_EQ(rebuilt[k].mobrank, made[k].mobrank);
    }
    EXPECT_EQ(savedKinds(), kinds);
}

TEST_F(FloorGen, TownAtEachProgressThreshold) {
    // Each row lists the objects that join the town at that progress and stay from then on.
    const std::vector<std::pair<int, std::vector<std::string>>> newAt = {
        {1, {"block100", "block132"}},
        {3, {"block141", "block121", "block124"}},
        {5, {"block108"}},
        {7, {"block123"}},
        {9, {"block122", "block120"}},
        {11, {"block129"}},
        {13, {"block143"}},
        {15, {"block126"}},
    };
    for (int p = 1; p <= 32; ++p) {
        SCOPED_TRACE(p);
        data.allinfo.globalinfo.progress = SysFigure::NumEncrypt(p);
        plat::SeededRandom rnd(p);
        const auto m = BuildMapData(data, rnd, 0, 1);
        EXPECT_EQ(m.partycell, (CellPos{2, 1}));
        EXPECT_EQ(m.floorcounter, (std::array<int, 2>{1, 1}));
        EXPECT_EQ(m.bordernames, (std::array<std::string, 4>{"map104", "map105", "map106", "map107"}));
        for (const auto& t : m.tilenames) EXPECT_TRUE(t >= "map010" && t <= "map017") << t;
        ASSERT_GE(m.entities.size(), 6u);
        EXPECT_EQ(m.entities[0].entityname, "block125");
        EXPECT_EQ(m.entities[2].entitycell, (CellPos{3, 2}));
        std::vector<std::string> expected, marked;
        for (const auto& [threshold, names] : newAt)
            if (p >= threshold)
                for (const auto& n : names) {
                    expected.push_back(n);
                    // Only objects that arrive at exactly this progress are marked as new. At 5
                    // block108 is marked; at 6 it is still there but unmarked, and past 15 nothing
                    // is.
                    if (p == threshold) marked.push_back(n);
                }
        std::vector<std::string> got, gotMarked;
        // The first six entries are in the town at any progress, so the comparison starts after
        // them.
        for (std::size_t i = 6; i < m.entities.size(); ++i) {
            got.push_back(m.entities[i].entityname);
            // thingextra is a variant, and std::get throws if it holds another type, so the type
            // is tested first.
            if (std::holds_alternative<bool>(m.entities[i].thingextra) && std::get<bool>(m.entities[i].thingextra))
                gotMarked.push_back(m.entities[i].entityname);
            EXPECT_NE(m.entities[i].entitycell, (CellPos{2, 1}));
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(gotMarked, marked);
    }
}

TEST_F(FloorGen, StageFloorDrawOrderFullyScripted) {
    plat::ScriptedRandom r;
    for (int i = 0; i < 36; ++i) r.push({0.0, 0.0}); // every tile plain "map001"
    // Special cells 0, 2, 4, 12, 14, 16 (candidate, then goal, in turn).
    std::vector<int> candidates(36);
    for (int i = 0; i < 36; ++i) candidates[i] = i;
    // Cell 1 uses up its two draws although it is refused for touching cell 0; leaving it out
    // would shift every later value.
    for (auto [cell, goal] : std::vector<std::pair<int, double>>{
             {0, 0.99}, {1, 0.99}, {2, 0.99}, {4, 0.99}, {12, 0.99}, {14, 0.99}, {16, 0.0}}) {
        const auto it = std::find(candidates.begin(), candidates.end(), cell);
        r.push(static_cast<double>(it - candidates.begin()) / static_cast<double>(candidates.size() - 1));
        candidates.erase(it);
        r.push(goal);
    }
    // round(0.2 * 5) = 1 picks cell 2 from 0, 2, 4, 12, 14, 16. Each pick removes its cell, so the
    // crates and potion choose from shorter lists. Cells 12 and 14 remain and go to the decoration
    // and the food pack in that order, without a draw.
    r.push(0.2);  // door: entry 1 of the six, cell 2
    r.push(0.0);  // crate: cell 0
    r.push(0.0);  // crate: cell 4
    r.push(0.99); // potion: entry 2 of three, cell 16 (stage 1 draws no kind)
    // Monster cells: beside the door (3), on a crate (0), then 35 and 20.
    r.push({3.0 / 35, 0.0, 0.999, 20.0 / 35});
    // round(0.7 * 1) = 1 selects the second of the pair. The other one follows without a draw, so
    // this is the last value of the script.
    r.push(0.7); // monster 0: the second of the pair, floormob 0, as the elite
    const auto m = buildfight(data, r, 1, 1);
    EXPECT_EQ(r.remaining(), 0u);

    const std::vector<std::pair<std::string, int>> expected = {
        {"block101", 2},  {"block131", 0},  {"block131", 4}, {"block102", 16},
        {"block140", 12}, {"block136", 14}, {"mob008", 35},  {"mob004", 20},
    };
    ASSERT_EQ(m.entities.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m.entities[i].entityname, expected[i].first) << i;
        EXPECT_EQ(m.entities[i].entitycell.index(), expected[i].second) << i;
    }
    EXPECT_EQ(m.entities[6].mobrank, 1);
    EXPECT_EQ(m.entities[7].mobrank, 0);
    EXPECT_EQ(m.partycell, (CellPos{2, 1}));
    for (const auto& t : m.tilenames) EXPECT_EQ(t, "map001");
    EXPECT_EQ(m.floorcounter, (std::array<int, 2>{1, 3}));
}

TEST_F(FloorGen, EndlessFloorDrawOrderFullyScripted) {
    auto& seen = data.allinfo.globalinfo.mobseen;
    seen.assign(43, false);
    std::fill_n(seen.begin(), 21, true); // pool: floormob 0 to 10
    // An endless floor draws its theme before any tile; a stage floor has no such draw.
    plat::ScriptedRandom r{0.99};        // theme round(0.99 * 14) = 14: set B
    for (int i = 0; i < 36; ++i) r.push({0.0, 0.0});
    std::vector<int> candidates(36);
    for (int i = 0; i < 36; ++i) candidates[i] = i;
    for (auto [cell, goal] :
         std::vector<std::pair<int, double>>{{0, 0.99}, {2, 0.99}, {4, 0.99}, {12, 0.99}, {14, 0.99}, {16, 0.0}}) {
        const auto it = std::find(candidates.begin(), candidates.end(), cell);
        r.push(static_cast<double>(it - candidates.begin()) / static_cast<double>(candidates.size() - 1));
        candidates.erase(it);
        r.push(goal);
    }
    // Taking the first remaining cell each time leaves 14 for the chest and 16 for the food pack,
    // neither of which needs a draw.
    r.push({0.0, 0.0, 0.0, 0.0}); // door 0, crates 2 and 4, potion 12
    r.push(0.0);                  // potion kind: "block103"
    r.push({5.0 / 35, 30.0 / 35, 25.0 / 35, 33.0 / 35});
    // Pool draws: the boss's draw is spent, then floormob 1, 10 and 2.
    r.push({0.0, 0.0, 0.999, 0.0});
    const auto m = buildfight(data, r, -1, 100);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(m.bordernames[0], "map138");
    for (const auto& t : m.tilenames) EXPECT_EQ(t, "map130");
    EXPECT_EQ(m.floorcounter, (std::array<int, 2>{100, 0}));
    const std::vector<std::pair<std::string, int>> expected = {
        {"block101", 0},  {"block131", 2}, {"block131", 4}, {"block103", 12}, {"block113", 14},
        {"block136", 16}, {"mob011", 5},   {mob(1), 30},    {mob(10), 25},    {mob(2), 33},
    };
    ASSERT_EQ(m.entities.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m.entities[i].entityname, expected[i].first) << i;
        EXPECT_EQ(m.entities[i].entitycell.index(), expected[i].second) << i;
    }
    EXPECT_EQ(m.entities[6].mobrank, 2);
    EXPECT_EQ(m.partycell, (CellPos{0, 1}));
}
