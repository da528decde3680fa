// Developer program: runs the real game headless for a number of frames,
// taps named controls on the way, then writes a screenshot and the save record.
//
//   kvr_devshot --frames 300 [--tap name@frame ...] [--show name[@frame] ...] [--hide name ...]
//               [--shot out.png] [--save out.json]
//               [--width W --height H] [--lang CODE] [--build 0|1|2] [--seed N]
//               [--data-dir DIR] [--res-dir DIR] [--server URL] [--enter STAGE[:FLOOR]@FRAME]
//               [--replay FILE [--shot-at CHECKPOINT[+N]=out.png ...]]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/services.h"
#include "platform/value_json.h"
#include "play/gp.h"
#include "screens/sys_build.h"
#include "shell/kelvoran.h"
#include "shell/replay.h"
#include "shell/replay_session.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tools/common/level_entry.h"

#ifndef KVR_RES_DIR
#define KVR_RES_DIR "res"
#endif

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: kvr_devshot --frames N [--tap name@frame ...] [--show name[@frame] ...] [--hide name ...]\n"
                 "                   [--shot out.png] [--save out.json]\n"
                 "                   [--width W --height H] [--lang CODE] [--build 0|1|2] [--seed N]\n"
                 "                   [--data-dir DIR] [--res-dir DIR] [--server URL]\n"
                 "                   [--enter STAGE[:FLOOR]@FRAME]   (0 the town, 1-32 a stage, -1 the tower)\n"
                 "                   [--replay FILE [--shot-at CHECKPOINT[+N]=out.png ...]]\n"
                 "  --replay plays a stored replay (its seed, screen, language, build and save; --frames\n"
                 "  defaults to its length); --shot-at writes a screenshot N frames after a checkpoint.\n");
}

// Accepts a string only when all of it is a base-10 number: "12" passes, while "" and "12x" are
// refused. The out value may be overwritten even on refusal, so use it only after a true result.
bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}

// Looks among the controls first and the layers second, so a control hides a layer of the same
// name. Gives null while there is no world.
plat::DisplayObject* findNamed(World* w, const std::string& name) {
    if (!w) return nullptr;
    if (auto* o = w->img()[name]) return o;
    return w->sparr()[name];
}

// Makes a hidden layer or control visible and opaque, with every layer above it,
// so that a dialog can be looked at without opening it.
bool showNamed(World* w, const std::string& name) {
    plat::DisplayObject* o = findNamed(w, name);
    if (!o) return false;
    for (plat::DisplayObject* p = o; p; p = p->parent()) {
        p->visible = true;
        p->setAlpha(1);
    }
    return true;
}

// The target of one --enter; its frame is the key in the entries map. Without a floor part the
// floor stays 1.
struct Entry {
    int stage = 0, floor = 1;
};

// A screenshot taken `after` frames past a replay's checkpoint.
struct ShotAt {
    std::string checkpoint;
    long after = 0;
    std::string file;
    long due = -1; // the frame it is taken at, once the checkpoint is reached
};

} // namespace

