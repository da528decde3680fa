// The desktop platform: an SDL window, SDL_mixer audio, the system browser.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/renderers.h"
#include "platform/service_backends.h"

namespace plat {

namespace {

// Owns the engine and the services behind the Platform interface, and drives them from one loop.
// The accessors hand out references into this object, so they are valid only as long as it lives.
class SdlPlatform final : public Platform {
public:
    // The renderer must not be null, since its size is read at once. Members are built in the
    // order they are declared, not the order listed here.
    SdlPlatform(PlatformOptions o, std::unique_ptr<Renderer> renderer)
        : options_(std::move(o)),
          engine_(std::move(renderer)),
          saves_(options_.dataDir),
          audio_(makeSdlAudio()),
          http_(makeCurlHttp()),
          network_(makePosixNetwork()),
          lifecycle_(options_.language,
                     [](bool on) {
                         if (on) SDL_DisableScreenSaver();
                         else SDL_EnableScreenSaver();
                     }),
          random_(seedFrom(options_.seed)),
          text_(makeSdlTextInput()) {
        // The renderer may have picked another size than the one asked for, so options() reports
        // the real one from here on.
        options_.width = engine_.renderer().outputWidth();
        options_.height = engine_.renderer().outputHeight();
        ads_.standIn(engine_, adStandInFromEnvironment());
        // Runs at the start of each engine step, so results from the services arrive before the
        // roots' handlers run.
        poll_ = engine_.addFramePoll([this] {
            audio_->poll();
            http_->poll();
            network_->poll();
            browser_.reap();
        });
    }

    ~SdlPlatform() override {
        // The poll holds this, so it goes first; requests are then cancelled while the other
        // members still exist.
        engine_.removeFramePoll(poll_);
        http_->cancelAll();
    }

    Engine& engine() override { return engine_; }
    SaveStore& saves() override { return saves_; }
    Audio& audio() override { return *audio_; }
    Http& http() override { return *http_; }
    Network& network() override { return *network_; }
    Browser& browser() override { return browser_; }
    Lifecycle& lifecycle() override { return lifecycle_; }
    Random& random() override { return random_; }
    AdNetwork1& adNetwork1() override { return ads_.net1; }
    AdNetwork2& adNetwork2() override { return ads_.net2; }
    Leaderboard& leaderboard() override { return ads_.board; }
    TextInput& textInput() override { return *text_; }
    const PlatformOptions& options() const override { return options_; }

    // Returns only when the window is closed or the application is told to quit. Touches queued by
    // the event pump are delivered in the same pass by step(), after the frame callback, and
    // draw() then shows the result.
    void run(std::function<void()> frame) override {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::microseconds(1000000 / 60);
        WindowEvents events;
        events.onActive = [this](bool active) { lifecycle_.notifyActive(active); };
        events.onBack = [this] { return lifecycle_.notifyBack(); };
        events.text = text_.get();
        auto next = Clock::now();
        for (;;) {
            if (!pumpWindowEvents(engine_, events)) break;
            if (frame) frame();
            engine_.step();
            engine_.draw();
            // The deadline moves by a fixed 16666 microseconds, not from the current time, so a
            // slightly late frame is made up by shorter waits after it.
            next += period;
            const auto now = Clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else if (now - next > period * 4) next = now; // fell far behind: do not race to catch up
        }
    }

private:
    // Must stay the first member: saves_, lifecycle_ and random_ are built from it.
    PlatformOptions options_;
    Engine engine_;
    SaveStore saves_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Network> network_;
    SystemBrowser browser_;
    ScriptedAds ads_;
    BasicLifecycle lifecycle_;
    SeededRandom random_;
    std::unique_ptr<TextInput> text_;
    ListenerId poll_ = 0;
};

} // namespace

// Picks the size the game draws at and, separately, the size of the window showing it. A usable
// size of 0 means the desktop is unknown; a width or height of 0 or less means it was not asked
// for.
WindowPlan planWindow(int usableWidth, int usableHeight, int width, int height) {
    // Room for the title bar and the frame around the window.
    constexpr int kFrameHeight = 48, kFrameWidth = 16;
    constexpr int kMinHeight = 320;
    const bool known = usableWidth > 0 && usableHeight > 0;
    WindowPlan p;
    if (width <= 0 && height <= 0) {
        if (!known) {
            p.gameWidth = 360;
            p.gameHeight = 640;
        } else {
            // 9:16 in steps of 16 rows, so the width is a whole number of pixels.
            const long fitH = std::min<long>(usableHeight - kFrameHeight, (usableWidth - kFrameWidth) * 16L / 9);
            // A usable area of 1920 x 1080 leaves 1032 rows, rounded down to 1024, and so a width
            // of 576. The minimum is a multiple of 16 too, giving 180 x 320 even where that does
            // not fit.
            const long h = std::max<long>(kMinHeight, fitH / 16 * 16);
            p.gameHeight = static_cast<int>(h);
            p.gameWidth = static_cast<int>(h / 16 * 9);
        }
    } else {
        // A single given side sets the other at 9:16: height 640 gives width 360.
        p.gameWidth = width > 0 ? width : std::max(1, static_cast<int>(std::lround(height * 9.0 / 16)));
        p.gameHeight = height > 0 ? height : std::max(1, static_cast<int>(std::lround(width * 16.0 / 9)));
    }
    p.windowWidth = p.gameWidth;
    p.windowHeight = p.gameHeight;
    if (known) {
        // The cap of 1.0 means the window is only ever shrunk. A game of 1000 x 2064 on a usable
        // 1920 x 1080 gives 1032 / 2064 = 0.5, so the window is 500 x 1032 while the game size
        // stays.
        const double f = std::min({1.0, std::max(1, usableWidth - kFrameWidth) / static_cast<double>(p.gameWidth),
                                   std::max(1, usableHeight - kFrameHeight) / static_cast<double>(p.gameHeight)});
        if (f < 1) {
            p.windowWidth = std::max(1, static_cast<int>(p.gameWidth * f));
            p.windowHeight = std::max(1, static_cast<int>(p.gameHeight * f));
        }
    }
    return p;
}

// Returns the reason no display can be reached, or "" when any of the three is set. A chosen video
// driver counts because it may need no display.
std::string missingDisplay(const std::string& display, const std::string& wayland, const std::string& videoDriver) {
    if (!display.empty() || !wayland.empty() || !videoDriver.empty()) return "";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::string missingDisplay() {
    auto env = [](const char* name) {
        // getenv gives null for an unset variable, which must not reach std::string; unset and
        // empty then count alike.
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    return missingDisplay(env("DISPLAY"), env("WAYLAND_DISPLAY"), env("SDL_VIDEODRIVER"));
}

std::unique_ptr<Platform> makeSdlPlatform(PlatformOptions options) {
    options.headless = false;
    // The input method draws its own composition and candidate windows.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // Sizes of 0 or less let planWindow choose. Null comes back when SDL video, the window or its
    // renderer fails, and the caller gets null in turn.
    auto renderer = makeWindowRenderer(options.width, options.height, "Kelvoran");
    if (!renderer) {
        logLine("no window could be opened");
        return nullptr;
    }
    return std::make_unique<SdlPlatform>(std::move(options), std::move(renderer));
}

// True when the box was shown; the call blocks until the user closes it.
bool showStartProblem(const std::string& text) {
    // Callable before SDL_Init; fails quietly without a display.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kelvoran", text.c_str(), nullptr) == 0;
}

} // namespace plat
