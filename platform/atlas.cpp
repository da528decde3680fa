// Texture atlas: a PNG page and an XML list of named sub-pictures.
#include "platform/atlas.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/display_log.h"
#include "platform/engine.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Equal time and size are taken to mean an unchanged file; the contents are not compared. A file
// that cannot be queried counts as changed, so the kept atlas is then passed over.
bool sameFile(const std::string& path, fs::file_time_type time, std::uintmax_t size) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec) return false;
    auto s = fs::file_size(path, ec);
    return !ec && t == time && s == size;
}

// Takes the values that sameFile() compares later. When the size cannot be read, 0 is stored
// instead of the huge error value that file_size returns.
void stamp(const std::string& path, fs::file_time_type& time, std::uintmax_t& size) {
    std::error_code ec;
    time = fs::last_write_time(path, ec);
    size = fs::file_size(path, ec);
    if (ec) size = 0;
}

} // namespace

// ---- AtlasLoad ----

AtlasLoad::AtlasLoad(Renderer& renderer, std::string pngPath, std::string xmlPath, int rowsPerStep,
                     std::size_t bandBytes)
    : renderer_(renderer),
      png_(std::move(pngPath)),
      xml_(std::move(xmlPath)),
      rowsPerStep_(std::max(1, rowsPerStep)),
      bandBytes_(bandBytes) {}

// Defined here because atlas.h only forward-declares PageLoad, and destroying the unique_ptr to it
// needs the complete type.
AtlasLoad::~AtlasLoad() = default;

// The first call runs begin(), later ones advance the page load, and the call that completes the
// page also runs end(). Once finished, further calls change nothing and are not counted in steps_.
bool AtlasLoad::step() {
    if (finished_) return true;
    ++steps_;
    if (!pageLoad_) {
        // The names in one frame, the page from the next.
        if (!begin()) return finished_ = true;
        return finished_; // the kept atlas is ready at once
    }
    if (!pageLoad_->step()) return false;
    finished_ = true;
    // A failed load is finished all the same: step() returns true and the empty atlas_ makes
    // take() give nullptr.
    if (!end()) atlas_.reset();
    return true;
}

// Leaves one of three states: a kept atlas (atlas_ and finished_ set), a page load under way
// (pageLoad_ set, finished_ still false), or false for a failure, which step() turns into a
// finished load without an atlas.
bool AtlasLoad::begin() {
    AtlasShelf& shelf = renderer_.atlasShelf();
    if (!shelf.pages.empty() && shelf.png == png_ && shelf.xml == xml_ &&
        sameFile(png_, shelf.pngTime, shelf.pngSize) && sameFile(xml_, shelf.xmlTime, shelf.xmlSize)) {
        atlas_ = std::make_unique<TextureAtlas>();
        // Only shared pointers are copied, so this atlas uses the very pages and textures that the
        // shelf holds.
        atlas_->pages_ = shelf.pages;
        atlas_->regions_ = shelf.regions;
        finished_ = true;
        return true;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(xml_.c_str());
    if (!parsed) {
        displayLog("atlas: cannot read " + xml_ + ": " + parsed.description());
        return false;
    }
    pugi::xml_node top = doc.child("TextureAtlas");
    if (!top) {
        displayLog("atlas: no TextureAtlas element in " + xml_);
        return false;
    }
    // Runs parallel to entries_: a skipped SubTexture is left out of both, so that looks()[i] can
    // be matched with entries_[i] in end().
    std::vector<Rect> rects;
    for (pugi::xml_node sub : top.children("SubTexture")) {
        std::string name = sub.attribute("name").as_string();
        if (name.empty()) {
            displayLog("atlas: SubTexture without a name in " + xml_);
            continue;
        }
        double x = sub.attribute("x").as_double(), y = sub.attribute("y").as_double();
        double w = sub.attribute("width").as_double(), h = sub.attribute("height").as_double();
        // A missing attribute reads as 0 and passes. NaN and infinity must go here because the
        // clamping in end() cannot bring a NaN into range; finite values outside the page are kept
        // and clipped there.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) {
            displayLog("atlas: bad region for " + name + " in " + xml_);
            continue;
        }
        entries_.push_back({std::move(name), {x, y, w, h}});
        rects.push_back({x, y, w, h});
    }
    // A different atlas replaces the kept one: never hold both at once.
    shelf.clear();
    // The shelf is empty from here until end() fills it again, so after a failed load the next one
    // reads the files anew.
    pageLoad_ = renderer_.beginPng(png_, std::move(rects), rowsPerStep_, bandBytes_);
    return pageLoad_ != nullptr;
}

