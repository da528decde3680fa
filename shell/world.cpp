/*
 * Builds the whole game world in one constructor pass and then drives it from frame listeners on
 * the root. The constructor opens the save record, creates the helper objects, publishes them as
 * raw pointers in info_, and wires the screens together through callbacks. Start-up then runs as a
 * chain in which each stage waits on a flag, removes its own listener and adds the next:
 * loadingcomplete, buildcomplete, Loadingfadecomplete, and last the permanent loop version.
 * Requests and listeners can fire late, so their callbacks test alive_ before touching the world,
 * and the destructor clears that flag before it cancels anything.
 */
#include "shell/world.h"

#include <atomic>
#include <cstdlib>

#include "bag/gp_bag.h"
#include "menus/sm.h"
#include "menus/sys_confirm.h"
#include "menus/sys_setting.h"
#include "menus/sys_story.h"
#include "menus/sys_version.h"
#include "online/gp_talk.h"
#include "play/gp.h"
#include "play/gp_atk.h"
#include "play/gp_mob_move.h"
#include "play/gp_win_fail.h"
#include "play/level_entry.h"
#include "play/play_hooks.h"
#include "registry/save_keys.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "shell/start_log.h"
#include "shell/sys_loadingstage.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "town/gp_znpc.h"

namespace {
std::atomic<long> gLiveWorlds{0};

// A variable that is set but empty gives the empty string, not the fallback. startProbe sends
// nothing when either address is empty, so setting one of the two probe variables to nothing turns
// the whole probe off.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}
} // namespace

namespace kvr {
ServerConfig ServerConfig::fromEnvironment() {
    ServerConfig c;
    c.makerServer = plat::makerServer();
    c.probeSearch = envOr("KELVORAN_PROBE_SEARCH", "https://www.google.com/");
    c.probeStore = envOr("KELVORAN_PROBE_STORE", "https://play.google.com/");
    return c;
}
} // namespace kvr

long World::liveCount() { return gLiveWorlds.load(); }

