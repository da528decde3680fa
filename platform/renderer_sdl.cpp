// SDL renderers: a window, and a headless one that draws into an offscreen
// surface only for screenshots. Also the window's event pump.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "platform/display_log.h"
#include "platform/png_rows.h"
#include "platform/renderers.h"
#include "platform/service_backends.h"

namespace plat {

namespace {

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Everything that belongs to one SDL renderer. Pages hold it too, so a page
// that outlives the Renderer object never touches a destroyed SDL renderer.
struct SdlContext {
    bool headless = true;
    bool offscreen = false; // headless, but every frame is drawn (benchmarks)
    bool videoStarted = false;
    bool ttfStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr; // headless drawing surface
    SDL_Texture* checker = nullptr;
    // One open font per pixel size. A null entry records a size that could not be opened, so it is
    // not tried or logged again.
    std::map<int, TTF_Font*> fonts;
    std::string fontPath;
    bool fontSearched = false;

    // Pictures kept at the whole-number scale they are drawn at (nearest
    // neighbour), so drawing them is a plain copy; at most kScaledBytes.
    static constexpr std::size_t kScaledBytes = 24u << 20;
    struct ScaledKey {
        std::uint64_t page;
        int x, y, w, h, k;
        auto operator<=>(const ScaledKey&) const = default; // NOLINT(modernize-use-nullptr): a false finding
    };
    // A row of equal part-transparent pixels, in the picture's own pixels.
    struct Run {
        int x, y, n;
        SDL_Color c;
    };
    struct ScaledCopy {
        SDL_Texture* texture = nullptr; // part-transparent pixels left out
        std::vector<Run> runs;          // and kept here
        // Every opaque pixel in rectangles (picture pixels), when copying
        // them unblended costs less than blending the whole copy.
        std::vector<SDL_Rect> solid;
        // What this copy adds to scaledBytes: the texture's w * h * 4 plus the sizes of runs and
        // solid. The same number must be taken off when the copy goes, or the bound drifts.
        std::size_t bytes = 0;
        std::uint64_t used = 0; // frame
    };
    std::map<ScaledKey, ScaledCopy> scaled;
    // Sum of the bytes of every entry in scaled, plus the renderer's under_ picture when there is
    // one. The strips below are not counted.
    std::size_t scaledBytes = 0;
    std::uint64_t frame = 0;
    // Rows of one colour, copied over what a stretched one-colour picture covers.
    struct Strip {
        SDL_Texture* texture = nullptr;
        int w = 0;
    };
    std::map<std::pair<std::uint32_t, Uint32>, Strip> strips; // colour and pixel format

    // INT_MIN in the other fields gives the lowest possible key of this page, so lower_bound lands
    // on its first copy; the walk ends at the first key of another page.
    void dropScaled(std::uint64_t page) {
        auto it = scaled.lower_bound(ScaledKey{page, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN});
        while (it != scaled.end() && it->first.page == page) {
            SDL_DestroyTexture(it->second.texture);
            scaledBytes -= it->second.bytes;
            it = scaled.erase(it);
        }
    }

