#include "shell/asset_loader.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace kvr {

std::string assetFile(const plat::Platform& platform, const std::string& requested) {
    if (requested.rfind("res/", 0) == 0) return platform.resPath(requested);
    // Web build: bare file names; pictures lie in the asset root, sounds in sound/.
    std::string top = platform.resPath("res/" + requested);
    std::error_code ec;
    if (std::filesystem::exists(top, ec)) return top;
    std::string sound = platform.resPath("res/sound/" + requested);
    if (std::filesystem::exists(sound, ec)) return sound;
    return top;
}

AssetLoader::AssetLoader(plat::Platform& platform, AssetDelays delays) : platform_(platform), delays_(delays) {}

void AssetLoader::loadPicture(const std::string& requested, std::function<void(plat::TexturePtr)> done) {
    jobs_.push_back(
        {std::max(1, delays_.picture), [this, requested, done = std::move(done)] {
             plat::TexturePtr tex;
             const std::string file = assetFile(platform_, requested);
             // Read with its look (opaque pictures need no blending), as one band;
             // a region larger than any picture stands for the whole of it.
             constexpr double kWhole = 1 << 20;
             auto load = platform_.engine().renderer().beginPng(file, {plat::Rect{0, 0, kWhole, kWhole}}, 256,
                                                                std::numeric_limits<std::size_t>::max());
             while (!load->step()) {
             }
             const std::vector<plat::PageBand> bands = load->bands();
             const std::vector<plat::PictureLook> looks = load->looks();
             if (bands.size() == 1 && bands[0].page) {
                 const auto& page = bands[0].page;
                 auto t = std::make_shared<plat::Texture>();
                 t->page = page;
                 t->region = {0, 0, static_cast<double>(page->width()), static_cast<double>(page->height())};
                 t->name = requested;
                 if (!looks.empty()) t->look = looks[0];
                 tex = t;
             } else {
                 plat::logLine("asset: cannot load picture " + file);
             }
             done(tex);
             return true;
         }});
}

void AssetLoader::loadAtlas(const std::string& png, const std::string& xml,
                            std::function<void(std::unique_ptr<plat::TextureAtlas>)> done) {
    struct State {
        std::unique_ptr<plat::AtlasLoad> job;
        std::unique_ptr<plat::TextureAtlas> atlas; // read, handed over at the next step
    };
    auto state = std::make_shared<State>();
    jobs_.push_back({std::max(1, delays_.atlas), [this, png, xml, done = std::move(done), state] {
                         if (!state->atlas) {
                             if (!state->job)
                                 state->job = std::make_unique<plat::AtlasLoad>(platform_.engine().renderer(),
                                                                                assetFile(platform_, png),
                                                                                assetFile(platform_, xml));
                             if (!state->job->step()) return false;
                             const bool read = state->job->steps() > 1;
                             state->atlas = state->job->take();
                             state->job.reset();
                             if (!state->atlas) plat::logLine("asset: cannot load atlas " + png);
                             // The last rows were a step's work: what waits for the atlas
                             // starts at the next step. A kept atlas goes at once.
                             if (read && state->atlas) return false;
                         }
                         done(std::move(state->atlas));
                         return true;
                     }});
}

void AssetLoader::loadSound(const std::string& requested, std::function<void(plat::SoundId)> done) {
    jobs_.push_back({std::max(1, delays_.sound), [this, requested, done = std::move(done)] {
                         const std::string file = assetFile(platform_, requested);
                         const plat::SoundId id = platform_.audio().load(file);
                         if (!id) plat::logLine("asset: cannot load sound " + file);
                         done(id);
                         return true;
                     }});
}

void AssetLoader::poll() {
    // Run what is due; a job may queue new jobs, which wait for a later poll.
    // One that is not done yet runs again at the next poll, ahead of them.
    if (jobs_.empty()) return;
    std::deque<Job> due;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (--it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    std::deque<Job> again;
    const int cancels = cancels_;
    for (auto& j : due)
        if (!j.run()) again.push_back({1, std::move(j.run)});
    if (cancels != cancels_) return; // cancelled meanwhile: unfinished ones go too
    jobs_.insert(jobs_.begin(), std::make_move_iterator(again.begin()), std::make_move_iterator(again.end()));
}

} // namespace kvr
