// Level entry: the run save of every kind of entry, the record read back and
// repaired, the party and the floor rebuilt, music, gifts and the chat hand-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "menus/sm.h"
#include "online/gp_talk.h"
#include "platform/random.h"
#include "platform/service_backends.h"
#include "play/gp.h"
#include "play/run_save.h"
#include "screens/sys_build.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "tests/support/play_session.h"

namespace {

using namespace kvr::test;

// Runs level entries on a whole simulated game and compares three views of the result: the stored
// save, the live data and the screen. A test usually writes a record, continues it through
// continueSaved, changes the live state and then enters a level. The continue is itself an entry,
// so sounds, queued requests or posts it causes have to be cleared or allowed for before the entry
// under test. The record repairs are tested on the raw value tree and once more through a real
// entry.
GameRecord saved(GameHarness& game) { return kvr::test::savedGame(game); }
// A reference into the running game: tests write through it to prepare state, while saved() hands
// back a separate record.
SysBuildData& data(GameHarness& game) { return kvr::test::gameData(game); }
HeroStats& lead(GameHarness& game) { return data(game).playarr[0]->herostats; }

// ---- The run save of each entry kind ----

struct EntryCase {
    const char* name;
    int fromStage, fromFloor; // where the party stands (continued into first)
    int stage, floor;         // the entry
    // goon marks a continue, which keeps the saved run and rewrites just its place. endlesschange
    // is set for both endless rows of this table; the music test below also enters endless floors
    // without it, as by the stairs.
    bool goon, endlesschange;
    // Like fullStart, this is checked just when goon is false. In the two Continue rows the false
    // says nothing, as a continue must keep the saved 120.
    bool fullLarder; // food refilled in the saved game
    bool fullStart;  // starthp saved as the maximum (else the HP of the moment)
    bool lo;         // the chat's departure request queued
};

// The parameter is one row of the table below, and a fresh game is built for it, so the rows share
// no state.
class RunSave : public ::testing::TestWithParam<EntryCase> {};

TEST_P(RunSave, SavesWhatTheEntryKindSays) {
    const EntryCase& c = GetParam();
    GameHarness game;
    GameRecord record = at(newGameRecord(), c.fromStage, c.fromFloor);
    record.globalinfo.progress = enc(9);
    record.globalinfo.endlessbest = enc(5);
    ASSERT_TRUE(continueSaved(game, record));
    // Mid-floor state: hurt and hungry.
    lead(game).curhp = enc(7);
    lead(game).curmp = enc(3);
    // The live larder now differs from the 120 in the save, so the check below can tell whether
    // the entry stored the food of the moment, refilled it or left the record alone.
    data(game).allinfo.globalinfo.foodnum = enc(50);
    const std::vector<std::string> kinds = saved(game).globalinfo.floorkinds;
    // The continue above may have queued a departure request of its own, as it does on a first
    // floor. Emptying the queue leaves just what the tested entry adds.
    game.info()->gpTalk->movearr.clear();
    const long maxhp = num(lead(game).maxhp);

    ASSERT_TRUE(enter(game, c.stage, c.floor, c.goon, c.endlesschange));

    const GameRecord s = saved(game);
    EXPECT_EQ(num(s.globalinfo.curstage), c.stage);
    EXPECT_EQ(num(s.globalinfo.curfloor), c.floor);
    if (c.goon) {
        // Only the stage and floor were rewritten; the floor comes back with its kinds.
        EXPECT_EQ(num(s.globalinfo.foodnum), 120);
        // Without this, two empty lists would compare equal and prove nothing.
        EXPECT_FALSE(kinds.empty());
        EXPECT_EQ(s.globalinfo.floorkinds, kinds);
    } else {
        EXPECT_EQ(num(s.globalinfo.foodnum), c.fullLarder ? 120 : 50);
        // The start values are looked up by party slot and come back as a pointer, null where
        // nothing is stored, so this is asserted before it is followed.
        const ScrambledNumber* hp = kvr::startvalue(s.globalinfo.starthp, 0);
        ASSERT_NE(hp, nullptr);
        // The party was hurt to 7 HP and 3 MP above. Entries that begin a run or reach the town
        // store the maximum instead, the others those 7 and 3.
        EXPECT_EQ(num(*hp), c.fullStart ? maxhp : 7);
        EXPECT_EQ(num(*kvr::startvalue(s.globalinfo.startmp, 0)), c.fullStart ? num(lead(game).maxmp) : 3);
        // The party has no hero in slot 1, so no start value may be stored for it.
        EXPECT_EQ(kvr::startvalue(s.globalinfo.starthp, 1), nullptr);
    }
    // The level shown is the one saved, and play may go on.
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), c.stage);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curfloor), c.floor);
    EXPECT_FALSE(kvr::test::locked(game));
    // The counter shown on screen must begin at the live amount, or it would start out displaying
    // another number.
    EXPECT_EQ(game.info()->gp->nowfood, num(data(game).allinfo.globalinfo.foodnum));
    const auto& q = game.info()->gpTalk->movearr;
    // Compared with the flag in both directions, so a request that should not be there fails too.
    // In the table it goes with floor 1 of a stage or of the endless tower; the town also has
    // floor 1 but expects none.
    EXPECT_EQ(!q.empty() && q.back().kind == 4 && q.back().tag == "lo", c.lo);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EveryKind, RunSave,
    ::testing::Values(
        //        name            from    entry  goon   endl   larder start  lo
        EntryCase{"ContinueFloor1", 2, 1, 2, 1, true, false, false, false, true},
        EntryCase{"ContinueFloor3", 2, 3, 2, 3, true, false, false, false, false},
        EntryCase{"Town", 2, 3, 0, 1, false, false, true, true, false},
        EntryCase{"StageFloor1", 0, 1, 1, 1, false, false, true, true, true},
        EntryCase{"StageFloor2", 1, 1, 1, 2, false, false, false, false, false},
        EntryCase{"Stairs", 2, 3, 2, 4, false, false, false, false, false},
        EntryCase{"EndlessStart", 0, 1, -1, 11, false, true, false, false, false},
        EntryCase{"EndlessFloor1", 0, 1, -1, 1, false, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(LevelEntry, ContinueRestoresStartHpOnLaterFloorsOnly) {
    // The same stored 9 HP and 4 MP are ignored on floor 1, where the party starts at its maximum,
    // and restored on floor 3.
    for (int floor : {1, 3}) {
        GameHarness game;
        GameRecord record = at(newGameRecord(), 2, floor);
        kvr::setstartvalue(record.globalinfo.starthp, 0, enc(9));
        kvr::setstartvalue(record.globalinfo.startmp, 0, enc(4));
        ASSERT_TRUE(continueSaved(game, record));
        const HeroStats& s = lead(game);
        EXPECT_EQ(num(s.curhp), floor == 1 ? num(s.maxhp) : 9) << floor;
        EXPECT_EQ(num(s.curmp), floor == 1 ? num(s.maxmp) : 4) << floor;
        // A continue plays no walk sound and starts the HUD loop.
        EXPECT_EQ(played(game, "walk.mp3"), 0);
        EXPECT_TRUE(game.info()->gp->running());
    }
}

TEST(LevelEntry, OtherEntriesKeepTheHudLoopAsItIs) {
    GameHarness game;
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 0, 1)));
    // Setting this flag and stepping ends the loop. The assert confirms it has stopped, so the
    // check after the entry shows that an ordinary entry does not start it again.
    game.info()->gp->GPBoolean = true;
    game.step(2);
    ASSERT_FALSE(game.info()->gp->running());
    ASSERT_TRUE(enter(game, 1, 1));
    EXPECT_FALSE(game.info()->gp->running());
    // The one sound belongs to the stage entry, since a continue plays none.
    EXPECT_EQ(played(game, "walk.mp3"), 1);
}

