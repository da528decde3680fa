/*
 * Links the game's save record to the ad networks and the leaderboard. The game leaves requests in
 * the record as flags, and frame polls here read them, act and reset them. The ad side first
 * fetches its keys, retrying until they arrive, and only then starts the loop for its platform.
 * The leaderboard side runs on its own poll and needs no keys. Replies that come later hold a weak
 * pointer to alive_ and do nothing once the bridge is gone.
 */
#include "shell/ad_bridge.h"

#include "platform/engine.h"
#include "registry/save_keys.h"

namespace kvr {

AdBridge::AdBridge(plat::Platform& platform, std::shared_ptr<plat::SaveRecord> so, MakerServer& server)
    : platform_(platform), so_(std::move(so)), server_(server) {}

AdBridge::~AdBridge() {
    *alive_ = false;
    // The polls call into this object, so they must be removed before it goes; an id of 0 means
    // none is running.
    auto& engine = platform_.engine();
    for (auto id : {keyPoll_, adLoop_, boardPoll_})
        if (id) engine.removeFramePoll(id);
    platform_.adNetwork2().onRewarded = nullptr;
    platform_.leaderboard().onAuthenticated = nullptr;
}

void AdBridge::set(const char* key, const plat::Value& v) { so_->set(key, v); }

void AdBridge::startAndroidAds(int adtype) {
    (void)adtype; // the region is recorded in the save; both regions use the same networks
    kind_ = Kind::Android;
    scheduleKeys(0);
}

void AdBridge::startRewardedVideo() {
    kind_ = Kind::IOS;
    scheduleKeys(0);
}

// The countdown drops by one a frame; below 0 the key file is asked for.
void AdBridge::scheduleKeys(int countdown) {
    // A countdown of 0 asks on the next poll. If a poll is already running only its countdown is
    // changed, so there are never two.
    countdown_ = countdown;
    if (keyPoll_) return;
    keyPoll_ = platform_.engine().addFramePoll([this] {
        if (--countdown_ >= 0) return;
        platform_.engine().removeFramePoll(keyPoll_);
        // Cleared before the fetch, because a failed reply calls scheduleKeys again, which adds no
        // poll while keyPoll_ is set.
        keyPoll_ = 0;
        std::weak_ptr<bool> alive = alive_;
        server_.fetchAdKeys([this, alive](std::optional<AdKeys> keys) {
            if (alive.expired()) return;
            if (keys) keysArrived(*keys);
            else scheduleKeys(retryFrames);
        });
    });
}

void AdBridge::keysArrived(const AdKeys& keys) {
    keys_ = keys;
    auto& net1 = platform_.adNetwork1();
    auto& net2 = platform_.adNetwork2();
    if (kind_ == Kind::Android) {
        if (net1.supported()) net1.setKeys(keys.appId, "", keys.interstitialKey, "");
        if (net2.supported()) net2.init(keys.secondId);
        frames_ = 0;
        adLoop_ = platform_.engine().addFramePoll([this] { androidLoop(); });
        return;
    }
    set(keys::mgshow, 1);
    set(keys::ready, 1);
    set(keys::OOo, 1);
    so_->flush();
    if (!net2.supported()) return;
    net2.init(keys.secondId);
    // Starting at the limit makes the first iosLoop pass look for an ad at once, whereas Android
    // starts from 0 and waits a full interval.
    frames_ = loadCheckFrames;
    adLoop_ = platform_.engine().addFramePoll([this] { iosLoop(); });
}

// Every loadCheckFrames + 1 frames it sees to loading, and ready becomes 0 once an ad is there. A
// return on a failed load ends this frame only; a waiting request stays in the record.
void AdBridge::androidLoop() {
    auto& net1 = platform_.adNetwork1();
    auto& net2 = platform_.adNetwork2();
    if (++frames_ > loadCheckFrames) {
        frames_ = 0;
        if (!net2.interstitialLoaded() && !net2.loadInterstitial(keys_.secondId)) return;
        if (net2.interstitialLoaded()) set(keys::ready, 0);
        if (!net1.interstitialLoaded() && !net1.cacheInterstitial()) return;
        if (net1.interstitialLoaded()) set(keys::ready, 0);
    }
    // mgshow 0 is the game's request. It is set back to 1 before showing, so one request shows at
    // most one ad, with the second network tried first.
    if (looseEquals(so_->get(keys::mgshow), 0)) {
        set(keys::mgshow, 1);
        set(keys::ready, 1);
        if (net2.interstitialLoaded()) {
            net2.showInterstitial();
            set(keys::OOo, 2);
        } else if (net1.interstitialLoaded()) {
            net1.showInterstitial();
            set(keys::OOo, 2);
        }
    }
}

void AdBridge::iosLoop() {
    auto& net2 = platform_.adNetwork2();
    if (++frames_ > loadCheckFrames) {
        frames_ = 0;
        if (!net2.rewardedLoaded() && !net2.loadRewarded(keys_.secondId)) return;
        if (net2.rewardedLoaded()) set(keys::ready, 0);
    }
    if (looseEquals(so_->get(keys::mgshow), 0)) {
        set(keys::mgshow, 1);
        set(keys::ready, 1);
        set(keys::OOo, 1);
        // OOo is saved as 1 before the video and becomes 0 only when the reward comes.
        so_->flush();
        std::weak_ptr<bool> alive = alive_;
        // Set before showRewarded, so a reward cannot arrive with no handler in place.
        net2.onRewarded = [this, alive] {
            if (alive.expired()) return;
            platform_.adNetwork2().onRewarded = nullptr;
            set(keys::OOo, 0);
            set(keys::ready, 1);
            so_->flush();
        };
        net2.showRewarded();
    }
}

// Flags are cleared before the poll starts, so requests left from an earlier run are not sent.
void AdBridge::startLeaderboard() {
    set(keys::scoreupdata, false);
    set(keys::achieupdata, false);
    set(keys::showleader, false);
    set(keys::scorenum, 0);
    set(keys::scoreid, 0);
    set(keys::achieid, 0);
    auto& board = platform_.leaderboard();
    if (!board.supported()) return;
    boardPoll_ = platform_.engine().addFramePoll([this] { boardLoop(); });
    if (board.authenticated()) {
        board.resetAchievements();
        return;
    }
    // The handler must be in place before signing in begins.
    resetOnSignIn();
    board.authenticate();
}

// Once signed in, the service holds only what this run posts again.
void AdBridge::resetOnSignIn() {
    std::weak_ptr<bool> alive = alive_;
    platform_.leaderboard().onAuthenticated = [this, alive] {
        if (alive.expired()) return;
        platform_.leaderboard().onAuthenticated = nullptr;
        platform_.leaderboard().resetAchievements();
    };
}

// Score and achievement requests are cleared even when nobody is signed in, so they are dropped,
// not queued.
void AdBridge::boardLoop() {
    auto& board = platform_.leaderboard();
    if (isTrue(so_->get(keys::scoreupdata))) {
        if (board.authenticated())
            board.submitScore(so_->get(keys::scoreid).text(), static_cast<long>(so_->get(keys::scorenum).number(0)));
        set(keys::scoreupdata, false);
    }
    if (isTrue(so_->get(keys::achieupdata))) {
        if (board.authenticated()) board.submitAchievement(so_->get(keys::achieid).text(), 100);
        set(keys::achieupdata, false);
    }
    if (isTrue(so_->get(keys::showleader))) {
        if (board.authenticated()) {
            board.showLeaderboard();
        } else {
            // This only starts the sign-in; the board itself needs a new request afterwards.
            resetOnSignIn();
            board.authenticate();
        }
        set(keys::showleader, false);
    }
}

} // namespace kvr
