// SDL renderers: a window, and a headless one that draws into an offscreen
// surface only for screenshots. Also the window's event pump.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/display_log.h"
#include "platform/renderers.h"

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
    std::map<int, TTF_Font*> fonts;
    std::string fontPath;
    bool fontSearched = false;

    ~SdlContext() {
        for (auto& [px, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (ttfStarted) TTF_Quit();
        if (checker) SDL_DestroyTexture(checker);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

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

class SdlPage final : public TexturePage {
public:
    SdlPage(std::shared_ptr<SdlContext> ctx, SDL_Surface* surface)
        : ctx_(std::move(ctx)), surface_(surface), w_(surface->w), h_(surface->h) {
        // Headless pages stay surfaces until a screenshot needs them drawn.
        if (!ctx_->headless) texture();
    }
    ~SdlPage() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    int width() const override { return w_; }
    int height() const override { return h_; }

    SDL_Texture* texture() {
        if (!texture_ && surface_) {
            texture_ = SDL_CreateTextureFromSurface(ctx_->renderer, surface_);
            if (!texture_) displayLog(std::string("picture could not be uploaded: ") + SDL_GetError());
            SDL_FreeSurface(surface_);
            surface_ = nullptr;
        }
        return texture_;
    }

private:
    std::shared_ptr<SdlContext> ctx_;
    SDL_Surface* surface_;
    SDL_Texture* texture_ = nullptr;
    int w_, h_;
};

Uint8 toByte(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

class SdlRenderer final : public Renderer {
public:
    SdlRenderer(std::shared_ptr<SdlContext> ctx, int w, int h) : ctx_(std::move(ctx)), w_(w), h_(h) {
    }

    std::shared_ptr<TexturePage> loadPng(const std::string& path) override {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) {
            displayLog("picture " + path + " did not load: " + IMG_GetError());
            return nullptr;
        }
        return std::make_shared<SdlPage>(ctx_, s);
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
            SDL_Color c{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                        static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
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
        SDL_SetRenderTarget(ctx_->renderer, nullptr);
        drawAll(roots);
        SDL_RenderPresent(ctx_->renderer);
        pace();
    }

    void recordSprites(bool on) override {
        if (on && !recording_) recorded_.clear();
        recording_ = on;
    }
    std::size_t recordedSprites() const override { return recorded_.size(); }

    bool drawRecordedPlain() override {
        // Every picture scaled from its page with blending, one SDL call each.
        SDL_Renderer* r = ctx_->renderer;
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Command& c : recorded_) {
            if (c.isQuad) fill(c.quad);
            else copy(c.sprite);
        }
        SDL_RenderFlush(r);
        return true;
    }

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
    void pace() {
        // 60 frames a second even where vsync runs faster or is missing.
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        const double frame = 1.0 / 60.0;
        double now = SDL_GetPerformanceCounter() / freq;
        if (nextFrame_ <= 0 || now - nextFrame_ > 0.25) nextFrame_ = now; // first frame, or a long stall
        nextFrame_ += frame;
        double wait = nextFrame_ - now;
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
    }

    void drawAll(const std::vector<RootPtr>& roots) {
        if (recording_) recorded_.clear();
        SDL_Renderer* r = ctx_->renderer;
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const auto& root : roots) {
            if (!root || root->disposed()) continue;
            const Rect& v = root->viewport();
            SDL_Rect clip{static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                          static_cast<int>(std::lround(v.width)), static_cast<int>(std::lround(v.height))};
            SDL_RenderSetClipRect(r, &clip);
            Matrix m;
            m.tx = v.x;
            m.ty = v.y;
            drawObject(*root, m, 1, 1, false);
        }
        SDL_RenderSetClipRect(r, nullptr);
    }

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
            sp.src = {static_cast<int>(std::lround(tex->region.x)), static_cast<int>(std::lround(tex->region.y)),
                      static_cast<int>(std::lround(tex->region.width)),
                      static_cast<int>(std::lround(tex->region.height))};
        }
        if (!sp.texture || sp.src.w <= 0 || sp.src.h <= 0) return;
        double sx = std::hypot(m.a, m.b);
        double det = m.a * m.d - m.b * m.c;
        if (sx == 0 || det == 0) return;
        double sy = det / sx;
        sp.angle = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
        sp.flip = sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        Point corner = m.apply({0, sy < 0 ? lb.height : 0});
        sp.dst = {static_cast<float>(corner.x), static_cast<float>(corner.y), static_cast<float>(lb.width * sx),
                  static_cast<float>(lb.height * std::abs(sy))};
        sp.alpha = toByte(a);
        sp.bright = toByte(bright);
        sp.blend = add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        sp.mode = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (recording_) recorded_.push_back({sp, Fill{}, false});
        copy(sp);
    }

    // One picture as SDL is asked to draw it.
    struct Sprite {
        SDL_Texture* texture = nullptr;
        SdlPage* page = nullptr; // nullptr for the placeholder checker
        SDL_Rect src{};
        SDL_FRect dst{};
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        Uint8 alpha = 255, bright = 255;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_ScaleMode mode = SDL_ScaleModeLinear;
    };

    void copy(const Sprite& sp) {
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
            SDL_FPoint centre{0, 0};
            SDL_RenderCopyExF(ctx_->renderer, st, &sp.src, &sp.dst, sp.angle, &centre, sp.flip);
        }
    }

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
            f.corners[0] = {static_cast<float>(std::min(p0.x, p1.x)), static_cast<float>(std::min(p0.y, p1.y))};
            f.corners[1] = {static_cast<float>(std::abs(p1.x - p0.x)), static_cast<float>(std::abs(p1.y - p0.y))};
        } else {
            Point pts[4] = {m.apply({0, 0}), m.apply({q.quadWidth, 0}), m.apply({0, q.quadHeight}),
                            m.apply({q.quadWidth, q.quadHeight})};
            for (int i = 0; i < 4; ++i) f.corners[i] = {static_cast<float>(pts[i].x), static_cast<float>(pts[i].y)};
        }
        if (recording_) recorded_.push_back({Sprite{}, f, true});
        fill(f);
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
        const int idx[6] = {0, 1, 2, 2, 1, 3};
        SDL_RenderGeometry(r, nullptr, v, 4, idx, 6);
    }

    struct Command {
        Sprite sprite;
        Fill quad;
        bool isQuad = false;
    };

    std::shared_ptr<SdlContext> ctx_;
    int w_, h_;
    double nextFrame_ = 0; // seconds on the performance counter
    bool recording_ = false;
    std::vector<Command> recorded_;
};