TEST(LevelEntry, NewGameEntersAsSavedAndStartsTheLoop) {
    GameHarness game;
    ASSERT_TRUE(game.startUp());
    const GameRecord record = newGameRecord();
    kvr::storePlaydata(game.save(), record);
    // A snapshot of the raw stored value, compared after the call to show that the first phase
    // writes nothing.
    const plat::Value before = game.save().get("playdata");
    // Startgame is called directly here, so the test sets this flag itself beforehand, as the
    // other tests that call it directly do.
    game.info()->gp->GPdeal.moveboolean = true;
    // Without a stage and floor the call enters the saved place as a new game. No step runs before
    // the next checks, so they see just what happens inside the call.
    game.info()->sysBuild->sysb.Startgame(*game.sparr(), *game.img(), *game.info());
    // Phase 1 leaves the save alone and asks the start menu to let go of its buttons.
    EXPECT_EQ(game.save().get("playdata"), before);
    EXPECT_TRUE(game.info()->sm->startBoolean);
    ASSERT_TRUE(kvr::test::entryDone(game));
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), 0);
    EXPECT_TRUE(game.info()->gp->running());
    // The new game's monster list gets its last help pages: the first 13 entries seen.
    const auto& seen = data(game).allinfo.globalinfo.mobseen;
    // The length is asserted first because the loop indexes the first 13 entries. Three of them
    // are the pages that the record upgrade puts in front of a new game's list; the other ten were
    // already marked.
    ASSERT_EQ(seen.size(), kvr::floormob.size() + 10);
    for (int i = 0; i < 13; ++i) EXPECT_TRUE(seen[i]) << i;
    EXPECT_EQ(saved(game).globalinfo.mobseen, seen);
}

