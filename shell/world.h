#pragma once
// The root of the game world: the registry, the layer and object maps, the
// content tables, the reachability probe, the start counter and version query,
// the start-up chain and the per-frame loop `version`.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/maker_server.h"
#include "platform/services.h"
#include "registry/registry.h"
#include "shell/asset_loader.h"
#include "state/tables.h"

class SysLoadingstage;
class SysBuild;
class SysBuildData;
class SysEffect;
class SysFigure;
class GP;
class GPAtk;
class GPMobMove;
class GPWinFail;
class GPTalk;
class Systexiao;
class SysVersion;
class SysSetting;
class SM;
class SysStory;
class SysConfirm;
struct MenuLinks;

namespace kvr {

// Addresses the world talks to. An empty address sends nothing.
struct ServerConfig {
    std::string makerServer;
    std::string probeSearch; // a widely used search site's home page
    std::string probeStore;  // the Android app store's home page
    // makerServer() and KELVORAN_PROBE_SEARCH / KELVORAN_PROBE_STORE.
    static ServerConfig fromEnvironment();
    // Nothing leaves the machine (tests and the developer program).
    static ServerConfig offline() { return {}; }
};

struct WorldConfig {
    BuildVariant build = BuildVariant::Android;
    ServerConfig servers;
    AssetDelays delays;
};

} // namespace kvr

class World {
public:
    enum class Step { Loading, Building, Fading, Running };

    World(plat::Platform& platform, plat::RootPtr root, kvr::WorldConfig config);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Step step() const { return step_; }
    Sysinfo& sysinfo() { return info_; }
    SpArr& sparr() { return sparr_; }
    Img& img() { return img_; }
    const plat::RootPtr& root() const { return root_; }
    SysLoadingstage& loadingstage() { return *loadingstage_; }
    kvr::MakerServer& server() { return *server_; }
    kvr::AssetLoader& loader() { return *loader_; }
    const std::shared_ptr<plat::SaveRecord>& so() const { return so_; }
    const kvr::WorldConfig& config() const { return config_; }

    int tipCounter() const { return tipCounter_; }
    int noticeCounter() const { return noticeCounter_; }

    // Fetches the version-notice type and stores it in `version`.
    void allversionload();
    // World objects alive in this process.
    static long liveCount();

private:
    void startProbe();
    MenuLinks menuLinks() const;
    void buildTables();
    void loadingcomplete();
    void buildcomplete();
    void Loadingfadecomplete();
    void version();
    void replaceTip();
    bool buildDone() const;
    void log(const std::string& line);
    plat::ListenerId onFrame(void (World::*fn)());

    plat::Platform& platform_;
    plat::RootPtr root_;
    kvr::WorldConfig config_;
    std::shared_ptr<plat::SaveRecord> so_;
    Sysinfo info_;
    SpArr sparr_;
    Img img_;
    std::unique_ptr<kvr::AssetLoader> loader_;
    std::unique_ptr<kvr::MakerServer> server_;
    std::unique_ptr<SysVersion> sysVersion_;
    std::unique_ptr<StartLog> startlog_;
    // The registry classes this world owns, in slot order.
    std::unique_ptr<SysBuild> sysBuild_;
    std::unique_ptr<SysLoadingstage> loadingstage_;
    std::unique_ptr<SysBuildData> sysBuildData_;
    std::unique_ptr<SysEffect> sysEffect_;
    std::unique_ptr<SysFigure> sysFigure_;
    std::unique_ptr<GP> gp_;
    std::unique_ptr<GPAtk> gpAtk_;
    std::unique_ptr<GPMobMove> gpMobMove_;
    std::unique_ptr<GPWinFail> gpWinFail_;
    std::unique_ptr<GPBagSet> gpBagSet_;
    std::unique_ptr<GPBag> gpBag_;
    std::unique_ptr<GPTalk> gpTalk_;
    std::unique_ptr<Systexiao> systexiao_;
    std::unique_ptr<SM> sm_;
    std::unique_ptr<SysStory> sysStory_;
    std::unique_ptr<SysConfirm> sysConfirm_;
    std::unique_ptr<SysSetting> sysSetting_;
    // Slots 4 and 9 point here.
    std::unique_ptr<kvr::EquipIds> equipids_;
    std::unique_ptr<kvr::BonusTable> bonustable_;
    std::vector<std::uint64_t> probeRequests_;
    std::shared_ptr<bool> alive_;

    Step step_ = Step::Loading;
    plat::ListenerId chainHandler_ = 0;
    plat::ListenerId versionHandler_ = 0;
    int tipCounter_ = 0;
    int noticeCounter_ = 0;
    bool backKeyHooked_ = false;
    bool buildCalled_ = false;
};
