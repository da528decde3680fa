#include "tools/assetgen/atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>

namespace ag {

int packShelves(std::vector<Placed>& items, int pageW, int gap) {
    std::vector<Placed*> order;
    for (auto& it : items) order.push_back(&it);
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) {
        if (a->h != b->h) return a->h > b->h;
        if (a->w != b->w) return a->w > b->w;
        return a->name < b->name;
    });
    int x = 0, y = 0, shelfH = 0;
    for (auto* p : order) {
        if (x > 0 && x + p->w > pageW) {
            y += shelfH + gap;
            x = 0;
            shelfH = 0;
        }
        p->x = x;
        p->y = y;
        x += p->w + gap;
        shelfH = std::max(shelfH, p->h);
    }
    return y + shelfH;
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
    for (auto& it : items) sorted.push_back(&it);
    std::sort(sorted.begin(), sorted.end(), [](const Placed* a, const Placed* b) { return a->name < b->name; });
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"" + xmlEscape(imagePath) + "\">\n";
    for (auto* p : sorted)
        s += "  <SubTexture name=\"" + xmlEscape(p->name) + "\" x=\"" + std::to_string(p->x) + "\" y=\"" + std::to_string(p->y) +
             "\" width=\"" + std::to_string(p->w) + "\" height=\"" + std::to_string(p->h) + "\"/>\n";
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
            if (p.a == 0) p = Rgba{};  // keep fully transparent pixels clean for compression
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