TEST(LevelEntry, TownLarderFollowsTheParty) {
    GameHarness game;
    GameRecord record = at(newGameRecord(), 0, 1);
    // A second hero in slot 2, with slot 1 left as it is, so the count has to look past a gap in
    // the party.
    record.partyheroes[2] = record.partyheroes[0];
    record.globalinfo.foodbonus = enc(15);
    ASSERT_TRUE(continueSaved(game, record));
    ASSERT_TRUE(enter(game, 0, 1));
    EXPECT_EQ(num(data(game).allinfo.globalinfo.foodcap), 140);
    // The second hero lifts the cap from the usual 120 to 140, and the bonus of 15 goes on top:
    // 140 + 15 = 155. The stock may therefore exceed the cap.
    EXPECT_EQ(num(data(game).allinfo.globalinfo.foodnum), 155);
    EXPECT_EQ(num(saved(game).globalinfo.foodcap), 140);
    EXPECT_EQ(game.info()->gp->nowfood, 155);
}

TEST(LevelEntry, AnEmptyLarderStartsStarving) {
    GameHarness game;
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 2, 1)));
    // Stage 2, floor 2 is no first floor, so the entry does not refill the larder and the zero
    // carries over. Starving has to be set on arrival, without waiting for a move.
    data(game).allinfo.globalinfo.foodnum = enc(0);
    ASSERT_TRUE(enter(game, 2, 2));
    EXPECT_TRUE(data(game).otherinfo.partystate.starving);
    EXPECT_TRUE(game.shown("state0"));
}

