#pragma once
// The whole game, headless: the host and its world over a chosen screen size,
// language, build and seed, with the save record in a temporary folder.
// Steps frames, finds controls by name, touches them, reads what they show,
// takes screenshots and reads the save record.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "shell/kelvoran.h"
#include "tests/support/scene_harness.h"

namespace kvr::test {

struct GameOptions {
    int width = 360;
    int height = 640;
    std::string language = "en"; // the system language code the platform reports
    BuildVariant build = BuildVariant::Android;
    std::uint64_t seed = 1;
    std::string dataDir; // "" for a fresh temporary folder, removed at the end
    std::string resDir;  // "" for the generated assets
    ServerConfig servers = ServerConfig::offline();
    AssetDelays delays;
    // What stands between the headless platform and the host (a replay's
    // recorder or player): made over the platform before the host, told the
    // host, and dropped after the host and before the platform.
    struct HostSide {
        plat::Platform* platform = nullptr; // what the host runs on; null: the headless platform
        std::shared_ptr<void> keep;         // lives as long as the host
        std::function<void(Kelvoran& host)> started;
    };
    std::function<HostSide(plat::Platform& headless)> hostSide;
};

class GameHarness {
public:
    explicit GameHarness(GameOptions options = {});
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    plat::Platform& platform() { return *platform_; }
    plat::Engine& engine() { return platform_->engine(); }
    Kelvoran& host() { return *host_; }
    World* world() { return host_->world(); }
    Sysinfo* info() { return world() ? &world()->sysinfo() : nullptr; }
    SpArr* sparr() { return world() ? &world()->sparr() : nullptr; }
    Img* img() { return world() ? &world()->img() : nullptr; }
    const GameOptions& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }

    void step(int frames = 1);
    // Steps until the condition holds (checked after each frame); false after maxFrames.
    bool stepUntil(const std::function<bool()>& done, int maxFrames);
    // Through the 45-frame wait and the whole start-up chain.
    bool startUp(int maxFrames = 2000);

    // The scene: objects by name (Img first, then SpArr, then the trees).
    SceneHarness& scene() { return *scene_; }
    plat::DisplayObject* find(const std::string& name) { return scene_->find(name); }
    bool exists(const std::string& name) { return find(name) != nullptr; }
    // Visible itself and through every parent.
    bool shown(const std::string& name) { return scene_->shown(name); }
    double alpha(const std::string& name) { return scene_->alpha(name); }
    std::string picture(const std::string& name) { return scene_->textureName(name); }
    plat::Rect bounds(const std::string& name) { return scene_->bounds(name); } // output pixels
    // A touch that begins and ends on the object's centre.
    bool tap(const std::string& name, int framesAfter = 1) { return scene_->tap(name, 1, framesAfter); }
    void touchAt(double px, double py, int framesAfter = 1) { scene_->tapAt(px, py, 1, framesAfter); }

    bool screenshot(const std::string& pngPath) { return engine().screenshot(pngPath); }
    plat::SaveRecord& save() { return host_->so(); }
    std::string saveJson();

    // Ends this program run and starts a new one on the same save folder
    // (the in-memory records are dropped, the files stay).
    void restartProgram();

    std::vector<plat::PlayRecord> plays() const;
    std::vector<plat::PlayRecord> musicPlays() const;
    std::vector<plat::PlayRecord> effectPlays() const;
    // What the player types into the native text field.
    plat::ScriptedTextInput& keyboard() { return *platform_->textScript(); }

private:
    void startProgram();
    GameOptions options_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    std::unique_ptr<plat::Platform> platform_;
    std::shared_ptr<void> hostSide_;
    std::unique_ptr<Kelvoran> host_;
    std::unique_ptr<SceneHarness> scene_;
};

// The generated asset folder.
std::string resDir();

} // namespace kvr::test