    // Order matters: textures go before the renderer that owns them, the renderer before the
    // surface or window it draws to, and fonts before TTF_Quit(). The last page or load to release
    // the context may be what runs this, after the SdlRenderer is gone.
    ~SdlContext() {
        for (auto& [key, copy] : scaled) SDL_DestroyTexture(copy.texture);
        for (auto& [key, strip] : strips) SDL_DestroyTexture(strip.texture);
        for (auto& [px, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (ttfStarted) TTF_Quit();
        if (checker) SDL_DestroyTexture(checker);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Returns the font for a pixel size, starting SDL_ttf and searching the font list on first
    // need. Callers get null when the engine did not start, no font file is readable or this size
    // did not open. A failed TTF_Init() is not remembered, so the next call tries it again.
    TTF_Font* font(int px) {
        auto it = fonts.find(px);
        if (it != fonts.end()) return it->second;
        if (!ttfStarted) {
            if (TTF_Init() != 0) {
                displayLog(std::string("text: font engine did not start: ") + TTF_GetError());
                return nullptr;
            }
            ttfStarted = true;
        }
        if (!fontSearched) {
            fontSearched = true;
            for (const char* p : kFonts) {
                if (SDL_RWops* rw = SDL_RWFromFile(p, "rb")) {
                    SDL_RWclose(rw);
                    fontPath = p;
                    break;
                }
            }
            if (fontPath.empty()) displayLog("text: no usable font installed");
        }
        TTF_Font* f = fontPath.empty() ? nullptr : TTF_OpenFont(fontPath.c_str(), px);
        if (!fontPath.empty() && !f) displayLog("text: cannot open font " + fontPath + ": " + TTF_GetError());
        fonts[px] = f;
        return f;
    }

    // A 2 x 2 magenta and black checker, stretched over missing pictures.
    SDL_Texture* checkerTexture() {
        if (checker) return checker;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return nullptr;
        auto* px = static_cast<Uint32*>(s->pixels);
        Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
        Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
        int pitch = s->pitch / 4;
        px[0] = magenta;
        px[1] = black;
        px[pitch] = black;
        px[pitch + 1] = magenta;
        checker = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        if (checker) SDL_SetTextureScaleMode(checker, SDL_ScaleModeNearest);
        return checker;
    }
};

// A picture held either as a decoded surface or as an uploaded texture. texture() turns the first
// into the second once and frees the surface, so at most one of them is kept. The shared context
// keeps the SDL renderer alive as long as a page exists, and the serial links the page to its
// scaled copies.
class SdlPage final : public TexturePage {
public:
    SdlPage(std::shared_ptr<SdlContext> ctx, SDL_Surface* surface)
        : ctx_(std::move(ctx)), surface_(surface), w_(surface->w), h_(surface->h), serial_(nextSerial()) {
        // Headless pages stay surfaces until a screenshot needs them drawn.
        if (!ctx_->headless) texture();
    }
    // A page already uploaded.
    SdlPage(std::shared_ptr<SdlContext> ctx, SDL_Texture* texture, int w, int h)
        : ctx_(std::move(ctx)), surface_(nullptr), texture_(texture), w_(w), h_(h), serial_(nextSerial()) {}
    // ctx_ is released only after this body, so the renderer still exists while the copies and the
    // texture are destroyed.
    ~SdlPage() override {
        ctx_->dropScaled(serial_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    int width() const override { return w_; }
    int height() const override { return h_; }

    // Uploads on first use. The surface is freed even when the upload fails, so a failed page
    // returns null from then on and is logged once.
    SDL_Texture* texture() {
        if (!texture_ && surface_) {
            texture_ = SDL_CreateTextureFromSurface(ctx_->renderer, surface_);
            if (!texture_) displayLog(std::string("picture could not be uploaded: ") + SDL_GetError());
            SDL_FreeSurface(surface_);
            surface_ = nullptr;
        }
        return texture_;
    }

    // Never reused, unlike addresses: names the page in the scaled copies.
    std::uint64_t serial() const { return serial_; }

private:
    static std::uint64_t nextSerial() {
        static std::uint64_t next = 0;
        return ++next;
    }
    std::shared_ptr<SdlContext> ctx_;
    SDL_Surface* surface_;
    SDL_Texture* texture_ = nullptr;
    int w_, h_;
    std::uint64_t serial_;
};

// Finds what each region's pixels are like as the rows go by.
class LookScan {
public:
    explicit LookScan(const std::vector<Rect>& regions, int pageW, int pageH) {
        for (const Rect& r : regions) {
            Box b;
            b.x0 = std::clamp(static_cast<int>(std::lround(r.x)), 0, pageW);
            b.y0 = std::clamp(static_cast<int>(std::lround(r.y)), 0, pageH);
            b.x1 = std::clamp(b.x0 + static_cast<int>(std::lround(r.width)), b.x0, pageW);
            b.y1 = std::clamp(b.y0 + static_cast<int>(std::lround(r.height)), b.y0, pageH);
            boxes_.push_back(b);
        }
        order_.resize(boxes_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        std::sort(order_.begin(), order_.end(),
                  [&](std::size_t a, std::size_t b) { return boxes_[a].y0 < boxes_[b].y0; });
    }

    // Rows y0 .. y0 + n - 1 of RGBA bytes.
    void rows(const std::uint8_t* band, int pitch, int y0, int n) {
        // Calls must go down the page without gaps or repeats: next_ only moves forward and a box
        // leaves active_ for good once its last row has passed, so each pixel of a box is looked
        // at once.
        for (int y = y0; y < y0 + n; ++y) {
            while (next_ < order_.size() && boxes_[order_[next_]].y0 <= y) active_.push_back(order_[next_++]);
            std::erase_if(active_, [&](std::size_t i) { return boxes_[i].y1 <= y; });
            const std::uint8_t* row = band + static_cast<std::ptrdiff_t>(y - y0) * pitch;
            for (std::size_t i : active_) scan(boxes_[i], row);
        }
    }

    std::vector<PictureLook> looks() const {
        std::vector<PictureLook> out;
        for (const Box& b : boxes_) {
            // Results come in the order of the regions given. An empty or unscanned region has
            // known false, and with it the other flags, so it is drawn without shortcuts. colour
            // is the first pixel seen and speaks for the whole region only when uniform is set.
            PictureLook l;
            l.known = b.x1 > b.x0 && b.y1 > b.y0 && b.seen;
            l.opaque = l.known && b.opaque;
            l.solidAlpha = l.known && b.solid;
            l.uniform = l.known && b.uniform;
            l.colour = b.first;
            out.push_back(l);
        }
        return out;
    }

private:
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool seen = false, opaque = true, solid = true, uniform = true;
        std::uint32_t first = 0; // 0xRRGGBBAA
    };
    static void scan(Box& b, const std::uint8_t* row) {
        for (int x = b.x0; x < b.x1; ++x) {
            const std::uint8_t* p = row + x * 4;
            const std::uint32_t c =
                (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
            if (!b.seen) {
                b.seen = true;
                b.first = c;
            }
            if (p[3] != 255) b.opaque = false;
            if (p[3] != 0 && p[3] != 255) b.solid = false;
            if (c != b.first) b.uniform = false;
        }
    }
    std::vector<Box> boxes_;
    std::vector<std::size_t> order_, active_;
    std::size_t next_ = 0;
};

// Where a picture of the given height is cut into bands of at most maxRows
// rows: lines no region crosses, the first 0 and the last the height. A band
// grows past maxRows only where regions leave no line to cut at.
std::vector<int> bandCuts(const std::vector<Rect>& regions, int height, int maxRows) {
    // crossed[y] > 0: a region holds both row y - 1 and row y.
    std::vector<int> crossed(static_cast<std::size_t>(height) + 2, 0);
    for (const Rect& r : regions) {
        if (!(r.height > 0) || !std::isfinite(r.y) || !std::isfinite(r.height)) continue;
        const int y0 = static_cast<int>(std::clamp(std::floor(r.y), 0.0, static_cast<double>(height)));
        const int y1 = static_cast<int>(std::clamp(std::ceil(r.y + r.height), 0.0, static_cast<double>(height)));
        if (y1 - y0 < 2) continue;
        ++crossed[static_cast<std::size_t>(y0) + 1];
        --crossed[static_cast<std::size_t>(y1)];
    }
    for (std::size_t y = 1; y < crossed.size(); ++y) crossed[y] += crossed[y - 1];
    std::vector<int> cuts{0};
    // Zero rows would leave the cut at top, and the loop below would not advance.
    maxRows = std::max(1, maxRows);
    for (int top = 0; top < height;) {
        const int want = top + std::min(maxRows, height - top);
        int y = want;
        while (y > top && y < height && crossed[static_cast<std::size_t>(y)] > 0) --y;
        // No free line between top and the wanted one, so the band grows instead. A region on rows
        // 0 to 599 with maxRows 400 gives one band of 600 rows. The height itself is free, so the
        // walk ends there at the latest.
        if (y == top) {
            y = want;
            while (y < height && crossed[static_cast<std::size_t>(y)] > 0) ++y;
        }
        cuts.push_back(y);
        top = y;
    }
    return cuts;
}

// A PNG decoded a few rows at a time straight into its textures, one for
// each band of rows, so the whole decoded picture is never held beside them
// and no one step clears a large texture.
class SdlPageLoad final : public PageLoad {
public:
    using Fallback = std::function<std::shared_ptr<TexturePage>(const std::string&)>;
    SdlPageLoad(std::shared_ptr<SdlContext> ctx, std::string path, std::vector<Rect> regions, int rows,
                std::size_t bandBytes, Fallback fallback)
        : ctx_(std::move(ctx)),
          path_(std::move(path)),
          regions_(std::move(regions)),
          rowsPerStep_(rows),
          bandBytes_(bandBytes),
          fallback_(std::move(fallback)) {}
    ~SdlPageLoad() override {
        if (texture_) SDL_DestroyTexture(texture_);
    }

    // Does one slice of work and returns true when the load is over, whether it worked or not. For
    // each band, one step makes the texture, then further steps each decode, scan and upload up to
    // rowsPerStep_ rows, until the last row turns the texture into a page. A band of 400 rows at
    // 64 rows a step takes 1 + 7 steps.
    bool step() override {
        if (done_) return true;
        if (!opened_) {
            opened_ = true;
            if (!open()) {
                // Not a file this reader takes: the whole picture in one go.
                done_ = true;
                if (auto page = fallback_(path_)) bands_.push_back({page, 0});
                return true;
            }
        }
        const int w = png_.width();
        // The number of finished bands is also the index of the current one, so with cuts 0, 350,
        // 750, 1000 and one band done this is rows 350 to 749.
        const int top = cuts_[bands_.size()], bottom = cuts_[bands_.size() + 1];
        if (!texture_) {
            // Making a texture clears it, which is a step's work of its own.
            texture_ = SDL_CreateTexture(ctx_->renderer, format_, SDL_TEXTUREACCESS_STATIC, w, bottom - top);
            if (!texture_) return fail(SDL_GetError());
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
            return false;
        }
        const int y0 = png_.rowsRead();
        const int n = png_.read(band_.data(), w * 4, std::min(rowsPerStep_, bottom - y0));
        if (n <= 0) return fail(n < 0 ? png_.error() : "rows missing");
        scan_->rows(band_.data(), w * 4, y0, n);
        if (format_ != SDL_PIXELFORMAT_RGBA32) // ARGB8888: B, G, R, A in memory
            for (std::size_t i = 0; i < static_cast<std::size_t>(w) * n * 4; i += 4) std::swap(band_[i], band_[i + 2]);
        SDL_Rect rect{0, y0 - top, w, n};
        if (SDL_UpdateTexture(texture_, &rect, band_.data(), w * 4) != 0) return fail(SDL_GetError());
        if (y0 + n < bottom) return false;
        bands_.push_back({std::make_shared<SdlPage>(ctx_, texture_, w, bottom - top), top});
        texture_ = nullptr;
        // There is one more cut than there are bands, so a picture with 4 cuts is done at 3 bands.
        if (bands_.size() + 1 < cuts_.size()) return false;
        done_ = true;
        looks_ = scan_->looks();
        band_ = {};
        return true;
    }
    std::vector<PageBand> bands() override { return done_ ? bands_ : std::vector<PageBand>{}; }
    std::vector<PictureLook> looks() const override { return looks_; }

private:
    bool open() {
        if (!png_.open(path_) || png_.width() <= 0 || png_.height() <= 0) return false;
        // The format SDL would pick for the decoded picture, so pictures draw as before.
        format_ = SDL_PIXELFORMAT_RGBA32;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(ctx_->renderer, &info) == 0) {
            bool has = false;
            for (Uint32 i = 0; i < info.num_texture_formats; ++i) has = has || info.texture_formats[i] == format_;
            if (!has) format_ = SDL_PIXELFORMAT_ARGB8888;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(png_.width()) * 4;
        cuts_ =
            bandCuts(regions_, png_.height(), static_cast<int>(std::min<std::size_t>(bandBytes_ / rowBytes, INT_MAX)));
        band_.assign(rowBytes * static_cast<std::size_t>(rowsPerStep_), 0);
        scan_ = std::make_unique<LookScan>(regions_, png_.width(), png_.height());
        return true;
    }
    bool fail(const std::string& why) {
        displayLog("picture " + path_ + " did not load: " + why);
        done_ = true;
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        bands_.clear();
        band_ = {};
        return true;
    }

    std::shared_ptr<SdlContext> ctx_;
    std::string path_;
    std::vector<Rect> regions_;
    int rowsPerStep_;
    std::size_t bandBytes_;
    Fallback fallback_;
    PngRows png_;
    Uint32 format_ = SDL_PIXELFORMAT_RGBA32;
    std::vector<int> cuts_;
    std::vector<PageBand> bands_;    // made so far
    SDL_Texture* texture_ = nullptr; // the band being filled
    std::vector<std::uint8_t> band_;
    std::unique_ptr<LookScan> scan_;
    std::vector<PictureLook> looks_;
    bool opened_ = false, done_ = false;
};

Uint8 toByte(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

class SdlRenderer final : public Renderer {
public:
    SdlRenderer(std::shared_ptr<SdlContext> ctx, int w, int h) : ctx_(std::move(ctx)), w_(w), h_(h) {}
    ~SdlRenderer() override {
        dropUnder();
        dropCompetent();
        if (windowFrame_) SDL_DestroyTexture(windowFrame_);
    }

    std::shared_ptr<TexturePage> loadPng(const std::string& path) override {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) {
            displayLog("picture " + path + " did not load: " + IMG_GetError());
            return nullptr;
        }
        return std::make_shared<SdlPage>(ctx_, s);
    }

    // The fallback holds a plain pointer to this renderer, so the renderer object must still exist
    // when the load takes its first step.
    std::unique_ptr<PageLoad> beginPng(const std::string& path, std::vector<Rect> regions, int rowsPerStep,
                                       std::size_t bandBytes) override {
        return std::make_unique<SdlPageLoad>(ctx_, path, std::move(regions), std::max(1, rowsPerStep), bandBytes,
                                             [this](const std::string& p) { return loadPng(p); });
    }

    std::shared_ptr<TexturePage> renderText(const std::string& utf8, int px, std::uint32_t rgba) override {
        px = std::clamp(px, 1, 512);
        TTF_Font* f = ctx_->font(px);
        if (!f) return nullptr;
        SDL_Surface* s = nullptr;
        if (utf8.empty()) {
            s = SDL_CreateRGBSurfaceWithFormat(0, 1, std::max(1, TTF_FontHeight(f)), 32, SDL_PIXELFORMAT_RGBA32);
            if (s) SDL_FillRect(s, nullptr, 0);
        } else {
            SDL_Color c{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8),
                        static_cast<Uint8>(rgba)};
            s = TTF_RenderUTF8_Blended(f, utf8.c_str(), c);
        }
        if (!s) {
            displayLog(std::string("text did not render: ") + TTF_GetError());
            return nullptr;
        }
        return std::make_shared<SdlPage>(ctx_, s);
    }

    void markOffscreen() { ctx_->offscreen = true; }
    int outputWidth() const override { return w_; }
    int outputHeight() const override { return h_; }

    void drawFrame(const std::vector<RootPtr>& roots) override {
        if (ctx_->offscreen) {
            drawAll(roots);
            SDL_RenderFlush(ctx_->renderer);
            return;
        }
        if (ctx_->headless) return; // headless draws only for screenshots
        SDL_Renderer* r = ctx_->renderer;
        SDL_SetRenderTarget(r, nullptr);
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(r, &ww, &wh);
        if ((ww == w_ && wh == h_) || !frameTarget()) {
            drawAll(roots);
        } else {
            // A window of another size (resized, or a high-density screen): the
            // game draws at its own size, then the frame is scaled into the
            // window nearest-neighbour, letterboxed by the logical size.
            SDL_SetRenderTarget(r, windowFrame_);
            drawAll(roots);
            SDL_SetRenderTarget(r, nullptr);
            SDL_RenderSetClipRect(r, nullptr);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            SDL_SetTextureBlendMode(windowFrame_, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r, windowFrame_, nullptr, nullptr);
        }
        SDL_RenderPresent(r);
        pace();
    }

    void recordSprites(bool on) override {
        if (on && !recording_) recorded_.clear();
        recording_ = on;
    }
    std::size_t recordedSprites() const override { return recorded_.size(); }

    std::uint64_t pictureHash() const override {
        SDL_Surface* t = ctx_->target;
        if (!t) return 0;
        std::uint64_t h = 14695981039346656037ull; // FNV-1a
        for (int y = 0; y < t->h; ++y) {
            const auto* row = static_cast<const Uint8*>(t->pixels) + y * t->pitch;
            // Hashes w * 4 bytes of a row, leaving out any padding up to the pitch, whose contents
            // are not part of the picture.
            for (int i = 0; i < t->w * 4; ++i) h = (h ^ row[i]) * 1099511628211ull;
        }
        return h;
    }

    DrawCounts drawCounts() const override {
        DrawCounts c = counts_;
        c.scaledBytes = ctx_->scaledBytes;
        return c;
    }

    std::unique_ptr<RecordedFrame> takeRecorded() override {
        auto f = std::make_unique<Recorded>();
        f->commands.swap(recorded_);
        return f;
    }

    bool drawPlain(const RecordedFrame& frame) override {
        auto* f = dynamic_cast<const Recorded*>(&frame);
        if (!f) return false;
        plainAll(f->commands);
        return true;
    }

    bool drawCompetent(const RecordedFrame& frame) override {
        auto* f = dynamic_cast<const Recorded*>(&frame);
        if (!f) return false;
        if (competentFor_ != f) {
            dropCompetent();
            competentFor_ = f;
        }
        competentAll(f->commands);
        return true;
    }

    std::vector<std::uint32_t> picture() const override {
        SDL_Surface* t = ctx_->target;
        std::vector<std::uint32_t> out;
        if (!t) return out;
        out.resize(static_cast<std::size_t>(t->w) * t->h);
        SDL_ConvertPixels(t->w, t->h, t->format->format, t->pixels, t->pitch, SDL_PIXELFORMAT_ARGB8888, out.data(),
                          t->w * 4);
        return out;
    }

    bool drawRecordedPlain(const std::string& pngPath) override {
        plainAll(recorded_);
        if (pngPath.empty()) return true;
        if (!ctx_->target || IMG_SavePNG(ctx_->target, pngPath.c_str()) != 0) {
            displayLog("picture " + pngPath + " not written");
            return false;
        }
        return true;
    }

    // Draws the roots anew instead of reading the last frame: a plain headless renderer has not
    // drawn one, and a window's buffer is not dependable after presenting. As drawAll() runs, the
    // counters change too, and so does the recorded frame while recording is on.
    bool screenshot(const std::vector<RootPtr>& roots, const std::string& pngPath) override {
        SDL_Renderer* r = ctx_->renderer;
        if (ctx_->headless) {
            drawAll(roots);
            SDL_RenderFlush(r);
            if (IMG_SavePNG(ctx_->target, pngPath.c_str()) != 0) {
                displayLog("screenshot " + pngPath + " not written: " + IMG_GetError());
                return false;
            }
            return true;
        }
        // Window: draw the frame into a texture of the output size and read it back.
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
        if (!t || SDL_SetRenderTarget(r, t) != 0) {
            if (t) SDL_DestroyTexture(t);
            displayLog(std::string("screenshot: no render target: ") + SDL_GetError());
            return false;
        }
        drawAll(roots);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
        bool ok = s && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
                  IMG_SavePNG(s, pngPath.c_str()) == 0;
        if (!ok) displayLog("screenshot " + pngPath + " not written: " + SDL_GetError());
        if (s) SDL_FreeSurface(s);
        SDL_SetRenderTarget(r, nullptr);
        SDL_DestroyTexture(t);
        return ok;
    }

private:
    // The texture a frame is drawn into when the window is not the game's size.
    bool frameTarget() {
        if (windowFrame_) return true;
        if (noWindowFrame_) return false;
        windowFrame_ = SDL_CreateTexture(ctx_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
        if (!windowFrame_) {
            noWindowFrame_ = true;
            displayLog(std::string("no frame texture, the window is drawn scaled: ") + SDL_GetError());
            return false;
        }
        SDL_SetTextureScaleMode(windowFrame_, SDL_ScaleModeNearest);
        return true;
    }

    void pace() {
        // 60 frames a second even where vsync runs faster or is missing.
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        const double frame = 1.0 / 60.0;
        double now = SDL_GetPerformanceCounter() / freq;
        // After a stall of more than a quarter of a second the schedule restarts from now;
        // otherwise the loop would run many frames without a wait to catch up. Shorter delays are
        // caught up.
        if (nextFrame_ <= 0 || now - nextFrame_ > 0.25) nextFrame_ = now; // first frame, or a long stall
        nextFrame_ += frame;
        double wait = nextFrame_ - now;
        // Whole milliseconds only: a wait of 16.67 ms sleeps 16. The lost part does not add up,
        // because nextFrame_ advances by sixtieths of a second and not from the time of waking.
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
    }

    void drawAll(const std::vector<RootPtr>& roots) {
        SDL_Renderer* r = ctx_->renderer;
        ++ctx_->frame;
        frame_ = {};
        counts_ = {};
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r, &sx, &sy);
        SDL_Rect port{};
        SDL_RenderGetViewport(r, &port);
        SDL_GetRendererOutputSize(r, &frame_.targetW, &frame_.targetH);
        // Rectangles reach SDL's blits as they are given only without scaling or offset.
        frame_.unitScale = sx == 1 && sy == 1 && port.x == 0 && port.y == 0;
        SDL_RendererInfo info;
        frame_.software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        frame_.clip = {0, 0, frame_.targetW, frame_.targetH};
        // The tree's pictures and quads in drawing order, then drawn.
        commands_.clear();
        for (const auto& root : roots) {
            if (!root || root->disposed()) continue;
            const Rect& v = root->viewport();
            rootClip_ = {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                         static_cast<int>(std::lround(v.width)), static_cast<int>(std::lround(v.height))};
            Matrix m;
            m.tx = v.x;
            m.ty = v.y;
            drawObject(*root, m, 1, 1, false);
        }
        if (recording_) recorded_ = commands_;
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        clipSet_ = false;
        std::size_t from = 0;
        const std::size_t n = commands_.size();
        const std::size_t cover = coverIndex();
        // Counted over frames in a row with a see-through cover of a changing screen.
        const int underChanges = underChanges_;
        underChanges_ = 0;
        if (cover < n) {
            const Sprite& c = commands_[cover].sprite;
            const SDL_Rect& area = commands_[cover].clip;
            bool inside = true; // every command before it draws within its root
            for (std::size_t i = 0; i < cover && inside; ++i) {
                SDL_Rect both;
                inside =
                    SDL_IntersectRect(&commands_[i].clip, &area, &both) && SDL_RectEquals(&both, &commands_[i].clip);
            }
            if (inside && (c.look->colour & 0xFF) == 255 && c.alpha == 255) {
                // Nothing drawn before an opaque cover of its root shows.
                from = cover;
                counts_.hidden = cover;
            } else if (cover == 0 && frame_.software) {
                // A see-through cover on the cleared target gives one colour
                // all over its root: found once, then filled.
                const std::uint64_t key = std::uint64_t{c.look->colour} << 16 | std::uint64_t{c.alpha} << 8 | c.bright;
                SDL_Rect area;
                const SDL_Rect whole{0, 0, frame_.targetW, frame_.targetH};
                SDL_IntersectRect(&commands_[0].clip, &whole, &area);
                if ((!firstCover_.known || firstCover_.key != key) && !SDL_RectEmpty(&area)) {
                    // Drawn on one pixel to find the colour SDL gives it.
                    const SDL_Rect one{area.x, area.y, 1, 1};
                    SDL_RenderSetClipRect(r, &one);
                    frame_.clip = one;
                    copy(c);
                    Uint32 p = 0;
                    firstCover_.known = SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &p, 4) == 0;
                    firstCover_.key = key;
                    firstCover_.pixel = p;
                }
                if (firstCover_.known && firstCover_.key == key) {
                    SDL_RenderSetClipRect(r, &area);
                    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                    const Uint32 p = firstCover_.pixel;
                    SDL_SetRenderDrawColor(r, static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                           static_cast<Uint8>(p), static_cast<Uint8>(p >> 24));
                    SDL_RenderFillRect(r, &area);
                    ++counts_.fills;
                } else {
                    run(0, 1);
                }
                clipSet_ = false;
                from = 1;
            } else if (frame_.software) {
                // What lies under a see-through cover (a dialog's dimmed
                // backdrop) is kept as drawn while it stays the same.
                const std::uint64_t sig = signature(cover);
                const std::uint64_t seen = underSeen_;
                underChanges_ = sig == underSeen_ ? 0 : underChanges + 1;
                underSeen_ = sig;
                underNow_.resize(cover + 1);
                for (std::size_t i = 0; i <= cover; ++i)
                    underNow_[i] = {commandHash(commands_[i]), boundsOf(commands_[i])};
                // Only some pictures under it changed: only their parts are drawn again.
                const bool partly = sig != seen && damaged(cover, damage_);
                const bool keptFits = under_.texture && under_.w == frame_.targetW && under_.h == frame_.targetH;
                if (keptFits && under_.sig == sig) {
                    SDL_SetTextureBlendMode(under_.texture, SDL_BLENDMODE_NONE);
                    SDL_RenderCopy(r, under_.texture, nullptr, nullptr);
                    under_.used = ctx_->frame;
                    counts_.hidden = cover + 1;
                } else if (keptFits && partly && under_.sig == seen) {
                    redrawDamaged(cover, damage_);
                    if (under_.sig != 0) under_.sig = sig;
                } else {
                    run(0, cover + 1);
                    // Under a screen that keeps changing all over, reading the
                    // target back every frame costs more than it saves: the kept
                    // picture's memory goes to the kept copies until it holds still.
                    if (underChanges_ < 2 || partly) keepUnder(sig);
                    else dropUnder();
                }
                underList_.swap(underNow_);
                from = cover + 1;
            }
        }
        run(from, n);
        SDL_RenderSetClipRect(r, nullptr);
        if (!recording_) commands_.clear(); // let go of pages
    }

    void run(std::size_t from, std::size_t to) {
        SDL_Renderer* r = ctx_->renderer;
        for (std::size_t i = from; i < to; ++i) {
            const Command& c = commands_[i];
            // Changes SDL's clip only when it differs from the last one set, and keeps
            // frame_.clip, the part of it inside the target, in step for the drawing helpers.
            if (!clipSet_ || !SDL_RectEquals(&c.clip, &activeClip_)) {
                SDL_RenderSetClipRect(r, &c.clip);
                activeClip_ = c.clip;
                clipSet_ = true;
                const SDL_Rect whole{0, 0, frame_.targetW, frame_.targetH};
                frame_.clip = whole;
                SDL_IntersectRect(&c.clip, &whole, &frame_.clip);
            }
            if (c.isQuad) fill(c.quad);
            else copy(c.sprite);
        }
    }

    // The last picture that covers all its root shows with one colour (a
    // stretched backdrop drawn as a fill); npos when there is none.
    std::size_t coverIndex() const {
        // Searches from the end so that as much as possible is skipped or kept. npos is larger
        // than any index, so the test cover < n in drawAll() fails for it.
        if (!frame_.unitScale) return std::string::npos;
        for (std::size_t i = commands_.size(); i-- > 0;) {
            const Command& c = commands_[i];
            if (c.isQuad) continue;
            const Sprite& sp = c.sprite;
            // Turned, flipped or additive pictures are passed over: the shortcuts in drawAll()
            // hold only for plain blending of one colour.
            if (!sp.look || !sp.look->uniform || sp.blend != SDL_BLENDMODE_BLEND || sp.angle != 0 ||
                sp.flip != SDL_FLIP_NONE)
                continue;
            // Cut to whole pixels the same way as in fastCopy(), so what counts as a cover here is
            // handled there by fillUniform().
            const SDL_Rect d{static_cast<int>(sp.dst.x), static_cast<int>(sp.dst.y), static_cast<int>(sp.dst.w),
                             static_cast<int>(sp.dst.h)};
            const bool scaled = d.w != sp.src.w || d.h != sp.src.h;
            SDL_Rect area;
            const SDL_Rect whole{0, 0, frame_.targetW, frame_.targetH};
            if (!SDL_IntersectRect(&c.clip, &whole, &area)) continue;
            SDL_Rect covered;
            if (scaled && SDL_IntersectRect(&d, &area, &covered) && SDL_RectEquals(&covered, &area)) return i;
        }
        return std::string::npos;
    }

    // What the commands up to and including `last` draw, as one number.
    std::uint64_t signature(std::size_t last) const {
        std::uint64_t h = 14695981039346656037ull;
        mixInto(h, static_cast<std::uint64_t>(frame_.targetW) << 32 | static_cast<std::uint32_t>(frame_.targetH));
        for (std::size_t i = 0; i <= last; ++i) mixInto(h, commandHash(commands_[i]));
        return h;
    }

    // Reads back what the target holds now as the picture under the cover.
    void keepUnder(std::uint64_t sig) {
        // Keeps the target's present contents for later frames. The ways out without success leave
        // a signature of 0 or no texture; the current frame is complete either way, and a later
        // one draws its commands again.
        SDL_Renderer* r = ctx_->renderer;
        const int w = frame_.targetW, h = frame_.targetH;
        const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
        if (!under_.texture || under_.w != w || under_.h != h) {
            dropUnder();
            // It shares the kept copies' memory bound: the copies drawn under
            // the cover are the ones it stands in for.
            if (!makeRoom(bytes, true)) return;
            under_.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!under_.texture) return;
            under_.w = w;
            under_.h = h;
            ctx_->scaledBytes += bytes;
        }
        void* pixels = nullptr;
        int pitch = 0;
        // Cleared before the pixels are overwritten, so a failure half way cannot leave the old
        // signature on new contents.
        under_.sig = 0;
        if (SDL_LockTexture(under_.texture, nullptr, &pixels, &pitch) != 0) return;
        const bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
        SDL_UnlockTexture(under_.texture);
        if (ok) under_.sig = sig;
        under_.used = ctx_->frame;
    }

    void dropUnder() {
        if (!under_.texture) return;
        SDL_DestroyTexture(under_.texture);
        ctx_->scaledBytes -= static_cast<std::size_t>(under_.w) * under_.h * 4;
        under_ = {};
    }

    // Walks the tree depth first with children in order, so later ones end up on top. Alpha and
    // brightness multiply down the tree, 0.5 inside 0.5 giving 0.25, and additive blending once
    // set applies to everything below. An object that is invisible, disposed or fully transparent
    // ends its whole branch.
    void drawObject(const DisplayObject& o, const Matrix& parent, double alpha, double bright, bool add) {
        if (!o.visible || o.disposed()) return;
        double a = alpha * o.alpha();
        if (a <= 0) return;
        double b = bright * o.brightness;
        bool additive = add || o.blend == BlendMode::Add;
        Matrix m = o.localMatrix().then(parent);
        if (auto* c = dynamic_cast<const Container*>(&o)) {
            for (const auto& child : c->children()) drawObject(*child, m, a, b, additive);
        } else if (auto* p = dynamic_cast<const Picture*>(&o)) {
            drawPicture(*p, m, a, b, additive);
        } else if (auto* q = dynamic_cast<const Quad*>(&o)) {
            drawQuad(*q, m, a, b, additive);
        }
    }

    void drawPicture(const Picture& p, const Matrix& m, double a, double bright, bool add) {
        const TexturePtr& tex = p.texture();
        if (!tex) return;
        Rect lb = p.localBounds();
        if (lb.width <= 0 || lb.height <= 0) return;
        Sprite sp;
        sp.src = {0, 0, 2, 2};
        bool smooth = p.smoothing;
        auto* page = dynamic_cast<SdlPage*>(tex->page.get());
        if (tex->placeholder || !page) {
            if (!tex->placeholder) return; // made texture without a page: nothing to show
            sp.texture = ctx_->checkerTexture();
            smooth = false;
        } else {
            sp.texture = page->texture();
            sp.page = page;
            // Points into the texture object, so it serves only the frame being built. Replays
            // through plainAll() do not read it.
            if (tex->look.known) sp.look = &tex->look;
            sp.src = {static_cast<int>(std::lround(tex->region.x)), static_cast<int>(std::lround(tex->region.y)),
                      static_cast<int>(std::lround(tex->region.width)),
                      static_cast<int>(std::lround(tex->region.height))};
        }
        if (!sp.texture || sp.src.w <= 0 || sp.src.h <= 0) return;
        // The length of the mapped x axis is the horizontal scale, and the determinant over it the
        // vertical one with its sign. For a = 0, b = 2, c = -2, d = 0: sx = 2, det = 4, sy = 2,
        // and the angle is 90 degrees.
        double sx = std::hypot(m.a, m.b);
        double det = m.a * m.d - m.b * m.c;
        if (sx == 0 || det == 0) return;
        double sy = det / sx;
        sp.angle = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
        // A negative sy means the picture is mirrored. A mirror left to right, a = -1 and d = 1,
        // comes out as a turn of 180 degrees with a vertical flip, which gives the same picture.
        sp.flip = sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        // plainCopy() turns the picture about the rectangle's own corner, so that corner is
        // mapped. With a flip, the drawn top left is the picture's bottom left, hence the height.
        Point corner = m.apply({0, sy < 0 ? lb.height : 0});
        sp.dst = {static_cast<float>(corner.x), static_cast<float>(corner.y), static_cast<float>(lb.width * sx),
                  static_cast<float>(lb.height * std::abs(sy))};
        sp.alpha = toByte(a);
        sp.bright = toByte(bright);
        sp.blend = add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        sp.mode = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        // The page is held only for recordings, which outlive the frame; otherwise the list is
        // cleared at the end of drawAll().
        commands_.push_back({sp, Fill{}, false, rootClip_, recording_ ? tex->page : nullptr});
    }

    // One picture as SDL is asked to draw it.
    struct Sprite {
        SDL_Texture* texture = nullptr;
        SdlPage* page = nullptr;           // nullptr for the placeholder checker
        const PictureLook* look = nullptr; // when known
        SDL_Rect src{};
        SDL_FRect dst{};
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        Uint8 alpha = 255, bright = 255;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_ScaleMode mode = SDL_ScaleModeLinear;
    };

    void copy(const Sprite& sp) {
        if (sp.look && fastCopy(sp)) return;
        ++counts_.plain;
        plainCopy(sp);
    }

    // Faster ways to the very pixels the plain copy gives (SDL's own blends
    // round differently by path, so each case keeps the path SDL would take):
    // - an opaque picture needs no blending;
    // - a stretched one-colour picture is a fill, or, past the target's edges
    //   (where SDL scales into a temporary picture and blends that), strips of
    //   its colour blended the same way;
    // - a picture shown at a whole-number scale, nearest neighbour, is copied
    //   from a copy kept at that scale (software renderer only).
    bool fastCopy(const Sprite& sp) {
        const PictureLook& look = *sp.look;
        if (sp.angle != 0 || sp.flip != SDL_FLIP_NONE || !frame_.unitScale) return false;
        const SDL_Rect d{static_cast<int>(sp.dst.x), static_cast<int>(sp.dst.y), static_cast<int>(sp.dst.w),
                         static_cast<int>(sp.dst.h)};
        if (d.w <= 0 || d.h <= 0) return false;
        const bool scaled = d.w != sp.src.w || d.h != sp.src.h;
        const bool crossing = d.x < 0 || d.y < 0 || d.x + d.w > frame_.targetW || d.y + d.h > frame_.targetH;
        const bool mods = sp.alpha != 255 || sp.bright != 255;
        const bool blend = sp.blend == SDL_BLENDMODE_BLEND;
        if (look.uniform && scaled && blend) return fillUniform(sp, d, crossing);
        const bool opaque = look.opaque && sp.alpha == 255 && blend;
        const SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : sp.blend;
        if (scaled && sp.mode == SDL_ScaleModeNearest && frame_.software) {
            const int k = d.w / sp.src.w;
            const bool whole = k >= 2 && d.w == sp.src.w * k && d.h == sp.src.h * k;
            SDL_Rect inside;
            const bool clipped =
                !crossing && !(SDL_IntersectRect(&d, &frame_.clip, &inside) && SDL_RectEquals(&inside, &d));
            // Part-transparent pixels: SDL blends them while it scales with
            // the arithmetic of a fill (and past the edges otherwise), so
            // they are drawn as fills, and only in that case.
            const bool partly = !look.solidAlpha;
            if (whole && !clipped && (!partly || (!mods && blend && !crossing))) {
                if (const SdlContext::ScaledCopy* c = scaledCopy(sp, k)) {
                    SDL_Renderer* r = ctx_->renderer;
                    SDL_SetTextureAlphaMod(c->texture, sp.alpha);
                    SDL_SetTextureColorMod(c->texture, sp.bright, sp.bright, sp.bright);
                    if (!mods && blend && !c->solid.empty()) {
                        // Blending leaves the clear pixels as they are and
                        // puts the opaque ones down as they stand.
                        SDL_SetTextureBlendMode(c->texture, SDL_BLENDMODE_NONE);
                        for (const SDL_Rect& s : c->solid) {
                            const SDL_Rect from{s.x * k, s.y * k, s.w * k, s.h * k};
                            const SDL_Rect to{d.x + from.x, d.y + from.y, from.w, from.h};
                            SDL_RenderCopy(r, c->texture, &from, &to);
                        }
                    } else {
                        SDL_SetTextureBlendMode(c->texture, mode);
                        SDL_RenderCopy(r, c->texture, nullptr, &d);
                    }
                    ++counts_.scaled;
                    if (!c->runs.empty()) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                    for (const auto& run : c->runs) {
                        SDL_SetRenderDrawColor(r, run.c.r, run.c.g, run.c.b, run.c.a);
                        const SDL_Rect f{d.x + run.x * k, d.y + run.y * k, run.n * k, k};
                        SDL_RenderFillRect(r, &f);
                    }
                    return true;
                }
            }
        }
        if (!opaque) return false;
        Sprite none = sp;
        none.blend = SDL_BLENDMODE_NONE;
        plainCopy(none);
        ++counts_.unblended;
        return true;
    }

    bool fillUniform(const Sprite& sp, const SDL_Rect& d, bool crossing) {
        const std::uint32_t c = sp.look->colour;
        // SDL's modulation: channel * mod / 255, only when the mod is not 255.
        auto mod = [](Uint8 v, Uint8 m) { return m == 255 ? v : static_cast<Uint8>(v * m / 255); };
        const Uint8 a = mod(static_cast<Uint8>(c), sp.alpha);
        if (a == 0) return true; // leaves every pixel as it was
        SDL_Renderer* r = ctx_->renderer;
        if (!crossing) {
            // SDL blends a scaled picture with the same arithmetic as a fill.
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, mod(static_cast<Uint8>(c >> 24), sp.bright),
                                   mod(static_cast<Uint8>(c >> 16), sp.bright),
                                   mod(static_cast<Uint8>(c >> 8), sp.bright), a);
            SDL_RenderFillRect(r, &d);
            ++counts_.fills;
            return true;
        }
        if (!frame_.software) return false;
        SDL_Rect vis;
        if (!SDL_IntersectRect(&d, &frame_.clip, &vis)) return true;
        Uint32 format = 0;
        if (SDL_QueryTexture(sp.texture, &format, nullptr, nullptr, nullptr) != 0) return false;
        SDL_Texture* strip = stripOf(c, format, vis.w);
        if (!strip) return false;
        SDL_SetTextureAlphaMod(strip, sp.alpha);
        SDL_SetTextureColorMod(strip, sp.bright, sp.bright, sp.bright);
        SDL_SetTextureBlendMode(strip, SDL_BLENDMODE_BLEND);
        for (int y = vis.y; y < vis.y + vis.h; y += kStripRows) {
            const int h = std::min(kStripRows, vis.y + vis.h - y);
            SDL_Rect src{0, 0, vis.w, h}, dst{vis.x, y, vis.w, h};
            SDL_RenderCopy(r, strip, &src, &dst);
        }
        ++counts_.strips;
        return true;
    }

    // Both the height of a strip texture and the step of the loop above, so a copy does not ask
    // for rows the strip lacks: 100 visible rows take copies of 32, 32, 32 and 4.
    static constexpr int kStripRows = 32;

    // Returns a texture of one colour at least w wide, rebuilt only when a wider one is needed. It
    // may be wider than asked, so the caller passes a source rectangle. Null means the format or
    // the texture could not be had.
    SDL_Texture* stripOf(std::uint32_t rgba, Uint32 format, int w) {
        auto& strip = ctx_->strips[{rgba, format}];
        if (strip.texture && strip.w >= w) return strip.texture;
        if (strip.texture) SDL_DestroyTexture(strip.texture);
        // Emptied right after the old texture is destroyed, so the early returns below leave no
        // dead pointer in the map.
        strip = {};
        SDL_PixelFormat* pf = SDL_AllocFormat(format);
        if (!pf) return nullptr;
        const Uint32 px = SDL_MapRGBA(pf, static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                                      static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba));
        const bool fits = pf->BytesPerPixel == 4;
        SDL_FreeFormat(pf);
        if (!fits) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(ctx_->renderer, format, SDL_TEXTUREACCESS_STATIC, w, kStripRows);
        if (!t) return nullptr;
        std::vector<Uint32> pixels(static_cast<std::size_t>(w) * kStripRows, px);
        SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
        strip = {t, w};
        return t;
    }

    // Drops kept copies, least recently drawn first, until `bytes` more fit
    // the bound; copies drawn in this frame only when `thisFrame`. The
    // picture under the cover goes when it was not drawn in this frame.
    bool makeRoom(std::size_t bytes, bool thisFrame) {
        // False means the room could not be made, though some copies may have gone already.
        // scaledCopy() passes thisFrame as false, so copies in use this frame do not push each
        // other out in turn; keepUnder() passes true because its picture stands in for them.
        auto& cache = ctx_->scaled;
        if (under_.texture && under_.used != ctx_->frame && ctx_->scaledBytes + bytes > SdlContext::kScaledBytes)
            dropUnder();
        while (ctx_->scaledBytes + bytes > SdlContext::kScaledBytes) {
            auto oldest = cache.end();
            for (auto i = cache.begin(); i != cache.end(); ++i)
                if ((thisFrame || i->second.used != ctx_->frame) &&
                    (oldest == cache.end() || i->second.used < oldest->second.used))
                    oldest = i;
            if (oldest == cache.end()) return false;
            SDL_DestroyTexture(oldest->second.texture);
            ctx_->scaledBytes -= oldest->second.bytes;
            cache.erase(oldest);
        }
        return true;
    }

    // The picture at k times its size, made on first use; nullptr past the memory bound.
    const SdlContext::ScaledCopy* scaledCopy(const Sprite& sp, int k) {
        const SdlContext::ScaledKey key{sp.page->serial(), sp.src.x, sp.src.y, sp.src.w, sp.src.h, k};
        auto& cache = ctx_->scaled;
        auto it = cache.find(key);
        if (it != cache.end()) {
            it->second.used = ctx_->frame;
            return &it->second;
        }
        const int w = sp.src.w * k, h = sp.src.h * k;
        const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
        if (bytes > SdlContext::kScaledBytes / 4) return nullptr;
        if (!makeRoom(bytes, false)) return nullptr;
        SDL_Renderer* r = ctx_->renderer;
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) return nullptr;
        SDL_Texture* before = SDL_GetRenderTarget(r);
        if (SDL_SetRenderTarget(r, t) != 0) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_SetTextureAlphaMod(sp.texture, 255);
        SDL_SetTextureColorMod(sp.texture, 255, 255, 255);
        SDL_SetTextureBlendMode(sp.texture, SDL_BLENDMODE_NONE);
        SDL_ScaleMode had = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(sp.texture, &had);
        SDL_SetTextureScaleMode(sp.texture, SDL_ScaleModeNearest);
        SDL_RenderCopy(r, sp.texture, &sp.src, nullptr);
        SdlContext::ScaledCopy made{t, {}, {}, bytes, ctx_->frame};
        bool ok = true;
        // The copy's pixels at the picture's own size: one row of every k
        // read back, every k-th pixel of it kept.
        std::vector<Uint32> pic;
        if (!sp.look->opaque) {
            pic.resize(static_cast<std::size_t>(sp.src.w) * sp.src.h);
            std::vector<Uint32> row(static_cast<std::size_t>(w));
            for (int y = 0; ok && y < sp.src.h; ++y) {
                const SDL_Rect line{0, y * k, w, 1};
                ok = SDL_RenderReadPixels(r, &line, SDL_PIXELFORMAT_ARGB8888, row.data(), w * 4) == 0;
                for (int x = 0; x < sp.src.w; ++x) pic[static_cast<std::size_t>(y) * sp.src.w + x] = row[x * k];
            }
        }
        if (ok && !sp.look->solidAlpha) {
            // Take the part-transparent pixels out into runs.
            for (int y = 0; y < sp.src.h; ++y) {
                const Uint32* line = pic.data() + static_cast<std::size_t>(y) * sp.src.w;
                for (int x = 0; x < sp.src.w;) {
                    const Uint32 p = line[x];
                    const Uint32 a = p >> 24;
                    if (a == 0 || a == 255) {
                        ++x;
                        continue;
                    }
                    int n = 1;
                    while (x + n < sp.src.w && line[x + n] == p) ++n;
                    made.runs.push_back({x,
                                         y,
                                         n,
                                         {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                          static_cast<Uint8>(p), static_cast<Uint8>(a)}});
                    x += n;
                }
            }
            std::vector<Uint32> clear;
            for (const auto& run : made.runs) {
                clear.assign(static_cast<std::size_t>(run.n) * k * k, 0);
                const SDL_Rect at{run.x * k, run.y * k, run.n * k, k};
                ok = ok && SDL_UpdateTexture(t, &at, clear.data(), run.n * k * 4) == 0;
            }
            made.bytes += made.runs.size() * sizeof(SdlContext::Run);
        }
        if (ok && !pic.empty()) {
            made.solid = solidRects(pic, sp.src.w, sp.src.h, k);
            made.bytes += made.solid.size() * sizeof(SDL_Rect);
        }
        SDL_SetRenderTarget(r, before); // flushes the copy first
        SDL_SetTextureScaleMode(sp.texture, had);
        SDL_RenderSetClipRect(r, &frame_.clip); // a target change drops the clip
        if (!ok) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        ctx_->scaledBytes += made.bytes;
        return &(cache[key] = std::move(made));
    }

