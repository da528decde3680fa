// The ad networks and the leaderboard service as the desktop and the tests
// have them: nothing is ever loaded unless a test says so; calls are recorded.
#include <string>

#include "platform/service_backends.h"

namespace plat {

void ScriptedAds::Net1::setKeys(const std::string& appId, const std::string& bannerKey,
                                const std::string& interstitialKey, const std::string& splashKey) {
    calls.push_back("net1.setKeys " + appId + "," + bannerKey + "," + interstitialKey + "," + splashKey);
}

// The return value tells only whether the request was taken. An accepted load does not set loaded,
// so the next show still records "none" unless that flag was set from outside.
bool ScriptedAds::Net1::cacheInterstitial() {
    calls.push_back("net1.cache");
    return !refuseLoads;
}

void ScriptedAds::Net1::showInterstitial() {
    // The entry is picked before the flag is cleared. One load serves one show, so a second show
    // straight after records "net1.show none".
    calls.push_back(loaded ? "net1.show" : "net1.show none");
    loaded = false;
}

void ScriptedAds::Net2::init(const std::string& id) { calls.push_back("net2.init " + id); }

bool ScriptedAds::Net2::loadInterstitial(const std::string& unit) {
    calls.push_back("net2.loadInterstitial " + unit);
    return !refuseLoads;
}

void ScriptedAds::Net2::showInterstitial() {
    calls.push_back(interstitial ? "net2.showInterstitial" : "net2.showInterstitial none");
    interstitial = false;
}

bool ScriptedAds::Net2::loadRewarded(const std::string& unit) {
    calls.push_back("net2.loadRewarded " + unit);
    return !refuseLoads;
}

// Showing uses up the ad but pays nothing; the reward handler runs only from payOut().
void ScriptedAds::Net2::showRewarded() {
    calls.push_back(rewarded ? "net2.showRewarded" : "net2.showRewarded none");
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