World::World(plat::Platform& platform, plat::RootPtr root, kvr::WorldConfig config)
    : platform_(platform), root_(std::move(root)), config_(std::move(config)), alive_(std::make_shared<bool>(true)) {
    ++gLiveWorlds;
    // Read from config_ because the parameter config was moved from in the initializer list.
    const kvr::BuildVariant build = config_.build;
    const bool web = build == kvr::BuildVariant::Web;

    // 1. The save record of this build.
    so_ = platform_.saves().open(kvr::saveRecordName(build));

    // The loader must exist before the first frame listener is added below, since that listener
    // polls it. The server comes before sysVersion_, which is built on it.
    loader_ = std::make_unique<kvr::AssetLoader>(platform_, config_.delays);
    server_ = std::make_unique<kvr::MakerServer>(platform_.http(), config_.servers.makerServer, build);
    sysVersion_ = std::make_unique<SysVersion>(*server_, platform_.browser());
    // Load events arrive first in every frame.
    onFrame(nullptr);

    // 2. Reachability probe.
    startProbe();

    // 3. The registry.
    info_.t = so_->get(kvr::keys::t).number(1);
    info_.fwidth = so_->get(kvr::keys::fwidth).number(360);
    info_.fheight = so_->get(kvr::keys::fheight).number(640);
    info_.cellsize = 58;
    info_.build = build;
    // From here on info_ receives plain pointers to objects that World owns. info_ is declared
    // before the owning members and so is destroyed after them; nothing may follow these pointers
    // while the members are being torn down.
    info_.platform = &platform_;
    info_.root = root_.get();
    info_.random = &platform_.random();
    info_.so = so_;
    info_.buildversion = kvr::buildVersionFor(build);
    info_.zhcn = platform_.lifecycle().systemLanguage() == "zh-CN";
    info_.slot28 = 0;
    info_.sysVersion = sysVersion_.get();
    info_.server = server_.get();
    sysBuild_ = std::make_unique<SysBuild>();
    info_.sysBuild = sysBuild_.get();
    sysBuild_->sysb.levelentry = kvr::play::enterLevel;
    loadingstage_ = std::make_unique<SysLoadingstage>(platform_, *loader_);
    info_.sysLoadingstage = loadingstage_.get();
    sysBuildData_ = std::make_unique<SysBuildData>();
    info_.sysBuildData = sysBuildData_.get();
    sysEffect_ = std::make_unique<SysEffect>();
    info_.sysEffect = sysEffect_.get();
    sysFigure_ = std::make_unique<SysFigure>();
    info_.sysFigure = sysFigure_.get();
    gp_ = std::make_unique<GP>();
    info_.gp = gp_.get();
    // Points at the flag inside GPdeal itself, so a change made through info_.moveLock and one
    // made through gp_ are the same change.
    info_.moveLock = &gp_->GPdeal.moveboolean;
    info_.counters = gp_.get();
    gp_->hooks = kvr::play::playHooks(sparr_, img_, info_);
    gpAtk_ = std::make_unique<GPAtk>();
    info_.gpAtk = gpAtk_.get();
    gpMobMove_ = std::make_unique<GPMobMove>();
    info_.gpMobMove = gpMobMove_.get();
    gpWinFail_ = std::make_unique<GPWinFail>();
    info_.gpWinFail = gpWinFail_.get();
    gpBagSet_ = std::make_unique<GPBagSet>();
    info_.gpBagSet = gpBagSet_.get();
    gpBag_ = std::make_unique<GPBag>();
    info_.gpBag = gpBag_.get();
    // gp_->hooks has to be filled before this line, which hands its value to the bag's Use.
    gpBag_->Use.hooks = gp_->hooks;
    gpTalk_ = std::make_unique<GPTalk>();
    info_.gpTalk = gpTalk_.get();
    kvr::MakerServer* server = server_.get();
    // Captures the bare server pointer. server_ is declared before gpTalk_ and is therefore
    // destroyed after it.
    gpTalk_->fetchAddress = [server](std::function<void(const std::string&)> done) {
        server->fetchChatServer(std::move(done));
    };
    systexiao_ = std::make_unique<Systexiao>();
    info_.systexiao = systexiao_.get();
    sm_ = std::make_unique<SM>();
    sm_->links = menuLinks();
    info_.sm = sm_.get();
    sysStory_ = std::make_unique<SysStory>();
    info_.sysStory = sysStory_.get();
    sysConfirm_ = std::make_unique<SysConfirm>();
    info_.sysConfirm = sysConfirm_.get();
    sysSetting_ = std::make_unique<SysSetting>();
    info_.sysSetting = sysSetting_.get();
    // The settings dialog opens the book and the gift code and leaves play; the
    // start menu's rating reward comes through the reward box.
    GP* gp = gp_.get();
    // These hooks capture gp rather than this. gp_ is declared before sysSetting_ and sm_, so it
    // outlives both holders of the callbacks.
    sysSetting_->hooks.showbook = [gp](SpArr& sp, Sysinfo& in, Img& im) { gp->GPdeal.mobinfo.ShowMobInfo(sp, in, im); };
    sysSetting_->hooks.showkey = [gp](SpArr& sp, Sysinfo& in, Img& im) { gp->GPneigou.showkey.showkey(sp, in, im); };
    // Only raises a flag on GP; the hook itself does no leaving.
    sysSetting_->hooks.leaveplay = [gp] { gp->GPBoolean = true; };
    sm_->showbox = [gp](SpArr& sp, Sysinfo& in, Img& im, int type) { gp->GPneigou.showbox.showbox(sp, in, im, type); };
    // The recruit dialog names the hero the confirm dialog dismisses, and redraws after.
    GPGetplayer* recruit = &gp_->GPdeal.getplayer;
    // num is read when the dialog asks, not when the hook is wired, so the answer follows the
    // current choice in the recruit dialog. The bag hook below reads its three values the same
    // way.
    sysConfirm_->hooks.dismissslot = [recruit] { return recruit->num; };
    sysConfirm_->hooks.dismissed = [recruit](SpArr& sp, Sysinfo& in, Img& im) { recruit->dismissed(sp, in, im); };
    // The bag screen names the item the confirm dialog discards, and redraws after.
    GPBag* bag = gpBag_.get();
    sysConfirm_->hooks.bagchoice = [bag] { return kvr::BagChoice{bag->choosenum, bag->pagenum, bag->heronum}; };
    sysConfirm_->hooks.discarded = [bag](SpArr& sp, Sysinfo& in, Img& im, bool cell) {
        bag->discarded(sp, in, im, cell);
    };
    SysLoadingstage* ls = loadingstage_.get();
    SpArr* sp = &sparr_;
    // These two functions sit in info_, which outlives loadingstage_, so the destructor empties
    // them explicitly.
    info_.playSound = [ls, sp](const std::string& path) { ls->PlaySound(*sp, path); };
    info_.fadeCover = [ls, sp] { ls->Fade(*sp); };

    // 4. Start counter.
    server_->sendStartCount();

    // 5. Start-up log, "stage" and the loading cover's "bgstage".
    startlog_ = std::make_unique<StartLog>(&platform_.engine(), web);
    info_.startlog = startlog_.get();
    // Both layers must be registered in sparr_ before Loadingstage runs in step 9, because it is
    // handed that map.
    auto stage = std::make_shared<plat::Container>();
    stage->name = "stage";
    root_->addChild(stage);
    sparr_.set("stage", stage);
    auto bgstage = std::make_shared<plat::Container>();
    bgstage->name = "bgstage";
    root_->addChild(bgstage);
    sparr_.set("bgstage", bgstage);
    if (web && startlog_->field()) root_->addChild(startlog_->field());

    // 6. Content tables.
    buildTables();

    // 7. Delivery-quest item boxes.
    gp_->GPdeal.znpc.xarr = GPZnpc::boxX(info_.fwidth, info_.t);

    // 8. Version notice type.
    if (build != kvr::BuildVariant::IOS) {
        allversionload();
        so_->flush();
    }

    // 9. Loading.
    loadingstage_->Loadingstage(img_, info_, sparr_);
    chainHandler_ = onFrame(&World::loadingcomplete);
    // version() raises the counter before comparing it with 600, so starting at 600 gives 601 and
    // a new tip on the first frame of visible play. After that the counter restarts at 0 and a
    // change takes 601 such frames.
    tipCounter_ = 600;
}

