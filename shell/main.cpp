// The game. With --headless --frames N it runs N frames without a window
// (smoke tests) and exits. --record FILE writes the session as a replay (the
// seed and every touch and host event by frame) as it goes, so that a bug
// seen by eye can be kept as a test; --replay FILE plays one, in a fresh data
// folder, and in a window the game is the player's own once it has played.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/service_backends.h"
#include "platform/services.h"
#include "shell/kelvoran.h"
#include "shell/replay.h"
#include "shell/replay_session.h"

#ifndef KVR_RES_DIR
// Used by findResDir() when there is no res folder beside the program; this default is relative to
// the working directory.
#define KVR_RES_DIR "res"
#endif

namespace {

void usage() {
    std::fprintf(stderr, "usage: kelvoran [--headless --frames N] [--width W --height H] [--lang CODE]\n"
                         "                [--build 0|1|2] [--data-dir DIR] [--res-dir DIR] [--seed N]\n"
                         "                [--record FILE | --replay FILE]\n");
}

// A folder of our own for a replay, removed at the end.
struct ScratchFolder {
    std::string path;
    // mkdtemp replaces the X's in place, so it needs the writable string. On failure path stays
    // empty and the destructor removes nothing.
    ScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelvoran-replay-XXXXXX").string();
        if (char* d = ::mkdtemp(tmpl.data())) path = d;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// True when the whole string is a number: "12" gives 12, while "12x" and "" are refused. out is
// written even on refusal. A number too large for long comes back as the nearest limit, so range
// checks are left to the callers.
bool toInt(const char* s, long& out) {
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return end && *end == '\0' && end != s;
}

// Links in argv0 are followed, so a link to the program finds the res folder beside the real file.
// --res-dir replaces the result later.
std::string findResDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    if (!ec) {
        auto beside = exe.parent_path() / "res";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return KVR_RES_DIR;
}

} // namespace

int main(int argc, char** argv) {
    plat::PlatformOptions options;
    options.headless = false;
    // 0: the window chooses from the screen (360 x 640 headless).
    options.width = 0;
    options.height = 0;
    options.resDir = findResDir(argv[0]);
    kvr::BuildVariant build = kvr::defaultBuild();
    long frames = -1;
    std::string recordPath, replayPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value only when it parsed. The range tests stand in the same
        // conditions, so "--width 9000" matches no branch and falls through to the usage text and
        // status 2.
        auto next = [&](long& v) {
            if (i + 1 >= argc || !toInt(argv[i + 1], v)) return false;
            ++i;
            return true;
        };
        long v = 0;
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--frames" && next(v) && v >= 0) {
            frames = v;
        } else if (a == "--width" && next(v) && v > 0 && v <= 8192) {
            options.width = static_cast<int>(v);
        } else if (a == "--height" && next(v) && v > 0 && v <= 8192) {
            options.height = static_cast<int>(v);
        } else if (a == "--build" && next(v) && v >= 0 && v <= 2) {
            build = kvr::buildFromNumber(v);
        } else if (a == "--lang" && i + 1 < argc) {
            options.language = argv[++i];
        } else if (a == "--data-dir" && i + 1 < argc) {
            options.dataDir = argv[++i];
        } else if (a == "--res-dir" && i + 1 < argc) {
            options.resDir = argv[++i];
        } else if (a == "--seed" && next(v) && v > 0) {
            options.seed = static_cast<std::uint64_t>(v);
        } else if (a == "--record" && i + 1 < argc && replayPath.empty()) {
            recordPath = argv[++i];
        } else if (a == "--replay" && i + 1 < argc && recordPath.empty()) {
            replayPath = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    // A replay brings its own seed, screen, language, build and servers, and
    // plays in a data folder that holds no save record yet.
    std::optional<kvr::Replay> replay;
    // Declared before the folder lock and the platform, so it is destroyed after them: the folder
    // is deleted once nothing here uses it.
    std::optional<ScratchFolder> scratch;
    kvr::ServerConfig servers = kvr::ServerConfig::fromEnvironment();
    if (!replayPath.empty()) {
        std::string error;
        replay = kvr::readReplayFile(replayPath, &error);
        if (!replay) {
            std::fprintf(stderr, "kelvoran: %s\n", error.c_str());
            return 2;
        }
        // Set after the arguments are read, so the replay's values win over --seed, --width,
        // --height, --lang and --build.
        options.seed = replay->seed;
        options.width = replay->width;
        options.height = replay->height;
        options.language = replay->language;
        build = replay->build;
        servers = replay->servers;
        if (options.dataDir.empty()) {
            scratch.emplace();
            options.dataDir = scratch->path;
        } else {
            std::error_code ec;
            // The record's name depends on the build, so this needs the replay's build, set above.
            // A record of another build does not stop the replay.
            const auto file = std::filesystem::path(plat::SaveStore::folderFor(options.dataDir)) /
                              plat::SaveStore::fileNameFor(kvr::saveRecordName(build));
            if (std::filesystem::exists(file, ec)) {
                std::fprintf(stderr, "kelvoran: %s holds a save record; a replay plays in a folder without one\n",
                             options.dataDir.c_str());
                return 2;
            }
        }
        // An explicit --frames wins, even if it ends the replay early.
        if (frames < 0 && options.headless) frames = static_cast<long>(replay->frames);
    }
    // A seed of 0 counts as not given. A recording needs a known one for its header, so it is
    // drawn here, before the platform is made.
    if (!recordPath.empty() && options.seed == 0) {
        std::random_device device;
        // The first draw is widened to 64 bits before the shift, so its upper bits are not lost.
        options.seed = (static_cast<std::uint64_t>(device()) << 20) ^ device();
        // Zero would read as not given, and replayFromJson() refuses a seed below 1.
        if (options.seed == 0) options.seed = 1;
    }
    // Tested after the replay has had its chance to supply the count.
    if (options.headless && frames < 0) {
        usage();
        return 2;
    }
    if (options.headless) {
        if (options.width <= 0 && options.height <= 0) {
            options.width = 360;
            options.height = 640;
        } else if (options.width <= 0) {
            // One given side fixes the other at 9:16, so a height of 1280 gives a width of 720. A
            // height of 1 would give 0, hence the lower bound of 1.
            options.width = std::max(1, static_cast<int>(options.height * 9L / 16));
        } else if (options.height <= 0) {
            // A width of 360 gives a height of 640. No lower bound is needed, since a width of 1
            // already gives 1.
            options.height = static_cast<int>(options.width * 16L / 9);
        }
    } else if (const std::string why = plat::missingDisplay(); !why.empty()) {
        std::fprintf(stderr,
                     "kelvoran: no display was found (%s), so no window can open.\n"
                     "kelvoran: to run the game without a window: kelvoran --headless --frames N\n",
                     why.c_str());
        return 1;
    }

    // One running game per data folder: a second copy would write the same
    // record, so it says so and leaves the folder alone.
    const plat::FolderLock folderLock(options.dataDir);
    if (folderLock.state() == plat::FolderLock::State::Busy) {
        const std::string text = "The game is already running with the data folder " + folderLock.folder() + ".";
        std::fprintf(stderr, "kelvoran: %s\n", text.c_str());
        if (!options.headless) plat::showStartProblem(text);
        return 1;
    }

    std::unique_ptr<plat::Platform> platform =
        options.headless ? plat::makeHeadlessPlatform(options) : plat::makeSdlPlatform(options);
    if (!platform) {
        std::fprintf(stderr, "kelvoran: no window could be opened; without a display, run kelvoran --headless "
                             "--frames N\n");
        return 1;
    }
    // The ads are our own stand-in (KELVORAN_ADS); the window's platform sets it up itself.
    if (plat::ScriptedAds* ads = platform->scriptedAds(); ads && options.headless)
        ads->standIn(platform->engine(), plat::adStandInFromEnvironment());
    std::unique_ptr<kvr::ReplayRecorder> recorder;
    std::unique_ptr<kvr::ReplayPlayer> player;
    // The host runs on the platform that the recorder or the player supplies, when there is one,
    // while main goes on stepping the underlying one.
    plat::Platform* hostPlatform = platform.get();
    if (!recordPath.empty()) {
        kvr::Replay header;
        header.seed = options.seed;
        // Taken from the renderer, since options may still hold 0 when the window chose its own
        // size.
        header.width = platform->engine().renderer().outputWidth();
        header.height = platform->engine().renderer().outputHeight();
        header.language = platform->lifecycle().systemLanguage();
        header.build = build;
        header.servers = servers;
        recorder = std::make_unique<kvr::ReplayRecorder>(*platform, std::move(header));
        hostPlatform = &recorder->platform();
    } else if (replay) {
        // This empties the replay, so nothing below may read its contents.
        player = std::make_unique<kvr::ReplayPlayer>(*platform, std::move(*replay));
        hostPlatform = &player->platform();
    }
    int status = 0;
    // Does nothing without a recorder. A failed write lets the session go on but leaves the exit
    // status at 1, even if a later write succeeds.
    auto writeRecord = [&] {
        std::string error;
        if (recorder && !kvr::writeReplayFile(recordPath, recorder->replay(), &error)) {
            std::fprintf(stderr, "kelvoran: the replay was not written: %s\n", error.c_str());
            status = 1;
        }
    };
    {
        kvr::HostConfig config;
        config.build = build;
        config.servers = servers;
        // Lives in this block so that it is destroyed before the player or recorder whose platform
        // it runs on.
        Kelvoran host(*hostPlatform, std::move(config));
        if (recorder) recorder->nameControlsOf(host);
        if (player) player->attach(host);
        // The replay file grows as the session goes: a crash keeps all but the last second.
        auto frame = [&] {
            // Fed before the step, so that a frame's events are in place when it runs.
            if (player) player->feed();
            // changedSinceLastAsked() stands last, so it is asked on each 60th frame and not in
            // between.
            if (recorder && platform->engine().frameCount() % 60 == 0 && recorder->changedSinceLastAsked())
                writeRecord();
        };
        if (options.headless) {
            for (long f = 0; f < frames; ++f) {
                frame();
                platform->engine().step();
            }
            // With 100 frames the loop feeds before each of the 100 steps. This call comes after
            // the last one, for events due at the very end, since a replay's last event may have
            // the same number as its frame count.
            if (player) player->feed();
            // A short run such as --frames 10 ends inside the 45-frame wait and reports "not
            // started".
            std::printf("kelvoran: %ld frames, world %s\n", frames, host.world() ? "running" : "not started");
        } else {
            platform->run(frame);
        }
        writeRecord();
        if (player)
            for (const auto& p : player->problems()) std::fprintf(stderr, "kelvoran: replay: %s\n", p.c_str());
        // The session still ran to its end; the status lets a test see that the replay did not
        // play as recorded.
        if (player && !player->problems().empty()) status = 1;
    }
    player.reset();
    recorder.reset();
    return status;
}
