// The window renderer and its event pump, on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/renderers.h"

using namespace plat;

namespace {

// SDL_PushEvent takes a non-const pointer, hence the copy, and answers 1 only when the event was
// queued (0 means filtered out). A failed ASSERT returns from this helper alone; the calling test
// goes on, marked as failed.
void push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

// which is 0, a real mouse; SDL marks the mouse events it makes up from touches with
// SDL_TOUCH_MOUSEID instead. windowID stays 0 unless the caller sets it, so x and y pass as they
// are, without SDL mapping them from window pixels.
SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = 0;
    return e;
}

SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Writes each touch the object gets as "phase x,y".
void record(DisplayObject& obj, std::vector<std::string>& seen) {
    // The handler keeps a reference to seen, so seen must outlive any touch sent to the object.
    // Coordinates are cut to whole numbers, and a phase that is neither Began nor Moved is written
    // as ended.
    obj.onTouch([&seen](TouchEvent& ev) {
        const char* ph = ev.phase == TouchPhase::Began ? "began" : ev.phase == TouchPhase::Moved ? "moved" : "ended";
        seen.push_back(std::string(ph) + " " + std::to_string(static_cast<int>(ev.global.x)) + "," +
                       std::to_string(static_cast<int>(ev.global.y)));
    });
}

} // namespace

TEST(WindowRenderer, DrawsAndPumpsEventsIntoTheEngine) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL_VIDEODRIVER is read when the video system starts, so it has to be set before this call.
    // With a null renderer the test is skipped rather than failed.
    auto renderer = makeWindowRenderer(100, 200, "test");
    if (!renderer) GTEST_SKIP() << "no dummy video driver";
    Engine engine(std::move(renderer));
    EXPECT_EQ(engine.renderer().outputWidth(), 100);
    auto root = engine.createRoot({0, 0, 100, 200});
    auto q = std::make_shared<Quad>(50, 200, 0x00FF00FF);
    root->addChild(q);
    std::vector<std::string> seen;
    record(*q, seen);
    // -1 stands for not called yet, so the 0 checked later can only come from onActive(false).
    int active = -1, backs = 0;
    WindowEvents events;
    events.onActive = [&](bool a) { active = a; };
    events.onBack = [&] {
        ++backs;
        return true;
    };
    engine.draw();

    push(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = 22;
    push(motion);
    push(mouseButton(SDL_MOUSEBUTTONUP, 12, 22));
    // A finger at a quarter across and half down: output pixels 25, 100.
    push(finger(SDL_FINGERDOWN, 0.25f, 0.5f));
    push(finger(SDL_FINGERUP, 0.25f, 0.5f));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    push(key);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    // One pump takes in the whole queue: clicks and fingers are held by the engine until step,
    // while back and focus call their handlers during the pump itself. It answers true here and
    // false once SDL_QUIT is in the queue.
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    EXPECT_TRUE(seen.empty()); // touches wait for the frame
    engine.step();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"began 10,20", "moved 12,22", "ended 12,22", "began 25,100", "ended 25,100"}));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(active, 0);

    auto dir = std::filesystem::temp_directory_path() / ("kvr-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string shot = (dir / "window.png").string();
    ASSERT_TRUE(engine.screenshot(shot));
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    // A loaded PNG may come in another layout, such as 3 bytes a pixel; RGBA32 makes each pixel 4
    // bytes, which the Uint32 read below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 100);
    EXPECT_EQ(s->h, 200);
    Uint8 r, g, b, a;
    auto at = [&](int x, int y) {
        // pitch is in bytes and may be more than 4 * w, so the row is found through a byte pointer
        // before x counts in pixels.
        Uint32 v = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    };
    // The quad covers x 0..49, so 10 is on it and 80 is past its right edge. Its colour is written
    // red, green, blue, alpha: 0x00FF00FF is opaque green.
    at(10, 10);
    EXPECT_EQ(g, 255);
    at(80, 10);
    EXPECT_EQ(g, 0);
    SDL_FreeSurface(s);
    std::filesystem::remove_all(dir);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(pumpWindowEvents(engine, events));
}

TEST(WindowRenderer, OnlyTheFirstFingerDownIsFollowed) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto renderer = makeWindowRenderer(100, 200, "test");
    if (!renderer) GTEST_SKIP() << "no dummy video driver";
    Engine engine(std::move(renderer));
    auto root = engine.createRoot({0, 0, 100, 200});
    auto q = std::make_shared<Quad>(100, 200, 0x00FF00FF);
    root->addChild(q);
    std::vector<std::string> seen;
    record(*q, seen);
    WindowEvents events;
    push(finger(SDL_FINGERDOWN, 0.1f, 0.5f, 7));
    push(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 8)); // a second finger while the first is down
    push(finger(SDL_FINGERMOTION, 0.6f, 0.5f, 8));
    push(finger(SDL_FINGERUP, 0.6f, 0.5f, 8));
    // Finger 7 lifts last, at 0.2 * 100 = 20. If finger 8 had been followed too, its touches at
    // 50,100 and 60,100 would stand between the two entries.
    push(finger(SDL_FINGERUP, 0.2f, 0.5f, 7));
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    engine.step();
    EXPECT_EQ(seen, (std::vector<std::string>{"began 10,100", "ended 20,100"}));
}

