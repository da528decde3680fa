// Touch soak: plays the real game headless with random touches and checks it
// after every step (see soak_run.h).
//
//   kvr_soak [--steps N] [--seed S] [--build 0|1|2|all] [--episode-steps E]
//            [--width W --height H] [--res-dir DIR] [--log-dir DIR] [--keep]
//   kvr_soak --replay LIST [--res-dir DIR]
//
// Each build writes its touch list to LOG-DIR/kvr-soak-s<seed>-b<build>.txt as
// it goes; the list is removed when the soak passes (kept with --keep). On a
// failure or a crash it says where the list is; --replay plays it again.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registry/save_keys.h"
#include "tools/soak/soak_run.h"

#ifndef KVR_RES_DIR
// A relative default is looked up from the directory the tool is started in. It only applies when
// the build defines no path of its own, and --res-dir replaces either one.
#define KVR_RES_DIR "res"
#endif

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: kvr_soak [--steps N] [--seed S] [--build 0|1|2|all] [--episode-steps E]\n"
                 "                [--width W --height H] [--res-dir DIR] [--log-dir DIR] [--keep] [--trace] [--rush]\n"
                 "       kvr_soak --replay LIST [--res-dir DIR] [--trace]\n");
}

// The whole text must be a number: "12x" leaves end at the x and is refused. Empty text needs its
// own test, since strtol stops right at the terminator there. out is written even on failure, so
// use it only after a true result.
bool toLong(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
}

// mkdtemp writes the unique suffix over the X's in place, which is why it gets the string's own
// buffer and not a constant. The caller owns the directory and removes it; an empty string means
// none was made.
std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvr-soak-XXXXXX").string();
    if (char* d = ::mkdtemp(tmpl.data())) return d;
    return {};
}

// Keeps a sliding window, so a long list never sits in memory whole: with lines at 24, reading the
// 25th drops the first. A shorter file is printed in full.
void printTail(const std::string& path, std::size_t lines) {
    std::ifstream in(path);
    std::deque<std::string> tail;
    for (std::string l; std::getline(in, l);) {
        tail.push_back(l);
        if (tail.size() > lines) tail.pop_front();
    }
    std::fprintf(stderr, "kvr_soak: its last lines:\n");
    for (const auto& l : tail) std::fprintf(stderr, "  %s\n", l.c_str());
}

// Relies on the touch list still being on disk, since its tail is read back here.
void report(const kvr::soak::Options& o, const kvr::soak::Result& r, const std::string& list) {
    std::fprintf(stderr, "kvr_soak: FAILED in build %d, seed %llu, episode %d, step %d: %s\n",
                 static_cast<int>(o.build), static_cast<unsigned long long>(o.seed), r.episode, r.step, r.why.c_str());
    std::fprintf(stderr, "kvr_soak: the touch list so far is in %s; play it again with\n  kvr_soak --replay %s\n",
                 list.c_str(), list.c_str());
    printTail(list, 24);
    if (!r.gameReplay.empty())
        std::fprintf(
            stderr,
            "kvr_soak: the failing episode is also a replay of the game's own:\n  kelvoran --headless --replay %s\n",
            r.gameReplay.c_str());
}

