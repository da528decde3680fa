/*
 * Turns a number into a row of digit pictures with visibility and x positions, without touching
 * the display. layoutNumber splits off the sign, lets labelGlyphs choose the glyphs, then spaces,
 * centres and hides them; the digit count that labelGlyphs hands back decides how far the row
 * shifts. labelY works apart from this and turns a placement into a y.
 */
#include "state/number_label.h"

#include <cstdlib>
#include <string>

namespace kvr {

namespace {

long long whole(double v) { return static_cast<long long>(v); } // toward zero

std::string decimal(std::uint64_t v) { return std::to_string(v); }

} // namespace

std::vector<std::string> labelGlyphs(std::uint64_t magnitude, std::optional<int> len, int& digits) {
    const std::string own = decimal(magnitude);
    digits = static_cast<int>(own.size());
    const int places = len.value_or(4) > 0 ? len.value_or(4) : 0;
    std::string s = own;
    if (static_cast<int>(s.size()) < places) s.insert(0, places - s.size(), '0');

    std::vector<std::string> glyphs;
    if (len) {
        // A value too long for the fixed width shows as all nines: 1234 with len 3 gives 999,
        // while digits stays 4.
        if (static_cast<int>(s.size()) > places) s.assign(places, '9');
        for (char c : s) glyphs.emplace_back(1, c);
        return glyphs;
    }
    auto d = [&own](std::size_t i) { return std::string(1, own[i]); };
    // Digits are cut, not rounded: 1999 gives "1", "%d", "9", "%k". 12345 gives "0", "1", "2",
    // "%k", where the 0 only fills the fourth place and is hidden during layout.
    switch (digits) {
    case 1:
    case 2:
    case 3:
        for (char c : s) glyphs.emplace_back(1, c);
        break;
    case 4: glyphs = {d(0), "%d", d(1), "%k"}; break;
    case 5: glyphs = {"0", d(0), d(1), "%k"}; break;
    case 6: glyphs = {d(0), d(1), d(2), "%k"}; break;
    case 7: glyphs = {d(0), "%d", d(1), "%m"}; break;
    case 8: glyphs = {"0", d(0), d(1), "%m"}; break;
    case 9: glyphs = {d(0), d(1), d(2), "%m"}; break;
    default: glyphs = {"9", "9", "9", "%m"}; break;
    }
    return glyphs;
}

LabelLayout layoutNumber(std::int64_t value, std::optional<int> len, double ffff, const std::string& type, double t,
                         const GlyphWidth& width) {
    LabelLayout out;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest int64 value, whose positive form
    // does not fit in int64.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    out.style = negative ? "r" : type;
    const auto glyphs = labelGlyphs(magnitude, len, out.digits);
    if (glyphs.empty()) return out;

    for (const auto& g : glyphs) out.places.push_back(GlyphPlace{g, "text" + g + out.style, true, 0});
    const double firstWidth = width ? width(out.places[0].picture) * t : 0;
    const double step = firstWidth - ffff * t;
    const int D = out.digits;
    const int P = static_cast<int>(glyphs.size());

    double x0 = 0;
    if (!len) {
        // Hidden zeros take up room on the left, so half of it is taken back: two digits with a
        // step of 10 start at -10, which puts the visible pair at 10 and 20, midway in a row of
        // four places.
        if (D < 4) x0 = -step * (4 - D) / 2;
        else if (glyphs.size() > 1 && glyphs[1] == "%d") x0 = t / 2;
        else if (glyphs[0] == "0") x0 = -step / 2;
    } else if (P > D) {
        x0 = -step * (P - D) / 2;
    }
    out.places[0].x = static_cast<double>(whole(x0));
    for (std::size_t k = 1; k < out.places.size(); ++k) {
        double x = out.places[k - 1].x + step;
        if (out.places[k - 1].glyph == "%d") x -= 2 * t;
        out.places[k].x = static_cast<double>(whole(x));
    }

    bool leading = true; // every glyph so far was a hidden "0"
    for (std::size_t k = 0; k < out.places.size(); ++k) {
        auto& p = out.places[k];
        const bool last = k + 1 == out.places.size();
        // The last glyph is exempt so that the value 0 still shows one 0.
        if (leading && p.glyph == "0" && !last) {
            p.visible = false;
        } else {
            p.visible = true;
            leading = false;
        }
    }
    return out;
}

double labelY(const LabelY& y, double t, double fheight) {
    if (y.isNumber) return y.units * t;
    const double h = 23 * t;
    const std::string& w = y.word;
    auto tail = [&w](std::size_t from) -> double {
        if (w.size() <= from) return 0;
        char* end = nullptr;
        const double v = std::strtod(w.c_str() + from, &end);
        // Text left over after the number voids the offset: "center10" moves the label down 10
        // base units, "center10px" not at all.
        return (end && *end == '\0') ? v : 0;
    };
    if (w == "top") return 0;
    if (w.rfind("center", 0) == 0) return (fheight - h) / 2 + tail(6) * t;
    if (w.rfind("bottom", 0) == 0) return fheight - h - tail(6) * t;
    return 0;
}

} // namespace kvr