bool imageStarted = false;

void startImage() {
    if (imageStarted) return;
    imageStarted = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        displayLog(std::string("picture loader: ") + IMG_GetError());
}

} // namespace

std::unique_ptr<Renderer> makeHeadlessRenderer(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    startImage();
    auto ctx = std::make_shared<SdlContext>();
    ctx->headless = true;
    ctx->target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (ctx->target) ctx->renderer = SDL_CreateSoftwareRenderer(ctx->target);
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
    width = std::max(1, width);
    height = std::max(1, height);
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    auto ctx = std::make_shared<SdlContext>();
    ctx->headless = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        displayLog(std::string("no video: ") + SDL_GetError());
        return nullptr;
    }
    ctx->videoStarted = true;
    startImage();
    // Fit the window on the desktop, keeping the portrait shape; drawing is
    // scaled from the output size to the window.
    int ww = width, wh = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double f = std::min({1.0, usable.w * 0.95 / width, usable.h * 0.9 / height});
        ww = std::max(1, static_cast<int>(width * f));
        wh = std::max(1, static_cast<int>(height * f));
    }
    ctx->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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

bool pumpWindowEvents(Engine& engine, const WindowEvents& events) {
    static bool mouseDown = false;
    static bool fingerDown = false;
    static SDL_FingerID finger = 0;
    static int active = 1; // the app starts active; only changes are told
    auto setActive = [&](bool a) {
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
        case SDL_KEYDOWN:
            // The system back key; Escape stands in for it on a desktop.
            if ((e.key.keysym.scancode == SDL_SCANCODE_AC_BACK || e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) &&
                !e.key.repeat && events.onBack)
                events.onBack();
            break;
        // Mouse coordinates arrive already scaled to the output size.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown) break;
            mouseDown = true;
            engine.touch(TouchPhase::Began, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
            engine.touch(TouchPhase::Moved, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            engine.touch(TouchPhase::Ended, e.button.x, e.button.y);
            break;
        // Finger coordinates are 0..1 across the drawn area.
        case SDL_FINGERDOWN:
            if (fingerDown || mouseDown) break;
            fingerDown = true;
            finger = e.tfinger.fingerId;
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
