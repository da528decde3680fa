/*
 * Does the pixel work behind the generator's pictures: colour mixing, shape drawing, compositing,
 * hashing and a repeatable random source. The shape and copy methods end in Canvas::blend, which
 * drops pixels outside the canvas and composites the rest, so they accept coordinates beyond the
 * edges. paintShape shades a mask on a layer of its own, outlines it there and blits it back.
 * clear, outline, tint and multiplyAlpha write px directly.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace ag {

// Clamps before rounding, because a value such as 260 would wrap to 4 in the cast.
static uint8_t clamp8(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// Interpolates alpha as well, which is why darker and lighter give their target the alpha of c.
Rgba mix(Rgba a, Rgba b, float t) {
    return Rgba{clamp8(a.r + (b.r - a.r) * t), clamp8(a.g + (b.g - a.g) * t), clamp8(a.b + (b.b - a.b) * t),
                clamp8(a.a + (b.a - a.a) * t)};
}
Rgba darker(Rgba c, float f) { return mix(c, Rgba{0, 0, 0, c.a}, f); }
Rgba lighter(Rgba c, float f) { return mix(c, Rgba{255, 255, 255, c.a}, f); }
Rgba withAlpha(Rgba c, uint8_t a) { return Rgba{c.r, c.g, c.b, a}; }

Ramp rampOf(Rgba base) {
    // Shift shadows toward purple and lights toward warm yellow: reads as pixel art.
    Rgba shadowHue = hex(0x2a1838);
    Rgba lightHue = hex(0xfff2c0);
    Ramp r;
    r.c[0] = mix(base, hex(0x140c1c), 0.78f);
    r.c[1] = mix(base, shadowHue, 0.38f);
    r.c[2] = base;
    r.c[3] = mix(base, lightHue, 0.30f);
    r.c[4] = mix(base, lightHue, 0.62f);
    // The mixes carry the alpha of base along, so a translucent base would otherwise leave a
    // see-through ramp.
    for (auto& c : r.c) c.a = 255;
    return r;
}

// px is sized from the clamped members, which works because w and h are declared before it; a 0 x
// 0 request gives one pixel.
Canvas::Canvas(int w_, int h_) : w(std::max(w_, 1)), h(std::max(h_, 1)), px(size_t(w) * h) {}

void Canvas::blend(int x, int y, Rgba c) {
    if (!inside(x, y) || c.a == 0) return;
    Rgba& d = px[size_t(y) * w + x];
    // With an empty destination the formula below would give c anyway. Past this point c.a is
    // above zero, so the division by oa is defined.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    float sa = c.a / 255.0f, da = d.a / 255.0f;
    float oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t dd) { return clamp8((s * sa + dd * da * (1 - sa)) / oa); };
    d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), clamp8(oa * 255)};
}

void Canvas::clear(Rgba c) { std::fill(px.begin(), px.end(), c); }

void Canvas::fillRect(int x, int y, int rw, int rh, Rgba c) {
    for (int j = std::max(y, 0); j < std::min(y + rh, h); ++j)
        for (int i = std::max(x, 0); i < std::min(x + rw, w); ++i) blend(i, j, c);
}

void Canvas::strokeRect(int x, int y, int rw, int rh, Rgba c, int t) {
    fillRect(x, y, rw, t, c);
    fillRect(x, y + rh - t, rw, t, c);
    // The sides stop short of the top and bottom strips, so a translucent colour is not blended
    // twice in the corners.
    fillRect(x, y + t, t, rh - 2 * t, c);
    fillRect(x + rw - t, y + t, t, rh - 2 * t, c);
}

void Canvas::fillRound(int x, int y, int rw, int rh, int r, Rgba c) {
    r = std::max(0, std::min(r, std::min(rw, rh) / 2));
    for (int j = 0; j < rh; ++j) {
        for (int i = 0; i < rw; ++i) {
            int dx = 0, dy = 0;
            if (i < r) dx = r - i;
            else if (i >= rw - r) dx = i - (rw - r - 1);
            if (j < r) dy = r - j;
            else if (j >= rh - r) dy = j - (rh - r - 1);
            // dx and dy count from 1 next to the straight part, and half a pixel less is the pixel
            // centre. With r 4 the corner pixel gives 12.25 + 12.25 > 16 and is skipped; its
            // diagonal neighbour gives 12.5 and is drawn.
            if (dx && dy && (dx - 0.5f) * (dx - 0.5f) + (dy - 0.5f) * (dy - 0.5f) > r * r) continue;
            blend(x + i, y + j, c);
        }
    }
}

void Canvas::fillEllipse(float cx, float cy, float rx, float ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) {
            float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) blend(i, j, c);
        }
}

void Canvas::ring(float cx, float cy, float r, float thick, Rgba c) {
    int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
    int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) {
            float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
            if (d <= r && d >= r - thick) blend(i, j, c);
        }
}

void Canvas::fillPoly(const std::vector<Pt>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    for (int j = std::max(0, int(std::floor(minY))); j <= std::min(h - 1, int(std::ceil(maxY))); ++j) {
        float sy = j + 0.5f;
        std::vector<float> xs;
        for (size_t k = 0; k < pts.size(); ++k) {
            Pt a = pts[k], b = pts[(k + 1) % pts.size()];
            // The half-open test counts a vertex on the scanline once and leaves out horizontal
            // edges, so b.y - a.y is not zero here.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        // Pairs of crossings bound the inside (even-odd). A pixel is filled when its centre lies
        // between them: 2.0 to 5.0 fills 2, 3 and 4.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int i = int(std::ceil(xs[k] - 0.5f)); i <= int(std::floor(xs[k + 1] - 0.5f)); ++i) blend(i, j, c);
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, float thick, Rgba c) {
    float len = std::hypot(x1 - x0, y1 - y0);
    if (len < 0.01f) {
        fillCircle(x0, y0, thick / 2, c);
        return;
    }
    float nx = -(y1 - y0) / len * thick / 2, ny = (x1 - x0) / len * thick / 2;
    if (thick <= 1.01f) {
        // Plain pixel line.
        int steps = int(std::ceil(len * 1.5f));
        int lx = -99999, ly = -99999;
        for (int s = 0; s <= steps; ++s) {
            int x = int(std::floor(x0 + (x1 - x0) * s / steps)), y = int(std::floor(y0 + (y1 - y0) * s / steps));
            // Samples lie closer than a pixel apart to leave no gaps, so repeats are skipped to
            // keep a translucent colour from building up.
            if (x != lx || y != ly) blend(x, y, c);
            lx = x, ly = y;
        }
        return;
    }
    fillPoly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Canvas::vgradient(int x, int y, int rw, int rh, Rgba top, Rgba bottom, int bands) {
    for (int j = 0; j < rh; ++j) {
        float t = rh > 1 ? float(j) / (rh - 1) : 0;
        // Six bands give the levels 0, 0.2 .. 1; the last row yields 6 / 5, which the min below
        // cuts to 1.
        if (bands > 1) t = std::floor(t * bands) / (bands - 1);
        fillRect(x, y + j, rw, 1, mix(top, bottom, std::min(t, 1.0f)));
    }
}

void Canvas::outline(Rgba c, int radius) {
    // Tests run on a copy of the alpha, otherwise freshly painted outline pixels would count as
    // shape and the rim would spread.
    std::vector<uint8_t> a(px.size());
    for (size_t i = 0; i < px.size(); ++i) a[i] = px[i].a;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (a[size_t(y) * w + x] >= 128) continue;
            bool near = false;
            for (int dy = -radius; dy <= radius && !near; ++dy)
                for (int dx = -radius; dx <= radius && !near; ++dx) {
                    if (radius > 1 && dx * dx + dy * dy > radius * radius + 1) continue;
                    int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < w && yy < h && a[size_t(yy) * w + xx] >= 128) near = true;
                }
            if (near) {
                Rgba under = px[size_t(y) * w + x];
                px[size_t(y) * w + x] = c;
                // A faint edge pixel goes back over the outline colour, which keeps the edge soft.
                if (under.a) blend(x, y, under);
            }
        }
}

void Canvas::blit(const Canvas& src, int x, int y, uint8_t opacity) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            Rgba c = src.px[size_t(j) * src.w + i];
            if (opacity != 255) c.a = uint8_t(c.a * opacity / 255);
            blend(x + i, y + j, c);
        }
}

void Canvas::blitScaled(const Canvas& src, int x, int y, int dw, int dh) {
    if (dw <= 0 || dh <= 0) return;
    // Nearest pixel by integer division: 4 source columns on 8 give 0, 0, 1, 1, 2, 2, 3, 3.
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) blend(x + i, y + j, src.get(i * src.w / dw, j * src.h / dh));
}

void Canvas::paintShape(const Canvas& mask, const Ramp& ramp, int rim, bool outlined) {
    auto in = [&](int x, int y) { return mask.alpha(x, y) >= 128; };
    Canvas layer(mask.w, mask.h);
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x) {
            if (!in(x, y)) continue;
            Rgba c = ramp[2];
            bool lit = !in(x - rim, y - rim) || !in(x, y - rim);
            bool shade = !in(x + rim, y + rim) || !in(x, y + rim);
            // Where both bands meet, as in the lower left corner, shade wins.
            if (shade) c = ramp[1];
            else if (lit) c = ramp[3];
            if (!in(x - 1, y - 1) && !in(x, y - 1) && in(x + 1, y + 1)) c = ramp[4];
            layer.set(x, y, c);
        }
    if (outlined) layer.outline(ramp[0]);
    blit(layer, 0, 0);
}

void Canvas::speckle(uint32_t seed, Rgba c, int per1000, int x, int y, int rw, int rh) {
    if (rw < 0) rw = w;
    if (rh < 0) rh = h;
    Dice d(seed);
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) {
            // The roll comes before the alpha test, so the pattern depends on the seed and the
            // rectangle, not on what is already drawn.
            bool hit = d.range(0, 999) < per1000;
            if (hit && alpha(i, j) > 0) blend(i, j, c);
        }
}

void Canvas::tint(Rgba c, float amount) {
    for (auto& p : px)
        if (p.a) {
            uint8_t a = p.a;
            p = mix(p, c, amount);
            p.a = a;
        }
}

void Canvas::multiplyAlpha(float f) {
    for (auto& p : px) p.a = clamp8(p.a * f);
}

// FNV-1a over unsigned bytes, so UTF-8 names hash alike whether plain char is signed or not.
uint32_t hashStr(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

uint32_t mixHash(uint32_t h, uint32_t v) {
    h ^= v + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

// Xorshift maps a nonzero state to a nonzero one and zero to itself; the constructor therefore
// replaces a zero seed.
uint32_t Dice::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
}

int Dice::range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + int(next() % uint32_t(hi - lo + 1));
}

float Dice::unit() { return (next() & 0xffffff) / float(0x1000000); }

} // namespace ag