// Returns 2 when the list cannot be read or parsed, 1 when the replay fails and 0 when it passes.
// The scratch directory is made only after the whole list has parsed, so the early returns have
// nothing to clean up.
int replayList(const std::string& list, const std::string& resDir, bool trace) {
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "kvr_soak: cannot read %s\n", list.c_str());
        return 2;
    }
    kvr::soak::Options o;
    o.resDir = resDir;
    o.trace = trace;
    std::vector<kvr::soak::Line> lines;
    std::string text;
    int n = 0;
    bool headed = false;
    while (std::getline(in, text)) {
        ++n;
        // The header has to come first because it fills the options the replay runs with. Only the
        // first line can fail here, hence the fixed 1 in the message.
        if (!headed) {
            headed = kvr::soak::parseHeader(text, o);
            if (!headed) {
                std::fprintf(stderr, "kvr_soak: %s:1: not a touch list\n", list.c_str());
                return 2;
            }
            continue;
        }
        std::string why;
        // Blank and comment lines come back as a Line with nothing set and are passed on like the
        // others; only nullopt stops the replay.
        auto line = kvr::soak::parseLine(text, &why);
        if (!line) {
            std::fprintf(stderr, "kvr_soak: %s:%d: %s\n", list.c_str(), n, why.c_str());
            return 2;
        }
        lines.push_back(*line);
    }
    const std::string root = makeTempDir();
    o.dataRoot = root;
    // The replay logs to its own file in the scratch directory, so the list being played is not
    // the one written to, and the copy goes away with root.
    o.logPath = (std::filesystem::path(root) / "replayed.txt").string();
    const kvr::soak::Result r = kvr::soak::replay(o, lines);
    int rc = 0;
    if (!r.ok) {
        std::fprintf(stderr, "kvr_soak: replay of %s FAILED in episode %d, step %d: %s\n", list.c_str(), r.episode,
                     r.step, r.why.c_str());
        rc = 1;
    } else {
        std::printf("kvr_soak: replay of %s passed\n", list.c_str());
    }
    // With an error_code a failed clean-up does not throw, and rc still tells how the replay went.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    kvr::soak::Options base;
    base.resDir = KVR_RES_DIR;
    std::vector<kvr::BuildVariant> builds = {kvr::BuildVariant::Android, kvr::BuildVariant::IOS,
                                             kvr::BuildVariant::Web};
    std::string logDir = std::filesystem::temp_directory_path().string(), replayPath;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Switches without a value are handled before the test for a following argument, so one of
        // them may stand last on the command line.
        if (a == "--keep" || a == "--trace" || a == "--rush") {
            (a == "--keep" ? keep : a == "--trace" ? base.trace : base.rush) = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const std::string v = argv[++i];
        long n = 0;
        // A value that does not parse or is out of range matches no later branch either and ends
        // at the usage text: "--steps -5" fails n >= 0, falls through and exits with 2. "--steps
        // 0" is accepted.
        if (a == "--steps" && toLong(v, n) && n >= 0 && n <= 100000000) base.steps = static_cast<int>(n);
        else if (a == "--seed" && toLong(v, n) && n > 0) base.seed = static_cast<std::uint64_t>(n);
        else if (a == "--episode-steps" && toLong(v, n) && n > 0) base.episodeSteps = static_cast<int>(n);
        else if (a == "--width" && toLong(v, n) && n > 0 && n <= 8192) base.width = static_cast<int>(n);
        else if (a == "--height" && toLong(v, n) && n > 0 && n <= 8192) base.height = static_cast<int>(n);
        else if (a == "--build" && v == "all")
            builds = {kvr::BuildVariant::Android, kvr::BuildVariant::IOS, kvr::BuildVariant::Web};
        else if (a == "--build" && toLong(v, n) && n >= 0 && n <= 2) builds = {kvr::buildFromNumber(n)};
        else if (a == "--res-dir") base.resDir = v;
        else if (a == "--log-dir") logDir = v;
        else if (a == "--replay") replayPath = v;
        else {
            usage();
            return 2;
        }
    }
    // Decided after all arguments are read, so --replay may stand anywhere. Only the resource
    // directory and the trace switch carry over to a replay.
    if (!replayPath.empty()) return replayList(replayPath, base.resDir, base.trace);
    std::error_code made;
    std::filesystem::create_directories(logDir, made);

    int rc = 0;
    for (kvr::BuildVariant build : builds) {
        // Every build starts from a fresh copy of the command line's options, so no paths carry
        // over from the build before.
        kvr::soak::Options o = base;
        o.build = build;
        o.dataRoot = makeTempDir();
        // Seed and build are both in the name, so the builds of one run do not overwrite each
        // other's lists: seed 7 with build 1 gives kvr-soak-s7-b1.txt.
        o.logPath = (std::filesystem::path(logDir) /
                     ("kvr-soak-s" + std::to_string(o.seed) + "-b" + std::to_string(static_cast<int>(build)) + ".txt"))
                        .string();
        const kvr::soak::Result r = kvr::soak::run(o);
        std::error_code ec;
        std::filesystem::remove_all(o.dataRoot, ec);
        if (!r.ok) {
            report(o, r, o.logPath);
            rc = 1;
            // The first failing build ends the soak. Leaving here also skips the removal below,
            // which keeps the list that report names.
            break;
        }
        std::printf("kvr_soak: build %d, seed %llu: %d steps passed (%d on the play screen, %ld frames, "
                    "at most %zu frame handlers and %zu tweens)\n",
                    static_cast<int>(build), static_cast<unsigned long long>(o.seed), o.steps, r.playSteps, r.frames,
                    r.maxHandlers, r.maxTweens);
        if (o.trace) {
            std::printf("kvr_soak: effects played:");
            for (const auto& [name, n] : r.sounds) std::printf(" %s %d", name.c_str(), n);
            std::printf("\nkvr_soak: the game world started again %d times\n", r.worldRestarts);
        }
        // Output to a pipe or file is buffered, so without this a crash in the next build could
        // swallow the lines of a build that passed.
        std::fflush(stdout);
        if (!keep) std::filesystem::remove(o.logPath, ec);
    }
    return rc;
}
