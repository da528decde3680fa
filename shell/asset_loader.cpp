#include "shell/asset_loader.h"

#include <algorithm>
#include <filesystem>

namespace kvr {

std::string assetFile(const plat::Platform& platform, const std::string& requested) {
    if (requested.rfind("res/", 0) == 0) return platform.resPath(requested);
    // Web build: bare file names; pictures lie in the asset root, sounds in sound/.
    const std::string top = platform.resPath("res/" + requested);
    std::error_code ec;
    if (std::filesystem::exists(top, ec)) return top;
    const std::string sound = platform.resPath("res/sound/" + requested);
    if (std::filesystem::exists(sound, ec)) return sound;
    return top;
}

AssetLoader::AssetLoader(plat::Platform& platform, AssetDelays delays) : platform_(platform), delays_(delays) {}

void AssetLoader::loadPicture(const std::string& requested, std::function<void(plat::TexturePtr)> done) {
    jobs_.push_back({std::max(1, delays_.picture), [this, requested, done] {
        plat::TexturePtr tex;
        const std::string file = assetFile(platform_, requested);
        if (auto page = platform_.engine().renderer().loadPng(file)) {
            auto t = std::make_shared<plat::Texture>();
            t->page = page;
            t->region = {0, 0, static_cast<double>(page->width()), static_cast<double>(page->height())};
            t->name = requested;
            tex = t;
        } else {
            plat::logLine("asset: cannot load picture " + file);
        }
        done(tex);
    }});
}

void AssetLoader::loadAtlas(const std::string& png, const std::string& xml,
                            std::function<void(std::unique_ptr<plat::TextureAtlas>)> done) {
    jobs_.push_back({std::max(1, delays_.atlas), [this, png, xml, done] {
        auto atlas = std::make_unique<plat::TextureAtlas>();
        if (!atlas->load(platform_.engine().renderer(), assetFile(platform_, png), assetFile(platform_, xml))) {
            plat::logLine("asset: cannot load atlas " + png);
            atlas.reset();
        }
        done(std::move(atlas));
    }});
}

void AssetLoader::loadSound(const std::string& requested, std::function<void(plat::SoundId)> done) {
    jobs_.push_back({std::max(1, delays_.sound), [this, requested, done] {
        const std::string file = assetFile(platform_, requested);
        const plat::SoundId id = platform_.audio().load(file);
        if (!id) plat::logLine("asset: cannot load sound " + file);
        done(id);
    }});
}

void AssetLoader::poll() {
    // Run what is due; a job may queue new jobs, which wait for a later poll.
    std::deque<Job> due;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (--it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& j : due) j.run();
}

} // namespace kvr
