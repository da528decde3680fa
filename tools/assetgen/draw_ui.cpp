// Text pictures, plates, panels, buttons, frames and markers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "tools/assetgen/draw.h"

namespace ag {

namespace {

// Where the item detail's row number ends: a four-place label 25 units into the row,
// its 6-unit glyphs stepped by 4, centres up to three digits before x = 42 and shows
// four (1.2k) before x = 44.
constexpr int kRowNumberEnd = 46;

int alignOf(const Motif& m, int def) {
    std::string a = m.get("align");
    if (a == "left") return 0;
    if (a == "right") return 2;
    if (a == "center" || a == "centre") return 1;
    return def;
}

void applySize(const Motif& m, TextStyle& st) {
    int sz = m.num("size", 0);
    if (sz > 0) st.maxPx = sz;
}

bool pairOf(const std::string& v, int& a, int& b) {
    const size_t comma = v.find(',');
    return comma != std::string::npos && parseInt(v.substr(0, comma), a) && parseInt(v.substr(comma + 1), b);
}

// legend=KEY,H: the lowest H rows show, side by side, the pictures whose motif says KEY=1 to
// KEY=9, each on a small tile over its numeral (the gift code's key to its digit pictures).
void drawLegend(Ctx& ctx, Canvas& c, const std::string& key, int rows) {
    std::vector<const Entry*> shown;
    for (int d = 1; d <= 9; ++d)
        if (const Entry* e = catalogued(key, std::to_string(d))) shown.push_back(e);
    if (shown.empty()) return;
    rows = std::clamp(rows, 20, c.h) - 3; // clear of the button row below
    const int n = int(shown.size()), cell = c.w / n, top = c.h - rows - 3;
    const int pic = std::min(cell - 4, rows - 17);
    TextStyle st;
    st.top = hex(0xffffff), st.bottom = hex(0xffe8a0), st.outline = hex(0x1c1008);
    st.maxPx = 14, st.minPx = 9, st.wrap = false;
    for (int i = 0; i < n; ++i) {
        const int x = (c.w - cell * n) / 2 + i * cell;
        c.fillRound(x + 1, top, cell - 2, rows, 3, hex(0x140c18, 200));
        c.fillRound(x + 2, top + 1, cell - 4, rows - 2, 2, hex(0x3a3048, 220));
        Entry small = *shown[size_t(i)];
        small.w = small.h = pic; // drawn at the legend's size, not shrunk
        c.blit(drawEntry(small, ctx.lang, ctx.fonts), x + (cell - pic) / 2, top + 2);
        const std::string digit = parseMotif(shown[size_t(i)]->motif).get(key);
        ctx.fonts.draw(c, x, top + pic + 2, cell, rows - pic - 3, digit, Lang::EN, st);
    }
}

void drawText(Ctx& ctx, Canvas& c) {
    const std::string& k = ctx.e.kind;
    TextStyle st;
    Rgba col;
    bool coloured = false;
    for (auto& w : std::vector<std::string>{ctx.m.subject}) coloured = colourWord(w, col);
    if (!coloured) coloured = motifHasColour(ctx.m), col = motifColour(ctx.m, hex(0xffffff));
    std::string t = ctx.text();
    int x = 0, y = 0, w = c.w, h = c.h;
    // row=Y,H: the words stand in the band from Y, H high (to share a number's line).
    if (std::string band = ctx.m.get("row"); band.find(',') != std::string::npos) {
        const size_t comma = band.find(',');
        int by = 0, bh = 0;
        if (parseInt(band.substr(0, comma), by) && parseInt(band.substr(comma + 1), bh) && by >= 0 && bh > 0 &&
            by + bh <= c.h)
            y = by, h = bh;
    }
    if (int lw = 0, lh = 0; k == "text-title" && ctx.m.keys.count("legend")) {
        const std::string legend = ctx.m.get("legend");
        const size_t comma = legend.find(',');
        int rows = 0;
        if (comma != std::string::npos && parseInt(legend.substr(comma + 1), rows))
            drawLegend(ctx, c, legend.substr(0, comma), rows);
        // box=W,H: the title's own words keep to a centred box (the plate it lies on).
        if (pairOf(ctx.m.get("box"), lw, lh) && lw > 0 && lh > 0 && lw <= c.w && lh <= c.h)
            x = (c.w - lw) / 2, y = (c.h - lh) / 2, w = lw, h = lh;
    }
    if (k == "text-title") {
        st.top = hex(0xfff4b0), st.bottom = hex(0xf0a028), st.outline = hex(0x2a1206);
        st.outlineR = h >= 24 ? 2 : 1;
        st.maxPx = std::clamp(int(h * 0.72f), 8, 40);
        st.wrap = true;
    } else if (k == "text-body") {
        st.top = hex(0xfffaf0), st.bottom = hex(0xeee2c8), st.outline = hex(0x1e1420);
        st.maxPx = std::clamp(int(c.h * 0.6f), 7, 16);
        st.minPx = 6;
        st.wrap = true;
        st.bold = false;
        st.align = alignOf(ctx.m, 1);
        st.lineGap = 1.0f;
        // Body text lies on a plate of its own size: keep clear of the plate's rim.
        st.pad = std::clamp(std::min(c.w, c.h) / 14, 1, 8);
    } else if (k == "text-stat") {
        st.top = hex(0xfff0c8), st.bottom = hex(0xe8c890), st.outline = hex(0x1e1420);
        st.maxPx = std::clamp(int(h * 0.75f), 7, 18);
        st.align = alignOf(ctx.m, 0);
        st.minPx = 5;
    } else if (k == "text-refusal") {
        st.top = hex(0xffffff), st.bottom = hex(0xffe070), st.outline = hex(0x301010);
        st.maxPx = std::clamp(int(c.h * 0.55f), 7, 18);
        st.wrap = true;
    } else if (k == "text-plain") {
        st.top = st.bottom = hex(0x3a2818);
        st.outlineR = 0, st.shadow = false, st.bold = false;
        st.maxPx = std::clamp(int(c.h * 0.6f), 7, 16);
        st.wrap = true;
        st.align = alignOf(ctx.m, 1);
    } else if (k == "monster-name" || k == "text-name") {
        c.fillRound(0, 0, c.w, c.h, std::min(4, c.h / 3), hex(0x140c18, 170));
        c.fillRect(2, c.h - 2, c.w - 4, 1, hex(0xc89038, 200));
        st.top = hex(0xffffff), st.bottom = hex(0xf0d8a8);
        st.maxPx = std::clamp(int(c.h * 0.72f), 7, 18);
        st.minPx = 5;
        x = 1, w = c.w - 2, h = c.h - 1;
    } else if (k == "tip") {
        c.fillRound(0, 0, c.w, c.h, std::min(6, c.h / 3), hex(0x100a18, 175));
        c.strokeRect(0, 0, c.w, c.h, hex(0x6a5230, 120));
        int b = std::min(c.h - 4, 16);
        // A little lamp glyph before the hint.
        c.fillCircle(3 + b / 2.0f, c.h / 2.0f - 1, b * 0.36f, hex(0xffe060));
        c.fillRect(3 + b / 2 - b / 6, c.h / 2 + b / 4 - 1, std::max(2, b / 3), std::max(2, b / 6), hex(0xa0a0b0));
        c.set(3 + b / 2 - 1, c.h / 2 - b / 4, hex(0xffffff));
        st.top = hex(0xfff8e8), st.bottom = hex(0xe8dcc0);
        st.maxPx = std::clamp(int(c.h * 0.55f), 7, 15);
        st.minPx = 6;
        st.wrap = true;
        st.bold = false;
        st.align = 0;
        x = b + 5, w = c.w - b - 7;
    } else if (k == "text-row") {
        // The words stand on the row's number line: a number label at row + 6 has its
        // digits at row + 7 to row + 15, so a picture taller than the row spacing lowers
        // its 16-unit box to share their middle.
        if (c.h >= 19) y = 3, h = 16;
        st.top = hex(0xfff8ec), st.bottom = hex(0xe8dcc8), st.outline = hex(0x140c18);
        st.maxPx = std::clamp(int(h * 0.8f), 6, 16);
        st.minPx = 5;
        st.pad = 0;
        st.bold = true;
        st.align = alignOf(ctx.m, 0);
        // Rows with a number (align=right) leave the tier marker and the number their
        // room at the left and start their words right after it, so both read as one.
        if (st.align == 2) x = kRowNumberEnd, w = c.w - kRowNumberEnd, st.align = 0;
    } else { // text-label, button-label
        st.top = hex(0xffffff), st.bottom = hex(0xf0e8d8);
        st.maxPx = std::clamp(int(c.h * 0.72f), 7, 28);
        st.minPx = 5;
        st.align = alignOf(ctx.m, 1);
        // Two short lines read better than one tiny one in a tall enough box.
        st.wrap = ctx.m.has("wrap") || c.h >= 18;
        if (k == "button-label") {
            st.outlineR = c.h >= 26 ? 2 : 1, st.bottom = hex(0xffe8a0);
            std::string pos = ctx.m.get("pos");
            int lip = std::max(2, c.h / 10);
            // from=N: a small icon leaves the caption more room, from x = N on.
            const int from = std::clamp(ctx.m.num("from", c.w / 3), 0, c.w / 2);
            if (pos == "right") x = from, w = c.w - from - 2, h = c.h - lip;
            else if (pos == "bottom") y = c.h * 52 / 100, h = c.h - y - lip / 2;
            else if (pos == "center") h = c.h - lip;
            // Ideographs fill their em: they may take more of a short caption box.
            st.maxPx = std::clamp(int(h * (ctx.lang == Lang::CN ? 0.8f : 0.66f)), 7, 26);
            // Captions beside an icon share one size across a dialog's buttons.
            if (pos == "right" && ctx.lang == Lang::EN) st.maxPx = std::min(st.maxPx, 13);
            st.wrap = true;
        }
    }
    if (k == "text-label" && ctx.m.has("tag")) {
        // A small coloured tag with dark letters: no outline to eat its few pixels.
        c.fillRound(0, 0, c.w, c.h, std::min(3, c.h / 3), hex(0x1a1008));
        c.fillRound(1, 1, c.w - 2, c.h - 2, std::min(2, c.h / 3), motifColour(ctx.m, hex(0xf2d048)));
        st.top = st.bottom = hex(0x2a1006);
        st.outlineR = 0, st.shadow = false, st.pad = 0, st.wrap = false;
        st.maxPx = c.h, st.minPx = 6;
        x = 1, w = c.w - 2, y = 0, h = c.h;
        noteCaption(ctx, ctx.fonts.draw(c, x, y, w, h, ctx.text(), ctx.lang, st));
        return;
    }
    int indent = ctx.m.num("indent", 0);
    if (indent > 0 && indent < w - 4) x += indent, w -= indent;
    // Captions are never drawn below the smallest legible size; one line is preferred
    // while it fits at that size (two-line captions beside one-line ones read badly).
    const bool caption = k == "text-label" || k == "text-stat" || k == "text-row" || k == "button-label" ||
                         k == "monster-name" || k == "text-name";
    const int floorPx = minCaptionPx(ctx.lang);
    if (caption && h >= floorPx + 2) {
        st.minPx = std::max(st.minPx, floorPx);
        st.maxPx = std::max(st.maxPx, st.minPx);
        // The largest size that fits: on one line if any way fits there, else wrapped; each
        // as drawn, without its padding, then without its shadow too.
        bool chosen = false;
        for (bool wrap : {false, true}) {
            if (chosen || (wrap && !st.wrap)) continue;
            if (!wrap && st.wrap && (ctx.m.has("wrap") || t.find('\n') != std::string::npos)) continue;
            TextStyle a = st, best = st;
            a.wrap = wrap;
            int bestPx = 0;
            for (int step = 0; step < 3; ++step) {
                if (step == 1) a.pad = 0;
                if (step == 2) a.shadow = false, a.outlineR = std::min(a.outlineR, 1);
                bool fits = false;
                int px = 0;
                ctx.fonts.wrapped(t, ctx.lang, w, h, a, &px, &fits);
                if (fits && px > bestPx) bestPx = px, best = a;
            }
            if (bestPx > 0) st = best, chosen = true;
        }
        if (!chosen) st.pad = 0, st.shadow = false, st.outlineR = std::min(st.outlineR, 1);
    }
    if (coloured && k == "text-row") st.top = lighter(col, 0.55f), st.bottom = lighter(col, 0.15f);
    else if (coloured) st.top = lighter(col, 0.45f), st.bottom = col;
    applySize(ctx.m, st);
    if (t.empty()) t = ctx.e.name;
    // A number label drawn over the picture from x = end on: the words stop before it.
    int end = ctx.m.num("end", 0);
    // unit=ICON,X: what the number counts, an icon at X on the number's row (tailrow).
    if (int ux = 0, uy = ctx.m.num("tailrow", 0); ctx.m.keys.count("unit") && uy > 0) {
        const std::string unit = ctx.m.get("unit");
        const size_t comma = unit.find(',');
        if (comma != std::string::npos && parseInt(unit.substr(comma + 1), ux) && ux >= 0 && ux + 11 <= c.w &&
            uy + 12 <= c.h) {
            Canvas ic(c.w, c.h);
            drawIcon(ic, unit.substr(0, comma), ux, uy + 1, 11, 11, hex(0xffffff));
            ic.outline(hex(0x140c18), 1);
            c.blit(ic, 0, 0);
        }
    }
    // tailrow=Y: the words after the last '|' are a caption ending before the number,
    // on the number's row at Y; the words before it fill the box above that row.
    int tailRow = ctx.m.num("tailrow", 0);
    size_t bar = t.rfind('|');
    if (tailRow > 8 && tailRow < h && bar != std::string::npos) {
        TextStyle cap = st;
        cap.wrap = false;
        cap.align = 2;
        cap.maxPx = std::min(st.maxPx, 15);
        cap.bold = true;
        int capEnd = end > x + 8 && end < x + w ? end : x + w;
        noteCaption(ctx, ctx.fonts.draw(c, x, tailRow - 4, capEnd - x, std::min(20, c.h - tailRow + 4),
                                        t.substr(bar + 1), ctx.lang, cap));
        t = t.substr(0, bar);
        h = std::min(h, tailRow - 4) - y;
    } else {
        if (end > x + 4 && end < x + w) w = end - x;
        // A one-line caption on the number's row (no '|'): the number follows the words.
        if (tailRow > 3 && tailRow + 16 <= h && bar == std::string::npos) {
            y = tailRow - 4, h = 20, st.wrap = false;
            st.maxPx = std::min(st.maxPx, 15);
        }
    }
    t.erase(std::remove(t.begin(), t.end(), '|'), t.end());
    noteCaption(ctx, ctx.fonts.draw(c, x, y, w, h, t, ctx.lang, st));
}

Rgba plateColour(const Motif& m, Rgba def) { return motifColour(m, def); }

void drawButton(Ctx& ctx, Canvas& c) {
    const std::string& k = ctx.e.kind;
    Rgba base = plateColour(ctx.m, hex(0xc07838));
    std::string icon = ctx.m.get("icon");
    if (k == "button-icon" && icon.empty()) icon = ctx.m.subject;
    bool round = k == "button-icon" && std::abs(c.w - c.h) <= 4;
    if (round) {
        Ramp r = rampOf(base);
        float cx = c.w / 2.0f, cy = c.h / 2.0f, rad = std::min(c.w, c.h) / 2.0f;
        c.fillCircle(cx, cy, rad, r[0]);
        c.fillCircle(cx, cy + 0.5f, rad - 1, r[1]);
        c.fillCircle(cx, cy - 1, rad - 2, r[2]);
        c.fillEllipse(cx, cy - rad * 0.35f, rad * 0.72f, rad * 0.42f, r[3]);
        c.set(int(cx - rad * 0.45f), int(cy - rad * 0.5f), r[4]);
    } else {
        bevelPlate(c, 0, 0, c.w, c.h, base, std::clamp(std::min(c.w, c.h) / 5, 2, 8));
    }
    if (k == "button-plate") return;
    int lip = std::max(2, c.h / 10);
    std::string t = ctx.text();
    if (!icon.empty() && (t.empty() || k == "button-icon")) {
        int s = std::min(c.w, c.h) * 6 / 10;
        drawIcon(c, icon, (c.w - s) / 2, (c.h - lip - s) / 2, s, s, hex(0xfff8e8));
        return;
    }
    if (t.empty()) return;
    TextStyle st;
    st.top = hex(0xffffff), st.bottom = hex(0xfff0c0);
    st.outline = rampOf(base)[0];
    st.maxPx = std::clamp(int((c.h - lip) * 0.66f), 7, 26);
    st.minPx = 5;
    st.wrap = true;
    int ix = 0;
    if (!icon.empty()) {
        int s = (c.h - lip) * 6 / 10;
        drawIcon(c, icon, 4, (c.h - lip - s) / 2, s, s, hex(0xfff8e8));
        ix = s + 4;
    }
    noteCaption(ctx, ctx.fonts.draw(c, ix + 2, 1, c.w - ix - 4, c.h - lip - 1, t, ctx.lang, st));
}

void drawSwitch(Ctx& ctx, Canvas& c) {
    bool on = ctx.m.subject != "off" && !ctx.m.has("off");
    Rgba track = on ? hex(0x48b048) : hex(0x6a6070);
    int h = c.h, w = c.w;
    c.fillRound(0, 0, w, h, h / 2, rampOf(track)[0]);
    c.fillRound(1, 1, w - 2, h - 2, h / 2 - 1, rampOf(track)[1]);
    c.fillRound(2, 3, w - 4, h - 5, h / 2 - 2, rampOf(track)[2]);
    float kr = h / 2.0f - 2;
    float kx = on ? w - h / 2.0f : h / 2.0f;
    partEllipse(c, kx, h / 2.0f, kr, kr, hex(0xe8e4f0), 1);
    std::string t = ctx.text();
    if (t.empty()) t = on ? (ctx.lang == Lang::CN ? "开" : "ON") : (ctx.lang == Lang::CN ? "关" : "OFF");
    TextStyle st;
    st.maxPx = std::clamp(int(h * 0.55f), 6, 18);
    st.minPx = 5;
    int tx = on ? 3 : h;
    ctx.fonts.draw(c, tx, 0, w - h - 3, h, t, ctx.lang, st);
}

void drawPlate(Ctx& ctx, Canvas& c) {
    Rgba base = motifColour(ctx.m, hex(0x4a3e5e));
    Ramp r = rampOf(base);
    int rad = std::clamp(std::min(c.w, c.h) / 6, 2, 8);
    Rgba trim = ctx.m.has("plain") ? r[3] : hex(0xc8963c);
    c.fillRound(0, 0, c.w, c.h, rad, hex(0x140c18));
    c.fillRound(1, 1, c.w - 2, c.h - 2, rad - 1, rampOf(trim)[1]);
    c.fillRound(2, 2, c.w - 4, c.h - 4, std::max(0, rad - 2), trim);
    c.fillRound(3, 3, c.w - 6, c.h - 6, std::max(0, rad - 2), hex(0x140c18));
    c.vgradient(4, 4, c.w - 8, c.h - 8, r[3], r[1], std::clamp(c.h / 8, 2, 6));
    c.fillRect(4, 4, c.w - 8, 1, r[4]);
    // Little corner studs.
    if (c.w > 40 && c.h > 20) {
        for (auto [x, y] : {std::pair{2, 2}, {c.w - 4, 2}, {2, c.h - 4}, {c.w - 4, c.h - 4}}) {
            c.fillRect(x, y, 2, 2, hex(0xffe8a0));
        }
    }
    if (ctx.m.has("slash") || ctx.m.keys.count("slash")) {
        // The separator of a number pair laid over the plate ("slash=X": its centre; "low":
        // in the lower half, where the numbers stand).
        const int sx = ctx.m.num("slash", c.w / 2);
        const int y0 = ctx.m.has("low") ? c.h * 5 / 8 : 5, y1 = c.h - 5;
        separator(c, sx, y0, y1);
        // "icon=NAME" with "low": what the pair counts, in the upper half above the numbers.
        if (ctx.m.has("low") && ctx.m.keys.count("icon")) {
            const int s = std::min(c.h / 2 - 8, c.w / 3);
            Canvas ic(c.w, c.h);
            drawIcon(ic, ctx.m.get("icon"), (c.w - s) / 2, 5, s, s, hex(0xf0e8d8));
            ic.outline(hex(0x140c18), 1);
            c.blit(ic, 0, 0);
        }
    }
    // A price plate carries what the price is paid in at its left; the number follows it.
    for (const char* unit : {"coin", "hor"}) {
        if (!ctx.m.has(unit) || ctx.m.has("slash") || c.h < 14) continue;
        const int s = std::min(c.h - 6, 11);
        Canvas ic(c.w, c.h);
        drawIcon(ic, unit, 3, (c.h - s) / 2, s, s, hex(0xffffff));
        ic.outline(hex(0x140c18), 1);
        c.blit(ic, 0, 0);
        break;
    }
    std::string t = ctx.text();
    if (!t.empty()) {
        TextStyle st;
        st.top = hex(0xfff4b0), st.bottom = hex(0xf0b040), st.outline = hex(0x1c1008);
        st.maxPx = std::clamp(int(c.h * 0.6f), 7, 24);
        st.wrap = true;
        noteCaption(ctx, ctx.fonts.draw(c, 4, 3, c.w - 8, c.h - 6, t, ctx.lang, st));
    }
}

void drawBar(Ctx& ctx, Canvas& c) {
    bool stones = ctx.m.has("stone");
    Rgba base = stones ? hex(0x2a2436) : motifColour(ctx.m, hex(0x2a2436));
    c.fillRound(0, 0, c.w, c.h, std::min(6, c.h / 3), hex(0x100a14));
    c.fillRound(1, 1, c.w - 2, c.h - 2, std::min(5, c.h / 3), hex(0x8a6a3c));
    c.fillRound(2, 2, c.w - 4, c.h - 4, std::min(4, c.h / 3), base);
    c.fillRect(3, 2, c.w - 6, 1, lighter(base, 0.2f));
    std::vector<std::string> icons;
    static const char* const known[] = {"food", "gold", "hor", "hp", "mp", "coin", "medal", "heart", "mana"};
    std::vector<std::string> all{ctx.m.subject};
    all.insert(all.end(), ctx.m.words.begin(), ctx.m.words.end());
    for (auto& w : all)
        for (auto* k : known)
            if (w == k) icons.push_back(w);
    if (stones) {
        // Forge stone strip: one stone per grade, its count to the right.
        int n = 0;
        for (auto& [k, v] : ctx.m.keys) (void)k, (void)v, ++n;
        // Stones stay small: a short count is centred on its place and starts left of it.
        int grades = 4, slotW = (c.w - 4) / grades, s = std::min(c.h - 6, 20);
        for (int i = 0; i < grades; ++i) {
            Entry se{ctx.e.name + "#stone", s, s, "stone", "", "", "", "stone tier=" + std::to_string(i + 1), ""};
            Canvas st = drawEntry(se, ctx.lang, ctx.fonts);
            c.blit(st, 1 + i * slotW, (c.h - s) / 2);
        }
        return;
    }
    if (icons.empty()) return;
    // at=X,X,...: each icon's x, just before the counters the game lays over the bar;
    // each recess runs from its icon to the next one.
    std::vector<int> at;
    std::string list = ctx.m.get("at");
    for (size_t p = 0; p < list.size();) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        int x = 0;
        if (!parseInt(list.substr(p, q - p), x)) {
            at.clear(); // a list that does not read: the icons spread evenly
            break;
        }
        at.push_back(x);
        p = q + 1;
    }
    if (at.size() == icons.size()) {
        int s = std::min(c.h - 10, 11);
        for (size_t i = 0; i < icons.size(); ++i) {
            int sx = std::clamp(at[i], 2, c.w - 4);
            int ex = i + 1 < at.size() ? std::clamp(at[i + 1], sx + 4, c.w - 2) - 1 : c.w - 3;
            insetCell(c, sx - 1, 4, ex - sx + 1, c.h - 8, hex(0x3a3248));
            drawIcon(c, icons[i], sx, (c.h - s) / 2, s, s, hex(0xffffff));
        }
        // slash=X: the separator between the food and its capacity.
        if (ctx.m.keys.count("slash")) separator(c, ctx.m.num("slash", c.w / 2), 6, c.h - 6);
        return;
    }
    int slotW = (c.w - 4) / int(icons.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        int sx = 2 + int(i) * slotW;
        insetCell(c, sx + 2, 4, slotW - 4, c.h - 8, hex(0x3a3248));
        int s = std::min(c.h - 10, slotW / 3);
        drawIcon(c, icons[i], sx + 4, (c.h - s) / 2, s, s, hex(0xffffff));
    }
}

void drawGauge(Ctx& ctx, Canvas& c) {
    bool frame = ctx.e.kind == "gauge-frame";
    Rgba col = motifColour(ctx.m, hex(0xd83838));
    if (ctx.m.has("mp")) col = hex(0x3c7ce8);
    if (ctx.m.has("hp")) col = hex(0xd83838);
    if (ctx.m.has("xp")) col = hex(0xe8c030);
    int rad = std::min(3, c.h / 2);
    if (frame) {
        c.fillRound(0, 0, c.w, c.h, rad, hex(0x100a14));
        c.fillRound(1, 1, c.w - 2, c.h - 2, rad, hex(0x2a2230));
        c.fillRect(2, 1, c.w - 4, 1, hex(0x1a141e));
        return;
    }
    Ramp r = rampOf(col);
    // gap=N: the top N rows stay clear (a picture laid over the bar's end covers the rest).
    const int gap = std::clamp(ctx.m.num("gap", 0), 0, c.h - 1), h = c.h - gap;
    c.fillRect(0, gap, c.w, h, r[2]);
    c.fillRect(0, gap, c.w, std::max(1, h / 3), r[3]);
    c.fillRect(0, gap, c.w, 1, r[4]);
    c.fillRect(0, c.h - std::max(1, h / 4), c.w, std::max(1, h / 4), r[1]);
}

void drawCell(Ctx& ctx, Canvas& c) {
    Rgba base = motifColour(ctx.m, hex(0x3a3248));
    if (ctx.m.has("lock")) {
        // A cell that cannot be used: dimmed, a dull grey rim and a padlock in the middle.
        int rad = std::clamp(std::min(c.w, c.h) / 10, 1, 4);
        c.fillRound(0, 0, c.w, c.h, rad, hex(0x0c0a10, 235));
        c.fillRound(2, 2, c.w - 4, c.h - 4, std::max(0, rad - 1), hex(0x4a4652));
        c.fillRound(3, 3, c.w - 6, c.h - 6, std::max(0, rad - 1), hex(0x15121a, 215));
        const int s = std::min(c.w, c.h) / 2;
        Canvas lock(c.w, c.h);
        drawIcon(lock, "lock", (c.w - s) / 2, (c.h - s) / 2, s, s, hex(0x7a7484));
        lock.outline(hex(0x0c0a10), 1);
        c.blit(lock, 0, 0);
        return;
    }
    if (ctx.m.has("hollow")) {
        // A selection look laid over an icon: bright rim, clear centre.
        Ramp r = rampOf(motifHasColour(ctx.m) ? base : hex(0xf0c040));
        int rad = std::clamp(std::min(c.w, c.h) / 10, 1, 4);
        Canvas m(c.w, c.h);
        m.fillRound(0, 0, c.w, c.h, rad, hex(0xffffff));
        m.fillRound(3, 3, c.w - 6, c.h - 6, std::max(0, rad - 1), Rgba{});
        for (int j = 3; j < c.h - 3; ++j)
            for (int i = 3; i < c.w - 3; ++i) m.set(i, j, Rgba{});
        c.paintShape(m, r, 1, true);
        return;
    }
    insetCell(c, 0, 0, c.w, c.h, base);
    static const std::map<std::string, std::string> ghosts = {
        {"sword", "equip-weapon"},   {"shield", "equip-offhand"}, {"rune", "rune"},
        {"ring", "equip-ring"},      {"armour", "equip-armor"},   {"armor", "equip-armor"},
        {"amulet", "equip-necklace"}};
    auto g = ghosts.find(ctx.m.subject);
    if (ctx.e.kind == "placeholder" && g != ghosts.end()) {
        // The empty slot shows a faint outline of what belongs in it.
        int s = std::min(c.w, c.h) * 7 / 10;
        std::string motif = g->first == "armour" || g->first == "armor" ? "plate"
                            : g->first == "rune"                        ? "heal"
                                                                        : g->first;
        Entry ge{ctx.e.name + "#ghost", s, s, g->second, "", "", "", motif, ""};
        Canvas item = drawEntry(ge, ctx.lang, ctx.fonts);
        for (auto& p : item.px)
            if (p.a) p = Rgba{150, 140, 175, uint8_t(p.a * 0.45f)};
        c.blit(item, (c.w - s) / 2, (c.h - s) / 2);
        return;
    }
    if (ctx.e.kind == "placeholder" && ctx.m.subject == "blank") return;
    if (ctx.e.kind == "placeholder") {
        c.multiplyAlpha(0.7f);
        TextStyle st;
        st.top = st.bottom = hex(0x9a90b0);
        st.outline = hex(0x1a1424);
        st.maxPx = std::clamp(int(c.h * 0.6f), 6, 30);
        ctx.fonts.draw(c, 0, 0, c.w, c.h, "?", Lang::EN, st);
    }
}

void drawBackdrop(Ctx& ctx, Canvas& c) {
    Rgba col = motifColour(ctx.m, hex(0x000000));
    int a = ctx.m.num("alpha", ctx.e.kind == "solid" ? 255 : 170);
    c.fillRect(0, 0, c.w, c.h, withAlpha(col, uint8_t(std::clamp(a, 0, 255))));
}

void drawQualityFrame(Ctx& ctx, Canvas& c) {
    int tier = motifTier(ctx.m, 0);
    Rgba col = motifHasColour(ctx.m) ? motifColour(ctx.m, tierColour(tier)) : tierColour(tier);
    Ramp r = rampOf(col);
    int rad = std::clamp(std::min(c.w, c.h) / 8, 2, 6);
    if (ctx.m.has("hollow")) {
        Canvas m(c.w, c.h);
        m.fillRound(0, 0, c.w, c.h, rad, hex(0xffffff));
        for (int j = 3; j < c.h - 3; ++j)
            for (int i = 3; i < c.w - 3; ++i) m.set(i, j, Rgba{});
        c.paintShape(m, r, 1, true);
        return;
    }
    c.fillRound(0, 0, c.w, c.h, rad, r[0]);
    c.fillRound(1, 1, c.w - 2, c.h - 2, rad - 1, r[2]);
    // Inside: a dark well lit from the centre by the tier colour.
    float cx = c.w / 2.0f, cy = c.h / 2.0f;
    for (int j = 3; j < c.h - 3; ++j)
        for (int i = 3; i < c.w - 3; ++i) {
            float d = std::hypot((i - cx) / (c.w / 2.0f), (j - cy) / (c.h / 2.0f));
            float t = std::clamp(1.0f - d, 0.0f, 1.0f);
            t = std::floor(t * 4) / 4;
            c.set(i, j, mix(hex(0x1a1424), darker(col, 0.35f), t * 0.8f));
        }
    c.fillRect(3, 2, c.w - 6, 1, r[4]);
    c.fillRect(2, 3, 1, c.h - 6, r[3]);
    // Corner gems.
    for (auto [x, y] : {std::pair{1, 1}, {c.w - 3, 1}, {1, c.h - 3}, {c.w - 3, c.h - 3}}) c.fillRect(x, y, 2, 2, r[4]);
}

void drawCardFrame(Ctx& ctx, Canvas& c) {
    Rgba trim = hex(0xb8c0cc);
    if (ctx.m.has("elite")) trim = hex(0x9c54d0);
    if (ctx.m.has("boss")) trim = hex(0xf0b830);
    trim = motifHasColour(ctx.m) ? motifColour(ctx.m, trim) : trim;
    Ramp r = rampOf(trim);
    int t = std::clamp(std::min(c.w, c.h) / 16, 2, 4);
    Canvas m(c.w, c.h);
    m.fillRound(0, 0, c.w, c.h, t + 1, hex(0xffffff));
    for (int j = t; j < c.h - t; ++j)
        for (int i = t; i < c.w - t; ++i) m.set(i, j, Rgba{});
    c.paintShape(m, r, 1, false);
    c.strokeRect(0, 0, c.w, c.h, r[0]);
    c.strokeRect(t, t, c.w - 2 * t, c.h - 2 * t, r[0]);
    // Corner ornaments.
    int o = t + 2;
    for (auto [x, y] : {std::pair{0, 0}, {c.w - o, 0}, {0, c.h - o}, {c.w - o, c.h - o}}) {
        c.fillRect(x, y, o, o, r[0]);
        c.fillRect(x + 1, y + 1, o - 2, o - 2, r[4]);
    }
    if (ctx.m.has("boss")) {
        // A small crown on the top edge.
        int cw = std::min(c.w / 3, 16), ch = std::max(4, cw / 2);
        float cx = c.w / 2.0f;
        partPoly(c,
                 {{cx - cw / 2.0f, float(ch)},
                  {cx - cw / 2.0f, 0},
                  {cx - cw / 6.0f, ch / 2.0f},
                  {cx, 0},
                  {cx + cw / 6.0f, ch / 2.0f},
                  {cx + cw / 2.0f, 0},
                  {cx + cw / 2.0f, float(ch)}},
                 hex(0xf0c040), 1);
    }
}

void drawMarker(Ctx& ctx, Canvas& c) {
    bool atk = ctx.e.kind == "marker-attack";
    Rgba col = motifColour(ctx.m, atk ? hex(0xe83c30) : hex(0x58d8f0));
    float cx = c.w / 2.0f, cy = c.h / 2.0f, r = std::min(c.w, c.h) / 2.0f - 2;
    // Soft filled square with bright corner brackets.
    c.fillRound(3, 3, c.w - 6, c.h - 6, 4, withAlpha(col, 60));
    int L = std::max(4, c.w / 4), t = std::max(2, c.w / 20);
    for (int sx : {0, 1})
        for (int sy : {0, 1}) {
            int x = sx ? c.w - 2 - L : 2, y = sy ? c.h - 2 - t : 2;
            c.fillRect(x, y, L, t, col);
            int vx = sx ? c.w - 2 - t : 2, vy = sy ? c.h - 2 - L : 2;
            c.fillRect(vx, vy, t, L, col);
        }
    if (atk) {
        Canvas sw(c.w, c.h);
        float s = r * 0.55f;
        for (int k : {-1, 1}) {
            sw.line(cx - k * s, cy - s, cx + k * s, cy + s, std::max(2.0f, r / 7), hex(0xf0f0f8));
            sw.line(cx + k * s * 0.45f - s * 0.25f * k, cy + s * 0.5f - s * 0.2f, cx + k * s * 0.45f + s * 0.25f * k,
                    cy + s * 0.5f + s * 0.2f, std::max(2.0f, r / 6), hex(0xc89038));
        }
        // Hilts drawn as short bars across the lower ends.
        sw.line(cx - s * 0.9f, cy + s * 0.35f, cx - s * 0.35f, cy + s * 0.9f, std::max(2.0f, r / 7), hex(0xc89038));
        sw.line(cx + s * 0.9f, cy + s * 0.35f, cx + s * 0.35f, cy + s * 0.9f, std::max(2.0f, r / 7), hex(0xc89038));
        sw.outline(hex(0x3a0808));
        c.blit(sw, 0, 0);
    } else {
        // Footprint dots pointing the way.
        c.fillCircle(cx, cy, r * 0.22f, withAlpha(col, 230));
        c.ring(cx, cy, r * 0.5f, std::max(1.5f, r / 10), withAlpha(col, 200));
    }
}

void drawLoading(Ctx& ctx, Canvas& c) {
    Rgba sky = hex(0x0e0c24);
    c.vgradient(0, 0, c.w, c.h, sky, hex(0x3a2440), 10);
    Dice d(ctx.seed);
    for (int k = 0; k < c.w * c.h / 300; ++k) {
        int x = d.range(0, c.w - 1), y = d.range(0, c.h * 2 / 3);
        c.set(x, y, d.chance(20) ? hex(0xfff0c0) : hex(0x8888c0));
    }
    // A crescent moon: a disc with a sky-coloured disc over it.
    float mr = std::min(c.w, c.h) * 0.08f, mx = c.w * 0.12f, my = c.h * 0.56f;
    c.fillCircle(mx, my, mr, hex(0xf8f0d0));
    c.fillCircle(mx + mr * 0.45f, my - mr * 0.25f, mr * 0.85f, mix(sky, hex(0x3a2440), 0.1f));
    // Castle silhouette on a hill, lit windows.
    Rgba sil = hex(0x120c18);
    float base = c.h * 0.86f;
    c.fillEllipse(c.w * 0.5f, float(c.h), c.w * 0.75f, c.h * 0.22f, hex(0x1c1424));
    float cw = c.w * 0.46f, cx = c.w * 0.5f;
    c.fillRect(int(cx - cw / 2), int(base - c.h * 0.12f), int(cw), int(c.h * 0.25f), sil);
    for (int k = 0; k < 3; ++k) {
        float tx = cx - cw / 2 + k * cw / 2;
        float th = c.h * (k == 1 ? 0.3f : 0.2f), tw = c.w * 0.09f;
        c.fillRect(int(tx - tw / 2), int(base - th), int(tw), int(th), sil);
        c.fillPoly({{tx - tw * 0.7f, base - th}, {tx + tw * 0.7f, base - th}, {tx, base - th - tw * 1.2f}}, sil);
        c.fillRect(int(tx - 1), int(base - th * 0.7f), 2, 3, hex(0xf0b040));
    }
    for (int i = int(cx - cw / 2); i < cx + cw / 2; i += 6) c.fillRect(i, int(base - c.h * 0.12f) - 3, 3, 3, sil);
    c.fillRect(int(cx - 3), int(base - c.h * 0.06f), 6, int(c.h * 0.06f) + 1, hex(0xf0a030, 200));
    c.fillRect(0, int(base + c.h * 0.06f), c.w, c.h, hex(0x140e1a));
    // The captions: the picture serves both languages, so both are drawn.
    std::string en = ctx.e.en.empty() ? "Kelvoran" : ctx.e.en, zh = ctx.e.zh;
    TextStyle st;
    st.top = hex(0xfff4b0), st.bottom = hex(0xf0a028), st.outline = hex(0x2a1206);
    st.outlineR = 2;
    st.maxPx = std::clamp(c.h / 7, 10, 44);
    ctx.fonts.draw(c, 4, int(c.h * 0.06f), c.w - 8, int(c.h * 0.22f), en, Lang::EN, st);
    if (!zh.empty() && zh != en) {
        st.maxPx = std::clamp(c.h / 9, 9, 36);
        st.outlineR = 1;
        ctx.fonts.draw(c, 4, int(c.h * 0.27f), c.w - 8, int(c.h * 0.17f), zh, Lang::CN, st);
    }
}

} // namespace

