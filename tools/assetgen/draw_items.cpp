// Items, equipment, runes, stones, skills, status badges and effects.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/draw.h"

namespace ag {

namespace {

// Draws item, equipment, rune, skill, status and effect pictures from an entry's kind and its
// motif. drawItem works out the frame and the accent colour, then branches on kind and, within a
// kind, on the subject word. The small painters work in a 32-unit design grid that a Frame maps to
// pixels, so one set of coordinates serves every canvas size. Random-looking details come from the
// entry's seed or a hash of the subject word. Parts are laid from back to front, and shapes with
// holes or merged outlines are built as a mask before being shaded.
constexpr float kPi = 3.14159265f;

// Points given in the 32-unit design grid, rotated about (16,16) by `deg`, mapped to the canvas.
std::vector<Pt> rot(const Frame& f, std::initializer_list<Pt> pts, float deg, float cx = 16, float cy = 16) {
    // With y growing downwards a positive angle turns clockwise on screen: the sword tip (16, 2)
    // turned by 45 degrees lands near (25.9, 6.1), at the upper right.
    float a = deg * kPi / 180, cs = std::cos(a), sn = std::sin(a);
    std::vector<Pt> v;
    for (auto& p : pts) {
        float x = p.x - cx, y = p.y - cy;
        v.push_back(f.p(cx + x * cs - y * sn, cy + x * sn + y * cs));
    }
    return v;
}

// Sends a single point through rot, so that round parts and lines stay attached to polygons turned
// by the same angle.
Pt rp(const Frame& f, float x, float y, float deg, float cx = 16, float cy = 16) {
    return rot(f, {{x, y}}, deg, cx, cy)[0];
}

// Materials shared by many painters below; changing one recolours every item that uses it.
const Rgba kSteel = hex(0xc8d0dc), kGold = hex(0xf0c040), kWood = hex(0x9c6438), kLeather = hex(0x8a5030);
const Rgba kIron = hex(0x8c94a4), kCream = hex(0xf0e0b8);

// A highlight one design unit square, at least one pixel. Call it after the part it lies on, or
// that part will cover it.
void shine(Canvas& c, const Frame& f, float x, float y) {
    Pt p = f.p(x, y);
    int s = std::max(1, int(f.s));
    c.fillRect(int(p.x), int(p.y), s, s, hex(0xffffff, 230));
}

// ---- consumables ----

void potion(Canvas& c, const Frame& f, Rgba liquid, bool tall) {
    if (tall) {
        partPoly(c,
                 {f.p(13, 9), f.p(19, 9), f.p(19, 14), f.p(26, 27), f.p(24, 29), f.p(8, 29), f.p(6, 27), f.p(13, 14)},
                 hex(0xb8d8e8));
        partPoly(c, {f.p(11.5f, 19), f.p(20.5f, 19), f.p(25, 27), f.p(23.5f, 28), f.p(8.5f, 28), f.p(7, 27)}, liquid);
    } else {
        partRound(c, int(f.x(13)), int(f.y(7)), int(f.d(6)), int(f.d(8)), 1, hex(0xb8d8e8));
        partEllipse(c, f.x(16), f.y(20), f.d(9.5f), f.d(9.5f), hex(0xb8d8e8));
        partEllipse(c, f.x(16), f.y(21), f.d(8), f.d(7.5f), liquid);
        // A lighter line that marks the surface of the liquid; only the round bottle has one.
        c.fillRect(int(f.x(9)), int(f.y(16)), int(f.d(14)), std::max(1, int(f.d(1))), lighter(liquid, 0.4f));
    }
    partRound(c, int(f.x(12)), int(f.y(3)), int(f.d(8)), int(f.d(5)), 1, hex(0x9c6438));
    // Both bottles have their shine at the same x; only its height differs.
    shine(c, f, 11, tall ? 22 : 17);
    shine(c, f, 12, tall ? 24 : 19);
    c.fillCircle(f.x(18), f.y(24), std::max(1.0f, f.d(1.2f)), lighter(liquid, 0.5f));
}

// The two rolls are painted after the sheet, so they hide its cut ends, and the seal goes over the
// lower roll.
void scroll(Canvas& c, const Frame& f) {
    partRound(c, int(f.x(8)), int(f.y(7)), int(f.d(16)), int(f.d(19)), 1, kCream);
    // The last of the four text lines is 7 units long instead of 12, like the end of a paragraph.
    for (int k = 0; k < 4; ++k)
        c.fillRect(int(f.x(10)), int(f.y(11 + k * 3.5f)), int(f.d(k == 3 ? 7 : 12)), std::max(1, int(f.d(0.8f))),
                   hex(0x8a7050));
    partRound(c, int(f.x(6)), int(f.y(4)), int(f.d(20)), int(f.d(5)), int(f.d(2)), hex(0xd8c090));
    partRound(c, int(f.x(6)), int(f.y(24)), int(f.d(20)), int(f.d(5)), int(f.d(2)), hex(0xd8c090));
    partEllipse(c, f.x(20), f.y(22), f.d(3), f.d(3), hex(0xc83030));
}

void key(Canvas& c, const Frame& f, Rgba col) {
    partLine(c, f.x(13), f.y(13), f.x(26), f.y(26), f.d(3.5f), col);
    partLine(c, f.x(22), f.y(22), f.x(18.5f), f.y(25.5f), f.d(3), col);
    partLine(c, f.x(25), f.y(25), f.x(22), f.y(28), f.d(3), col);
    // The grip is a mask with its hole cut out before shading, so paintShape can treat the inner
    // edge as an edge too, and nothing on c is erased. Radii of 7 and 3 leave a band 4 units
    // thick.
    Canvas m(c.w, c.h);
    m.fillCircle(f.x(10), f.y(10), f.d(7), hex(0xffffff));
    for (int j = 0; j < c.h; ++j)
        for (int i = 0; i < c.w; ++i)
            if (std::hypot(i + 0.5f - f.x(10), j + 0.5f - f.y(10)) < f.d(3)) m.set(i, j, Rgba{});
    c.paintShape(m, rampOf(col), std::max(1, int(f.d(1.5f))));
}

void coins(Canvas& c, const Frame& f) {
    // The coins are laid from the bottom up, 3 units apart, so each one overlaps the one below.
    // The large coin comes last and stands in front of both stacks.
    for (int k = 0; k < 4; ++k) partEllipse(c, f.x(10), f.y(27 - k * 3), f.d(7), f.d(3), kGold, 1);
    for (int k = 0; k < 2; ++k) partEllipse(c, f.x(22), f.y(27 - k * 3), f.d(7), f.d(3), kGold, 1);
    partEllipse(c, f.x(17), f.y(12), f.d(9), f.d(9), kGold);
    partEllipse(c, f.x(17), f.y(12), f.d(5.5f), f.d(5.5f), hex(0xd89c20), 1);
    c.fillRect(int(f.x(16)), int(f.y(8)), std::max(2, int(f.d(2))), int(f.d(8)), hex(0xfff0a0));
}

void bread(Canvas& c, const Frame& f) {
    partEllipse(c, f.x(16), f.y(19), f.d(13), f.d(8), hex(0xc8843c));
    for (int k = 0; k < 3; ++k)
        c.line(f.x(9 + k * 6), f.y(14), f.x(12 + k * 6), f.y(20), std::max(1.0f, f.d(1.2f)), hex(0xf0c880));
}

// A wicker basket with a handle, an apple and a loaf: never mistaken for the bread alone.
void basket(Canvas& c, const Frame& f) {
    // Handle and food come first; the basket's front, painted over them, hides their lower parts
    // so that they seem to lie inside.
    c.ring(f.x(16), f.y(15), f.d(10), std::max(1.0f, f.d(2)), hex(0x8a5a28));
    partEllipse(c, f.x(12), f.y(16), f.d(6), f.d(5), hex(0xd83838));
    partEllipse(c, f.x(21), f.y(16), f.d(6), f.d(4), hex(0xe0a050), 1);
    partPoly(c, {f.p(3, 17), f.p(29, 17), f.p(25, 30), f.p(7, 30)}, hex(0xb07838));
    // The weave lines are shortened by one unit at both ends per row, which follows the sloping
    // sides.
    for (int k = 0; k < 3; ++k)
        c.line(f.x(5 + k), f.y(21 + k * 3), f.x(27 - k), f.y(21 + k * 3), std::max(1.0f, f.d(1)), hex(0x7a4a20));
    for (int k = 0; k < 4; ++k) c.line(f.x(10 + k * 4), f.y(18), f.x(10.5f + k * 3.7f), f.y(29), 1, hex(0x7a4a20));
}

// The bone is painted first, so the meat covers its upper end.
void meat(Canvas& c, const Frame& f) {
    partLine(c, f.x(18), f.y(18), f.x(27), f.y(27), f.d(3.5f), hex(0xf0e8d8));
    partEllipse(c, f.x(27), f.y(25.5f), f.d(2.5f), f.d(2.5f), hex(0xf0e8d8), 1);
    partEllipse(c, f.x(25.5f), f.y(27.5f), f.d(2.5f), f.d(2.5f), hex(0xf0e8d8), 1);
    partEllipse(c, f.x(13), f.y(13), f.d(10), f.d(9), hex(0xb84c30));
    partEllipse(c, f.x(11), f.y(11), f.d(5), f.d(4), hex(0xd87050), 1);
}

void apple(Canvas& c, const Frame& f, Rgba col) {
    partEllipse(c, f.x(16), f.y(19), f.d(10), f.d(9.5f), col);
    partLine(c, f.x(16), f.y(11), f.x(17), f.y(5), f.d(1.8f), hex(0x6a4020), 1);
    partEllipse(c, f.x(21), f.y(7), f.d(4), f.d(2), hex(0x58b848), 1);
    shine(c, f, 11, 15);
}

void cheese(Canvas& c, const Frame& f) {
    partPoly(c, {f.p(4, 24), f.p(28, 24), f.p(28, 14), f.p(10, 8)}, hex(0xf0c848));
    for (auto [x, y, r] : {std::tuple{12.f, 18.f, 2.f}, {20.f, 20.f, 1.6f}, {23.f, 16.f, 1.2f}})
        c.fillCircle(f.x(x), f.y(y), f.d(r), hex(0xc89828));
}

// The fish faces left: the tail is at the right and the body is painted over its narrow end.
void fish(Canvas& c, const Frame& f) {
    partPoly(c, {f.p(22, 16), f.p(29, 9), f.p(29, 23)}, hex(0x5898c8));
    partEllipse(c, f.x(14), f.y(16), f.d(11), f.d(6.5f), hex(0x78b8e0));
    c.fillCircle(f.x(8), f.y(14.5f), std::max(1.0f, f.d(1.3f)), hex(0x101018));
}

void bomb(Canvas& c, const Frame& f) {
    partEllipse(c, f.x(15), f.y(19), f.d(10), f.d(10), hex(0x3a3848));
    partRound(c, int(f.x(17)), int(f.y(6)), int(f.d(5)), int(f.d(4)), 1, hex(0x6a6878));
    c.line(f.x(21), f.y(7), f.x(25), f.y(3), std::max(1.0f, f.d(1)), hex(0xc8a070));
    c.fillCircle(f.x(26), f.y(2.5f), f.d(2), hex(0xffd040));
    shine(c, f, 10, 14);
}

// The ramp shades are used for the facets: r[3] for the line across the widest part, r[1] for the
// two edges that run to the bottom tip at (16, 28).
void gem(Canvas& c, const Frame& f, Rgba col) {
    partPoly(c, {f.p(9, 10), f.p(23, 10), f.p(28, 15), f.p(16, 28), f.p(4, 15)}, col);
    Ramp r = rampOf(col);
    c.line(f.x(4), f.y(15), f.x(28), f.y(15), std::max(1.0f, f.d(0.8f)), r[3]);
    c.line(f.x(12), f.y(15), f.x(16), f.y(28), std::max(1.0f, f.d(0.8f)), r[1]);
    c.line(f.x(20), f.y(15), f.x(16), f.y(28), std::max(1.0f, f.d(0.8f)), r[1]);
    shine(c, f, 11, 12);
}

void chest(Canvas& c, const Frame& f, bool open) {
    partRound(c, int(f.x(4)), int(f.y(14)), int(f.d(24)), int(f.d(14)), 1, hex(0x9c5c2c));
    // Only the lid differs between the two states. Body, bands and lock are common, and the bands
    // are painted after the lid because they run across it from y = 8.
    if (open) {
        partPoly(c, {f.p(4, 14), f.p(28, 14), f.p(26, 5), f.p(6, 5)}, hex(0x7a4420));
        c.fillRect(int(f.x(6)), int(f.y(13)), int(f.d(20)), int(f.d(3)), hex(0xffe060));
        c.fillCircle(f.x(16), f.y(12), f.d(3), hex(0xffe890, 200));
    } else {
        partRound(c, int(f.x(4)), int(f.y(7)), int(f.d(24)), int(f.d(9)), int(f.d(3)), hex(0xa8642c));
    }
    c.fillRect(int(f.x(4)), int(f.y(15)), int(f.d(24)), std::max(1, int(f.d(1.5f))), kGold);
    c.fillRect(int(f.x(8)), int(f.y(8)), std::max(1, int(f.d(2))), int(f.d(20)), kGold);
    c.fillRect(int(f.x(22)), int(f.y(8)), std::max(1, int(f.d(2))), int(f.d(20)), kGold);
    partRound(c, int(f.x(14)), int(f.y(14)), int(f.d(4)), int(f.d(5)), 1, kGold, 1);
}

void book(Canvas& c, const Frame& f, Rgba col) {
    // The pages are set one unit to the right and down from the cover, so after the cover is
    // painted they still show along its right and lower edges.
    partRound(c, int(f.x(7)), int(f.y(5)), int(f.d(19)), int(f.d(23)), 1, kCream);
    partRound(c, int(f.x(6)), int(f.y(4)), int(f.d(18)), int(f.d(23)), 1, col);
    c.fillRect(int(f.x(8)), int(f.y(4)), std::max(1, int(f.d(1.5f))), int(f.d(23)), darker(col, 0.35f));
    partEllipse(c, f.x(16), f.y(14), f.d(4), f.d(4), kGold, 1);
}

void bag(Canvas& c, const Frame& f) {
    partEllipse(c, f.x(16), f.y(20), f.d(11), f.d(9.5f), hex(0xa87848));
    partPoly(c, {f.p(11, 12), f.p(21, 12), f.p(24, 5), f.p(8, 5)}, hex(0xa87848));
    c.fillRect(int(f.x(10)), int(f.y(11)), int(f.d(12)), std::max(1, int(f.d(2))), hex(0xc83030));
}

void heart(Canvas& c, const Frame& f, Rgba col) {
    // The two lobes and the tip are joined in one mask and shaded in a single step; shading them
    // one by one would leave rims across the middle.
    Canvas m(c.w, c.h);
    m.fillCircle(f.x(10.5f), f.y(12), f.d(6.5f), hex(0xffffff));
    m.fillCircle(f.x(21.5f), f.y(12), f.d(6.5f), hex(0xffffff));
    m.fillPoly({f.p(4.2f, 14), f.p(27.8f, 14), f.p(16, 28)}, hex(0xffffff));
    c.paintShape(m, rampOf(col), std::max(1, int(f.d(2))));
    shine(c, f, 9, 10);
}

void star(Canvas& c, const Frame& f, Rgba col, float r1 = 13, float r2 = 5.5f) {
    std::vector<Pt> v;
    // Ten corners, 36 degrees apart, alternate between r1 and r2. Starting at -90 degrees puts a
    // tip at the top: with r1 = 13 it is at y = 17 - 13 = 4.
    for (int k = 0; k < 10; ++k) {
        float a = -kPi / 2 + k * kPi / 5, rr = k % 2 ? r2 : r1;
        v.push_back(f.p(16 + std::cos(a) * rr, 17 + std::sin(a) * rr));
    }
    partPoly(c, v, col);
}

void medal(Canvas& c, const Frame& f, Rgba col) {
    // The two ribbons cross, and the disc painted over them hides their lower ends.
    partPoly(c, {f.p(8, 2), f.p(14, 2), f.p(19, 14), f.p(13, 14)}, hex(0x4c6cd0));
    partPoly(c, {f.p(24, 2), f.p(18, 2), f.p(13, 14), f.p(19, 14)}, hex(0xd04848));
    partEllipse(c, f.x(16), f.y(21), f.d(8.5f), f.d(8.5f), col);
    std::vector<Pt> v;
    for (int k = 0; k < 10; ++k) {
        float a = -kPi / 2 + k * kPi / 5, rr = k % 2 ? 2.2f : 5.0f;
        v.push_back(f.p(16 + std::cos(a) * rr, 21 + std::sin(a) * rr));
    }
    // The star is filled without a rim of its own, because at this size a rim would take up most
    // of it.
    c.fillPoly(v, lighter(col, 0.5f));
}

void torch(Canvas& c, const Frame& f) {
    partLine(c, f.x(16), f.y(13), f.x(16), f.y(29), f.d(3.5f), kWood);
    partEllipse(c, f.x(16), f.y(9), f.d(5), f.d(7), hex(0xf08020));
    partEllipse(c, f.x(16), f.y(10), f.d(2.5f), f.d(4), hex(0xffe060), 1);
}

void bone(Canvas& c, const Frame& f) {
    Rgba b = hex(0xf0e8d0);
    // The four knobs are in pairs at the ends of the shaft and painted after it, which hides its
    // square ends.
    partLine(c, f.x(9), f.y(23), f.x(23), f.y(9), f.d(4), b);
    for (auto [x, y] : {std::pair{7.f, 22.f}, {10.f, 25.f}, {22.f, 7.f}, {25.f, 10.f}})
        partEllipse(c, f.x(x), f.y(y), f.d(3), f.d(3), b, 1);
}

void feather(Canvas& c, const Frame& f, Rgba col) {
    partPoly(c, rot(f, {{16, 3}, {21, 10}, {20, 22}, {16, 27}, {12, 22}, {11, 10}}, 35), col);
    // The quill uses the same 35 degrees as the vane; the two angles have to be changed together.
    Pt a = rp(f, 16, 3, 35), b = rp(f, 16, 30, 35);
    c.line(a.x, a.y, b.x, b.y, std::max(1.0f, f.d(0.8f)), hex(0xf8f0e0));
}

void mushroom(Canvas& c, const Frame& f, Rgba col) {
    partRound(c, int(f.x(12)), int(f.y(15)), int(f.d(8)), int(f.d(13)), int(f.d(3)), hex(0xf0e0c8));
    Canvas m(c.w, c.h);
    m.fillEllipse(f.x(16), f.y(15), f.d(13), f.d(10), hex(0xffffff));
    m.fillRect(0, int(f.y(15)), c.w, c.h, Rgba{});
    c.paintShape(m, rampOf(col), std::max(1, int(f.d(1.5f))));
    for (auto [x, y] : {std::pair{11.f, 10.f}, {18.f, 8.f}, {22.f, 12.f}})
        c.fillCircle(f.x(x), f.y(y), f.d(1.8f), hex(0xfff8f0));
}

void herb(Canvas& c, const Frame& f, Rgba col) {
    c.line(f.x(16), f.y(29), f.x(16), f.y(8), std::max(1.0f, f.d(1.3f)), darker(col, 0.4f));
    // Three pairs of leaves at y = 10, 16 and 22. The left leaf of a pair sits 2 units lower than
    // the right one, which keeps the plant from looking mirrored.
    for (int k = 0; k < 3; ++k) {
        float y = 10 + k * 6;
        partPoly(c, rot(f, {{16, y}, {24, y - 3}, {27, y + 1}, {18, y + 3}}, 0), col, 1);
        partPoly(c, rot(f, {{16, y + 2}, {8, y - 1}, {5, y + 3}, {14, y + 5}}, 0), col, 1);
    }
}

void mapIcon(Canvas& c, const Frame& f) {
    partPoly(c, {f.p(3, 7), f.p(11, 4), f.p(21, 7), f.p(29, 4), f.p(29, 25), f.p(21, 28), f.p(11, 25), f.p(3, 28)},
             kCream);
    // The folds run between the upper and lower corners at x = 11 and x = 21, so they must move
    // with the outline above.
    c.line(f.x(11), f.y(4), f.x(11), f.y(25), 1, hex(0xa08860));
    c.line(f.x(21), f.y(7), f.x(21), f.y(28), 1, hex(0xa08860));
    c.line(f.x(6), f.y(20), f.x(15), f.y(13), std::max(1.0f, f.d(0.8f)), hex(0x8a6a48));
    float t = std::max(1.5f, f.d(1.4f));
    c.line(f.x(21), f.y(11), f.x(26), f.y(16), t, hex(0xc83030));
    c.line(f.x(26), f.y(11), f.x(21), f.y(16), t, hex(0xc83030));
}

void letter(Canvas& c, const Frame& f) {
    partRound(c, int(f.x(3)), int(f.y(8)), int(f.d(26)), int(f.d(17)), 1, hex(0xf0e8d8));
    // The two flap lines meet at (16, 18), exactly where the seal is placed over their joint.
    c.line(f.x(4), f.y(9), f.x(16), f.y(18), std::max(1.0f, f.d(0.8f)), hex(0xa09078));
    c.line(f.x(28), f.y(9), f.x(16), f.y(18), std::max(1.0f, f.d(0.8f)), hex(0xa09078));
    partEllipse(c, f.x(16), f.y(18), f.d(2.5f), f.d(2.5f), hex(0xc83030), 1);
}

void crate(Canvas& c, const Frame& f, Rgba col) {
    partRound(c, int(f.x(4)), int(f.y(6)), int(f.d(24)), int(f.d(22)), 1, col);
    Ramp r = rampOf(col);
    float t = std::max(1.0f, f.d(1.5f));
    c.strokeRect(int(f.x(6)), int(f.y(8)), int(f.d(20)), int(f.d(18)), r[1], int(t));
    c.line(f.x(7), f.y(9), f.x(25), f.y(25), t, r[1]);
    // A one-pixel line in a second shade on the middle of the broad diagonal gives the plank a lit
    // edge.
    c.line(f.x(7), f.y(9), f.x(25), f.y(25), 1, r[3]);
}

// ---- weapons ----

// Vertical sword in design units, then turned.
void sword(Canvas& c, const Frame& f, float deg, Rgba accent, float len = 1.0f) {
    // len moves only the tip: 1 puts it at y = 2, while 0.55, used for daggers and knives, puts it
    // at 8.3. Guard, grip and pommel stay where they are.
    float tip = 16 - 14 * len;
    partPoly(c, rot(f, {{16, tip}, {18, tip + 3}, {18, 21}, {14, 21}, {14, tip + 3}}, deg), kSteel);
    Pt a = rp(f, 16, tip + 3, deg), b = rp(f, 16, 20, deg);
    c.line(a.x, a.y, b.x, b.y, 1, hex(0xffffff, 200));
    // The guard starts at 20.5 while the blade ends at 21, so painting it after the blade covers
    // the joint.
    partPoly(c, rot(f, {{9, 20.5f}, {23, 20.5f}, {23, 23}, {9, 23}}, deg), kGold, 1);
    partPoly(c, rot(f, {{14.8f, 23}, {17.2f, 23}, {17.2f, 28}, {14.8f, 28}}, deg), kLeather, 1);
    Pt p = rp(f, 16, 29.3f, deg);
    partEllipse(c, p.x, p.y, f.d(2.2f), f.d(2.2f), accent, 1);
}

// Shaft, blade and back spike are turned by the same angle, and the accent rivet goes last, over
// the place where they meet.
void axe(Canvas& c, const Frame& f, float deg, Rgba accent) {
    partPoly(c, rot(f, {{15, 4}, {17.5f, 4}, {17.5f, 30}, {15, 30}}, deg), kWood, 1);
    partPoly(c, rot(f, {{17, 5}, {25, 2}, {29, 9}, {25, 16}, {17, 13}}, deg), kSteel);
    partPoly(c, rot(f, {{15.5f, 6}, {11, 7}, {11, 11}, {15.5f, 12}}, deg), kIron, 1);
    Pt p = rp(f, 16.2f, 9, deg);
    c.fillCircle(p.x, p.y, f.d(1.3f), accent);
}

void mace(Canvas& c, const Frame& f, float deg, Rgba accent) {
    partPoly(c, rot(f, {{15, 10}, {17.5f, 10}, {17.5f, 30}, {15, 30}}, deg), kWood, 1);
    // The studs circle the head at 8.5 units with a radius of 1.6, so their inner side is at 6.9,
    // just outside the head's 6.5. A larger head, which is painted after them, would begin to
    // cover them. At 45 degrees the head's centre is near (21.8, 10.5), which just keeps the studs
    // within the grid.
    for (int k = 0; k < 8; ++k) {
        float a = k * kPi / 4;
        Pt s = rp(f, 16.2f + std::cos(a) * 8.5f, 8 + std::sin(a) * 8.5f, deg);
        partEllipse(c, s.x, s.y, f.d(1.6f), f.d(1.6f), kSteel, 1);
    }
    Pt h = rp(f, 16.2f, 8, deg);
    partEllipse(c, h.x, h.y, f.d(6.5f), f.d(6.5f), kIron);
    c.fillCircle(h.x, h.y, f.d(2), accent);
}

void spear(Canvas& c, const Frame& f, float deg, Rgba accent) {
    partPoly(c, rot(f, {{15.2f, 8}, {16.8f, 8}, {16.8f, 31}, {15.2f, 31}}, deg), kWood, 1);
    partPoly(c, rot(f, {{16, 0.5f}, {19.5f, 6}, {16, 10}, {12.5f, 6}}, deg), kSteel);
    // An accent band laid over the joint between shaft and blade.
    partPoly(c, rot(f, {{13.5f, 9.5f}, {18.5f, 9.5f}, {18.5f, 11.5f}, {13.5f, 11.5f}}, deg), accent, 1);
}

// Takes no angle: the bow stands upright and its arrow points right in every use.
void bow(Canvas& c, const Frame& f, Rgba accent) {
    Canvas m(c.w, c.h);
    // An arc of radius 14 around (6, 16), 75.6 degrees to either side. The 41 discs are about 0.9
    // units apart with a radius of 1.6, so they merge into an unbroken curve.
    for (int k = 0; k <= 40; ++k) {
        float a = -kPi * 0.42f + k * kPi * 0.84f / 40;
        float x = 6 + std::cos(a) * 14, y = 16 + std::sin(a) * 14;
        m.fillCircle(f.x(x), f.y(y), f.d(1.6f), hex(0xffffff));
    }
    c.paintShape(m, rampOf(kWood), 1);
    // The string's ends repeat the arc's centre, radius and 0.42 pi; if the arc changes, these two
    // points have to follow.
    Pt top = f.p(6 + std::cos(-kPi * 0.42f) * 14, 16 + std::sin(-kPi * 0.42f) * 14);
    Pt bot = f.p(6 + std::cos(kPi * 0.42f) * 14, 16 + std::sin(kPi * 0.42f) * 14);
    c.line(top.x, top.y, bot.x, bot.y, 1, hex(0xf0f0f0));
    partLine(c, f.x(4), f.y(16), f.x(27), f.y(16), f.d(1.4f), kCream, 1);
    partPoly(c, {f.p(30, 16), f.p(26, 13.5f), f.p(26, 18.5f)}, kSteel, 1);
    partPoly(c, {f.p(4, 16), f.p(7, 13), f.p(7, 19)}, accent, 1);
    partRound(c, int(f.x(18)), int(f.y(13)), int(f.d(3)), int(f.d(6)), 1, kLeather, 1);
}

void staff(Canvas& c, const Frame& f, float deg, Rgba accent) {
    partPoly(c, rot(f, {{15, 9}, {17.5f, 9}, {17.5f, 31}, {15, 31}}, deg), kWood, 1);
    Pt h = rp(f, 16.2f, 6.5f, deg);
    // The gold fork comes before the orb, which then sits between its prongs.
    partPoly(c, rot(f, {{12, 9}, {20.5f, 9}, {19, 3}, {16.2f, 7}, {13.5f, 3}}, deg), kGold, 1);
    partEllipse(c, h.x, h.y, f.d(4), f.d(4), accent);
    // The highlight is offset in canvas pixels after turning, so the light comes from the upper
    // left at every angle.
    c.fillCircle(h.x - f.d(1.3f), h.y - f.d(1.3f), std::max(1.0f, f.d(1)), hex(0xffffff));
}

void hammer(Canvas& c, const Frame& f, float deg, Rgba accent) {
    partPoly(c, rot(f, {{15, 8}, {17.5f, 8}, {17.5f, 31}, {15, 31}}, deg), kWood, 1);
    partPoly(c, rot(f, {{7, 2}, {25.5f, 2}, {25.5f, 11}, {7, 11}}, deg), kIron);
    partPoly(c, rot(f, {{14, 4}, {18.5f, 4}, {18.5f, 9}, {14, 9}}, deg), accent, 1);
}

void wand(Canvas& c, const Frame& f, float deg, Rgba accent) {
    partPoly(c, rot(f, {{15.2f, 12}, {17.2f, 12}, {17.2f, 30}, {15.2f, 30}}, deg), hex(0x5a3a6a), 1);
    // Only the star's centre is turned. Its corners are added in canvas space, scaled by f.s, so
    // one tip points up whatever the angle of the rod.
    Pt s = rp(f, 16.2f, 8, deg);
    std::vector<Pt> v;
    for (int k = 0; k < 10; ++k) {
        float a = -kPi / 2 + k * kPi / 5, rr = (k % 2 ? 2.5f : 6) * f.s;
        v.push_back({s.x + std::cos(a) * rr, s.y + std::sin(a) * rr});
    }
    partPoly(c, v, accent, 1);
}

void scythe(Canvas& c, const Frame& f, float deg, Rgba accent) {
    partPoly(c, rot(f, {{19, 3}, {21.5f, 3}, {17, 31}, {14.5f, 31}}, deg), kWood, 1);
    partPoly(c, rot(f, {{20, 3}, {4, 6}, {1, 12}, {8, 9}, {20, 8}}, deg), kSteel);
    Pt p = rp(f, 20.5f, 5, deg);
    c.fillCircle(p.x, p.y, f.d(1.3f), accent);
}

// Picks the painter for a weapon word and draws a sword for any word it does not know. Bow, sling,
// shuriken, chakram, crossbow and blowpipe ignore deg and keep one fixed pose.
void weapon(Canvas& c, const Frame& f, const std::string& s, Rgba accent, float deg) {
    if (s == "axe") axe(c, f, deg, accent);
    else if (s == "mace" || s == "club") mace(c, f, deg, accent);
    else if (s == "spear" || s == "lance" || s == "halberd") spear(c, f, deg, accent);
    else if (s == "bow") bow(c, f, accent);
    else if (s == "staff" || s == "rod") staff(c, f, deg, accent);
    else if (s == "hammer") hammer(c, f, deg, accent);
    else if (s == "wand") wand(c, f, deg, accent);
    else if (s == "scythe") scythe(c, f, deg, accent);
    else if (s == "dagger" || s == "knife") sword(c, f, deg, accent, 0.55f);
    else if (s == "boomerang") {
        // The outline is already drawn at a slant, so 45 is taken off: the usual icon angle of 45
        // leaves it unturned, and the held angle of -20 gives -65.
        partPoly(c, rot(f, {{6, 10}, {12, 6}, {26, 18}, {12, 28}, {7, 25}, {17, 18}}, deg - 45), hex(0xb07840));
        Pt p = rp(f, 21, 18, deg - 45);
        c.fillCircle(p.x, p.y, f.d(1.3f), accent);
    } else if (s == "sling") {
        partLine(c, f.x(8), f.y(6), f.x(16), f.y(20), f.d(1.3f), kLeather, 1);
        partLine(c, f.x(24), f.y(6), f.x(16), f.y(20), f.d(1.3f), kLeather, 1);
        partEllipse(c, f.x(16), f.y(22), f.d(4), f.d(3), kLeather, 1);
        partEllipse(c, f.x(16), f.y(21), f.d(2.2f), f.d(2.2f), hex(0x8a8698), 1);
    } else if (s == "shuriken" || s == "chakram") {
        std::vector<Pt> v;
        for (int k = 0; k < 8; ++k) {
            // The same eight corners serve both: 13 and 4.5 give deep blades, 13 and 11 only a
            // slightly wavy disc. The 0.3 radians keep the tips off the axes.
            float a = k * kPi / 4 + 0.3f, r = s == "shuriken" ? (k % 2 ? 4.5f : 13.0f) : (k % 2 ? 11.0f : 13.0f);
            v.push_back(f.p(16 + std::cos(a) * r, 16 + std::sin(a) * r));
        }
        partPoly(c, v, kSteel);
        c.fillCircle(f.x(16), f.y(16), f.d(s == "chakram" ? 7 : 2.5f), s == "chakram" ? Rgba{} : hex(0x303038));
        if (s == "chakram") c.ring(f.x(16), f.y(16), f.d(8), std::max(1.0f, f.d(1.5f)), accent);
    } else if (s == "crossbow") {
        // A wooden stock with a bent steel prod across it and a bolt laid on it.
        partPoly(c, {f.p(14.5f, 9), f.p(18, 9), f.p(19, 30), f.p(13.5f, 30)}, kWood, 1);
        Canvas prod(c.w, c.h);
        // From 1.15 pi to 1.85 pi the sine is negative, so the prod arches upwards: its ends are
        // near y = 15.9 and its middle is at y = 11.
        for (int k = 0; k <= 40; ++k) {
            const float a = kPi * (1.15f + k * 0.7f / 40);
            prod.fillCircle(f.x(16 + std::cos(a) * 13), f.y(20 + std::sin(a) * 9), f.d(1.4f), hex(0xffffff));
        }
        c.paintShape(prod, rampOf(kIron), 1);
        // The prod's ends are computed again with the same centre, radii and angles, so that the
        // string halves meet them. Both halves run to (16.2, 19), behind the bolt, which makes the
        // string look drawn.
        const Pt l = f.p(16 + std::cos(kPi * 1.15f) * 13, 20 + std::sin(kPi * 1.15f) * 9);
        const Pt r = f.p(16 + std::cos(kPi * 1.85f) * 13, 20 + std::sin(kPi * 1.85f) * 9);
        c.line(l.x, l.y, f.x(16.2f), f.y(19), 1, hex(0xf0f0f0));
        c.line(r.x, r.y, f.x(16.2f), f.y(19), 1, hex(0xf0f0f0));
        partLine(c, f.x(16.2f), f.y(4), f.x(16.2f), f.y(19), f.d(1.2f), kCream, 1);
        partPoly(c, {f.p(16.2f, 1), f.p(14, 5), f.p(18.4f, 5)}, accent, 1);
    } else if (s == "blowpipe") {
        partLine(c, f.x(5), f.y(27), f.x(27), f.y(5), f.d(3), hex(0x8a9a40), 1);
        // Two bands at 30 and 60 percent of the tube; the factors of 22 are its extent in x and y,
        // from (5, 27) to (27, 5).
        for (float k : {0.3f, 0.6f}) c.fillCircle(f.x(5 + 22 * k), f.y(27 - 22 * k), f.d(2), accent);
    } else sword(c, f, deg, accent);
}

// ---- off-hands and armour ----

void shield(Canvas& c, const Frame& f, Rgba col, Rgba accent) {
    partPoly(c, {f.p(5, 4), f.p(27, 4), f.p(27, 15), f.p(16, 30), f.p(5, 15)}, kIron);
    partPoly(c, {f.p(7.5f, 6.5f), f.p(24.5f, 6.5f), f.p(24.5f, 15), f.p(16, 27), f.p(7.5f, 15)}, col, 1);
    c.fillRect(int(f.x(15)), int(f.y(6.5f)), std::max(1, int(f.d(2))), int(f.d(19)), rampOf(kGold)[2]);
    c.fillRect(int(f.x(7.5f)), int(f.y(13)), int(f.d(17)), std::max(1, int(f.d(2))), rampOf(kGold)[2]);
    partEllipse(c, f.x(16), f.y(14), f.d(3), f.d(3), accent, 1);
}

void buckler(Canvas& c, const Frame& f, Rgba col, Rgba accent) {
    partEllipse(c, f.x(16), f.y(16), f.d(13), f.d(13), kIron);
    partEllipse(c, f.x(16), f.y(16), f.d(10), f.d(10), col, 1);
    // Eight studs at 11.5 units, the middle of the iron rim that shows between the radii 10 and
    // 13.
    for (int k = 0; k < 8; ++k) {
        float a = k * kPi / 4;
        c.fillCircle(f.x(16 + std::cos(a) * 11.5f), f.y(16 + std::sin(a) * 11.5f), std::max(1.0f, f.d(0.9f)),
                     hex(0xf0f0f0));
    }
    partEllipse(c, f.x(16), f.y(16), f.d(4), f.d(4), accent, 1);
}

void orb(Canvas& c, const Frame& f, Rgba col) {
    partPoly(c, {f.p(9, 29), f.p(23, 29), f.p(20, 22), f.p(12, 22)}, kGold, 1);
    // A translucent halo, wider than the ball. It is painted before the ball so that it shows only
    // around it.
    c.fillCircle(f.x(16), f.y(13), f.d(11), withAlpha(col, 70));
    partEllipse(c, f.x(16), f.y(13), f.d(8.5f), f.d(8.5f), col);
    c.fillCircle(f.x(13), f.y(10), f.d(2), hex(0xffffff, 220));
}

void quiver(Canvas& c, const Frame& f, Rgba accent) {
    // The arrows come first; the leather tube, painted after them, hides their lower ends.
    for (int k = 0; k < 3; ++k) {
        float x = 12 + k * 4;
        c.line(f.x(x), f.y(4), f.x(x), f.y(14), std::max(1.0f, f.d(1)), kCream);
        partPoly(c, {f.p(x, 1), f.p(x - 2, 5), f.p(x + 2, 5)}, accent, 1);
    }
    partRound(c, int(f.x(9)), int(f.y(10)), int(f.d(14)), int(f.d(20)), int(f.d(3)), kLeather);
    c.fillRect(int(f.x(9)), int(f.y(14)), int(f.d(14)), std::max(1, int(f.d(1.5f))), kGold);
}

void lantern(Canvas& c, const Frame& f) {
    c.ring(f.x(16), f.y(6), f.d(3.5f), std::max(1.0f, f.d(1)), kIron);
    partRound(c, int(f.x(9)), int(f.y(9)), int(f.d(14)), int(f.d(18)), 2, hex(0x4a4a58));
    c.fillRect(int(f.x(11)), int(f.y(12)), int(f.d(10)), int(f.d(12)), hex(0xffd060));
    c.fillEllipse(f.x(16), f.y(18), f.d(2), f.d(3.5f), hex(0xfff8e0));
}

void armour(Canvas& c, const Frame& f, const std::string& s, Rgba col, Rgba accent) {
    // Only the robe is dyed in col. The other kinds keep the colour of their material and show the
    // motif only through accent; any word other than leather, robe or mail is drawn as steel
    // plate.
    Rgba base = s == "leather" ? kLeather : s == "robe" ? col : s == "mail" ? kIron : kSteel;
    if (s == "robe") {
        partPoly(c,
                 {f.p(10, 4), f.p(22, 4), f.p(28, 10), f.p(25, 14), f.p(23, 12), f.p(26, 30), f.p(6, 30), f.p(9, 12),
                  f.p(7, 14), f.p(4, 10)},
                 base);
        c.fillRect(int(f.x(15)), int(f.y(5)), std::max(1, int(f.d(2))), int(f.d(25)), kGold);
        c.fillRect(int(f.x(9)), int(f.y(17)), int(f.d(14)), std::max(1, int(f.d(2))), accent);
        // The robe has its own outline and belt, so it leaves before the shared torso, belt and
        // buckle below.
        return;
    }
    partPoly(c,
             {f.p(9, 4), f.p(13, 4), f.p(16, 7), f.p(19, 4), f.p(23, 4), f.p(29, 9), f.p(26, 15), f.p(24, 14),
              f.p(24, 28), f.p(8, 28), f.p(8, 14), f.p(6, 15), f.p(3, 9)},
             base);
    Ramp r = rampOf(base);
    if (s == "mail") {
        // Dots two units apart, with every other row shifted by one: y = 9 starts at x = 9 and y =
        // 11 at x = 10. They are single pixels at every size, so the pattern looks finer on large
        // canvases.
        for (int y = 9; y < 27; y += 2)
            for (int x = 9 + (y / 2) % 2; x < 24; x += 2) c.set(int(f.x(x)), int(f.y(y)), r[1]);
    } else if (s == "leather") {
        c.line(f.x(9), f.y(12), f.x(23), f.y(24), std::max(1.0f, f.d(1.5f)), hex(0x5a3018));
        for (int y = 14; y < 27; y += 4) c.fillRect(int(f.x(10)), int(f.y(y)), int(f.d(2)), 1, hex(0xd8a870));
    } else {
        c.line(f.x(16), f.y(8), f.x(16), f.y(27), std::max(1.0f, f.d(1)), r[3]);
        c.line(f.x(9), f.y(19), f.x(23), f.y(19), std::max(1.0f, f.d(1)), r[1]);
    }
    // The belt and buckle are common to the three torso kinds and are painted after the surface
    // detail, so they lie over it.
    c.fillRect(int(f.x(8)), int(f.y(23)), int(f.d(16)), std::max(1, int(f.d(2))), kLeather);
    partEllipse(c, f.x(16), f.y(24), f.d(2), f.d(1.6f), accent, 1);
}

void necklace(Canvas& c, const Frame& f, Rgba gemCol) {
    // Twenty-five links hang in an arc from about (5, 8) on the left through (16, 20) to (27, 8).
    // Alternating two shades makes single links visible; the setting, which begins at y = 18,
    // covers the lowest ones.
    for (int k = 0; k <= 24; ++k) {
        float a = kPi * 0.05f + k * kPi * 0.9f / 24;
        float x = 16 - std::cos(a) * 11, y = 6 + std::sin(a) * 14;
        c.fillCircle(f.x(x), f.y(y), std::max(0.8f, f.d(1.1f)), k % 2 ? hex(0xd8a830) : hex(0xfff0a0));
    }
    partPoly(c, {f.p(16, 18), f.p(21, 23), f.p(16, 30), f.p(11, 23)}, kGold, 1);
    partPoly(c, {f.p(16, 20), f.p(19, 23), f.p(16, 27.5f), f.p(13, 23)}, gemCol, 1);
}

void ring(Canvas& c, const Frame& f, Rgba gemCol) {
    Canvas m(c.w, c.h);
    m.fillEllipse(f.x(16), f.y(20), f.d(10), f.d(9), hex(0xffffff));
    for (int j = 0; j < c.h; ++j)
        for (int i = 0; i < c.w; ++i) {
            // Distances are divided by the hole's two radii, so a sum of squares below 1 means
            // inside the ellipse. Its centre is half a unit below the band's, which leaves about
            // 3.7 units of gold at the top, under the gem, and 2.7 at the bottom.
            float dx = (i + 0.5f - f.x(16)) / f.d(6.5f), dy = (j + 0.5f - f.y(20.5f)) / f.d(5.8f);
            if (dx * dx + dy * dy < 1) m.set(i, j, Rgba{});
        }
    // Shaded only after the hole is cut, so the inside of the band can get an edge as well.
    c.paintShape(m, rampOf(kGold), std::max(1, int(f.d(1.5f))));
    partPoly(c, {f.p(11, 9), f.p(21, 9), f.p(19, 13), f.p(13, 13)}, kGold, 1);
    partPoly(c, {f.p(16, 2), f.p(21, 7), f.p(16, 12), f.p(11, 7)}, gemCol, 1);
    shine(c, f, 14, 5);
}

// ---- runes, stones, skills, states ----

Rgba runeColour(int kind) {
    // The index is the same kind number that runeKind returns and sigil switches on; the three
    // lists must keep one order. A negative kind would be clamped to 0, so callers test for it
    // first.
    static const uint32_t cols[] = {0xe0e0f0, 0xf07030, 0x60c040, 0x50e070, 0x40e0c0, 0xc060f0,
                                    0x60d0ff, 0xf0e040, 0xa0a0ff, 0xff5050, 0x50a0ff, 0xffb020};
    return hex(cols[std::clamp(kind, 0, 11)]);
}

int runeKind(const Motif& m) {
    // An explicit kind number wins over words and is limited to 0 to 11, so kind=20 is read as 11.
    int k = m.num("kind", -1);
    if (k >= 0) return std::clamp(k, 0, 11);
    static const char* const names[] = {"whirl",   "strike", "root",   "heal",   "partyheal", "shatter",
                                        "cleanse", "storm",  "resist", "attack", "defence",   "critical"};
    // The order of the names decides, not the order in the motif: with both "attack" and "heal"
    // present, heal (3) is found before attack (9).
    for (int i = 0; i < 12; ++i)
        if (m.has(names[i])) return i;
    // The second spelling leads to the same number as "defence" in the list.
    if (m.has("defense")) return 10;
    // No kind was found; callers then choose another colour, and sigil draws a seeded figure.
    return -1;
}

// A sigil in the box, drawn in `col` with a dark rim.
void sigil(Canvas& c, const Frame& f, int kind, Rgba col, uint32_t seed) {
    // Drawn on a separate layer, so the dark outline goes around the strokes and not around the
    // stone or disc beneath.
    Canvas s(c.w, c.h);
    float t = std::max(1.5f, f.d(2.2f));
    auto L = [&](float a, float b, float x, float y) {
        s.line(f.x(a), f.y(b), f.x(x), f.y(y), t, col);
        s.fillCircle(f.x(a), f.y(b), t / 2, col);
        s.fillCircle(f.x(x), f.y(y), t / 2, col);
    };
    switch (kind) {
    case 0: // whirl
        // The angle grows by 0.22 and the radius by 0.15 per disc, which makes about two turns and
        // ends just under 10 units from the centre.
        for (int k = 0; k < 60; ++k) {
            float a = k * 0.22f, r = 1 + k * 0.15f;
            s.fillCircle(f.x(16 + std::cos(a) * r), f.y(16 + std::sin(a) * r), t / 2, col);
        }
        break;
    case 1: // strike: arrow up-right
        L(8, 24, 23, 9), L(23, 9, 15, 9), L(23, 9, 23, 17);
        break;
    case 2: // root
        L(16, 6, 16, 20), L(16, 20, 9, 26), L(16, 20, 23, 26), L(16, 20, 16, 27), L(16, 13, 11, 10), L(16, 13, 21, 10);
        break;
    case 3: // heal: cross
        L(16, 8, 16, 24), L(8, 16, 24, 16);
        break;
    case 4: // party heal: three crosses
        for (auto [x, y] : {std::pair{16.f, 10.f}, {10.f, 21.f}, {22.f, 21.f}})
            L(x, y - 4, x, y + 4), L(x - 4, y, x + 4, y);
        break;
    case 5: // shatter: burst
        for (int k = 0; k < 8; ++k) {
            float a = k * kPi / 4 + 0.2f;
            L(16 + std::cos(a) * 3, 16 + std::sin(a) * 3, 16 + std::cos(a) * (k % 2 ? 8 : 11),
              16 + std::sin(a) * (k % 2 ? 8 : 11));
        }
        break;
    case 6: // cleanse: drop
        s.fillCircle(f.x(16), f.y(19), f.d(6), col);
        s.fillPoly({f.p(16, 5), f.p(21.5f, 17), f.p(10.5f, 17)}, col);
        s.fillCircle(f.x(14), f.y(19), f.d(2), Rgba{});
        // Punches a highlight out of the drop by resetting the pixels whose centres are within 1.8
        // units, so the background shows there after blitting.
        for (int j = 0; j < s.h; ++j)
            for (int i = 0; i < s.w; ++i)
                if (std::hypot(i + 0.5f - f.x(14), j + 0.5f - f.y(19)) < f.d(1.8f)) s.set(i, j, Rgba{});
        break;
    case 7: // storm: bolt
        s.fillPoly({f.p(19, 4), f.p(9, 18), f.p(15, 18), f.p(12, 28), f.p(23, 13), f.p(17, 13), f.p(21, 4)}, col);
        break;
    case 8: // resist: ward circle
        s.ring(f.x(16), f.y(16), f.d(9), t, col);
        L(16, 10, 16, 22);
        break;
    case 9: // attack ward: sword up
        L(16, 6, 16, 22), L(11, 20, 21, 20), L(16, 22, 16, 26);
        break;
    case 10: // defence ward: shield outline
        L(9, 7, 23, 7), L(23, 7, 23, 16), L(23, 16, 16, 25), L(16, 25, 9, 16), L(9, 16, 9, 7), L(16, 10, 16, 20);
        break;
    case 11: // critical: target
        s.ring(f.x(16), f.y(16), f.d(9), t, col);
        s.fillCircle(f.x(16), f.y(16), f.d(2.5f), col);
        L(16, 4, 16, 9), L(16, 23, 16, 28), L(4, 16, 9, 16), L(23, 16, 28, 16);
        break;
    // Kind -1 ends up here: four connected strokes between points chosen by the seed, so an
    // unnamed rune or skill has a figure that follows from its seed.
    default: {
        Dice d(seed);
        float px = 16, py = 7;
        for (int k = 0; k < 4; ++k) {
            // Declarators are evaluated from left to right, so x takes the first roll and y the
            // second. Swapping them would change the figure that a seed gives.
            float nx = float(d.range(7, 25)), ny = float(d.range(7, 25));
            L(px, py, nx, ny);
            px = nx, py = ny;
        }
    }
    }
    s.outline(hex(0x120a18));
    c.blit(s, 0, 0);
}

void runeStone(Canvas& c, const Frame& f, int kind, uint32_t seed) {
    partPoly(c, {f.p(9, 2), f.p(23, 2), f.p(29, 9), f.p(28, 25), f.p(21, 30), f.p(10, 30), f.p(3, 24), f.p(4, 8)},
             hex(0x6a6a82));
    c.speckle(seed, hex(0x54546a), 60, int(f.x(5)), int(f.y(4)), int(f.d(22)), int(f.d(24)));
    // Without a known kind the sigil is light blue; the test also keeps -1 away from runeColour,
    // which would return the first colour for it.
    Rgba col = kind >= 0 ? runeColour(kind) : lighter(hex(0x40c0ff), 0.1f);
    Frame g(c.w, c.h, 32, f.d(4));
    // Glow behind the sigil.
    c.fillCircle(f.x(16), f.y(16), f.d(9), withAlpha(col, 50));
    sigil(c, g, kind, col, seed);
}

void stone(Canvas& c, const Frame& f, Rgba col, uint32_t seed) {
    Dice d(seed);
    std::vector<Pt> v;
    // Seven corners at 10.5 units plus or minus 2 give an uneven outline that depends on the seed,
    // flattened to 0.85 in height so that the stone seems to lie on the ground.
    for (int k = 0; k < 7; ++k) {
        float a = k * 2 * kPi / 7 + 0.3f, r = 10.5f + d.range(-2, 2);
        v.push_back(f.p(16 + std::cos(a) * r, 17 + std::sin(a) * r * 0.85f));
    }
    partPoly(c, v, col);
    Ramp r = rampOf(col);
    // The facet edges run from corners 0, 3 and 5 to a point above the centre, so the outline
    // needs at least six corners.
    c.line(v[0].x, v[0].y, f.x(16), f.y(15), std::max(1.0f, f.d(0.8f)), r[1]);
    c.line(v[3].x, v[3].y, f.x(16), f.y(15), std::max(1.0f, f.d(0.8f)), r[3]);
    c.line(v[5].x, v[5].y, f.x(16), f.y(15), std::max(1.0f, f.d(0.8f)), r[3]);
    for (int k = 0; k < 3; ++k) {
        Pt p = f.p(float(d.range(9, 22)), float(d.range(10, 22)));
        c.fillRect(int(p.x), int(p.y), std::max(1, int(f.d(1))), std::max(1, int(f.d(1))), r[4]);
    }
}

// A coloured disc with a light symbol. The colour comes from the table and the symbol from the
// chain below, so a new state needs an entry in both; an unknown one gets a grey disc with a dot.
void statusBadge(Canvas& c, const Frame& f, const std::string& s) {
    struct B {
        const char* name;
        uint32_t bg;
    };
    static const B badges[] = {{"poison", 0x48a030},     {"silence", 0x6a5aa0},  {"weak", 0x8a6a48},
                               {"vulnerable", 0xc04848}, {"starving", 0xc08030}, {"root", 0x5a8a30},
                               {"stun", 0xc0a030},       {"attack", 0xd04030},   {"defence", 0x3a70c0},
                               {"defense", 0x3a70c0},    {"resist", 0x8060d0},   {"critical", 0xe0a020},
                               {"regen", 0x40b060},      {"shield", 0x5080b0}};
    Rgba bg = hex(0x707080);
    for (auto& b : badges)
        if (s == b.name) bg = hex(b.bg);
    partEllipse(c, f.x(16), f.y(16), f.d(14.5f), f.d(14.5f), bg, std::max(1, int(f.d(2))));
    // The symbol has its own layer so that its outline, a darker tone of the badge colour, follows
    // the symbol and not the disc.
    Canvas ic(c.w, c.h);
    Rgba w = hex(0xfff8f0);
    float t = std::max(1.5f, f.d(2.5f));
    auto L = [&](float a, float b, float x, float y) {
        ic.line(f.x(a), f.y(b), f.x(x), f.y(y), t, w);
        ic.fillCircle(f.x(a), f.y(b), t / 2, w), ic.fillCircle(f.x(x), f.y(y), t / 2, w);
    };
    if (s == "poison") {
        ic.fillCircle(f.x(16), f.y(14), f.d(6.5f), w);
        ic.fillRect(int(f.x(12)), int(f.y(17)), int(f.d(8)), int(f.d(6)), w);
        // Eyes and teeth are painted in the badge colour, which makes them look like holes in the
        // light shape.
        ic.fillCircle(f.x(13.5f), f.y(14), f.d(1.8f), bg), ic.fillCircle(f.x(18.5f), f.y(14), f.d(1.8f), bg);
        ic.fillRect(int(f.x(15.5f)), int(f.y(19)), std::max(1, int(f.d(1))), int(f.d(4)), bg);
    } else if (s == "silence") {
        ic.fillEllipse(f.x(16), f.y(14), f.d(8), f.d(6), w);
        ic.fillPoly({f.p(11, 17), f.p(15, 19), f.p(9, 24)}, w);
        ic.line(f.x(9), f.y(23), f.x(24), f.y(7), t, hex(0xe03030));
    } else if (s == "weak") {
        L(16, 7, 16, 24), L(10, 18, 16, 24), L(22, 18, 16, 24);
    } else if (s == "vulnerable") {
        ic.fillPoly({f.p(9, 7), f.p(23, 7), f.p(23, 15), f.p(16, 25), f.p(9, 15)}, w);
        // The same shield as for defence, split by a zigzag in the badge colour. Both outlines are
        // written out separately, so a change to one should be repeated in the other.
        ic.line(f.x(17), f.y(7), f.x(14), f.y(14), t * 0.6f, bg),
            ic.line(f.x(14), f.y(14), f.x(18), f.y(18), t * 0.6f, bg);
        ic.line(f.x(18), f.y(18), f.x(15), f.y(25), t * 0.6f, bg);
    } else if (s == "starving") {
        ic.fillEllipse(f.x(16), f.y(17), f.d(10), f.d(5), w);
        ic.fillRect(int(f.x(6)), int(f.y(12)), int(f.d(20)), int(f.d(5)), Rgba{});
        ic.fillRect(int(f.x(6)), int(f.y(15)), int(f.d(20)), std::max(1, int(f.d(1.5f))), w);
        L(12, 7, 12, 11), L(16, 6, 16, 11), L(20, 7, 20, 11);
    } else if (s == "root") {
        L(16, 7, 16, 18), L(16, 18, 10, 25), L(16, 18, 22, 25), L(16, 12, 11, 9);
    } else if (s == "stun") {
        for (auto [x, y] : {std::pair{10.f, 12.f}, {22.f, 12.f}, {16.f, 22.f}})
            L(x - 3, y, x + 3, y), L(x, y - 3, x, y + 3);
    } else if (s == "attack") {
        L(16, 6, 16, 22), L(11, 19, 21, 19), L(16, 22, 16, 26);
        // A small upward chevron beside the sword marks a raised value.
        L(23, 12, 26, 8), L(26, 8, 29, 12);
    } else if (s == "defence" || s == "defense" || s == "shield") {
        // Both spellings and "shield" share this symbol; only the colour from the table sets
        // "shield" apart.
        ic.fillPoly({f.p(9, 7), f.p(23, 7), f.p(23, 15), f.p(16, 25), f.p(9, 15)}, w);
    } else if (s == "resist") {
        ic.ring(f.x(16), f.y(16), f.d(8), t, w);
        ic.fillCircle(f.x(16), f.y(16), f.d(3), w);
    } else if (s == "critical") {
        std::vector<Pt> v;
        for (int k = 0; k < 8; ++k) {
            float a = k * kPi / 4, r = k % 2 ? 4.0f : 10.0f;
            v.push_back(f.p(16 + std::cos(a) * r, 16 + std::sin(a) * r));
        }
        ic.fillPoly(v, w);
    } else if (s == "regen") {
        L(16, 9, 16, 23), L(9, 16, 23, 16);
    } else {
        ic.fillCircle(f.x(16), f.y(16), f.d(4), w);
    }
    ic.outline(darker(bg, 0.6f));
    c.blit(ic, 0, 0);
}

void effect(Canvas& c, const Frame& f, const std::string& s, Rgba col) {
    if (s == "ring") {
        c.ring(f.x(16), f.y(16), f.d(14), std::max(2.0f, f.d(3)), withAlpha(col, 230));
        c.ring(f.x(16), f.y(16), f.d(10), std::max(1.0f, f.d(1.5f)), withAlpha(lighter(col, 0.5f), 160));
    } else if (s == "sparkle" || s == "heal") {
        // Seeded by the word and not by the entry, so every "sparkle" picture has the same five
        // crosses, and "heal" has a set of its own.
        Dice d(hashStr(s));
        for (int k = 0; k < 5; ++k) {
            float x = float(d.range(6, 26)), y = float(d.range(6, 26)), r = float(d.range(2, 5));
            c.line(f.x(x - r), f.y(y), f.x(x + r), f.y(y), std::max(1.0f, f.d(1.2f)), col);
            c.line(f.x(x), f.y(y - r), f.x(x), f.y(y + r), std::max(1.0f, f.d(1.2f)), col);
            c.set(int(f.x(x)), int(f.y(y)), hex(0xffffff));
        }
    } else if (s == "flash") {
        // Largest disc first, or it would cover the smaller ones. The radius falls from 15 to 2.5
        // units while the alpha rises from 40 to 165 and the colour gets lighter, so the flash is
        // brightest in the middle.
        for (int k = 6; k >= 1; --k)
            c.fillCircle(f.x(16), f.y(16), f.d(2.5f * k),
                         withAlpha(lighter(col, 0.1f * (6 - k)), uint8_t(40 + 25 * (6 - k))));
    } else if (s == "slash") {
        for (int k = 0; k < 30; ++k) {
            float a = -kPi * 0.8f + k * kPi * 0.6f / 30;
            // The sine makes the stroke swell and taper: one pixel wide at the start, 3.5 units
            // more halfway along, and thin again at the end.
            float th = std::sin(k * kPi / 30) * f.d(3.5f) + 1;
            c.fillCircle(f.x(18 + std::cos(a) * 13), f.y(22 + std::sin(a) * 13), th / 2,
                         withAlpha(lighter(col, 0.6f), 230));
        }
    } else if (s == "smoke") {
        // Smoke, like coin and star below, has a fixed colour and ignores col.
        for (auto [x, y, r] : {std::tuple{12.f, 18.f, 7.f}, {20.f, 16.f, 8.f}, {16.f, 10.f, 6.f}})
            partEllipse(c, f.x(x), f.y(y), f.d(r), f.d(r), hex(0x9a98a8), 1);
    } else if (s == "coin") {
        coins(c, f);
    } else if (s == "star") {
        star(c, f, hex(0xffe060));
    } else { // spark, hit and anything else: burst
        std::vector<Pt> v;
        // Sixteen corners alternate between 14 and 5 units, which gives eight rays. The inner
        // burst repeats the angles at 8 and 3, so its rays line up with the outer ones.
        for (int k = 0; k < 16; ++k) {
            float a = k * kPi / 8, r = k % 2 ? 5.0f : 14.0f;
            v.push_back(f.p(16 + std::cos(a) * r, 16 + std::sin(a) * r));
        }
        c.fillPoly(v, withAlpha(col, 235));
        std::vector<Pt> w;
        for (int k = 0; k < 16; ++k) {
            float a = k * kPi / 8, r = k % 2 ? 3.0f : 8.0f;
            w.push_back(f.p(16 + std::cos(a) * r, 16 + std::sin(a) * r));
        }
        // A hit's core is dark: the damage number (white, or yellow when critical) stands on it.
        c.fillPoly(w, s == "hit" ? darker(col, 0.6f) : hex(0xfffff0));
        // This outlines the canvas itself and not a layer, so anything that was on c before would
        // get a rim as well.
        c.outline(darker(col, 0.6f));
    }
}

Rgba hashedColour(uint32_t seed) {
    // The modulus below must stay equal to the number of colours here, or some would never be
    // picked or the index would run past the end.
    static const uint32_t pal[] = {0xd8443c, 0xe8822c, 0xf2d048, 0x58b848, 0x2c9c8c,
                                   0x48c8e0, 0x4878e0, 0x9c54d0, 0xe878b0};
    return hex(pal[seed % 9]);
}

} // namespace

// Returns true once the kind is recognised, even if nothing was painted, and false with c
// untouched otherwise, so the caller can try another painter.
bool drawItem(Ctx& ctx, Canvas& c) {
    const std::string& k = ctx.e.kind;
    const std::string& s = ctx.m.subject;
    bool layer = ctx.m.has("layer");
    // The margin is 4 percent of the shorter side but at least one pixel, which leaves room for
    // the rims.
    Frame f(c.w, c.h, 32, std::max(1.0f, std::min(c.w, c.h) * 0.04f));
    Rgba accent = motifHasColour(ctx.m) ? motifColour(ctx.m, hex(0xd83838)) : tierColour(motifTier(ctx.m, 0));
    // Without a colour word the seed picks the accent, so entries differ but each keeps its own:
    // seed 20 gives 20 % 9 = 2, the yellow.
    if (!motifHasColour(ctx.m)) accent = hashedColour(ctx.seed);
    if (k == "icon-item") {
        // Red when the motif names no colour. Many subjects below ask again with a default of
        // their own, so a plain gem is blue and a plain herb green.
        Rgba col = motifColour(ctx.m, hex(0xd83838));
        if (s == "potion") potion(c, f, col, false);
        else if (s == "flask" || s == "elixir") potion(c, f, motifColour(ctx.m, hex(0x9c54d0)), true);
        else if (s == "scroll") scroll(c, f);
        else if (s == "key") key(c, f, motifColour(ctx.m, kGold));
        else if (s == "gold" || s == "coins" || s == "coin") coins(c, f);
        else if (s == "food" && ctx.m.has("basket")) basket(c, f);
        else if (s == "food" || s == "bread") bread(c, f);
        else if (s == "meat" || s == "ham") meat(c, f);
        else if (s == "apple" || s == "fruit") apple(c, f, motifColour(ctx.m, hex(0xd83838)));
        else if (s == "cheese") cheese(c, f);
        else if (s == "fish") fish(c, f);
        else if (s == "bomb") bomb(c, f);
        else if (s == "gem" || s == "crystal" || s == "jewel") gem(c, f, motifColour(ctx.m, hex(0x48c8e0)));
        else if (s == "chest") chest(c, f, ctx.m.has("open"));
        else if (s == "book" || s == "tome") book(c, f, motifColour(ctx.m, hex(0x4878e0)));
        else if (s == "bag" || s == "sack") bag(c, f);
        else if (s == "heart") heart(c, f, motifColour(ctx.m, hex(0xe04848)));
        else if (s == "star") star(c, f, motifColour(ctx.m, hex(0xf2d048)));
        else if (s == "hor" || s == "medal" || s == "honour" || s == "honor")
            medal(c, f, motifColour(ctx.m, hex(0xb878f0)));
        else if (s == "torch") torch(c, f);
        else if (s == "bone") bone(c, f);
        else if (s == "feather") feather(c, f, motifColour(ctx.m, hex(0xf0f0ff)));
        else if (s == "mushroom") mushroom(c, f, motifColour(ctx.m, hex(0xd83838)));
        else if (s == "herb" || s == "leaf" || s == "plant") herb(c, f, motifColour(ctx.m, hex(0x58b848)));
        else if (s == "map") mapIcon(c, f);
        else if (s == "letter" || s == "mail" || s == "envelope") letter(c, f);
        else if (s == "box" || s == "crate") crate(c, f, motifColour(ctx.m, hex(0xa8743c)));
        else if (s == "ticket") {
            partRound(c, int(f.x(3)), int(f.y(9)), int(f.d(26)), int(f.d(14)), 1, motifColour(ctx.m, hex(0xf0c040)));
            c.fillCircle(f.x(3), f.y(16), f.d(2.5f), Rgba{}), c.fillCircle(f.x(29), f.y(16), f.d(2.5f), Rgba{});
            star(c, Frame(c.w, c.h, 56, 0), hex(0xfff0f0));
        } else gem(c, f, hashedColour(ctx.seed));
        return true;
    }
    // Tested after icon-item and before the equipment kinds, so it applies to worn pieces and not
    // to item icons. An untouched canvas is a valid result here: the layer simply adds nothing.
    if (ctx.m.has("empty")) {
        // The "nothing worn" card layers: open hands, or nothing at all.
        if (s == "fist") {
            Frame g(c.w, c.h, 40, 0);
            // The two hands mirror each other about x = 20, the middle of the 40-unit grid, and
            // are faint at alpha 90.
            c.fillCircle(g.x(10), g.y(27), g.d(2.2f), hex(0xf0c8a0, 90));
            c.fillCircle(g.x(30), g.y(27), g.d(2.2f), hex(0xf0c8a0, 90));
        }
        return true;
    }
    if (k == "equip-weapon") {
        if (layer) {
            // Held in the hero's right hand (the viewer's left), blade up.
            Frame g(c.w, c.h, 40, 0);
            // The weapon is drawn in a square of 32 of the 40 units with a frame of its own, so
            // its painter needs no special case for being held.
            Frame hand(int(g.d(32)), int(g.d(32)));
            Canvas tmp(int(g.d(32)), int(g.d(32)));
            weapon(tmp, hand, s, accent, -20);
            // Starting at -9 puts part of the square left of the canvas. Its centre, around which
            // the weapon is tilted by -20 degrees, comes to (-9 + 16, 3 + 16) = (7, 19) on the
            // 40-unit grid.
            c.blit(tmp, int(g.x(-9)), int(g.y(3)));
        } else {
            // The diagonal uses the length of the icon's square best; the bow keeps its fixed
            // pose.
            weapon(c, f, s, accent, s == "bow" ? 0 : 45);
        }
        return true;
    }
    if (k == "equip-offhand") {
        Canvas tmp(c.w, c.h);
        Frame g = layer ? Frame(c.w, c.h, 56, 0) : f;
        // On the 56-unit grid the piece is drawn at 32/56 of its icon size. Moving the origin by
        // 20 and 22 units brings its centre from (16, 16) to (36, 38), towards the viewer's lower
        // right.
        if (layer) g.ox += g.d(20), g.oy += g.d(22);
        Rgba col = motifColour(ctx.m, hex(0x3a5ac0));
        if (s == "buckler") buckler(tmp, g, col, accent);
        else if (s == "orb") orb(tmp, g, motifColour(ctx.m, hex(0x9c54d0)));
        else if (s == "tome" || s == "book") book(tmp, g, motifColour(ctx.m, hex(0x8c2c2c)));
        else if (s == "quiver") quiver(tmp, g, accent);
        else if (s == "lantern") lantern(tmp, g);
        else shield(tmp, g, col, accent);
        c.blit(tmp, 0, 0);
        return true;
    }
    if (k == "equip-armor" || k == "equip-armour") {
        if (layer) {
            // As a layer the armour is painted together with the body that wears it, so this
            // replaces the body picture instead of lying over a bare one.
            drawDressedBody(c, s, motifHasColour(ctx.m) ? motifColour(ctx.m, accent) : accent, ctx.seed);
            return true;
        }
        armour(c, f, s, motifColour(ctx.m, hex(0x4a58a8)), accent);
        return true;
    }
    if (k == "equip-necklace") {
        necklace(c, f, motifHasColour(ctx.m) ? motifColour(ctx.m, accent) : accent);
        return true;
    }
    if (k == "equip-ring") {
        ring(c, f, motifHasColour(ctx.m) ? motifColour(ctx.m, accent) : accent);
        return true;
    }
    if (k == "rune") {
        runeStone(c, f, runeKind(ctx.m), ctx.seed);
        return true;
    }
    if (k == "stone") {
        // A stone without a colour word takes the colour of its tier, with tier 1 assumed, and not
        // the seeded accent that other equipment falls back to.
        stone(c, f, motifHasColour(ctx.m) ? motifColour(ctx.m, accent) : tierColour(motifTier(ctx.m, 1)), ctx.seed);
        return true;
    }
    if (k == "skill-icon") {
        int kind = runeKind(ctx.m);
        // Uses the same kind numbers, colours and sigils as the runes, so a skill and a rune of
        // one kind match; an unknown kind gets a seeded colour and figure.
        Rgba col = kind >= 0 ? runeColour(kind) : hashedColour(ctx.seed);
        partEllipse(c, f.x(16), f.y(16), f.d(15), f.d(15), hex(0x3a3050));
        c.ring(f.x(16), f.y(16), f.d(14), std::max(1.0f, f.d(1.5f)), kGold);
        sigil(c, Frame(c.w, c.h, 32, f.d(5)), kind, col, ctx.seed);
        return true;
    }
    if (k == "status-icon") {
        statusBadge(c, f, s);
        return true;
    }
    if (k == "effect") {
        Rgba col = motifColour(ctx.m, s == "heal" ? hex(0x70f090) : hex(0xffc040));
        // At 10 pixels or less the detailed shapes would blur into each other, so only two simple
        // forms are used: a four-pointed star or a round blob.
        if (std::min(c.w, c.h) <= 10) {
            // Particles: a bright pixel blob with a light core.
            float cx = c.w / 2.0f, cy = c.h / 2.0f, r = std::min(c.w, c.h) / 2.0f;
            if (s == "star" || s == "spark") {
                c.fillPoly({{cx, 0},
                            {cx + r * 0.35f, cy - r * 0.35f},
                            {float(c.w), cy},
                            {cx + r * 0.35f, cy + r * 0.35f},
                            {cx, float(c.h)},
                            {cx - r * 0.35f, cy + r * 0.35f},
                            {0, cy},
                            {cx - r * 0.35f, cy - r * 0.35f}},
                           col);
            } else {
                // The darker disc is one pixel larger in radius than the bright one and remains as
                // its rim.
                c.fillCircle(cx, cy, r, darker(col, 0.3f));
                c.fillCircle(cx, cy, r - 1, col);
            }
            // Four light pixels around the centre: on 8 x 8 they cover 3 and 4 in both directions,
            // the exact middle.
            c.fillRect(int(cx) - 1, int(cy) - 1, 2, 2, lighter(col, 0.7f));
            return true;
        }
        effect(c, f, s, col);
        return true;
    }
    return false;
}

} // namespace ag
