#pragma once
// Loads pictures, atlases and sound effects and hands each result back as an
// event at a later frame, the way the runtime's load events arrive. A world
// polls its loader once a frame; dropping the loader drops undelivered results.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/atlas.h"
#include "platform/services.h"
#include "registry/registry.h"

namespace kvr {

// Frames from a request to its load event (at least 1). The atlas then reads
// its picture a band of rows a frame, so it arrives some frames later.
struct AssetDelays {
    int picture = 1;
    int atlas = 1;
    int sound = 1;
};

// A requested name ("res/..." or, in the web build, a bare file name) to a file.
std::string assetFile(const plat::Platform& platform, const std::string& requested);

class AssetLoader {
public:
    AssetLoader(plat::Platform& platform, AssetDelays delays);
    // Each callback gets nullptr / 0 when the file could not be loaded.
    void loadPicture(const std::string& requested, std::function<void(plat::TexturePtr)> done);
    void loadAtlas(const std::string& png, const std::string& xml,
                   std::function<void(std::unique_ptr<plat::TextureAtlas>)> done);
    void loadSound(const std::string& requested, std::function<void(plat::SoundId)> done);
    void poll();
    void cancelAll() {
        jobs_.clear();
        ++cancels_;
    }
    std::size_t pending() const { return jobs_.size(); }
    AssetDelays& delays() { return delays_; }

private:
    struct Job {
        int framesLeft;
        std::function<bool()> run; // true once done; otherwise it runs again next frame
    };
    plat::Platform& platform_;
    AssetDelays delays_;
    std::deque<Job> jobs_;
    int cancels_ = 0;
};

} // namespace kvr