    // The opaque pixels of a w x h picture drawn k times its size, as
    // rectangles of picture pixels (runs of a row, grown down while the rows
    // below have the same run); none when there are so many that blending
    // costs less.
    static std::vector<SDL_Rect> solidRects(const std::vector<Uint32>& pic, int w, int h, int k) {
        std::vector<SDL_Rect> done, open, next;
        // Goes one row past the end, where row is null and no runs are found, so every rectangle
        // still open is closed.
        for (int y = 0; y <= h; ++y) {
            next.clear();
            const Uint32* row = y < h ? pic.data() + static_cast<std::size_t>(y) * w : nullptr;
            for (int x = 0; row && x < w;) {
                if (row[x] >> 24 != 255) {
                    ++x;
                    continue;
                }
                int n = 1;
                while (x + n < w && row[x + n] >> 24 == 255) ++n;
                next.push_back({x, y, n, 1});
                x += n;
            }
            // Rectangles whose run goes on in this row grow; the others are done.
            std::size_t j = 0;
            // Both lists run from left to right, so one index moving forward is enough to find a
            // run with the same start.
            for (SDL_Rect& o : open) {
                while (j < next.size() && next[j].x < o.x) ++j;
                // Start and width must both match: opaque columns 2 to 5 in rows 0 and 1 give one
                // {2, 0, 4, 2}, while a run one pixel wider starts a rectangle of its own.
                if (j < next.size() && next[j].x == o.x && next[j].w == o.w) {
                    next[j] = o;
                    ++next[j].h;
                    ++j;
                } else {
                    done.push_back(o);
                }
            }
            open.swap(next);
        }
        // One copy call costs about as much as blending a few hundred pixels.
        const long blendCost = static_cast<long>(w) * h * k * k;
        // 16 x 16 at k = 3 costs 2304 to blend, and an eighth of that, 288, stands for copying the
        // pixels unblended. Five rectangles make 2288 and are used; six make 2688, so none are
        // returned.
        const long rectCost = static_cast<long>(done.size()) * 400 + blendCost / 8;
        if (done.empty() || rectCost >= blendCost) return {};
        return done;
    }

