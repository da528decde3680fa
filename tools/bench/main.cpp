// Drawing benchmark: the real game on the SDL software renderer, drawing every
// frame into an offscreen buffer, against two plain SDL programs drawing the
// same sprite list: a naive one (one scaled, blended copy from the atlas per
// picture) and a careful one (scaled copies made once, opaque pictures copied
// unblended, one-colour stretches filled, nothing drawn under a later opaque
// picture). Also a run of turns on the headless game, which draws nothing.
//
//   kvr_bench [--frames N] [--sizes 360x640,1080x2340] [--shots DIR] [--res-dir DIR] [--frame-log]
//             [--turns N]
//
// Each size runs in its own child process, so the peak memory is that size's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bag/gp_bag.h"
#include "online/gp_talk.h"
#include "platform/random.h"
#include "platform/services.h"
#include "play/gp.h"
#include "play/gp_atk.h"
#include "registry/save_keys.h"
#include "screens/sys_build.h"
#include "shell/kelvoran.h"
#include "shell/world.h"
#include "state/floor_gen.h"
#include "state/new_game.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tools/bench/bench_game.h"
#include "tools/bench/chat_flood.h"
#include "tools/common/level_entry.h"

#ifndef KVR_RES_DIR
#define KVR_RES_DIR "res"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Stats {
    double median = 0, p99 = 0;
};

Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99))];
    return s;
}

struct Options {
    int frames = 120;
    std::vector<std::pair<int, int>> sizes = {{360, 640}, {1080, 2340}};
    std::string shots;
    std::string resDir = KVR_RES_DIR;
    bool frameLog = false; // start-up frames over 10 ms to stderr
    int turns = 10000;
};

