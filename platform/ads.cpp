// The ad networks and the leaderboard service as the desktop and the tests
// have them: scripted by the tests (calls recorded), or our own small ad
// network, the stand-in, whose ads load after a few seconds and show as a
// plain break drawn over the game.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/service_backends.h"

namespace plat {

AdStandIn adStandInFromEnvironment() {
    const char* env = std::getenv("KELVORAN_ADS");
    const std::string v = env ? env : "";
    if (v.empty()) return AdStandIn::Works;
    if (v == "fail-load") return AdStandIn::FailLoad;
    if (v == "fail-show") return AdStandIn::FailShow;
    logLine("KELVORAN_ADS=" + v + " is neither fail-load nor fail-show: the ads work");
    return AdStandIn::Works;
}

// The stand-in's loads in flight and its break, counted in the engine's frames.
struct ScriptedAds::StandIn {
    StandIn(Engine& e, AdStandIn m) : engine(e), mode(m) {
        poll = engine.addFramePoll([this] { frame(); });
    }
    ~StandIn() {
        engine.removeFramePoll(poll);
        closeBreak();
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // False: refused at once. An ad already there or on its way is not asked twice.
    bool load(bool& flag) {
        if (mode == AdStandIn::FailLoad) return false;
        if (flag) return true;
        for (const Load& l : loads)
            if (l.flag == &flag) return true;
        loads.push_back({&flag, engine.frameCount() + loadFrames});
        return true;
    }

    // Uses up the loaded ad; the break shows unless showing fails. `ended`
    // runs when the break is over, after the next ad was asked for.
    void show(bool& flag, std::function<void()> ended) {
        flag = false;
        if (mode == AdStandIn::FailShow) {
            logLine("ad stand-in: the ad could not be shown");
            load(flag);
            return;
        }
        if (root) closeBreak(); // one break at a time
        next = &flag;
        this->ended = std::move(ended);
        openBreak();
    }

    void frame() {
        const std::uint64_t now = engine.frameCount();
        std::erase_if(loads, [now](const Load& l) {
            if (now < l.at) return false;
            *l.flag = true;
            return true;
        });
        if (!root) return;
        if (--left <= 0) {
            closeBreak();
            if (next) load(*next);
            next = nullptr;
            auto fn = std::move(ended);
            ended = nullptr;
            if (fn) fn();
            return;
        }
        keepOnTop();
        writeCountdown();
    }

    void openBreak() {
        const double w = engine.renderer().outputWidth(), h = engine.renderer().outputHeight();
        layer = std::make_shared<Container>();
        layer->name = "adbreak";
        // The dimmed screen takes every touch that begins while the break shows.
        auto dim = std::make_shared<Quad>(w, h, 0x000000D0);
        dim->name = "adbreakcover";
        layer->addChild(dim);
        panel = std::make_shared<Quad>(w * 0.84, h * 0.26, 0x202a36FF);
        panel->x = w * 0.08;
        panel->y = h * 0.37;
        panel->touchable = false;
        layer->addChild(panel);
        title = line("Advertisement · 广告", h / 22, 0xFFFFFFFF, 0.2);
        seconds = line("", h / 11, 0xFFD25AFF, 0.48);
        notice = line("", h / 40, 0xC8D2DCFF, 0.8);
        left = breakFrames;
        shownSecond = -1;
        root = engine.createRoot({0, 0, w, h});
        root->addChild(layer);
        writeCountdown();
    }

    // A text picture centred across the panel, `at` of the way down it.
    PicturePtr line(const std::string& text, double px, std::uint32_t rgba, double at) {
        auto p = std::make_shared<Picture>();
        p->touchable = false;
        p->name = "adbreaktext";
        lineAt(*p, text, px, rgba, at);
        layer->addChild(p);
        return p;
    }

    void lineAt(Picture& p, const std::string& text, double px, std::uint32_t rgba, double at) {
        if (!text.empty()) p.setTexture(engine.textTexture(text, std::max(8, static_cast<int>(std::lround(px))), rgba));
        const double room = panel->quadWidth * 0.92;
        const double k = p.width() > room ? room / p.width() * p.scaleX : 1.0;
        p.setScale(k);
        p.x = panel->x + (panel->quadWidth - p.width()) / 2;
        p.y = panel->y + panel->quadHeight * at - p.height() / 2;
    }

    void writeCountdown() {
        const int s = (left + 59) / 60;
        if (s == shownSecond) return;
        shownSecond = s;
        const double h = engine.renderer().outputHeight();
        const std::string n = std::to_string(s);
        lineAt(*seconds, n, h / 11, 0xFFD25AFF, 0.48);
        lineAt(*notice, "Back to the game in " + n + " s · " + n + " 秒后回到游戏", h / 40, 0xC8D2DCFF, 0.8);
    }

    // A root made later (a new game world) would lie above: move over to a fresh one.
    void keepOnTop() {
        const auto& roots = engine.roots();
        if (roots.empty() || roots.back() == root) return;
        layer->removeFromParent();
        engine.disposeRoot(root);
        const double w = engine.renderer().outputWidth(), h = engine.renderer().outputHeight();
        root = engine.createRoot({0, 0, w, h});
        root->addChild(layer);
    }

    void closeBreak() {
        if (!root) return;
        engine.disposeRoot(root);
        root = nullptr;
        layer = nullptr;
        panel = nullptr;
        title = seconds = notice = nullptr;
        left = 0;
    }

    Engine& engine;
    AdStandIn mode;
    ListenerId poll = 0;
    struct Load {
        bool* flag;
        std::uint64_t at;
    };
    std::vector<Load> loads;
    RootPtr root;
    ContainerPtr layer;
    QuadPtr panel;
    PicturePtr title, seconds, notice;
    int left = 0, shownSecond = -1;
    bool* next = nullptr; // the shown ad's flag, loaded again after the break
    std::function<void()> ended;
};

ScriptedAds::ScriptedAds() = default;
ScriptedAds::~ScriptedAds() = default;

void ScriptedAds::standIn(Engine& engine, AdStandIn mode) {
    standIn_.reset();
    if (mode != AdStandIn::Off) standIn_ = std::make_unique<StandIn>(engine, mode);
}

AdStandIn ScriptedAds::standInMode() const { return standIn_ ? standIn_->mode : AdStandIn::Off; }
bool ScriptedAds::breakShowing() const { return standIn_ && standIn_->root; }
int ScriptedAds::breakFramesLeft() const { return breakShowing() ? standIn_->left : 0; }

void ScriptedAds::Net1::setKeys(const std::string& appId, const std::string& bannerKey,
                                const std::string& interstitialKey, const std::string& splashKey) {
    calls.push_back("net1.setKeys " + appId + "," + bannerKey + "," + interstitialKey + "," + splashKey);
    // The stand-in caches its first ad as it is set up.
    if (ads_.standIn_) ads_.standIn_->load(loaded);
}

bool ScriptedAds::Net1::cacheInterstitial() {
    calls.push_back("net1.cache");
    if (ads_.standIn_) return ads_.standIn_->load(loaded);
    return !refuseLoads;
}

void ScriptedAds::Net1::showInterstitial() {
    calls.push_back(loaded ? "net1.show" : "net1.show none");
    if (loaded && ads_.standIn_) return ads_.standIn_->show(loaded, nullptr);
    loaded = false;
}

void ScriptedAds::Net2::init(const std::string& id) {
    calls.push_back("net2.init " + id);
    if (ads_.standIn_) ads_.standIn_->load(interstitial);
}

bool ScriptedAds::Net2::loadInterstitial(const std::string& unit) {
    calls.push_back("net2.loadInterstitial " + unit);
    if (ads_.standIn_) return ads_.standIn_->load(interstitial);
    return !refuseLoads;
}

void ScriptedAds::Net2::showInterstitial() {
    calls.push_back(interstitial ? "net2.showInterstitial" : "net2.showInterstitial none");
    if (interstitial && ads_.standIn_) return ads_.standIn_->show(interstitial, nullptr);
    interstitial = false;
}

bool ScriptedAds::Net2::loadRewarded(const std::string& unit) {
    calls.push_back("net2.loadRewarded " + unit);
    if (ads_.standIn_) return ads_.standIn_->load(rewarded);
    return !refuseLoads;
}

void ScriptedAds::Net2::showRewarded() {
    calls.push_back(rewarded ? "net2.showRewarded" : "net2.showRewarded none");
    if (rewarded && ads_.standIn_) return ads_.standIn_->show(rewarded, [this] { payOut(); });
    rewarded = false;
}

void ScriptedAds::Net2::payOut() {
    calls.push_back("net2.payOut");
    // The handler is copied first, so one that replaces or clears onRewarded does not destroy the
    // function while it runs.
    if (auto fn = onRewarded) fn();
}

void ScriptedAds::Board::authenticate() {
    calls.push_back("board.authenticate");
    if (signInOnRequest) signIn();
}

void ScriptedAds::Board::signIn() {
    // Set before the handler runs, so code called from it already sees the player signed in.
    signedIn = true;
    if (auto fn = onAuthenticated) fn();
}

void ScriptedAds::Board::submitScore(const std::string& board, long score) {
    calls.push_back("board.score " + board + " " + std::to_string(score));
}

void ScriptedAds::Board::submitAchievement(const std::string& id, double percent) {
    // The cast cuts the fraction off: 99.9 is recorded as 99.
    calls.push_back("board.achievement " + id + " " + std::to_string(static_cast<int>(percent)));
}

void ScriptedAds::Board::resetAchievements() { calls.push_back("board.reset"); }

void ScriptedAds::Board::showLeaderboard() { calls.push_back("board.show"); }

} // namespace plat