    void plainCopy(const Sprite& sp) {
        SDL_Texture* st = sp.texture;
        SDL_SetTextureAlphaMod(st, sp.alpha);
        SDL_SetTextureColorMod(st, sp.bright, sp.bright, sp.bright);
        SDL_SetTextureBlendMode(st, sp.blend);
        // The scale mode belongs to the page's texture and a batching renderer
        // reads it only when it draws: flush what was queued under the old mode.
        SDL_ScaleMode had = sp.mode;
        if (SDL_GetTextureScaleMode(st, &had) != 0 || had != sp.mode) {
            SDL_RenderFlush(ctx_->renderer);
            SDL_SetTextureScaleMode(st, sp.mode);
        }
        if (sp.angle == 0 && sp.flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(ctx_->renderer, st, &sp.src, &sp.dst);
        } else {
            // Turns about the top left of dst, the corner drawPicture() mapped, instead of SDL's
            // default, the middle.
            SDL_FPoint centre{0, 0};
            SDL_RenderCopyExF(ctx_->renderer, st, &sp.src, &sp.dst, sp.angle, &centre, sp.flip);
        }
    }

    // Queues a quad. The alpha of color multiplies with the inherited alpha, while brightness dims
    // only red, green and blue: 0x80 at brightness 0.5 gives 64.
    void drawQuad(const Quad& q, const Matrix& m, double a, double bright, bool add) {
        std::uint32_t c = q.color;
        double ca = a * ((c & 0xFF) / 255.0);
        if (ca <= 0 || q.quadWidth <= 0 || q.quadHeight <= 0) return;
        auto ch = [&](int shift) { return toByte(((c >> shift) & 0xFF) / 255.0 * std::clamp(bright, 0.0, 1.0)); };
        Fill f;
        f.colour = {ch(24), ch(16), ch(8), toByte(ca)};
        f.blend = add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        f.rect = m.b == 0 && m.c == 0;
        if (f.rect) {
            Point p0 = m.apply({0, 0}), p1 = m.apply({q.quadWidth, q.quadHeight});
            // Here corners[0] is the top left and corners[1] the width and height. min and abs
            // cover negative scales, where the mapped second point lies left of or above the
            // first.
            f.corners[0] = {static_cast<float>(std::min(p0.x, p1.x)), static_cast<float>(std::min(p0.y, p1.y))};
            f.corners[1] = {static_cast<float>(std::abs(p1.x - p0.x)), static_cast<float>(std::abs(p1.y - p0.y))};
        } else {
            // The order top left, top right, bottom left, bottom right is what the index list in
            // fill() expects.
            Point pts[4] = {m.apply({0, 0}), m.apply({q.quadWidth, 0}), m.apply({0, q.quadHeight}),
                            m.apply({q.quadWidth, q.quadHeight})};
            for (int i = 0; i < 4; ++i) f.corners[i] = {static_cast<float>(pts[i].x), static_cast<float>(pts[i].y)};
        }
        commands_.push_back({Sprite{}, f, true, rootClip_, nullptr});
    }

