// Floor tiles, walls, borders and the things that stand on the floor.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/draw.h"

namespace ag {

namespace {

// A palette entry that the tile, wall and border painters share. Colours are kept as 0xRRGGBB
// integers and pass through hex() where they are used. The two floor shades alternate within a
// tile, wall colours bricks and hedges, and accent marks highlights such as lava veins, ice cracks
// and the border's inner edge.
struct Theme {
    const char* name;
    uint32_t floor, floor2, wall, accent;
};
// Row order is part of the contract: a numeric theme in a motif is an index into this table, and
// row 1 is the default. The names matter too, because drawWorld and nearWall compare against them
// to choose a painter, so renaming a row silently sends its theme down the fallback branch.
const Theme kThemes[] = {
    {"town", 0x8aa858, 0x9ab868, 0x8a7a68, 0xc89858},   {"stone", 0x6a6878, 0x5e5c6c, 0x4a4658, 0x8a86a0},
    {"grass", 0x58944a, 0x64a454, 0x4a6a38, 0x88c060},  {"crypt", 0x4a4258, 0x403a4e, 0x2e2a3a, 0x7a6a90},
    {"sand", 0xd8b878, 0xcaa868, 0xa88050, 0xe8d098},   {"ice", 0x9cc8e0, 0x8cb8d8, 0x6a90b8, 0xd0f0ff},
    {"lava", 0x4a3030, 0x3e2828, 0x2a1a1c, 0xf06020},   {"cave", 0x6a5a48, 0x5e4e40, 0x40342c, 0x8a7860},
    {"forest", 0x4a7a3a, 0x3e6a32, 0x2e4a26, 0x6a9a48}, {"castle", 0x7a6a6a, 0x6e5e5e, 0x524444, 0xa88868},
};

// Tries three sources in turn: the theme value as a name, the theme value as a number, then a bare
// theme word anywhere in the motif. The last search runs in table order, so a motif holding both
// "ice" and "grass" becomes grass. The result refers to the static table, so callers may keep the
// reference.
const Theme& themeOf(const Motif& m) {
    std::string word = m.get("theme");
    for (auto& t : kThemes)
        if (word == t.name) return t;
    // The default of -1 marks a missing number, and the test below also keeps a negative index out
    // of the table. Larger numbers wrap: 13 % 10 is 3, which selects crypt. The 10 must follow the
    // number of rows in kThemes.
    int n = m.num("theme", -1);
    if (n >= 0) return kThemes[n % 10];
    for (auto& t : kThemes)
        if (m.has(t.name)) return t;
    return kThemes[1];
}

// Fills the canvas with grout and lays stones that start one pixel in from their cell, so the
// uncovered pixels become the joints. lavaTile uses this as its ground as well.
void flagstones(Canvas& c, const Theme& t, uint32_t seed) {
    Dice d(seed);
    Rgba a = hex(t.floor), b = hex(t.floor2), grout = darker(hex(t.floor), 0.4f);
    c.fillRect(0, 0, c.w, c.h, grout);
    // Cells are about 14 pixels, with at least two in each direction. A 58 pixel side gives 58 /
    // 14 = 4 cells of 58 / 4 = 14 pixels.
    int rows = std::max(2, c.h / 14), cols = std::max(2, c.w / 14);
    int sh = c.h / rows, sw = c.w / cols;
    for (int r = 0; r < rows; ++r) {
        // Odd rows shift by half a stone. With 14 pixel stones the shift is 7, so the stone at k =
        // -1 starts at x = -7 and fills the gap that the shift leaves at the left edge.
        int off = (r % 2) * sw / 2;
        for (int k = -1; k <= cols; ++k) {
            int x = k * sw + off, y = r * sh;
            Rgba col = d.chance(50) ? a : b;
            col = mix(col, hex(0xffffff), d.range(0, 6) / 100.0f);
            c.fillRect(x + 1, y + 1, sw - 1, sh - 1, col);
            // A lighter first row and a darker last row inside the stone make it look slightly
            // raised, lit from above.
            c.fillRect(x + 1, y + 1, sw - 1, 1, lighter(col, 0.15f));
            c.fillRect(x + 1, y + sh - 1, sw - 1, 1, darker(col, 0.12f));
        }
    }
    // The two speckle passes derive different seeds so that the dark and light specks do not share
    // one sequence. They come last and may therefore cross stones and joints alike.
    c.speckle(seed ^ 7, darker(a, 0.2f), 40);
    c.speckle(seed ^ 9, lighter(a, 0.15f), 25);
}

void grassTile(Canvas& c, const Theme& t, uint32_t seed) {
    c.fillRect(0, 0, c.w, c.h, hex(t.floor));
    Dice d(seed);
    // Density follows the area: 58 * 58 / 18 gives 186 blades. Each blade is two pixels, a foot in
    // the second floor shade and a tip above it that sometimes takes the accent.
    for (int k = 0; k < c.w * c.h / 18; ++k) {
        int x = d.range(0, c.w - 1), y = d.range(0, c.h - 1);
        c.set(x, y, hex(t.floor2));
        c.set(x, y - 1, d.chance(30) ? hex(t.accent) : hex(t.floor2));
    }
    // Three flowers of 2 by 2 pixels, yellow or white whatever the theme. The ranges hold them off
    // the edges so that no flower is cut at a tile border, and they need a canvas at least 7
    // pixels on each side to stay in order.
    for (int k = 0; k < 3; ++k) {
        int x = d.range(3, c.w - 4), y = d.range(3, c.h - 4);
        if (d.chance(50)) c.fillRect(x, y, 2, 2, hex(0xf0e060));
        else c.fillRect(x, y, 2, 2, hex(0xf0f0f0));
    }
}

void sandTile(Canvas& c, const Theme& t, uint32_t seed) {
    c.vgradient(0, 0, c.w, c.h, hex(t.floor), hex(t.floor2), 4);
    Dice d(seed);
    // Four ripples, each a sine wave about 25 pixels long whose phase shifts with k. The offset
    // sin * 1.5 truncates to -1, 0 or 1, so a ripple based between rows 2 and h - 3 stays inside
    // the canvas.
    for (int k = 0; k < 4; ++k) {
        int y = d.range(2, c.h - 3);
        for (int x = 0; x < c.w; ++x) c.set(x, y + int(std::sin(x * 0.25f + k) * 1.5f), darker(hex(t.floor), 0.12f));
    }
    c.speckle(seed, hex(t.wall), 20);
}

void iceTile(Canvas& c, const Theme& t, uint32_t seed) {
    c.fillRect(0, 0, c.w, c.h, hex(t.floor));
    Dice d(seed);
    // Three short cracks, each reaching at most 12 pixels along either axis from its start. They
    // may run off the tile.
    for (int k = 0; k < 3; ++k) {
        float x0 = float(d.range(0, c.w)), y0 = float(d.range(0, c.h));
        c.line(x0, y0, x0 + d.range(-12, 12), y0 + d.range(-12, 12), 1, hex(t.accent));
    }
    // A half-transparent glint from the lower left to the top middle, the same on every ice tile.
    // The darker frame drawn after it separates neighbouring tiles.
    c.line(3, float(c.h - 6), float(c.w / 2), 3, 1, withAlpha(hex(0xffffff), 160));
    c.strokeRect(0, 0, c.w, c.h, darker(hex(t.floor), 0.15f));
}

void lavaTile(Canvas& c, const Theme& t, uint32_t seed) {
    // The stone floor has to be painted first because flagstones fills the whole canvas and would
    // erase the veins.
    flagstones(c, t, seed);
    Dice d(seed);
    for (int k = 0; k < 2; ++k) {
        float x = float(d.range(4, c.w - 4)), y = float(d.range(4, c.h - 4));
        // Each segment starts where the last one ended, which keeps the vein connected. Four
        // segments of at most 6 pixels per axis keep a vein within 24 pixels of its start.
        for (int s = 0; s < 4; ++s) {
            float nx = x + d.range(-6, 6), ny = y + d.range(-6, 6);
            c.line(x, y, nx, ny, 1, hex(t.accent));
            x = nx, y = ny;
        }
    }
}

// Floor of large stone slabs, two per row, rows offset by half a slab.
void slabs(Canvas& c, Rgba base, uint32_t seed) {
    Dice d(seed);
    Rgba grout = darker(base, 0.45f);
    c.fillRect(0, 0, c.w, c.h, grout);
    int rows = 2, sh = c.h / rows;
    for (int r = 0; r < rows; ++r) {
        // On a 58 pixel canvas a slab is 29 wide and the second row is offset by 14, so its slabs
        // start at -15, 14 and 43. Starting at k = -1 supplies the one that is cut by the left
        // edge.
        int sw = c.w / 2, off = r % 2 ? sw / 2 : 0;
        for (int k = -1; k <= 2; ++k) {
            int x = k * sw + off, y = r * sh;
            Rgba col = mix(base, d.chance(50) ? hex(0xffffff) : hex(0x000000), d.range(0, 8) / 100.0f);
            c.fillRect(x + 1, y + 1, sw - 1, sh - 1, col);
            // Light comes from the upper left: top and left edges are brightened, and the dark
            // bottom edge is drawn last so that it also covers the foot of the left edge.
            c.fillRect(x + 1, y + 1, sw - 1, 1, lighter(col, 0.18f));
            c.fillRect(x + 1, y + 1, 1, sh - 1, lighter(col, 0.1f));
            c.fillRect(x + 1, y + sh - 1, sw - 1, 1, darker(col, 0.18f));
        }
    }
    c.speckle(seed ^ 7, darker(base, 0.18f), 60);
    c.speckle(seed ^ 9, lighter(base, 0.12f), 30);
}

// Packed earth: mottled ground with pebbles.
void earth(Canvas& c, Rgba base, uint32_t seed) {
    Dice d(seed);
    c.fillRect(0, 0, c.w, c.h, base);
    // Blotches scale with the area, 84 on a 58 by 58 canvas. Each moves just 6 percent toward
    // black or white, so overlapping ones build up a soft mottling instead of visible discs.
    for (int k = 0; k < c.w * c.h / 40; ++k) {
        float x = float(d.range(0, c.w)), y = float(d.range(0, c.h));
        c.fillCircle(x, y, float(d.range(1, 3)), mix(base, d.chance(50) ? hex(0x000000) : hex(0xffffff), 0.06f));
    }
    // Each pebble is a light 2 by 2 square with a dark row directly under it as its shadow. The
    // upper limit of h - 4 leaves room for that third row.
    for (int k = 0; k < 5; ++k) {
        int x = d.range(2, c.w - 4), y = d.range(2, c.h - 4);
        c.fillRect(x, y, 2, 2, lighter(base, 0.25f));
        c.fillRect(x, y + 2, 2, 1, darker(base, 0.3f));
    }
    c.speckle(seed ^ 5, darker(base, 0.2f), 50);
}

// Small bricks laid as a floor.
void brickFloor(Canvas& c, Rgba base, uint32_t seed) {
    Dice d(seed);
    c.fillRect(0, 0, c.w, c.h, darker(base, 0.5f));
    // Bricks are twice as wide as high and at least 4 pixels high, which leaves visible faces
    // after the joint is taken off. A height of 58 gives bricks of 14 by 7.
    int bh = std::max(4, c.h / 8), bw = bh * 2;
    // The condition tests where a course starts, so a last partial course is drawn too: with 7
    // pixel courses on 58 rows, the ninth starts at row 56. Odd courses begin half a brick to the
    // left of the canvas.
    for (int r = 0; r * bh < c.h; ++r)
        for (int x = (r % 2) ? -bw / 2 : 0; x < c.w; x += bw) {
            Rgba col = mix(base, d.chance(50) ? hex(0xffffff) : hex(0x000000), d.range(0, 12) / 100.0f);
            c.fillRect(x + 1, r * bh + 1, bw - 1, bh - 1, col);
            c.fillRect(x + 1, r * bh + 1, bw - 1, 1, lighter(col, 0.15f));
        }
}

// The rare-tile details.
void floorDetail(Canvas& c, const Motif& m, Rgba base, uint32_t seed) {
    // Scrambling the seed gives the details a sequence of their own, apart from the one the tile
    // painter used. Each word is tested on its own, so details can be combined. They stack in the
    // order below: a puddle covers moss, bones lie on the puddle and rubble comes on top.
    Dice d(seed * 31 + 7);
    float w = float(c.w), h = float(c.h);
    if (m.has("cracks")) {
        float x = w * 0.2f, y = h * 0.25f;
        // The crack walks from the upper left, moving right at every step and mostly downward, so
        // it does not fold back on itself. Its start scales with the tile but its steps are in
        // pixels, giving a run of 18 to 54 pixels. The third step adds one short branch back to
        // the left.
        for (int k = 0; k < 6; ++k) {
            float nx = x + d.range(3, 9), ny = y + d.range(-2, 8);
            c.line(x, y, nx, ny, 1, darker(base, 0.6f));
            if (k == 2) c.line(nx, ny, nx - 6, ny + 7, 1, darker(base, 0.6f));
            x = nx, y = ny;
        }
    }
    if (m.has("moss")) {
        for (int k = 0; k < 40; ++k) {
            // Moss is confined to a patch in the lower left part of the tile, from 15 to 65
            // percent of the width and 55 to 90 percent of the height.
            float x = w * 0.15f + d.range(0, int(w * 0.5f)), y = h * 0.55f + d.range(0, int(h * 0.35f));
            c.fillCircle(x, y, float(d.range(1, 3)), mix(hex(0x4a8a30), hex(0x6ab040), d.unit()));
        }
    }
    if (m.has("puddle")) {
        c.fillEllipse(w * 0.55f, h * 0.6f, w * 0.28f, h * 0.16f, hex(0x2a4a78, 220));
        // A smaller, paler ellipse set up and to the left of the centre reads as light reflected
        // on the water.
        c.fillEllipse(w * 0.5f, h * 0.57f, w * 0.14f, h * 0.05f, hex(0x6a9ad0, 200));
    }
    if (m.has("bones")) {
        Rgba b = hex(0xe8e0c8);
        c.line(w * 0.25f, h * 0.65f, w * 0.6f, h * 0.5f, std::max(2.0f, h / 24), b);
        // The knobs sit on the two ends of the bone, so these fractions must match the line above.
        // The first entry spells out std::pair because the list's element type is deduced from it.
        for (auto [x, y] : {std::pair{0.25f, 0.65f}, {0.6f, 0.5f}})
            c.fillCircle(w * x, h * y, std::max(2.0f, h / 22), b);
        c.fillCircle(w * 0.72f, h * 0.7f, h * 0.09f, b);
        c.fillRect(int(w * 0.69f), int(h * 0.68f), 2, 2, hex(0x302820));
        c.fillRect(int(w * 0.74f), int(h * 0.68f), 2, 2, hex(0x302820));
    }
    if (m.has("rubble")) {
        for (int k = 0; k < 6; ++k) {
            float x = float(d.range(int(w * 0.2f), int(w * 0.8f))), y = float(d.range(int(h * 0.3f), int(h * 0.8f)));
            float r = float(d.range(2, 4));
            // The dark disc has the same radius as the stone and sits one pixel right and down, so
            // a thin crescent of shadow is all that remains once the stone is drawn over it.
            c.fillCircle(x + 1, y + 1, r, darker(base, 0.5f));
            c.fillCircle(x, y, r, lighter(base, 0.15f));
        }
    }
}

void planks(Canvas& c, Rgba wood, uint32_t seed) {
    Dice d(seed);
    // Boards are about 10 pixels high and there are at least three: a height of 60 gives 6 boards
    // of 10.
    int n = std::max(3, c.h / 10), ph = c.h / n;
    for (int k = 0; k < n; ++k) {
        Rgba col = mix(wood, d.chance(50) ? hex(0xffffff) : hex(0x000000), d.range(0, 10) / 100.0f);
        c.fillRect(0, k * ph, c.w, ph, col);
        // The dark row is the gap to the board above, and the light row under it is the board's
        // lit edge.
        c.fillRect(0, k * ph, c.w, 1, darker(col, 0.35f));
        c.fillRect(0, k * ph + 1, c.w, 1, lighter(col, 0.15f));
        // One butt joint per board, held 4 pixels away from the sides. The nail two pixels to its
        // right therefore also stays on the canvas.
        int seam = d.range(4, c.w - 4);
        c.fillRect(seam, k * ph, 1, ph, darker(col, 0.35f));
        c.set(seam + 2, k * ph + ph / 2, darker(col, 0.5f));
    }
}

// Paints the whole canvas as masonry. Wall tiles use it as it is, while borders and the near wall
// darken the result afterwards with a tint.
void bricks(Canvas& c, const Theme& t, uint32_t seed) {
    Dice d(seed);
    Rgba base = hex(t.wall), grout = darker(base, 0.5f);
    c.fillRect(0, 0, c.w, c.h, grout);
    // Brick size follows the shorter side, so thin border strips still show whole courses. A 58 by
    // 58 wall gets bricks 9 high and 20 wide; a strip 12 pixels high would give 2, which the clamp
    // raises to 5, with a width of 12.
    int bh = std::clamp(std::min(c.w, c.h) / 6, 5, 10), bw = std::clamp(bh * 2 + 2, 8, 22);
    for (int r = 0; r * bh < c.h; ++r) {
        int off = (r % 2) * bw / 2;
        for (int x = -bw + off; x < c.w; x += bw) {
            Rgba col = mix(base, d.chance(50) ? hex(0xffffff) : hex(0x000000), d.range(0, 14) / 100.0f);
            c.fillRect(x + 1, r * bh + 1, bw - 1, bh - 1, col);
            c.fillRect(x + 1, r * bh + 1, bw - 1, 1, lighter(col, 0.2f));
            c.fillRect(x + 1, r * bh + bh - 1, bw - 1, 1, darker(col, 0.25f));
        }
    }
    // Specks go on before the edge strips below, which would otherwise be broken up by them.
    c.speckle(seed ^ 3, darker(base, 0.3f), 30);
    // Top edge lit, bottom edge in shadow: reads as a raised block.
    c.fillRect(0, 0, c.w, 2, lighter(base, 0.35f));
    c.fillRect(0, c.h - 3, c.w, 3, darker(base, 0.55f));
}

void hedge(Canvas& c, const Theme& t, uint32_t seed) {
    Dice d(seed);
    // This dark fill stays visible between the leaf discs and gives the hedge its depth.
    c.fillRect(0, 0, c.w, c.h, darker(hex(t.wall), 0.3f));
    for (int k = 0; k < c.w * c.h / 30; ++k) {
        float x = float(d.range(0, c.w)), y = float(d.range(0, c.h));
        float r = float(d.range(2, 5));
        // The share of accent grows with the row and with a random part. Halfway down it is 0.1
        // plus at most 0.3; at the bottom it can reach 0.5, so lower leaves tend to be brighter.
        c.fillCircle(x, y, r, mix(hex(t.wall), hex(t.accent), y / c.h * 0.2f + d.range(0, 30) / 100.0f));
    }
    c.fillRect(0, c.h - 3, c.w, 3, darker(hex(t.wall), 0.55f));
}

// A wall sconce with its flame: `x` is the centre, `y` the top of the flame.
void sconce(Canvas& c, int x, int y, Rgba metal) {
    // The glow is built from five discs drawn from large to small. Radii run 10, 8, 6, 4, 2 while
    // alpha runs 14, 28, 42, 56, 70, and because they overlap the light gathers toward the flame.
    for (int k = 5; k >= 1; --k) c.fillCircle(float(x), float(y + 3), 2.0f * k, hex(0xf0a040, uint8_t(14 * (6 - k))));
    partPoly(c,
             {{float(x - 4), float(y + 8)},
              {float(x + 4), float(y + 8)},
              {float(x + 2), float(y + 12)},
              {float(x - 2), float(y + 12)}},
             metal, 1);
    // The bracket hangs under the bowl. The whole sconce apart from its glow takes 17 rows from y,
    // which is what a caller has to leave free.
    c.fillRect(x - 1, y + 12, 2, 5, darker(metal, 0.3f));
    partEllipse(c, float(x), float(y + 4), 2.5f, 4.0f, hex(0xf07820), 1);
    c.fillEllipse(float(x), float(y + 5), 1.2f, 2.2f, hex(0xffe890));
}

// The face of the near wall below the grid's bottom edge, from row `top` down: a row of
// capstones, the wall in shadow and the theme's dressing, darkening toward the HUD bar.
void nearWall(Canvas& c, const Theme& t, int top, uint32_t seed) {
    Dice d(seed ^ 0x5eed);
    const std::string tn = t.name;
    const Rgba wall = hex(t.wall), accent = hex(t.accent);
    // The capstones take the 7 rows above the face. drawWorld calls this with top = lipH + 2 and
    // at least lipH + 30 rows of canvas, so the face keeps 21 rows or more and the separate canvas
    // below has a positive height.
    const int faceTop = top + 7;
    // Face: bricks (rough rock in a cave), darker than the lit top border.
    Canvas face(c.w, c.h - faceTop);
    // The face is painted on its own canvas so that bricks() sizes its courses from the face and
    // the tint does not touch the border already drawn above it.
    if (tn == "cave") {
        face.fillRect(0, 0, face.w, face.h, darker(wall, 0.45f));
        for (int k = 0; k < face.w * face.h / 60; ++k) {
            float x = float(d.range(0, face.w)), y = float(d.range(0, face.h));
            Rgba col = mix(wall, d.chance(50) ? hex(0xffffff) : hex(0x000000), d.range(0, 16) / 100.0f);
            face.fillEllipse(x + 1, y + 1, float(d.range(4, 9)), float(d.range(3, 5)), darker(col, 0.4f));
            face.fillEllipse(x, y, float(d.range(3, 8)), float(d.range(2, 4)), col);
        }
    } else {
        bricks(face, t, seed ^ 0x77);
    }
    face.tint(hex(0x100818), 0.3f);
    c.blit(face, 0, faceTop);
    // Capstones along the top: lit from above, a dark joint every slab.
    for (int x = -(int(seed % 13)); x < c.w; x += 26) {
        // Slabs repeat every 26 pixels: one for the joint and 25 for the stone. The seed moves the
        // first joint 0 to 12 pixels to the left, so different seeds do not line up.
        Rgba col = mix(lighter(wall, 0.18f), hex(0x000000), d.range(0, 10) / 100.0f);
        c.fillRect(x + 1, top, 25, 7, col);
        c.fillRect(x + 1, top, 25, 1, lighter(col, 0.3f));
        c.fillRect(x + 1, top + 6, 25, 1, darker(col, 0.35f));
        c.fillRect(x, top, 1, 7, darker(wall, 0.6f));
    }
    // A translucent strip over the first two rows of the face, the shadow cast by the capstones.
    c.fillRect(0, top + 7, c.w, 2, Rgba{8, 4, 12, 150});
    // Dressing, every 120 units from 60: kept in the upper part of the face, which the bar
    // never covers on the tallest game area.
    const int y0 = faceTop + 4;
    // The centres fall at x = 60, 180 and 300. These are fixed pixel positions that do not scale
    // with the canvas width.
    for (int k = 0; k < 3; ++k) {
        const int x = 60 + 120 * k;
        if (tn == "town") {
            // Flower boxes on the capstones and ivy down the wall.
            partRound(c, x - 14, top - 3, 28, 6, 1, hex(0x8a5a30), 1);
            for (int f = 0; f < 6; ++f) {
                float fx = float(x - 11 + f * 4.5f), fy = float(top - 5 - (f % 2));
                c.fillCircle(fx, fy + 2, 2.2f, hex(0x3a7a2a));
                c.fillCircle(fx, fy, 1.4f, f % 3 == 0 ? hex(0xf0e060) : f % 3 == 1 ? hex(0xe86080) : hex(0xf0f0f0));
            }
            for (int v = 0; v < 3; ++v) {
                int vx = x + 30 + v * 9 + d.range(-2, 2), len = d.range(8, 20);
                // The sine bends the vine by at most one pixel to either side. The leaf loop below
                // repeats the same expression so that leaves stay attached; change both together.
                for (int j = 0; j < len; ++j) c.set(vx + int(std::sin(j * 0.6f) * 1.5f), top + 7 + j, hex(0x3a7a2a));
                for (int j = 2; j < len; j += 4)
                    c.fillCircle(float(vx + int(std::sin(j * 0.6f) * 1.5f) + 1), float(top + 7 + j), 1.3f,
                                 hex(0x5aa040));
            }
        } else if (tn == "cave") {
            // Glowing crystals growing from the rock.
            Rgba cry = k == 1 ? hex(0x60c0e0) : hex(0xa070e0);
            // Same layered glow as in sconce: radii 12, 9, 6, 3 with alpha 12, 24, 36, 48. It has
            // to precede the crystals, or it would veil them.
            for (int r = 4; r >= 1; --r)
                c.fillCircle(float(x), float(y0 + 8), 3.0f * r, withAlpha(cry, uint8_t(12 * (5 - r))));
            partPoly(c, {{float(x - 3), float(y0 + 14)}, {float(x), float(y0)}, {float(x + 3), float(y0 + 14)}}, cry,
                     1);
            partPoly(c, {{float(x + 1), float(y0 + 14)}, {float(x + 6), float(y0 + 5)}, {float(x + 6), float(y0 + 14)}},
                     lighter(cry, 0.2f), 1);
            partPoly(c, {{float(x - 7), float(y0 + 14)}, {float(x - 6), float(y0 + 6)}, {float(x - 2), float(y0 + 14)}},
                     darker(cry, 0.15f), 1);
        } else if (tn == "crypt") {
            // A skull in an arched niche between two candles.
            c.fillRound(x - 8, y0 - 1, 16, 18, 7, hex(0x0c0812));
            c.fillRect(x - 8, y0 + 15, 16, 2, lighter(wall, 0.2f));
            partEllipse(c, float(x), float(y0 + 8), 5.0f, 4.5f, hex(0xe0d8c0), 1);
            c.fillRect(x - 3, y0 + 7, 2, 2, hex(0x201820));
            c.fillRect(x + 1, y0 + 7, 2, 2, hex(0x201820));
            c.fillRect(x - 2, y0 + 12, 4, 2, hex(0xc8c0a8));
            for (int side : {-14, 14}) {
                c.fillRect(x + side - 1, y0 + 9, 3, 8, hex(0xe8e0d0));
                c.fillCircle(float(x + side), float(y0 + 7), 3.5f, hex(0xf0c060, 40));
                c.fillEllipse(float(x + side), float(y0 + 7), 1.0f, 1.8f, hex(0xffd870));
            }
        } else {
            // Every theme without a branch above gets a torch here, including grass, sand and ice.
            // Lava just swaps in a darker metal.
            sconce(c, x, y0, tn == "lava" ? hex(0x3a2a28) : hex(0x5a5a68));
        }
    }
    if (tn == "lava") {
        // Glowing cracks through the basalt.
        for (int k = 0; k < 6; ++k) {
            float x = float(d.range(0, c.w)), y = float(faceTop + d.range(6, 24));
            for (int s2 = 0; s2 < 4; ++s2) {
                // Each segment goes down by 2 to 6 pixels while drifting sideways, so the crack
                // descends the wall in one connected line.
                float nx = x + d.range(-8, 8), ny = y + d.range(2, 6);
                c.line(x, y, nx, ny, 1, accent);
                x = nx, y = ny;
            }
        }
    } else if (tn == "stone" || tn == "castle") {
        // Moss in the joints and a drain grate midway between the torches.
        for (int k = 0; k < 60; ++k) {
            int x = d.range(0, c.w - 1), y = faceTop + d.range(0, 14);
            c.fillCircle(float(x), float(y), 1.0f, withAlpha(hex(0x4a7a30), 200));
        }
        // Halfway between the dressing centres at 60, 180 and 300, so the grates do not collide
        // with the torches.
        for (int g : {120, 240}) {
            c.fillRect(g - 8, faceTop + 10, 16, 9, hex(0x0c0a10));
            for (int b = 0; b < 4; ++b) c.fillRect(g - 7 + b * 4, faceTop + 10, 1, 9, hex(0x6a6a78));
            c.strokeRect(g - 9, faceTop + 9, 18, 11, darker(wall, 0.4f));
        }
    }
    // The bar's shadow: darker toward the bottom.
    for (int y = faceTop; y < c.h; ++y) {
        // The fade is quadratic: halfway down the alpha is about 170 * 0.25 = 42, and it
        // approaches 170 at the last row. The upper part, where the dressing sits, stays almost
        // clear. This pass must come last to darken the dressing as well.
        float f = float(y - faceTop) / std::max(1, c.h - faceTop);
        c.fillRect(0, y, c.w, 1, Rgba{8, 4, 12, uint8_t(170 * f * f)});
    }
}

// The big town tree, in two cells. The crown stands over the cell above the trunk, where a
// hero may stand and is drawn over the cards: its leaves are see-through and keep clear of
// the card's corners (its numbers), so the card under it still reads.
void bigTreeCrown(Canvas& c, uint32_t seed) {
    // Coordinates are in a grid 58 units wide, so a 116 pixel canvas has u = 2. The trunk uses the
    // same unit and centre line at 29, which is what makes the two cells join; both must be drawn
    // at the same width.
    const float u = c.w / 58.0f;
    Canvas mask(c.w, c.h);
    // A round top on a neck that runs down into the trunk's cell below.
    const float lobes[][3] = {{29, 28, 15}, {18, 22, 9}, {40, 22, 9}, {29, 14, 10},
                              {21, 36, 7},  {37, 36, 7}, {29, 50, 9}};
    // The overlapping discs merge into one silhouette. From here on the mask's alpha answers
    // whether a pixel belongs to the crown.
    for (const auto& l : lobes) mask.fillCircle(l[0] * u, l[1] * u, l[2] * u, hex(0xffffff));
    Canvas leaves(c.w, c.h);
    leaves.paintShape(mask, rampOf(hex(0x4a9a3a)), std::max(1, int(u * 2)), false);
    Dice d(seed);
    for (int k = 0; k < 26; ++k) {
        const float x = d.range(10, 48) * u, y = d.range(6, 44) * u;
        // Dabs centred outside the silhouette are dropped. The skip comes before the size roll, so
        // a dropped dab uses up no random number for its size.
        if (mask.alpha(int(x), int(y)) < 128) continue;
        leaves.fillCircle(x, y, (2.0f + d.unit() * 1.5f) * u, k % 3 ? hex(0x3a8030) : hex(0x6ab850));
    }
    // Dense at the rim, thin in the middle: the crown reads as a tree top from afar and the
    // card's face shows through its centre.
    const int band = std::max(2, int(4 * u));
    // The edge test reads mask while the loop changes leaves. Testing leaves itself would fail: a
    // thinned pixel drops from 255 to 76, below the 128 threshold, and its neighbours would then
    // count as edge too.
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgba& p = leaves.px[size_t(y) * c.w + x];
            if (p.a == 0) continue;
            bool edge = false;
            // Looks outward in the four axis directions up to the band width and stops at the
            // first gap. Near the canvas border this asks for coordinates outside it, so alpha()
            // has to accept them.
            for (int k = 1; k <= band && !edge; ++k)
                edge = mask.alpha(x - k, y) < 128 || mask.alpha(x + k, y) < 128 || mask.alpha(x, y - k) < 128 ||
                       mask.alpha(x, y + k) < 128;
            p.a = uint8_t(p.a * (edge ? 0.8f : 0.3f));
        }
    c.blit(leaves, 0, 0);
    // A firm, thin rim keeps the crown's shape readable.
    Canvas rim(c.w, c.h);
    // The mask is copied here just to be outlined. The loop below blends only pixels that lie
    // outside the mask, so the opaque white copy never reaches the canvas and the thin middle of
    // the crown stays see-through.
    rim.blit(mask, 0, 0);
    rim.outline(hex(0x1e4a18, 200), 1);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (mask.alpha(x, y) < 128 && rim.alpha(x, y) > 0) c.blend(x, y, hex(0x1e4a18, 200));
}

void bigTreeTrunk(Canvas& c, uint32_t seed) {
    const float u = c.w / 58.0f;
    c.fillEllipse(29 * u, 53 * u, 20 * u, 3.5f * u, hex(0x000000, 90));
    Canvas trunk(c.w, c.h);
    // The trunk starts at row 0, where the crown's neck ends in the cell above, and flares into
    // roots from 40 units down.
    trunk.fillPoly({{23 * u, 0}, {35 * u, 0}, {36 * u, 40 * u}, {44 * u, 52 * u}, {14 * u, 52 * u}, {22 * u, 40 * u}},
                   hex(0xffffff));
    c.paintShape(trunk, rampOf(hex(0x7a4a28)), std::max(1, int(u * 2)), true);
    for (float x : {26.0f, 30.0f, 33.0f}) c.line(x * u, 14 * u, x * u, 38 * u, 1, hex(0x4a2a18));
    // The crown's lowest leaves hang over the top of the trunk's cell.
    Canvas mask(c.w, c.h);
    // Lobes near the top of the cell, drawn after the trunk so that they hide its cut upper end.
    // They must overlap the crown's neck for the tree to look continuous.
    const float lobes[][3] = {{29, 2, 11}, {17, 10, 8}, {41, 10, 8}, {9, 14, 5}, {49, 14, 5}};
    for (const auto& l : lobes) mask.fillCircle(l[0] * u, l[1] * u, l[2] * u, hex(0xffffff));
    c.paintShape(mask, rampOf(hex(0x4a9a3a)), std::max(1, int(u * 2)), true);
    Dice d(seed);
    for (int k = 0; k < 8; ++k) c.fillCircle(d.range(10, 48) * u, d.range(0, 8) * u, 2 * u, hex(0x3a8030));
    for (int k = 0; k < 5; ++k) c.fillCircle(d.range(12, 46) * u, d.range(1, 6) * u, 1.5f * u, hex(0x6ab850));
}

// Draws one object on a 32 by 32 design grid that Frame maps to the canvas: x, y and p give
// positions, d gives lengths. Later shapes cover earlier ones, so most branches go from ground
// shadow to body to fittings. Lengths are truncated to whole pixels, hence the many max(1, ...)
// guards that keep thin parts from vanishing on small canvases.
void floorThing(Canvas& c, const Frame& f, const std::string& s, const Motif& m, uint32_t seed) {
    Rgba wood = hex(0x9c5c2c), gold = hex(0xf0c040), stoneC = hex(0x8a8698);
    if (s == "chest" || s == "chest-open") {
        bool open = s == "chest-open" || m.has("open");
        // The clamp protects both five-entry tables below: a tier of 7 uses row 4 and a negative
        // one row 0.
        int tier = std::clamp(m.num("tier", 0), 0, 4);
        static const uint32_t woods[] = {0x9c5c2c, 0x8a4a2a, 0x6a4a6a, 0x5a3a7a, 0xb07820};
        static const uint32_t bands[] = {0x8c94a4, 0xc8843c, 0xd8dce8, 0xf0c040, 0xfff0a0};
        wood = hex(woods[tier]);
        gold = hex(bands[tier]);
        c.fillEllipse(f.x(16), f.y(28), f.d(13), f.d(2.5f), hex(0x000000, 90));
        partRound(c, int(f.x(4)), int(f.y(14)), int(f.d(24)), int(f.d(14)), 1, wood);
        if (open) {
            partPoly(c, {f.p(4, 14), f.p(28, 14), f.p(26, 5), f.p(6, 5)}, darker(wood, 0.2f));
            c.fillRect(int(f.x(6)), int(f.y(13)), int(f.d(20)), int(f.d(3)), hex(0xffe060));
        } else {
            // The closed lid reaches from 7 to 16 and overlaps the box, which starts at 14, so no
            // gap shows between them. The straps follow because they cross both.
            partRound(c, int(f.x(4)), int(f.y(7)), int(f.d(24)), int(f.d(9)), int(f.d(3)), lighter(wood, 0.1f));
        }
        c.fillRect(int(f.x(4)), int(f.y(15)), int(f.d(24)), std::max(1, int(f.d(1.5f))), gold);
        c.fillRect(int(f.x(8)), int(f.y(8)), std::max(1, int(f.d(2))), int(f.d(20)), gold);
        c.fillRect(int(f.x(22)), int(f.y(8)), std::max(1, int(f.d(2))), int(f.d(20)), gold);
        partRound(c, int(f.x(14)), int(f.y(14)), int(f.d(4)), int(f.d(5)), 1, gold, 1);
        if (m.has("lock")) {
            // The shackle is a full ring, and the lock body drawn next hides its lower half.
            c.ring(f.x(16), f.y(17), f.d(2.6f), std::max(1.0f, f.d(1)), hex(0x5a5a68));
            partRound(c, int(f.x(13)), int(f.y(17)), int(f.d(6)), int(f.d(6)), 1, hex(0x8c8c9c), 1);
            c.fillRect(int(f.x(15.5f)), int(f.y(19)), std::max(1, int(f.d(1))), std::max(1, int(f.d(2))),
                       hex(0x101010));
        }
        if (m.num("tier", 0) >= 3) {
            c.set(int(f.x(6)), int(f.y(9)), hex(0xffffff));
            c.set(int(f.x(25)), int(f.y(18)), hex(0xffffff));
        }
        if (m.has("bag")) {
            partEllipse(c, f.x(22), f.y(6), f.d(6), f.d(5), hex(0xa87848), 1);
            c.fillRect(int(f.x(19)), int(f.y(2)), int(f.d(6)), std::max(1, int(f.d(1.5f))), hex(0xc83030));
        }
    } else if (s == "door" || s == "door-open" || s == "gate") {
        bool open = s == "door-open" || m.has("open");
        partRound(c, int(f.x(4)), int(f.y(2)), int(f.d(24)), int(f.d(29)), int(f.d(8)), stoneC);
        if (open) {
            // An open door is a dark opening inside the stone frame, with the leaf reduced to a
            // narrow sliver on the left side.
            c.fillRound(int(f.x(8)), int(f.y(6)), int(f.d(16)), int(f.d(25)), int(f.d(6)), hex(0x100818));
            partPoly(c, {f.p(8, 10), f.p(11, 8), f.p(11, 31), f.p(8, 31)}, wood, 1);
        } else {
            partRound(c, int(f.x(8)), int(f.y(6)), int(f.d(16)), int(f.d(25)), int(f.d(6)), wood);
            for (int k = 1; k < 4; ++k)
                c.fillRect(int(f.x(8 + k * 4)), int(f.y(7)), 1, int(f.d(24)), darker(wood, 0.35f));
            c.fillRect(int(f.x(8)), int(f.y(12)), int(f.d(16)), std::max(1, int(f.d(1.5f))), hex(0x4a4a58));
            c.fillRect(int(f.x(8)), int(f.y(24)), int(f.d(16)), std::max(1, int(f.d(1.5f))), hex(0x4a4a58));
            partRound(c, int(f.x(14)), int(f.y(16)), int(f.d(4)), int(f.d(5)), 1, gold, 1);
            c.fillRect(int(f.x(15.5f)), int(f.y(18)), std::max(1, int(f.d(1))), std::max(1, int(f.d(2))),
                       hex(0x101010));
        }
    } else if (s == "stairs" || s == "stairs-down" || s == "stairs-up") {
        bool up = s == "stairs-up" || m.has("up");
        c.fillRect(int(f.x(3)), int(f.y(3)), int(f.d(26)), int(f.d(26)), hex(0x100818));
        for (int k = 0; k < 5; ++k) {
            // Reverses the shading, not the geometry. Going down, the top step has its full colour
            // and the last one is mixed 4 * 0.18 = 72 percent into the dark; going up, the top
            // step is the dark one.
            int i = up ? 4 - k : k;
            Rgba col = mix(stoneC, hex(0x100818), i * 0.18f);
            partRound(c, int(f.x(3 + k * 0.0f)), int(f.y(3 + k * 5.2f)), int(f.d(26 - k * 2.5f)), int(f.d(5)), 0, col,
                      1);
        }
        partPoly(c,
                 up ? std::vector<Pt>{f.p(24, 10), f.p(28, 10), f.p(26, 6)}
                    : std::vector<Pt>{f.p(24, 24), f.p(28, 24), f.p(26, 28)},
                 hex(0xf0e060), 1);
    } else if (s == "crate" || s == "box") {
        c.fillEllipse(f.x(16), f.y(28.5f), f.d(13), f.d(2), hex(0x000000, 90));
        partRound(c, int(f.x(4)), int(f.y(5)), int(f.d(24)), int(f.d(23)), 1, hex(0xa8743c));
        Ramp r = rampOf(hex(0xa8743c));
        float t = std::max(1.0f, f.d(1.6f));
        c.strokeRect(int(f.x(6)), int(f.y(7)), int(f.d(20)), int(f.d(19)), r[1], int(t));
        c.line(f.x(7), f.y(8), f.x(25), f.y(25), t, r[1]);
        c.line(f.x(25), f.y(8), f.x(7), f.y(25), t, r[1]);
    } else if (s == "crate-piece" || s == "shard" || s == "rubble") {
        Dice d(seed);
        std::vector<Pt> v;
        for (int k = 0; k < 5; ++k) {
            // Five corners spaced 1.26 radians apart. As long as the jitter stays below that
            // spacing, the corners keep their angular order and the outline does not cross itself.
            float a = k * 6.2832f / 5 + d.unit();
            // A radius of 8 to 14 around the centre at 16 keeps the shard between 2 and 30 on the
            // grid.
            float r = 8 + d.range(0, 6);
            v.push_back(f.p(16 + std::cos(a) * r, 16 + std::sin(a) * r));
        }
        partPoly(c, v, motifColour(m, hex(0xa8743c)));
    } else if (s == "barrel") {
        partRound(c, int(f.x(7)), int(f.y(3)), int(f.d(18)), int(f.d(26)), int(f.d(6)), hex(0x9c6438));
        for (float y : {8.0f, 23.0f})
            c.fillRect(int(f.x(7)), int(f.y(y)), int(f.d(18)), std::max(1, int(f.d(2))), hex(0x5a5a68));
    } else if (s == "portal") {
        // Drawn from the largest ellipse inward, since each covers the middle of the one before.
        // The colour moves from dark violet at k = 6 to five sixths of the way to pale lilac at k
        // = 1.
        for (int k = 6; k >= 1; --k)
            c.fillEllipse(f.x(16), f.y(16), f.d(2.2f * k), f.d(2.6f * k),
                          withAlpha(mix(hex(0x3a1880), hex(0xc0a0ff), (6 - k) / 6.0f), 220));
    } else if (s == "altar" || s == "statue" || s == "well" || s == "fountain") {
        // All four share this plinth. Its top at 20 is the base line for the statue shapes that
        // follow.
        partRound(c, int(f.x(5)), int(f.y(20)), int(f.d(22)), int(f.d(9)), 1, stoneC);
        if (s == "statue" && m.has("broken")) {
            partPoly(c, {f.p(11, 20), f.p(21, 20), f.p(20, 9), f.p(16, 12), f.p(13, 7)}, stoneC);
            partEllipse(c, f.x(25), f.y(25), f.d(3), f.d(2.5f), stoneC, 1);
        } else if (s == "statue") {
            partEllipse(c, f.x(16), f.y(13), f.d(5), f.d(8), stoneC);
            partEllipse(c, f.x(16), f.y(5), f.d(3.5f), f.d(3.5f), stoneC, 1);
        } else if (s == "altar") c.fillCircle(f.x(16), f.y(16), f.d(4), hex(0x80e0ff, 200));
        else c.fillEllipse(f.x(16), f.y(21.5f), f.d(8), f.d(2.5f), hex(0x4888e0));
    } else if (s == "tree" && m.has("crown")) {
        // The two halves of the big tree ignore the frame and its margin and use the whole canvas,
        // because their edges have to meet across the cell border. They are tested before the
        // plain tree, which would otherwise take them.
        bigTreeCrown(c, seed);
    } else if (s == "tree" && m.has("trunk")) {
        bigTreeTrunk(c, seed);
    } else if (s == "tree") {
        c.fillEllipse(f.x(16), f.y(29), f.d(10), f.d(2), hex(0x000000, 90));
        partRound(c, int(f.x(14)), int(f.y(18)), int(f.d(4)), int(f.d(12)), 1, hex(0x7a4a28), 1);
        if (m.has("dead")) {
            for (auto [x0, y0, x1, y1] : {std::tuple{16.f, 19.f, 8.f, 9.f},
                                          {16.f, 17.f, 24.f, 7.f},
                                          {12.f, 13.f, 9.f, 5.f},
                                          {21.f, 12.f, 27.f, 11.f}})
                partLine(c, f.x(x0), f.y(y0), f.x(x1), f.y(y1), f.d(2), hex(0x5a4a38), 1);
            // The swamp pool applies to dead trees and is drawn last, so the trunk appears to
            // stand in it.
            if (m.has("swamp")) c.fillEllipse(f.x(16), f.y(29), f.d(12), f.d(2.5f), hex(0x3a5a30, 200));
        } else {
            partEllipse(c, f.x(16), f.y(12), f.d(11), f.d(10), hex(0x4a9a3a));
            partEllipse(c, f.x(12), f.y(9), f.d(5), f.d(4), hex(0x5aae48), 1);
        }
    } else if (s == "rock") {
        Rgba rc = m.has("ice") ? hex(0xa8d8f0) : stoneC;
        c.fillEllipse(f.x(16), f.y(28), f.d(13), f.d(2), hex(0x000000, 90));
        partPoly(c, {f.p(4, 27), f.p(7, 14), f.p(15, 7), f.p(25, 10), f.p(29, 27)}, rc);
        c.line(f.x(15), f.y(8), f.x(17), f.y(20), 1, darker(rc, 0.3f));
        // Moss spots come from remainders instead of dice, so they are the same on every mossy
        // rock. For k = 1, 37 % 17 = 3 and 13 % 8 = 5 put the spot at (11, 16). The remainders
        // bound them to 8..24 across and 11..18 down.
        if (m.has("mossy"))
            for (int k = 0; k < 14; ++k)
                c.fillCircle(f.x(8 + (k * 37 % 17)), f.y(11 + (k * 13 % 8)), f.d(1.6f), hex(0x5a9a38));
        if (m.has("web")) {
            // Five threads fan out from (20, 12) in steps of 0.7 radians. Since y grows downward,
            // the fan opens over the face of the rock.
            for (int k = 0; k < 5; ++k)
                c.line(f.x(20), f.y(12), f.x(20 + std::cos(k * 0.7f) * 9), f.y(12 + std::sin(k * 0.7f) * 9), 1,
                       hex(0xf0f0f0, 200));
            c.ring(f.x(20), f.y(12), f.d(5), 1, hex(0xf0f0f0, 180));
        }
        if (m.has("ice")) c.line(f.x(9), f.y(15), f.x(13), f.y(11), std::max(1.0f, f.d(1)), hex(0xffffff));
    } else if (s == "grave") {
        c.fillEllipse(f.x(16), f.y(28), f.d(11), f.d(2), hex(0x000000, 90));
        partRound(c, int(f.x(9)), int(f.y(6)), int(f.d(14)), int(f.d(22)), int(f.d(7)), stoneC);
        c.fillRect(int(f.x(15)), int(f.y(10)), std::max(1, int(f.d(2))), int(f.d(9)), hex(0x4a4658));
        c.fillRect(int(f.x(12)), int(f.y(13)), int(f.d(8)), std::max(1, int(f.d(2))), hex(0x4a4658));
        if (m.has("bones")) {
            partLine(c, f.x(3), f.y(29), f.x(11), f.y(26), f.d(1.8f), hex(0xe8e0c8), 1);
            partEllipse(c, f.x(25), f.y(27), f.d(3), f.d(2.6f), hex(0xe8e0c8), 1);
        }
    } else if (s == "torch") {
        partRound(c, int(f.x(14)), int(f.y(14)), int(f.d(4)), int(f.d(16)), 1, hex(0x7a4a28), 1);
        // The flame reaches from 3 down to 17 and so covers the top of the pole, which starts at
        // 14.
        partEllipse(c, f.x(16), f.y(10), f.d(5), f.d(7), hex(0xf08020));
        partEllipse(c, f.x(16), f.y(11), f.d(2.5f), f.d(4), hex(0xffe060), 1);
    } else if (s == "trap" || s == "spikes") {
        // Each spike is 6 units wide and they are 6 units apart, so their bases touch and form one
        // row from 5 to 29.
        for (int k = 0; k < 4; ++k)
            partPoly(c, {f.p(5 + k * 6.0f, 26), f.p(11 + k * 6.0f, 26), f.p(8 + k * 6.0f, 14)}, hex(0xb8c0cc), 1);
    } else if (s == "cage") {
        c.fillEllipse(f.x(16), f.y(29), f.d(13), f.d(2), hex(0x000000, 90));
        partRound(c, int(f.x(4)), int(f.y(26)), int(f.d(24)), int(f.d(4)), 1, hex(0x5a5a68), 1);
        partEllipse(c, f.x(16), f.y(6), f.d(12), f.d(4), hex(0x5a5a68), 1);
        // The bars come after the floor and roof plates so that they pass in front of both.
        for (int k = 0; k < 6; ++k)
            c.line(f.x(5.5f + k * 4.2f), f.y(7), f.x(5.5f + k * 4.2f), f.y(26), std::max(1.0f, f.d(1.2f)),
                   hex(0x9ca0b0));
        c.ring(f.x(16), f.y(2.5f), f.d(2.5f), 1, hex(0x9ca0b0));
    } else if (s == "sign") {
        partRound(c, int(f.x(15)), int(f.y(14)), int(f.d(3)), int(f.d(16)), 1, hex(0x7a4a28), 1);
        partRound(c, int(f.x(5)), int(f.y(5)), int(f.d(22)), int(f.d(11)), 1, hex(0xb07840));
    }
}

} // namespace

