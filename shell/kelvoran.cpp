/*
 * Brings the host up in stages and then serves the game world from a per-frame poll. The
 * constructor opens the save record, shares it with the sound, the text input and the ads, and
 * starts a frame wait. When that ends, the screen metrics and start values go into the record, the
 * overlay, the world and the menu poll are made, and the ads start last. From then on menu() looks
 * at request keys in the record each frame, and resets a key before it acts on the request.
 */
#include "shell/kelvoran.h"

#ifndef KVR_BUILD_VARIANT
#define KVR_BUILD_VARIANT 0
#endif

namespace kvr {
BuildVariant defaultBuild() { return buildFromNumber(KVR_BUILD_VARIANT); }
} // namespace kvr

Kelvoran::Kelvoran(plat::Platform& platform, kvr::HostConfig config) : platform_(platform), config_(std::move(config)) {
    // 1-3: the build is fixed; the music player and the text input share the record.
    sound_ = std::make_unique<SysPlaysound>(platform_, config_.build);
    texttalk_ = std::make_unique<TEXTTalk>(platform_.engine(), platform_.textInput());
    so_ = platform_.saves().open(kvr::saveRecordName(config_.build));
    sound_->so = so_;
    texttalk_->so = so_;
    server_ = std::make_unique<kvr::MakerServer>(platform_.http(), config_.servers.makerServer, config_.build);
    ads_ = std::make_unique<kvr::AdBridge>(platform_, so_, *server_);
    // 4.
    StarLand();
}

// The polls and the lifecycle callback capture this, so none may outlive the host. The bridge goes
// before the server because it holds a reference to it. A poll id of 0 means not registered, and a
// host destroyed during the wait has no menu poll and no world yet.
Kelvoran::~Kelvoran() {
    auto& engine = platform_.engine();
    if (waitPoll_) engine.removeFramePoll(waitPoll_);
    if (menuPoll_) engine.removeFramePoll(menuPoll_);
    world_.reset();
    ads_.reset();
    server_.reset();
    texttalk_.reset();
    if (overlayRoot_) engine.disposeRoot(overlayRoot_);
    auto& life = platform_.lifecycle();
    life.onActiveChanged = nullptr;
    sound_.reset();
}

void Kelvoran::StarLand() {
    platform_.lifecycle().keepAwake(true);
    waitPoll_ = platform_.engine().addFramePoll([this] {
        // Calls 1 to 44 return here; the 45th goes on. The poll removes itself and zeroes its id,
        // so the next stage runs once and the destructor does not remove it again.
        if (++waitFrames_ < 45) return;
        platform_.engine().removeFramePoll(waitPoll_);
        waitPoll_ = 0;
        GetScreenInfo();
    });
}

void Kelvoran::GetScreenInfo() {
    auto& renderer = platform_.engine().renderer();
    metrics_ = kvr::screenMetrics(renderer.outputWidth(), renderer.outputHeight());
    // Must come before buildstage(), since startWorld() reads the metrics back from the record and
    // not from metrics_.
    kvr::writeScreenMetrics(*so_, metrics_);
    const std::string lang = platform_.lifecycle().systemLanguage();
    kvr::writeStartValues(*so_, config_.build, lang, platform_.random());
    buildstage();
    adtype_ = 0;
    if (config_.build == kvr::BuildVariant::Android) {
        // An exact match: "zh-CN" gives 1, while "zh-TW" or "zh" stays 0. The key is set before
        // the ads start.
        if (lang == "zh-CN") adtype_ = 1;
        so_->set(kvr::keys::adtype, adtype_);
        ads_->startAndroidAds(adtype_);
    } else {
        so_->set(kvr::keys::adtype, adtype_);
        if (config_.build == kvr::BuildVariant::IOS) {
            ads_->startLeaderboard();
            ads_->startRewardedVideo();
        }
    }
    so_->flush();
}

void Kelvoran::buildstage() {
    overlay_ = std::make_shared<plat::Container>();
    overlay_->name = "nativeoverlay";
    overlay_->visible = false;
    raiseOverlay();
    texttalk_->BulidTalk(*overlay_);
    startWorld();
    platform_.lifecycle().onActiveChanged = [this](bool active) { onActive(active); };
    musicStarted_ = false;
    menuPoll_ = platform_.engine().addFramePoll([this] { menu(); });
    running_ = true;
}

void Kelvoran::startWorld() {
    const kvr::ScreenMetrics m = kvr::readScreenMetrics(*so_);
    // The game area starts rh below the top of the screen, while the overlay root covers the whole
    // output.
    auto root = platform_.engine().createRoot({0, m.rh, m.fwidth, m.fheight});
    raiseOverlay();
    kvr::WorldConfig wc;
    wc.build = config_.build;
    wc.servers = config_.servers;
    wc.delays = config_.delays;
    world_ = std::make_unique<World>(platform_, std::move(root), std::move(wc));
    ++worldStarts_;
}

// The overlay's origin is the top of the screen; a root made later lies above,
// so the overlay moves to a fresh root after each new game world.
void Kelvoran::raiseOverlay() {
    auto& engine = platform_.engine();
    // The first call, from buildstage(), finds no root and just creates one. Later calls move the
    // same overlay container, so what BulidTalk put in it is kept.
    if (overlayRoot_) {
        overlay_->removeFromParent();
        engine.disposeRoot(overlayRoot_);
    }
    const auto& r = engine.renderer();
    overlayRoot_ =
        engine.createRoot({0, 0, static_cast<double>(r.outputWidth()), static_cast<double>(r.outputHeight())});
    overlayRoot_->addChild(overlay_);
}

// Serves both directions: leaving sets Dsound to false and lose to true, returning sets them the
// other way round.
void Kelvoran::onActive(bool active) {
    sound_->Dsound = active;
    sound_->requestAll(true);
    so_->set(kvr::keys::lose, !active);
    so_->flush();
}

void Kelvoran::menu() {
    plat::SaveRecord& so = *so_;
    // 1. Chat log.
    if (kvr::isTrue(so.get(kvr::keys::talktotchange))) {
        so.set(kvr::keys::talktotchange, false);
        texttalk_->setLog(so.get(kvr::keys::talktot).text());
        so.flush();
    }
    // 2. Native input.
    const plat::Value& input = so.get(kvr::keys::input);
    // Resetting the key to 0 inside a branch cannot set off the other one, because the two tests
    // form one else-if chain.
    if (kvr::looseEquals(input, 1)) {
        so.set(kvr::keys::input, 0);
        so.flush();
        texttalk_->texttalkinput();
    } else if (kvr::looseEquals(input, 2)) {
        so.set(kvr::keys::input, 0);
        so.flush();
        texttalk_->texttalkend();
    }
    // 3. Music start, once per program run.
    if (!musicStarted_ && kvr::isTrue(so.get(kvr::keys::complete))) {
        auto& stage = platform_.engine();
        sound_->Playsound(stage);
        sound_->Playsound2(stage);
        sound_->Playsound3(stage);
        sound_->Playsound4(stage);
        sound_->Playsound5(stage);
        sound_->Playsound6(stage);
        musicStarted_ = true;
        so.set(kvr::keys::complete, false);
        so.flush();
    }
    // 4. World restart.
    if (kvr::looseEquals(so.get(kvr::keys::rel), 0)) {
        so.set(kvr::keys::rel, 1);
        so.flush();
        world_.reset();
        startWorld();
    }
}