World::~World() {
    *alive_ = false;
    // Nothing of this world may run after it: requests, loads, sounds, handlers, tweens.
    server_->cancelAll();
    // Ids are not removed when a probe finishes, so this list may also name completed requests.
    for (auto id : probeRequests_) platform_.http().cancel(id);
    probeRequests_.clear();
    loader_->cancelAll();
    loadingstage_->dispose();
    // The platform object is not owned by the world, so a handler left there would stay installed.
    // The flag limits this to a handler that this world set.
    if (backKeyHooked_) platform_.lifecycle().onBackKey = nullptr;
    info_.playSound = nullptr;
    info_.fadeCover = nullptr;
    if (root_) {
        root_->frames().clear();
        root_->juggler().clear();
        platform_.engine().disposeRoot(root_);
    }
    // The two maps share ownership of display objects with the tree, so they are emptied as well
    // as the root being disposed.
    sparr_.layers.clear();
    img_.objects.clear();
    info_.atlas = nullptr;
    info_.startlog = nullptr;
    root_.reset();
    --gLiveWorlds;
}

// With a null fn the listener polls the loader; otherwise it calls the given member each frame.
// The weak pointer covers both ends of a world's life: the flag reads false during destruction,
// and the pointer has expired afterwards. Keep the returned id if the listener must be removed
// later.
plat::ListenerId World::onFrame(void (World::*fn)()) {
    std::weak_ptr<bool> alive = alive_;
    if (!fn) {
        return root_->frames().add([this, alive] {
            if (!alive.expired() && *alive.lock()) loader_->poll();
        });
    }
    return root_->frames().add([this, alive, fn] {
        if (!alive.expired() && *alive.lock()) (this->*fn)();
    });
}

// Lines logged before startlog_ is created are dropped.
void World::log(const std::string& line) {
    if (startlog_) startlog_->append(line);
}

// Needs server_ and info_.buildversion to be set already. With an empty base address the links
// keep their defaults.
MenuLinks World::menuLinks() const {
    MenuLinks links;
    const std::string& base = server_->baseUrl();
    if (!base.empty()) {
        links.makerSite = base + "/games/";
        links.makerSecondSite = base + "/webgames/";
        links.downloadPage = server_->url(kvr::downloadPagePath(info_.buildversion));
    }
    return links;
}

// Sends two requests in sequence, the store only after the search site has answered or failed, so
// the second callback knows both results.
void World::startProbe() {
    const std::string search = config_.servers.probeSearch;
    const std::string store = config_.servers.probeStore;
    if (search.empty() || store.empty()) return;
    std::weak_ptr<bool> alive = alive_;
    auto& http = platform_.http();
    probeRequests_.push_back(http.head(search, [this, alive, store](const plat::HttpResult& r) {
        if (alive.expired() || !*alive.lock()) return;
        // Any status above 0 counts as reachable, so a 404 does too.
        const bool searchReachable = r.status > 0;
        probeRequests_.push_back(
            platform_.http().head(store, [this, alive, searchReachable](const plat::HttpResult& s) {
                if (alive.expired() || !*alive.lock()) return;
                const bool storeReachable = s.status > 0;
                // Only a failed store together with a reachable search site gives 1. If both fail,
                // the device may simply be offline, and the result is 0.
                info_.storeblocked = (!storeReachable && searchReachable) ? 1 : 0;
            }));
    }));
}

void World::buildTables() {
    // The game side's record and the sound list of the loading stage.
    sysBuildData_->BuildbaseData(static_cast<int>(config_.build), &platform_.saves());
    // Prefers the record that BuildbaseData provided and falls back to this world's own.
    loadingstage_->so = sysBuildData_->so ? sysBuildData_->so : so_;
    // Must be reset before Loadingstage starts, because loadingcomplete waits for this value to
    // reach 2.
    loadingstage_->loadingcom = 0;
    loadingstage_->Data.assign(kvr::soundeffects.begin(), kvr::soundeffects.end());
    equipids_ = std::make_unique<kvr::EquipIds>(SysBuildData::BuildEquipData());
    info_.equipids = equipids_.get();
    bonustable_ = std::make_unique<kvr::BonusTable>(SysBuildData::BuildRateData());
    info_.bonustable = bonustable_.get();
}

