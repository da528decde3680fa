// The desktop platform: an SDL window, SDL_mixer audio, the system browser.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/renderers.h"
#include "platform/service_backends.h"

namespace plat {

namespace {

class SdlPlatform final : public Platform {
public:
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
        poll_ = engine_.addFramePoll([this] {
            audio_->poll();
            http_->poll();
            network_->poll();
            browser_.reap();
        });
    }

    ~SdlPlatform() override {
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
            next += period;
            const auto now = Clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else if (now - next > period * 4) next = now; // fell far behind: do not race to catch up
        }
    }

private:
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

std::unique_ptr<Platform> makeSdlPlatform(PlatformOptions options) {
    options.headless = false;
    // The input method draws its own composition and candidate windows.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    auto renderer = makeWindowRenderer(options.width, options.height, "Kelvoran");
    if (!renderer) {
        logLine("no window could be opened");
        return nullptr;
    }
    return std::make_unique<SdlPlatform>(std::move(options), std::move(renderer));
}

bool showStartProblem(const std::string& text) {
    // Callable before SDL_Init; fails quietly without a display.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kelvoran", text.c_str(), nullptr) == 0;
}

} // namespace plat
