// The intro story's six pictures: small painted scenes in the game's pixel-art style,
// one per page (the motif's subject names the scene).
#include <algorithm>
#include <cmath>
#include <tuple>

#include "tools/assetgen/draw.h"

namespace ag {

namespace {

// ---- Scenery pieces ----

// Sky in flat bands, as pixel art paints it.
void sky(Canvas& c, uint32_t top, uint32_t bottom, int h, int bands = 9) {
    c.vgradient(0, 0, c.w, h, hex(top), hex(bottom), bands);
}

void stars(Canvas& c, Dice& d, int n, int maxY, Rgba col) {
    for (int k = 0; k < n; ++k) {
        int x = d.range(0, c.w - 1), y = d.range(0, maxY);
        c.blend(x, y, withAlpha(col, uint8_t(d.range(120, 255))));
        if (d.chance(12)) {
            c.blend(x - 1, y, withAlpha(col, 110)), c.blend(x + 1, y, withAlpha(col, 110));
            c.blend(x, y - 1, withAlpha(col, 110)), c.blend(x, y + 1, withAlpha(col, 110));
        }
    }
}

// A disc with rings of soft light around it.
void glowDisc(Canvas& c, float x, float y, float r, Rgba core, Rgba glow, int rings = 4) {
    for (int k = rings; k >= 1; --k)
        c.fillCircle(x, y, r + k * r * 0.45f, withAlpha(glow, uint8_t(22 + 10 * (rings - k))));
    c.fillCircle(x, y, r, core);
    c.fillCircle(x - r * 0.3f, y - r * 0.3f, r * 0.45f, lighter(core, 0.4f));
}

// A puffy cloud: lit top lobes over a flat, shaded base.
void cloud(Canvas& c, float x, float y, float w, Rgba lit, Rgba shade) {
    c.fillEllipse(x, y + w * 0.08f, w * 0.5f, w * 0.14f, shade);
    c.fillEllipse(x - w * 0.22f, y, w * 0.2f, w * 0.14f, lit);
    c.fillEllipse(x + w * 0.02f, y - w * 0.08f, w * 0.24f, w * 0.2f, lit);
    c.fillEllipse(x + w * 0.26f, y + w * 0.01f, w * 0.18f, w * 0.12f, lit);
    c.fillRect(int(x - w * 0.42f), int(y + w * 0.1f), int(w * 0.84f), 2, shade);
}

// A land ridge from y = base (with waves) down to the bottom, its crest lit.
void ridge(Canvas& c, float base, float amp, float freq, float phase, Rgba col, Rgba crest, int bottom = -1) {
    if (bottom < 0) bottom = c.h;
    for (int x = 0; x < c.w; ++x) {
        float y = base + amp * (0.6f * std::sin(x * freq + phase) + 0.4f * std::sin(x * freq * 2.3f + phase * 1.7f));
        int yi = int(std::round(y));
        c.fillRect(x, yi, 1, bottom - yi, col);
        c.set(x, yi, crest);
    }
}

// Jagged mountains: triangles with a lit left face and snow on the tallest.
void mountains(Canvas& c, Dice& d, float base, float minH, float maxH, Rgba col, bool snow) {
    for (float x = -10; x < c.w + 10;) {
        float w = float(d.range(26, 44)), h = minH + d.unit() * (maxH - minH);
        Pt top{x + w / 2, base - h};
        c.fillPoly({{x, base}, top, {x + w, base}}, col);
        c.fillPoly({{x + w * 0.12f, base}, top, {x + w * 0.45f, base}}, lighter(col, 0.12f));
        if (snow && h > (minH + maxH) / 2) {
            float s = h * 0.28f;
            c.fillPoly({{top.x - s * 0.55f, top.y + s}, top, {top.x + s * 0.55f, top.y + s}}, hex(0xf0f4ff));
        }
        x += w * 0.62f;
    }
    c.fillRect(0, int(base), c.w, c.h - int(base), col);
}

void roundTree(Canvas& c, float x, float base, float s, Rgba leaf) {
    c.fillRect(int(x - s * 0.12f), int(base - s * 0.5f), std::max(2, int(s * 0.24f)), int(s * 0.5f), hex(0x5a3a22));
    partEllipse(c, x, base - s * 0.8f, s * 0.48f, s * 0.44f, leaf, 1);
}

void pine(Canvas& c, float x, float base, float h, Rgba leaf) {
    c.fillRect(int(x - 1), int(base - h * 0.2f), 2, int(h * 0.2f) + 1, hex(0x4a2e1c));
    for (int k = 0; k < 3; ++k) {
        float y0 = base - h * 0.2f - k * h * 0.25f, w = h * (0.36f - k * 0.08f);
        c.fillPoly({{x - w, y0}, {x, y0 - h * 0.42f}, {x + w, y0}}, k % 2 ? lighter(leaf, 0.08f) : leaf);
    }
}

// A wall with crenels along its top, shaded at the right, from (x, top) to base.
void crenelWall(Canvas& c, int x, int top, int w, int base, Rgba stone) {
    Rgba dark = darker(stone, 0.35f);
    c.fillRect(x, top, w, base - top, stone);
    for (int cx = x; cx < x + w; cx += 4) c.fillRect(cx, top - 3, 2, 3, stone);
    for (int y = top + 4; y < base; y += 4)
        for (int bx = x + ((y / 4) % 2) * 3; bx < x + w; bx += 6) c.set(bx, y, dark);
    c.fillRect(x, top, w, 1, lighter(stone, 0.25f));
    c.fillRect(x + w - 2, top, 2, base - top, dark);
}

// A round tower with a cone roof and a pennant.
void tower(Canvas& c, int cx, int top, int w, int base, Rgba stone, Rgba roof, Rgba flag) {
    crenelWall(c, cx - w / 2, top, w, base, stone);
    c.fillPoly(
        {{float(cx - w / 2 - 2), float(top)}, {float(cx), float(top - w * 1.3f)}, {float(cx + w / 2 + 2), float(top)}},
        roof);
    c.fillPoly({{float(cx), float(top - w * 1.3f)}, {float(cx + w / 2 + 2), float(top)}, {float(cx + 1), float(top)}},
               darker(roof, 0.25f));
    int pole = int(top - w * 1.3f);
    c.fillRect(cx, pole - 7, 1, 7, hex(0x3a2a20));
    c.fillPoly({{float(cx + 1), float(pole - 7)}, {float(cx + 8), float(pole - 5)}, {float(cx + 1), float(pole - 3)}},
               flag);
    c.fillRect(cx - 1, top + (base - top) / 3, 2, 3, hex(0x201820));
}

// A castle on `base`: two towers, a keep, the curtain wall and its gate.
void castle(Canvas& c, int cx, int base, Rgba stone, Rgba roof, Rgba flag, bool litWindows) {
    crenelWall(c, cx - 12, base - 40, 24, base, lighter(stone, 0.05f));
    c.fillPoly({{float(cx - 14), float(base - 40)}, {float(cx), float(base - 56)}, {float(cx + 14), float(base - 40)}},
               roof);
    c.fillPoly({{float(cx), float(base - 56)}, {float(cx + 14), float(base - 40)}, {float(cx + 1), float(base - 40)}},
               darker(roof, 0.25f));
    c.fillRect(cx, base - 64, 1, 8, hex(0x3a2a20));
    c.fillPoly(
        {{float(cx + 1), float(base - 64)}, {float(cx + 10), float(base - 61)}, {float(cx + 1), float(base - 58)}},
        flag);
    tower(c, cx - 26, base - 30, 10, base, stone, roof, flag);
    tower(c, cx + 26, base - 30, 10, base, stone, roof, flag);
    crenelWall(c, cx - 24, base - 18, 48, base, stone);
    // Gate: an arch with a portcullis.
    c.fillRound(cx - 5, base - 12, 10, 14, 5, hex(0x1a1218));
    for (int k = 0; k < 3; ++k) c.fillRect(cx - 3 + k * 3, base - 10, 1, 10, hex(0x6a5a48));
    Rgba win = litWindows ? hex(0xffd860) : hex(0x2a2030);
    for (int wx : {cx - 6, cx + 4}) c.fillRect(wx, base - 33, 2, 4, win);
    c.fillRect(cx - 1, base - 24, 2, 3, win);
    for (int wx : {cx - 18, cx + 16}) c.fillRect(wx, base - 12, 2, 3, win);
}

// A house: wall, roof with a chimney, door and a window.
void house(Canvas& c, int x, int base, int w, int h, Rgba wall, Rgba roof, bool lit) {
    c.fillRect(x, base - h, w, h, wall);
    c.fillRect(x + w - 2, base - h, 2, h, darker(wall, 0.3f));
    c.fillRect(x + w * 2 / 3, base - h - w / 2 - 2, 3, 5, hex(0x5a4a48));
    c.fillPoly({{float(x - 2), float(base - h)},
                {float(x) + w / 2.0f, float(base - h - w / 2)},
                {float(x + w + 2), float(base - h)}},
               roof);
    c.fillRect(x - 2, base - h, w + 4, 1, darker(roof, 0.35f));
    c.fillRect(x + 2, base - 5, 3, 5, hex(0x4a2e1c));
    c.fillRect(x + w - 6, base - h + 3, 3, 3, lit ? hex(0xffd060) : hex(0x3a3448));
}

// A small person walking or standing: the game's hero and townsfolk bodies at size s.
void person(Ctx& ctx, Canvas& c, const std::string& who, int x, int base, int s) {
    Entry e{ctx.e.name + "#" + who + std::to_string(x), s, s, "hero-body", "", "", "", who, ""};
    Canvas p = drawEntry(e, ctx.lang, ctx.fonts);
    c.fillEllipse(float(x), float(base - 1), s * 0.28f, s * 0.06f + 0.5f, hex(0x000000, 80));
    c.blit(p, x - s / 2, base - s);
}

// A monster of the game at size s, its feet on base.
void monster(Ctx& ctx, Canvas& c, const std::string& motif, int x, int base, int s) {
    Entry e{ctx.e.name + "#" + motif + std::to_string(x), s, s, "monster", "", "", "", motif, ""};
    Canvas m = drawEntry(e, ctx.lang, ctx.fonts);
    c.blit(m, x - s / 2, base - s);
}

void sword(Canvas& c, float x, float y, float len, float angleDeg) {
    float a = angleDeg * 3.14159265f / 180.0f, dx = std::sin(a), dy = -std::cos(a);
    partLine(c, x, y, x + dx * len, y + dy * len, 2.2f, hex(0xd8dce8), 1);
    c.line(x - dy * 3.5f, y + dx * 3.5f, x + dy * 3.5f, y - dx * 3.5f, 1.6f, hex(0xe0b040));
    c.line(x, y, x - dx * 4, y - dy * 4, 1.6f, hex(0x6a3a20));
}

void staff(Canvas& c, float x, float y0, float y1, Rgba gem) {
    partLine(c, x, y0, x, y1, 2.0f, hex(0x8a5a30), 1);
    glowDisc(c, x, y0 - 2, 2.5f, gem, gem, 3);
}

void bow(Canvas& c, float x, float y, float h) {
    for (int k = 0; k <= 10; ++k) {
        float t = k / 10.0f - 0.5f;
        float bx = x - 6.0f * (1 - 4 * t * t), by = y + t * h;
        c.fillRect(int(bx) - 1, int(by), 3, 2, hex(0x3a2010));
        c.fillRect(int(bx), int(by), 2, 2, hex(0xb87838));
    }
    c.line(x, y - h / 2, x, y + h / 2, 1, hex(0xf0ece0));
}

// ---- The six scenes ----

// Peace: the old kings' castle on its hill on a bright day, a river through the fields.
void scenePeace(Ctx& ctx, Canvas& c) {
    Dice d(ctx.seed);
    sky(c, 0x4a8ae0, 0xc8ecff, 70);
    glowDisc(c, 222, 20, 8, hex(0xfff4b0), hex(0xfff0a0));
    cloud(c, 44, 18, 40, hex(0xffffff), hex(0xc8d8f0));
    cloud(c, 150, 11, 30, hex(0xffffff), hex(0xc8d8f0));
    cloud(c, 250, 34, 26, hex(0xf4f8ff), hex(0xc0d0ea));
    mountains(c, d, 64, 14, 28, hex(0x7a94c8), true);
    ridge(c, 66, 3, 0.05f, 1.0f, hex(0x6aa858), hex(0x8acc70));
    // The castle's hill.
    c.fillEllipse(130, 86, 74, 22, hex(0x5a9a48));
    c.fillEllipse(130, 84, 70, 20, hex(0x64a852));
    castle(c, 130, 72, hex(0xd8d0c0), hex(0x3a64c0), hex(0xe8b830), true);
    // Road from the gate down to the bottom.
    for (int y = 72; y < c.h; ++y) {
        float t = (y - 72) / 38.0f, x = 130 - 40 * t * t + 6 * std::sin(t * 3);
        c.fillRect(int(x - 2 - t * 4), y, int(4 + t * 8), 1, hex(0xd8b878));
    }
    // Near fields and a river winding across them.
    ridge(c, 96, 3, 0.04f, 2.5f, hex(0x4a8a3a), hex(0x6aac50));
    for (int x = 0; x < c.w; ++x) {
        float y = 100 + 5 * std::sin(x * 0.03f + 0.6f);
        c.fillRect(x, int(y), 1, 4, hex(0x4a90d8));
        if ((x * 7) % 23 == 0) c.fillRect(x, int(y) + 1, 3, 1, hex(0xd8f0ff));
    }
    for (auto [x, s] : {std::pair{18.0f, 18.0f}, {40.0f, 14.0f}, {222.0f, 16.0f}, {244.0f, 20.0f}})
        roundTree(c, x, 96, s, hex(0x3a8a34));
    for (float x : {60.0f, 70.0f, 194.0f}) pine(c, x, 88, 16, hex(0x2e6a30));
    // Sheep in the fields.
    for (auto [x, y] : {std::pair{88, 92}, {96, 94}, {176, 91}}) {
        c.fillEllipse(float(x), float(y), 3.5f, 2.2f, hex(0xf8f8f0));
        c.fillRect(x + 3, y - 1, 2, 2, hex(0x302830));
    }
}

// The Dark Lord rises behind black peaks; monsters pour out of a glowing dungeon mouth.
void sceneDarkLord(Ctx& ctx, Canvas& c) {
    Dice d(ctx.seed);
    sky(c, 0x12040c, 0x8a2010, 80, 10);
    stars(c, d, 30, 40, hex(0xffc0a0));
    // The lord: horned head, burning eyes, shoulders and a cape that fills the sky.
    Rgba lord = hex(0x1c0a22), rim = hex(0xe04830);
    const float cx = 130;
    for (int k = 6; k >= 1; --k)
        c.fillEllipse(cx, 44, 64.0f + k * 6, 40.0f + k * 4, withAlpha(hex(0xa02060), uint8_t(10 + 4 * (6 - k))));
    c.fillPoly({{cx - 78, 80}, {cx - 40, 38}, {cx + 40, 38}, {cx + 78, 80}}, lord);
    c.fillEllipse(cx, 40, 40, 12, lord);
    c.fillEllipse(cx, 24, 13, 15, lord);
    // Horns curling up and out.
    c.fillPoly({{cx - 10, 16}, {cx - 24, 2}, {cx - 20, 12}, {cx - 6, 22}}, lord);
    c.fillPoly({{cx + 10, 16}, {cx + 24, 2}, {cx + 20, 12}, {cx + 6, 22}}, lord);
    // Red rim light along the outline.
    Canvas mask(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.get(x, y) == lord) mask.set(x, y, hex(0xffffff));
    for (int y = 1; y < c.h; ++y)
        for (int x = 1; x < c.w - 1; ++x)
            if (mask.alpha(x, y) && (!mask.alpha(x, y - 1) || !mask.alpha(x - 1, y) || !mask.alpha(x + 1, y)))
                c.set(x, y, rim);
    for (float ex : {cx - 5, cx + 5}) {
        c.fillCircle(ex, 25, 4, hex(0xff4020, 90));
        c.fillRect(int(ex) - 2, 24, 4, 2, hex(0xfff060));
    }
    c.fillPoly({{cx - 6, 32}, {cx + 6, 32}, {cx, 35}}, hex(0x601018));
    // Lightning from the storm to a peak.
    float lx = 212, ly = 0;
    for (int k = 0; k < 6; ++k) {
        float nx = lx + d.range(-6, 6), ny = ly + 10;
        c.line(lx, ly, nx, ny, 1.5f, hex(0xfff4ff));
        lx = nx, ly = ny;
    }
    mountains(c, d, 78, 10, 26, hex(0x0e0610), false);
    // Cracked ground lit by the fire below.
    c.vgradient(0, 78, c.w, 32, hex(0x2a1016), hex(0x180a0e), 4);
    for (int k = 0; k < 9; ++k) {
        float x = float(d.range(0, c.w)), y = float(d.range(82, 106));
        for (int s = 0; s < 3; ++s) {
            float nx = x + d.range(-10, 10), ny = y + d.range(-2, 3);
            c.line(x, y, nx, ny, 1, hex(0xf06020));
            x = nx, y = ny;
        }
    }
    // The dungeon mouth with fire inside.
    for (int k = 4; k >= 1; --k)
        c.fillEllipse(cx, 98, 20.0f + k * 5, 10.0f + k * 2, withAlpha(hex(0xf06020), uint8_t(16 + 8 * (4 - k))));
    c.fillRound(int(cx - 16), 84, 32, 26, 12, hex(0x4a4048));
    c.fillRound(int(cx - 12), 88, 24, 22, 10, hex(0x140608));
    c.fillRect(int(cx - 11), 100, 22, 10, hex(0xa03010));
    c.fillRect(int(cx - 9), 104, 18, 6, hex(0xf08020));
    // Monsters coming out: bats above, a skeleton and a slime at the mouth, a goblin beside.
    monster(ctx, c, "bat purple", 100, 70, 22);
    monster(ctx, c, "bat purple", 166, 62, 20);
    monster(ctx, c, "skeleton grey", 104, 108, 26);
    monster(ctx, c, "slime green", 158, 108, 22);
    monster(ctx, c, "goblin lime small weapon=club", 184, 108, 24);
    monster(ctx, c, "eye purple", 74, 98, 20);
}

// Refugees on the road to the last free town, walled on its hill at dusk.
void sceneTown(Ctx& ctx, Canvas& c) {
    Dice d(ctx.seed);
    sky(c, 0x2a2858, 0xf0a060, 72, 10);
    glowDisc(c, 34, 58, 11, hex(0xffc870), hex(0xf89850));
    stars(c, d, 14, 24, hex(0xf0e8ff));
    cloud(c, 84, 22, 36, hex(0xf0a088), hex(0xb86078));
    ridge(c, 62, 5, 0.035f, 0.3f, hex(0x5a4070), hex(0x7a5a88));
    // The town's hill with a dungeon mouth under it.
    c.fillEllipse(184, 90, 84, 30, hex(0x4a5a38));
    c.fillEllipse(184, 88, 80, 28, hex(0x56683e));
    for (int k = 3; k >= 1; --k)
        c.fillEllipse(214, 98, 8.0f + k * 3, 6.0f + k * 2, withAlpha(hex(0xd04020), uint8_t(40 + 16 * (3 - k))));
    c.fillRound(204, 90, 20, 17, 8, hex(0x6a6070));
    c.fillRound(207, 93, 14, 14, 6, hex(0x140a0c));
    c.fillRect(208, 102, 12, 4, hex(0x8a2810));
    // Houses above the wall, a bell tower in the middle.
    const Rgba walls[] = {hex(0xd8c8a8), hex(0xc8b090), hex(0xe0d0b8)};
    const Rgba roofs[] = {hex(0xa84030), hex(0x7a4a30), hex(0x4a5a90)};
    int hx = 128;
    for (int k = 0; k < 7; ++k) {
        int w = d.range(12, 16), h = d.range(9, 14);
        house(c, hx, 70, w, h, walls[k % 3], roofs[(k + 1) % 3], true);
        hx += w + d.range(2, 4);
    }
    crenelWall(c, 178, 38, 10, 70, hex(0xb8a890));
    c.fillPoly({{176, 38}, {183, 26}, {190, 38}}, hex(0x8a3a2a));
    c.fillRect(182, 43, 2, 4, hex(0xffd060));
    // Chimney smoke.
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 4; ++s)
            c.fillCircle(142.0f + k * 38 + s * 2, 50.0f - s * 5, 1.5f + s * 0.6f, hex(0xd0c0c8, uint8_t(150 - s * 30)));
    crenelWall(c, 122, 68, 126, 80, hex(0x9a8a78));
    // The gatehouse over the road, its doors open on the lit street, torches either side.
    crenelWall(c, 146, 62, 22, 80, hex(0xa89884));
    c.fillRound(150, 67, 14, 14, 6, hex(0x3a2a20));
    c.fillRound(151, 68, 12, 13, 5, hex(0xffc860));
    c.fillRect(153, 74, 8, 7, hex(0xf0a040));
    c.fillRect(149, 70, 2, 10, hex(0x7a4a28));
    c.fillRect(163, 70, 2, 10, hex(0x7a4a28));
    for (int tx : {143, 170}) {
        c.fillCircle(float(tx), 69, 5, hex(0xffa040, 60));
        c.fillRect(tx, 69, 1, 5, hex(0x4a3020));
        c.fillRect(tx - 1, 67, 3, 2, hex(0xffd060));
    }
    // The road from the bottom left up to the gate.
    ridge(c, 96, 2, 0.05f, 1.0f, hex(0x3e4a2c), hex(0x5a6a3a));
    for (int y = 80; y < c.h; ++y) {
        float t = (y - 80) / 30.0f;
        float x = 157 - 110 * t + 14 * std::sin(t * 3.14f);
        int x0 = int(x - 4 - t * 10), w = int(8 + t * 20);
        c.fillRect(x0, y, w, 1, hex(0xb89868));
        c.set(x0, y, hex(0x7a6040)), c.set(x0 + w - 1, y, hex(0x7a6040));
    }
    // People with their bundles, walking toward the gate; a cart among them.
    person(ctx, c, "courier", 128, 92, 22);
    person(ctx, c, "merchant", 108, 98, 24);
    c.fillRect(78, 94, 16, 8, hex(0x8a5a30));
    c.fillRect(78, 94, 16, 2, hex(0xa87a48));
    c.fillEllipse(86, 90, 9, 5, hex(0xc8b890));
    for (float wx : {81.0f, 92.0f}) {
        c.fillCircle(wx, 103, 3, hex(0x3a2418));
        c.fillCircle(wx, 103, 1, hex(0xa88860));
    }
    person(ctx, c, "elder", 66, 106, 26);
    person(ctx, c, "innkeeper", 40, 110, 28);
    for (auto [x, s] : {std::pair{12.0f, 16.0f}, {248.0f, 14.0f}}) roundTree(c, x, 96, s, hex(0x3a5a2c));
}

// Three heroes on a ridge at sunrise: a warrior, a mage and an archer under a banner.
void sceneHeroes(Ctx& ctx, Canvas& c) {
    sky(c, 0x3a68c0, 0xf8d890, 78, 10);
    // Sun rays behind the party.
    for (int k = 0; k < 12; ++k) {
        float a0 = k * 0.2618f * 2, a1 = a0 + 0.2618f;
        c.fillPoly({{130, 80},
                    {130 + std::cos(a0) * 200, 80 - std::sin(a0) * 200},
                    {130 + std::cos(a1) * 200, 80 - std::sin(a1) * 200}},
                   hex(0xfff4c0, 40));
    }
    glowDisc(c, 130, 74, 14, hex(0xfff0b0), hex(0xffe090));
    Dice d(ctx.seed);
    cloud(c, 40, 22, 36, hex(0xfff4e0), hex(0xe0b8a0));
    cloud(c, 226, 16, 30, hex(0xfff4e0), hex(0xe0b8a0));
    ridge(c, 74, 4, 0.04f, 0.8f, hex(0x7a88b8), hex(0x98a8d0));
    // The town's castle far off on the left, in the haze.
    const Rgba haze = hex(0x8a94c0);
    c.fillRect(20, 62, 26, 12, haze);
    for (int tx : {18, 30, 44}) {
        c.fillRect(tx, 56, 5, 18, haze);
        c.fillPoly({{float(tx - 1), 56}, {tx + 2.5f, 50}, {float(tx + 6), 56}}, hex(0x7a84b4));
    }
    for (int cx = 20; cx < 46; cx += 3) c.fillRect(cx, 60, 2, 2, haze);
    ridge(c, 86, 4, 0.03f, 2.2f, hex(0x4a8a3a), hex(0x7ac058));
    // Grass and flowers in front.
    for (int k = 0; k < 70; ++k) {
        int x = d.range(0, c.w - 1), y = d.range(90, c.h - 2);
        c.set(x, y, hex(0x68b048)), c.set(x, y - 1, hex(0x88cc60));
        if (d.chance(15)) c.fillRect(x, y - 2, 2, 2, d.chance(50) ? hex(0xf8e060) : hex(0xf08098));
    }
    // The banner on its pole.
    c.fillRect(226, 36, 2, 66, hex(0x6a4028));
    c.fillCircle(227, 35, 2, hex(0xe8c040));
    c.fillPoly({{228, 38}, {252, 40}, {248, 49}, {252, 58}, {228, 56}}, hex(0xc03030));
    c.fillPoly({{228, 38}, {252, 40}, {250, 43}, {228, 41}}, hex(0xe05050));
    c.fillCircle(238, 48, 4, hex(0xf0c840));
    c.fillCircle(238, 48, 2, hex(0xc03030));
    // The three, with their arms.
    const int base = 106, s = 54;
    person(ctx, c, "warrior", 78, base, s);
    sword(c, 63, 88, 24, -25);
    person(ctx, c, "mage", 130, base, s);
    staff(c, 146, 60, 104, hex(0x60c0ff));
    person(ctx, c, "archer", 182, base, s);
    bow(c, 170, 86, 32);
}

// Down the dungeon floor by floor: a cut through the ground, a chamber and its keeper on
// every level, the party on the first stairs.
void sceneDescent(Ctx& ctx, Canvas& c) {
    Dice d(ctx.seed);
    // Above: the evening sky and the grass the dungeon lies under.
    sky(c, 0x384880, 0x90a0c8, 17, 4);
    c.fillRect(0, 16, c.w, 4, hex(0x4a8a3a));
    c.fillRect(0, 16, c.w, 1, hex(0x7ac058));
    house(c, 196, 16, 12, 8, hex(0xd8c8a8), hex(0xa84030), true);
    house(c, 214, 16, 11, 7, hex(0xc8b090), hex(0x4a5a90), true);
    roundTree(c, 236, 16, 10, hex(0x3a8a34));
    // Rock all the way down, darker with depth.
    c.vgradient(0, 20, c.w, c.h - 20, hex(0x6a5440), hex(0x2a1e1c), 6);
    for (int k = 0; k < 160; ++k) {
        int x = d.range(0, c.w - 1), y = d.range(21, c.h - 1);
        c.fillRect(x, y, d.range(2, 4), 1, hex(0x000000, 50));
        c.blend(x, y - 1, hex(0xffffff, 24));
    }
    // Three chambers, one under the other, each reached by stairs from the one above.
    struct Room {
        int x, y, w, h;
        const char* keeper;
        uint32_t light;
    };
    const Room rooms[] = {{30, 26, 200, 22, "slime green", 0xf0b050},
                          {30, 56, 200, 22, "skeleton grey weapon=club", 0xe09050},
                          {30, 84, 200, 22, "dragon red boss", 0xf05030}};
    for (int i = 0; i < 3; ++i) {
        const Room& r = rooms[i];
        c.fillRect(r.x, r.y, r.w, r.h, hex(0x1a1418));
        // Back wall of bricks, lit by the torches.
        for (int y = r.y; y < r.y + r.h - 4; y += 4)
            for (int x = r.x + ((y / 4) % 2) * 4; x < r.x + r.w; x += 8) c.fillRect(x, y, 7, 3, hex(0x3a3038));
        for (int tx : {r.x + 40, r.x + r.w - 40}) {
            for (int k = 4; k >= 1; --k)
                c.fillCircle(float(tx), float(r.y + 7), 3.0f + k * 4,
                             withAlpha(hex(r.light), uint8_t(18 + 8 * (4 - k))));
            c.fillRect(tx, r.y + 7, 1, 4, hex(0x5a3a22));
            c.fillRect(tx - 1, r.y + 4, 3, 3, hex(0xffd860));
        }
        c.fillRect(r.x, r.y + r.h - 3, r.w, 3, hex(0x5a5058));
        c.fillRect(r.x, r.y + r.h - 3, r.w, 1, hex(0x8a8090));
        c.strokeRect(r.x - 1, r.y - 1, r.w + 2, r.h + 2, hex(0x140c10));
        monster(ctx, c, r.keeper, i == 1 ? r.x + r.w / 2 - 10 : r.x + r.w / 2 + 10, r.y + r.h - 2, i == 2 ? 23 : 20);
        // A chest on the middle floor.
        if (i == 1) {
            c.fillRect(r.x + 150, r.y + r.h - 10, 12, 7, hex(0x9a5a28));
            c.fillRect(r.x + 150, r.y + r.h - 10, 12, 2, hex(0xc07a38));
            c.fillRect(r.x + 155, r.y + r.h - 8, 2, 2, hex(0xf8d860));
            c.set(r.x + 164, r.y + r.h - 12, hex(0xffffff));
        }
    }
    // Stairs: from the grass to the first chamber at the left, then alternating sides.
    auto stairs = [&](int x0, int y0, int y1, int dir) {
        for (int y = y0, k = 0; y < y1; y += 3, ++k) {
            int x = x0 + dir * k * 3;
            c.fillRect(dir > 0 ? x : x - 8, y, 8, 3, hex(0x7a7078));
            c.fillRect(dir > 0 ? x : x - 8, y, 8, 1, hex(0xa8a0a8));
        }
    };
    stairs(8, 17, 45, 1);
    stairs(236, 45, 75, -1);
    stairs(24, 75, 103, 1);
    // The party on its way down, the leader carrying a torch.
    person(ctx, c, "archer", 12, 26, 16);
    person(ctx, c, "mage", 20, 35, 16);
    person(ctx, c, "warrior", 30, 46, 18);
    c.fillCircle(37, 33, 5, hex(0xffc060, 60));
    c.fillRect(36, 33, 1, 5, hex(0x5a3a22));
    c.fillRect(35, 31, 3, 2, hex(0xffd860));
    // Eyes in the dark beside the lowest chamber.
    for (auto [x, y] : {std::pair{244, 96}, {250, 102}}) {
        c.fillRect(x, y, 2, 1, hex(0xff4030));
        c.fillRect(x + 4, y, 2, 1, hex(0xff4030));
    }
}

// The road into the dawn: a sword in the stone at the wayside, a signpost, the far dungeon.
void sceneDawn(Ctx& ctx, Canvas& c) {
    Dice d(ctx.seed);
    sky(c, 0x283c70, 0xf8c070, 70, 10);
    stars(c, d, 12, 20, hex(0xe8e8ff));
    for (int k = 0; k < 14; ++k) {
        float a0 = 3.14159f * k / 14, a1 = a0 + 3.14159f / 28;
        c.fillPoly({{130, 66},
                    {130 + std::cos(a0) * 220, 66 - std::sin(a0) * 220},
                    {130 + std::cos(a1) * 220, 66 - std::sin(a1) * 220}},
                   hex(0xffe8b0, 36));
    }
    glowDisc(c, 130, 66, 16, hex(0xfff0b8), hex(0xffd080), 5);
    cloud(c, 56, 30, 40, hex(0xf8c0a0), hex(0xb87890));
    cloud(c, 212, 24, 34, hex(0xf8c0a0), hex(0xb87890));
    mountains(c, d, 68, 8, 22, hex(0x584a78), false);
    // The dungeon's tower on the far left peak.
    c.fillRect(34, 40, 8, 28, hex(0x2a2038));
    for (int k = 0; k < 3; ++k) c.fillRect(33 + k * 4, 37, 2, 3, hex(0x2a2038));
    c.fillRect(37, 46, 2, 3, hex(0xff5040));
    ridge(c, 72, 3, 0.05f, 0.4f, hex(0x4a6a3c), hex(0x7a9a50));
    // The road narrowing toward the sun.
    for (int y = 70; y < c.h; ++y) {
        float t = (y - 70) / 40.0f;
        float x = 130 + 22 * std::sin(t * 4.0f) * (1 - t) + 10 * t;
        float hw = 1.5f + t * 26;
        c.fillRect(int(x - hw), y, int(hw * 2), 1, mix(hex(0xe8c890), hex(0xc8a070), t));
        c.set(int(x - hw), y, hex(0x8a6a48)), c.set(int(x + hw), y, hex(0x8a6a48));
    }
    ridge(c, 100, 2, 0.06f, 1.0f, hex(0x3a5a30), hex(0x5a8a40), c.h);
    for (int x = 0; x < c.w; x += 2) {
        if (x > 104 && x < 170) continue;
        int y = 100 + d.range(-2, 6);
        c.set(x, y, hex(0x6aa048));
    }
    // Signpost at the right of the road.
    c.fillRect(206, 72, 3, 34, hex(0x6a4028));
    c.fillPoly({{196, 74}, {224, 74}, {230, 79}, {224, 84}, {196, 84}}, hex(0xa87848));
    c.fillRect(198, 78, 22, 1, hex(0x5a3a20));
    c.fillPoly({{220, 88}, {192, 88}, {186, 93}, {192, 98}, {220, 98}}, hex(0x9a6a40));
    c.fillRect(194, 92, 22, 1, hex(0x5a3a20));
    // The sword in the stone, catching the light.
    partEllipse(c, 62, 100, 16, 7, hex(0x8a8a98), 1);
    partRound(c, 52, 90, 20, 10, 4, hex(0x9a9aa8), 1);
    partLine(c, 62, 92, 62, 64, 3.0f, hex(0xd8dce8), 1);
    c.fillRect(54, 68, 17, 3, hex(0xe0b040));
    c.fillRect(54, 68, 17, 1, hex(0xfff0a0));
    c.fillRect(61, 58, 3, 10, hex(0x6a3a20));
    c.fillCircle(62.5f, 57, 2.5f, hex(0xe0b040));
    for (auto [x, y, r] : {std::tuple{68, 60, 3}, {57, 78, 2}}) {
        c.fillRect(x, y - r, 1, 2 * r + 1, hex(0xffffff));
        c.fillRect(x - r, y, 2 * r + 1, 1, hex(0xffffff));
    }
    for (auto [x, s] : {std::pair{16.0f, 22.0f}, {244.0f, 20.0f}}) roundTree(c, x, 104, s, hex(0x2e5a2a));
}

} // namespace