TEST(LevelEntry, FirstTimeGiftPutsTheStarterRuneInTheFirstSlot) {
    GameHarness game;
    ASSERT_TRUE(game.startUp());
    GameRecord record = at(newGameRecord(), 0, 1);
    // An older rune already sits in the slot, with a skill and level unlike the gift's, so the
    // checks show that it is replaced and not kept.
    RuneItem old;
    old.runeskill = 7;
    old.runelevel = enc(3);
    record.partyheroes[0]->fuwenslot1 = old;
    game.save().set("firstgetthing", 1);
    // The continue is the entry that hands over the gift, so the flag has to be in the save before
    // it and no further entry follows.
    ASSERT_TRUE(continueSaved(game, record));
    const HeroRecord& hero = *data(game).allinfo.partyheroes[0];
    ASSERT_TRUE(hero.fuwenslot1.has_value());
    // The gift is matched to the hero: its skill is the type of the weapon held. Its level is 0,
    // not the old rune's 3.
    EXPECT_EQ(hero.fuwenslot1->runeskill, hero.weaponslot->equipheader.equiptype);
    EXPECT_EQ(num(hero.fuwenslot1->runelevel), 0);
    // The gift must reach the stored record as well as the live one, along with the flag's move
    // from 1 to 3, or a reload would disagree with the screen.
    EXPECT_EQ(saved(game).partyheroes[0]->fuwenslot1, hero.fuwenslot1);
    EXPECT_EQ(game.save().get("firstgetthing").integer(), 3);
    EXPECT_EQ(played(game, "get.mp3"), 1);
}

TEST(LevelEntry, MusicByLevel) {
    struct Case {
        int fromStage, fromFloor, stage, floor;
        bool goon, endlesschange;
        // The values accepted in the save's bgm entry. Several are listed where the entry may pick
        // one of a few tracks, so the test does not depend on the random choice.
        std::set<long> bgm;
    };
    const Case cases[] = {
        {0, 1, 0, 1, true, false, {1}},           // the town
        {0, 1, 1, 3, false, false, {2}},          // stage 1's last floor
        {0, 1, 1, 1, false, false, {3, 4, 5}},    // a stage's first floor
        {1, 1, 1, 2, false, false, {0}},          // further down: left alone
        {0, 1, -1, 100, false, true, {2}},        // endless, a hundredth floor
        {0, 1, -1, 201, false, false, {3, 4, 5}}, // endless, one above a hundred
        {0, 1, -1, 150, false, false, {0}},       // endless by the stairs
        {2, 3, 2, 3, true, false, {3, 4, 5}},     // a continue
    };
    for (const Case& c : cases) {
        GameHarness game;
        ASSERT_TRUE(continueSaved(game, at(newGameRecord(), c.fromStage, c.fromFloor)));
        // Zeroed after the continue, which sets music of its own. A 0 found afterwards therefore
        // means that the tested entry left the music alone.
        game.save().set("bgm", 0);
        ASSERT_TRUE(enter(game, c.stage, c.floor, c.goon, c.endlesschange));
        // The fallback of -1 is in none of the sets, so a missing or non-numeric value fails
        // instead of passing as the 0 of an untouched entry.
        EXPECT_TRUE(c.bgm.count(game.save().get("bgm").integer(-1))) << c.stage << "/" << c.floor;
    }
}

TEST(LevelEntry, EndlessBestRisesOnlyAbove) {
    GameHarness game;
    GameRecord record = at(newGameRecord(), 0, 1);
    record.globalinfo.endlessbest = enc(30);
    ASSERT_TRUE(continueSaved(game, record));
    // Floor 21 lies below the stored best of 30 and must not lower it. The same game then goes on
    // to 31, one above, which has to raise both the saved and the live value.
    ASSERT_TRUE(enter(game, -1, 21, false, true));
    EXPECT_EQ(num(saved(game).globalinfo.endlessbest), 30);
    ASSERT_TRUE(enter(game, -1, 31, false, true));
    EXPECT_EQ(num(saved(game).globalinfo.endlessbest), 31);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.endlessbest), 31);
}

