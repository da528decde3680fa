// The headless platform: no window, recording audio and browser, real web
// requests and sockets (tests point them at servers on 127.0.0.1).
#include "platform/renderers.h"
#include "platform/service_backends.h"

namespace plat {

namespace {

// Members are built in the order they are declared, not as the initialiser list happens to read.
// options_ has to come first because later initialisers read it after o has been moved from, and
// engine_ has to precede audio_, whose callback asks it for the frame count.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(PlatformOptions o)
        : options_(std::move(o)),
          engine_(options_.drawFrames ? makeOffscreenRenderer(options_.width, options_.height)
                                      : makeHeadlessRenderer(options_.width, options_.height)),
          saves_(options_.dataDir),
          audio_([this] { return engine_.frameCount(); }),
          http_(makeCurlHttp()),
          network_(makePosixNetwork()),
          lifecycle_(options_.language),
          random_(seedFrom(options_.seed)) {
        // Runs at the start of each Engine::step(), before the roots' handlers, so results from
        // these services reach the game ahead of that frame's own work. Without steps nothing is
        // delivered.
        poll_ = engine_.addFramePoll([this] {
            audio_.poll();
            http_->poll();
            network_->poll();
            text_.poll();
        });
    }

    ~HeadlessPlatform() override {
        // The poll captures this, so it is taken out before any member it uses is destroyed.
        // Cancelling then drops the waiting requests without calling their handlers.
        engine_.removeFramePoll(poll_);
        http_->cancelAll();
    }

    Engine& engine() override { return engine_; }
    SaveStore& saves() override { return saves_; }
    Audio& audio() override { return audio_; }
    Http& http() override { return *http_; }
    Network& network() override { return *network_; }
    Browser& browser() override { return browser_; }
    Lifecycle& lifecycle() override { return lifecycle_; }
    Random& random() override { return random_; }
    AdNetwork1& adNetwork1() override { return ads_.net1; }
    AdNetwork2& adNetwork2() override { return ads_.net2; }
    Leaderboard& leaderboard() override { return ads_.board; }
    TextInput& textInput() override { return text_; }
    ScriptedTextInput* textScript() override { return &text_; }
    const PlatformOptions& options() const override { return options_; }
    const std::vector<PlayRecord>* playLog() const override { return &audio_.log(); }
    const std::vector<std::string>* openedUrls() const override { return &browser_.opened(); }
    ScriptedAds* scriptedAds() override { return &ads_; }

private:
    PlatformOptions options_;
    Engine engine_;
    SaveStore saves_;
    HeadlessAudio audio_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Network> network_;
    RecordingBrowser browser_;
    ScriptedAds ads_;
    BasicLifecycle lifecycle_;
    SeededRandom random_;
    ScriptedTextInput text_;
    ListenerId poll_ = 0;
};

} // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(PlatformOptions options) {
    // Set before the move, so options() reports headless whatever the caller passed in.
    options.headless = true;
    return std::make_unique<HeadlessPlatform>(std::move(options));
}

} // namespace plat
