#pragma once
// The host's music player: six looping channels, one per track. Each channel
// checks every frame whether it should sound: only the one whose number
// matches `bgm`, while music is on and the app is active. The platform plays
// one music track at a time, so the channel that started last holds the
// output; when it stops, another channel still marked playing takes it back.
#include <array>
#include <memory>
#include <string>

#include "platform/services.h"
#include "registry/registry.h"

class SysPlaysound {
public:
    SysPlaysound(plat::Platform& platform, kvr::BuildVariant build);
    ~SysPlaysound();
    SysPlaysound(const SysPlaysound&) = delete;
    SysPlaysound& operator=(const SysPlaysound&) = delete;

    std::shared_ptr<plat::SaveRecord> so;
    bool Dsound = true; // the app is active
    bool Dstop = false, Dstop2 = false, Dstop3 = false, Dstop4 = false, Dstop5 = false, Dstop6 = false;

    // Start channel 1 to 6; `stage` is the host's engine (its frame polls).
    void Playsound(plat::Engine& stage) { start(1, stage); }
    void Playsound2(plat::Engine& stage) { start(2, stage); }
    void Playsound3(plat::Engine& stage) { start(3, stage); }
    void Playsound4(plat::Engine& stage) { start(4, stage); }
    void Playsound5(plat::Engine& stage) { start(5, stage); }
    void Playsound6(plat::Engine& stage) { start(6, stage); }

    bool& request(int channel); // Dstop .. Dstop6
    void requestAll(bool v);

    // Track file as requested ("res/sound/bgm.mp3", or "bgm.mp3" in the web build).
    std::string trackPath(int channel) const;
    static double trackVolume(int channel);
    // Channel marked playing / stopped; the channel holding the output (0: none).
    bool playing(int channel) const { return ch(channel).playing; }
    bool stoppedMark(int channel) const { return ch(channel).stopped; }
    bool started(int channel) const { return ch(channel).loaded; }
    int audible() const { return owner_; }

private:
    struct Channel {
        bool loaded = false;
        bool playing = false;
        bool stopped = false;
        plat::ListenerId check = 0;
    };
    const Channel& ch(int n) const { return channels_.at(n - 1); }
    Channel& ch(int n) { return channels_.at(n - 1); }
    void start(int n, plat::Engine& stage);
    void check(int n);
    void startTrack(int n);
    void stopTrack(int n);

    plat::Platform& platform_;
    kvr::BuildVariant build_;
    std::array<Channel, 6> channels_;
    int owner_ = 0;
    plat::Engine* stage_ = nullptr;
};
