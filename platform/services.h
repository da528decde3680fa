#pragma once
// Platform services behind one interface, with SDL/real and headless backends.
// Every event reaches the game on the game thread from poll(), which the
// platform runs at the start of each frame; nothing blocks a frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/value.h"

namespace plat {

// ---- Log ----
void logLine(const std::string& line);                         // stderr, plus any sink
void setLogSink(std::function<void(const std::string&)> sink); // tests capture lines
// Silences stderr while a sink is set (tests that provoke failures on purpose).
void setLogQuiet(bool quiet);

// ---- Settings ----
// The maker's web server base address (no trailing slash): KELVORAN_SERVER when
// set, else a local placeholder that a deployment configures.
std::string makerServer();

// ---- Save record ----
// A persistent key-value record. Open by name: every opener of one name shares
// one in-memory record. flush() writes it durably and atomically as JSON: a
// temporary file of its own (name.json.tmp-XXXXXX), sync, rename over the old
// file, sync the folder. A record file that cannot be read (anything but a
// regular file, or not a record within the reader's limits) is moved aside
// (name.corrupt-<n>.json), logged, and the record starts empty; while it could
// not be moved aside, flush() tries again first and writes nothing until it
// has been.
class SaveRecord {
public:
    const Value& get(const std::string& key) const; // missing when absent
    bool has(const std::string& key) const;
    void set(const std::string& key, Value v);
    void remove(const std::string& key);
    void clear();
    const std::map<std::string, Value>& values() const { return values_; }
    // False (logged) when storage failed; the values stay in memory.
    bool flush();
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

    SaveRecord(std::string name, std::string path);
    void loadFromDisk(); // used by SaveStore::open
    // Where an unreadable file was moved by the last load (or by the flush
    // that moved it later); "" when none was.
    const std::string& setAsidePath() const { return setAside_; }
    // Told of each flush: with the text about to be written (done false), and
    // again once that text is the file on disk (done true).
    std::function<void(const std::string& text, bool done)> onFlush;
    // Writes the record as it stands in memory to the first free
    // name.corrupt-<n>.json beside it, synced; the path, or "" when it failed
    // (logged with `why`).
    std::string keepCopyAside(const std::string& why);

private:
    bool keepAside();
    std::string name_, path_, setAside_;
    std::string unreadable_; // why the file at path_ still waits to be kept aside
    bool asideFailureLogged_ = false;
    std::map<std::string, Value> values_;
};

class SaveStore {
public:
    // The folder given, else KELVORAN_DATA_DIR, else $XDG_DATA_HOME/kelvoran,
    // else ~/.local/share/kelvoran. It is created at the first flush.
    explicit SaveStore(std::string folder = "");
    // The folder a store made with `folder` uses.
    static std::string folderFor(std::string folder);
    // The file name of a record: letters, digits, '-' and '_' kept, every
    // other byte escaped as %XX, so no name can leave the folder.
    static std::string fileNameFor(const std::string& name);
    std::shared_ptr<SaveRecord> open(const std::string& name);
    const std::string& folder() const { return folder_; }
    void forget(); // drop the in-memory records (a fresh process, in tests)

private:
    std::string folder_;
    std::map<std::string, std::shared_ptr<SaveRecord>> open_;
};

// One running game per data folder: an advisory lock (flock) on the folder
// itself, held while this object lives (the game holds it for its whole run,
// and it goes with the process). Taking it creates the folder and removes the
// temporary files that flushes of an earlier run left behind.
class FolderLock {
public:
    enum class State {
        Held,      // this process owns the folder
        Busy,      // another running process holds it
        Unchecked, // no lock could be taken (no folder, no lock support); logged
    };
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    State state() const { return state_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    int fd_ = -1;
    State state_ = State::Unchecked;
};

// ---- Sound ----
using SoundId = std::uint64_t;   // a loaded effect
using ChannelId = std::uint64_t; // one play of it

class Audio {
public:
    virtual ~Audio() = default;
    // Loads an effect (MP3) once into memory; 0 on failure. A second load of
    // one path gives the same id.
    virtual SoundId load(const std::string& path) = 0;
    // Plays from the start at a volume (1 full, above 1 amplifies); several
    // plays of one effect overlap. onEnd fires from poll() when the play has
    // ended. 0 when the sound is unknown or cannot play.
    virtual ChannelId play(SoundId sound, double volume, std::function<void()> onEnd = {}) = 0;
    // Stops one play; its onEnd does not fire.
    virtual void stop(ChannelId channel) = 0;
    // Music: one looping track at a time on its own channel; a new call
    // replaces the track in play and starts it from its beginning.
    virtual bool playMusic(const std::string& path, double volume) = 0;
    virtual void stopMusic() = 0;
    virtual void poll() = 0;
    virtual void unloadAll() = 0;
};

// What the headless audio backend recorded.
struct PlayRecord {
    std::string path;
    double volume;
    std::uint64_t frame;
    bool music;
};

// ---- Web requests ----
struct HttpLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    std::size_t maxBodyBytes = 64 * 1024; // a longer body is a failure
};

struct HttpResult {
    bool ok = false; // a 2xx status with a body under the cap
    long status = 0; // 0 when no reply came
    std::string body;
    std::string error; // why it failed
};

class Http {
public:
    virtual ~Http() = default;
    using Done = std::function<void(const HttpResult&)>;
    // GET of a small text resource; done() is called from poll(), never from
    // inside get(), also for an address that is refused at once. Only http
    // and https addresses are fetched.
    virtual std::uint64_t get(const std::string& url, Done done) = 0;
    // Headers-only reachability probe; the result carries the status.
    virtual std::uint64_t head(const std::string& url, Done done) = 0;
    // A cancelled request calls nothing.
    virtual void cancel(std::uint64_t request) = 0;
    virtual void cancelAll() = 0;
    virtual void poll() = 0;
    // Applies to requests started afterwards.
    virtual void setLimits(const HttpLimits& limits) { (void)limits; }
};

// ---- TCP socket ----
// Every event comes from Network::poll(), never from inside a call on the
// socket. connect() takes an IP literal or a host name (names resolve in the
// background); a port outside 1 to 65535 or a malformed host is refused with
// onSecurityError (the host check is isHostAddress of platform/net_address.h);
// a refused or timed-out connect gives onIoError. Text written
// while not connected is dropped. A socket whose last outside reference is
// dropped (even from inside a handler) is closed and reports nothing more.
class TcpSocket {
public:
    virtual ~TcpSocket() = default;
    std::function<void()> onConnect;
    std::function<void(const std::string&)> onData; // the bytes of one read
    std::function<void()> onClose;
    std::function<void(const std::string&)> onIoError;
    std::function<void(const std::string&)> onSecurityError;