TEST(LevelEntry, BothScorePostsReachTheHost) {
    kvr::test::GameOptions o;
    // The posts are read from the scripted ads backend, and this build variant is chosen so that
    // they are sent there.
    o.build = kvr::BuildVariant::IOS;
    GameHarness game(o);
    GameRecord record = at(newGameRecord(), 0, 1);
    record.globalinfo.killnum = 42;
    ASSERT_TRUE(continueSaved(game, record));
    plat::ScriptedAds* ads = game.platform().scriptedAds();
    ASSERT_NE(ads, nullptr);
    // Forgets what start-up and the continue sent, so the list below holds the new entry's calls.
    ads->calls.clear();
    // A new best floor of the endless tower asks for two posts at once.
    ASSERT_TRUE(enter(game, -1, 11, false, true));
    // A few more steps after the entry, so that a second post sent on a later frame is still
    // caught.
    game.step(5);
    // Keeps the calls that begin with board.score, in the order they were sent. The comparison
    // then checks the order, the values and that neither post was lost or repeated.
    std::vector<std::string> scores;
    for (const auto& c : ads->calls)
        if (c.rfind("board.score", 0) == 0) scores.push_back(c);
    EXPECT_EQ(scores, (std::vector<std::string>{"board.score MonstersKilled 42", "board.score EndlessFloor 11"}));
}

TEST(LevelEntry, EveryEntryPostsTheEarnedAchievements) {
    kvr::test::GameOptions o;
    o.build = kvr::BuildVariant::IOS;
    GameHarness game(o);
    GameRecord record = at(newGameRecord(), 0, 1);
    record.globalinfo.progress = enc(15);
    ASSERT_TRUE(continueSaved(game, record));
    plat::ScriptedAds* ads = game.platform().scriptedAds();
    // The continue is an entry too and may post the same achievement. Clearing here makes the
    // count of one below apply to the second entry alone.
    ads->calls.clear();
    ASSERT_TRUE(enter(game, 0, 1));
    // The steps after the entry give a delayed post time to arrive, and a repeated one time to
    // show up as a count of two.
    game.step(25);
    EXPECT_EQ(std::count(ads->calls.begin(), ads->calls.end(), "board.achievement Rescuer 100"), 1);
}

TEST(LevelEntry, ChatHandOff) {
    GameHarness game;
    game.startUp();
    // Switched on before the continue, because it is the entry into the town that brings up the
    // chat.
    game.save().set("talk", true);
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 0, 1)));
    EXPECT_FALSE(game.info()->sysBuild->sysb.first);
    EXPECT_TRUE(game.shown("Talkplayerstage"));
    // Leaving the town for a stage must do two things: hide the chat panel and queue the departure
    // request, which is checked as the last one in the queue.
    ASSERT_TRUE(enter(game, 1, 1));
    EXPECT_FALSE(game.shown("Talkplayerstage"));
    ASSERT_FALSE(game.info()->gpTalk->movearr.empty());
    EXPECT_EQ(game.info()->gpTalk->movearr.back().tag, "lo");
}

TEST(LevelEntry, ADialogOpenAtTheEndKeepsTheLock) {
    GameHarness game;
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 0, 1)));
    game.save().set("firstfight", true);
    game.info()->gp->GPdeal.moveboolean = true;
    game.info()->sysBuild->sysb.Startgame(*game.sparr(), *game.img(), *game.info(), 1, 1);
    (*game.sparr())["Zhunpcstage"]->visible = true;
    // The wait is for the entry itself to finish, not for the lock to open, because the lock is
    // expected to stay. It gives up after 600 steps.
    ASSERT_TRUE(game.stepUntil([&] { return !game.info()->gp->entering; }, 600));
    EXPECT_TRUE(game.shown("Zhunpcstage"));
    EXPECT_TRUE(kvr::test::locked(game));
}

TEST(LevelEntry, OneEntryAtATime) {
    GameHarness game;
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 0, 1)));
    game.info()->gp->GPdeal.moveboolean = true;
    auto& sysb = game.info()->sysBuild->sysb;
    sysb.Startgame(*game.sparr(), *game.img(), *game.info(), 1, 1);
    game.step(5);
    // Comes five steps into the first entry and has to be dropped. If it were taken, the saved or
    // the live stage would read 3 instead of 1.
    sysb.Startgame(*game.sparr(), *game.img(), *game.info(), 3, 1);
    ASSERT_TRUE(kvr::test::entryDone(game));
    EXPECT_EQ(num(saved(game).globalinfo.curstage), 1);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), 1);
}

// ---- Repairs of old records ----

