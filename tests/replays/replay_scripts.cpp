#include "tests/replays/replay_scripts.h"

#include "play/gp.h"
#include "screens/sys_story.h"
#include "shell/kelvoran.h"
#include "tests/support/play_session.h"
#include "tests/support/replay_run.h"

namespace kvr::test {

namespace {

// Frames for a dialog's half-second move to end, with a margin.
constexpr int kMove = 35;

void need(bool ok, const std::string& what) {
    if (!ok) throw ScriptFailed(what);
}

GameOptions seeded(std::uint64_t seed, const std::string& language = "en") {
    GameOptions o;
    o.seed = seed;
    o.language = language;
    return o;
}

void tap(GameHarness& g, const std::string& name, int framesAfter = 1) {
    need(g.shown(name), "\"" + name + "\" is not shown");
    need(g.tap(name, framesAfter), "no control \"" + name + "\"");
}

// From the start menu through the story and the party builder into the town,
// the guide read and closed.
void newGameToTown(RecordedGame& r, bool hostEvents) {
    GameHarness& g = r.game();
    need(g.startUp(), "start-up");
    g.step(kMove);
    r.checkpoint("menu");
    tap(g, "start", kMove);
    for (int page = 0; page < SysStory::pages; ++page) tap(g, "storyclose");
    g.step(kMove);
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
    need(g.stepUntil([&] { return !g.info()->gp->entering && !g.shown("bgstage"); }, 600), "the town entry");
    need(entryDone(g), "the guide");
    g.step(kMove);
    r.checkpoint("town");
}

} // namespace

Replay recordNewGame(bool hostEvents, std::vector<std::pair<std::string, std::string>>* seen) {
    RecordedGame r(seeded(7));
    newGameToTown(r, hostEvents);
    Replay replay = r.finish();
    if (seen) *seen = r.saves();
    return replay;
}

const std::vector<ReplayScript>& replayScripts() {
    static const std::vector<ReplayScript> scripts = {
        {"new_game", [] { return recordNewGame(false); }},
    };
    return scripts;
}

} // namespace kvr::test