TEST(WindowRenderer, EscapeIsTheBackKeyAndMinimisingMakesTheAppInactive) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto renderer = makeWindowRenderer(100, 200, "test");
    if (!renderer) GTEST_SKIP() << "no dummy video driver";
    Engine engine(std::move(renderer));
    std::vector<int> active;
    int backs = 0;
    WindowEvents events;
    events.onActive = [&](bool a) { active.push_back(a); };
    events.onBack = [&] {
        ++backs;
        return true;
    };
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto key = [](SDL_Scancode code, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        return e;
    };
    push(window(SDL_WINDOWEVENT_FOCUS_GAINED)); // a known start, whatever came before
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    // The focus event may or may not have reported a change, depending on the state before it, so
    // its report is thrown away.
    active.clear();

    push(key(SDL_SCANCODE_ESCAPE, 0));
    push(key(SDL_SCANCODE_ESCAPE, 1)); // held down: told once
    push(key(SDL_SCANCODE_A, 0));
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    EXPECT_EQ(backs, 1);

    push(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    EXPECT_EQ(active, std::vector<int>{0});
    push(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    EXPECT_EQ(active, (std::vector<int>{0, 1}));
}

TEST(WindowRenderer, SmoothingIsKeptPerPictureOnASharedPage) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto renderer = makeWindowRenderer(100, 40, "test");
    if (!renderer) GTEST_SKIP() << "no dummy video driver";
    auto dir = std::filesystem::temp_directory_path() / ("kvr-smooth-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string page = (dir / "page.png").string();
    {
        // One black and one white pixel.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        auto* px = static_cast<Uint32*>(s->pixels);
        px[0] = SDL_MapRGBA(s->format, 0, 0, 0, 255);
        px[1] = SDL_MapRGBA(s->format, 255, 255, 255, 255);
        ASSERT_EQ(IMG_SavePNG(s, page.c_str()), 0);
        SDL_FreeSurface(s);
    }
    Engine engine(std::move(renderer));
    auto tex = std::make_shared<Texture>();
    tex->page = engine.renderer().loadPng(page);
    ASSERT_NE(tex->page, nullptr);
    tex->region = {0, 0, 2, 1};
    auto root = engine.createRoot({0, 0, 100, 40});
    // Both 40 x 40 from the same page: the first sharp, the second smooth.
    auto sharp = std::make_shared<Picture>(tex);
    // Sets both scales to 20; the next line raises scaleY, so the 2 x 1 region becomes 2 * 20 by 1
    // * 40 pixels.
    sharp->setScale(20);
    sharp->scaleY = 40;
    // Smoothing is on by default, as the other picture shows. Both share one page, so a filter set
    // once for the page would make the two look alike; it has to be chosen for each picture as it
    // is drawn.
    sharp->smoothing = false;
    auto smooth = std::make_shared<Picture>(tex);
    smooth->x = 50;
    smooth->scaleX = 20;
    smooth->scaleY = 40;
    root->addChild(sharp);
    root->addChild(smooth);

    const std::string shot = (dir / "shot.png").string();
    // No draw or step comes first: screenshot renders the tree itself.
    ASSERT_TRUE(engine.screenshot(shot));
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    auto grey = [&](int x, int y) {
        Uint8 r, g, b, a;
        Uint32 v = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
        return static_cast<int>(g);
    };
    // Just either side of the middle: hard black and white when sharp, a blend when smooth.
    EXPECT_EQ(grey(18, 20), 0);
    EXPECT_EQ(grey(22, 20), 255);
    // The smooth picture spans x 50..90 with its two pixel centres at 60 and 80, so at 68 a linear
    // blend is a bit over 40 percent white, about 108, and at 72 about 159. The limits of 20 and
    // 235 are loose, so small differences in filtering don't matter.
    EXPECT_GT(grey(68, 20), 20);
    EXPECT_LT(grey(72, 20), 235);
    SDL_FreeSurface(s);
    std::filesystem::remove_all(dir);
}

// The window's pixels as last presented (the software renderer draws into the window's surface).
struct WindowPixels {
    // The surface belongs to the window, so it is not freed here, and a resize makes it invalid: a
    // new WindowPixels is needed after each SDL_SetWindowSize.
    explicit WindowPixels(SDL_Window* w) : s(SDL_GetWindowSurface(w)) {}
    // 'K' black, 'B' blue, 'R' red, '?' anything else.
    char at(int x, int y) const {
        Uint8 r, g, b;
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_GetRGB(v, s->format, &r, &g, &b);
        if (r == 0 && g == 0 && b == 0) return 'K';
        if (r == 0 && g == 0 && b == 255) return 'B';
        if (r == 255 && g == 0 && b == 0) return 'R';
        return '?';
    }
    // to is not included: row(100, 48, 53) reads x 48 to 52 and gives five letters.
    std::string row(int y, int from, int to) const {
        std::string out;
        for (int x = from; x < to; ++x) out += at(x, y);
        return out;
    }
    SDL_Surface* s;
};

TEST(WindowRenderer, AResizedWindowShowsTheGameNearestNeighbourLetterboxed) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto renderer = makeWindowRenderer(100, 200, "test");
    if (!renderer) GTEST_SKIP() << "no dummy video driver";
    SDL_Window* window = nullptr;
    // SDL numbers windows upwards, and without a break the last match wins, so this finds the
    // window made most recently, the renderer's.
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
    ASSERT_NE(window, nullptr);
    // A smoothed picture, as the game draws them below a scale of 2: blue, red, blue.
    auto dir = std::filesystem::temp_directory_path() / ("kvr-letterbox-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string page = (dir / "page.png").string();
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        auto* px = static_cast<Uint32*>(s->pixels);
        px[0] = px[2] = SDL_MapRGBA(s->format, 0, 0, 255, 255);
        px[1] = SDL_MapRGBA(s->format, 255, 0, 0, 255);
        ASSERT_EQ(IMG_SavePNG(s, page.c_str()), 0);
        SDL_FreeSurface(s);
    }
    Engine engine(std::move(renderer));
    auto tex = std::make_shared<Texture>();
    tex->page = engine.renderer().loadPng(page);
    ASSERT_NE(tex->page, nullptr);
    tex->region = {0, 0, 3, 1};
    std::filesystem::remove_all(dir);
    auto root = engine.createRoot({0, 0, 100, 200});
    // The same blue as the outer pixels of the picture, so only the red column stands out and a
    // blended edge would read as '?'.
    root->addChild(std::make_shared<Quad>(100, 200, 0x0000FFFF));
    auto line = std::make_shared<Picture>(tex); // one red column at x 50
    line->x = 49;
    line->scaleY = 200;
    root->addChild(line);
    WindowEvents events;
    // The order matters: the pump takes in resizes and clicks, step delivers the touches, and draw
    // presents the pixels that WindowPixels reads.
    auto frame = [&] {
        pumpWindowEvents(engine, events);
        engine.step();
        engine.draw();
    };
    frame();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(WindowPixels(window).row(100, 48, 53), "BBRBB");

    // Three times the size: the column is three pixels wide, with no blend at its edges.
    SDL_SetWindowSize(window, 300, 600);
    frame();
    WindowPixels big(window);
    ASSERT_EQ(big.s->w, 300);
    // Game column 50 becomes window columns 150, 151 and 152; a smooth stretch would turn some of
    // these letters into '?'.
    EXPECT_EQ(big.row(300, 147, 156), "BBBRRRBBB");
    EXPECT_EQ(engine.renderer().outputWidth(), 100); // the game keeps its size

    // Another shape: bars at the sides, the game twice its size between them.
    SDL_SetWindowSize(window, 400, 400);
    frame();
    WindowPixels wide(window);
    ASSERT_EQ(wide.s->w, 400);
    // The scale is the smaller of 400 / 100 and 400 / 200, so 2. The game is 200 wide and (400 -
    // 200) / 2 = 100 is left black on each side: it starts at 100, its column 50 lands on 200 and
    // 201, and it ends before 300.
    EXPECT_EQ(wide.row(200, 98, 102), "KKBB");
    EXPECT_EQ(wide.row(200, 198, 204), "BBRRBB");
    EXPECT_EQ(wide.row(200, 298, 302), "BBKK");

    // A click in the picture reaches the game in its own pixels.
    std::vector<std::string> seen;
    record(*line, seen);
    // (201 - 100) / 2 = 50.5 and 100 / 2 = 50, cut to 50,50 by record. The picture covers game
    // columns 49 to 51, so the click lands on it.
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 201, 100);
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, 201, 100);
    // Mouse events come in window pixels; SDL maps them to the game's as they are queued.
    down.button.windowID = up.button.windowID = SDL_GetWindowID(window);
    push(down);
    push(up);
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"began 50,50", "ended 50,50"}));
}