    // A solid quad: a rectangle (corner and size) or four turned corners.
    struct Fill {
        SDL_Color colour{};
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        bool rect = true;
        SDL_FPoint corners[4]{};
    };

    void fill(const Fill& f) {
        SDL_Renderer* r = ctx_->renderer;
        SDL_SetRenderDrawBlendMode(r, f.blend);
        SDL_SetRenderDrawColor(r, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
        if (f.rect) {
            SDL_FRect rect{f.corners[0].x, f.corners[0].y, f.corners[1].x, f.corners[1].y};
            SDL_RenderFillRectF(r, &rect);
            return;
        }
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{f.corners[i], f.colour, {0, 0}};
        // Two triangles, 0 1 2 and 2 1 3, that share the edge between corners 1 and 2.
        const int idx[6] = {0, 1, 2, 2, 1, 3};
        SDL_RenderGeometry(r, nullptr, v, 4, idx, 6);
    }

    struct Command {
        Sprite sprite;
        Fill quad;
        bool isQuad = false;
        SDL_Rect clip{};                   // the root's viewport
        std::shared_ptr<TexturePage> page; // kept while the list is
    };
    struct Recorded final : RecordedFrame {
        std::vector<Command> commands;
        std::size_t size() const override { return commands.size(); }
    };

    static void mixInto(std::uint64_t& h, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }

    // What one command draws, as one number.
    static std::uint64_t commandHash(const Command& c) {
        std::uint64_t h = 14695981039346656037ull;
        auto mix = [&h](std::uint64_t v) { mixInto(h, v); };
        auto bits = [](float f) {
            std::uint32_t u = 0;
            std::memcpy(&u, &f, sizeof u);
            return u;
        };
        mix(static_cast<std::uint64_t>(c.clip.x) << 32 | static_cast<std::uint32_t>(c.clip.y));
        mix(static_cast<std::uint64_t>(c.clip.w) << 32 | static_cast<std::uint32_t>(c.clip.h));
        if (c.isQuad) {
            const Fill& f = c.quad;
            mix(1u | static_cast<std::uint64_t>(f.colour.r) << 8 | static_cast<std::uint64_t>(f.colour.g) << 16 |
                static_cast<std::uint64_t>(f.colour.b) << 24 | static_cast<std::uint64_t>(f.colour.a) << 32 |
                static_cast<std::uint64_t>(f.blend) << 40 | static_cast<std::uint64_t>(f.rect) << 48);
            for (const SDL_FPoint& p : f.corners) mix(static_cast<std::uint64_t>(bits(p.x)) << 32 | bits(p.y));
            return h;
        }
        const Sprite& sp = c.sprite;
        // Pages are named by serial: an address may come back for another page.
        mix(sp.page ? sp.page->serial() : reinterpret_cast<std::uintptr_t>(sp.texture));
        mix(static_cast<std::uint64_t>(sp.src.x) << 32 | static_cast<std::uint32_t>(sp.src.y));
        mix(static_cast<std::uint64_t>(sp.src.w) << 32 | static_cast<std::uint32_t>(sp.src.h));
        mix(static_cast<std::uint64_t>(bits(sp.dst.x)) << 32 | bits(sp.dst.y));
        mix(static_cast<std::uint64_t>(bits(sp.dst.w)) << 32 | bits(sp.dst.h));
        std::uint64_t angle = 0;
        std::memcpy(&angle, &sp.angle, sizeof angle);
        mix(angle);
        mix(static_cast<std::uint64_t>(sp.flip) | static_cast<std::uint64_t>(sp.alpha) << 8 |
            static_cast<std::uint64_t>(sp.bright) << 16 | static_cast<std::uint64_t>(sp.blend) << 24 |
            static_cast<std::uint64_t>(sp.mode) << 32);
        return h;
    }

    // The pixels a command may touch, within its root.
    static SDL_Rect boundsOf(const Command& c) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (c.isQuad) {
            const Fill& f = c.quad;
            if (f.rect) {
                x0 = f.corners[0].x;
                y0 = f.corners[0].y;
                x1 = x0 + f.corners[1].x;
                y1 = y0 + f.corners[1].y;
            } else {
                x0 = x1 = f.corners[0].x;
                y0 = y1 = f.corners[0].y;
                for (const SDL_FPoint& p : f.corners) {
                    x0 = std::min(x0, p.x);
                    x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y);
                    y1 = std::max(y1, p.y);
                }
            }
        } else {
            const SDL_FRect& d = c.sprite.dst;
            if (c.sprite.angle == 0) {
                x0 = d.x;
                y0 = d.y;
                x1 = d.x + d.w;
                y1 = d.y + d.h;
            } else {
                // Turned about its corner: within the circle through its far corner.
                const float reach = std::hypot(d.w, d.h);
                x0 = d.x - reach;
                y0 = d.y - reach;
                x1 = d.x + reach;
                y1 = d.y + reach;
            }
        }
        const SDL_Rect box = boxOf(x0, y0, x1, y1);
        SDL_Rect out{};
        if (!SDL_IntersectRect(&box, &c.clip, &out)) return {};
        return out;
    }