bool drawUi(Ctx& ctx, Canvas& c) {
    const std::string& k = ctx.e.kind;
    if (k == "text-title" || k == "text-body" || k == "text-label" || k == "text-stat" || k == "text-name" ||
        k == "monster-name" || k == "text-refusal" || k == "text-plain" || k == "tip" || k == "button-label" ||
        k == "text" || k == "text-row") {
        drawText(ctx, c);
    } else if (k == "button-plate" || k == "button-face" || k == "button-icon" || k == "button") {
        drawButton(ctx, c);
    } else if (k == "switch") {
        drawSwitch(ctx, c);
    } else if (k == "slash") {
        // A thin separator kept off both edges: the numbers beside it stand close.
        // backing=N: a dark block N rows high behind it ends a bar that runs beneath.
        if (int b = std::min(ctx.m.num("backing", 0), c.h); b > 0) c.fillRect(0, 0, c.w, b, hex(0x1a1420));
        separator(c, c.w / 2, 1, c.h - 1);
    } else if (k == "panel") {
        darkPanel(c, 0, 0, c.w, c.h, ctx.seed);
        // bar=X,Y: the resource bar built into the panel, under the counters the game places there,
        // with its icons at "at=" and the food / capacity separator at "slash=" (bar units).
        std::string at = ctx.m.get("bar");
        size_t comma = at.find(',');
        int bx = 0, by = 0;
        if (comma != std::string::npos && parseInt(at.substr(0, comma), bx) && parseInt(at.substr(comma + 1), by)) {
            std::string bar = "food gold hor at=" + ctx.m.get("at", "2,86,129");
            if (ctx.m.keys.count("slash")) bar += " slash=" + ctx.m.get("slash");
            Entry be{ctx.e.name + "#bar", std::min(190, c.w), 24, "bar", "", "", "", bar, ""};
            c.blit(drawEntry(be, ctx.lang, ctx.fonts), bx, by);
        }
        if (!ctx.text().empty()) {
            TextStyle st;
            st.wrap = true;
            st.maxPx = 16;
            ctx.fonts.draw(c, 10, 10, c.w - 20, c.h - 20, ctx.text(), ctx.lang, st);
        }
    } else if (k == "plate") {
        drawPlate(ctx, c);
    } else if (k == "backdrop" || k == "solid") {
        drawBackdrop(ctx, c);
    } else if (k == "bar") {
        drawBar(ctx, c);
    } else if (k == "gauge" || k == "gauge-frame") {
        drawGauge(ctx, c);
    } else if (k == "cell" || k == "placeholder") {
        drawCell(ctx, c);
    } else if (k == "quality-frame") {
        drawQualityFrame(ctx, c);
    } else if (k == "card-frame") {
        drawCardFrame(ctx, c);
    } else if (k == "marker-move" || k == "marker-attack") {
        drawMarker(ctx, c);
    } else if (k == "loading-bg") {
        drawLoading(ctx, c);
    } else if (k == "story-page") {
        drawStoryPage(ctx, c);
    } else {
        return false;
    }
    return true;
}

} // namespace ag
