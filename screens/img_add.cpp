/*
 * Turns a resource name and a placement into a display object that is scaled, put on a layer and
 * registered by name. imgAdd builds either a plain picture or a button from atlas pictures, then
 * asks placeOnAxis once for each axis where it goes. Sizes and results there are pixels, while the
 * numbers in a placement are base units multiplied by t. The text helpers at the top pick the
 * number out of words such as "center-120".
 */
#include "screens/img_add.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/atlas.h"
#include "platform/services.h"

namespace kvr {
namespace {

// The whole text as a finite number (surrounding blanks allowed).
bool readNumber(const std::string& text, double& out) {
    // Blank text is refused here, before substr could be given npos.
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    std::string s = text.substr(b, e - b + 1);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // strtod must have used the whole text, so "12px" fails. errno is cleared beforehand because
    // strtod sets it only on a range error.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    // strtod also reads hex and "inf"; only plain decimals are units.
    if (s.find_first_of("xXnN") != std::string::npos) return false;
    out = v;
    return true;
}

// The text with the word taken out, read as the number d.
bool numberBehind(const std::string& text, const std::string& key, double& d) {
    // "center-120" without its word leaves "-120", and "right58" leaves "58".
    std::size_t at = text.find(key);
    if (at == std::string::npos) return false;
    std::string rest = text.substr(0, at) + text.substr(at + key.size());
    return readNumber(rest, d);
}

} // namespace

double placeOnAxis(const Place& p, Axis axis, double size, double extent, double t) {
    double d = 0;
    if (p.isNumber) return std::isfinite(p.units) ? p.units * t : 0;
    const std::string& w = p.word;
    if (readNumber(w, d)) return d * t;
    if (w == "center") return (extent - size) / 2;
    if (w.find("center") != std::string::npos) {
        // With extent 720, size 100 and t 2, "center-120" gives 310 - 240 = 70.
        return numberBehind(w, "center", d) ? (extent - size) / 2 + d * t : 0;
    }
    const char* nearEdge = axis == Axis::Across ? "left" : "top";
    const char* farEdge = axis == Axis::Across ? "right" : "bottom";
    if (w == nearEdge) return 0;
    if (w == farEdge) return extent - size;
    // A positive number moves inward from the far edge: "right58" with the same sizes gives 720 -
    // 100 - 116 = 504.
    if (w.find(farEdge) != std::string::npos && numberBehind(w, farEdge, d)) {
        return extent - size - d * t;
    }
    return 0;
}

plat::PicturePtr atlasPicture(const Sysinfo& info, const std::string& resource) {
    plat::TexturePtr tex = info.atlas ? info.atlas->texture(resource) : nullptr;
    auto pic = std::make_shared<plat::Picture>(tex);
    pic->smoothing = info.t < 2;
    return pic;
}

void setPicture(const Sysinfo& info, plat::Picture* pic, const std::string& resource) {
    if (!pic) return;
    pic->releaseTexture();
    pic->setTexture(info.atlas ? info.atlas->texture(resource) : nullptr);
}

void setPicture(Img& img, const Sysinfo& info, const std::string& name, const std::string& resource) {
    setPicture(info, img.get<plat::Picture>(name).get(), resource);
}

void imgAdd(SpArr& sparr, Img& img, const Sysinfo& info, const std::string& name, const std::string& resource,
            const std::string& sp, const Place& x, const Place& y, const std::string& resource2,
            const std::string& resource3, double scax, double scay) {
    plat::DisplayPtr obj;
    if (!resource2.empty()) {
        auto button = std::make_shared<plat::Button>();
        plat::ContainerPtr skin = button->skin();
        plat::PicturePtr plate = atlasPicture(info, resource2);
        plat::PicturePtr face = atlasPicture(info, resource);
        skin->addChild(plate);
        skin->addChild(face);
        img.set(name + "button", skin);
        img.set(name + "buttondown", plate);
        img.set(name + "buttonup", face);
        if (!resource3.empty()) {
            plat::PicturePtr label = atlasPicture(info, resource3);
            skin->addChild(label);
            img.set(name + "buttonmiddle", label);
        } else {
            // Drops the label of an earlier button with this name, which would otherwise stay
            // registered.
            img.erase(name + "buttonmiddle");
        }
        obj = button;
    } else {
        obj = atlasPicture(info, resource);
    }
    obj->name = name;
    obj->scaleX = scax * info.t;
    obj->scaleY = scay * info.t;

    // Without its layer the object is logged but still placed and registered, so lookups by name
    // find it.
    if (plat::Container* layer = sparr[sp]) {
        layer->addChild(obj);
    } else {
        plat::logLine("ImgAdd: no layer \"" + sp + "\" for \"" + name + "\"");
    }
    // Read after the scale is set, since placeOnAxis expects the scaled size.
    obj->x = placeOnAxis(x, Axis::Across, obj->width(), info.fwidth, info.t);
    obj->y = placeOnAxis(y, Axis::Down, obj->height(), info.fheight, info.t);
    img.set(name, obj);
}

} // namespace kvr
