/*
 * Turns catalogue entries into finished pictures. drawEntry parses the motif, derives a seed from
 * the entry's name and either draws a text glyph or offers the canvas to a chain of drawers, with
 * drawFallback as the last resort. The colour functions, the part helpers, the panels and drawIcon
 * are building blocks: most of them paint a mask or layer of the canvas's size first and then
 * composite it. Captions and fallbacks are logged in two lists, each behind its own mutex. The
 * catalogue has no lock, so it has to be set before lookups begin.
 */
#include "tools/assetgen/draw.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>

namespace ag {

// An empty text in the wanted language falls back to the other one; the result is empty when both
// are, and drawFallback then shows the entry's name.
std::string Ctx::text() const {
    const std::string& a = lang == Lang::CN ? e.zh : e.en;
    const std::string& b = lang == Lang::CN ? e.en : e.zh;
    return a.empty() ? b : a;
}

// Matches whole words, case included. out is written on a hit and left alone otherwise, so callers
// must look at the result first.
bool colourWord(const std::string& w, Rgba& out) {
    static const struct {
        const char* name;
        uint32_t v;
    } table[] = {{"red", 0xd8443c},    {"orange", 0xe8822c}, {"yellow", 0xf2d048}, {"gold", 0xf0b830},
                 {"green", 0x58b848},  {"teal", 0x2c9c8c},   {"cyan", 0x48c8e0},   {"blue", 0x4878e0},
                 {"purple", 0x9c54d0}, {"pink", 0xe878b0},   {"white", 0xeeeae0},  {"grey", 0x8c8c9c},
                 {"gray", 0x8c8c9c},   {"black", 0x2c2834},  {"brown", 0x8c5a34},  {"silver", 0xb8c0cc},
                 {"bronze", 0xb87838}, {"violet", 0x9c54d0}, {"lime", 0xa0d840},   {"wood", 0x9c6438}};
    for (auto& t : table)
        if (w == t.name) {
            out = hex(t.v);
            return true;
        }
    return false;
}

// Has to agree with motifColour about what names a colour. "dark" and "light" do not count, since
// on their own they merely shift the caller's default.
bool motifHasColour(const Motif& m) {
    Rgba c;
    if (colourWord(m.subject, c)) return true;
    for (auto& w : m.words)
        if (colourWord(w, c)) return true;
    return m.keys.count("tier") != 0 || m.has("parchment");
}

Rgba tierColour(int tier) {
    static const uint32_t t[] = {0xd0d0d0, 0x58c848, 0x4c8cf0, 0xb060e8, 0xf0c030, 0xe84840};
    // Out-of-range tiers take the nearest end, so tier 9 is coloured like tier 5.
    return hex(t[std::clamp(tier, 0, 5)]);
}

int motifTier(const Motif& m, int def) {
    // An explicit tier key beats the words. -1 stands for a missing key, so a negative tier is
    // treated as missing too.
    int t = m.num("tier", -1);
    if (t >= 0) return std::clamp(t, 0, 5);
    // The position in this list is the tier. The search runs from the low end, so a motif with
    // both "blue" and "red" gets 2.
    static const char* const words[] = {"white", "green", "blue", "purple", "yellow", "red"};
    for (int i = 0; i < 6; ++i)
        if (m.has(words[i])) return i;
    // "gold" shares tier 4 with "yellow"; it is tested last, so any word of the list above wins
    // over it.
    if (m.has("gold")) return 4;
    return def;
}

Rgba motifColour(const Motif& m, Rgba def) {
    // The subject comes first, then the words in their order, and the first colour word found
    // decides. A subject "red" therefore wins over a later "blue".
    std::vector<std::string> all;
    all.push_back(m.subject);
    all.insert(all.end(), m.words.begin(), m.words.end());
    for (auto& w : all) {
        Rgba c;
        if (colourWord(w, c)) {
            // The shifts apply to the colour just found: "red" with "dark" takes the red channel
            // from 216 to 140. With both words present the colour is darkened and then lightened.
            if (m.has("dark")) c = darker(c, 0.35f);
            if (m.has("light")) c = lighter(c, 0.35f);
            return c;
        }
    }
    // Reached when no colour word was found. Tier and parchment colours are returned as they are,
    // without the dark or light shift.
    if (m.keys.count("tier")) return tierColour(m.num("tier", 0));
    if (m.has("parchment")) return hex(0x7a6040); // aged leather-brown: light text stays readable
    if (m.has("dark")) return darker(def, 0.35f);
    if (m.has("light")) return lighter(def, 0.35f);
    return def;
}

// Fits a square of design x design units into the smaller side less the margins and centres it.
// For 64 x 48 with margin 4 and design 100, avail is 40, s is 0.4, ox is 12 and oy is 4. design
// must not be zero.
Frame::Frame(int w, int h, float design, float margin) {
    float avail = std::min(w, h) - 2 * margin;
    s = avail / design;
    ox = (w - design * s) / 2;
    oy = (h - design * s) / 2;
}

std::vector<Pt> mapPts(const Frame& f, std::initializer_list<Pt> pts) {
    std::vector<Pt> v;
    for (auto& p : pts) v.push_back(f.p(p.x, p.y));
    return v;
}

// One pixel of rim per 20 of the smaller side, within 1..3: a side of 16 gives 1, 40 gives 2 and
// 64 or more gives 3.
static int autoRim(const Canvas& c) { return std::clamp(std::min(c.w, c.h) / 20, 1, 3); }

void partEllipse(Canvas& c, float cx, float cy, float rx, float ry, Rgba col, int rim) {
    // The mask has the size of c because paintShape lays its result at 0, 0, so both share
    // coordinates. The white is arbitrary: the mask's alpha is what counts, and the colours come
    // from the ramp. A negative rim asks for autoRim.
    Canvas m(c.w, c.h);
    m.fillEllipse(cx, cy, rx, ry, hex(0xffffff));
    c.paintShape(m, rampOf(col), rim < 0 ? autoRim(c) : rim);
}

// Fewer than three points leave the mask empty, and c stays as it was.
void partPoly(Canvas& c, const std::vector<Pt>& pts, Rgba col, int rim) {
    Canvas m(c.w, c.h);
    m.fillPoly(pts, hex(0xffffff));
    c.paintShape(m, rampOf(col), rim < 0 ? autoRim(c) : rim);
}

void partRound(Canvas& c, int x, int y, int w, int h, int r, Rgba col, int rim) {
    Canvas m(c.w, c.h);
    m.fillRound(x, y, w, h, r, hex(0xffffff));
    c.paintShape(m, rampOf(col), rim < 0 ? autoRim(c) : rim);
}

void partLine(Canvas& c, float x0, float y0, float x1, float y1, float thick, Rgba col, int rim) {
    Canvas m(c.w, c.h);
    m.line(x0, y0, x1, y1, thick, hex(0xffffff));
    // Canvas::line ends flat, so a disc of the same thickness rounds off both ends.
    m.fillCircle(x0, y0, thick / 2, hex(0xffffff));
    m.fillCircle(x1, y1, thick / 2, hex(0xffffff));
    // Strokes are narrow, so the automatic rim is one less than for other parts. On a 3 pixel
    // stroke a rim of 2 would make the lit and shaded bands overlap and hide the base colour.
    c.paintShape(m, rampOf(col), rim < 0 ? std::max(1, autoRim(c) - 1) : rim);
}

void bevelPlate(Canvas& c, int x, int y, int w, int h, Rgba base, int radius) {
    Ramp r = rampOf(base);
    // The plate is built from the back: outline, then shadow body, then the face. The face stops
    // lip rows early, and the shadow left showing there forms the lower edge.
    c.fillRound(x, y, w, h, radius, r[0]);
    c.fillRound(x + 1, y + 1, w - 2, h - 2, std::max(0, radius - 1), r[1]);
    // A tenth of the height but at least 2, so a 40 high plate has a lip of 4.
    int lip = std::max(2, h / 10);
    // Face: lighter band on top, base below, a lit top edge.
    Canvas face(c.w, c.h);
    // This mask keeps the face inside the rounded corners, because the loop below stores pixels
    // with set over whole rows.
    face.fillRound(x + 1, y + 1, w - 2, h - 2 - lip, std::max(0, radius - 1), hex(0xffffff));
    for (int j = y + 1; j < y + h - 1 - lip; ++j) {
        float t = float(j - y) / std::max(1, h - lip);
        // The light band covers the upper 45 percent. For h 40 and lip 4 that is rows 1 to 16, and
        // the base colour takes rows 17 to 34.
        Rgba col = t < 0.45f ? r[3] : r[2];
        for (int i = x; i < x + w; ++i)
            if (face.alpha(i, j)) c.set(i, j, col);
    }
    // The highlight leaves out radius pixels at both ends, where the corners curve away.
    for (int i = x + radius; i < x + w - radius; ++i) c.set(i, y + 2, r[4]);
    c.fillRect(x + 2, y + 2 + std::max(1, radius / 2), 1, std::max(1, h - lip - 4 - radius), withAlpha(r[4], 160));
}

void darkPanel(Canvas& c, int x, int y, int w, int h, uint32_t seed) {
    Rgba wood = hex(0x7a4a2c);
    Ramp wr = rampOf(wood);
    // Frame width: an eighteenth of the smaller side within 3..9, so 5 for a side of 100. The
    // field, the grain and the rivets are all placed by it.
    int fr = std::clamp(std::min(w, h) / 18, 3, 9);
    c.fillRound(x, y, w, h, fr, wr[0]);
    c.fillRound(x + 1, y + 1, w - 2, h - 2, fr - 1, wr[2]);
    // Plank grain on the frame.
    Dice d(seed);
    // Marks are scattered over the whole panel, and the inner field painted afterwards hides those
    // in the middle; the grain must therefore come first.
    for (int k = 0; k < (w + h) / 3; ++k) {
        int gx = x + d.range(2, w - 3), gy = y + d.range(2, h - 3);
        // Grain runs lengthwise along the top and bottom rails and upright elsewhere. Just one
        // side of a mark rolls the dice, so the order in which the arguments are evaluated cannot
        // change the picture.
        bool horiz = gy < y + fr || gy >= y + h - fr;
        c.fillRect(gx, gy, horiz ? d.range(3, 8) : 1, horiz ? 1 : d.range(3, 8), wr[1]);
    }
    c.fillRect(x + fr, y + 1, w - 2 * fr, 1, wr[3]);
    // Inner field: deep blue-violet with a soft vertical shade.
    int ix = x + fr, iy = y + fr, iw = w - 2 * fr, ih = h - 2 * fr;
    // One pixel larger than the field on all sides, which leaves a dark seam between wood and
    // field.
    c.fillRect(ix - 1, iy - 1, iw + 2, ih + 2, wr[0]);
    c.vgradient(ix, iy, iw, ih, hex(0x3c3452), hex(0x282236), 6);
    // Dark top and left edges with a lighter bottom edge make the field look sunken.
    c.fillRect(ix, iy, iw, 1, hex(0x1c1828));
    c.fillRect(ix, iy, 1, ih, hex(0x1c1828));
    c.fillRect(ix, iy + ih - 1, iw, 1, hex(0x4a4262));
    // The changed seed gives the speckles a random sequence apart from the grain's. About 25
    // pixels in 1000 are hit, and the one pixel inset spares the edge lines.
    c.speckle(seed ^ 0x55, hex(0x463e5e), 25, ix + 1, iy + 1, iw - 2, ih - 2);
    // Gold rivets in the corners.
    int rv = std::max(1, fr / 3);
    for (auto [px, py] : {std::pair{x + fr / 2, y + fr / 2},
                          {x + w - 1 - fr / 2, y + fr / 2},
                          {x + fr / 2, y + h - 1 - fr / 2},
                          {x + w - 1 - fr / 2, y + h - 1 - fr / 2}}) {
        // The dark disc is half a pixel larger than the gold one and remains as its rim; the
        // single bright pixel sits up and to the left, where the light comes from.
        c.fillCircle(px + 0.5f, py + 0.5f, rv + 0.5f, hex(0x6a4a10));
        c.fillCircle(px + 0.5f, py + 0.5f, float(rv), hex(0xf0c040));
        c.set(px - rv / 2, py - rv / 2, hex(0xfff0b0));
    }
}

void insetCell(Canvas& c, int x, int y, int w, int h, Rgba base) {
    Ramp r = rampOf(base);
    int rad = std::clamp(std::min(w, h) / 10, 1, 4);
    c.fillRound(x, y, w, h, rad, r[0]);
    c.fillRound(x + 1, y + 1, w - 2, h - 2, std::max(0, rad - 1), r[1]);
    // The sizes differ by one pixel on purpose. This light layer starts one pixel in from the
    // shadow's top and left, and the base layer after it ends one pixel before the light's right
    // and bottom. Shadow at the upper left and light at the lower right make the cell look pressed
    // in.
    c.fillRound(x + 2, y + 2, w - 3, h - 3, std::max(0, rad - 1), r[3]);
    c.fillRound(x + 2, y + 2, w - 4, h - 4, std::max(0, rad - 1), r[2]);
    c.fillRect(x + 2, y + 2, w - 4, 1, r[0]);
}

// ---- icons ----

bool drawIcon(Canvas& c, const std::string& icon, int x, int y, int w, int h, Rgba col) {
    // Icons are drawn on a layer so that the outline follows the icon alone, whatever c already
    // holds. Shapes use units of r around the centre, so 1 reaches the edge of the smaller side.
    Canvas ic(c.w, c.h);
    float cx = x + w / 2.0f, cy = y + h / 2.0f, r = std::min(w, h) / 2.0f;
    // At least 1.5, which keeps strokes out of the plain pixel branch of Canvas::line.
    float t = std::max(1.5f, r / 3.2f);
    // Draws a stroke in icon units and rounds its ends with discs, which also closes the joint
    // where two strokes meet, as in the check mark.
    auto L = [&](float x0, float y0, float x1, float y1) {
        ic.line(cx + x0 * r, cy + y0 * r, cx + x1 * r, cy + y1 * r, t, col);
        ic.fillCircle(cx + x0 * r, cy + y0 * r, t / 2, col);
        ic.fillCircle(cx + x1 * r, cy + y1 * r, t / 2, col);
    };
    auto P = [&](std::initializer_list<Pt> pts) {
        std::vector<Pt> v;
        for (auto& p : pts) v.push_back({cx + p.x * r, cy + p.y * r});
        ic.fillPoly(v, col);
    };
    if (icon == "close" || icon == "x" || icon == "cancel") {
        L(-0.55f, -0.55f, 0.55f, 0.55f), L(0.55f, -0.55f, -0.55f, 0.55f);
    } else if (icon == "left" || icon == "prev" || icon == "back") {
        P({{0.45f, -0.7f}, {0.45f, 0.7f}, {-0.6f, 0}});
    } else if (icon == "right" || icon == "next" || icon == "play") {
        P({{-0.45f, -0.7f}, {-0.45f, 0.7f}, {0.6f, 0}});
    } else if (icon == "up") {
        P({{-0.7f, 0.45f}, {0.7f, 0.45f}, {0, -0.6f}});
    } else if (icon == "down") {
        P({{-0.7f, -0.45f}, {0.7f, -0.45f}, {0, 0.6f}});
    } else if (icon == "ok" || icon == "yes" || icon == "check") {
        L(-0.6f, 0.0f, -0.15f, 0.45f), L(-0.15f, 0.45f, 0.6f, -0.5f);
    } else if (icon == "plus" || icon == "add") {
        L(-0.6f, 0, 0.6f, 0), L(0, -0.6f, 0, 0.6f);
    } else if (icon == "minus") {
        L(-0.6f, 0, 0.6f, 0);
    } else if (icon == "gear" || icon == "settings") {
        ic.fillCircle(cx, cy, r * 0.62f, col);
        // Eight teeth, 45 degrees apart. Their centres lie at 0.72 r with radius 0.2 r, so they
        // overlap the body and reach to 0.92 r.
        for (int k = 0; k < 8; ++k) {
            float a = k * 3.14159f / 4;
            ic.fillCircle(cx + std::cos(a) * r * 0.72f, cy + std::sin(a) * r * 0.72f, r * 0.2f, col);
        }
        ic.fillCircle(cx, cy, r * 0.25f, Rgba{0, 0, 0, 0});
        // The hub is cut out with set, because blend leaves a pixel alone when the new colour has
        // no alpha.
        for (int j = 0; j < ic.h; ++j)
            for (int i = 0; i < ic.w; ++i)
                if (std::hypot(i + 0.5f - cx, j + 0.5f - cy) < r * 0.25f) ic.set(i, j, Rgba{});
    } else if (icon == "sound" || icon == "music" || icon == "mute" || icon == "nomusic") {
        P({{-0.7f, -0.25f}, {-0.35f, -0.25f}, {0.05f, -0.65f}, {0.05f, 0.65f}, {-0.35f, 0.25f}, {-0.7f, 0.25f}});
        if (icon == "mute" || icon == "nomusic") {
            L(0.3f, -0.3f, 0.75f, 0.3f), L(0.75f, -0.3f, 0.3f, 0.3f);
        } else {
            ic.ring(cx + 0.05f * r, cy, r * 0.45f, t * 0.7f, col);
            ic.ring(cx + 0.05f * r, cy, r * 0.78f, t * 0.7f, col);
            for (int j = 0; j < ic.h; ++j)
                for (int i = 0; i < ic.w; ++i)
                    if (i + 0.5f < cx + 0.3f * r && ic.alpha(i, j) &&
                        std::hypot(i + 0.5f - cx - 0.05f * r, j + 0.5f - cy) > r * 0.4f && i + 0.5f > cx + 0.05f * r)
                        ic.set(i, j, Rgba{});
        }
    } else if (icon == "home") {
        P({{-0.75f, -0.05f}, {0, -0.72f}, {0.75f, -0.05f}});
        ic.fillRect(int(cx - 0.5f * r), int(cy - 0.1f * r), int(r), int(0.75f * r), col);
        ic.fillRect(int(cx - 0.15f * r), int(cy + 0.25f * r), std::max(1, int(0.3f * r)), int(0.4f * r), Rgba{});
    } else if (icon == "book" || icon == "guide") {
        P({{-0.75f, -0.55f}, {-0.05f, -0.4f}, {-0.05f, 0.65f}, {-0.75f, 0.5f}});
        P({{0.75f, -0.55f}, {0.05f, -0.4f}, {0.05f, 0.65f}, {0.75f, 0.5f}});
    } else if (icon == "chat" || icon == "talk") {
        ic.fillEllipse(cx, cy - 0.1f * r, r * 0.8f, r * 0.55f, col);
        P({{-0.4f, 0.2f}, {-0.1f, 0.35f}, {-0.55f, 0.75f}});
    } else if (icon == "bag") {
        ic.fillEllipse(cx, cy + 0.2f * r, r * 0.7f, r * 0.55f, col);
        P({{-0.35f, -0.3f}, {0.35f, -0.3f}, {0.2f, -0.6f}, {-0.2f, -0.6f}});
    } else if (icon == "trophy" || icon == "rank" || icon == "leader") {
        P({{-0.55f, -0.65f},
           {0.55f, -0.65f},
           {0.35f, 0.05f},
           {0.1f, 0.2f},
           {0.1f, 0.45f},
           {0.4f, 0.65f},
           {-0.4f, 0.65f},
           {-0.1f, 0.45f},
           {-0.1f, 0.2f},
           {-0.35f, 0.05f}});
    } else if (icon == "star") {
        std::vector<Pt> v;
        // Ten corners 36 degrees apart, starting straight up. Even ones lie at 0.8 r and odd ones
        // at 0.38 r, which makes five points.
        for (int k = 0; k < 10; ++k) {
            float a = -3.14159f / 2 + k * 3.14159f / 5, rr = (k % 2 ? 0.38f : 0.8f) * r;
            v.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
        }
        ic.fillPoly(v, col);
    } else if (icon == "info" || icon == "about") {
        ic.fillCircle(cx, cy - 0.5f * r, t * 0.7f, col);
        L(0, -0.1f, 0, 0.6f);
    } else if (icon == "lock") {
        ic.fillRound(int(cx - 0.55f * r), int(cy - 0.1f * r), int(1.1f * r), int(0.8f * r), 2, col);
        ic.ring(cx, cy - 0.2f * r, r * 0.42f, t * 0.8f, col);
    } else if (icon == "share" || icon == "link") {
        ic.fillCircle(cx - 0.45f * r, cy, r * 0.25f, col),
            ic.fillCircle(cx + 0.45f * r, cy - 0.45f * r, r * 0.25f, col);
        ic.fillCircle(cx + 0.45f * r, cy + 0.45f * r, r * 0.25f, col);
        L(-0.45f, 0, 0.45f, -0.45f), L(-0.45f, 0, 0.45f, 0.45f);
    } else if (icon == "gold" || icon == "coin") {
        // The coin has its own colours and ignores col.
        ic.fillCircle(cx, cy, r * 0.75f, hex(0xf0c040));
        ic.ring(cx, cy, r * 0.75f, 1, hex(0x8a5a10));
        ic.fillRect(int(cx - 1), int(cy - r * 0.35f), 2, int(r * 0.7f), hex(0xb07818));
    } else if (icon == "food") {
        ic.fillEllipse(cx + 0.15f * r, cy - 0.1f * r, r * 0.55f, r * 0.45f, hex(0xc06040));
        ic.line(cx - 0.2f * r, cy + 0.2f * r, cx - 0.7f * r, cy + 0.7f * r, std::max(2.0f, r * 0.22f), hex(0xf0e8d8));
    } else if (icon == "hor" || icon == "medal" || icon == "honour" || icon == "honor") {
        P({{-0.4f, -0.8f}, {-0.1f, -0.8f}, {0.1f, -0.2f}, {-0.2f, -0.2f}});
        P({{0.4f, -0.8f}, {0.1f, -0.8f}, {-0.1f, -0.2f}, {0.2f, -0.2f}});
        ic.fillCircle(cx, cy + 0.25f * r, r * 0.5f, hex(0xd8a8f8));
        ic.ring(cx, cy + 0.25f * r, r * 0.5f, 1, hex(0x6a3890));
    } else if (icon == "hp" || icon == "heart") {
        ic.fillCircle(cx - 0.32f * r, cy - 0.2f * r, r * 0.4f, hex(0xe04848));
        ic.fillCircle(cx + 0.32f * r, cy - 0.2f * r, r * 0.4f, hex(0xe04848));
        P({{-0.72f, -0.05f}, {0.72f, -0.05f}, {0, 0.75f}});
        // P fills with col, so the lower triangle is recoloured to match the two red discs.
        for (auto& p : ic.px)
            if (p.a && p.r == col.r && p.g == col.g && p.b == col.b) p = hex(0xe04848);
    } else if (icon == "mp" || icon == "mana") {
        P({{0, -0.8f}, {0.5f, 0.1f}, {0, 0.75f}, {-0.5f, 0.1f}});
        for (auto& p : ic.px)
            if (p.a) p = hex(0x4c8cf0);
    } else {
        // Nothing has reached c yet, so an unknown icon name leaves the canvas as it was.
        return false;
    }
    // The outline must be added before the blit; on c it would also surround whatever was there
    // before.
    ic.outline(hex(0x1a1020));
    c.blit(ic, 0, 0);
    return true;
}

// ---- dispatcher ----

static bool isGlyphName(const std::string& name, std::string& glyph, std::string& style) {
    // Splits a name of the form "text", glyph, style. With "5" among the glyphs and "g" among the
    // styles, "text5g" gives those two. The rest after the glyph must equal a style exactly, so a
    // glyph that merely begins another one does not match by accident. The outputs are written on
    // success alone.
    if (name.rfind("text", 0) != 0) return false;
    std::string rest = name.substr(4);
    for (auto* g : kGlyphs) {
        std::string gs = g;
        if (rest.rfind(gs, 0) == 0) {
            std::string st = rest.substr(gs.size());
            for (auto* s : kGlyphStyles)
                if (st == s) {
                    glyph = gs;
                    style = st;
                    return true;
                }
        }
    }
    return false;
}

namespace {
// The list is built on first use, so it does not depend on the order in which statics are
// initialised.
std::vector<Entry>& catalogue() {
    static std::vector<Entry> rows;
    return rows;
}
} // namespace

// Replaces the whole list with a copy, so pointers handed out by catalogued before this call must
// not be used afterwards.
void setCatalogue(const std::vector<Entry>& entries) { catalogue() = entries; }

const Entry* catalogued(const std::string& key, const std::string& value) {
    // Parses motifs again on each lookup and stops at the first match, so the earlier of two
    // matching entries wins. The pointer refers to the stored list, not to a copy.
    for (const Entry& e : catalogue())
        if (parseMotif(e.motif).get(key) == value) return &e;
    return nullptr;
}

Canvas drawEntry(const Entry& e, Lang lang, Fonts& fonts) {
    Canvas c(e.w, e.h);
    Ctx ctx{e, parseMotif(e.motif), lang, fonts, 0};
    // Hashing the name gives an entry the same details on every run. A seed key is mixed in rather
    // than replacing the hash, so two entries with the same key still differ.
    uint32_t seed = hashStr(e.name);
    if (ctx.m.keys.count("seed")) seed = mixHash(seed, uint32_t(ctx.m.num("seed", 0)));
    // Must be stored before any drawer runs, since ctx is built with a seed of 0.
    ctx.seed = seed;
    std::string glyph, style;
    if (e.kind == "glyph" || (e.kind.empty() && isGlyphName(e.name, glyph, style))) {
        // For the kind "glyph" the condition above stops early and the name has not been split
        // yet, so that happens here. A name that does not split takes glyph and style from the
        // motif, with "0" and "c" as defaults.
        if (glyph.empty() && !isGlyphName(e.name, glyph, style)) {
            glyph = ctx.m.get("glyph", "0");
            style = ctx.m.get("style", "c");
        }
        // Motif keys override what the name says.
        if (ctx.m.keys.count("glyph")) glyph = ctx.m.get("glyph");
        if (ctx.m.keys.count("style")) style = ctx.m.get("style");
        drawGlyph(ctx, c, glyph, style);
        return c;
    }
    // The first drawer to return true ends the chain, so the order decides who gets an entry that
    // several could draw. All of them share c, so anything painted by one that then returns false
    // stays there.
    if (!(drawExtra(ctx, c) || drawUi(ctx, c) || drawItem(ctx, c) || drawCreature(ctx, c) || drawWorld(ctx, c)))
        drawFallback(ctx, c);
    return c;
}

int minCaptionPx(Lang lang) { return lang == Lang::CN ? 10 : 9; }

void separator(Canvas& c, int x, int y0, int y1) {
    // The slash leans to the right by half at the top and to the left by half at the bottom: a
    // height of 20 gives 3 pixels either way.
    const float h = float(y1 - y0), half = std::max(1.5f, h * 0.15f);
    c.line(x + half, float(y0), x - half, float(y1), 2.6f, hex(0x140c18));
    // The light stroke is thinner and half a pixel shorter at both ends, so the dark one shows
    // around it. Both are wider than 1.01 and are filled as polygons.
    c.line(x + half, float(y0) + 0.5f, x - half, float(y1) - 0.5f, 1.2f, hex(0xf0e8d8));
}

// Guards gCaptions, so captions can be noted from several threads.
static std::mutex gCaptionLock;
static std::vector<CaptionSize> gCaptions;

void noteCaption(const Ctx& ctx, int px) {
    // A size of zero or less is not recorded.
    if (px <= 0) return;
    std::lock_guard<std::mutex> g(gCaptionLock);
    gCaptions.push_back({ctx.e.name, ctx.e.kind, ctx.lang, px, ctx.fonts.lastFitted(), ctx.fonts.lastLines(), ctx.e.h});
}

std::vector<CaptionSize> captionSizes() {
    // The list is copied under the lock, so the caller can walk it while more captions are added.
    std::lock_guard<std::mutex> g(gCaptionLock);
    return gCaptions;
}

static std::mutex gFallbackLock;
static std::vector<std::string> gFallbacks;

std::vector<std::string> fallbackNames() {
    std::lock_guard<std::mutex> g(gFallbackLock);
    // Works on a copy, so the log keeps its repeats. Sorting first matters because unique drops
    // neighbours alone; it also makes the result independent of drawing order.
    std::vector<std::string> v = gFallbacks;
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

void drawFallback(Ctx& ctx, Canvas& c) {
    {
        // The block ends before any painting, so the lock is held just for the push.
        std::lock_guard<std::mutex> g(gFallbackLock);
        gFallbacks.push_back(ctx.e.name + " (" + ctx.e.kind + ": " + ctx.e.motif + ")");
    }
    int r = std::clamp(std::min(c.w, c.h) / 8, 1, 6);
    bevelPlate(c, 0, 0, c.w, c.h, motifColour(ctx.m, hex(0x6a5a8a)), r);
    std::string t = ctx.text();
    // With no text in either language the name is shown, which keeps the picture identifiable.
    if (t.empty()) t = ctx.e.name;
    TextStyle st;
    st.wrap = true;
    // Half the height within 7..18: a 32 high canvas allows 16.
    st.maxPx = std::clamp(c.h / 2, 7, 18);
    st.minPx = 5;
    ctx.fonts.draw(c, 2, 1, c.w - 4, c.h - 4, t, ctx.lang, st);
}

namespace {

// Hand-set pixel digits: a font shrunk to glyph size blurs. Seven rows for boxes
// under 12 units high, nine rows above; "m" needs five columns.
struct PixelChar {
    // '#' marks ink. pixelGlyph takes the width from the first row, so all rows of a character
    // need the same length, and the number of rows must match the rest of its font.
    char ch;
    std::vector<const char*> rows;
};
const PixelChar kPixelFont[] = {
    {'0', {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'1', {"..#.", ".##.", "..#.", "..#.", "..#.", "..#.", ".###"}},
    {'2', {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"}},
    {'3', {"###.", "...#", "...#", ".##.", "...#", "...#", "###."}},
    {'4', {"..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."}},
    {'5', {"####", "#...", "###.", "...#", "...#", "#..#", ".##."}},
    {'6', {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."}},
    {'7', {"####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."}},
    {'8', {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."}},
    {'9', {".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."}},
    {'.', {"....", "....", "....", "....", "....", ".##.", ".##."}},
    {'k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
};

// Nine-row counterpart of the font above. The four fonts hold the same characters, so the box size
// picks the look and not which characters can be drawn.
const PixelChar kTallFont[] = {
    {'0', {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'1', {"..#.", ".##.", "..#.", "..#.", "..#.", "..#.", "..#.", "..#.", ".###"}},
    {'2', {".##.", "#..#", "...#", "...#", "..#.", ".#..", "#...", "#...", "####"}},
    {'3', {"###.", "...#", "...#", "...#", ".##.", "...#", "...#", "...#", "###."}},
    {'4', {"..#.", ".##.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#.", "..#."}},
    {'5', {"####", "#...", "#...", "###.", "...#", "...#", "...#", "#..#", ".##."}},
    {'6', {".##.", "#...", "#...", "###.", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'7', {"####", "...#", "...#", "..#.", "..#.", ".#..", ".#..", ".#..", ".#.."}},
    {'8', {".##.", "#..#", "#..#", "#..#", ".##.", "#..#", "#..#", "#..#", ".##."}},
    {'9', {".##.", "#..#", "#..#", "#..#", ".###", "...#", "...#", "#..#", ".##."}},
    {'.', {"....", "....", "....", "....", "....", "....", "....", ".##.", ".##."}},
    {'k', {"#...", "#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#", "#..#"}},
    {'m', {".....", ".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
};

// 3-column digits for 6-unit boxes: a label steps its glyphs 2 units less than their
// width, so a 6-unit glyph keeps 3 columns of ink and a shared outline column;
// "k" and "m" always end a label and may spread to the right edge.
const PixelChar kNarrowFont[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "..#", "###", "#..", "#..", "###"}},
    {'3', {"###", "..#", "..#", "###", "..#", "..#", "###"}},
    {'4', {"#.#", "#.#", "#.#", "###", "..#", "..#", "..#"}},
    {'5', {"###", "#..", "#..", "###", "..#", "..#", "###"}},
    {'6', {"###", "#..", "#..", "###", "#.#", "#.#", "###"}},
    {'7', {"###", "..#", "..#", ".#.", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "#.#", "###", "#.#", "#.#", "###"}},
    {'9', {"###", "#.#", "#.#", "###", "..#", "..#", "###"}},
    {'.', {"...", "...", "...", "...", "...", "#..", "#.."}},
    {'k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
};

// Three columns by nine rows, for boxes 6 wide and at least 12 high.
const PixelChar kNarrowTallFont[] = {
    {'0', {".#.", "#.#", "#.#", "#.#", "#.#", "#.#", "#.#", "#.#", ".#."}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", "..#", "..#", ".#.", "#..", "#..", "#..", "###"}},
    {'3', {"##.", "..#", "..#", "..#", "##.", "..#", "..#", "..#", "##."}},
    {'4', {"#.#", "#.#", "#.#", "#.#", "###", "..#", "..#", "..#", "..#"}},
    {'5', {"###", "#..", "#..", "#..", "##.", "..#", "..#", "..#", "##."}},
    {'6', {".##", "#..", "#..", "#..", "##.", "#.#", "#.#", "#.#", ".#."}},
    {'7', {"###", "..#", "..#", "..#", ".#.", ".#.", ".#.", ".#.", ".#."}},
    {'8', {".#.", "#.#", "#.#", "#.#", ".#.", "#.#", "#.#", "#.#", ".#."}},
    {'9', {".#.", "#.#", "#.#", "#.#", ".##", "..#", "..#", "..#", "##."}},
    {'.', {"...", "...", "...", "...", "...", "...", "...", "#..", "#.."}},
    {'k', {"#...", "#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#", "#..#"}},
    {'m', {".....", ".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
};

// Draws ch as outlined pixel art in a box at least 6 x 10; false when ch has no pixel form.
// 6-unit boxes get 3 columns, 7-unit ones 4, wider ones bolder strokes; boxes of 12 or
// more get the nine-row digits, whole rows repeated only where the box is twice as tall.
bool pixelGlyph(Canvas& c, const std::string& ch, Rgba top, Rgba bottom, Rgba outline) {
    // Nothing is painted before the checks pass, so after false the caller can draw the glyph
    // another way.
    if (ch.size() != 1 || c.w < 6 || c.h < 10) return false;
    const bool narrow = c.w <= 6;
    const bool tall = c.h >= 12;
    std::span<const PixelChar> set =
        narrow ? (tall ? std::span<const PixelChar>(kNarrowTallFont) : std::span<const PixelChar>(kNarrowFont))
               : (tall ? std::span<const PixelChar>(kTallFont) : std::span<const PixelChar>(kPixelFont));
    const PixelChar* pc = nullptr;
    for (auto& p : set)
        if (p.ch == ch[0]) pc = &p;
    if (!pc) return false;
    const int fontRows = int(pc->rows.size());
    const int cw = int(std::string(pc->rows[0]).size());
    // Extra ink columns: one from a width of 8 up, none for the five-column "m".
    const int thick = cw > 4 || c.w < 8 ? 0 : std::clamp((c.w - 6) / 2, 0, 1);
    const int total = cw + thick + 2;
    // total counts the ink plus an outline column on either side. A 10 wide box with 4 columns and
    // one extra gives total 7 and x0 2, so ink fills columns 2 to 6. Narrow glyphs start at 1
    // regardless.
    const int x0 = narrow ? 1 : total > c.w ? 0 : 1 + (c.w - total) / 2;
    // Three rows are set aside for the outline above and below and the drop under it. A height of
    // 20 still gives 9 rows, and 21 gives 18. A height of 11 gives 8 rows from the seven-row font.
    const int rows = tall ? fontRows * std::max(1, (c.h - 3) / fontRows) : std::clamp(c.h - 3, 7, 14);
    const int y0 = 1 + (c.h - 3 - rows) / 2;
    Canvas core(c.w, c.h);
    for (int r = 0; r < rows; ++r) {
        // Maps a drawn row to its font row. With 18 drawn rows each font row appears twice; with 8
        // from 7 the first one does.
        const int j = r * fontRows / rows;
        for (int i = 0; i < cw; ++i)
            if (pc->rows[j][i] == '#')
                for (int d = 0; d <= thick; ++d) core.set(x0 + i + d, y0 + r, mix(top, bottom, r / float(rows - 1)));
    }
    // core stays inside ring, so one blit brings both fill and outline. The drop is derived from
    // this layer too.
    Canvas ring = core;
    ring.outline(outline);
    // A soft drop below the outline keeps the digit readable on light ground.
    for (int j = c.h - 2; j >= 0; --j)
        for (int i = 0; i < c.w; ++i)
            if (ring.get(i, j).a == 255 && ring.get(i, j + 1).a == 0) c.set(i, j + 1, withAlpha(outline, 150));
    c.blit(ring, 0, 0);
    return true;
}

} // namespace

// Tries three ways in turn: pixel art, a drawn dot for "%d", then the font.
void drawGlyph(Ctx& ctx, Canvas& c, const std::string& glyph, const std::string& style) {
    // Style colours: fill top, fill bottom, outline.
    struct S {
        const char* st;
        uint32_t top, bottom, outline;
    };
    static const S styles[] = {
        {"c", 0xffffff, 0xd8d8e0, 0x1a1424}, {"g", 0xb0ff98, 0x40c030, 0x0c2a0c}, {"b", 0xa8d8ff, 0x3c7cf0, 0x0c1838},
        {"i", 0xf0b8ff, 0xa450e0, 0x24103a}, {"t", 0xfff4a0, 0xf0b420, 0x3a2408}, {"", 0xfff8e0, 0xf0d8a0, 0x2a1a10},
        {"a", 0xe8fff8, 0x88e0e8, 0x0c2430}, {"e", 0xffe8b0, 0xf08828, 0x3a1404}, {"y", 0xffffa0, 0xffc000, 0xa01808},
        {"o", 0xc8ffb0, 0x30d050, 0x083014}, {"p", 0xc0e8ff, 0x3890ff, 0x081838}, {"u", 0xffb0a0, 0xe03828, 0x300808},
        {"r", 0xff9088, 0xd82020, 0x2a0404}};
    // An unknown style keeps the colours of the first entry.
    const S* s = &styles[0];
    for (auto& x : styles)
        if (style == x.st) s = &x;
    // The two-character names map to the single characters that the pixel fonts and the text
    // drawing use; other glyphs pass through unchanged.
    std::string ch = glyph == "%d" ? "." : glyph == "%k" ? "k" : glyph == "%m" ? "m" : glyph;
    TextStyle ts;
    ts.top = hex(s->top);
    ts.bottom = hex(s->bottom);
    ts.outline = hex(s->outline);
    ts.outlineR = 1;
    ts.shadow = true;
    ts.pad = 0;
    // Style "y" may use the full height, the others nine tenths of it.
    ts.maxPx = std::max(6, int(c.h * (style == "y" ? 1.0f : 0.9f)));
    ts.minPx = 5;
    Lang lang = Lang::EN;
    if (pixelGlyph(c, ch, hex(s->top), hex(s->bottom), hex(s->outline))) return;
    // All pixel fonts hold ".", so this is reached just for boxes narrower than 6 or lower than
    // 10.
    if (glyph == "%d") {
        // A bold dot sitting on the baseline.
        Canvas dot(c.w, c.h);
        int d = std::max(2, c.w / 4);
        // The dot's lower edge lies at 78 percent of the height. In a 5 x 9 box the dot is 2 wide
        // and starts at x 1 and y 5.
        int x = (c.w - d) / 2, y = int(c.h * 0.78f) - d;
        dot.fillRect(x, y, d, d, hex(s->top));
        dot.fillRect(x, y + d - 1, d, 1, hex(s->bottom));
        dot.outline(hex(s->outline));
        c.blit(dot, 0, 0);
        return;
    }
    ctx.fonts.draw(c, 0, 0, c.w, c.h, ch, lang, ts);
}

} // namespace ag
