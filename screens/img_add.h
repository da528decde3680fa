#pragma once
// The display-object factory: pictures and two- or three-part buttons from the
// language atlas, registered by name, scaled to the screen and placed by base
// units or by a placement word.
#include <string>

#include "registry/registry.h"

namespace kvr {

// Across or down: a number of base units, or a placement word ("center",
// "center-120", "left", "top", "right", "right58", "bottom", "bottom-28").
struct Place {
    bool isNumber = true;
    double units = 0;
    std::string word;

    Place() = default;
    Place(double d) : units(d) {}
    Place(int d) : units(d) {}
    Place(const char* w) : isNumber(false), word(w ? w : "") {}
    Place(std::string w) : isNumber(false), word(std::move(w)) {}
};

enum class Axis { Across, Down };

// Pixel position of an object of the given scaled size (pixels) on one axis;
// `extent` is fwidth across and fheight down. Unrecognised words give 0.
double placeOnAxis(const Place& p, Axis axis, double size, double extent, double t);

// Makes the picture (resource2 empty) or button named `name` on layer `sp`;
// see SysBuild2::ImgAdd.
void imgAdd(SpArr& sparr, Img& img, const Sysinfo& info, const std::string& name, const std::string& resource,
            const std::string& sp, const Place& x = {}, const Place& y = {}, const std::string& resource2 = "",
            const std::string& resource3 = "", double scax = 1, double scay = 1);

// A picture from the registry's atlas, sampled nearest-neighbour when t >= 2.
plat::PicturePtr atlasPicture(const Sysinfo& info, const std::string& resource);

// Replaces a picture's texture with another atlas picture (old one released first).
void setPicture(const Sysinfo& info, plat::Picture* pic, const std::string& resource);
// The same for the picture registered in `img` under `name` (nothing when none).
void setPicture(Img& img, const Sysinfo& info, const std::string& name, const std::string& resource);

} // namespace kvr