    static SDL_Rect boxOf(float x0, float y0, float x1, float y1) {
        static constexpr float far = 1e6F;
        auto lo = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -far, far))) - 1; };
        auto hi = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -far, far))) + 1; };
        return {lo(x0), lo(y0), hi(x1) - lo(x0), hi(y1) - lo(y0)};
    }

    // Whether a command draws the same pixels when a clip cuts it, but for
    // the pixels the clip leaves out (SDL's scaling of a cut picture does not).
    bool cutSafe(const Command& c) const {
        if (c.isQuad) return c.quad.rect;
        const Sprite& sp = c.sprite;
        if (sp.angle != 0 || sp.flip != SDL_FLIP_NONE) return false;
        const SDL_Rect d{static_cast<int>(sp.dst.x), static_cast<int>(sp.dst.y), static_cast<int>(sp.dst.w),
                         static_cast<int>(sp.dst.h)};
        if (d.w == sp.src.w && d.h == sp.src.h) return true; // copied as it is
        if (!sp.look || d.w <= 0 || d.h <= 0) return false;
        const PictureLook& look = *sp.look;
        const bool crossing = d.x < 0 || d.y < 0 || d.x + d.w > frame_.targetW || d.y + d.h > frame_.targetH;
        const bool blend = sp.blend == SDL_BLENDMODE_BLEND;
        if (look.uniform && blend) {
            if (!crossing) return true; // a fill
            // Rows of its colour, when they are made already.
            Uint32 format = 0;
            if (SDL_QueryTexture(sp.texture, &format, nullptr, nullptr, nullptr) != 0) return false;
            SDL_Rect vis{};
            const SDL_Rect root = rootFrameClip(c);
            if (!SDL_IntersectRect(&d, &root, &vis)) return true;
            const auto it = ctx_->strips.find({look.colour, format});
            return it != ctx_->strips.end() && it->second.texture && it->second.w >= vis.w;
        }
        // From a copy kept at its scale, when it is kept already.
        if (sp.mode != SDL_ScaleModeNearest || crossing || !sp.page) return false;
        const int k = d.w / sp.src.w;
        if (k < 2 || d.w != sp.src.w * k || d.h != sp.src.h * k) return false;
        SDL_Rect inside{};
        const SDL_Rect root = rootFrameClip(c);
        if (!(SDL_IntersectRect(&d, &root, &inside) && SDL_RectEquals(&inside, &d))) return false;
        const bool mods = sp.alpha != 255 || sp.bright != 255;
        if (!look.solidAlpha && (mods || !blend)) return false;
        const SdlContext::ScaledKey key{sp.page->serial(), sp.src.x, sp.src.y, sp.src.w, sp.src.h, k};
        return ctx_->scaled.count(key) != 0;
    }

    SDL_Rect rootFrameClip(const Command& c) const {
        const SDL_Rect whole{0, 0, frame_.targetW, frame_.targetH};
        SDL_Rect out{};
        SDL_IntersectRect(&c.clip, &whole, &out);
        return out;
    }

    // Grown until no command SDL would draw otherwise when cut crosses its edge.
    void grow(std::size_t cover, SDL_Rect& rect) const {
        const SDL_Rect whole{0, 0, frame_.targetW, frame_.targetH};
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t i = 0; i <= cover; ++i) {
                const SDL_Rect& b = underNow_[i].bounds;
                SDL_Rect both{};
                if (!SDL_IntersectRect(&b, &rect, &both) || SDL_RectEquals(&both, &b)) continue;
                if (cutSafe(commands_[i])) continue;
                SDL_Rect more{}, clipped{};
                SDL_UnionRect(&rect, &b, &more);
                SDL_IntersectRect(&more, &whole, &clipped);
                if (SDL_RectEquals(&clipped, &rect)) continue;
                rect = clipped;
                grown = true;
            }
        }
    }

    // The parts of the target the commands up to `cover` draw differently from
    // the last frame's; false when the whole is better drawn again.
    bool damaged(std::size_t cover, std::vector<SDL_Rect>& rects) const {
        rects.clear();
        if (underList_.size() != cover + 1) return false;
        const SDL_Rect whole{0, 0, frame_.targetW, frame_.targetH};
        for (std::size_t i = 0; i <= cover; ++i) {
            if (underList_[i].hash == underNow_[i].hash) continue;
            SDL_Rect box{}, clipped{};
            SDL_UnionRect(&underList_[i].bounds, &underNow_[i].bounds, &box);
            if (SDL_IntersectRect(&box, &whole, &clipped)) rects.push_back(clipped);
        }
        // Grown, then those that meet drawn as one, until none meets another.
        for (bool merged = true; merged;) {
            merged = false;
            for (SDL_Rect& rect : rects) grow(cover, rect);
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size();) {
                    if (SDL_HasIntersection(&rects[i], &rects[j])) {
                        SDL_Rect both{};
                        SDL_UnionRect(&rects[i], &rects[j], &both);
                        rects[i] = both;
                        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    } else {
                        ++j;
                    }
                }
        }
        long long area = 0;
        for (const SDL_Rect& rect : rects) area += static_cast<long long>(rect.w) * rect.h;
        return area * 2 < static_cast<long long>(frame_.targetW) * frame_.targetH;
    }

    // The kept picture under the cover, then the damaged parts drawn again
    // from the cleared target and read back into it.
    void redrawDamaged(std::size_t cover, const std::vector<SDL_Rect>& rects) {
        SDL_Renderer* r = ctx_->renderer;
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetTextureBlendMode(under_.texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, under_.texture, nullptr, nullptr);
        std::vector<bool> drawn(cover + 1, false);
        for (const SDL_Rect& rect : rects) {
            SDL_RenderSetClipRect(r, &rect);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderFillRect(r, &rect);
            for (std::size_t i = 0; i <= cover; ++i) {
                const Command& c = commands_[i];
                SDL_Rect both{}, cut{};
                if (!SDL_IntersectRect(&underNow_[i].bounds, &rect, &both)) continue;
                if (!SDL_IntersectRect(&c.clip, &rect, &cut)) continue;
                drawn[i] = true;
                SDL_RenderSetClipRect(r, &cut);
                // The root's clip stays the one the fast ways judge by.
                frame_.clip = rootFrameClip(c);
                if (c.isQuad) fill(c.quad);
                else copy(c.sprite);
            }
        }
        clipSet_ = false;
        std::size_t skipped = 0;
        for (bool d : drawn) skipped += d ? 0 : 1;
        counts_.hidden = skipped;
        for (const SDL_Rect& rect : rects) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(under_.texture, &rect, &pixels, &pitch) != 0) {
                under_.sig = 0;
                return;
            }
            const bool ok = SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
            SDL_UnlockTexture(under_.texture);
            if (!ok) {
                under_.sig = 0;
                return;
            }
        }
        under_.used = ctx_->frame;
    }

    // The reference drawing: no covers skipped, no kept copies, no fills in place of pictures. It
    // leaves counts_ and the caches alone and ends with a flush, so the target can be read or
    // saved at once.
    void plainAll(const std::vector<Command>& commands) {
        // Every picture scaled from its page with blending, one SDL call each.
        SDL_Renderer* r = ctx_->renderer;
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Command& c : commands) {
            SDL_RenderSetClipRect(r, &c.clip);
            if (c.isQuad) fill(c.quad);
            else plainCopy(c.sprite);
        }
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderFlush(r);
    }

    // --- The careful plain program, a baseline for the benchmark ---

    // Pixels a command may touch (whole pixels, a pixel of margin), within
    // its root and the target; false when none.
    bool drawnBox(const Command& c, SDL_Rect& box) const {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (c.isQuad && !c.quad.rect) {
            x0 = x1 = c.quad.corners[0].x;
            y0 = y1 = c.quad.corners[0].y;
            for (const SDL_FPoint& p : c.quad.corners) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        } else if (c.isQuad) {
            x0 = c.quad.corners[0].x, y0 = c.quad.corners[0].y;
            x1 = x0 + c.quad.corners[1].x, y1 = y0 + c.quad.corners[1].y;
        } else if (c.sprite.angle != 0) {
            // Turned about its corner: a circle of its diagonal holds it.
            const SDL_FRect& d = c.sprite.dst;
            const float r = std::hypot(d.w, d.h);
            x0 = d.x - r, y0 = d.y - r, x1 = d.x + r, y1 = d.y + r;
        } else {
            const SDL_FRect& d = c.sprite.dst;
            x0 = d.x, y0 = d.y, x1 = d.x + d.w, y1 = d.y + d.h;
        }
        const float big = 1e7f;
        auto lo = [&](float v) { return static_cast<int>(std::floor(std::clamp(v, -big, big))) - 1; };
        auto hi = [&](float v) { return static_cast<int>(std::ceil(std::clamp(v, -big, big))) + 1; };
        const SDL_Rect all{lo(x0), lo(y0), hi(x1) - lo(x0), hi(y1) - lo(y0)};
        const SDL_Rect whole{0, 0, frame_.targetW, frame_.targetH};
        SDL_Rect clip;
        return SDL_IntersectRect(&c.clip, &whole, &clip) && SDL_IntersectRect(&all, &clip, &box);
    }

    // Pixels an opaque picture or quad surely covers; false when it covers none for sure.
    static bool coveredBox(const Command& c, SDL_Rect& box) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (c.isQuad) {
            const Fill& f = c.quad;
            if (!f.rect || f.colour.a != 255 || f.blend != SDL_BLENDMODE_BLEND) return false;
            x0 = f.corners[0].x, y0 = f.corners[0].y;
            x1 = x0 + f.corners[1].x, y1 = y0 + f.corners[1].y;
        } else {
            const Sprite& sp = c.sprite;
            if (!sp.look || !sp.look->opaque || sp.alpha != 255 || sp.blend != SDL_BLENDMODE_BLEND || sp.angle != 0 ||
                sp.flip != SDL_FLIP_NONE)
                return false;
            x0 = sp.dst.x, y0 = sp.dst.y, x1 = sp.dst.x + sp.dst.w, y1 = sp.dst.y + sp.dst.h;
        }
        if (!(std::abs(x0) < 1e7f && std::abs(y0) < 1e7f && std::abs(x1) < 1e7f && std::abs(y1) < 1e7f)) return false;
        const int ix0 = static_cast<int>(std::ceil(x0)) + 1, iy0 = static_cast<int>(std::ceil(y0)) + 1;
        const int ix1 = static_cast<int>(std::floor(x1)) - 1, iy1 = static_cast<int>(std::floor(y1)) - 1;
        const SDL_Rect in{ix0, iy0, ix1 - ix0, iy1 - iy0};
        return SDL_IntersectRect(&in, &c.clip, &box);
    }

    void competentAll(const std::vector<Command>& commands) {
        SDL_Renderer* r = ctx_->renderer;
        int tw = 0, th = 0;
        SDL_GetRendererOutputSize(r, &tw, &th);
        frame_.targetW = tw;
        frame_.targetH = th;
        // From the last command back: what later opaque pictures cover is left out.
        const std::size_t n = commands.size();
        competentSkip_.assign(n, false);
        competentCovers_.clear();
        for (std::size_t i = n; i-- > 0;) {
            const Command& c = commands[i];
            SDL_Rect box, cover;
            bool hidden = !drawnBox(c, box);
            for (std::size_t k = 0; !hidden && k < competentCovers_.size(); ++k) {
                SDL_Rect both;
                hidden = SDL_IntersectRect(&box, &competentCovers_[k], &both) && SDL_RectEquals(&both, &box);
            }
            competentSkip_[i] = hidden;
            // Only large pictures are worth testing every other one against.
            if (!hidden && coveredBox(c, cover) && cover.w * cover.h >= 64 * 64) competentCovers_.push_back(cover);
        }
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_Rect clip{};
        bool clipSet = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (competentSkip_[i]) continue;
            const Command& c = commands[i];
            if (!clipSet || !SDL_RectEquals(&clip, &c.clip)) {
                clip = c.clip;
                clipSet = true;
                SDL_RenderSetClipRect(r, &clip);
            }
            if (c.isQuad) fill(c.quad);
            else if (!competentCopy(c.sprite, clip)) plainCopy(c.sprite);
        }
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderFlush(r);
    }

    // One picture as the careful program draws it; false for SDL's own way.
    bool competentCopy(const Sprite& sp, const SDL_Rect& clip) {
        SDL_Renderer* r = ctx_->renderer;
        if (sp.angle != 0 || sp.flip != SDL_FLIP_NONE) return false;
        const bool opaque = sp.look && sp.look->opaque && sp.alpha == 255 && sp.blend == SDL_BLENDMODE_BLEND;
        const SDL_Rect d{static_cast<int>(sp.dst.x), static_cast<int>(sp.dst.y), static_cast<int>(sp.dst.w),
                         static_cast<int>(sp.dst.h)};
        if (d.w <= 0 || d.h <= 0) return true;
        const bool scaled = d.w != sp.src.w || d.h != sp.src.h;
        if (sp.look && sp.look->uniform && scaled && sp.blend == SDL_BLENDMODE_BLEND) {
            const std::uint32_t c = sp.look->colour;
            auto mod = [](Uint8 v, Uint8 m) { return static_cast<Uint8>(v * m / 255); };
            const Uint8 a = mod(static_cast<Uint8>(c), sp.alpha);
            SDL_SetRenderDrawBlendMode(r, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, mod(static_cast<Uint8>(c >> 24), sp.bright),
                                   mod(static_cast<Uint8>(c >> 16), sp.bright),
                                   mod(static_cast<Uint8>(c >> 8), sp.bright), a);
            SDL_RenderFillRect(r, &d);
            return true;
        }
        SDL_Texture* t = sp.texture;
        SDL_Rect from = sp.src;
        if (scaled) {
            t = competentScaled(sp, d.w, d.h, clip);
            if (!t) return false;
            from = {0, 0, d.w, d.h};
        }
        SDL_SetTextureAlphaMod(t, sp.alpha);
        SDL_SetTextureColorMod(t, sp.bright, sp.bright, sp.bright);
        SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : sp.blend);
        SDL_RenderCopy(r, t, &from, &d);
        return true;
    }

    // The picture scaled once to w x h with its own scale mode.
    SDL_Texture* competentScaled(const Sprite& sp, int w, int h, const SDL_Rect& clip) {
        if (static_cast<long long>(w) * h > 4LL * frame_.targetW * frame_.targetH) return nullptr;
        const std::uint64_t page = sp.page ? sp.page->serial() : reinterpret_cast<std::uintptr_t>(sp.texture);
        const CompetentKey key{page, sp.src.x, sp.src.y, sp.src.w, sp.src.h, w, h, static_cast<int>(sp.mode)};
        auto it = competent_.find(key);
        if (it != competent_.end()) return it->second;
        SDL_Renderer* r = ctx_->renderer;
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) return nullptr;
        SDL_Texture* before = SDL_GetRenderTarget(r);
        if (SDL_SetRenderTarget(r, t) != 0) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_SetTextureAlphaMod(sp.texture, 255);
        SDL_SetTextureColorMod(sp.texture, 255, 255, 255);
        SDL_SetTextureBlendMode(sp.texture, SDL_BLENDMODE_NONE);
        SDL_ScaleMode had = sp.mode;
        SDL_GetTextureScaleMode(sp.texture, &had);
        SDL_SetTextureScaleMode(sp.texture, sp.mode);
        SDL_RenderCopy(r, sp.texture, &sp.src, nullptr);
        SDL_SetRenderTarget(r, before);
        SDL_SetTextureScaleMode(sp.texture, had);
        SDL_RenderSetClipRect(r, &clip); // a target change drops the clip
        competent_[key] = t;
        return t;
    }

    void dropCompetent() {
        for (auto& [key, t] : competent_) SDL_DestroyTexture(t);
        competent_.clear();
        competentFor_ = nullptr;
    }

    struct CompetentKey {
        std::uint64_t page;
        int x, y, w, h, toW, toH, mode;
        auto operator<=>(const CompetentKey&) const = default; // NOLINT(modernize-use-nullptr): a false finding
    };
    std::map<CompetentKey, SDL_Texture*> competent_;
    const Recorded* competentFor_ = nullptr;
    std::vector<bool> competentSkip_;
    std::vector<SDL_Rect> competentCovers_;

    std::shared_ptr<SdlContext> ctx_;
    int w_, h_;
    double nextFrame_ = 0;               // seconds on the performance counter
    SDL_Texture* windowFrame_ = nullptr; // see frameTarget()
    bool noWindowFrame_ = false;
    bool recording_ = false;
    std::vector<Command> recorded_;
    std::vector<Command> commands_; // this frame's
    SDL_Rect activeClip_{};
    bool clipSet_ = false;
    // The target as drawn up to a see-through cover of it, and what drew it.
    struct Under {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t sig = 0;
        std::uint64_t used = 0; // frame
    } under_;
    std::uint64_t underSeen_ = 0; // what lay under the cover when last drawn
    // Each command under the cover: what it draws and where, last frame and this.
    struct UnderCommand {
        std::uint64_t hash = 0;
        SDL_Rect bounds{};
    };
    std::vector<UnderCommand> underList_, underNow_;
    std::vector<SDL_Rect> damage_;
    int underChanges_ = 0; // frames in a row in which it changed
    // The colour a see-through cover gives on the cleared target.
    struct FirstCover {
        bool known = false;
        std::uint64_t key = 0; // the cover's colour, alpha and brightness
        Uint32 pixel = 0;      // ARGB8888
    } firstCover_;
    struct FrameState {
        bool unitScale = false, software = false;
        int targetW = 0, targetH = 0;
        SDL_Rect clip{}; // the root's viewport within the target
    } frame_;
    DrawCounts counts_;
    SDL_Rect rootClip_{};
};

