#pragma once
// A texture atlas: one PNG page plus an XML file naming its sub-pictures
// (<TextureAtlas imagePath="..."><SubTexture name x y width height/>...).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace plat {

class Renderer;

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
    bool loaded() const { return page_ != nullptr; }
    // Size of a placeholder picture in pixels.
    static constexpr double kPlaceholderSize = 32;

private:
    std::shared_ptr<TexturePage> page_;
    std::map<std::string, TexturePtr> regions_;
    // One placeholder per missing name, so each is logged once and keeps its name.
    mutable std::map<std::string, TexturePtr> placeholders_;
};

} // namespace plat
