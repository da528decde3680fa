#pragma once
// The concrete service backends behind platform/services.h. The platform
// aggregates put them together; tests build them one by one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace plat {

// ---- Sound ----
// SDL_mixer on the audio device (the dummy driver when there is none). Falls
// back to a silent backend when the mixer cannot open at all.
std::unique_ptr<Audio> makeSdlAudio();

// Scales audio samples in place by gain, clipping at full scale. format is an
// SDL audio format (AUDIO_S16SYS, AUDIO_F32SYS, ...); false if unsupported.
bool amplifySamples(void* samples, std::size_t bytes, std::uint16_t format, double gain);

// Plays nothing. Loads check that the file exists; every play ends at the next
// poll. With a frame source it also records every play and music start.
class HeadlessAudio final : public Audio {
public:
    explicit HeadlessAudio(std::function<std::uint64_t()> frameSource = {}, bool record = true);
    SoundId load(const std::string& path) override;
    ChannelId play(SoundId sound, double volume, std::function<void()> onEnd = {}) override;
    void stop(ChannelId channel) override;
    bool playMusic(const std::string& path, double volume) override;
    void stopMusic() override;
    void poll() override;
    void unloadAll() override;

    const std::vector<PlayRecord>& log() const { return log_; }
    const std::string& musicPath() const { return music_; } // "" when stopped
    std::size_t playing() const;

private:
    std::function<std::uint64_t()> frame_;
    bool record_;
    std::map<std::string, SoundId> byPath_;
    std::map<SoundId, std::string> paths_;
    struct Play {
        ChannelId id;
        std::function<void()> onEnd;
        bool live;
    };
    std::vector<Play> plays_;
    std::vector<PlayRecord> log_;
    std::string music_;
    SoundId nextSound_ = 1;
    ChannelId nextChannel_ = 1;
};

// ---- Web requests ----
std::unique_ptr<Http> makeCurlHttp(HttpLimits limits = {});

// The random seed of a platform: the one given, else one from the clock.
std::uint64_t seedFrom(std::uint64_t seed);

// ---- TCP socket ----
std::unique_ptr<Network> makePosixNetwork();

// ---- System browser ----
// An absolute http or https address with a host, no blanks or control characters.
bool isBrowsableUrl(const std::string& url);

// Starts xdg-open with the address as its one argument (no shell). A page
// that cannot open (no xdg-open, or it fails) is logged with its address.
class SystemBrowser final : public Browser {
public:
    ~SystemBrowser() override;
    bool open(const std::string& url) override;
    void reap(); // collects finished openers
private:
    struct Opener {
        int pid;
        std::string url;
    };
    std::vector<Opener> children_;
};

// Records the addresses it was asked to open.
class RecordingBrowser final : public Browser {
public:
    bool open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

// ---- Ad networks and the leaderboard service ----
// What the ad stand-in does (KELVORAN_ADS): nothing of its own (the tests
// script every answer), work as a small ad network, refuse every load, or
// fail every show.
enum class AdStandIn { Off, Works, FailLoad, FailShow };
// KELVORAN_ADS unset or empty: Works; "fail-load", "fail-show"; anything else
// is logged and works.
AdStandIn adStandInFromEnvironment();

// No real ad network or leaderboard service is wired on the desktop: both
// networks accept every request and hold no ad until a test says so, and the
// leaderboard (signed in) records what is posted. Tests script loads,
// pay-outs and sign-ins through the public fields and read every call, in
// order, in the shared `calls`.
//
// With standIn() the networks are a small ad network of our own: an ad loads
// loadFrames after it was asked for (each network also caches one as it is
// set up and after each shown ad), and showing one puts a break of
// breakFrames over the game: a dimmed screen saying "Advertisement" in both
// languages with a countdown, in a root of its own above every other, which
// swallows touches. A rewarded video pays out when its break ends.
struct ScriptedAds {
    ScriptedAds();
    ~ScriptedAds();
    ScriptedAds(const ScriptedAds&) = delete;
    ScriptedAds& operator=(const ScriptedAds&) = delete;