int main(int argc, char** argv) {
    plat::PlatformOptions po;
    po.headless = true;
    po.resDir = KVR_RES_DIR;
    po.language = "en";
    po.seed = 1;
    kvr::BuildVariant build = kvr::defaultBuild();
    // Negative means not given, which lets a replay supply its own length further down.
    long frames = -1;
    std::string shot, savePath, server;
    // Multimaps, because several requests may share a frame; equal keys keep the order in which
    // they were given.
    std::multimap<long, std::string> taps;
    std::multimap<long, std::string> shows; // frame -1: just before the screenshot
    std::vector<std::string> hides;         // just before the screenshot, after the shows
    std::multimap<long, Entry> entries;
    std::string replayPath;
    std::vector<ShotAt> shotsAt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string v = hasValue ? argv[i + 1] : "";
        long n = 0;
        // Every option takes a value, so a last argument standing alone is refused before its name
        // is looked at.
        if (!hasValue) {
            usage();
            return 2;
        }
        ++i;
        // A known name with a bad value fails its own test and drops through the chain to the
        // final else, which prints the usage.
        if (a == "--frames" && toLong(v, n) && n >= 0) frames = n;
        else if (a == "--width" && toLong(v, n) && n > 0 && n <= 8192) po.width = static_cast<int>(n);
        else if (a == "--height" && toLong(v, n) && n > 0 && n <= 8192) po.height = static_cast<int>(n);
        else if (a == "--build" && toLong(v, n) && n >= 0 && n <= 2) build = kvr::buildFromNumber(n);
        else if (a == "--seed" && toLong(v, n) && n > 0) po.seed = static_cast<std::uint64_t>(n);
        else if (a == "--lang") po.language = v;
        else if (a == "--data-dir") po.dataDir = v;
        else if (a == "--res-dir") po.resDir = v;
        else if (a == "--shot") shot = v;
        else if (a == "--save") savePath = v;
        else if (a == "--server") server = v;
        else if (a == "--replay") replayPath = v;
        else if (a == "--shot-at") {
            // For "boss+30=a.png", eq is 7 and plus is 4, giving the checkpoint "boss", 30 frames
            // and the file "a.png". The plus is searched for only before the first '=', so the
            // file name may hold either sign. With no '=' the file stays empty and the option is
            // refused.
            const auto eq = v.find('=');
            const auto plus = v.substr(0, eq).rfind('+');
            ShotAt s;
            s.checkpoint = v.substr(0, std::min(eq, plus));
            s.file = eq == std::string::npos ? "" : v.substr(eq + 1);
            if (s.checkpoint.empty() || s.file.empty() ||
                (plus != std::string::npos && (!toLong(v.substr(plus + 1, eq - plus - 1), n) || n < 0))) {
                usage();
                return 2;
            }
            if (plus != std::string::npos) s.after = n;
            shotsAt.push_back(s);
        } else if (a == "--tap") {
            // Splits at the last '@', so a name may contain one itself.
            const auto at = v.rfind('@');
            if (at == std::string::npos || at == 0 || !toLong(v.substr(at + 1), n) || n < 0) {
                usage();
                return 2;
            }
            taps.emplace(n, v.substr(0, at));
        } else if (a == "--enter") {
            const auto at = v.rfind('@');
            const auto colon = v.find(':');
            long stage = 0, floor = 1;
            const std::string st = v.substr(0, std::min(colon, at));
            // For "3:2@50", colon is 1 and at is 3: stage 3, floor 2, frame 50. The frame is
            // parsed last, so n holds it when the entry is stored. A colon after the '@' is not
            // taken as a floor mark, but it then makes the frame part invalid.
            const bool ok = at != std::string::npos && toLong(st, stage) && stage >= -1 && stage <= 32 &&
                            (colon == std::string::npos || colon > at ||
                             (toLong(v.substr(colon + 1, at - colon - 1), floor) && floor >= 1 && floor <= 999)) &&
                            toLong(v.substr(at + 1), n) && n >= 0;
            if (!ok) {
                usage();
                return 2;
            }
            entries.emplace(n, Entry{int(stage), int(floor)});
        } else if (a == "--hide") {
            hides.push_back(v);
        } else if (a == "--show") {
            const auto at = v.rfind('@');
            if (at == std::string::npos) {
                // The frame loop starts at 0, so key -1 never matches there; these wait for the
                // showAt(-1) after it.
                shows.emplace(-1, v);
            } else if (at > 0 && toLong(v.substr(at + 1), n) && n >= 0) {
                shows.emplace(n, v.substr(0, at));
            } else {
                usage();
                return 2;
            }
        } else {
            usage();
            return 2;
        }
    }
    // A replay brings its own seed, screen, language, build and starting save.
    std::optional<kvr::Replay> replay;
    if (!replayPath.empty()) {
        std::string error;
        replay = kvr::readReplayFile(replayPath, &error);
        if (!replay) {
            std::fprintf(stderr, "kvr_devshot: %s\n", error.c_str());
            return 2;
        }
        // These replace whatever the command line gave, wherever the options stood.
        po.seed = replay->seed;
        po.width = replay->width;
        po.height = replay->height;
        po.language = replay->language;
        build = replay->build;
        // An explicit --frames is kept, so a replay can be stopped early or run on past its end.
        if (frames < 0) frames = static_cast<long>(replay->frames);
    }
    // Without a replay nothing would ever set a due frame, so --shot-at alone is refused.
    if (frames < 0 || (!shotsAt.empty() && !replay)) {
        usage();
        return 2;
    }
    // A fresh save folder unless one is given.
    std::string tempDir;
    if (po.dataDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kvr-devshot-XXXXXX").string();
        // mkdtemp fills in the X's in place. tempDir is set only for a folder made here, which
        // keeps the removal at the end away from a folder given with --data-dir.
        if (char* d = ::mkdtemp(tmpl.data())) tempDir = d;
        po.dataDir = tempDir;
    }
    // Like the game, never beside a running copy on the same folder.
    const plat::FolderLock folderLock(po.dataDir);
    if (folderLock.state() == plat::FolderLock::State::Busy) {
        std::fprintf(stderr, "kvr_devshot: the game is already running with the data folder %s\n",
                     folderLock.folder().c_str());
        return 1;
    }

    // Failures during the run set this to 1 and let it go on, so the other outputs are still
    // attempted. Bad arguments and an unreadable replay have already returned 2.
    int rc = 0;
    {
        auto platform = plat::makeHeadlessPlatform(po);
        kvr::HostConfig config;
        config.build = build;
        config.servers = kvr::ServerConfig::offline();
        // The only server taken from the command line; a replay overwrites the whole set just
        // below, so --server has no effect with one.
        config.servers.makerServer = server;
        std::unique_ptr<kvr::ReplayPlayer> player;
        if (replay) {
            config.servers = replay->servers;
            // The servers are copied before this move empties the replay; its contents belong to
            // the player from here on, so read nothing from it later.
            player = std::make_unique<kvr::ReplayPlayer>(*platform, std::move(*replay));
        }
        // With a replay the host runs on the player's platform, so the player is declared first
        // and is destroyed after the host.
        Kelvoran host(player ? player->platform() : *platform, std::move(config));
        plat::Engine& engine = platform->engine();
        if (player) {
            player->attach(host);
            // Only the first time a checkpoint is reached counts, as due is then no longer
            // negative. Reached at frame count 400 with +30, the shot is due at 430.
            player->onCheckpoint = [&](const std::string& name) {
                for (ShotAt& s : shotsAt)
                    if (s.checkpoint == name && s.due < 0) s.due = static_cast<long>(engine.frameCount()) + s.after;
            };
        }
        // Tests for the exact frame count, so it has to run at each count; a skipped call would
        // lose the shot for good.
        auto shootDue = [&] {
            for (ShotAt& s : shotsAt)
                if (s.due == static_cast<long>(engine.frameCount()) && !engine.screenshot(s.file)) {
                    std::fprintf(stderr, "kvr_devshot: cannot write %s\n", s.file.c_str());
                    rc = 1;
                }
        };
        // Where last frame's taps went down. A tap at frame 40 begins before that frame's step and
        // ends before the step of frame 41, so the game sees the press for one whole step.
        std::vector<std::pair<double, double>> pendingEnds;
        auto showAt = [&](long f) {
            auto range = shows.equal_range(f);
            for (auto it = range.first; it != range.second; ++it)
                if (!showNamed(host.world(), it->second)) {
                    std::fprintf(stderr, "kvr_devshot: no layer or control named \"%s\" to show\n", it->second.c_str());
                    rc = 1;
                }
        };
        for (long f = 0; f < frames; ++f) {
            for (auto& [x, y] : pendingEnds) engine.touch(plat::TouchPhase::Ended, x, y);
            pendingEnds.clear();
            // Shows come before entries and taps, so a tap finds its control already made visible
            // by a show on the same frame.
            showAt(f);
            auto ents = entries.equal_range(f);
            for (auto it = ents.first; it != ents.second; ++it)
                if (!kvr::tools::enterLevel(host.world(), it->second.stage, it->second.floor, po.seed)) {
                    std::fprintf(stderr, "kvr_devshot: frame %ld: the world is not running yet\n", f);
                    rc = 1;
                }
            auto range = taps.equal_range(f);
            for (auto it = range.first; it != range.second; ++it) {
                // Looked up when the tap is due, because layers come and go and move as the game
                // runs.
                plat::DisplayObject* o = findNamed(host.world(), it->second);
                if (!o) {
                    std::fprintf(stderr, "kvr_devshot: frame %ld: no control named \"%s\"\n", f, it->second.c_str());
                    rc = 1;
                    continue;
                }
                plat::Rect b = o->boundsOnScreen();
                // The bounds lack the viewport's offset, which touches include. With x 100, width
                // 40 and a viewport at 10, the tap lands at 110 + 20 = 130.
                if (plat::Root* r = o->root()) {
                    b.x += r->viewport().x;
                    b.y += r->viewport().y;
                }
                const double x = b.x + b.width / 2, y = b.y + b.height / 2;
                engine.touch(plat::TouchPhase::Began, x, y);
                pendingEnds.emplace_back(x, y);
            }
            // Fed before the shots are checked, so a checkpoint reported during feed without +N is
            // shot before the next step changes the picture.
            if (player) player->feed();
            shootDue();
            engine.step();
        }
        // The loop checks before each step, so the state after the last step needs this one more
        // check.
        shootDue();
        for (const ShotAt& s : shotsAt)
            if (s.due < 0 || s.due > static_cast<long>(engine.frameCount())) {
                std::fprintf(stderr, "kvr_devshot: checkpoint \"%s\"%s not reached; %s not written\n",
                             s.checkpoint.c_str(), s.after ? " (and its frames after)" : "", s.file.c_str());
                rc = 1;
            }
        if (player)
            for (const std::string& p : player->problems()) {
                std::fprintf(stderr, "kvr_devshot: the replay did not play as recorded: %s\n", p.c_str());
                rc = 1;
            }
        // A tap on the last frame still has its finger down. Releasing it takes one more step,
        // beyond the --frames count, so that its effect is in the final screenshot and save.
        if (!pendingEnds.empty()) {
            for (auto& [x, y] : pendingEnds) engine.touch(plat::TouchPhase::Ended, x, y);
            engine.step();
        }
        if (shows.count(-1) || !hides.empty()) {
            // Shows run before hides, so a name given to both ends up hidden. The step afterwards
            // lets the change take effect before the screenshot, and moves the game on by a frame
            // too.
            showAt(-1);
            for (auto& h : hides) {
                if (plat::DisplayObject* o = findNamed(host.world(), h)) {
                    o->visible = false;
                } else {
                    std::fprintf(stderr, "kvr_devshot: no layer or control named \"%s\" to hide\n", h.c_str());
                    rc = 1;
                }
            }
            engine.step();
        }
        if (!shot.empty() && !engine.screenshot(shot)) {
            std::fprintf(stderr, "kvr_devshot: cannot write %s\n", shot.c_str());
            rc = 1;
        }
        if (!savePath.empty()) {
            std::ofstream out(savePath, std::ios::binary | std::ios::trunc);
            out << plat::recordToJson(host.so().values(), true) << "\n";
            // Also catches a file that could not be opened, since the stream then stays failed
            // through the write.
            if (!out) {
                std::fprintf(stderr, "kvr_devshot: cannot write %s\n", savePath.c_str());
                rc = 1;
            }
        }
        // Prints the frames asked for, without the extra steps for a last release or for shows and
        // hides.
        std::printf("kvr_devshot: %ld frames, world %s\n", frames,
                    !host.world()                                  ? "not started"
                    : host.world()->step() == World::Step::Running ? "running"
                                                                   : "starting");
    }
    // The host, player and platform ended with the block above, so none of them still uses the
    // folder. The error code keeps a failed removal from throwing, and the exit code stays as it
    // was.
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
    return rc;
}
