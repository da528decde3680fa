/*
 * Checks how a monster's numbers follow from stage, floor, kind and rank, and what building one
 * leaves behind in the game state. The formula tests call mobstatvalues directly and touch no
 * files. The SavedGame tests run buildmobdata against a save record in a temporary folder and read
 * it back, because two copies of the state are involved: the working allinfo and the saved one.
 * Both get a mobseen mark for a kind met for the first time, but floorkinds grows only in the
 * saved copy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/services.h"
#include "state/monsters.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_figure.h"

namespace {

std::int32_t N(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// guan and ceng are stage and floor; with ceng -1, guan is the endless floor instead. In the
// result of mobstatvalues the order differs from the one here: blockrate is at index 3 and resist
// at index 5.
struct Expect {
    const char* what;
    int guan, ceng;
    const char* kind;
    int rank;
    int hp, atk, def, resist, blockrate;
};

// A save record in a fresh folder, holding a new game.
struct SavedGame : testing::Test {
    std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("kvr_monsters_test_" + std::to_string(::getpid()));
    std::unique_ptr<plat::SaveStore> store;
    std::shared_ptr<plat::SaveRecord> so;
    GameRecord allinfo;

    // A game is stored before each test, since buildmobdata records kinds only in a save that
    // already holds one. Tests in one process share the folder, so it is emptied first.
    void SetUp() override {
        std::filesystem::remove_all(folder);
        store = std::make_unique<plat::SaveStore>(folder.string());
        so = store->open("Kelvoransysinfo");
        HeroRoll roll;
        roll.face = "face000";
        allinfo = kvr::BuildHero(roll);
        kvr::storePlaydata(*so, allinfo);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    GameRecord saved() { return *kvr::loadPlaydata(*so); }
};

} // namespace

TEST(Monsters, StatFormulas) {
    // Intermediate products are truncated, so the order of the factors shows in the results.
    // Endless 330 ranged has hp 1986; melee makes that int(2383.2) = 2383 and the elite rank
    // doubles it to 4766, while def goes from 331 to int(496.5) = 496. Floors 329 and 330 sit on
    // both sides of a jump in hp, from 1675 to 1986.
    const std::vector<Expect> cases = {
        // hp int(int(7 * 1 * 1.3) * 1.2) = 10; def int(int(9 / 4 - 1) * 1.5) = 1; atk int(1.8 * 0.8) = 1.
        {"stage 1 floor 1 melee", 1, 1, "mob008", 0, 10, 1, 1, 2, 2},
        // Base hp int(7 * 1.2 * 1.3) = 10, three times as a boss.
        {"stage 1 floor 3 ranged boss", 1, 3, "mob006", 2, 30, 1, 1, 4, 0},
        // 165 * (1 + 1.8) is just below 462 in double.
        {"endless 159 ranged", 159, -1, "mob006", 0, 461, 92, 76, 32, 0},
        {"endless 329 ranged", 329, -1, "mob006", 0, 1675, 335, 279, 66, 0},
        {"endless 330 ranged", 330, -1, "mob006", 0, 1986, 397, 331, 67, 0},
        // Melee on the endless floor: hp * 1.2, def * 1.5, blockrate c + n.
        {"endless 330 melee elite", 330, -1, "mob008", 1, 4766, 397, 496, 67, 371},
        // Magic: hp, atk * 0.6, def * 0.5; never below 1.
        {"stage 1 floor 1 magic", 1, 1, "mob007", 0, 5, 1, 1, 2, 0},
        {"endless 1 magic", 1, -1, "mob007", 0, 4, 1, 1, 1, 0},
        // The dark lord: atk, hp, def times 3, 5, 3 after the magic and boss factors.
        {"endless 100 mob011 boss", 100, -1, "mob011", 2, 1995, 117, 63, 21, 100},
        // Kind factors: mob004 hp * 1.5 after melee and rank; mob001 def * 2.
        {"stage 5 floor 2 mob004 elite", 5, 2, "mob004", 1, 54, 5, 3, 7, 7},
        {"stage 5 floor 2 mob001", 5, 2, "mob001", 0, 18, 5, 6, 7, 7},
        {"stage 6 floor 1 mob010", 6, 1, "mob010", 0, 18, 6, 3, 7, 25},
        {"stage 8 floor 4 mob016", 8, 4, "mob016", 0, 27, 9, 6, 18, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto v = kvr::mobstatvalues(c.guan, c.ceng, c.kind, c.rank);
        EXPECT_EQ(v[0], c.hp);
        EXPECT_EQ(v[1], c.atk);
        EXPECT_EQ(v[2], c.def);
        EXPECT_EQ(v[5], c.resist);
        EXPECT_EQ(v[3], c.blockrate);
    }
}

// Each kind named here puts its ability into one slot of the mobstatvalues result, given by index.
// The values 21 and 7 are 3 * G and G itself.
TEST(Monsters, KindSpecials) {
    struct Special {
        const char* kind;
        int index;
        int value;
    };
    // Stage 7 (G = 7), floor 2.
    const std::vector<Special> stage = {
        {"mob000", 9, 21},  {"mob002", 11, 21}, {"mob003", 15, 1},  {"mob009", 16, 1},  {"mob012", 13, 2},
        {"mob013", 11, 21}, {"mob015", 8, 21},  {"mob017", 12, 7},  {"mob018", 7, 7},   {"mob019", 4, 21},
        {"mob020", 6, 100}, {"mob021", 8, 21},  {"mob022", 10, 21}, {"mob023", 6, 100}, {"mob024", 4, 21},
        {"mob025", 15, 1},  {"mob027", 10, 21}, {"mob028", 14, 4},  {"mob030", 17, 7},  {"mob031", 8, 21},
    };
    for (const auto& s : stage) EXPECT_EQ(kvr::mobstatvalues(7, 2, s.kind, 0)[s.index], s.value) << s.kind;
    // Endless floor 9: G = 9, poison int(9 / 4), healall int(9 / 3).
    EXPECT_EQ(kvr::mobstatvalues(9, -1, "mob000", 0)[9], 2);
    // int(3 / 4) is 0, so the poison is raised to 1; healall on endless floor 1 is raised from
    // int(1 / 3) = 0 in the same way.
    EXPECT_EQ(kvr::mobstatvalues(3, -1, "mob000", 0)[9], 1);
    EXPECT_EQ(kvr::mobstatvalues(9, -1, "mob012", 0)[13], 3);
    EXPECT_EQ(kvr::mobstatvalues(1, -1, "mob012", 0)[13], 1);
    // Only mob000 poisons.
    EXPECT_EQ(kvr::mobstatvalues(7, 2, "mob008", 0)[9], 0);
}

// The classes are 0 melee, 1 magic and 2 ranged, and an unknown name falls to ranged. mobframeOf
// takes class and rank; for a boss, rank 2, the class picks among block21, block23 and block22.
TEST(Monsters, ClassAndFrame) {
    EXPECT_EQ(kvr::mobclassOf("mob020"), 0);
    EXPECT_EQ(kvr::mobclassOf("mob011"), 1);
    EXPECT_EQ(kvr::mobclassOf("mob026"), 2);
    EXPECT_EQ(kvr::mobclassOf("nonsense"), 2);
    EXPECT_EQ(kvr::mobframeOf(0, 0), "block6");
    EXPECT_EQ(kvr::mobframeOf(1, 1), "block10");
    EXPECT_EQ(kvr::mobframeOf(2, 2), "block22");
    EXPECT_EQ(kvr::mobframeOf(0, 2), "block21");
    EXPECT_EQ(kvr::mobframeOf(1, 2), "block23");
}

TEST_F(SavedGame, BuildmobdataRecordsKindsAndSeen) {
    const MobRecord m = kvr::buildmobdata(allinfo, so.get(), 1, 3, CellPos{2, 4}, "mob006", 2);
    EXPECT_EQ(m.entityname, "mob006");
    EXPECT_EQ(m.entitycell, (CellPos{2, 4}));
    EXPECT_EQ(m.mobrank, 2);
    EXPECT_EQ(m.mobclass, 2);
    EXPECT_EQ(m.mobframe, "block22");
    EXPECT_EQ(m.mobstatus, MobStatus{});
    EXPECT_EQ(N(m.mobstats.mobhp), 30);
    EXPECT_EQ(m.mobstats.mobresistall.size(), 8u);

    // mob004 comes twice to show that floorkinds is a list in building order, repeats included,
    // and not a set.
    kvr::buildmobdata(allinfo, so.get(), 1, 3, CellPos{0, 0}, "mob004", 0);
    kvr::buildmobdata(allinfo, so.get(), 1, 3, CellPos{1, 0}, "mob008", 0);
    kvr::buildmobdata(allinfo, so.get(), 1, 3, CellPos{5, 0}, "mob004", 0);
    GameRecord s = saved();
    EXPECT_EQ(s.globalinfo.floorkinds, (std::vector<std::string>{"mob006", "mob004", "mob008", "mob004"}));
    // The working copy keeps no kinds.
    EXPECT_TRUE(allinfo.globalinfo.floorkinds.empty());
    // floormob 2, 1 and 0 are seen in both copies.
    for (int i : {10, 11, 12}) {
        // The index is floormob + 10, so mob008 is entry 10, mob004 entry 11 and mob006 entry 12.
        EXPECT_TRUE(kvr::flagat(allinfo.globalinfo.mobseen, i)) << i;
        EXPECT_TRUE(kvr::flagat(s.globalinfo.mobseen, i)) << i;
    }
    EXPECT_FALSE(kvr::flagat(s.globalinfo.mobseen, 13));

    // A second meeting writes nothing to the saved mobseen.
    std::vector<bool> marked = s.globalinfo.mobseen;
    // Entry 39 is set by hand in the saved copy only, through slot 7 of globalinfo. If meeting
    // mob008 again wrote allinfo's flags to the save, the mark would be lost.
    marked[39] = true;
    kvr::writeSavedGlobal(*so, 7, kvr::flagsValue(marked));
    kvr::buildmobdata(allinfo, so.get(), 1, 3, CellPos{5, 1}, "mob008", 0);
    EXPECT_TRUE(saved().globalinfo.mobseen[39]);
}

TEST_F(SavedGame, LastKindFitsTheShortBestiary) {
    // mob011 is floormob 32: entry 42 of a 40-entry mobseen.
    ASSERT_EQ(allinfo.globalinfo.mobseen.size(), 40u);
    kvr::buildmobdata(allinfo, so.get(), 100, -1, CellPos{3, 3}, "mob011", 2);
    // The flags grow just far enough to hold index 42, hence 43 entries, and the saved copy grows
    // with them.
    ASSERT_EQ(allinfo.globalinfo.mobseen.size(), 43u);
    EXPECT_TRUE(allinfo.globalinfo.mobseen[42]);
    EXPECT_TRUE(saved().globalinfo.mobseen[42]);

    // An unknown kind is built (as ranged) but marks nothing.
    const auto before = allinfo.globalinfo.mobseen;
    const MobRecord m = kvr::buildmobdata(allinfo, so.get(), 1, 1, CellPos{}, "mob999", 0);
    EXPECT_EQ(m.mobclass, 2);
    EXPECT_EQ(allinfo.globalinfo.mobseen, before);
}

TEST(Monsters, WithoutASavedGameNothingIsSaved) {
    const auto folder =
        std::filesystem::path(testing::TempDir()) / ("kvr_monsters_nosave_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    plat::SaveStore store(folder.string());
    auto so = store.open("Kelvoransysinfo");
    HeroRoll roll;
    GameRecord allinfo = kvr::BuildHero(roll);
    // The record is open but holds no playdata. Building a monster must not create any, yet the
    // working copy is still marked.
    kvr::buildmobdata(allinfo, so.get(), 1, 1, CellPos{}, "mob008", 0);
    EXPECT_FALSE(so->has(kvr::kPlaydataKey));
    EXPECT_TRUE(allinfo.globalinfo.mobseen[10]);
    kvr::buildmobdata(allinfo, nullptr, 1, 1, CellPos{}, "mob004", 0);
    EXPECT_TRUE(allinfo.globalinfo.mobseen[11]);
    std::filesystem::remove_all(folder);
}