    virtual void connect(const std::string& host, int port, double timeoutSeconds = 10) = 0;
    virtual bool connected() const = 0;
    virtual void writeUtf(const std::string& text) = 0; // buffered; goes out at flush() or a later poll
    // Sends what can go without blocking; the rest goes out on later polls.
    virtual void flush() = 0;
    // Safe from inside the socket's own handlers; no event follows.
    virtual void close() = 0;
};

class Network {
public:
    virtual ~Network() = default;
    virtual std::shared_ptr<TcpSocket> createSocket() = 0;
    virtual void poll() = 0;
};

// ---- System browser ----
class Browser {
public:
    virtual ~Browser() = default;
    // Only absolute http(s) addresses; false otherwise. Never through a shell.
    virtual bool open(const std::string& url) = 0;
};

// ---- Life cycle ----
class Lifecycle {
public:
    virtual ~Lifecycle() = default;
    std::function<void(bool active)> onActiveChanged;
    std::function<bool()> onBackKey; // true: swallowed
    // Called by the backend (and by tests) to deliver the events to the hooks.
    void notifyActive(bool active);
    bool notifyBack(); // false when no hook swallowed it
    virtual void keepAwake(bool on) = 0;
    virtual bool keptAwake() const = 0;
    virtual std::string systemLanguage() const = 0; // "zh-CN", "en", ...
};

// The language code of a POSIX locale name: "zh_CN.UTF-8" -> "zh-CN",
// "zh_TW"/"zh_HK" -> "zh-TW", "fr_FR" -> "fr"; "C", "POSIX" and "" -> "en".
std::string languageFromLocale(const std::string& locale);
// From LC_ALL, LC_MESSAGES, then LANG.
std::string systemLanguageFromEnvironment();

// ---- Ad networks and the leaderboard service ----
struct ScriptedAds;
// Interstitial network 1 (the Android build).
class AdNetwork1 {
public:
    virtual ~AdNetwork1() = default;
    virtual bool supported() const = 0;
    virtual void setKeys(const std::string& appId, const std::string& bannerKey, const std::string& interstitialKey,
                         const std::string& splashKey) = 0;
    virtual bool interstitialLoaded() const = 0;
    virtual bool cacheInterstitial() = 0; // false: refused at once
    virtual void showInterstitial() = 0;
};

// Network 2: interstitials (the Android build) and rewarded videos (the iOS build).
class AdNetwork2 {
public:
    virtual ~AdNetwork2() = default;
    std::function<void()> onRewarded; // a rewarded video has paid out
    virtual bool supported() const = 0;
    virtual void init(const std::string& id) = 0;
    virtual bool interstitialLoaded() const = 0;
    virtual bool loadInterstitial(const std::string& unit) = 0; // false: refused at once
    virtual void showInterstitial() = 0;
    virtual bool rewardedLoaded() const = 0;
    virtual bool loadRewarded(const std::string& unit) = 0; // false: refused at once
    virtual void showRewarded() = 0;
};

class Leaderboard {
public:
    virtual ~Leaderboard() = default;
    std::function<void()> onAuthenticated;
    virtual bool supported() const = 0;
    virtual bool authenticated() const = 0;
    virtual void authenticate() = 0;
    virtual void submitScore(const std::string& board, long score) = 0;
    virtual void submitAchievement(const std::string& id, double percent) = 0;
    virtual void resetAchievements() = 0;
    virtual void showLeaderboard() = 0;
};

// ---- Text input ----
// The keyboard's text for a native input field, with the input method's
// composition (Chinese and other IMEs). Events come from the platform's
// event pump at the start of a frame, on the game thread; nothing blocks.
class TextInput {
public:
    virtual ~TextInput() = default;
    std::function<void(const std::string& utf8)> onText;        // committed text
    std::function<void(const std::string& utf8)> onComposition; // text being composed; "" when it ends
    std::function<void()> onBackspace;
    // Starts taking text; area is the field in output pixels (the input
    // method puts its candidate list beside it).
    virtual void start(const Rect& area) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

// The headless text input: tests script what the player types; each event is
// delivered at the next poll, and only while input is active.
class ScriptedTextInput final : public TextInput {
public:
    void start(const Rect& area) override;
    void stop() override;
    bool active() const override { return active_; }
    const Rect& area() const { return area_; }
    int starts() const { return starts_; }

