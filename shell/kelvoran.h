#pragma once
// The host shell: fixes the build, opens the save record, keeps the screen
// awake, waits 45 frames, measures the screen, writes the save defaults,
// creates the game world over the game area and then serves it every frame
// through the shared keys of the save record.
#include <cstdint>
#include <memory>
#include <string>

#include "online/maker_server.h"
#include "platform/services.h"
#include "registry/save_keys.h"
#include "shell/ad_bridge.h"
#include "shell/sys_playsound.h"
#include "shell/text_talk.h"
#include "shell/world.h"

namespace kvr {

// The build compiled in (KVR_BUILD_VARIANT); only the default.
BuildVariant defaultBuild();

struct HostConfig {
    BuildVariant build = defaultBuild();
    ServerConfig servers;
    AssetDelays delays;
};

} // namespace kvr

class Kelvoran {
public:
    Kelvoran(plat::Platform& platform, kvr::HostConfig config);
    ~Kelvoran();
    Kelvoran(const Kelvoran&) = delete;
    Kelvoran& operator=(const Kelvoran&) = delete;

    // Past the 45-frame wait: the world exists.
    bool running() const { return running_; }
    World* world() { return world_.get(); }
    SysPlaysound& sound() { return *sound_; }
    kvr::AdBridge& ads() { return *ads_; }
    TEXTTalk& texttalk() { return *texttalk_; }
    plat::SaveRecord& so() { return *so_; }
    const std::shared_ptr<plat::SaveRecord>& record() const { return so_; }
    const kvr::ScreenMetrics& metrics() const { return metrics_; }
    kvr::BuildVariant build() const { return config_.build; }
    bool musicStarted() const { return musicStarted_; }
    int worldStarts() const { return worldStarts_; }
    int adtype() const { return adtype_; }
    int waitedFrames() const { return waitFrames_; }
    const plat::ContainerPtr& overlay() const { return overlay_; }
    const plat::RootPtr& overlayRoot() const { return overlayRoot_; }

private:
    void StarLand();
    void GetScreenInfo();
    void buildstage();
    void startWorld();
    void raiseOverlay();
    void menu();
    void onActive(bool active);

    plat::Platform& platform_;
    kvr::HostConfig config_;
    std::unique_ptr<SysPlaysound> sound_;
    std::unique_ptr<TEXTTalk> texttalk_;
    std::shared_ptr<plat::SaveRecord> so_;
    std::unique_ptr<kvr::MakerServer> server_; // the host's own requests (ad keys)
    std::unique_ptr<kvr::AdBridge> ads_;
    std::unique_ptr<World> world_;
    plat::ContainerPtr overlay_;
    plat::RootPtr overlayRoot_; // full screen, above the game world
    kvr::ScreenMetrics metrics_;
    plat::ListenerId waitPoll_ = 0;
    plat::ListenerId menuPoll_ = 0;
    int waitFrames_ = 0;
    bool running_ = false;
    bool musicStarted_ = false;
    int worldStarts_ = 0;
    int adtype_ = 0;
};
