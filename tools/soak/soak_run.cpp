/*
 * Plays the game headless with random or listed touches and stops at the first thing that looks
 * wrong. A Runner turns each episode into a fresh Program, then takes steps one by one: generate()
 * or the given list yields an Action, note() puts it on the touch list, and act() carries it out
 * frame by frame. Every frame checks handlers, tweens and the input lock, and every step checks
 * the display tree and the save file. Failures gather in result_, where the first one wins and
 * ends the loops. The list is written ahead of the step, so a crash still leaves the step that
 * caused it.
 */
#include "tools/soak/soak_run.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/services.h"
#include "platform/value_json.h"
#include "play/gp.h"
#include "registry/controls.h"
#include "registry/save_keys.h"
#include "screens/sys_build.h"
#include "shell/kelvoran.h"
#include "shell/replay.h"
#include "shell/replay_session.h"
#include "state/equipment.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace kvr::soak {

namespace {

// Bounds of what the game may keep running. A screen has a few dozen
// per-frame handlers and a rune's particle trail some hundreds for a moment;
// the fewest seen over a long window stays near the few a screen needs.
constexpr std::size_t kMaxHandlers = 2000;
constexpr std::size_t kMaxTweens = 4000;
// Length in frames of the window over which the least handler count is taken; frame() compares
// that minimum with kSettledHandlers, so short bursts do not count.
constexpr long kSettleWindow = 1200;
// A screen holds a few thousand display objects, some hundreds of layers and
// controls by name; pop-ups that never went would pile up past these.
constexpr std::size_t kMaxObjects = 12000;
constexpr std::size_t kMaxNamed = 8000;
constexpr std::size_t kSettledHandlers = 150;
// Frames the lock may stay set with no dialog and nothing running that could
// release it, and with no dialog at all (no action of the game takes this long).
constexpr int kLockGrace = 30;
constexpr int kLockLimit = 1800;
constexpr int kStartFrames = 3000;

// What a crash prints: written before each step, read by the handlers.
char gCrashNote[1024] = "";

// Runs inside signal handlers, so it keeps to strlen and write and leaves stdio and the heap
// alone, which the interrupted code may have been in the middle of using. An empty note prints
// nothing.
void writeNote() {
    const std::size_t n = std::strlen(gCrashNote);
    if (n && ::write(2, gCrashNote, n) < 0) return;
}

// A step that runs this long (wall clock) means the game hangs.
constexpr unsigned kStepSeconds = 120;

// Leaves by _exit, so no destructors or exit handlers run: the hung step may hold locks or
// half-changed data that they would trip over. The sizes passed to write leave out the closing
// null byte.
extern "C" void onStepTimeout(int) {
    static const char kHung[] = "kvr_soak: a step has run for two minutes: the game hangs\n";
    if (::write(2, kHung, sizeof kHung - 1) < 0) ::_exit(1);
    writeNote();
    ::_exit(1);
}

// After the note, the default action is put back and the signal raised again, so the process still
// dies of the same signal and its parent sees the true cause.
extern "C" void onFatalSignal(int sig) {
    writeNote();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Handlers belong to the process, not to a Runner, so they are installed once however many Runners
// are made. They read gCrashNote, which each step rewrites.
void installCrashNote() {
    static bool done = false;
    if (done) return;
    done = true;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer ends the process itself when it finds an error, so the note is hooked to that
    // ending as well.
    __sanitizer_set_death_callback(writeNote);
#endif
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onFatalSignal);
    std::signal(SIGALRM, onStepTimeout);
}

// A cheap identity for a file, to tell whether it was written since the last look. The inode
// catches a file replaced by a rename even when size and time agree. A default stamp stands for a
// file that is not there.
struct FileStamp {
    bool exists = false;
    ino_t ino = 0;
    off_t size = 0;
    long long mtime = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    // Seconds and nanoseconds are joined in one number, so that two saves within the same second
    // still differ where the file system keeps such fine times.
    return {true, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// A file that cannot be opened gives an empty string, the same as an empty file; checkStep() then
// leaves it to the JSON reader to refuse the text.
std::string readAll(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// The label is one field of a list line, so blanks, line breaks and the # sign become underscores:
// "start button" turns into "start_button". An object without a name is written as "?".
std::string labelOf(const plat::DisplayObject& o) {
    std::string s = o.name.empty() ? "?" : o.name;
    for (char& c : s)
        if (c == ' ' || c == '\t' || c == '\n' || c == '#') c = '_';
    return s;
}

// Where an object lies, in output pixels.
plat::Rect screenRect(const plat::DisplayObject& o) {
    // The viewport offset of the root is added because touches are sent in output pixels. An
    // object that hangs under no root keeps its bounds as they are.
    plat::Rect b = o.boundsOnScreen();
    if (const plat::Root* r = o.root()) {
        b.x += r->viewport().x;
        b.y += r->viewport().y;
    }
    return b;
}

// Climbs from the hit object through its parents, so a hit on a button's inner image counts as a
// hit on the button. A null hit gives false.
bool within(const plat::DisplayObject* hit, const plat::DisplayObject* obj) {
    for (const plat::DisplayObject* p = hit; p; p = p->parent())
        if (p == obj) return true;
    return false;
}

// One run of the game program: its folder lock, platform and host.
// The host runs on the recorder's platform, so that each run can also be
// written as a replay of the game's own.
struct Program {
    std::unique_ptr<plat::FolderLock> lock;
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<Kelvoran> host;
    // Users go before what they use: the host runs on the recorder's platform, and the recorder
    // wraps the real one. The lock goes last, so the folder stays held until nothing of this run
    // can write into it.
    ~Program() {
        host.reset();
        recorder.reset();
        platform.reset();
        lock.reset();
    }
};

// A place a touch may aim at. The pointer is not owned and is used only within one generate()
// call, during which no frame runs that could remove the object.
struct Target {
    plat::DisplayObject* obj = nullptr;
    plat::Rect b;
    bool pressable = false; // a button with handlers
};

// Holds one whole run. result_, the generator and the touch list go on across episodes, while
// prog_ is replaced by each begin(). fail() does not throw, so code that goes on after a check has
// to ask failed().
class Runner {
public:
    // Build and seed both go into the generator, so one seed gives each build its own run, and the
    // same pair gives the same choices again.
    explicit Runner(const Options& o) : o_(o), rng_(o.seed * 0x9E3779B97F4A7C15ULL + static_cast<int>(o.build)) {
        installCrashNote();
        // Without a path, or when the file cannot be opened, log_ stays null and note() does
        // nothing; the run itself goes on.
        if (!o_.logPath.empty()) log_ = std::fopen(o_.logPath.c_str(), "w");
        note(header(o_));
    }
    ~Runner() {
        // The game is taken down while the crash note and the alarm are still set, so a crash or
        // hang in its destructors is reported too. Only then are they cleared, so that later
        // trouble in the process is not put down to this run.
        prog_.reset();
        if (log_) std::fclose(log_);
        gCrashNote[0] = '\0';
        ::alarm(0);
    }

    // The sound effects an episode played, as a measure of what it reached.
    void countSounds() {
        // Adds the whole play log of the current Program, so it must run once for each Program:
        // begin() calls it just before the old one goes, and the end of a run calls it for the
        // last. A second call on the same one would count its sounds twice.
        if (!prog_ || !prog_->platform) return;
        if (const auto* plays = prog_->platform->playLog())
            for (const auto& p : *plays)
                if (!p.music) ++result_.sounds[std::filesystem::path(p.path).stem().string()];
        // The first world start of a host is no restart: three starts add two, and a host that
        // never got as far as a start adds nothing.
        if (prog_->host) result_.worldRestarts += std::max(0, prog_->host->worldStarts() - 1);
    }

    // The effects are summed from result_.sounds, so countSounds() has to come first or the last
    // episode is missing from the total.
    End ending() const {
        End e;
        e.frames = result_.frames;
        for (const auto& [name, n] : result_.sounds) e.effects += n;
        return e;
    }

    // Steps are counted over the whole run and cut into episodes: with 10 steps and 4 to an
    // episode, new ones begin at steps 0, 4 and 8, and the last has two. An episode length of zero
    // or less counts as 1, which keeps the remainder from dividing by zero.
    Result random() {
        int episode = 0;
        for (int step = 0; step < o_.steps && !failed(); ++step) {
            if (step % std::max(1, o_.episodeSteps) == 0) {
                const Episode e = nextEpisode(++episode);
                note(formatEpisode(e));
                if (!begin(e)) break;
            }
            const Action a = generate();
            note(formatAction(a));
            act(a);
        }
        countSounds();
        // Only a run that passed gets an end line, so a list without one tells that the run
        // stopped early.
        if (!failed()) note(formatEnd(ending()));
        return result_;
    }

    // Takes every choice from the list and none from the generator, so changes to the random part
    // leave old lists playable. Lines that hold nothing are passed over. A list without an end
    // line is played through with no totals to compare.
    Result replay(const std::vector<Line>& lines) {
        bool begun = false;
        for (const Line& l : lines) {
            if (failed()) break;
            if (l.episode) {
                note(formatEpisode(*l.episode));
                begun = begin(*l.episode);
                if (!begun) break;
            } else if (l.action) {
                if (!begun) {
                    fail("a step before the first episode");
                    break;
                }
                note(formatAction(*l.action));
                act(*l.action);
            } else if (l.end) {
                countSounds();
                const End now = ending();
                // Equal frames and effects are the sign that the game went the same way. Lines
                // after the end line are not played.
                if (now.frames != l.end->frames || now.effects != l.end->effects)
                    fail("the replay went another way: " + formatEnd(now) + " where the list has " + formatEnd(*l.end));
                return result_;
            }
        }
        countSounds();
        return result_;
    }

private:
    // ---- the touch list and failures ----
    void note(const std::string& line) {
        if (!log_) return;
        std::fputs(line.c_str(), log_);
        std::fputc('\n', log_);
        // Flushed line by line, because a crash or _exit would lose whatever stdio still held, and
        // that would be the very step that matters.
        std::fflush(log_);
    }

    bool failed() const { return !result_.ok; }

    // Keeps the first reason, as later ones are often its consequences. The game's replay is
    // written at once, while the Program that failed still exists.
    void fail(const std::string& why) {
        if (failed()) return;
        result_.ok = false;
        result_.why = why;
        writeGameReplay();
    }

    // Each call replaces the alarm set before, so the two minutes count from the start of the
    // current step or episode and not of the run.
    void setCrashNote() {
        ::alarm(kStepSeconds);
        // Formatted here, ahead of the step, so that the signal handlers have only to write it
        // out. A long path is cut to fit the buffer.
        std::snprintf(gCrashNote, sizeof gCrashNote,
                      "\nkvr_soak: stopped in build %d, seed %llu, episode %d, step %d; the touch list is in %s\n",
                      static_cast<int>(o_.build), static_cast<unsigned long long>(o_.seed), result_.episode,
                      result_.step, o_.logPath.empty() ? "(no list kept)" : o_.logPath.c_str());
    }

    plat::Engine& engine() { return prog_->platform->engine(); }
    // Null while no host is up or the host has no world yet, as during start-up, so callers test
    // it. engine() has no such test and needs a Program with a platform.
    World* world() { return prog_ && prog_->host ? prog_->host->world() : nullptr; }

    // ---- episodes ----
    Episode nextEpisode(int n) {
        Episode e;
        e.number = n;
        e.seed = rng_() % 1000000000ULL + 1;
        e.lang = pick(5) == 0 ? "zh-CN" : "en";
        // The first episode starts at the menu, as there is no folder yet to resume. After that,
        // two in ten start at the menu, two in ten resume and six in ten continue a saved game.
        const int kind = n == 1 ? 0 : pick(10);
        if (kind < 2) {
            e.start = Episode::Start::Menu;
        } else if (kind < 4) {
            e.start = Episode::Start::Resume;
        } else {
            e.start = Episode::Start::Game;
            const int where = pick(10);
            // Three in ten saved games lie in the town, where the floor keeps its default of 1,
            // five in ten on a stage and two in ten in the tower.
            if (where < 3) {
                e.stage = 0;
            } else if (where < 8) {
                // A quarter of these draw from stages 1 to 32, the rest from 1 to 4, so the early
                // stages come up most often.
                e.stage = pick(4) == 0 ? 1 + pick(32) : 1 + pick(4);
                e.floor = 1 + pick(2);
            } else {
                e.stage = -1;
                e.floor = 1 + pick(25);
            }
            e.recordSeed = rng_() % 1000000000ULL + 1;
            e.gold = pick(3000);
        }
        return e;
    }

    std::string folderFor(int episode) const { return o_.dataRoot + "/e" + std::to_string(episode); }

    bool begin(const Episode& e) {
        result_.episode = e.number;
        result_.step = 0;
        setCrashNote();
        // A resume with no earlier folder, as when a list opens with one, falls back to a new
        // folder for this episode.
        const bool resume = e.start == Episode::Start::Resume && !dataDir_.empty();
        countSounds();
        // The old Program must be gone before the new lock is taken: a resumed episode uses the
        // same folder, and the old run would still hold it.
        prog_.reset();
        if (!resume) dataDir_ = folderFor(e.number);
        prog_ = std::make_unique<Program>();
        prog_->lock = std::make_unique<plat::FolderLock>(dataDir_);
        if (prog_->lock->state() != plat::FolderLock::State::Held) {
            fail("the data folder " + dataDir_ + " could not be locked");
            return false;
        }
        plat::PlatformOptions po;
        po.headless = true;
        po.width = o_.width;
        po.height = o_.height;
        po.dataDir = dataDir_;
        po.resDir = o_.resDir;
        po.language = e.lang;
        po.seed = e.seed;
        // Written after the folder is locked and before the platform is made, so the game finds
        // the record when it starts up.
        if (e.start == Episode::Start::Game) saveGame(e);
        prog_->platform = plat::makeHeadlessPlatform(po);
        // The replay needs the same seed, size, language and build as the platform options above,
        // or it would not retrace this run.
        Replay header;
        header.seed = e.seed;
        header.width = o_.width;
        header.height = o_.height;
        header.language = e.lang;
        header.build = o_.build;
        prog_->recorder = std::make_unique<ReplayRecorder>(*prog_->platform, std::move(header));
        HostConfig hc;
        hc.build = o_.build;
        hc.servers = ServerConfig::offline();
        prog_->host = std::make_unique<Kelvoran>(prog_->recorder->platform(), std::move(hc));
        prog_->recorder->nameControlsOf(*prog_->host);
        // The host names a set-aside path when it could not read the record. On a resumed folder
        // that means the run before left a record that the game itself cannot load.
        if (resume && !prog_->host->so().setAsidePath().empty()) {
            fail("the record of the last run did not read back: kept aside as " + prog_->host->so().setAsidePath());
            return false;
        }
        // The watches belong to one Program. A cleared stamp makes the next checkStep() read the
        // record afresh, and a null dialogWorld_ makes the first running frame list the dialogs
        // again.
        stamp_ = {};
        dialogs_.clear();
        dialogWorld_ = nullptr;
        resetLockWatch();
        // Start-up goes through frame(), so the limits on handlers and tweens hold here too, and
        // its frames count in the total that the end line records.
        for (int f = 0; f < kStartFrames && !failed(); ++f) {
            frame();
            if (world() && world()->step() == World::Step::Running) break;
        }
        if (failed()) return false;
        if (!world() || world()->step() != World::Step::Running) {
            fail("start-up did not finish in " + std::to_string(kStartFrames) + " frames");
            return false;
        }
        if (e.start == Episode::Start::Game) {
            // The saved game is continued from the start menu.
            plat::DisplayObject* go = world()->img()["continue"];
            if (!go || !go->shownOnScreen()) {
                fail("the start menu offers no continue for the saved game");
                return false;
            }
            const plat::Rect b = screenRect(*go);
            const double x = b.x + b.width / 2, y = b.y + b.height / 2;
            // This tap is part of beginning the episode and is not written as a step; a replay
            // makes it again from the episode line.
            engine().touch(plat::TouchPhase::Began, x, y);
            frames(1);
            engine().touch(plat::TouchPhase::Ended, x, y);
            frames(1);
        }
        checkStep();
        return !failed();
    }

    // The episode's saved game, written into its fresh data folder before the game starts.
    void saveGame(const Episode& e) {
        // The record is drawn only from recordSeed, so the same episode line builds the same saved
        // game on replay. Draws added or moved here or in the helpers change what old lists lead
        // to.
        plat::SeededRandom roll(e.recordSeed);
        GameRecord record = BuildHero(Rndhero(roll, std::nullopt));
        record.globalinfo.curstage = SysFigure::NumEncrypt(e.stage);
        record.globalinfo.curfloor = SysFigure::NumEncrypt(e.floor);
        record.globalinfo.goldnum = SysFigure::NumEncrypt(e.gold);
        const int progress = SysFigure::ArrToNum(record.globalinfo.progress);
        // Progress is raised to the chosen stage when it lies below it, and never lowered.
        if (e.stage > progress) record.globalinfo.progress = SysFigure::NumEncrypt(e.stage);
        // Enriching comes before fillParty() because it replaces the whole bag; the other way
        // round, the revive and the potion would be lost. It also means that reserves added by
        // fillParty() get no runes here.
        if (e.recordSeed % 2 == 0) enrich(record, roll);
        fillParty(record, roll, e);
        plat::SaveStore store(dataDir_);
        const auto so = store.open(saveRecordName(o_.build));
        so->set(keys::story, 1);
        storePlaydata(*so, record);
        if (!so->flush()) fail("the saved game could not be written into " + dataDir_);
    }

    // Every saved game has a full party of three. Past a floor's first (where
    // level entry keeps the saved HP) one reserve is fallen and the other
    // hurt, so that lead swaps, revives and party heals have someone to act
    // on; the quick-use bar's bag cells hold a revive and a party potion, and
    // the leader often carries the party heal rune.
    static void fillParty(GameRecord& record, plat::Random& roll, const Episode& e) {
        // Gives 0 to n - 1 for a roll from 0 up to but not including 1, so 1 + draw(3) is 1, 2 or
        // 3.
        auto draw = [&](int n) { return static_cast<int>(roll.next() * n); };
        // Starts at 1, since place 0 is the leader, who must already be there: the rune below is
        // set on him without a test. Places already taken are kept.
        for (std::size_t s = 1; s < record.partyheroes.size(); ++s)
            if (!record.partyheroes[s]) record.partyheroes[s] = rndhero(roll, 1 + draw(5));
        if (record.bagslots.size() < 2) record.bagslots.resize(2);
        record.bagslots[0] = ConsumableItem{14, SysFigure::NumEncrypt(1 + draw(3))};
        record.bagslots[1] = ConsumableItem{20, SysFigure::NumEncrypt(1 + draw(3))};
        if (draw(2) == 0) record.partyheroes[0]->fuwenslot1 = BuildFuwen(roll, 4);
        if (e.stage == 0 || e.floor == 1) return;
        globalinfo& g = record.globalinfo;
        // The reserves are 1 and 2, so 3 - fallen names the other one: with 1 fallen, 2 is hurt
        // and starts with 1 to 20 HP.
        const int fallen = 1 + draw(2);
        setstartvalue(g.starthp, fallen, SysFigure::NumEncrypt(0));
        setstartvalue(g.starthp, 3 - fallen, SysFigure::NumEncrypt(1 + draw(20)));
    }

    // Half the saved games carry more: a larger bag full of equipment, runes,
    // stones and consumables, hor and gold to spend, runes on the leader.
    static void enrich(GameRecord& record, plat::Random& roll) {
        auto draw = [&](int n) { return static_cast<int>(roll.next() * n); };
        globalinfo& g = record.globalinfo;
        // From 10 to 75 cells. The same number sets the stored size and the length of bagslots,
        // which have to agree.
        const int bagsize = 10 + draw(66);
        g.bagsize = SysFigure::NumEncrypt(bagsize);
        g.goldnum = SysFigure::NumEncrypt(SysFigure::ArrToNum(g.goldnum) * 20);
        g.hornum = SysFigure::NumEncrypt(draw(5000));
        record.bagslots.assign(static_cast<std::size_t>(bagsize), std::nullopt);
        for (auto& slot : record.bagslots) {
            // One cell in five stays empty, so the bag has room for pick-ups. Values in a braced
            // list are evaluated from left to right, so the draws for an item's kind and count
            // come in the same order with any compiler.
            switch (draw(5)) {
            case 0: slot = BuildEquip(roll); break;
            case 1: slot = BuildFuwen(roll); break;
            case 2: slot = StoneItem{draw(4), SysFigure::NumEncrypt(1 + draw(20))}; break;
            case 3: slot = ConsumableItem{11 + draw(14), SysFigure::NumEncrypt(1 + draw(9))}; break;
            default: break;
            }
        }
        for (auto& hero : record.partyheroes) {
            if (!hero) continue;
            hero->fuwenslot1 = BuildFuwen(roll);
            hero->fuwenslot2 = BuildFuwen(roll);
        }
    }

    // The run of the failing episode as a replay of the game's own, beside the touch list.
    void writeGameReplay() {
        // Named after the touch list: "run.txt" in episode 3 gives "run-episode3.replay.json".
        // Without a list path no replay is written, and gameReplay is set only when the write
        // succeeded.
        if (!prog_ || !prog_->recorder || o_.logPath.empty()) return;
        std::string path = o_.logPath;
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0) path.resize(path.size() - 4);
        path += "-episode" + std::to_string(result_.episode) + ".replay.json";
        std::string error;
        if (writeReplayFile(path, prog_->recorder->replay(), &error)) result_.gameReplay = path;
    }

    // ---- steps ----
    void act(const Action& a) {
        // Counted before anything happens, so the crash note set below names this step. playSteps
        // goes by the screen the step starts on, not the one it leads to.
        ++result_.step;
        if (World* w = world(); w && ui::showing(w->sparr(), "totgamestage")) ++result_.playSteps;
        setCrashNote();
        auto& life = prog_->platform->lifecycle();
        switch (a.kind) {
        case Action::Kind::Tap:
            engine().touch(plat::TouchPhase::Began, a.x, a.y);
            frames(a.held);
            engine().touch(plat::TouchPhase::Ended, a.x, a.y);
            frames(a.frames);
            break;
        case Action::Kind::Drag: {
            engine().touch(plat::TouchPhase::Began, a.x, a.y);
            frames(1);
            // A list may hold zero moves; at least one is made, which also keeps the division
            // below from dividing by zero.
            const int moves = std::max(1, a.held);
            for (int i = 1; i <= moves; ++i) {
                // The finger goes in equal parts and ends exactly on the target: from 30 to 90 in
                // 4 moves it passes 45, 60, 75 and 90, with a frame after each so the game sees
                // them one by one.
                const double f = static_cast<double>(i) / moves;
                engine().touch(plat::TouchPhase::Moved, a.x + (a.x2 - a.x) * f, a.y + (a.y2 - a.y) * f);
                frames(1);
            }
            engine().touch(plat::TouchPhase::Ended, a.x2, a.y2);
            frames(a.frames);
            break;
        }
        case Action::Kind::Back:
            life.notifyBack();
            frames(a.frames);
            break;
        case Action::Kind::Pause:
            life.notifyActive(false);
            // The engine is stepped while the game is in the background too, so work that wrongly
            // relies on being in front gets its chance to show.
            frames(a.frames);
            life.notifyActive(true);
            frames(a.after);
            break;
        case Action::Kind::Wait: frames(a.frames); break;
        }
        checkStep();
        if (o_.trace) trace();
    }

    // One line a step on stderr: the lock, the counts and the dialogs shown.
    void trace() {
        std::size_t handlers = 0, tweens = 0;
        for (const auto& r : engine().roots()) {
            handlers += r->frames().size();
            tweens += r->juggler().size();
        }
        std::string shown;
        if (World* w = world()) {
            for (const auto& d : dialogs_)
                if (ui::showing(w->sparr(), d)) shown += " " + d;
            if (ui::showing(w->sparr(), "totgamestage")) shown += " (play)";
        }
        std::size_t objects = 0;
        for (const auto& r : engine().roots()) objects += treeSize(*r);
        World* w = world();
        std::fprintf(stderr, "step %d: %s handlers %zu tweens %zu objects %zu named %zu layers %zu%s\n", result_.step,
                     w && ui::locked(w->sysinfo()) ? "locked" : "free", handlers, tweens, objects,
                     w ? w->img().objects.size() : 0, w ? w->sparr().layers.size() : 0, shown.c_str());
    }

    // Counts the object itself and everything below it, hidden ones included, since pop-ups that
    // were hidden but never removed are what the limit is there to find.
    static std::size_t treeSize(const plat::DisplayObject& o) {
        std::size_t n = 1;
        if (auto* c = dynamic_cast<const plat::Container*>(&o))
            for (const auto& child : c->children()) n += treeSize(*child);
        return n;
    }

    // Stops as soon as a check fails, so the frame count and the replay end close to the fault.
    void frames(int n) {
        for (int i = 0; i < n && !failed(); ++i) frame();
    }

    // ---- checks ----
    void frame() {
        engine().step();
        std::size_t handlers = 0, tweens = 0;
        for (const auto& r : engine().roots()) {
            handlers += r->frames().size();
            tweens += r->juggler().size();
        }
        ++result_.frames;
        result_.maxHandlers = std::max(result_.maxHandlers, handlers);
        result_.maxTweens = std::max(result_.maxTweens, tweens);
        if (handlers > kMaxHandlers) fail(std::to_string(handlers) + " per-frame handlers are running");
        if (tweens > kMaxTweens) fail(std::to_string(tweens) + " tweens are running");
        // A burst lifts the highest count but not the least: handlers that jump from 40 to 400 and
        // back leave 40 and pass, while 151 or more in every frame of the window fail. Windows
        // follow the run's frame count, so one may span two episodes.
        windowLeast_ = std::min(windowLeast_, handlers);
        if (result_.frames % kSettleWindow == 0) {
            if (windowLeast_ > kSettledHandlers)
                fail("never fewer than " + std::to_string(windowLeast_) + " per-frame handlers in " +
                     std::to_string(kSettleWindow) + " frames");
            // The largest value of the type, so the first frame of the next window sets the
            // minimum.
            windowLeast_ = static_cast<std::size_t>(-1);
        }
        watchLock(handlers, tweens);
    }

    void resetLockWatch() {
        idleHandlers_ = 0;
        quiet_ = 0;
        lockedBare_ = 0;
    }

    // Layers hidden when the world first runs are its dialogs (the play
    // screen itself and the other players' heroes aside), with the cover.
    void snapshotDialogs(World& w) {
        // Kept only to be compared with the current world: when the game builds a new one,
        // watchLock() sees another pointer and lists the dialogs again.
        dialogWorld_ = &w;
        dialogs_.clear();
        for (const auto& [name, layer] : w.sparr().layers)
            if (layer && !layer->visible && name != "totgamestage" && name != "Talkplayerstage")
                dialogs_.push_back(name);
        // Added by hand, as the loop misses it when it is visible at this moment. If the loop did
        // take it, the second entry changes nothing in dialogShown().
        dialogs_.push_back("bgstage");
        resetLockWatch();
    }

    bool dialogShown(World& w) const {
        return std::any_of(dialogs_.begin(), dialogs_.end(),
                           [&](const std::string& n) { return ui::showing(w.sparr(), n); });
    }

    // Looks for a lock that nothing is going to release. While input is free, idleHandlers_
    // follows the handler count; once the lock is set, more handlers than that, or any tween,
    // count as work that may still release it.
    void watchLock(std::size_t handlers, std::size_t tweens) {
        World* w = world();
        if (!w || w->step() != World::Step::Running) return;
        if (dialogWorld_ != w) snapshotDialogs(*w);
        Sysinfo& info = w->sysinfo();
        if (!ui::locked(info) || !ui::showing(w->sparr(), "totgamestage")) {
            idleHandlers_ = handlers;
            quiet_ = 0;
            lockedBare_ = 0;
            return;
        }
        // A dialog may hold the lock for as long as it is open, so both counts start over.
        // idleHandlers_ is left alone, or the dialog's own handlers would raise the level that
        // later counts as idle.
        if (dialogShown(*w)) {
            quiet_ = 0;
            lockedBare_ = 0;
            return;
        }
        ++lockedBare_;
        // With 40 handlers when idle, 42 under the lock mean that something is still running. Back
        // at 40 with no tweens, quiet_ climbs and the 31st such frame in a row fails. lockedBare_
        // climbs in both cases, so work that never ends is caught at frame 1801.
        const bool pending = tweens > 0 || handlers > idleHandlers_;
        quiet_ = pending ? 0 : quiet_ + 1;
        if (quiet_ > kLockGrace)
            fail("the input lock is set on the play screen with no dialog, timer or tween to release it");
        else if (lockedBare_ > kLockLimit)
            fail("the input lock has been set for " + std::to_string(lockedBare_) +
                 " frames on the play screen with no dialog open");
    }

    // The display tree and the name maps stay bounded; the record on disk
    // reads back as a record, and its saved game as a game.
    void checkStep() {
        if (failed() || !prog_) return;
        std::size_t objects = 0;
        for (const auto& r : engine().roots()) objects += treeSize(*r);
        if (objects > kMaxObjects) fail(std::to_string(objects) + " display objects are on the screen");
        if (World* w = world(); w && w->img().objects.size() + w->sparr().layers.size() > kMaxNamed)
            fail(std::to_string(w->img().objects.size() + w->sparr().layers.size()) + " layers and controls by name");
        const std::string& path = prog_->host->so().path();
        const FileStamp now = stampOf(path);
        // Reading and parsing the record is the dear part, so it is done only when the file
        // changed since the last step. A file that does not exist yet is no failure.
        if (now == stamp_) return;
        stamp_ = now;
        if (!now.exists) return;
        std::string why;
        auto rec = plat::recordFromJson(readAll(path), &why);
        if (!rec) {
            fail("the save record " + path + " does not read back: " + why);
            return;
        }
        // The values go into a record of their own, so loading the saved game here does not touch
        // the one the running game uses. A record without saved game data is accepted, as before
        // the first game.
        plat::SaveRecord copy("soak", "");
        for (auto& [k, v] : *rec) copy.set(k, v);
        if (copy.has(keys::playdata) && !loadPlaydata(copy)) fail("the saved game in " + path + " does not read back");
    }

    // ---- random steps ----
    int pick(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    // The top 53 bits, as many as a double holds exactly, give a value from 0 up to but not
    // including 1. The standard fixes this engine's output but not the method of its
    // distributions, so plain arithmetic keeps a seed's run the same with every library.
    double within01() { return static_cast<double>(rng_() >> 11) / static_cast<double>(1ULL << 53); }

    // Mostly short waits, so that touches land in the middle of animations, and some long enough
    // for them to finish. Normally half are 1 to 5 frames, 35 in a hundred 6 to 30 and the rest 31
    // to 90; in a rush nine in ten are 1 to 3 and the others 4 to 43.
    int framesAfter() {
        const int r = pick(100);
        if (o_.rush) return r < 90 ? 1 + pick(3) : 4 + pick(40);
        if (r < 50) return 1 + pick(5);
        if (r < 85) return 6 + pick(25);
        return 31 + pick(60);
    }

    void collect(plat::DisplayObject& o, std::vector<Target>& buttons, std::vector<Target>& areas) {
        // A hidden or untouchable object takes its whole subtree out, since its children cannot be
        // touched either.
        if (!o.visible || !o.touchable || o.disposed()) return;
        if (auto* b = dynamic_cast<plat::Button*>(&o)) {
            // Disabled buttons and those without handlers are listed too, only not as pressable:
            // they are tapped now and then to see that nothing comes of it. The rectangles stay
            // empty until reachable() fills them.
            buttons.push_back({b, plat::Rect{}, b->enabled() && b->triggeredCount() > 0});
            return; // its skin is its look, not more controls
        }
        if (o.hasTouchHandlers()) areas.push_back({&o, plat::Rect{}, false});
        if (auto* c = dynamic_cast<plat::Container*>(&o))
            for (const auto& child : c->children()) collect(*child, buttons, areas);
    }

    // Keeps the targets whose centre a touch would reach.
    void reachable(std::vector<Target>& ts) {
        const double W = o_.width, H = o_.height;
        // Drops whatever has no size, has its centre off the screen or is covered there by
        // something else, and stores the rectangle of the rest for pointIn(). The hit may be a
        // child of the target, hence within().
        std::erase_if(ts, [&](Target& t) {
            const plat::Rect b = screenRect(*t.obj);
            t.b = b;
            const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
            if (b.width <= 0 || b.height <= 0 || cx < 0 || cy < 0 || cx >= W || cy >= H) return true;
            return !within(engine().hitTest(cx, cy), t.obj);
        });
    }

    // The grid cells ("landbg") or the quick-use slots ("fastbg") while the
    // play screen shows no dialog.
    std::vector<Target> playTargets(const std::string& stem, int count) {
        // An empty result for the grid also tells generate() that play is not open to touches,
        // which switches the weights in pickMove(). Cells are not put through the hit test, so a
        // tap may land on something lying over them.
        std::vector<Target> cells;
        World* w = world();
        if (!w || !ui::showing(w->sparr(), "totgamestage") || dialogShown(*w)) return cells;
        for (int i = 0; i < count; ++i) {
            plat::DisplayObject* o = w->img()[stem + std::to_string(i)];
            if (!o || !o->shownOnScreen()) continue;
            cells.push_back({o, screenRect(*o), true});
        }
        return cells;
    }

    // A point of the rectangle near its centre, on the screen.
    plat::Point pointIn(const plat::Rect& b, double spread) {
        // The spread is the share of each side that may be hit: 0.7 gives 15 to 85 percent, so in
        // a rectangle at x 50 and 100 wide the touch falls between 65 and 135.
        const double x = b.x + b.width * (0.5 + (within01() - 0.5) * spread);
        const double y = b.y + b.height * (0.5 + (within01() - 0.5) * spread);
        // Rectangles may reach past the edge, so the point is held to the last pixel, width - 1.
        return {std::clamp(x, 0.0, o_.width - 1.0), std::clamp(y, 0.0, o_.height - 1.0)};
    }

    Action tapOn(const Target& t, double spread) {
        Action a;
        a.kind = Action::Kind::Tap;
        const plat::Point p = pointIn(t.b, spread);
        a.x = p.x;
        a.y = p.y;
        // One tap in eight is held for 2 to 21 frames, so that long presses come up as well.
        a.held = pick(8) == 0 ? 2 + pick(20) : 1;
        a.frames = framesAfter();
        a.label = labelOf(*t.obj);
        return a;
    }

    // What a random step sets out to do. It is finer than Action::Kind: the first six and Anywhere
    // all end as taps and differ only in how the point is chosen.
    enum class Move { Marked, Cell, Bar, Live, Button, Area, Drag, Anywhere, Back, Pause, Wait };

    // On the play screen with no dialog the grid takes most touches, the cells
    // that show a move or attack marker first; elsewhere the controls do.
    Move pickMove(bool grid) {
        struct Weight {
            Move move;
            int play, other;
        };
        static constexpr Weight kWeights[] = {
            {Move::Marked, 30, 0}, {Move::Cell, 18, 0}, {Move::Bar, 6, 0},    {Move::Live, 12, 50},
            {Move::Button, 3, 8},  {Move::Area, 3, 10}, {Move::Drag, 10, 8},  {Move::Anywhere, 3, 6},
            {Move::Back, 3, 4},    {Move::Pause, 2, 2}, {Move::Wait, 16, 12},
        };
        int total = 0;
        for (const auto& w : kWeights) total += grid ? w.play : w.other;
        // Walks along the weights until the draw is used up: on the grid a draw of 35 less 30
        // leaves 5, less 18 falls below zero, so it is a Cell. A weight of 0 can never take the
        // draw below zero, so that move is not chosen.
        int r = pick(total);
        for (const auto& w : kWeights) {
            r -= grid ? w.play : w.other;
            if (r < 0) return w.move;
        }
        return Move::Wait;
    }

    // The vector must not be empty, since pick() would give 0 and index past its end; callers test
    // this first. The reference is good only while the vector stays unchanged.
    template <class T> const T& any(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(pick(static_cast<int>(v.size())))];
    }

    Action generate() {
        std::vector<Target> buttons, areas;
        // Targets are gathered anew for every step, because the frames since the last one may have
        // moved or removed anything.
        for (const auto& r : engine().roots()) collect(*r, buttons, areas);
        reachable(buttons);
        reachable(areas);
        std::vector<Target> live, marked;
        for (const auto& b : buttons)
            if (b.pressable) live.push_back(b);
        const std::vector<Target> cells = playTargets("landbg", 36), bar = playTargets("fastbg", 4);
        for (const Target& cell : cells) {
            // The marker has the same number as its cell: cutting the six letters of "landbg" from
            // "landbg7" leaves "7", and so "landmove7".
            const plat::DisplayObject* m = world()->img()["landmove" + cell.obj->name.substr(6)];
            if (m && m->shownOnScreen()) marked.push_back(cell);
        }
        // Taps on a target of a kind, somewhere near its centre.
        struct TapOn {
            Move move;
            const std::vector<Target>* from;
            double spread;
        };
        const TapOn taps[] = {{Move::Marked, &marked, 0.7}, {Move::Cell, &cells, 0.7},     {Move::Bar, &bar, 0.7},
                              {Move::Live, &live, 0.6},     {Move::Button, &buttons, 0.9}, {Move::Area, &areas, 0.95}};
        // A move that finds no target is drawn again. The loop comes to an end because Back,
        // Pause, Wait and Anywhere need no target and have a weight on every screen.
        for (;;) {
            Action a;
            const Move move = pickMove(!cells.empty());
            if (const auto* t =
                    std::find_if(std::begin(taps), std::end(taps), [&](const TapOn& k) { return k.move == move; });
                t != std::end(taps)) {
                if (t->from->empty()) continue;
                return tapOn(any(*t->from), t->spread);
            }
            switch (move) {
            case Move::Drag: {
                // Between grid cells, or from anything reachable to anything.
                std::vector<Target> from = cells.empty() ? live : cells;
                for (const auto& t : bar) from.push_back(t);
                for (const auto& t : areas) from.push_back(t);
                if (from.empty()) continue;
                std::vector<Target> to = from;
                for (const auto& b : live) to.push_back(b);
                const Target& f = any(from);
                const Target& t = any(to);
                a.kind = Action::Kind::Drag;
                const plat::Point p = pointIn(f.b, 0.6), q = pointIn(t.b, 0.6);
                a.x = p.x;
                a.y = p.y;
                a.x2 = q.x;
                a.y2 = q.y;
                a.held = 1 + pick(8);
                a.frames = framesAfter();
                a.label = labelOf(*f.obj) + ">" + labelOf(*t.obj);
                return a;
            }
            case Move::Anywhere:
                a.kind = Action::Kind::Tap;
                // Aimed at nothing, so it has no label, and it may well hit bare background.
                a.x = within01() * o_.width;
                a.y = within01() * o_.height;
                a.frames = framesAfter();
                return a;
            case Move::Back:
                a.kind = Action::Kind::Back;
                a.frames = framesAfter();
                return a;
            case Move::Pause:
                a.kind = Action::Kind::Pause;
                // From 0 to 59 frames in the background; with 0 the game is told to leave and to
                // return with no frame between.
                a.frames = pick(60);
                a.after = framesAfter();
                return a;
            case Move::Wait:
                a.kind = Action::Kind::Wait;
                a.frames = framesAfter() + pick(60);
                return a;
            default: continue;
            }
        }
    }

    Options o_;
    std::mt19937_64 rng_;
    std::FILE* log_ = nullptr;
    Result result_;
    std::unique_ptr<Program> prog_;
    // Outlives the Program, since a resumed episode has to find the folder of the one before.
    std::string dataDir_;
    FileStamp stamp_;
    std::vector<std::string> dialogs_;
    const World* dialogWorld_ = nullptr;
    std::size_t idleHandlers_ = 0;
    int quiet_ = 0;
    int lockedBare_ = 0;
    // Starts at the largest value, like after each window, so the first frame replaces it.
    std::size_t windowLeast_ = static_cast<std::size_t>(-1);
};

} // namespace

// The Runner is a temporary: by the time the caller has the result, the game is closed and the
// touch list is complete on file.
Result run(const Options& options) { return Runner(options).random(); }

Result replay(const Options& options, const std::vector<Line>& lines) { return Runner(options).replay(lines); }

// Writes the first line of a list in the form that parseHeader() takes apart, such as "kvr_soak
// build 0 size 360x640 seed 5"; the two have to change together.
std::string header(const Options& o) {
    return "kvr_soak build " + std::to_string(static_cast<int>(o.build)) + " size " + std::to_string(o.width) + "x" +
           std::to_string(o.height) + " seed " + std::to_string(o.seed);
}

// Sets build and size only after all of them passed, so a refused line leaves the options as they
// were. Words missing from a short line stay empty and fail the comparisons.
bool parseHeader(const std::string& line, Options& o) {
    std::istringstream in(line);
    std::string w[6];
    for (auto& s : w) in >> s;
    if (w[0] != "kvr_soak" || w[1] != "build" || w[3] != "size") return false;
    int build = 0, width = 0, height = 0;
    char x = 0;
    std::istringstream size(w[4]);
    if (!(std::istringstream(w[2]) >> build) || build < 0 || build > 2 || !(size >> width >> x >> height) || x != 'x' ||
        width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    o.build = buildFromNumber(build);
    o.width = width;
    o.height = height;
    // The seed is optional: a header without it is accepted and leaves the seed in the options
    // alone.
    if (w[5] == "seed") {
        std::string s;
        in >> s;
        o.seed = std::strtoull(s.c_str(), nullptr, 10);
    }
    return true;
}

} // namespace kvr::soak