// Dispatches on the entry's kind and reports whether it was handled. An unknown kind returns false
// with the canvas untouched, while an unknown subject within floor-thing still counts as handled
// because a fallback is drawn.
bool drawWorld(Ctx& ctx, Canvas& c) {
    const std::string& k = ctx.e.kind;
    const Theme& t = themeOf(ctx.m);
    std::string tn = t.name;
    if (k == "tile-floor") {
        // Floors stay a little darker than what stands on them.
        Rgba base = motifHasColour(ctx.m) ? mix(hex(t.floor), motifColour(ctx.m, hex(t.floor)), 0.3f) : hex(t.floor);
        // The base colour is the theme's floor, pulled 30 percent toward the motif's own colour if
        // it has one. The material floors below and their details are painted from it.
        base = darker(base, 0.12f);
        if (ctx.m.has("dark")) base = darker(base, 0.3f);
        bool drawn = true;
        // Material words take precedence over the theme, so "earth" in an ice motif gives packed
        // earth. Among them the first match wins.
        if (ctx.m.has("flagstones")) slabs(c, base, ctx.seed);
        else if (ctx.m.has("earth") || ctx.m.has("packed")) earth(c, base, ctx.seed);
        else if (ctx.m.has("brick")) brickFloor(c, base, ctx.seed);
        else drawn = false;
        if (drawn) {
            floorDetail(c, ctx.m, base, ctx.seed);
            return true;
        }
        // Here the theme decides first. The words "planks" and "wood" are reached just by the
        // remaining themes: stone, crypt, cave and castle.
        if (tn == "grass" || tn == "forest" || tn == "town") grassTile(c, t, ctx.seed);
        else if (tn == "sand") sandTile(c, t, ctx.seed);
        else if (tn == "ice") iceTile(c, t, ctx.seed);
        else if (tn == "lava") lavaTile(c, t, ctx.seed);
        else if (ctx.m.has("planks") || ctx.m.has("wood")) planks(c, hex(0x9c6438), ctx.seed);
        else flagstones(c, t, ctx.seed);
        floorDetail(c, ctx.m, hex(t.floor), ctx.seed);
        return true;
    }
    if (k == "tile-wall") {
        // Town is missing here on purpose of the split: it shares the grass floor above but gets
        // brick walls.
        if (tn == "grass" || tn == "forest") hedge(c, t, ctx.seed);
        else bricks(c, t, ctx.seed);
        return true;
    }
    if (k == "border") {
        // Dark stone rim with a lit inner edge toward the grid.
        Rgba base = hex(t.wall);
        bricks(c, t, ctx.seed);
        // The tint must precede the strips below, or the accent edge would be dulled together with
        // the stone.
        c.tint(hex(0x100818), 0.35f);
        std::string side = ctx.m.subject;
        Rgba lip = hex(t.accent);
        // The subject names where the piece sits around the grid, and the strip goes on the
        // opposite edge, the one facing the grid. A "tl" piece matches two of these tests and gets
        // its bottom and right edges lit.
        if (side == "top" || side == "tl" || side == "tr" || side == "corner") c.fillRect(0, c.h - 2, c.w, 2, lip);
        if (side == "bottom" || side == "bl" || side == "br") c.fillRect(0, 0, c.w, 2, lip);
        if (side == "left" || side == "tl" || side == "bl") c.fillRect(c.w - 2, 0, 2, c.h, lip);
        if (side == "right" || side == "tr" || side == "br") c.fillRect(0, 0, 2, c.h, lip);
        (void)base;
        // A soft shadow lip where the border overlaps the grid's first or last row.
        std::string lipWord = ctx.m.get("lip");
        int lipH = 0;
        // rfind with position 0 can match just at the start, so this is a prefix test. The next
        // line cuts off 6 or 3 letters accordingly: "bottom12" yields 12 and "top8" yields 8.
        bool bottomLip = lipWord.rfind("bottom", 0) == 0, topLip = lipWord.rfind("top", 0) == 0;
        if (bottomLip || topLip) parseInt(lipWord.substr(bottomLip ? 6 : 3), lipH); // no number: no lip
        // Limits the lip to the canvas height, so the row computed in the loop below stays within
        // the canvas.
        lipH = std::clamp(lipH, 0, c.h);
        for (int j = 0; j < lipH; ++j) {
            int row = bottomLip ? c.h - lipH + j : j;
            // The shadow is strongest beside the stone and fades toward the grid. With a top lip
            // of 4 rows, f runs 0.8, 0.6, 0.4, 0.2 and alpha about 40, 80, 120, 160; a bottom lip
            // runs the other way. Dividing by lipH + 1 keeps f strictly between 0 and 1.
            float f = bottomLip ? float(j + 1) / (lipH + 1) : float(lipH - j) / (lipH + 1);
            for (int i = 0; i < c.w; ++i) c.set(i, row, Rgba{8, 4, 12, uint8_t(200 * (1 - f))});
        }
        // With a lip, the stone starts further in, so the accent line is drawn again where stone
        // and shadow meet.
        if (bottomLip && lipH < c.h) c.fillRect(0, c.h - lipH - 2, c.w, 2, lip);
        if (topLip && lipH < c.h) c.fillRect(0, lipH, c.w, 2, lip);
        // A bottom border taller than its ledge reaches down to the HUD bar: the near wall.
        if (side == "bottom" && topLip && c.h >= lipH + 30) nearWall(c, t, lipH + 2, ctx.seed);
        return true;
    }
    if (k == "floor-thing") {
        // Maps the 32 unit grid onto the canvas with a margin of 5 percent of the shorter side, at
        // least one pixel.
        Frame f(c.w, c.h, 32, std::max(1.0f, std::min(c.w, c.h) * 0.05f));
        // This list and the branches in floorThing must agree. A name listed here without a branch
        // would leave the canvas empty and still report success; a branch without its name here
        // would not be reached.
        static const char* const known[] = {
            "chest",    "chest-open",  "door",  "door-open", "gate",   "stairs", "stairs-down", "stairs-up", "crate",
            "box",      "crate-piece", "shard", "rubble",    "barrel", "portal", "altar",       "statue",    "well",
            "fountain", "tree",        "rock",  "grave",     "torch",  "trap",   "spikes",      "sign",      "cage"};
        bool ok = false;
        for (auto* n : known) ok = ok || ctx.m.subject == n;
        if (!ok) {
            drawFallback(ctx, c);
            return true;
        }
        floorThing(c, f, ctx.m.subject, ctx.m, ctx.seed);
        return true;
    }
    return false;
}

} // namespace ag
