#pragma once
// A texture atlas: one PNG file plus an XML file naming its sub-pictures
// (<TextureAtlas imagePath="..."><SubTexture name x y width height/>...).
// The file may be held as several pages, each a band of its rows.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace plat {

class Renderer;
class PageLoad;

class TextureAtlas {
public:
    // Loads page and names; false (and a log line) when either file is unusable.
    bool load(Renderer& renderer, const std::string& pngPath, const std::string& xmlPath);
    // Same, with the page named by the XML's imagePath: a plain file name in the
    // XML's own folder (a path that leads elsewhere is refused).
    bool load(Renderer& renderer, const std::string& xmlPath);
    // The sub-picture; a name the atlas lacks gives a visible placeholder and a log line.
    // The placeholder carries the asked name (so name checks still work) and
    // has placeholder set; it draws as a magenta checker.
    TexturePtr texture(const std::string& name) const;
    bool has(const std::string& name) const { return regions_.count(name) != 0; }
    std::vector<std::string> names() const;
    std::size_t size() const { return regions_.size(); }
    void clear();
    bool loaded() const { return !pages_.empty(); }
    const std::vector<std::shared_ptr<TexturePage>>& pages() const { return pages_; }
    // Size of a placeholder picture in pixels.
    static constexpr double kPlaceholderSize = 32;

private:
    friend class AtlasLoad;
    std::vector<std::shared_ptr<TexturePage>> pages_;
    std::map<std::string, TexturePtr> regions_;
    // One placeholder per missing name, so each is logged once and keeps its name.
    mutable std::map<std::string, TexturePtr> placeholders_;
};

// The last atlas a renderer loaded, kept so that a world restart in the same
// language finds it without reading the files again.
struct AtlasShelf {
    std::string png, xml;
    std::filesystem::file_time_type pngTime, xmlTime;
    std::uintmax_t pngSize = 0, xmlSize = 0;
    std::vector<std::shared_ptr<TexturePage>> pages;
    std::map<std::string, TexturePtr> regions;
    void clear() { *this = AtlasShelf{}; }
};

// Loads an atlas over several frames: the names first, then the pages, each
// made in a step of its own and filled a few rows at each step. A kept atlas
// of the same files is ready at once.
class AtlasLoad {
public:
    static constexpr int kRowsPerStep = 192;
    static constexpr std::size_t kBandBytes = 8u << 20;
    AtlasLoad(Renderer& renderer, std::string pngPath, std::string xmlPath, int rowsPerStep = kRowsPerStep,
              std::size_t bandBytes = kBandBytes);
    ~AtlasLoad();
    AtlasLoad(const AtlasLoad&) = delete;
    AtlasLoad& operator=(const AtlasLoad&) = delete;
    // True once finished (then take() gives the atlas, or nullptr when it failed).
    bool step();
    bool finished() const { return finished_; }
    int steps() const { return steps_; }
    std::unique_ptr<TextureAtlas> take() { return std::move(atlas_); }

private:
    bool begin();
    bool end();
    Renderer& renderer_;
    std::string png_, xml_;
    int rowsPerStep_;
    std::size_t bandBytes_;
    int steps_ = 0;
    bool finished_ = false;
    struct Entry {
        std::string name;
        Rect rect;
    };
    std::vector<Entry> entries_;
    std::unique_ptr<PageLoad> pageLoad_;
    std::unique_ptr<TextureAtlas> atlas_;
};

} // namespace plat
