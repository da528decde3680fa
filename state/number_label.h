#pragma once
// Number labels: a row of digit pictures "text" + glyph + style. The layout
// step (glyphs, visibility, x positions) is pure; the display step puts the
// atlas pictures under a container.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "state/records.h"

namespace plat {
class TextureAtlas;
}

// A value to show: a plain integer or a scrambled number.
struct LabelValue {
    bool scrambled = false;
    std::int64_t plain = 0;
    ScrambledNumber number;

    LabelValue(int v) : plain(v) {}
    LabelValue(long v) : plain(v) {}
    LabelValue(long long v) : plain(v) {}
    LabelValue(const ScrambledNumber& s) : scrambled(true), number(s) {}
    std::int64_t value() const; // scrambled numbers read through ArrToNum
};

// Vertical placement of a label: base units, or "top", "center", "bottom",
// "centerN", "bottomN".
struct LabelY {
    bool isNumber = true;
    double units = 0;
    std::string word;

    LabelY() = default;
    LabelY(double d) : units(d) {}
    LabelY(int d) : units(d) {}
    LabelY(const char* w) : isNumber(false), word(w ? w : "") {}
    LabelY(std::string w) : isNumber(false), word(std::move(w)) {}
};

// What the display step needs from the registry (slots 0, 2 and 6).
struct LabelContext {
    const plat::TextureAtlas* atlas = nullptr;
    double t = 1;
    double fheight = 640;

    template <class Sys> static LabelContext of(const Sys& sys) { return LabelContext{sys.atlas, sys.t, sys.fheight}; }
};

namespace kvr {

// One glyph place of a laid-out label.
struct GlyphPlace {
    std::string glyph;   // "0".."9", "%d", "%k", "%m"
    std::string picture; // "text" + glyph + style
    bool visible = true;
    double x = 0; // whole pixels, relative to the label
};

struct LabelLayout {
    std::string style; // "r" for a negative value, else the style asked for
    int digits = 1;    // the value's own digit count
    std::vector<GlyphPlace> places;
};

// Display width (unscaled) of an atlas picture by name.
using GlyphWidth = std::function<double(const std::string& picture)>;

// The glyphs of a value: fixed mode when len is set, else 4-place abbreviating mode.
std::vector<std::string> labelGlyphs(std::uint64_t magnitude, std::optional<int> len, int& digits);

// The whole layout of `point`: glyphs, pictures, visibility and positions.
LabelLayout layoutNumber(std::int64_t value, std::optional<int> len, double ffff, const std::string& type, double t,
                         const GlyphWidth& width);

// y of a label's layer from a placement (23 base units is the label height).
double labelY(const LabelY& y, double t, double fheight);

} // namespace kvr

// The label's layer; its glyph pictures left to right.
class NumberLabel : public plat::Container {
public:
    std::vector<plat::PicturePtr> glyphs;
    // What the glyphs were last set to show, so that writing the same again costs nothing.
    struct Shown {
        std::int64_t value = 0;
        std::optional<int> len;
        double ffff = 0, t = 0;
        std::string type;
        const void* atlas = nullptr;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown;
};
using NumberLabelPtr = std::shared_ptr<NumberLabel>;
