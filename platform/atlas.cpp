// Texture atlas: a PNG page and an XML list of named sub-pictures.
#include "platform/atlas.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/display_log.h"
#include "platform/engine.h"

namespace plat {

bool TextureAtlas::load(Renderer& renderer, const std::string& pngPath, const std::string& xmlPath) {
    clear();
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(xmlPath.c_str());
    if (!parsed) {
        displayLog("atlas: cannot read " + xmlPath + ": " + parsed.description());
        return false;
    }
    pugi::xml_node top = doc.child("TextureAtlas");
    if (!top) {
        displayLog("atlas: no TextureAtlas element in " + xmlPath);
        return false;
    }
    std::shared_ptr<TexturePage> page = renderer.loadPng(pngPath);
    if (!page) {
        displayLog("atlas: cannot load picture " + pngPath);
        return false;
    }
    const double pw = page->width(), ph = page->height();
    for (pugi::xml_node sub : top.children("SubTexture")) {
        std::string name = sub.attribute("name").as_string();
        if (name.empty()) {
            displayLog("atlas: SubTexture without a name in " + xmlPath);
            continue;
        }
        double x = sub.attribute("x").as_double(), y = sub.attribute("y").as_double();
        double w = sub.attribute("width").as_double(), h = sub.attribute("height").as_double();
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) {
            displayLog("atlas: bad region for " + name + " in " + xmlPath);
            continue;
        }
        // Keep the region inside the page; a bad entry never reads past it.
        double x0 = std::clamp(x, 0.0, pw), y0 = std::clamp(y, 0.0, ph);
        double x1 = std::clamp(x + std::max(w, 0.0), 0.0, pw), y1 = std::clamp(y + std::max(h, 0.0), 0.0, ph);
        if (x0 != x || y0 != y || x1 - x0 != w || y1 - y0 != h)
            displayLog("atlas: region of " + name + " lies outside the page; clipped");
        auto tex = std::make_shared<Texture>();
        tex->page = page;
        tex->region = {x0, y0, x1 - x0, y1 - y0};
        tex->name = name;
        regions_[name] = std::move(tex);
    }
    page_ = std::move(page);
    return true;
}

bool TextureAtlas::load(Renderer& renderer, const std::string& xmlPath) {
    clear();
    pugi::xml_document doc;
    if (!doc.load_file(xmlPath.c_str()) || !doc.child("TextureAtlas")) {
        displayLog("atlas: cannot read " + xmlPath);
        return false;
    }
    std::string image = doc.child("TextureAtlas").attribute("imagePath").as_string();
    std::filesystem::path ip(image);
    if (image.empty() || ip.has_root_path() || ip.filename() != ip || image == "." || image == "..") {
        displayLog("atlas: refused picture path \"" + image + "\" in " + xmlPath);
        return false;
    }
    return load(renderer, (std::filesystem::path(xmlPath).parent_path() / ip).string(), xmlPath);
}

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

std::vector<std::string> TextureAtlas::names() const {
    std::vector<std::string> out;
    out.reserve(regions_.size());
    for (const auto& [n, t] : regions_) out.push_back(n);
    return out;
}

void TextureAtlas::clear() {
    regions_.clear();
    placeholders_.clear();
    page_.reset();
}

} // namespace plat
