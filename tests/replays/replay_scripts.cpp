/*
 * Plays fixed scenarios on the headless game and returns each as a recording with named
 * checkpoints. A script builds a RecordedGame from a fixed seed, reaches the town through
 * newGameToTown or a prepared save through continueToSaved, then acts through touches and leaves
 * the fighting to playFloor. Conditions are checked along the way by need, which throws
 * ScriptFailed, so a script that went astray never reaches finish. The table at the end gives each
 * scenario the name it is looked up by.
 */
#include "tests/replays/replay_scripts.h"

#include "menus/sys_story.h"
#include "play/gp.h"
#include "shell/kelvoran.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/replays/floor_bot.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/play_session.h"
#include "tests/support/replay_run.h"

namespace kvr::test {

namespace {

// Frames for a dialog's half-second move to end, with a margin.
constexpr int kMove = 35;

// The message is built by the caller even when the condition holds, so its text must not depend on
// the failure.
void need(bool ok, const std::string& what) {
    if (!ok) throw ScriptFailed(what);
}

// The seed is fixed for each script, so that recording it again starts from the same random state.
GameOptions seeded(std::uint64_t seed, const std::string& language = "en") {
    GameOptions o;
    o.seed = seed;
    o.language = language;
    return o;
}

void tap(GameHarness& g, const std::string& name, int framesAfter = 1) {
    // Two separate checks, so that the message tells a hidden control from one the tap could not
    // find.
    need(g.shown(name), "\"" + name + "\" is not shown");
    need(g.tap(name, framesAfter), "no control \"" + name + "\"");
}

// A dialog's close button, then the lift-out and whatever entry follows.
void close(GameHarness& g, const std::string& button) {
    tap(g, button, kMove);
    // Both waits are needed: entryDone covers an entry that may follow the close, and settle then
    // lets the lock clear and the markers return before the next touch on the grid.
    need(entryDone(g) && settle(g), "after \"" + button + "\"");
}

// A reference into the live state, not a copy: reading a field again after a step shows the new
// value.
GameRecord& game(GameHarness& g) { return g.info()->sysBuildData->allinfo; }
// The figures are stored in encoded form and have to go through ArrToNum. The scripts below rely
// on 0 for the town and -1 for the endless tower.
long stage(GameHarness& g) { return SysFigure::ArrToNum(game(g).globalinfo.curstage); }
long floorNumber(GameHarness& g) { return SysFigure::ArrToNum(game(g).globalinfo.curfloor); }

// From the start menu through the story and the party builder into the town,
// the guide read and closed.
void newGameToTown(RecordedGame& r, bool hostEvents) {
    GameHarness& g = r.game();
    need(g.startUp(), "start-up");
    g.step(kMove);
    r.checkpoint("menu");
    tap(g, "start", kMove);
    // The story takes one tap for each page; the wait after the loop lets the last one leave.
    for (int page = 0; page < SysStory::pages; ++page) tap(g, "storyclose");
    g.step(kMove);
    // Inactive for 30 frames, active again, then the back key, with frames between them so that
    // each is handled before the next arrives.
    if (hostEvents) {
        g.platform().lifecycle().notifyActive(false);
        g.step(30);
        g.platform().lifecycle().notifyActive(true);
        g.step(5);
        g.platform().lifecycle().notifyBack();
        g.step(5);
    }
    tap(g, "buildrnd");
    tap(g, "buildrnd");
    r.checkpoint("builder");
    tap(g, "buildyes", kMove);
    // Waits for the entry itself, up to 600 frames; the guide that opens afterwards is handled by
    // entryDone.
    need(g.stepUntil([&] { return !g.info()->gp->entering && !g.shown("bgstage"); }, 600), "the town entry");
    need(entryDone(g), "the guide");
    g.step(kMove);
    r.checkpoint("town");
}

// The start menu's continue into the saved game.
void continueToSaved(RecordedGame& r) {
    GameHarness& g = r.game();
    need(g.startUp(), "start-up");
    g.step(kMove);
    tap(g, "continue");
    need(entryDone(g), "the entry of the saved game");
    need(settle(g), "the entry's end");
}

// A town NPC touched from where the party stands; its dialog drops in.
void meet(GameHarness& g, const std::string& npc) {
    const int cell = cellOf(g, npc);
    // cellOf answers -1 for a name that is not on the map, which would make no valid cell to
    // touch.
    need(cell >= 0, npc + " is not in the town");
    tapCell(g, cell);
    g.step(kMove);
}

// Floors played until the result panel; a checkpoint at each stairs. Each
// floor is won with a fight, its key and its door.
void playToResult(RecordedGame& r, int maxFloors, FloorLog& last) {
    GameHarness& g = r.game();
    for (int f = 0; f < maxFloors; ++f) {
        // playFloor adds to the log it is given, so it is emptied for each floor. On return, last
        // therefore describes the floor on which the result came.
        last = {};
        const FloorEnd end = playFloor(g, &last);
        const std::string on = " on floor " + std::to_string(floorNumber(g));
        // These come before the stuck check, so a floor that got stuck without a fight is reported
        // as "no fight".
        need(last.kills > 0 && last.strikes > 0, "no fight" + on);
        need(last.keyTaken && last.exitTouched, "no key or no door" + on);
        need(end != FloorEnd::Stuck, "stuck on floor " + std::to_string(floorNumber(g)));
        if (end == FloorEnd::Result) return;
        g.step(kMove);
        r.checkpoint("stairs" + std::to_string(floorNumber(g)));
        tap(g, "dooryes");
        need(entryDone(g), "the next floor's entry");
    }
    // Reached only when each floor allowed ended at its stairs; the condition is false, so this
    // always throws.
    need(false, "no result after " + std::to_string(maxFloors) + " floors");
}

// The save record of a saved game in the town (or at a stage and floor).
std::function<void(plat::SaveRecord&)> savedGame(std::function<void(GameRecord&)> setup) {
    // The setup is moved into the returned function, which can then run after the script's own
    // expressions are gone.
    return [setup = std::move(setup)](plat::SaveRecord& so) {
        GameRecord rec = newGameRecord(5);
        // The setup has to run before the record is stored, because rec is local and later changes
        // to it would be lost.
        setup(rec);
        so.set("story", plat::Value(1));
        so.set("firstfight", plat::Value(true));
        storePlaydata(so, rec);
    };
}

RecordedGame::Recording stageOne() {
    RecordedGame r(seeded(11));
    GameHarness& g = r.game();
    newGameToTown(r, false);
    meet(g, "block100"); // the stage gate
    tap(g, "flooryes");
    need(entryDone(g), "stage 1's entry");
    need(stage(g) == 1 && floorNumber(g) == 1, "not on stage 1 floor 1");
    r.checkpoint("floor1");
    FloorLog last;
    // Three floors at most: stairs on the first two and the result on the third, which the next
    // check confirms.
    playToResult(r, 3, last);
    need(floorNumber(g) == 3, "the result came on floor " + std::to_string(floorNumber(g)));
    need(last.chestTaken, "the last floor's chest was not opened");
    need(g.picture("winfailtitle") == "rtext066", "not a win");
    // The list counts from zero, so entry 0 is stage 1.
    need(game(g).globalinfo.stageclear[0], "stage 1 is not marked cleared");
    g.step(kMove);
    r.checkpoint("won");
    // The checks on the win come before this, since closing the panel takes the party back to the
    // town.
    close(g, "winfailclose");
    need(stage(g) == 0, "not in the town");
    r.checkpoint("home");
    return r.finish();
}

RecordedGame::Recording defeatAndContinue() {
    RecordedGame r(seeded(3), savedGame([](GameRecord& rec) {
                       rec.globalinfo.curstage = SysFigure::NumEncrypt(6); // beyond the party's strength
                       rec.globalinfo.curfloor = SysFigure::NumEncrypt(2);
                       // The lead begins with a single hit point, so the fight ends in defeat
                       // however the bot plays.
                       rec.globalinfo.starthp = {SysFigure::NumEncrypt(1)};
                       rec.globalinfo.goldnum = SysFigure::NumEncrypt(40);
                   }));
    GameHarness& g = r.game();
    continueToSaved(r);
    need(stage(g) == 6 && floorNumber(g) == 2, "the continue is not on stage 6 floor 2");
    r.checkpoint("continued");
    // Win and defeat both end in FloorEnd::Result; only the title's picture, checked next, tells
    // them apart.
    need(playFloor(g) == FloorEnd::Result, "no defeat");
    need(g.picture("winfailtitle") == "rtext031", "not a defeat");
    g.step(kMove);
    r.checkpoint("defeat");
    close(g, "winfailclose");
    r.checkpoint("town");
    return r.finish();
}

// A saved game in the town with the stages up to `progress` open.
std::function<void(plat::SaveRecord&)> savedTown(long progress, long gold, std::function<void(GameRecord&)> more) {
    return savedGame([progress, gold, more = std::move(more)](GameRecord& rec) {
        rec.globalinfo.progress = SysFigure::NumEncrypt(progress);
        rec.globalinfo.stagepage = static_cast<int>(progress);
        rec.globalinfo.goldnum = SysFigure::NumEncrypt(gold);
        // Runs last, so a script's own settings override the ones made here.
        more(rec);
    });
}

RecordedGame::Recording townServices() {
    RecordedGame r(
        seeded(5), savedTown(9, 300, [](GameRecord& rec) {
            rec.globalinfo.hornum = SysFigure::NumEncrypt(500);
            rec.globalinfo.bagsize = SysFigure::NumEncrypt(25);
            // The list is made as long as the stated bag size, 25, before the loop writes into it.
            // Kinds 11 to 24 then fill slots 0 to 13, nine of each, and slots 14 to 24 stay empty.
            rec.bagslots.assign(25, std::nullopt);
            for (int kind = 11; kind <= 24; ++kind)
                rec.bagslots[static_cast<std::size_t>(kind - 11)] = ConsumableItem{kind, SysFigure::NumEncrypt(9)};
        }));
    GameHarness& g = r.game();
    continueToSaved(r);
    r.checkpoint("town");
    meet(g, "block123"); // the recruiter
    tap(g, "getplayeryes0");
    need(game(g).partyheroes[1].has_value(), "no recruit");
    r.checkpoint("recruited");
    close(g, "Getplayerclose");
    meet(g, "block124"); // the trainer
    tap(g, "upgardeyes0");
    need(SysFigure::ArrToNum(game(g).partyheroes[0]->statlevels[0]) == 2, "no training step");
    r.checkpoint("trained");
    close(g, "upgradeclose");
    meet(g, "block122"); // the quest giver
    // Read before the tap, as the check afterwards is for a rise and not for a fixed amount.
    const long bonus = SysFigure::ArrToNum(game(g).globalinfo.foodbonus);
    tap(g, "znpcyes");
    need(SysFigure::ArrToNum(game(g).globalinfo.foodbonus) > bonus, "no delivery");
    // This dialog leaves by itself after the delivery, so there is no close button to tap, only
    // the wait.
    need(settle(g), "the quest giver's close");
    r.checkpoint("delivered");
    return r.finish();
}

RecordedGame::Recording endlessTower() {
    RecordedGame r(seeded(13),
                   savedTown(13, 150, [](GameRecord& rec) { rec.globalinfo.foodnum = SysFigure::NumEncrypt(120); }));
    GameHarness& g = r.game();
    continueToSaved(r);
    meet(g, "block143"); // the endless gate
    tap(g, "Endlessyes");
    need(entryDone(g), "the tower's entry");
    need(stage(g) == -1 && floorNumber(g) == 1, "not on the tower's first floor");
    r.checkpoint("floor1");
    // Each round plays a floor and then enters the next, so f = 1 leaves the checkpoint "floor2"
    // and f = 2 leaves "floor3".
    for (int f = 1; f <= 2; ++f) {
        FloorLog log;
        need(playFloor(g, &log) == FloorEnd::Stairs, "no stairs on tower floor " + std::to_string(f));
        need(log.kills > 0 && log.keyTaken, "no fight or no key on tower floor " + std::to_string(f));
        g.step(kMove);
        tap(g, "dooryes");
        need(entryDone(g), "the next floor's entry");
        r.checkpoint("floor" + std::to_string(f + 1));
    }
    return r.finish();
}

RecordedGame::Recording languageChange() {
    RecordedGame r(seeded(9));
    GameHarness& g = r.game();
    need(g.startUp(), "start-up");
    g.step(kMove);
    tap(g, "menuseting", kMove);
    tap(g, "languageleft");
    tap(g, "settingclose", kMove);
    // Closing the settings with another language restarts the world, so the start-up has to be
    // awaited again before anything can be tapped.
    need(g.startUp(), "the world's restart");
    // The first start counts too, so 2 means exactly one restart.
    need(g.host().worldStarts() == 2, "the world did not restart");
    g.step(kMove);
    r.checkpoint("chinese");
    tap(g, "menuseting", kMove);
    tap(g, "languageright");
    tap(g, "settingclose", kMove);
    need(g.startUp(), "the second restart");
    g.step(kMove);
    r.checkpoint("english");
    return r.finish();
}

plat::Point centre(GameHarness& g, const std::string& name) {
    const plat::Rect b = g.bounds(name);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// A drag from one control to another, a frame a move.
void drag(GameHarness& g, const std::string& from, const std::string& to, int framesAfter = 30) {
    // Both ends are checked before their bounds are read for the drag.
    need(g.shown(from) && g.shown(to), "\"" + from + "\" or \"" + to + "\" is not shown");
    g.scene().drag(centre(g, from), centre(g, to), 4, framesAfter);
}

RecordedGame::Recording wearGear() {
    RecordedGame r(seeded(17), savedGame([](GameRecord& rec) {
                       rec.globalinfo.bagsize = SysFigure::NumEncrypt(10);
                       rec.bagslots.assign(10, std::nullopt);
                       // The order matters: the weapon is copied into the bag before its slot is
                       // emptied, and the bag is given its ten slots before slot 0 is written. The
                       // new record's first hero must carry a weapon for this to work.
                       rec.bagslots[0] = *rec.partyheroes[0]->weaponslot; // the weapon, taken off
                       rec.partyheroes[0]->weaponslot.reset();
                   }));
    GameHarness& g = r.game();
    continueToSaved(r);
    r.checkpoint("town");
    tap(g, "bag", kMove);
    need(g.shown("Bagstage"), "the bag screen did not open");
    // A drag that starts and ends on the same slot stands for the touch that selects it; the next
    // drag then carries the piece to the hero.
    drag(g, "bagthingbg0", "bagthingbg0", 1); // select
    drag(g, "bagthingbg0", "equipbg0");
    need(game(g).partyheroes[0]->weaponslot.has_value(), "the weapon is not worn");
    r.checkpoint("worn");
    close(g, "bagclose");
    r.checkpoint("closed");
    return r.finish();
}

// The gear keeper's first offer bought, then worn from the bag.
RecordedGame::Recording buyGear() {
    RecordedGame r(seeded(23), savedTown(3, 3000, [](GameRecord& rec) {
                       rec.globalinfo.bagsize = SysFigure::NumEncrypt(10);
                       // An empty bag, so that the purchase lands in slot 0, where the checks and
                       // taps below look for it.
                       rec.bagslots.assign(10, std::nullopt);
                   }));
    GameHarness& g = r.game();
    continueToSaved(r);
    meet(g, "block141"); // the gear keeper
    need(g.shown("shopstage"), "the gear shop did not open");
    tap(g, "shopthingbg0");
    tap(g, "bagequip", 50); // buy
    const GameRecord& rec = game(g);
    // Tested from the outside in: the list has a slot, the slot is filled, and what it holds is
    // gear. Each test makes the next one valid.
    need(!rec.bagslots.empty() && rec.bagslots[0] && std::holds_alternative<EquipItem>(*rec.bagslots[0]),
         "nothing bought");
    // A copy, because wearing the piece changes the slot it came from.
    const BagSlot bought = rec.bagslots[0];
    r.checkpoint("bought");
    close(g, "bagclose");
    tap(g, "bag", kMove);
    tap(g, "bagthingbg0");
    // The same button that bought in the shop wears the selected piece in the bag.
    tap(g, "bagequip", 30); // wear
    // Slot 0 may now be empty or hold the piece worn before; either differs from what was bought.
    need(game(g).bagslots[0] != bought, "the bought piece is not worn");
    r.checkpoint("worn");
    close(g, "bagclose");
    return r.finish();
}

// A gift code sent to the maker's server (one of our own on 127.0.0.1): its
// reply is kept in the replay, which plays without the server.
RecordedGame::Recording giftCode() {
    // Declared before the game, so it is destroyed after it and stays up for as long as requests
    // can be sent.
    FakeHttpServer server;
    GameOptions o = seeded(19);
    o.servers.makerServer = server.base();
    RecordedGame r(o, savedGame([](GameRecord&) {}));
    GameHarness& g = r.game();
    continueToSaved(r);
    const long gold = SysFigure::ArrToNum(game(g).globalinfo.goldnum);
    tap(g, "setting", kMove);
    tap(g, "settingkey", 2 * kMove); // the settings fly out, then the gift code drops in
    tap(g, "key0");
    // The path contains the code as entered, so it can be built only after the key tap, and the
    // answer has to be in place before "keyyes" sends the request.
    const std::string path = "/kvr/gift/gift.asp?id=" + g.info()->gp->GPneigou.showkey.code();
    server.route(path, {200, "G"});
    tap(g, "keyyes");
    // The reply arrives over a real connection, so the wait is for the box to show, not for a set
    // number of frames.
    need(g.stepUntil([&] { return g.shown("getboxstage"); }, 600), "no reward box");
    need(server.count(path) == 1, "the code was not sent");
    g.step(kMove);
    tap(g, "getbox", 40);
    close(g, "boxclose");
    // Compared with the gold read before the code was sent, so the check does not depend on the
    // starting amount.
    need(SysFigure::ArrToNum(game(g).globalinfo.goldnum) == gold + 600, "no gift");
    r.checkpoint("gift");
    return r.finish();
}

} // namespace

RecordedGame::Recording recordNewGame(bool hostEvents) {
    RecordedGame r(seeded(7));
    newGameToTown(r, hostEvents);
    return r.finish();
}

// The table is built once, at the first call, and lives until the program ends, so the reference
// stays valid. Asking for it plays nothing; a scenario runs when its function is called. The name
// "new_game" is also the file name under which the replay program's test looks for a stored
// replay.
const std::vector<ReplayScript>& replayScripts() {
    static const std::vector<ReplayScript> scripts = {
        {"new_game", [] { return recordNewGame(false); }},
        {"stage_one", stageOne},
        {"defeat_and_continue", defeatAndContinue},
        {"town_services", townServices},
        {"endless_tower", endlessTower},
        {"language_change", languageChange},
        {"wear_gear", wearGear},
        {"buy_gear", buyGear},
        {"gift_code", giftCode},
    };
    return scripts;
}

} // namespace kvr::test
