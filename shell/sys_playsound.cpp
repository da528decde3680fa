/*
 * Each started channel polls once a frame, compares the save record's `bgm` and `soundoff` with
 * its own marks, and starts or stops its track when they disagree. start() has to succeed once
 * before a channel polls; from then on check() drives startTrack() and stopTrack(), which keep
 * owner_ in step with the output. The Dstop flags ask for a restart while Dsound is true and for a
 * stop while it is false.
 */
#include "shell/sys_playsound.h"

#include "registry/save_keys.h"
#include "shell/asset_loader.h"

namespace {
const char* const kTracks[6] = {"bgm.mp3", "bgm2.mp3", "boss.mp3", "fight1.mp3", "fight2.mp3", "fight3.mp3"};
const double kVolumes[6] = {0.6, 0.18, 0.3, 0.15, 0.2, 0.2};
} // namespace

SysPlaysound::SysPlaysound(plat::Platform& platform, kvr::BuildVariant build) : platform_(platform), build_(build) {}

SysPlaysound::~SysPlaysound() {
    // The polls capture `this`, so they are removed here, and the engine must still exist. Only
    // one engine is remembered, so all channels must start on the same one.
    if (stage_)
        for (auto& c : channels_)
            if (c.check) stage_->removeFramePoll(c.check);
    if (owner_) platform_.audio().stopMusic();
}

bool& SysPlaysound::request(int n) {
    switch (n) {
    case 1: return Dstop;
    case 2: return Dstop2;
    case 3: return Dstop3;
    case 4: return Dstop4;
    case 5: return Dstop5;
    default: return Dstop6;
    }
}

void SysPlaysound::requestAll(bool v) {
    for (int n = 1; n <= 6; ++n) request(n) = v;
}

std::string SysPlaysound::trackPath(int n) const {
    const std::string file = kTracks[n - 1];
    return build_ == kvr::BuildVariant::Web ? file : "res/sound/" + file;
}

double SysPlaysound::trackVolume(int n) { return kVolumes[n - 1]; }

void SysPlaysound::start(int n, plat::Engine& stage) {
    Channel& c = ch(n);
    if (c.loaded) return;
    stage_ = &stage;
    // Loading and the first play are one step here: a track that cannot be
    // played never starts and its channel never checks.
    if (!platform_.audio().playMusic(kvr::assetFile(platform_, trackPath(n)), trackVolume(n))) {
        plat::logLine("music: cannot play " + trackPath(n));
        if (owner_) startTrack(owner_); // the failed attempt may have cut the output
        return;
    }
    c.loaded = true;
    c.playing = true;
    owner_ = n;
    c.check = stage.addFramePoll([this, n] { check(n); });
}

void SysPlaysound::startTrack(int n) {
    Channel& c = ch(n);
    // The previous holder keeps its playing mark, which lets stopTrack() give the output back to
    // it.
    c.playing = true;
    owner_ = n;
    platform_.audio().playMusic(kvr::assetFile(platform_, trackPath(n)), trackVolume(n));
}

void SysPlaysound::stopTrack(int n) {
    Channel& c = ch(n);
    c.playing = false;
    if (owner_ != n) return;
    platform_.audio().stopMusic();
    owner_ = 0;
    // The highest number wins: with 2 and 5 still marked, 5 takes over.
    for (int m = 6; m >= 1; --m)
        if (ch(m).playing) {
            startTrack(m);
            return;
        }
}

void SysPlaysound::check(int n) {
    Channel& c = ch(n);
    // Every channel asks every frame: the keys are made once.
    static const std::string bgmKey = kvr::keys::bgm, offKey = kvr::keys::soundoff;
    static const plat::Value none;
    const plat::Value& bgm = so ? so->get(bgmKey) : none;
    // `bgm` counts from 0, so 0 selects channel 1.
    const bool mine = kvr::looseEquals(bgm, n - 1);
    const bool off = so && kvr::isTrue(so->get(offKey));
    if (off) {
        if (c.playing) stopTrack(n);
        // This mark makes the later return start the track once, not on every frame.
        c.stopped = true;
    } else if (!mine) {
        if (c.playing) stopTrack(n);
        c.stopped = true;
    } else if (c.stopped) {
        startTrack(n);
        c.stopped = false;
    }
    bool& req = request(n);
    if (Dsound && req && mine) {
        req = false;
        startTrack(n); // from its beginning
    }
    if (!Dsound && req) {
        req = false;
        if (c.playing) stopTrack(n);
    }
}
