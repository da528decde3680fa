/*
 * Runs the loading screen: the loading picture comes first, then the atlas and the sounds load
 * side by side, each adding one to loadingcom when done, so 2 means both are in. Data must list
 * the sounds before Loadingstage() is called. The sounds go one at a time into `loaded`, from
 * which PlaySound() later plays them, and Fade() takes the screen away. Loader, audio and frame
 * callbacks can come late, so each one tests the shared alive_ mark before it touches the object;
 * dispose() clears that mark.
 */
#include "shell/sys_loadingstage.h"

#include "registry/save_keys.h"
#include "shell/start_log.h"

namespace {

// These four may sound over themselves; every other effect is held back by its flag in soundarr_
// when asked for again too soon.
bool neverFlagged(const std::string& p) {
    return p == "res/sound/click.mp3" || p == "res/sound/error.mp3" || p == "res/sound/open.mp3" ||
           p == "res/sound/get.mp3";
}

// Cuts the prefix only where the path starts with it: "res/loading.png" without "res/" is
// "loading.png", and a path that starts otherwise comes back unchanged.
std::string webName(const std::string& path, const std::string& prefix) {
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

} // namespace

SysLoadingstage::SysLoadingstage(plat::Platform& platform, kvr::AssetLoader& loader)
    : platform_(platform), loader_(loader), alive_(std::make_shared<bool>(true)) {}

SysLoadingstage::~SysLoadingstage() { dispose(); }

void SysLoadingstage::dispose() {
    // The destructor calls this too, so a second call must do nothing.
    if (disposed_) return;
    disposed_ = true;
    *alive_ = false;
    // The alive mark is already false here, so an end callback run by stop() returns early and
    // does not erase from channels_ during this loop.
    for (auto ch : channels_) platform_.audio().stop(ch);
    channels_.clear();
    if (sysinfo_ && sysinfo_->root) {
        auto& frames = sysinfo_->root->frames();
        // An id of 0 means the flag has no frame handler.
        for (auto& [path, id] : soundarr_)
            if (id) frames.remove(id);
        if (soundCheck_) frames.remove(soundCheck_);
        if (fadeHandler_) frames.remove(fadeHandler_);
    }
    soundarr_.clear();
    soundCheck_ = fadeHandler_ = 0;
    // Withdraws the shared pointer before the atlas is freed, and only if it is still this one; an
    // atlas set by someone else stays.
    if (sysinfo_ && sysinfo_->atlas == atlas_.get()) sysinfo_->atlas = nullptr;
    atlas_.reset();
    loaded.clear();
}

// Fixed volumes for five effects, whatever the caller asks: clear.mp3 requested at 1 plays at 2.5.
// Other paths keep the caller's volume.
double SysLoadingstage::volumeFor(const std::string& path, double callerVolume) {
    if (path == "res/sound/atk2.mp3") return 2;
    if (path == "res/sound/clear.mp3") return 2.5;
    if (path == "res/sound/rehp.mp3") return 1;
    if (path == "res/sound/atk1.mp3") return 0.25;
    if (path == "res/sound/dead0.mp3") return 0.3;
    return callerVolume;
}

void SysLoadingstage::Loadingstage(Img& img, Sysinfo& sysinfo, SpArr& sparr) {
    // Only the addresses are kept and later callbacks use them, so the three objects must outlive
    // the loading and the sounds played after it.
    sysinfo_ = &sysinfo;
    sparr_ = &sparr;
    img_ = &img;
    if (!so) so = sysinfo.so;
    loadingcom = 0;
    auto log = [this](const std::string& s) {
        if (sysinfo_->startlog) sysinfo_->startlog->append(s);
    };
    log("Loading start\n");
    const bool web = sysinfo.build == kvr::BuildVariant::Web;
    std::weak_ptr<bool> alive = alive_;
    loader_.loadPicture(web ? "loading.png" : "res/loading.png", [this, alive, log, web](const plat::TexturePtr& tex) {
        // An expired mark means the object is gone, a false one that it was disposed of. Without a
        // texture the chain ends here, and neither atlas nor sounds are asked for.
        if (alive.expired() || !*alive.lock() || !tex) return;
        Sysinfo& si = *sysinfo_;
        auto bgstage = sparr_->get("bgstage");
        if (!bgstage) return;
        // Backdrop: a quarter-size plain picture shown at five times its size.
        auto layer = std::make_shared<plat::Container>();
        layer->name = "bgstage3";
        auto backdrop = std::make_shared<plat::Quad>(si.fwidth / 4, si.fheight / 4, 0x272321FFu);
        backdrop->setScale(5);
        // A quarter of the size times 5 is 1.25 times the screen, and the offset centres it: at
        // width 360 the backdrop is 450 wide and starts at -45, reaching 45 past each side.
        backdrop->x = (si.fwidth - si.fwidth * 1.25) / 2;
        backdrop->y = (si.fheight - si.fheight * 1.25) / 2;
        layer->addChild(backdrop);
        bgstage->addChild(layer);
        sparr_->set("bgstage3", layer);

        auto pic = std::make_shared<plat::Picture>(tex);
        pic->name = "loadingstagebg";
        pic->setScale(si.t);
        pic->smoothing = si.t < 2;
        pic->x = (si.fwidth - pic->width()) / 2;
        // Three quarters of the free height go above the picture: 640 high with a picture of 240
        // puts it at 300.
        pic->y = 0.75 * (si.fheight - pic->height());
        bgstage->addChild(pic);
        img_->set("loadingstagebg", pic);
        log("Loading complete\n");

        // The atlas and the sounds load side by side.
        log("Tittle start\n");
        // Only the exact text "chn" picks the CN pair; any other value, or no `so`, takes the EN
        // one.
        const bool chn = so && so->get(kvr::keys::chn).text() == "chn";
        std::string png = chn ? "res/imageCN.png" : "res/imageEN.png";
        std::string xml = chn ? "res/imageCN.xml" : "res/imageEN.xml";
        if (web) {
            png = webName(png, "res/");
            xml = webName(xml, "res/");
        }
        loader_.loadAtlas(png, xml, [this, alive, log](std::unique_ptr<plat::TextureAtlas> atlas) {
            // With no atlas the count is not raised, so loadingcom cannot reach 2.
            if (alive.expired() || !*alive.lock() || !atlas) return;
            atlas_ = std::move(atlas);
            // atlas_ stays the owner; sysinfo only borrows the pointer until dispose().
            sysinfo_->atlas = atlas_.get();
            loadingcom += 1;
            log("Tittle  com\n");
        });
        startSounds();
    });
}

void SysLoadingstage::startSounds() {
    if (sysinfo_->startlog) sysinfo_->startlog->append("Sound start\n");
    soundCount_ = 0;
    nextSound_ = 0;
    if (Data.empty()) return; // no list: loading never completes
    loadNextSound();
    std::weak_ptr<bool> alive = alive_;
    // Completion is noticed by this frame handler and not in the load callback, so loadingcom
    // rises on a frame after the last sound has arrived.
    soundCheck_ = sysinfo_->root->frames().add([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        if (soundCount_ >= static_cast<int>(Data.size())) {
            sysinfo_->root->frames().remove(soundCheck_);
            soundCheck_ = 0;
            loadingcom += 1;
            if (sysinfo_->startlog) sysinfo_->startlog->append("Sound complete\n");
            return;
        }
        // Starts the next sound only when all those started have loaded, which keeps the loads one
        // at a time and in the list's order.
        if (!soundInFlight_ && nextSound_ < Data.size() && static_cast<int>(nextSound_) == soundCount_) loadNextSound();
    });
}

void SysLoadingstage::loadNextSound() {
    const std::string path = Data[nextSound_++];
    const bool web = sysinfo_->build == kvr::BuildVariant::Web;
    const std::string requested = web ? webName(path, "res/sound/") : path;
    // Set before the request, so that a callback run at once inside loadSound() can clear it
    // again.
    soundInFlight_ = true;
    std::weak_ptr<bool> alive = alive_;
    loader_.loadSound(requested, [this, alive, path, requested](plat::SoundId id) {
        if (alive.expired() || !*alive.lock()) return;
        if (!id) return; // stays in flight: loading waits here
        soundInFlight_ = false;
        // Stored under the full path even where a shorter name was requested, because PlaySound()
        // looks effects up by the full path.
        loaded[path] = id;
        ++soundCount_;
        if (sysinfo_->startlog) sysinfo_->startlog->append(requested + "complete\n");
    });
}

void SysLoadingstage::clearFlag(const std::string& path) {
    auto it = soundarr_.find(path);
    if (it == soundarr_.end()) return;
    // Removing the handler may destroy the string `path` refers to, as the handler passes its own
    // copy; after this only the iterator is used.
    if (it->second && sysinfo_ && sysinfo_->root) sysinfo_->root->frames().remove(it->second);
    soundarr_.erase(it);
}

void SysLoadingstage::PlaySound(SpArr& sparr, const std::string& soundfile, double vol) {
    (void)sparr;
    if (disposed_) return;
    const double volume = volumeFor(soundfile, vol);
    if (so && kvr::isTrue(so->get(kvr::keys::othersoundoff))) return;
    if (flagged(soundfile)) return;
    auto it = loaded.find(soundfile);
    if (it == loaded.end()) return; // not one of the loaded effects
    const bool flag = !neverFlagged(soundfile);
    // Flagged before play(), so that an end callback run inside play() finds the entry and clears
    // it. The 0 is replaced below by the frame handler's id.
    if (flag) soundarr_[soundfile] = 0;
    std::weak_ptr<bool> alive = alive_;
    // The callback is made before play() has returned the channel, so the id reaches it through
    // this box. `ended` tells the code below that the sound is already over, and then neither
    // channel nor handler is kept.
    auto channelBox = std::make_shared<plat::ChannelId>(0);
    auto ended = std::make_shared<bool>(false);
    const plat::ChannelId ch =
        platform_.audio().play(it->second, volume, [this, alive, soundfile, channelBox, ended, flag] {
            if (alive.expired() || !*alive.lock()) return;
            *ended = true;
            if (*channelBox) channels_.erase(*channelBox); // the play is over
            if (flag) clearFlag(soundfile);
        });
    *channelBox = ch;
    if (ch && !*ended) channels_.insert(ch);
    if (flag && !*ended && sysinfo_ && sysinfo_->root) {
        auto count = std::make_shared<int>(0);
        auto& frames = sysinfo_->root->frames();
        soundarr_[soundfile] = frames.add([this, alive, soundfile, count] {
            if (alive.expired() || !*alive.lock()) return;
            // The flag goes at the second frame or at the sound's end, whichever is first: two
            // requests in one frame play once, while a long effect can sound again after two
            // frames.
            if (++*count >= 2) clearFlag(soundfile);
        });
    }
}

void SysLoadingstage::Fade(SpArr& sparr) {
    auto bg = sparr.get("bgstage");
    if (!bg || !sysinfo_ || !sysinfo_->root) return;
    bg->visible = true;
    bg->setAlpha(1);
    auto& frames = sysinfo_->root->frames();
    // A fade still running is replaced, so two handlers never lower the alpha together.
    if (fadeHandler_) frames.remove(fadeHandler_);
    // Held weakly, so the fade does not keep the stage alive.
    std::weak_ptr<plat::Container> weakBg = bg;
    std::weak_ptr<bool> alive = alive_;
    auto steps = std::make_shared<int>(0);
    fadeHandler_ = frames.add([this, alive, weakBg, steps] {
        if (alive.expired() || !*alive.lock()) return;
        auto b = weakBg.lock();
        if (!b) return;
        ++*steps;
        b->setAlpha(b->alpha() - 0.05);
        // From 1 down by 0.05 takes 20 frames; the step count ends the fade even if rounding
        // leaves the alpha slightly above zero.
        if (*steps >= 20 || b->alpha() <= 1e-9) {
            sysinfo_->root->frames().remove(fadeHandler_);
            fadeHandler_ = 0;
            b->visible = false;
            // Full alpha is restored once the stage is hidden, so showing it again needs only
            // `visible`.
            b->setAlpha(1);
            loadfade = true;
        }
    });
}