bool imageStarted = false;

void startImage() {
    if (imageStarted) return;
    imageStarted = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) displayLog(std::string("picture loader: ") + IMG_GetError());
}

} // namespace

// Pictures come and go in large blocks (kept copies, text, pages): a fixed
// threshold keeps every large block in its own mapping, given back when
// freed, where glibc's moving threshold would keep freed ones in the heap.
void keepLargeBlocksApart() {
    static const bool once = mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 0;
    (void)once;
}

std::unique_ptr<Renderer> makeHeadlessRenderer(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    keepLargeBlocksApart();
    startImage();
    auto ctx = std::make_shared<SdlContext>();
    ctx->headless = true;
    ctx->target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (ctx->target) ctx->renderer = SDL_CreateSoftwareRenderer(ctx->target);
    // Also true when the surface could not be made. Returning drops ctx, whose destructor frees
    // what exists.
    if (!ctx->renderer) {
        displayLog(std::string("headless renderer: ") + SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlRenderer>(std::move(ctx), width, height);
}

std::unique_ptr<Renderer> makeOffscreenRenderer(int width, int height) {
    auto r = makeHeadlessRenderer(width, height);
    if (r) static_cast<SdlRenderer&>(*r).markOffscreen();
    return r;
}

std::unique_ptr<Renderer> makeWindowRenderer(int width, int height, const std::string& title) {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    keepLargeBlocksApart();
    auto ctx = std::make_shared<SdlContext>();
    ctx->headless = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        displayLog(std::string("no video: ") + SDL_GetError());
        return nullptr;
    }
    ctx->videoStarted = true;
    // Without a display SDL falls back to drawing into memory: no window is seen.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        displayLog("no display was found (SDL has only its " + driver + " video driver)");
        return nullptr;
    }
    startImage();
    // The game as large as the desktop allows (or as asked), in a window that fits.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const WindowPlan plan = planWindow(usable.w, usable.h, std::max(0, width), std::max(0, height));
    width = plan.gameWidth;
    height = plan.gameHeight;
    ctx->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, plan.windowWidth,
                                   plan.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!ctx->window) {
        displayLog(std::string("window did not open: ") + SDL_GetError());
        return nullptr;
    }
    ctx->renderer = SDL_CreateRenderer(ctx->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!ctx->renderer) ctx->renderer = SDL_CreateRenderer(ctx->window, -1, SDL_RENDERER_SOFTWARE);
    if (!ctx->renderer) {
        displayLog(std::string("no renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RenderSetLogicalSize(ctx->renderer, width, height);
    return std::make_unique<SdlRenderer>(std::move(ctx), width, height);
}

// Number of pixels that differ, 0 for equal pictures. The result is -1 when either file cannot be
// loaded or converted or the sizes differ, so callers must not read it as a small difference.
long pngDifference(const std::string& a, const std::string& b) {
    startImage();
    SDL_Surface* la = IMG_Load(a.c_str());
    SDL_Surface* lb = IMG_Load(b.c_str());
    SDL_Surface* sa = la ? SDL_ConvertSurfaceFormat(la, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* sb = lb ? SDL_ConvertSurfaceFormat(lb, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    long diff = -1;
    if (sa && sb && sa->w == sb->w && sa->h == sb->h) {
        diff = 0;
        for (int y = 0; y < sa->h; ++y) {
            const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(sa->pixels) + y * sa->pitch);
            const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(sb->pixels) + y * sb->pitch);
            for (int x = 0; x < sa->w; ++x) diff += ra[x] != rb[x];
        }
    }
    for (SDL_Surface* s : {la, lb, sa, sb})
        if (s) SDL_FreeSurface(s);
    return diff;
}

// Empties SDL's event queue and turns mouse, finger, key, text and window events into calls on the
// engine and the callbacks. Returns false when a quit or close was seen, after handling the rest
// of the queue. The pointer state is static, because a press and its release can arrive in
// different calls.
bool pumpWindowEvents(Engine& engine, const WindowEvents& events) {
    static bool mouseDown = false;
    static bool fingerDown = false;
    static SDL_FingerID finger = 0;
    static int active = 1; // the app starts active; only changes are told
    auto setActive = [&](bool a) {
        // Losing focus and being minimised can both report the same change; only the first is
        // passed on.
        if (active == static_cast<int>(a)) return;
        active = a;
        if (events.onActive) events.onActive(a);
    };
    const double ow = engine.renderer().outputWidth(), oh = engine.renderer().outputHeight();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: engine.invalidate(); break;
        case SDL_WINDOWEVENT:
            // What the window shows may be gone: the next frame draws in full.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                engine.invalidate();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setActive(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setActive(false);
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) setActive(false);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) setActive(true);
            break;
        case SDL_APP_WILLENTERBACKGROUND: setActive(false); break;
        case SDL_APP_DIDENTERFOREGROUND: setActive(true); break;
        case SDL_TEXTINPUT:
            if (events.text && events.text->active() && events.text->onText) events.text->onText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            if (events.text && events.text->active() && events.text->onComposition)
                events.text->onComposition(e.edit.text);
            break;
        case SDL_KEYDOWN:
            // While text is being edited backspace goes to it, held-key repeats included, and does
            // not reach the test for the back key.
            if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE && events.text && events.text->active()) {
                if (events.text->onBackspace) events.text->onBackspace();
                break;
            }
            // The system back key; Escape stands in for it on a desktop.
            if ((e.key.keysym.scancode == SDL_SCANCODE_AC_BACK || e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) &&
                !e.key.repeat && events.onBack)
                events.onBack();
            break;
        // Mouse coordinates arrive already scaled to the output size.
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends mouse events for touches, marked SDL_TOUCH_MOUSEID; those are dropped
            // because the finger cases below handle them. A held finger blocks the mouse, so the
            // engine sees one pointer at a time.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown) break;
            mouseDown = true;
            engine.touch(TouchPhase::Began, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
            engine.touch(TouchPhase::Moved, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a press that was passed on is ignored, so an Ended does not reach
            // the engine without its Began.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            engine.touch(TouchPhase::Ended, e.button.x, e.button.y);
            break;
        // Finger coordinates are 0..1 across the drawn area.
        case SDL_FINGERDOWN:
            // The first finger down is the only one followed; others are ignored until it is
            // lifted.
            if (fingerDown || mouseDown) break;
            fingerDown = true;
            finger = e.tfinger.fingerId;
            // Scaled to output pixels: x = 0.5 on an output 1080 wide is 540.
            engine.touch(TouchPhase::Began, e.tfinger.x * ow, e.tfinger.y * oh);
            break;
        case SDL_FINGERMOTION:
            if (!fingerDown || e.tfinger.fingerId != finger) break;
            engine.touch(TouchPhase::Moved, e.tfinger.x * ow, e.tfinger.y * oh);
            break;
        case SDL_FINGERUP:
            if (!fingerDown || e.tfinger.fingerId != finger) break;
            fingerDown = false;
            engine.touch(TouchPhase::Ended, e.tfinger.x * ow, e.tfinger.y * oh);
            break;
        default: break;
        }
    }
    return open;
}

} // namespace plat