plat::Value flags(std::size_t n, bool v) { return plat::Value(plat::Value::Array(n, plat::Value(v))); }

TEST(RecordUpgrade, FlagListsReachTheirLengthsAndLongOnesStay) {
    // Lengths are given relative to the two tables, so the cases keep their meaning when a monster
    // or an NPC is added.
    const std::size_t kinds = kvr::floormob.size(), npcs = kvr::npcarr.size();
    struct Case {
        std::size_t seen, met, clear;
        // Entries put in front push the old ones back. A list of kinds gets ten true ones and one
        // of kinds + 7 gets three; other short lists are filled up with false.
        std::size_t seenTrueFront; // leading true entries expected in mobseen
    };
    const Case cases[] = {
        {kinds, npcs, 32, 10},    // the oldest monster list
        {kinds + 7, npcs, 32, 3}, // the new game's form: three more help pages
        {kinds + 10, npcs - 3, 20, 0}, {kinds + 12, npcs - 2, 32, 0},
        {kinds + 3, npcs - 5, 40, 0},  {kinds + 10, npcs + 1, 32, 0},
    };
    for (const Case& c : cases) {
        GameRecord r = newGameRecord();
        plat::Value tree = kvr::playdataValue(r);
        auto& g = tree.mutableArray()[0].mutableArray();
        // All false, so a true entry found later must have been added by the upgrade.
        g[7] = flags(c.seen, false);
        plat::Value::Array met;
        // Alternating values show whether an old entry has moved to a neighbouring place.
        for (std::size_t i = 0; i < c.met; ++i) met.push_back(plat::Value(i % 2 == 0));
        g[14] = plat::Value(met);
        // All true, the reverse of the monster list, so added marks stand out as false.
        g[15] = flags(c.clear, true);
        kvr::play::upgradeSaved(tree, kinds, npcs);
        const auto& G = tree[0];
        // A short list grows to kinds + 10, while one of kinds + 12 keeps its length: the upgrade
        // fills up but does not cut.
        EXPECT_EQ(G[7].size(), std::max(c.seen, kinds + 10)) << c.seen;
        for (std::size_t i = 0; i < G[7].size(); ++i)
            EXPECT_EQ(G[7][i].boolean(), i < c.seenTrueFront) << c.seen << ":" << i;
        EXPECT_EQ(G[14].size(), std::max(c.met, npcs)) << c.met;
        // A list three short is the one case where an entry goes into the middle. With 12 NPCs the
        // old nine become two, a new false, the other seven and two more false: 2 + 1 + 7 + 2 =
        // 12.
        if (c.met + 3 == npcs) {
            // The old entries 0 and 1, a new one, the old 2 to 8, two new.
            std::vector<bool> want = {true, false, false};
            for (std::size_t i = 2; i < c.met; ++i) want.push_back(i % 2 == 0);
            want.push_back(false);
            want.push_back(false);
            for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(G[14][i].boolean(), want[i]) << i;
        } else {
            // For other lengths the old entries must keep their index, so new ones can come just
            // at the end.
            for (std::size_t i = 0; i < c.met; ++i) EXPECT_EQ(G[14][i].boolean(), i % 2 == 0);
        }
        EXPECT_EQ(G[15].size(), std::max<std::size_t>(c.clear, 32));
        // Old marks stay true and the added ones are false: a list of 20 gets 12 false entries to
        // reach 32, and one of 40 stays whole.
        for (std::size_t i = 0; i < G[15].size(); ++i) EXPECT_EQ(G[15][i].boolean(), i < c.clear);
    }
}

