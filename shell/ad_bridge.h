#pragma once
// The host's ad schedules and leaderboard bridge: the ad keys are fetched
// from the maker's server, the networks are asked to load and show, and the
// results pass to the game through the save keys mgshow, ready and OOo; score
// and achievement posts and the leaderboard view come in through scoreupdata,
// achieupdata and showleader.
#include <memory>
#include <string>

#include "online/maker_server.h"
#include "platform/services.h"

namespace kvr {

class AdBridge {
public:
    AdBridge(plat::Platform& platform, std::shared_ptr<plat::SaveRecord> so, MakerServer& server);
    ~AdBridge();
    AdBridge(const AdBridge&) = delete;
    AdBridge& operator=(const AdBridge&) = delete;

    // Android: fetch the keys, set up both networks, then the interstitial loop.
    void startAndroidAds(int adtype);
    // iOS: fetch the key, set up network 2, then the rewarded-video loop.
    void startRewardedVideo();
    // iOS: the leaderboard keys, sign-in, the per-frame poll.
    void startLeaderboard();

    // Frames before the next key request (-1 once asked, while waiting).
    int keyCountdown() const { return countdown_; }
    bool adLoopRunning() const { return adLoop_ != 0; }
    bool boardPollRunning() const { return boardPoll_ != 0; }

    // Frames between load checks; the iOS loop's counter starts here.
    static constexpr int loadCheckFrames = 2400;
    // Frames before a failed key fetch is asked again.
    static constexpr int retryFrames = 3600;

private:
    enum class Kind { None, Android, IOS };
    void scheduleKeys(int countdown);
    void keysArrived(const AdKeys& keys);
    void androidLoop();
    void iosLoop();
    void boardLoop();
    void resetOnSignIn();
    void set(const char* key, const plat::Value& v);

    plat::Platform& platform_;
    std::shared_ptr<plat::SaveRecord> so_;
    MakerServer& server_;
    Kind kind_ = Kind::None;
    AdKeys keys_;
    int countdown_ = -1;
    int frames_ = 0;
    plat::ListenerId keyPoll_ = 0;
    plat::ListenerId adLoop_ = 0;
    plat::ListenerId boardPoll_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kvr
