// Button overlays, covers, projectiles, opened containers, HUD bars and the logo.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/assetgen/draw.h"

namespace ag {

namespace {

// Paints the entry kinds that drawExtra recognises and leaves the rest to its caller. drawExtra
// picks one painter by the entry's kind; that painter reads subject, colours and options from the
// motif in the shared Ctx and paints onto the caller's canvas. Shapes that need a rim or holes are
// mostly built on a Canvas of their own and then blitted, so outlining or clearing cannot touch
// what the target already holds. Icon words go through anyIcon, which falls back step by step to
// text. openedContainer goes back through drawEntry for finished pictures. Later drawing lies on
// top, so statement order is depth order.
constexpr float kPi = 3.14159265f;

// Icons beyond the basic set, drawn in `col` into (x, y, s, s).
bool extraIcon(Canvas& ic, const std::string& icon, float x, float y, float s, Rgba col) {
    // The shapes below are given in multiples of r from the centre, so -1 and 1 are the edges of
    // the icon box and y grows downwards.
    float cx = x + s / 2, cy = y + s / 2, r = s / 2;
    // Stroke width follows the icon size but never drops below 1.5 pixels: s = 32 gives r = 16 and
    // t = 5, while s = 8 would give 1.25 and is raised to 1.5.
    float t = std::max(1.5f, r / 3.2f);
    // Strokes get a disc of the same width at both ends, which rounds the tips and closes the gaps
    // where two strokes meet at an angle.
    auto L = [&](float x0, float y0, float x1, float y1) {
        ic.line(cx + x0 * r, cy + y0 * r, cx + x1 * r, cy + y1 * r, t, col);
        ic.fillCircle(cx + x0 * r, cy + y0 * r, t / 2, col);
        ic.fillCircle(cx + x1 * r, cy + y1 * r, t / 2, col);
    };
    // Width and height are kept at one pixel or more, because truncating to int would make thin
    // bars vanish in small icons.
    auto R = [&](float x0, float y0, float w, float h, Rgba c) {
        ic.fillRect(int(cx + x0 * r), int(cy + y0 * r), std::max(1, int(w * r)), std::max(1, int(h * r)), c);
    };
    if (icon == "trash") {
        R(-0.7f, -0.55f, 1.4f, 0.22f, col);
        R(-0.2f, -0.75f, 0.4f, 0.22f, col);
        ic.fillPoly({{cx - 0.55f * r, cy - 0.25f * r},
                     {cx + 0.55f * r, cy - 0.25f * r},
                     {cx + 0.42f * r, cy + 0.8f * r},
                     {cx - 0.42f * r, cy + 0.8f * r}},
                    col);
        for (float k : {-0.22f, 0.0f, 0.22f}) R(k - 0.04f, -0.1f, 0.1f, 0.75f, Rgba{0, 0, 0, 0});
        // The three slits are cut pixel by pixel, tested at pixel centres: 0.12 r wide, around u =
        // -0.22, 0 and 0.22. This relies on ic being a layer of its own; on the final canvas the
        // cut would also erase the background.
        for (int j = 0; j < ic.h; ++j)
            for (int i = 0; i < ic.w; ++i) {
                float u = (i + 0.5f - cx) / r, v = (j + 0.5f - cy) / r;
                if (v > -0.05f && v < 0.65f &&
                    (std::abs(u + 0.22f) < 0.06f || std::abs(u) < 0.06f || std::abs(u - 0.22f) < 0.06f))
                    ic.set(i, j, Rgba{});
            }
    } else if (icon == "dice") {
        ic.fillRound(int(cx - 0.7f * r), int(cy - 0.7f * r), int(1.4f * r), int(1.4f * r), std::max(1, int(r * 0.25f)),
                     col);
        Rgba pip = hex(0x2a1a10);
        for (auto [u, v] : {std::pair{-0.35f, -0.35f}, {0.35f, 0.35f}, {0.0f, 0.0f}, {0.35f, -0.35f}, {-0.35f, 0.35f}})
            ic.fillCircle(cx + u * r, cy + v * r, std::max(1.0f, r * 0.13f), pip);
    } else if (icon == "refresh" || icon == "sort") {
        if (icon == "sort") {
            // The bars shrink downwards from a shared left edge, with widths of 0.9, 0.65 and 0.4
            // r, next to an arrow that points down.
            for (int k = 0; k < 3; ++k) R(-0.7f, -0.6f + k * 0.5f, 0.9f - k * 0.25f, 0.22f, col);
            ic.fillPoly(
                {{cx + 0.35f * r, cy - 0.7f * r}, {cx + 0.35f * r, cy + 0.4f * r}, {cx + 0.15f * r, cy + 0.4f * r}},
                col);
            L(0.45f, -0.7f, 0.45f, 0.5f);
            ic.fillPoly(
                {{cx + 0.15f * r, cy + 0.35f * r}, {cx + 0.75f * r, cy + 0.35f * r}, {cx + 0.45f * r, cy + 0.8f * r}},
                col);
        } else {
            // An open circle made of 41 overlapping discs, from -36 degrees through 270 degrees of
            // arc. The gap that is left is what makes it read as a turning arrow.
            for (int k = 0; k <= 40; ++k) {
                float a = -kPi * 0.2f + k * kPi * 1.5f / 40;
                ic.fillCircle(cx + std::cos(a) * r * 0.6f, cy + std::sin(a) * r * 0.6f, t / 2, col);
            }
            // The arrowhead sits on the arc's first point, so this angle has to stay equal to the
            // start angle in the loop above.
            float a = -kPi * 0.2f;
            float ex = cx + std::cos(a) * r * 0.6f, ey = cy + std::sin(a) * r * 0.6f;
            ic.fillPoly({{ex - r * 0.35f, ey + r * 0.05f}, {ex + r * 0.35f, ey + r * 0.05f}, {ex, ey - r * 0.45f}},
                        col);
        }
    } else if (icon == "hammer") {
        L(-0.5f, 0.65f, 0.25f, -0.1f);
        ic.fillPoly({{cx - 0.05f * r, cy - 0.75f * r},
                     {cx + 0.75f * r, cy + 0.05f * r},
                     {cx + 0.45f * r, cy + 0.35f * r},
                     {cx - 0.35f * r, cy - 0.45f * r}},
                    col);
    } else if (icon == "clock") {
        ic.ring(cx, cy, r * 0.78f, t * 0.8f, col);
        L(0, 0, 0, -0.45f), L(0, 0, 0.35f, 0.15f);
    } else if (icon == "download") {
        L(0, -0.7f, 0, 0.2f);
        ic.fillPoly({{cx - 0.45f * r, cy}, {cx + 0.45f * r, cy}, {cx, cy + 0.5f * r}}, col);
        R(-0.7f, 0.6f, 1.4f, 0.2f, col);
    } else if (icon == "phone") {
        ic.fillRound(int(cx - 0.42f * r), int(cy - 0.78f * r), int(0.84f * r), int(1.56f * r),
                     std::max(1, int(r * 0.15f)), col);
        R(-0.3f, -0.6f, 0.6f, 1.0f, hex(0x3a6ab0));
        ic.fillCircle(cx, cy + 0.58f * r, std::max(1.0f, r * 0.08f), hex(0x3a3a48));
    } else if (icon == "coinad") {
        // Coin, badge and play triangle have fixed colours; the caller's col has no effect on this
        // icon.
        ic.fillCircle(cx - 0.1f * r, cy, r * 0.72f, hex(0xf0c040));
        ic.ring(cx - 0.1f * r, cy, r * 0.72f, 1, hex(0x8a5a10));
        R(-0.14f, -0.35f, 0.1f, 0.7f, hex(0xb07818));
        ic.fillCircle(cx + 0.5f * r, cy + 0.5f * r, r * 0.38f, hex(0xe04040));
        ic.fillPoly({{cx + 0.4f * r, cy + 0.32f * r}, {cx + 0.4f * r, cy + 0.68f * r}, {cx + 0.7f * r, cy + 0.5f * r}},
                    hex(0xffffff));
    } else if (icon == "nochat") {
        ic.fillEllipse(cx, cy - 0.1f * r, r * 0.8f, r * 0.55f, col);
        ic.fillPoly({{cx - 0.4f * r, cy + 0.2f * r}, {cx - 0.1f * r, cy + 0.35f * r}, {cx - 0.55f * r, cy + 0.75f * r}},
                    col);
        ic.line(cx - 0.75f * r, cy + 0.7f * r, cx + 0.75f * r, cy - 0.75f * r, t, hex(0xe03030));
    } else if (icon == "key") {
        ic.ring(cx - 0.4f * r, cy - 0.3f * r, r * 0.38f, t * 0.8f, col);
        L(-0.15f, -0.05f, 0.7f, 0.7f), L(0.45f, 0.45f, 0.25f, 0.65f);
    } else if (icon == "door") {
        ic.fillRound(int(cx - 0.5f * r), int(cy - 0.8f * r), int(r), int(1.6f * r), std::max(1, int(0.4f * r)), col);
        ic.fillCircle(cx + 0.25f * r, cy + 0.1f * r, std::max(1.0f, r * 0.1f), hex(0x3a2a18));
    } else if (icon == "skull") {
        ic.fillCircle(cx, cy - 0.15f * r, r * 0.62f, col);
        R(-0.35f, 0.25f, 0.7f, 0.45f, col);
        Rgba hole = hex(0x201820);
        ic.fillCircle(cx - 0.25f * r, cy - 0.15f * r, r * 0.17f, hole),
            ic.fillCircle(cx + 0.25f * r, cy - 0.15f * r, r * 0.17f, hole);
        R(-0.2f, 0.45f, 0.08f, 0.25f, hole), R(0.0f, 0.45f, 0.08f, 0.25f, hole), R(0.2f, 0.45f, 0.08f, 0.25f, hole);
    } else if (icon == "x10") {
        return false; // drawn as text by the caller
    } else if (icon == "stairs") {
        // Left edge and width change by the same 0.35 r per step, so the right edge stays at 0.7 r
        // while the steps climb: the last one starts at 0.35 r and is 0.35 r wide.
        for (int k = 0; k < 4; ++k) R(-0.7f + k * 0.35f, 0.45f - k * 0.35f, 1.4f - k * 0.35f, 0.3f, col);
    } else if (icon == "video") {
        ic.fillRound(int(cx - 0.75f * r), int(cy - 0.45f * r), int(1.05f * r), int(0.9f * r), 2, col);
        ic.fillPoly({{cx + 0.3f * r, cy}, {cx + 0.75f * r, cy - 0.4f * r}, {cx + 0.75f * r, cy + 0.4f * r}}, col);
    } else if (icon == "equip" || icon == "unequip") {
        ic.fillPoly({{cx - 0.6f * r, cy - 0.6f * r},
                     {cx + 0.6f * r, cy - 0.6f * r},
                     {cx + 0.6f * r, cy + 0.05f * r},
                     {cx, cy + 0.75f * r},
                     {cx - 0.6f * r, cy + 0.05f * r}},
                    col);
        // The two words share the body and differ only in the arrow: green and pointing down to
        // equip, red and pointing up to unequip.
        Rgba a = icon == "equip" ? hex(0x40b040) : hex(0xd04040);
        L(-0.0f, -0.35f, 0.0f, 0.3f);
        ic.fillPoly(
            icon == "equip"
                ? std::vector<Pt>{{cx - 0.3f * r, cy}, {cx + 0.3f * r, cy}, {cx, cy + 0.4f * r}}
                : std::vector<Pt>{{cx - 0.3f * r, cy - 0.1f * r}, {cx + 0.3f * r, cy - 0.1f * r}, {cx, cy - 0.5f * r}},
            a);
    } else {
        // Both false returns come before anything is drawn, so ic is still empty and the caller
        // can go on to its text fallback.
        return false;
    }
    return true;
}

// Any icon word: the shared set first, then the ones above; text as the last resort.
void anyIcon(Ctx& ctx, Canvas& c, const std::string& icon, int x, int y, int s, Rgba col) {
    // The shared set is asked for "gold" when the motif says "coin"; a false result means the word
    // is unknown there and the search goes on.
    if (drawIcon(c, icon == "coin" ? "gold" : icon, x, y, s, s, col)) return;
    // The layer is as large as the target, so x and y need no conversion, and the outline follows
    // the icon alone instead of everything already painted on c.
    Canvas ic(c.w, c.h);
    if (extraIcon(ic, icon, float(x), float(y), float(s), col)) {
        ic.outline(hex(0x1a1020));
        c.blit(ic, 0, 0);
        return;
    }
    TextStyle st;
    st.maxPx = std::max(6, s * 7 / 10);
    // The text box is half as wide again as the icon box and stays centred on it: with s = 20 it
    // starts 5 pixels further left and is 30 wide. Words usually need that width.
    ctx.fonts.draw(c, x - s / 4, y, s + s / 2, s, icon == "x10" ? "x10" : icon, Lang::EN, st);
}

// An explicit pos key wins. Otherwise a canvas wider than one and a half times its height puts the
// icon left: with h = 40, a width of 60 still gives "center" and 61 gives "left". Any pos other
// than "left" or "top" is treated as centred by overlayIcon.
std::string posOf(const Motif& m, const Canvas& c) {
    std::string p = m.get("pos");
    if (!p.empty()) return p;
    return c.w > c.h * 3 / 2 ? "left" : "center";
}

// Places the subject's icon on a canvas that is otherwise left untouched. The left and centred
// layouts keep clear of a strip at the bottom, lip pixels high, by centring in the height that
// remains.
void overlayIcon(Ctx& ctx, Canvas& c) {
    std::string pos = posOf(ctx.m, c);
    int lip = std::max(2, c.h / 10);
    int s, x, y;
    if (pos == "left") {
        // For 120 x 40 the lip is 4, so s = 36 * 62 / 100 = 22, x = (40 - 22) / 2 + 2 = 11 and y =
        // (36 - 22) / 2 = 7: the icon is centred in the left third, nudged right by 2.
        s = (c.h - lip) * 62 / 100;
        x = std::max(2, (c.w / 3 - s) / 2 + 2);
        y = (c.h - lip - s) / 2;
    } else if (pos == "top") {
        s = c.h * 48 / 100;
        x = (c.w - s) / 2;
        y = std::max(2, c.h / 12);
    } else {
        s = std::min(c.w, c.h - lip) * 6 / 10;
        x = (c.w - s) / 2;
        y = (c.h - lip - s) / 2;
    }
    Rgba col = motifHasColour(ctx.m) ? motifColour(ctx.m, hex(0xfff8e8)) : hex(0xfff8e8);
    anyIcon(ctx, c, ctx.m.subject, x, y, s, col);
}

// A translucent rounded sheet over the whole canvas, with an optional symbol in its middle. The
// colour is darkened by 0.4, so even a bright motif colour gives a dim cover.
void coverOverlay(Ctx& ctx, Canvas& c) {
    Rgba col = motifColour(ctx.m, hex(0x000000));
    // The value ends up in a uint8_t, so the motif has to keep alpha within 0 to 255.
    int a = ctx.m.num("alpha", 150);
    int rad = std::clamp(std::min(c.w, c.h) / 10, 1, 5);
    c.fillRound(0, 0, c.w, c.h, rad, withAlpha(darker(col, 0.4f), uint8_t(a)));
    std::string icon;
    // If several of these words are present, the last one in the motif wins; without any, the
    // cover stays plain.
    for (auto& w : ctx.m.words)
        if (w == "skull" || w == "mute" || w == "lock") icon = w;
    if (icon.empty()) return;
    int s = std::min(c.w, c.h) * 55 / 100;
    anyIcon(ctx, c, icon, (c.w - s) / 2, (c.h - s) / 2, s, hex(0xf0ece0));
}

// Paints only the border and the corners and leaves the middle of the canvas as it was.
void frameOverlay(Ctx& ctx, Canvas& c) {
    Rgba col = motifColour(ctx.m, hex(0xf0c040));
    Ramp r = rampOf(col);
    int t = std::clamp(std::min(c.w, c.h) / 14, 2, 4);
    // From the outside in: a one-pixel line at 0, a band of t - 1 pixels starting at 1, and a
    // closing line at t. With t = 2 that makes three pixels in all.
    c.strokeRect(0, 0, c.w, c.h, r[0]);
    c.strokeRect(1, 1, c.w - 2, c.h - 2, r[2], t - 1);
    c.fillRect(2, 1, c.w - 4, 1, r[4]);
    c.strokeRect(t, t, c.w - 2 * t, c.h - 2 * t, r[0]);
    // Corner flourishes.
    int o = std::min(c.w, c.h) / 5;
    for (int sx : {0, 1})
        for (int sy : {0, 1}) {
            int x = sx ? c.w - o : 0, y = sy ? c.h - o : 0;
            // A fresh mask for every corner: a reused one would still hold the earlier triangles,
            // and paintShape would shade those again.
            Canvas m(c.w, c.h);
            m.fillPoly({{float(sx ? c.w : 0), float(sy ? c.h : 0)},
                        {float(sx ? c.w - o : o), float(sy ? c.h : 0)},
                        {float(sx ? c.w : 0), float(sy ? c.h - o : o)}},
                       hex(0xffffff));
            c.paintShape(m, r, 1);
            // The bright dot sits two pixels in from both edges; on the far side that is c.w - 3
            // or c.h - 3, the mirror image of 2.
            c.set(sx ? x + o - 3 : x + 2, sy ? y + o - 3 : y + 2, r[4]);
        }
}

// The pointed shapes face right, with their tips at w - 1 on the middle line, so whoever turns the
// picture must take that as its zero direction. Colours come from the motif only where col is
// used; several subjects have fixed ones.
void projectile(Ctx& ctx, Canvas& c) {
    const std::string& s = ctx.m.subject;
    Rgba col = motifColour(ctx.m, hex(0xc8d0dc));
    float w = float(c.w), h = float(c.h), cy = h / 2;
    Canvas p(c.w, c.h);
    auto shaft = [&](Rgba sc) { p.line(1, cy, w - 5, cy, std::max(1.0f, h / 6), sc); };
    if (s == "arrow" || s == "firearrow" || s == "bolt" || s == "dart") {
        // Head and fletching have fixed lengths of 5 and 4 pixels and only the shaft stretches
        // with the canvas. The shaft stops at w - 5, just inside the head, which is drawn after it
        // and hides the joint.
        shaft(s == "bolt" ? hex(0x6a4a30) : hex(0xc8a070));
        p.fillPoly({{w - 1, cy}, {w - 6, cy - h * 0.45f}, {w - 6, cy + h * 0.45f}},
                   s == "firearrow" ? hex(0xf08020) : col);
        if (s != "dart") {
            p.fillPoly({{0, cy - h * 0.45f}, {4, cy}, {0, cy + h * 0.45f}}, hex(0xf0f0f0));
        }
        if (s == "firearrow") p.fillCircle(w - 4, cy, h * 0.45f, hex(0xffc040, 200));
    } else if (s == "fireball" || s == "orb" || s == "spit") {
        Rgba core = s == "fireball" ? hex(0xffd040) : col;
        Rgba tail = s == "fireball" ? hex(0xe04010) : darker(col, 0.2f);
        // Five discs from 0.3 w to 0.7 w grow from 0.15 h to 0.43 h while their alpha rises from
        // 100 to 220, so the trail fades backwards. The core is painted last, over the largest
        // one.
        for (int k = 0; k < 5; ++k)
            p.fillCircle(w * 0.3f + k * w * 0.1f, cy, h * (0.15f + k * 0.07f), withAlpha(tail, uint8_t(100 + k * 30)));
        p.fillCircle(w * 0.7f, cy, h * 0.42f, core);
        p.fillCircle(w * 0.65f, cy - h * 0.12f, std::max(1.0f, h * 0.12f), hex(0xffffff));
    } else if (s == "shuriken" || s == "chakram") {
        // One pixel is kept free all round so that the outline added at the end still fits on the
        // canvas.
        float r = std::min(w, h) / 2 - 1;
        if (s == "shuriken") {
            std::vector<Pt> v;
            // Eight corners alternate between the full radius and 0.35 of it, which gives a star
            // with four blades.
            for (int k = 0; k < 8; ++k) {
                float a = k * kPi / 4, rr = k % 2 ? r * 0.35f : r;
                v.push_back({w / 2 + std::cos(a) * rr, cy + std::sin(a) * rr});
            }
            p.fillPoly(v, col);
        } else {
            p.ring(w / 2, cy, r, std::max(2.0f, r * 0.4f), col);
        }
        p.fillCircle(w / 2, cy, std::max(1.0f, r * 0.2f), hex(0x303038));
    } else if (s == "boomerang") {
        p.line(w * 0.15f, h * 0.15f, w * 0.55f, cy, std::max(2.0f, h / 5), hex(0xa87038));
        p.line(w * 0.55f, cy, w * 0.15f, h * 0.85f, std::max(2.0f, h / 5), hex(0xa87038));
    } else if (s == "axe" || s == "hammer" || s == "knife") {
        p.line(2, cy, w * 0.6f, cy, std::max(1.0f, h / 7), hex(0x8a5a30));
        if (s == "axe") p.fillPoly({{w * 0.55f, cy}, {w - 1, cy - h * 0.45f}, {w - 1, cy + h * 0.45f}}, col);
        else if (s == "hammer")
            p.fillRect(int(w * 0.6f), int(cy - h * 0.4f), std::max(2, int(w * 0.3f)), int(h * 0.8f), hex(0x8c94a4));
        else p.fillPoly({{w * 0.5f, cy - h * 0.2f}, {w - 1, cy}, {w * 0.5f, cy + h * 0.2f}}, col);
    } else if (s == "stone") {
        p.fillCircle(w / 2, cy, std::min(w, h) * 0.42f, hex(0x8a8698));
    } else if (s == "ice" || s == "thorn") {
        p.fillPoly({{w - 1, cy}, {w * 0.3f, cy - h * 0.35f}, {1, cy}, {w * 0.3f, cy + h * 0.35f}},
                   s == "ice" ? hex(0xa0e0ff) : hex(0x58a040));
    } else if (s == "web") {
        float r = std::min(w, h) / 2 - 1;
        // Four full diameters, 45 degrees apart, make eight spokes.
        for (int k = 0; k < 4; ++k) {
            float a = k * kPi / 4;
            p.line(w / 2 - std::cos(a) * r, cy - std::sin(a) * r, w / 2 + std::cos(a) * r, cy + std::sin(a) * r, 1,
                   hex(0xf0f0f0));
        }
        p.ring(w / 2, cy, r * 0.6f, 1, hex(0xf0f0f0));
        p.ring(w / 2, cy, r, 1, hex(0xf0f0f0));
    } else {
        p.fillCircle(w / 2, cy, std::min(w, h) * 0.4f, col);
    }
    // The web consists of one-pixel threads, which a dark rim on both sides would swamp.
    if (s != "web") p.outline(hex(0x1a1020));
    c.blit(p, 0, 0);
}

// Turns an item's subject into the entry kind that drawItem branches on. The match is exact, and a
// word in none of the lists becomes "icon-item", so a new weapon, off-hand or armour word has to
// be listed here as well to be drawn as equipment. "mail" counts as armour here, although
// drawItem's own icon-item branch draws a letter for it.
std::string itemKindFor(const std::string& s) {
    static const char* const weapons[] = {"sword",   "axe",      "mace",   "spear",     "bow",   "staff",    "dagger",
                                          "hammer",  "wand",     "scythe", "boomerang", "sling", "shuriken", "crossbow",
                                          "chakram", "blowpipe", "knife",  "club",      "lance"};
    static const char* const offhands[] = {"shield", "buckler", "tome", "orb", "quiver", "lantern"};
    static const char* const armours[] = {"plate", "mail", "leather", "robe"};
    for (auto* w : weapons)
        if (s == w) return "equip-weapon";
    for (auto* w : offhands)
        if (s == w) return "equip-offhand";
    for (auto* w : armours)
        if (s == w) return "equip-armor";
    if (s == "amulet" || s == "necklace") return "equip-necklace";
    if (s == "ring") return "equip-ring";
    if (s == "stone") return "stone";
    if (s == "rune") return "rune";
    return "icon-item";
}

// Composes the picture from back to front: container, glow, item. The motif's subject names the
// container, and its remaining words and keys describe the item.
void openedContainer(Ctx& ctx, Canvas& c) {
    Frame f(c.w, c.h, 32, 1);
    bool crate = ctx.m.subject == "crate";
    // The container: an open chest, or a broken crate's planks.
    Entry ce{ctx.e.name + "#box", c.w, c.h, "floor-thing", "", "", "", crate ? "crate-piece brown" : "chest-open", ""};
    if (crate) {
        c.fillEllipse(f.x(16), f.y(28.5f), f.d(13), f.d(2.5f), hex(0x000000, 90));
        Rgba wood = hex(0xa8743c);
        partPoly(c, {f.p(3, 27), f.p(12, 20), f.p(15, 23), f.p(7, 30)}, wood);
        partPoly(c, {f.p(18, 24), f.p(29, 21), f.p(30, 25), f.p(19, 28)}, wood);
        partPoly(c, {f.p(10, 29), f.p(22, 28), f.p(22, 31), f.p(10, 31)}, darker(wood, 0.15f));
    } else {
        // The chest is not painted here but comes from drawEntry under the "floor-thing" kind, so
        // it looks the same as the open chest drawn elsewhere from that motif.
        Canvas box = drawEntry(ce, ctx.lang, ctx.fonts);
        c.blit(box, 0, 0);
    }
    // The item, raised above the container with a glow.
    std::string rest;
    // The words and keys are written back into one motif text and parsed again, so the first item
    // word becomes the subject: words "potion", "red" and a key size with value 2 give "potion red
    // size=2".
    for (auto& w : ctx.m.words) rest += (rest.empty() ? "" : " ") + w;
    for (auto& [k, v] : ctx.m.keys) rest.append(" ").append(k).append("=").append(v);
    Motif im = parseMotif(rest);
    int s = std::min(c.w, c.h) * 62 / 100;
    // The fields are filled by position: kind is the fourth and the motif text the eighth, so they
    // must follow the order in which Entry declares them.
    Entry ie{ctx.e.name + "#item", s, s, itemKindFor(im.subject), "", "", "", rest, ""};
    Canvas item = drawEntry(ie, ctx.lang, ctx.fonts);
    float gx = c.w / 2.0f, gy = c.h * 0.38f;
    // The glow has to come after the container and before the item, or it would be hidden by the
    // one or wash out the other.
    c.fillCircle(gx, gy, s * 0.45f, hex(0xfff0a0, 70));
    c.fillCircle(gx, gy, s * 0.3f, hex(0xfff0a0, 60));
    // The item is centred on the glow. On 64 x 64, s = 39 and gy = 24.32, so it lands at x = 12, y
    // = 4.
    c.blit(item, (c.w - s) / 2, int(gy - s / 2.0f));
}

// Groups of "at x N, N and N (D down)" in a role text.
std::vector<std::pair<std::vector<int>, int>> slotGroups(const std::string& role) {
    // "at x 119, 167, 220 (6 down)" gives {119, 167, 220} with 6. pos only moves forward and never
    // passes role.size(), which matters because compare throws beyond the end.
    std::vector<std::pair<std::vector<int>, int>> out;
    size_t pos = 0;
    while ((pos = role.find("at x ", pos)) != std::string::npos) {
        pos += 5;
        std::vector<int> xs;
        // Used when the text gives no "(N down)" after the numbers.
        int down = 4;
        for (;;) {
            size_t end = pos;
            while (end < role.size() && std::isdigit(static_cast<unsigned char>(role[end]))) ++end;
            int x = 0;
            // No digit, or a number that parseInt rejects, ends the list; what was read before is
            // kept.
            if (end == pos || !parseInt(role.substr(pos, end - pos), x)) break;
            xs.push_back(x);
            pos = end;
            // A comma continues the list only if a digit follows, so ordinary prose after the last
            // number is not swallowed.
            if (role.compare(pos, 2, ", ") == 0 && pos + 2 < role.size() &&
                std::isdigit(static_cast<unsigned char>(role[pos + 2])))
                pos += 2;
            else if (role.compare(pos, 5, " and ") == 0) pos += 5;
            else break;
        }
        if (role.compare(pos, 2, " (") == 0) {
            size_t end = pos + 2;
            while (end < role.size() && std::isdigit(static_cast<unsigned char>(role[end]))) ++end;
            if (end > pos + 2 && role.compare(end, 5, " down") == 0)
                parseInt(role.substr(pos + 2, end - pos - 2), down); // kept at 4 if out of range
        }
        // An "at x " without any number after it leaves no group, so callers may rely on
        // xs.front() and xs.back().
        if (!xs.empty()) out.emplace_back(xs, down);
    }
    return out;
}

// Builds the bar in layers: stone background, brass edge, then wells placed from the role text,
// and last the parts with fixed positions. The top bar carries its brass at the bottom and the
// other bar at the top, so the metal lies on opposite sides in the two.
void hudBar(Ctx& ctx, Canvas& c) {
    bool top = ctx.m.subject == "top" || ctx.m.has("top");
    Rgba stone = hex(0x3a3444), brass = hex(0xc8963c);
    c.vgradient(0, 0, c.w, c.h, hex(0x4a4254), hex(0x2a2430), 6);
    Dice d(ctx.seed);
    // Upright joints every 30 pixels in rows 10 high; y / 10 % 2 shifts every other row by 15, as
    // in a brick wall.
    for (int y = 3; y < c.h; y += 10)
        for (int x = (y / 10 % 2) * 15; x < c.w; x += 30) c.fillRect(x, y, 1, 10, darker(stone, 0.3f));
    c.speckle(ctx.seed, hex(0x5a5266), 30);
    int edge = top ? c.h - 3 : 0;
    c.fillRect(0, edge, c.w, 3, brass);
    c.fillRect(0, top ? c.h - 3 : 2, c.w, 1, lighter(brass, 0.4f));
    c.fillRect(0, top ? c.h - 1 : 0, c.w, 1, hex(0x1a1008));
    // Slot positions as the role text gives them: "at x 119, 167, 220 (6 down)".
    std::vector<std::pair<std::vector<int>, int>> groups = slotGroups(ctx.e.role);
    // Only whether this list is empty matters below: one of the known words switches the top bar
    // from square slots to counters. Which icon is drawn depends on the number's position in its
    // group.
    std::vector<std::string> icons;
    static const char* const known[] = {"food", "gold", "hor"};
    for (auto& w : ctx.m.words)
        for (auto* k : known)
            if (w == k) icons.push_back(w);
    for (size_t g = 0; g < groups.size(); ++g) {
        auto& [xs, down] = groups[g];
        for (size_t i = 0; i < xs.size(); ++i) {
            if (top && !icons.empty()) {
                // Counters: one recessed strip; food, gold and hor get their icon before the number
                // (the second number is the food capacity, after the food).
                // The stage name owns the left 69 units: nothing is drawn there.
                int left = std::max(xs.front() - 14, 70);
                // Drawn once, with the first number, so that the strip lies under the icons that
                // follow. For 119, 167, 220 it starts at 105 and is 155 wide, ending 40 past the
                // last number.
                if (i == 0) insetCell(c, left, down - 3, xs.back() + 40 - left, 22, hex(0x241e2c));
                // An icon needs 12 pixels before its number and is left out if it would begin
                // before the strip does.
                if ((i == 0 || i == 2 || i == 3) && xs[i] - 12 >= left) {
                    std::string ic = i == 0 ? "food" : i == 2 ? "gold" : "hor";
                    drawIcon(c, ic, xs[i] - 12, down + 2, 11, 11, hex(0xffffff));
                }
            } else {
                // The first group in the role text gets the larger cells, the later ones the
                // smaller.
                int s = g == 0 ? 54 : 46;
                insetCell(c, xs[i], down, s, s, hex(0x241e2c));
            }
        }
    }
    if (!top) {
        c.fillRect(0, c.h - 28, c.w, 28, hex(0x1a1420, 200));
        c.fillRect(0, c.h - 28, c.w, 1, brass);
    } else {
        // This well covers x from 1 to 68, which is why the counters above are held at 70 or more.
        insetCell(c, 1, 1, 68, 22, hex(0x241e2c));
        // The HP and MP bars run in thin wells below their numbers (which stand at 47..58).
        insetCell(c, 81, 59, 37, 8, hex(0x1a1420));
        insetCell(c, 151, 59, 37, 8, hex(0x1a1420));
        // Pairs: food / capacity between their counters, floor / floor count in their strip
        // with a flight of stairs before it.
        // The food pair has no room before its first number (the stage name ends there):
        // its icon stands between food and capacity, where the other pairs have a slash.
        if (groups.size() > 0 && groups[0].first.size() >= 2) {
            const auto& xs = groups[0].first;
            // Halfway between the end of the first number, taken as 30 wide, and the start of the
            // second: for 119 and 167 that is (149 + 167) / 2 = 158.
            const int mid = (xs[0] + 30 + xs[1]) / 2, down = groups[0].second;
            Canvas ic(c.w, c.h);
            drawIcon(ic, "food", mid - 5, down + 1, 10, 10, hex(0xffffff));
            ic.outline(hex(0x140c18), 1);
            c.blit(ic, 0, 0);
        }
        insetCell(c, 0, 27, 64, 19, hex(0x241e2c));
        separator(c, 29, 30, 43);
        // Three blocks share their right edge at x = 11 and get 3 pixels narrower and higher each
        // time, which forms the steps.
        for (int k = 0; k < 3; ++k)
            c.fillRect(2 + k * 3, 39 - k * 3, 9 - k * 3, 3, k % 2 ? hex(0xa89880) : hex(0xc8b8a0));
    }
}

void logo(Ctx& ctx, Canvas& c) {
    // The frame is square with the canvas height as its side, so the emblem stays at the left
    // however wide the logo is.
    Frame f(c.h, c.h, 32, 2);
    // Emblem at the left: crossed sword over a shield.
    Canvas em(c.w, c.h);
    partPoly(em, {f.p(6, 5), f.p(26, 5), f.p(26, 15), f.p(16, 29), f.p(6, 15)}, hex(0x3858b8));
    em.fillRect(int(f.x(15)), int(f.y(5)), std::max(1, int(f.d(2))), int(f.d(22)), hex(0xf0c040));
    partLine(em, f.x(4), f.y(28), f.x(28), f.y(4), f.d(2.5f), hex(0xd8e0ec), 1);
    partLine(em, f.x(8), f.y(20), f.x(12), f.y(24), f.d(2.5f), hex(0xf0c040), 1);
    c.blit(em, 0, 0);
    std::string t = ctx.text();
    if (t.empty()) t = ctx.lang == Lang::CN ? "凯沃兰" : "Kelvoran";
    TextStyle st;
    st.top = hex(0xfff6c0), st.bottom = hex(0xe89820), st.outline = hex(0x2a1206);
    st.outlineR = 2;
    st.maxPx = c.h * 6 / 10;
    st.wrap = false;
    // The text box begins 4 pixels inside the emblem's square and reaches exactly to the right
    // edge: on 200 x 48 it starts at 44 and is 156 wide.
    ctx.fonts.draw(c, c.h - 4, 0, c.w - c.h + 4, c.h, t, ctx.lang, st);
}

} // namespace

// Returns false without touching c when the kind is not one of these, so the caller can tell "not
// mine" from "drawn".
bool drawExtra(Ctx& ctx, Canvas& c) {
    const std::string& k = ctx.e.kind;
    if (k == "button-overlay-icon") overlayIcon(ctx, c);
    else if (k == "overlay") coverOverlay(ctx, c);
    else if (k == "frame-overlay") frameOverlay(ctx, c);
    else if (k == "projectile") projectile(ctx, c);
    else if (k == "opened-container") openedContainer(ctx, c);
    else if (k == "hud-bar") hudBar(ctx, c);
    else if (k == "logo") logo(ctx, c);
    else return false;
    return true;
}

} // namespace ag
