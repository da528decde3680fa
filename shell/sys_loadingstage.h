#pragma once
// The loading cover, the language atlas, the 22 sound effects, PlaySound and
// the fade of the cover.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"
#include "registry/registry.h"
#include "shell/asset_loader.h"

class SysLoadingstage {
public:
    SysLoadingstage(plat::Platform& platform, kvr::AssetLoader& loader);
    ~SysLoadingstage();
    SysLoadingstage(const SysLoadingstage&) = delete;
    SysLoadingstage& operator=(const SysLoadingstage&) = delete;

    // The game side's save record.
    std::shared_ptr<plat::SaveRecord> so;
    // 0 at the start of loading; +1 atlas ready, +1 every sound loaded.
    int loadingcom = 0;
    // True once a fade of the cover has ended.
    bool loadfade = false;
    // The 22 sound paths in loading order; loaded sounds by path.
    std::vector<std::string> Data;
    std::map<std::string, plat::SoundId> loaded;

    void Loadingstage(Img& img, Sysinfo& sysinfo, SpArr& sparr);
    void PlaySound(SpArr& sparr, const std::string& soundfile, double vol = 0.4);
    void Fade(SpArr& sparr);

    // The fixed volumes; the caller's volume for every other path.
    static double volumeFor(const std::string& path, double callerVolume);
    bool flagged(const std::string& path) const { return soundarr_.count(path) != 0; }
    int soundsLoaded() const { return soundCount_; }
    // Stops every effect this world started and drops every handler and load.
    void dispose();

private:
    void startSounds();
    void loadNextSound();
    void clearFlag(const std::string& path);

    plat::Platform& platform_;
    kvr::AssetLoader& loader_;
    Sysinfo* sysinfo_ = nullptr;
    SpArr* sparr_ = nullptr;
    Img* img_ = nullptr;
    std::unique_ptr<plat::TextureAtlas> atlas_;
    std::shared_ptr<bool> alive_;

    // Flagged paths with the frame counter that clears each (0: none).
    std::map<std::string, plat::ListenerId> soundarr_;
    std::set<plat::ChannelId> channels_;
    int soundCount_ = 0;
    std::size_t nextSound_ = 0;
    bool soundInFlight_ = false;
    plat::ListenerId soundCheck_ = 0;
    plat::ListenerId fadeHandler_ = 0;
    bool disposed_ = false;
};