TEST(RecordUpgrade, MissingSlotsGetDefaultsThroughTheEntry) {
    GameHarness game;
    ASSERT_TRUE(game.startUp());
    plat::Value tree = kvr::playdataValue(at(newGameRecord(), 0, 1));
    tree.mutableArray()[0].mutableArray().resize(15); // before the stage marks existed
    // An old list of nine NPCs.
    tree.mutableArray()[0].mutableArray()[14] = flags(9, true);
    game.save().set("playdata", tree);
    // The live data is read from the same shortened tree, so the game and its save agree before
    // the entry. The result is dereferenced directly, which relies on such a tree still being
    // readable.
    game.info()->sysBuildData->allinfo = *kvr::readPlaydata(tree);
    game.info()->gp->GPdeal.moveboolean = true;
    // A continue into the town. It rewrites little of the run, yet the repaired slots must still
    // be written back to the save.
    game.info()->sysBuild->sysb.Startgame(*game.sparr(), *game.img(), *game.info(), 0, 1, true);
    ASSERT_TRUE(kvr::test::entryDone(game));
    // Looks at the stored tree itself, to see that the defaults reached the save and not just the
    // live data.
    const plat::Value& G = game.save().get("playdata")[0];
    // The fallback differs from the expected 0, so a slot that is still missing fails the check.
    EXPECT_EQ(G[19].integer(-1), 0);
    EXPECT_TRUE(G[18].isArray());
    EXPECT_EQ(num(kvr::readNumber(G[17])), 1);
    EXPECT_EQ(num(kvr::readNumber(G[16])), 0);
    EXPECT_EQ(G[15].size(), 32u);
    EXPECT_EQ(G[14].size(), 12u);
    // Entry 2 is the one inserted into a list of nine, and the true fallback makes a missing entry
    // fail. The live list below shows the same shift, with the old entry 2 now at 3.
    EXPECT_FALSE(G[14][2].boolean(true));
    const globalinfo& g = data(game).allinfo.globalinfo;
    EXPECT_EQ(num(g.endlessbest), 1);
    EXPECT_EQ(g.npcmet.size(), 12u);
    EXPECT_FALSE(g.npcmet[2]);
    EXPECT_TRUE(g.npcmet[3]);
}

// ---- From the town's gate into stage 1 ----

TEST(LevelEntry, FromASavedGameThroughTheGateIntoStageOne) {
    GameHarness game;
    ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 0, 1)));
    EXPECT_EQ(game.picture("landuiname"), "rtext092");
    kvr::test::shoot(game, "entry-1-town.png");
    // The stage gate stands next to the party's cell in the town.
    const FloorMap& town = data(game).mapinfo;
    // Stays at -1 when the floor has no gate, which the assert after the loop turns into a failure
    // before the index is used.
    int gate = -1;
    for (const MapEntity& e : town.entities)
        if (e.entityname == "block100") gate = e.entitycell.index();
    ASSERT_GE(gate, 0);
    const CellPos p = town.partycell;
    // Cells are numbered row by row, six to a row, so index 8 is x 2, y 1. A distance of 1 means
    // that the party stands right beside the gate and one tap is enough.
    ASSERT_EQ(std::abs(p.x - gate % 6) + std::abs(p.y - gate / 6), 1);
    ASSERT_TRUE(game.tap("landbg" + std::to_string(gate)));
    // Leaves time for the stage picker to open before it is checked and answered.
    game.step(40);
    EXPECT_TRUE(game.shown("floorstage"));
    EXPECT_EQ(game.picture("floorname"), "rtext020a");
    kvr::test::shoot(game, "entry-2-picker.png");
    // Accepts the stage the picker opened with, without choosing another, so stage 1 must be the
    // one it offers.
    ASSERT_TRUE(game.tap("flooryes"));
    ASSERT_TRUE(kvr::test::entryDone(game));
    EXPECT_FALSE(game.shown("floorstage"));
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curstage), 1);
    EXPECT_EQ(num(data(game).allinfo.globalinfo.curfloor), 1);
    EXPECT_EQ(game.picture("landuiname"), "rtext020");
    // The save has to name the new stage too, so that a continue from here would come back to
    // stage 1 and not to the town.
    EXPECT_EQ(num(saved(game).globalinfo.curstage), 1);
    EXPECT_EQ(data(game).mapinfo.floorcounter[0], 1);
    kvr::test::shoot(game, "entry-3-stage1.png");
}

} // namespace