void World::allversionload() { sysVersion_->allversionload(info_); }

// Runs every frame and returns until loadingcom is exactly 2.
void World::loadingcomplete() {
    if (loadingstage_->loadingcom != 2) return;
    log("get source complete\n");
    // The old id has to be removed before chainHandler_ is overwritten. Otherwise this listener
    // would keep firing and call Build again on each frame.
    root_->frames().remove(chainHandler_);
    chainHandler_ = onFrame(&World::buildcomplete);
    step_ = Step::Building;
    buildCalled_ = true;
    sysBuild_->Build(sparr_, img_, info_);
    sysVersion_->placed(img_);
}

bool World::buildDone() const { return buildCalled_ && sysBuild_->bulidcomplete == 4; }

void World::buildcomplete() {
    if (!buildDone()) return;
    step_ = Step::Fading;
    // Starts the fade whose end, loadfade, the next stage waits for; the start menu is prepared
    // meanwhile.
    loadingstage_->Fade(sparr_);
    sm_->startmenuset(info_, img_);
    root_->frames().remove(chainHandler_);
    chainHandler_ = onFrame(&World::Loadingfadecomplete);
}

void World::Loadingfadecomplete() {
    if (!loadingstage_->loadfade) return;
    root_->frames().remove(chainHandler_);
    // Zero marks the end of the chain; the permanent loop has its own id in versionHandler_.
    chainHandler_ = 0;
    const kvr::BuildVariant build = config_.build;
    if (build != kvr::BuildVariant::IOS) {
        const plat::Value& v = so_->get(kvr::keys::version);
        // A stored value other than 1 or 2 gives type 0 and no notice. The start-up chain does not
        // wait for the version query, so this uses whatever the record holds at this moment.
        const int type = kvr::looseEquals(v, 1) ? 1 : kvr::looseEquals(v, 2) ? 2 : 0;
        if (type) sysVersion_->showversion(sparr_, info_, img_, type);
    }
    log("let us play\n");
    so_->set(kvr::keys::complete, true);
    startlog_->clear();
    if (build == kvr::BuildVariant::Web && startlog_->field()) startlog_->field()->removeFromParent();
    versionHandler_ = onFrame(&World::version);
    if (build == kvr::BuildVariant::Android) {
        platform_.lifecycle().onBackKey = [] { return true; };
        backKeyHooked_ = true;
    }
    step_ = Step::Running;
    sm_->StartMENU(img_, info_, sparr_);
}

void World::version() {
    plat::Container* play = sparr_["totgamestage"];
    // Tips advance only while the play layer is visible; the counter keeps its value while it is
    // hidden.
    if (play && play->visible) {
        gp_->GPneigou.neigouwait(sparr_, info_, img_);
        if (++tipCounter_ > 600) {
            tipCounter_ = 0;
            replaceTip();
        }
    }
    if (config_.build != kvr::BuildVariant::IOS) {
        plat::Container* notice = sparr_["versionstage"];
        if (!notice || !notice->visible) {
            // Counts frames without a visible notice and queries again on the 72001st, about 20
            // minutes at 60 frames a second. A visible notice resets the count, so the wait starts
            // afresh once it closes.
            if (++noticeCounter_ > 72000) {
                allversionload();
                noticeCounter_ = 0;
            }
        } else {
            noticeCounter_ = 0;
        }
    }
}

void World::replaceTip() {
    auto tip = img_.get<plat::Picture>("tip");
    if (!tip || !info_.atlas) return;
    const std::string shown = tip->textureName();
    std::string name;
    // Draws again while the name equals the one on screen, so a repeat takes extra numbers from
    // the shared random source. The limit keeps the loop finite; if every try repeats, the current
    // tip stays.
    for (int tries = 0; tries < 1000; ++tries) {
        const double r = info_.random->next();
        // With r = 0.5, Android gets 14 and shows tip14; other builds round 12.5 up to 13, add 2
        // and show tip15.
        const int n = config_.build == kvr::BuildVariant::Android ? static_cast<int>(kvr::roundHalfUp(r * 28))
                                                                  : static_cast<int>(kvr::roundHalfUp(r * 25)) + 2;
        name = "tip" + std::to_string(n);
        if (name != shown) break;
    }
    if (name == shown) return;
    tip->releaseTexture();
    tip->setTexture(info_.atlas->texture(name));
}
