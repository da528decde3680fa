#include "tools/assetgen/atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>

namespace ag {

namespace {

// How far down from its top each stretch of a shelf is taken.
struct Span {
    int x, w, used;
};

struct Shelf {
    int y, h;
    std::vector<Span> sky; // left to right, covering the whole width
};

// The highest free place of w x h in the shelf (then the leftmost); false when none.
bool fitIn(const Shelf& s, int w, int h, int width, int& bestX, int& bestTop) {
    bool found = false;
    for (std::size_t i = 0; i < s.sky.size(); ++i) {
        const int x = s.sky[i].x;
        if (x + w > width) break;
        int top = 0;
        for (std::size_t j = i; j < s.sky.size() && s.sky[j].x < x + w; ++j) top = std::max(top, s.sky[j].used);
        if (top + h > s.h) continue;
        if (!found || top < bestTop) {
            found = true;
            bestX = x;
            bestTop = top;
        }
    }
    return found;
}

void takeIn(Shelf& s, int x, int w, int bottom) {
    std::vector<Span> sky;
    for (const Span& sp : s.sky) {
        const int end = sp.x + sp.w;
        if (end <= x || sp.x >= x + w) {
            sky.push_back(sp);
            continue;
        }
        if (sp.x < x) sky.push_back({sp.x, x - sp.x, sp.used});
        if (sp.x <= x) sky.push_back({x, w, bottom});
        if (end > x + w) sky.push_back({x + w, end - x - w, sp.used});
    }
    // Neighbours taken as far join.
    s.sky.clear();
    for (const Span& sp : sky) {
        if (!s.sky.empty() && s.sky.back().used == sp.used) s.sky.back().w += sp.w;
        else s.sky.push_back(sp);
    }
}

} // namespace

int packShelves(std::vector<Placed>& items, int pageW, int gap) {
    std::vector<Placed*> order;
    order.reserve(items.size());
    for (auto& it : items) order.push_back(&it);
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) {
        if (a->h != b->h) return a->h > b->h;
        if (a->w != b->w) return a->w > b->w;
        return a->name < b->name;
    });
    // Each picture goes where it fits highest on the first shelf with room,
    // under shorter pictures of a taller shelf too; a shelf is as high as its
    // first picture. No picture crosses a shelf's edge, so the page can be
    // cut into bands of rows between shelves. The gap after the last
    // picture of a row or a column may fall off the page.
    const int width = pageW + gap;
    std::vector<Shelf> shelves;
    int height = 0;
    for (auto* p : order) {
        const int w = p->w + gap, h = p->h + gap;
        int x = 0, top = 0;
        Shelf* in = nullptr;
        for (Shelf& s : shelves)
            if (fitIn(s, w, h, width, x, top)) {
                in = &s;
                break;
            }
        if (!in) {
            shelves.push_back({height, h, {{0, width, 0}}});
            height += h;
            in = &shelves.back();
            fitIn(*in, w, h, width, x, top);
        }
        takeIn(*in, x, w, top + h);
        p->x = x;
        p->y = in->y + top;
    }
    return std::max(0, height - gap);
}

bool packAtlas(std::vector<Placed>& items, int& pageW, int& pageH) {
    int widest = 1;
    for (auto& it : items) widest = std::max(widest, it.w);
    for (int w : {1024, 2048, 3072, 4096}) {
        if (w < widest) continue;
        int h = packShelves(items, w);
        if (h <= w || w == 4096) {
            pageW = w;
            pageH = std::max(1, h);
            return h <= 4096;
        }
    }
    return false;
}

static std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"': o += "&quot;"; break;
        default: o += c;
        }
    }
    return o;
}

std::string atlasXml(const std::string& imagePath, const std::vector<Placed>& items) {
    std::vector<const Placed*> sorted;
    sorted.reserve(items.size());
    for (auto& it : items) sorted.push_back(&it);
    std::sort(sorted.begin(), sorted.end(), [](const Placed* a, const Placed* b) { return a->name < b->name; });
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"" + xmlEscape(imagePath) + "\">\n";
    for (auto* p : sorted)
        s += "  <SubTexture name=\"" + xmlEscape(p->name) + "\" x=\"" + std::to_string(p->x) + "\" y=\"" +
             std::to_string(p->y) + "\" width=\"" + std::to_string(p->w) + "\" height=\"" + std::to_string(p->h) +
             "\"/>\n";
    s += "</TextureAtlas>\n";
    return s;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return bool(f);
}

bool savePng(const Canvas& c, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_LockSurface(s);
    for (int y = 0; y < c.h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < c.w; ++x) {
            Rgba p = c.px[size_t(y) * c.w + x];
            if (p.a == 0) p = Rgba{}; // keep fully transparent pixels clean for compression
            row[x * 4 + 0] = p.r;
            row[x * 4 + 1] = p.g;
            row[x * 4 + 2] = p.b;
            row[x * 4 + 3] = p.a;
        }
    }
    SDL_UnlockSurface(s);
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace ag
