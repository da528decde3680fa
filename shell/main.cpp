// The game. With --headless --frames N it runs N frames without a window
// (smoke tests) and exits.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/services.h"
#include "shell/kelvoran.h"

#ifndef KVR_RES_DIR
#define KVR_RES_DIR "res"
#endif

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: kelvoran [--headless --frames N] [--width W --height H] [--lang CODE]\n"
                 "                [--build 0|1|2] [--data-dir DIR] [--res-dir DIR]\n");
}

bool toInt(const char* s, long& out) {
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return end && *end == '\0' && end != s;
}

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
    options.width = 360;
    options.height = 640;
    options.resDir = findResDir(argv[0]);
    kvr::BuildVariant build = kvr::defaultBuild();
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        } else {
            usage();
            return 2;
        }
    }
    if (options.headless && frames < 0) {
        usage();
        return 2;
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
        std::fprintf(stderr, "kelvoran: no window could be opened (try --headless --frames N)\n");
        return 1;
    }
    kvr::HostConfig config;
    config.build = build;
    config.servers = kvr::ServerConfig::fromEnvironment();
    Kelvoran host(*platform, std::move(config));
    if (options.headless) {
        for (long f = 0; f < frames; ++f) platform->engine().step();
        std::printf("kelvoran: %ld frames, world %s\n", frames, host.world() ? "running" : "not started");
        return 0;
    }
    platform->run([] {});
    return 0;
}
