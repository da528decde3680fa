#pragma once
// Small RGBA raster with the drawing helpers the asset generator uses.
#include <cstdint>
#include <string>
#include <vector>

namespace ag {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba hex(uint32_t v, uint8_t a = 255) { return Rgba{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), a}; }
Rgba mix(Rgba a, Rgba b, float t);
Rgba darker(Rgba c, float f);  // f in 0..1, toward black
Rgba lighter(Rgba c, float f); // f in 0..1, toward white
Rgba withAlpha(Rgba c, uint8_t a);

// Five shades of one colour: 0 outline, 1 shadow, 2 base, 3 light, 4 shine.
struct Ramp {
    Rgba c[5];
    Rgba operator[](int i) const { return c[i]; }
};
Ramp rampOf(Rgba base);

struct Pt {
    float x, y;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h);
    int w = 0, h = 0;
    std::vector<Rgba> px;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgba get(int x, int y) const { return inside(x, y) ? px[size_t(y) * w + x] : Rgba{}; }
    uint8_t alpha(int x, int y) const { return inside(x, y) ? px[size_t(y) * w + x].a : 0; }
    void set(int x, int y, Rgba c) {
        if (inside(x, y)) px[size_t(y) * w + x] = c;
    }
    void blend(int x, int y, Rgba c);
    void clear(Rgba c = {});

    void fillRect(int x, int y, int rw, int rh, Rgba c);
    void strokeRect(int x, int y, int rw, int rh, Rgba c, int t = 1);
    void fillRound(int x, int y, int rw, int rh, int r, Rgba c);
    void fillEllipse(float cx, float cy, float rx, float ry, Rgba c);
    void fillCircle(float cx, float cy, float r, Rgba c) { fillEllipse(cx, cy, r, r, c); }
    void ring(float cx, float cy, float r, float thick, Rgba c);
    void fillPoly(const std::vector<Pt>& pts, Rgba c);
    void line(float x0, float y0, float x1, float y1, float thick, Rgba c);
    void vgradient(int x, int y, int rw, int rh, Rgba top, Rgba bottom, int bands = 0);
    // Dark rim around every opaque pixel (outside the shape).
    void outline(Rgba c, int radius = 1);
    void blit(const Canvas& src, int x, int y, uint8_t opacity = 255);
    void blitScaled(const Canvas& src, int x, int y, int dw, int dh);
    // Fill the opaque pixels of `mask` with the ramp: lit rim top-left, shade bottom-right,
    // outline around. `rim` is the width of the lit and shaded bands.
    void paintShape(const Canvas& mask, const Ramp& ramp, int rim = 2, bool outlined = true);
    // Speckle texture over opaque pixels, deterministic from seed.
    void speckle(uint32_t seed, Rgba c, int per1000, int x = 0, int y = 0, int rw = -1, int rh = -1);
    void tint(Rgba c, float amount);
    void multiplyAlpha(float f);
};

uint32_t hashStr(const std::string& s);
uint32_t mixHash(uint32_t h, uint32_t v);

// Deterministic small random source for drawing details.
class Dice {
public:
    explicit Dice(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
    uint32_t next();
    int range(int lo, int hi); // inclusive
    float unit();
    bool chance(int pct) { return range(0, 99) < pct; }

private:
    uint32_t s_;
};

} // namespace ag
