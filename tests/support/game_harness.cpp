/*
 * Builds the whole game without a screen and drives it frame by frame for tests. Start-up stacks
 * the layers in order: platform, optional host side, host, then the scene helper, each relying on
 * those before it. Teardown and restart undo them in reverse, and a restart differs from
 * destruction in that the save folder stays.
 */
#include "tests/support/game_harness.h"

#include <cstdlib>
#include <filesystem>

#include "platform/value_json.h"

#ifndef KVR_RES_DIR
#define KVR_RES_DIR "res"
#endif

namespace kvr::test {

std::string resDir() { return KVR_RES_DIR; }

GameHarness::GameHarness(GameOptions options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kvr-game-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in tmpl's own buffer and creates the folder. If that fails
        // dataDir_ stays empty, which the destructor checks before removing.
        if (char* d = ::mkdtemp(tmpl.data())) dataDir_ = d;
        ownDataDir_ = true;
    } else {
        dataDir_ = options_.dataDir;
    }
    startProgram();
}

GameHarness::~GameHarness() {
    // Users go before what they use: the scene holds the platform's engine, and the host may run
    // on a platform that hostSide_ keeps alive.
    scene_.reset();
    host_.reset();
    hostSide_.reset();
    platform_.reset();
    if (ownDataDir_ && !dataDir_.empty()) {
        std::error_code ec;
        // The error_code form reports failure without throwing, which matters inside a destructor.
        std::filesystem::remove_all(dataDir_, ec);
    }
}

// Reads options_ afresh on each run, so a restart has the same size, seed and servers.
void GameHarness::startProgram() {
    plat::PlatformOptions po;
    po.headless = true;
    po.width = options_.width;
    po.height = options_.height;
    po.dataDir = dataDir_;
    po.resDir = options_.resDir.empty() ? resDir() : options_.resDir;
    po.language = options_.language;
    po.seed = options_.seed;
    platform_ = plat::makeHeadlessPlatform(po);
    HostConfig hc;
    hc.build = options_.build;
    hc.servers = options_.servers;
    hc.delays = options_.delays;
    GameOptions::HostSide side;
    if (options_.hostSide) side = options_.hostSide(*platform_);
    // side is local; storing keep here makes what it owns outlive this call.
    hostSide_ = side.keep;
    host_ = std::make_unique<Kelvoran>(side.platform ? *side.platform : *platform_, std::move(hc));
    if (side.started) side.started(*host_);
    scene_ = std::make_unique<SceneHarness>(platform_->engine());
    // The world is looked up on every call, since it can be null before start-up gets that far.
    scene_->setLookup([this](const std::string& name) -> plat::DisplayObject* {
        if (!world()) return nullptr;
        if (auto* o = world()->img()[name]) return o;
        return world()->sparr()[name];
    });
}

void GameHarness::restartProgram() {
    scene_.reset();
    host_.reset();
    hostSide_.reset();
    platform_.reset();
    startProgram();
}

void GameHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) engine().step();
}

bool GameHarness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Steps before checking, so one frame runs even if the condition already holds.
        engine().step();
        if (done()) return true;
    }
    return false;
}

bool GameHarness::startUp(int maxFrames) {
    return stepUntil([this] { return world() && world()->step() == World::Step::Running; }, maxFrames);
}

std::string GameHarness::saveJson() { return plat::recordToJson(save().values(), true); }

std::vector<plat::PlayRecord> GameHarness::plays() const {
    const auto* log = platform_->playLog();
    // Returns a copy, empty when the platform has no play log.
    return log ? *log : std::vector<plat::PlayRecord>{};
}

std::vector<plat::PlayRecord> GameHarness::musicPlays() const {
    std::vector<plat::PlayRecord> out;
    for (auto& p : plays())
        if (p.music) out.push_back(p);
    return out;
}

std::vector<plat::PlayRecord> GameHarness::effectPlays() const {
    std::vector<plat::PlayRecord> out;
    for (auto& p : plays())
        if (!p.music) out.push_back(p);
    return out;
}

} // namespace kvr::test