void drawStoryPage(Ctx& ctx, Canvas& c) {
    const std::string& s = ctx.m.subject;
    if (s == "castle") scenePeace(ctx, c);
    else if (s == "darklord" || s == "battle") sceneDarkLord(ctx, c);
    else if (s == "village") sceneTown(ctx, c);
    else if (s == "heroes") sceneHeroes(ctx, c);
    else if (s == "dungeon") sceneDescent(ctx, c);
    else sceneDawn(ctx, c);
    // Gold frame.
    c.strokeRect(0, 0, c.w, c.h, hex(0x140c10), 1);
    c.strokeRect(1, 1, c.w - 2, c.h - 2, hex(0xc8963c), 2);
    c.strokeRect(1, 1, c.w - 2, 1, hex(0xf0c870), 1);
    c.strokeRect(3, 3, c.w - 6, c.h - 6, hex(0x140c10), 1);
    std::string t = ctx.text();
    if (!t.empty()) {
        int th = c.h / 3;
        c.fillRect(4, c.h - th - 4, c.w - 8, th, hex(0x100a14, 190));
        TextStyle st;
        st.wrap = true;
        st.bold = false;
        st.maxPx = 14;
        st.minPx = 6;
        ctx.fonts.draw(c, 6, c.h - th - 4, c.w - 12, th, t, ctx.lang, st);
    }
}

} // namespace ag