class Bench {
public:
    Bench(const Options& o, int w, int h) : o_(o), w_(w), h_(h) {
        dataDir_ = (std::filesystem::temp_directory_path() / ("kvr-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dataDir_);
    }
    ~Bench() {
        host_.reset();
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    int run() {
        plat::setLogQuiet(true);
        startUp();
        if (!world()) {
            std::fprintf(stderr, "bench: the game did not start at %dx%d\n", w_, h_);
            return 1;
        }
        const std::string size = std::to_string(w_) + " x " + std::to_string(h_);
        screen("start menu", true);
        if (!playScreen()) {
            std::fprintf(stderr, "bench: no play screen at %dx%d\n", w_, h_);
            return 1;
        }
        screen("play screen", true);
        sparr()["Bagstage"]->visible = true;
        screen("bag open", true);
        sparr()["Bagstage"]->visible = false;
        screen("idle play screen", false);
        if (!town()) {
            std::fprintf(stderr, "bench: no town at %dx%d\n", w_, h_);
            return 1;
        }
        screen("town, ten chat players", true, [this](int f) { townFrame(f); });
        if (!openShop()) {
            std::fprintf(stderr, "bench: no shop at %dx%d\n", w_, h_);
            return 1;
        }
        screen("town, ten chat players under the open shop", true, [this](int f) { townFrame(f); });
        closeShop();
        if (!fight()) {
            std::fprintf(stderr, "bench: no fight at %dx%d\n", w_, h_);
            return 1;
        }
        screen("fight: particles, damage numbers", true, [this](int) { fightFrame(); });
        showBag(true);
        screen("fight under the open bag: particles, damage numbers", true, [this](int) { fightFrame(); });
        showBag(false);
        Load again;
        restart(again);
        // The game's own peak, before the plain loop's temporary pictures.
        struct rusage ru {};
        ::getrusage(RUSAGE_SELF, &ru);
        for (Scene& sc : scenes_) plainLoops(sc);
        for (const Scene& sc : scenes_) {
            const Stats g = stats(sc.game), d = stats(sc.draw), p = stats(sc.plain), c = stats(sc.competent);
            const double longest = sc.game.empty() ? 0 : *std::max_element(sc.game.begin(), sc.game.end());
            // The ratios are of drawing against drawing: the game's step (its
            // rules, tweens and the chat) is in its frame times only.
            std::printf("| %s | %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %zu | %s | "
                        "%.1f MB | %s | %s |\n",
                        size.c_str(), sc.name.c_str(), g.median, g.p99, longest, d.median, p.median, p.p99, c.median,
                        c.p99, p.median > 0 ? d.median / p.median : 0.0, c.median > 0 ? d.median / c.median : 0.0,
                        sc.recorded ? sc.recorded->size() : 0, sc.ways.c_str(), sc.kept / 1048576.0,
                        sc.same ? "yes" : "NO", sc.competentPixels.c_str());
        }
        std::printf("| %s | atlas: frames reading it, the longest | %d frames | %.1f ms |\n", size.c_str(),
                    load_.atlasFrames, load_.atlasLongest);
        std::printf("| %s | after a world restart (kept atlas) | %d frames | %.1f ms |\n", size.c_str(),
                    again.atlasFrames, again.atlasLongest);
        std::printf("| %s | start-up to the faded-in start menu | %d frames (%.2f s at 60 fps) | %.0f ms of work, "
                    "longest frame %.1f ms |\n",
                    size.c_str(), load_.frames, load_.frames / 60.0, load_.workMs, load_.longest);
        std::printf("| %s | peak memory | %.1f MB | |\n", size.c_str(), ru.ru_maxrss / 1024.0);
        std::fflush(stdout);
        return 0;
    }

private:
    World* world() { return host_ ? host_->world() : nullptr; }
    SpArr& sparr() { return world()->sparr(); }
    plat::Engine& engine() { return platform_->engine(); }

    // One frame as the game runs it; returns its time in milliseconds.
    double frame(bool forceDraw) {
        const auto t0 = Clock::now();
        engine().step();
        stepMs_ = msSince(t0);
        if (forceDraw) engine().invalidate();
        const auto t1 = Clock::now();
        engine().draw();
        drawMs_ = msSince(t1);
        return msSince(t0);
    }
    double stepMs_ = 0, drawMs_ = 0;

    struct Load {
        int frames = 0, atlasFrames = 0;
        double workMs = 0, longest = 0, atlasLongest = 0;
    };

    // Frames until the start menu has faded in. The atlas is asked for with
    // the loading picture and read in the frames after, until it is in.
    bool runUntilStarted(Load& l) {
        for (; l.frames < 5000; ++l.frames) {
            const bool reading = world() && world()->img()["loadingstagebg"] && !world()->sysinfo().atlas;
            const double ms = frame(false);
            if (o_.frameLog && ms > 10) std::fprintf(stderr, "frame %d: %.1f ms (step %.1f)\n", l.frames, ms, stepMs_);
            l.workMs += ms;
            l.longest = std::max(l.longest, ms);
            if (reading) {
                ++l.atlasFrames;
                l.atlasLongest = std::max(l.atlasLongest, ms);
            }
            if (world() && world()->step() == World::Step::Running) return true;
        }
        return false;
    }

    void startUp(bool draw = true) {
        const auto t0 = Clock::now();
        plat::PlatformOptions po = kvr::bench::gameOptions(dataDir_, o_.resDir, draw);
        po.width = w_;
        po.height = h_;
        platform_ = plat::makeHeadlessPlatform(po);
        host_ = kvr::bench::offlineGame(*platform_);
        runUntilStarted(load_);
        load_.workMs = msSince(t0); // with making the platform and the host
    }

    void restart(Load& l) {
        host_->so().set(kvr::keys::rel, 0);
        runUntilStarted(l);
    }

    // The play screen from the screen construction and the game view: a
    // generated first floor with its monsters, the party and the HUD.
    bool playScreen() {
        Sysinfo& info = world()->sysinfo();
        if (!info.sysBuild || !info.sysBuildData) return false;
        SysBuildData& data = *info.sysBuildData;
        data.allinfo = kvr::BuildHero(HeroRoll{});
        data.otherinfo = RunState::fresh();
        plat::SeededRandom rnd(7);
        data.mapinfo = kvr::BuildMapData(data, rnd, 1, 1);
        if (sparr().has("menustage")) sparr()["menustage"]->visible = false;
        if (!sparr().has("totgamestage")) return false;
        sparr()["totgamestage"]->visible = true;
        SysBuild2& b = info.sysBuild->sysb;
        b.setmap(sparr(), world()->img(), info, data.mapinfo);
        b.sethero(sparr(), world()->img(), info, true);
        b.setfast(sparr(), world()->img(), info);
        for (int i = 0; i < 10; ++i) frame(false);
        return true;
    }

    // Frames until the level entry under way is over.
    bool entered() {
        for (int i = 0; i < 900; ++i) {
            frame(false);
            if (kvr::tools::entryOver(*world(), engine())) return true;
        }
        return false;
    }

    // The town through the real level entry, with ten other players from
    // the chat's player list. They step and talk through the chat's own
    // receive path (the relayed actions), as the chat server relays them.
    bool town() {
        if (!kvr::tools::enterLevel(world(), 0, 1, 1) || !entered()) return false;
        GPTalk& talk = *world()->sysinfo().gpTalk;
        talk.ownnum = 1;
        talk.stop = false;
        talk.talkplayer.clear();
        const FloorMap& m = world()->sysinfo().sysBuildData->mapinfo;
        taken_.assign(36, false);
        taken_[static_cast<std::size_t>(m.partycell.index())] = true;
        for (const MapEntity& e : m.entities)
            if (!e.entityname.empty()) taken_[static_cast<std::size_t>(e.entitycell.index())] = true;
        for (int p = 0, cell = 0; p < 10 && cell < 36; ++cell) {
            if (taken_[static_cast<std::size_t>(cell)]) continue;
            taken_[static_cast<std::size_t>(cell)] = true;
            ++p;
            players_.push_back(cell);
            // clang-format off
            kvr::talk::Row row = {std::to_string(cell % 6), std::to_string(cell / 6), "minor003", "wepon101",
                                  "body004", "face007", "bg0", "block13", "120", "20", "15", "6",
                                  std::to_string(kFirstPlayer + p - 1)};
            // clang-format on
            talk.talkplayer[kFirstPlayer + p - 1] = row;
        }
        talk.bulidtalkplayer();
        return players_.size() == 10;
    }
    static constexpr int kFirstPlayer = 100;
    std::vector<int> players_; // their cells
    std::vector<bool> taken_;  // cells with a player, the party or a thing
    plat::SeededRandom townRandom_{3};

    // Every third frame a player steps to a neighbouring cell; every
    // twelfth one says a line over its cell.
    void townFrame(int f) {
        GPTalk& talk = *world()->sysinfo().gpTalk;
        kvr::talk::Rows rows;
        const int p = (f / 3) % static_cast<int>(players_.size());
        const std::string number = std::to_string(kFirstPlayer + p);
        int& cell = players_[static_cast<std::size_t>(p)];
        if (f % 3 == 0) {
            static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            const auto* s = kSteps[static_cast<int>(townRandom_.next() * 4) % 4];
            const int x = cell % 6 + s[0], y = cell / 6 + s[1];
            if (x >= 0 && x < 6 && y >= 0 && y < 6 && !taken_[static_cast<std::size_t>(x + 6 * y)]) {
                taken_[static_cast<std::size_t>(cell)] = false;
                cell = x + 6 * y;
                taken_[static_cast<std::size_t>(cell)] = true;
                rows.push_back({number, "m", std::to_string(x), std::to_string(y)});
            }
        }
        if (f % 12 == 0)
            rows.push_back({number, "t", "Anyone for the tower? Floor " + std::to_string(f / 12),
                            std::to_string(cell % 6), std::to_string(cell / 6), "0"});
        if (!rows.empty()) talk.action(rows);
    }

    // Stage 1 through the real level entry, then a floor of its own: two
    // monsters beside the party and two that shoot from afar.
    bool fight() {
        if (!kvr::tools::enterLevel(world(), 1, 1, 1) || !entered()) return false;
        placeMonsters();
        return true;
    }

    void placeMonsters() {
        Sysinfo& info = world()->sysinfo();
        SysBuildData& d = *info.sysBuildData;
        FloorMap& m = d.mapinfo;
        m.partycell = {2, 3};
        m.entities.clear();
        auto mob = [&](const char* kind, CellPos at, int mobclass) {
            MobRecord r;
            r.entityname = kind;
            r.entitycell = at;
            r.mobclass = mobclass;
            for (int i = 0; i < MobStats::size; ++i) r.mobstats[i] = SysFigure::NumEncrypt(0);
            r.mobstats.mobhp = SysFigure::NumEncrypt(25);
            r.mobstats.mobatk = SysFigure::NumEncrypt(3);
            r.mobframe = "block16";
            m.entities.emplace_back(std::move(r));
        };
        mob("mob001", {2, 2}, 0);
        mob("mob002", {3, 3}, 0);
        mob("mob021", {2, 0}, 2);
        mob("mob000", {5, 3}, 2);
        SysBuild2& b = info.sysBuild->sysb;
        b.setmap(sparr(), world()->img(), info, m);
        b.sethero(sparr(), world()->img(), info, true);
    }

    // The lead strikes the first monster beside the party whenever the input
    // is free; a new floor of monsters when none is left there. True when a
    // blow was struck (the game took the input lock for it).
    bool strike() {
        Sysinfo& info = world()->sysinfo();
        SysBuildData& d = *info.sysBuildData;
        if (info.gp->GPdeal.moveboolean) return false;
        for (auto& hero : d.playarr)
            if (hero) hero->herostats.curhp = hero->herostats.maxhp;
        d.allinfo.globalinfo.foodnum = SysFigure::NumEncrypt(1000);
        const CellPos at = d.mapinfo.partycell;
        for (const MapEntity& e : d.mapinfo.entities) {
            if (e.entityname.rfind("mob", 0) != 0) continue;
            const CellPos c = e.entitycell;
            if (std::abs(c.x - at.x) + std::abs(c.y - at.y) != 1) continue; // out of the sword's reach
            // As the touch routing does for a tap on a monster's cell.
            info.gpAtk->atk(sparr(), world()->img(), info, c.index());
            return info.gp->GPdeal.moveboolean;
        }
        placeMonsters();
        return false;
    }
    bool locked() { return world()->sysinfo().gp->GPdeal.moveboolean; }

    // The town's shop as its keeper opens it (the equipment shop), once it has dropped in.
    bool openShop() {
        Sysinfo& info = world()->sysinfo();
        if (!info.gpBag || !sparr().has("shopstage")) return false;
        info.gpBag->ShowGPBag(sparr(), info, world()->img(), "shopstage", 1);
        for (int i = 0; i < 90; ++i) {
            townFrame(i);
            frame(false);
        }
        return sparr()["shopstage"]->visible;
    }
    void closeShop() {
        Sysinfo& info = world()->sysinfo();
        info.gpBag->bagclose(sparr(), info, world()->img());
        for (int i = 0; i < 90 && locked(); ++i) frame(false);
    }

    // The bag over the fight, shown as the "bag open" screen shows it: the
    // input stays free, so the blows, damage numbers and bursts go on under it.
    void showBag(bool on) {
        if (!sparr().has("Bagstage")) return;
        sparr()["Bagstage"]->visible = on;
        for (const char* panel : {"bagherostage", "shopstage", "composestage", "fuwenupstage"})
            if (sparr().has(panel)) sparr()[panel]->visible = on && std::string(panel) == "bagherostage";
    }

    void fightFrame() { strike(); }

public:
    // Turns on the headless game: each a blow of the lead (and the monsters'
    // answer) once the input is free. Returns the frames they took.
    long turns(int n, double& ms) {
        const auto t0 = Clock::now();
        long frames = 0;
        for (int t = 0; t < n && frames < 1000L * n + 1000;) {
            const bool tapped = strike();
            engine().step();
            ++frames;
            if (tapped) ++t;
        }
        ms = msSince(t0);
        return frames;
    }
    bool startTurns() {
        startUp(false);
        return world() && fight();
    }

private:
    struct Scene {
        std::string name;
        std::vector<double> game, draw, plain, competent; // the game's whole frames, its drawing
        std::string competentPixels;                      // how the careful program's picture differs
        std::string ways;                                 // how the game drew its pictures
        std::unique_ptr<plat::RecordedFrame> recorded;
        std::uint64_t hash = 0; // of the game's picture
        std::size_t kept = 0;
        bool same = false;
    };

    // Times the game's frames of a screen; `each` runs before every frame.
    void screen(const std::string& name, bool changing, const std::function<void(int)>& each = nullptr) {
        int f = 0;
        for (int i = 0; i < 5; ++i, ++f) {
            if (each) each(f);
            frame(true);
        }
        Scene sc;
        sc.name = name;
        for (int i = 0; i < o_.frames; ++i, ++f) {
            if (each) each(f);
            sc.game.push_back(frame(changing));
            sc.draw.push_back(drawMs_);
        }
        if (each) each(f);
        // One frame's sprite list, for the plain loop once the game is done.
        plat::Renderer& r = engine().renderer();
        r.recordSprites(true);
        frame(true);
        r.recordSprites(false);
        sc.recorded = r.takeRecorded();
        sc.hash = r.pictureHash();
        const plat::Renderer::DrawCounts ways = r.drawCounts();
        sc.kept = ways.scaledBytes;
        char text[96];
        std::snprintf(text, sizeof text, "%zu / %zu / %zu / %zu / %zu / %zu", ways.scaled, ways.unblended, ways.fills,
                      ways.strips, ways.plain, ways.hidden);
        sc.ways = text;
        if (!o_.shots.empty()) {
            std::string file = name;
            std::replace(file.begin(), file.end(), ' ', '_');
            engine().screenshot(o_.shots + "/" + file + "_" + std::to_string(w_) + ".png");
        }
        scenes_.push_back(std::move(sc));
    }

    void plainLoops(Scene& sc) {
        if (!sc.recorded) return;
        plat::Renderer& r = engine().renderer();
        for (int i = 0; i < o_.frames; ++i) {
            const auto t0 = Clock::now();
            r.drawPlain(*sc.recorded);
            sc.plain.push_back(msSince(t0));
        }
        // The game's picture against the naive loop's, pixel for pixel.
        sc.same = r.pictureHash() == sc.hash;
        const std::vector<std::uint32_t> plain = r.picture();
        r.drawCompetent(*sc.recorded); // its scaled copies are made here, untimed
        for (int i = 0; i < o_.frames; ++i) {
            const auto t0 = Clock::now();
            r.drawCompetent(*sc.recorded);
            sc.competent.push_back(msSince(t0));
        }
        // The careful program rounds its own way: how many pixels differ, and by how much.
        const std::vector<std::uint32_t> careful = r.picture();
        std::size_t differ = 0;
        int most = 0;
        for (std::size_t i = 0; i < std::min(plain.size(), careful.size()); ++i) {
            if (plain[i] == careful[i]) continue;
            ++differ;
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((plain[i] >> shift) & 0xFF) -
                                               static_cast<int>((careful[i] >> shift) & 0xFF)));
        }
        char text[96];
        if (differ == 0) std::snprintf(text, sizeof text, "same");
        else
            std::snprintf(text, sizeof text, "%zu px differ (%.2f%%), by up to %d", differ,
                          100.0 * static_cast<double>(differ) / static_cast<double>(plain.size()), most);
        sc.competentPixels = text;
    }

    const Options& o_;
    int w_, h_;
    std::string dataDir_;
    std::unique_ptr<plat::Platform> platform_;
    std::unique_ptr<Kelvoran> host_;
    Load load_;
    std::vector<Scene> scenes_;
};

// The headless game (nothing drawn) taking turns in a fight, in a process of its own.
int turnRun(const Options& o) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        plat::setLogQuiet(true);
        Bench b(o, 360, 640);
        if (!b.startTurns()) {
            std::fprintf(stderr, "bench: no fight for the turns\n");
            std::_Exit(1);
        }
        double ms = 0;
        const long frames = b.turns(o.turns, ms);
        std::printf(
            "| turns | %d turns of a fight, headless | %.0f ms, %.0f turns a second | %ld frames, %.1f us a frame |\n",
            o.turns, ms, ms > 0 ? o.turns * 1000.0 / ms : 0.0, frames, frames ? ms * 1000.0 / frames : 0.0);
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

// 10,000 tweens added in one frame and ending together.
void tweens() {
    plat::Juggler j;
    auto q = std::make_shared<plat::Quad>(1, 1, 0);
    const auto t0 = Clock::now();
    for (int i = 0; i < 10000; ++i) j.tween(q, 0.5)->to(plat::TweenProp::X, i);
    const double added = msSince(t0);
    const auto t1 = Clock::now();
    j.advance(0.5);
    std::printf("| tweens | 10,000 added, then ending together | %.2f ms | %.2f ms |\n", added, msSince(t1));
}

// The whole of s as an int, read as strtol reads it; false for anything else.
bool toInt(const std::string& s, int& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseSizes(const std::string& s, std::vector<std::pair<int, int>>& out) {
    out.clear();
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t comma = s.find(',', at);
        std::string one = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t x = one.find('x');
        int w = 0, h = 0;
        if (x == std::string::npos || !toInt(one.substr(0, x), w) || !toInt(one.substr(x + 1), h)) return false;
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
        out.emplace_back(w, h);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !out.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--frame-log") {
            o.frameLog = true;
            continue;
        }
        int n = 0;
        if (a == "--frames" && toInt(v, n)) o.frames = std::max(10, n);
        else if (a == "--sizes" && parseSizes(v, o.sizes)) {
        } else if (a == "--shots" && !v.empty()) o.shots = v;
        else if (a == "--res-dir" && !v.empty()) o.resDir = v;
        else if (a == "--turns" && toInt(v, n)) o.turns = std::max(0, n);
        else {
            std::fprintf(stderr, "usage: kvr_bench [--frames N] [--sizes WxH,...] [--shots DIR] [--res-dir DIR] "
                                 "[--frame-log] [--turns N]\n");
            return 2;
        }
        ++i;
    }
    if (!o.shots.empty()) std::filesystem::create_directories(o.shots);
    std::printf(
        "| size | screen | game frame median ms | game frame p99 ms | game longest frame ms | game drawing median "
        "ms | naive SDL median ms | naive SDL p99 ms | careful SDL median ms | careful SDL p99 ms | drawing / "
        "naive | drawing / careful | sprites | from kept copies / unblended / fills / strips / as SDL / hidden | "
        "scaled copies kept | same pixels as naive | careful's pixels |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    int failed = 0;
    for (const auto& [w, h] : o.sizes) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int rc = Bench(o, w, h).run();
            std::fflush(stdout);
            std::_Exit(rc);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    tweens();
    if (!kvr::bench::chatFlood(o.resDir)) ++failed;
    if (o.turns > 0) failed += turnRun(o);
    return failed ? 1 : 0;
}