// Makes one texture per entry from the finished bands, then puts the result on the shelf. It fails
// only when there are no bands, before atlas_ is created.
bool AtlasLoad::end() {
    const std::vector<PageBand> bands = pageLoad_->bands();
    const std::vector<PictureLook> looks = pageLoad_->looks();
    // Both lists above are copies, so they stay valid after the page load is released here.
    pageLoad_.reset();
    if (bands.empty()) {
        displayLog("atlas: cannot load picture " + png_);
        return false;
    }
    atlas_ = std::make_unique<TextureAtlas>();
    const double pw = bands.front().page->width();
    // Bands are stacked from the top, so the last one gives the full height: a top of 1024 and 512
    // rows make 1536.
    const double ph = bands.back().top + bands.back().page->height();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const Rect& r = e.rect;
        // Keep the region inside the picture; a bad entry never reads past it.
        double x0 = std::clamp(r.x, 0.0, pw), y0 = std::clamp(r.y, 0.0, ph);
        // On a page 1024 wide, x = 1000 with width 50 ends at 1024 and keeps 24 columns; x = -10
        // with width 30 becomes 0 to 20. A negative size counts as 0.
        double x1 = std::clamp(r.x + std::max(r.width, 0.0), 0.0, pw);
        double y1 = std::clamp(r.y + std::max(r.height, 0.0), 0.0, ph);
        if (x0 != r.x || y0 != r.y || x1 - x0 != r.width || y1 - y0 != r.height)
            displayLog("atlas: region of " + e.name + " lies outside the page; clipped");
        // The band it starts in; bands are cut where no region crosses, so
        // it ends there too (a file read as one band has only the one).
        std::size_t b = 0;
        while (b + 1 < bands.size() && bands[b + 1].top <= y0) ++b;
        const double top = bands[b].top, bottom = top + bands[b].page->height();
        if (y1 > bottom) {
            displayLog("atlas: region of " + e.name + " crosses a band of the page; clipped");
            y1 = bottom;
        }
        auto tex = std::make_shared<Texture>();
        tex->page = bands[b].page;
        // The y is relative to the band, not the whole picture: y0 = 1100 in a band whose top is
        // 1024 becomes 76.
        tex->region = {x0, y0 - top, x1 - x0, y1 - y0};
        tex->name = e.name;
        if (i < looks.size()) tex->look = looks[i];
        // When a name occurs twice in the XML, the later entry replaces the earlier one.
        atlas_->regions_[e.name] = std::move(tex);
    }
    for (const PageBand& b : bands) atlas_->pages_.push_back(b.page);
    entries_.clear();
    AtlasShelf& shelf = renderer_.atlasShelf();
    shelf.png = png_;
    shelf.xml = xml_;
    stamp(png_, shelf.pngTime, shelf.pngSize);
    stamp(xml_, shelf.xmlTime, shelf.xmlSize);
    // The shelf shares ownership of the pages, so they outlive the atlas handed out and stay in
    // memory until the shelf is cleared.
    shelf.pages = atlas_->pages_;
    shelf.regions = atlas_->regions_;
    return true;
}

// ---- TextureAtlas ----

bool TextureAtlas::load(Renderer& renderer, const std::string& pngPath, const std::string& xmlPath) {
    // The old content goes first, so a failed load leaves the atlas empty rather than with its
    // previous pictures.
    clear();
    AtlasLoad job(renderer, pngPath, xmlPath);
    // Runs every step back to back, so the caller is blocked until the whole page is loaded.
    while (!job.step()) {
    }
    std::unique_ptr<TextureAtlas> done = job.take();
    if (!done) return false;
    pages_ = std::move(done->pages_);
    regions_ = std::move(done->regions_);
    return true;
}

// Reads the XML just for the picture's name; the other overload parses it again for the regions.
bool TextureAtlas::load(Renderer& renderer, const std::string& xmlPath) {
    clear();
    pugi::xml_document doc;
    if (!doc.load_file(xmlPath.c_str()) || !doc.child("TextureAtlas")) {
        displayLog("atlas: cannot read " + xmlPath);
        return false;
    }
    std::string image = doc.child("TextureAtlas").attribute("imagePath").as_string();
    std::filesystem::path ip(image);
    // "page.png" equals its own filename and passes, while "sub/page.png" does not. "." and ".."
    // also equal their own filename, hence the separate tests.
    if (image.empty() || ip.has_root_path() || ip.filename() != ip || image == "." || image == "..") {
        displayLog("atlas: refused picture path \"" + image + "\" in " + xmlPath);
        return false;
    }
    return load(renderer, (std::filesystem::path(xmlPath).parent_path() / ip).string(), xmlPath);
}

// Never returns null. A placeholder is stored under the missing name, so the next request gets the
// same object without another log line, until clear() forgets it.
TexturePtr TextureAtlas::texture(const std::string& name) const {
    auto it = regions_.find(name);
    if (it != regions_.end()) return it->second;
    auto ph = placeholders_.find(name);
    if (ph != placeholders_.end()) return ph->second;
    displayLog("atlas: no picture named \"" + name + "\"; showing a placeholder");
    auto tex = std::make_shared<Texture>();
    tex->region = {0, 0, kPlaceholderSize, kPlaceholderSize};
    tex->name = name;
    tex->placeholder = true;
    placeholders_[name] = tex;
    return tex;
}

// Sorted by name, as the map keeps them; placeholders are not included.
std::vector<std::string> TextureAtlas::names() const {
    std::vector<std::string> out;
    out.reserve(regions_.size());
    for (const auto& [n, t] : regions_) out.push_back(n);
    return out;
}

// Textures already handed out stay alive through their own shared pointers.
void TextureAtlas::clear() {
    regions_.clear();
    placeholders_.clear();
    pages_.clear();
}

} // namespace plat
