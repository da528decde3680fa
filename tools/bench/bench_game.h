#pragma once
// The real game as every kvr_bench row starts it: headless, in English, on
// seed 1, with the servers offline.
#include <memory>
#include <string>
#include <utility>

#include "platform/services.h"
#include "shell/kelvoran.h"
#include "shell/world.h"

namespace kvr::bench {

inline plat::PlatformOptions gameOptions(const std::string& dataDir, const std::string& resDir, bool draw) {
    plat::PlatformOptions po;
    po.headless = true;
    po.drawFrames = draw;
    po.dataDir = dataDir;
    po.resDir = resDir;
    po.language = "en";
    po.seed = 1;
    return po;
}

inline std::unique_ptr<Kelvoran> offlineGame(plat::Platform& platform) {
    kvr::HostConfig hc;
    hc.servers = kvr::ServerConfig::offline();
    return std::make_unique<Kelvoran>(platform, std::move(hc));
}

} // namespace kvr::bench