    void type(const std::string& utf8);
    void compose(const std::string& utf8);
    void backspace();
    void poll();

private:
    enum class Kind { Text, Compose, Backspace };
    struct Event {
        Kind kind;
        std::string text;
    };
    std::vector<Event> queued_;
    Rect area_;
    bool active_ = false;
    int starts_ = 0;
};

// ---- The platform ----
struct PlatformOptions {
    bool headless = true;
    int width = 360, height = 640; // output pixels (window size in the SDL backend)
    std::string dataDir;           // save folder; "" for the default
    std::string resDir = "res";    // where the assets lie
    std::string language = "";     // overrides the system language when set
    std::uint64_t seed = 0;        // 0: from the clock
    bool drawFrames = false;       // headless: draw every frame offscreen (for measuring)
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual Engine& engine() = 0;
    virtual SaveStore& saves() = 0;
    virtual Audio& audio() = 0;
    virtual Http& http() = 0;
    virtual Network& network() = 0;
    virtual Browser& browser() = 0;
    virtual Lifecycle& lifecycle() = 0;
    virtual Random& random() = 0;
    virtual AdNetwork1& adNetwork1() = 0;
    virtual AdNetwork2& adNetwork2() = 0;
    virtual Leaderboard& leaderboard() = 0;
    virtual TextInput& textInput() = 0;
    virtual const PlatformOptions& options() const = 0;
    std::string resPath(const std::string& relative) const; // resDir joined with a "res/..." name

    // Headless: what was recorded.
    virtual const std::vector<PlayRecord>* playLog() const { return nullptr; }
    virtual const std::vector<std::string>* openedUrls() const { return nullptr; }
    virtual ScriptedAds* scriptedAds() { return nullptr; }
    virtual ScriptedTextInput* textScript() { return nullptr; }

    // SDL: runs the window's event loop until closed; frame() is called each
    // frame before the engine steps and draws, at most 60 frames a second.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the SDL platform keeps it
    virtual void run(std::function<void()> frame) { (void)frame; }
};

// No window, recording audio and browser; real web requests and sockets.
std::unique_ptr<Platform> makeHeadlessPlatform(PlatformOptions options = {});
// A window with SDL audio (silent without a device); nullptr when no window
// can be opened.
std::unique_ptr<Platform> makeSdlPlatform(PlatformOptions options);
// A problem that stops the start, in a system dialog for a player who sees no
// terminal; false when no dialog could be shown.
bool showStartProblem(const std::string& text);

} // namespace plat