    struct Net1 final : AdNetwork1 {
        explicit Net1(ScriptedAds& owner) : calls(owner.calls), ads_(owner) {}
        bool isSupported = true, loaded = false, refuseLoads = false;
        bool supported() const override { return isSupported; }
        void setKeys(const std::string& appId, const std::string& bannerKey, const std::string& interstitialKey,
                     const std::string& splashKey) override;
        bool interstitialLoaded() const override { return loaded; }
        bool cacheInterstitial() override;
        void showInterstitial() override; // shows and uses up a loaded one
        std::vector<std::string>& calls;

    private:
        ScriptedAds& ads_;
    };
    struct Net2 final : AdNetwork2 {
        explicit Net2(ScriptedAds& owner) : calls(owner.calls), ads_(owner) {}
        bool isSupported = true, interstitial = false, rewarded = false, refuseLoads = false;
        bool supported() const override { return isSupported; }
        void init(const std::string& id) override;
        bool interstitialLoaded() const override { return interstitial; }
        bool loadInterstitial(const std::string& unit) override;
        void showInterstitial() override;
        bool rewardedLoaded() const override { return rewarded; }
        bool loadRewarded(const std::string& unit) override;
        void showRewarded() override;
        void payOut(); // the video played to its end
        std::vector<std::string>& calls;

    private:
        ScriptedAds& ads_;
    };
    struct Board final : Leaderboard {
        explicit Board(std::vector<std::string>& log) : calls(log) {}
        bool isSupported = true, signedIn = true, signInOnRequest = false;
        bool supported() const override { return isSupported; }
        bool authenticated() const override { return signedIn; }
        void authenticate() override;
        void submitScore(const std::string& board, long score) override;
        void submitAchievement(const std::string& id, double percent) override;
        void resetAchievements() override;
        void showLeaderboard() override;
        void signIn(); // the service reports the player signed in
        std::vector<std::string>& calls;
    };

    // Makes the networks the stand-in, counting time in the engine's frames
    // (Off: scripted again; a break on screen is taken down).
    void standIn(Engine& engine, AdStandIn mode);
    AdStandIn standInMode() const;
    bool breakShowing() const;
    int breakFramesLeft() const;            // 0 when no break shows
    static constexpr int loadFrames = 180;  // 3 s at 60 frames a second
    static constexpr int breakFrames = 300; // 5 s

    std::vector<std::string> calls;
    Net1 net1{*this};
    Net2 net2{*this};
    Board board{calls};

private:
    struct StandIn;
    std::unique_ptr<StandIn> standIn_;
};

// ---- Window ----
// The game's size and the window's, from the desktop's usable area (0 when
// unknown) and the size asked for (0: not given). Unasked, the game is as
// large as the area allows in the 9:16 shape, with room for the window's
// frame, and the window is that size; a size asked for is the game's (one
// side alone gets the other from 9:16), in a window made smaller to fit.
struct WindowPlan {
    int gameWidth = 0, gameHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    bool operator==(const WindowPlan&) const = default;
};
WindowPlan planWindow(int usableWidth, int usableHeight, int width, int height);

// Why no window can open here, "" when there may be a display: neither
// DISPLAY nor WAYLAND_DISPLAY is set and SDL_VIDEODRIVER names no driver.
std::string missingDisplay(const std::string& display, const std::string& wayland, const std::string& videoDriver);
// The same from this process's environment.
std::string missingDisplay();

// ---- Life cycle ----
// Keep-awake is recorded; with a switch function it is also applied (SDL).
class BasicLifecycle final : public Lifecycle {
public:
    BasicLifecycle(std::string languageOverride, std::function<void(bool)> applyKeepAwake = {});
    void keepAwake(bool on) override;
    bool keptAwake() const override { return awake_; }
    std::string systemLanguage() const override;

private:
    std::string language_;
    std::function<void(bool)> apply_;
    bool awake_ = false;
};

} // namespace plat
