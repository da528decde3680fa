// Level entry: the only way into play.
#include <cmath>

#include "menus/sm.h"
#include "online/gp_talk.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "play/gp.h"
#include "play/level_entry.h"
#include "play/run_save.h"
#include "registry/controls.h"
#include "screens/sys_build2.h"
#include "screens/sys_effect.h"
#include "state/equipment.h"
#include "state/floor_gen.h"
#include "state/hero_stats.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "state/text_number.h"

namespace {

using kvr::play::ScorePost;

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

bool ios(const Sysinfo& info) {
    return info.so && info.so->has("state") ? info.so->get("state").integer(-1) == 1
                                            : info.build == kvr::BuildVariant::IOS;
}

bool saveFlag(const Sysinfo& info, const char* key) {
    if (!info.so) return false;
    const plat::Value& v = info.so->get(key);
    return v.isBool() && v.boolean();
}

long saveInt(const Sysinfo& info, const char* key) {
    if (!info.so) return 0;
    const plat::Value& v = info.so->get(key);
    if (v.isText()) return kvr::leadingNumber(v.text());
    return static_cast<long>(v.integer(0));
}

// The host takes one score post per poll: each waits until the one before has been taken.
void postScores(Sysinfo& info, std::vector<ScorePost> posts) {
    if (posts.empty() || !info.so || !info.root) return;
    auto so = info.so;
    auto queue = std::make_shared<std::vector<ScorePost>>(std::move(posts));
    auto frames = std::make_shared<int>(0);
    auto id = std::make_shared<plat::ListenerId>(0);
    plat::FrameDispatcher* dispatcher = &info.root->frames();
    auto send = [so, queue] {
        const ScorePost p = queue->front();
        queue->erase(queue->begin());
        so->set("scorenum", p.score);
        so->set("scoreid", p.board);
        so->set("scoreupdata", true);
    };
    send();
    if (queue->empty()) return;
    // A host that never answers gets no more after a minute.
    *id = dispatcher->add([so, queue, frames, id, dispatcher, send] {
        const plat::Value& pending = so->get("scoreupdata");
        if (!(pending.isBool() && pending.boolean())) send();
        if (queue->empty() || ++*frames > 3600) dispatcher->remove(*id);
    });
}

// The music of an entry; -1 leaves it alone.
int musicFor(const Sysinfo& info, const FloorMap& map, int stage, int floor, bool goon, bool endlesschange) {
    if (stage == 0) return 1;
    const bool endless = stage == -1;
    if ((!endless && map.floorcounter[0] == map.floorcounter[1]) || (endless && floor % 100 == 0)) return 2;
    if ((!endless && map.floorcounter[0] == 1) || goon || endlesschange || (endless && floor % 100 == 1)) {
        const double r = info.random ? info.random->next() : 0;
        return 3 + static_cast<int>(std::floor(r * 2 + 0.5));
    }
    return -1;
}

// The party's views from the record; the food total of the town's larder.
int rebuildParty(SysBuildData& data, const GameRecord& saved, bool town, int floor) {
    int food = 120;
    for (int i = 0; i < 3; ++i) {
        auto& view = data.playarr[static_cast<std::size_t>(i)];
        view = kvr::heroviewOf(data.allinfo, i);
        if (!view) continue;
        if (town && i > 0) food += 20;
        if (floor != 1) {
            const ScrambledNumber* hp = kvr::startvalue(saved.globalinfo.starthp, i);
            const ScrambledNumber* mp = kvr::startvalue(saved.globalinfo.startmp, i);
            if (hp) view->herostats.curhp = *hp;
            if (mp) view->herostats.curmp = *mp;
        }
    }
    return food;
}

void showLayer(SpArr& sparr, const char* name, bool on) {
    if (plat::Container* l = sparr[name]) l->visible = on;
}

// What kind of entry runs.
struct Entry {
    bool newgame = false;
    bool goon = false;
    bool endlesschange = false;
};

// Phase 3: uncover, the first-time dialogs and gifts, the chat, music, and play.
void uncover(SysBuild2& sysb, SpArr& sparr, Img& img, Sysinfo& info, const Entry& e) {
    SysBuildData& data = *info.sysBuildData;
    plat::SaveRecord& so = *info.so;
    GP& gp = *info.gp;
    const globalinfo& g = data.allinfo.globalinfo;
    const int stage = static_cast<int>(num(g.curstage));
    const int floor = static_cast<int>(num(g.curfloor));

    // 1. Uncover.
    if (info.fadeCover) info.fadeCover();
    // 2. The bestiary at the first entry outside the town.
    if (stage != 0 && !saveFlag(info, "firstfight")) {
        so.set("firstfight", true);
        so.flush();
        if (info.gp) info.gp->GPdeal.mobinfo.ShowMobInfo(sparr, info, img);
    }
    // 3. The chat.
    const bool talk = saveFlag(info, "talk");
    if (sysb.first && talk && info.gpTalk) info.gpTalk->link(sparr, img, info);
    if (stage == 0) {
        if (!sysb.first && talk && info.gpTalk) info.gpTalk->login(sparr, img, info);
        showLayer(sparr, "Talkplayerstage", true);
    } else {
        if (floor == 1 && info.gpTalk) info.gpTalk->movearr.push_back(TalkRequest{4, "lo", {}});
        showLayer(sparr, "Talkplayerstage", false);
    }
    if (talk) sysb.first = false;
    // 4. The first-time gift is announced.
    if (saveInt(info, "firstgetthing") == 2) {
        so.set("firstgetthing", 3);
        so.flush();
        if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext112", "stage", "res/sound/get.mp3");
    }
    // 5. Music.
    const int bgm = musicFor(info, data.mapinfo, stage, floor, e.goon, e.endlesschange);
    if (bgm >= 0) so.set("bgm", bgm);
    so.flush();
    // 6. Achievements.
    if (info.sysEffect) info.sysEffect->postachievements(info, sparr);
    // 7. Play may begin; a dialog opened meanwhile keeps the lock until it closes.
    gp.entering = false;
    if (!kvr::ui::showing(sparr, "mobinfostage") && !kvr::ui::showing(sparr, "Zhunpcstage"))
        gp.GPdeal.moveboolean = false;
    // 8. A new game opens the guide; a new game or a continue starts the HUD loop.
    if (e.newgame && info.gp) info.gp->GPdeal.zhunpc.showZhunpc(sparr, info, img);
    if (e.newgame || e.goon) gp.GamePlay(sparr, img, info);
}

// Phase 2, under the cover: the record read back and repaired, the floor, the party and the screen.
void rebuild(SysBuild2& sysb, SpArr& sparr, Img& img, Sysinfo& info, const Entry& e) {
    SysBuildData& data = *info.sysBuildData;
    plat::SaveRecord& so = *info.so;
    GP& gp = *info.gp;

    // 1. The game screen replaces the menu.
    showLayer(sparr, "menustage", false);
    showLayer(sparr, "totgamestage", true);

    // 2 and 3. The record is read back from the save, repaired when an older version wrote it.
    plat::Value saved = so.get(kvr::kPlaydataKey);
    if (kvr::play::upgradeSaved(saved, data.floormob.size(), data.npcarr.size())) {
        so.set(kvr::kPlaydataKey, saved);
        so.flush();
    }
    std::optional<GameRecord> record = kvr::readPlaydata(saved);
    if (record) {
        data.allinfo = *record;
    } else {
        // Nothing usable was saved: play on with the record in memory and save that.
        plat::logLine("Startgame: no usable saved game; the record in memory is saved");
        kvr::setAsideUnusablePlaydata(so);
        kvr::storePlaydata(so, data.allinfo);
        record = data.allinfo;
    }
    globalinfo& g = data.allinfo.globalinfo;
    int stage = static_cast<int>(num(g.curstage));
    if (stage < -1 || stage > 32) stage = 0;
    const int floor = std::max(1, static_cast<int>(num(g.curfloor)));
    const bool town = stage == 0;

    // 4 and 5. The run state and the floor.
    data.otherinfo = RunState::fresh();
    if (info.random) data.mapinfo = kvr::BuildMapData(data, *info.random, stage, floor);

    // 6. The party.
    const int food = rebuildParty(data, *record, town, floor);

    // 7. The first-time gift: the starter rune of the lead's weapon kind.
    if (saveInt(info, "firstgetthing") == 1 && info.random) {
        const int lead = g.partyorder[0];
        if (lead >= 0 && lead < 3 && data.allinfo.partyheroes[static_cast<std::size_t>(lead)]) {
            HeroRecord& hero = *data.allinfo.partyheroes[static_cast<std::size_t>(lead)];
            int kind = hero.weaponslot ? hero.weaponslot->equipheader.equiptype : 0;
            if (kind < 0 || kind > 2) kind = 0;
            hero.fuwenslot1 = kvr::BuildFuwen(*info.random, kind, 0);
            kvr::writeSavedElement(so, 2 + lead, kvr::heroValue(hero));
        }
        so.set("firstgetthing", 2);
        so.flush();
    }

    // 8. The drag picture and the stage's name.
    if (plat::DisplayObject* drag = img["showthing"]) drag->visible = false;
    const std::string name =
        stage == -1 ? std::string("rtext138") : std::string(data.namearr[static_cast<std::size_t>(stage)]);
    kvr::setPicture(img, info, "landuiname", name);

    // 9. The town fills the larder; its size follows the party.
    if (town) {
        g.foodcap = SysFigure::NumEncrypt(food);
        g.foodnum = SysFigure::NumEncrypt(static_cast<std::int64_t>(food) + num(g.foodbonus));
        kvr::writeSavedGlobal(so, 2, kvr::numberValue(g.foodcap));
    }

    // 10. The counters jump to the stored values.
    gp.nowhor = num(g.hornum);
    gp.nowgold = num(g.goldnum);
    gp.nowfood = num(g.foodnum);

    // 11. The screen.
    sysb.clearstate(sparr, img, info, true);
    sysb.setmap(sparr, img, info, data.mapinfo);
    sysb.sethero(sparr, img, info, true);
    sysb.setfast(sparr, img, info);
    sysb.setstate(sparr, img, info);

    // 12. A moment under the cover, then uncover.
    plat::ContainerPtr cover = sparr.get("bgstage");
    if (cover && info.root) {
        SysBuild2* sb = &sysb;
        SpArr* sp = &sparr;
        Img* im = &img;
        Sysinfo* sys = &info;
        info.root->juggler().tween(cover, 0.3)->onComplete([sb, sp, im, sys, e] { uncover(*sb, *sp, *im, *sys, e); });
    } else {
        uncover(sysb, sparr, img, info, e);
    }
}

} // namespace

void kvr::play::enterLevel(SysBuild2& build, SpArr& sparr, Img& img, Sysinfo& info, int floor, int ceng, bool goon,
                           bool endlesschange) {
    SysBuildData* data = info.sysBuildData;
    GP* gp = info.gp;
    if (!data || !gp || !info.so || !info.root) return;
    // One entry at a time: the first one releases the lock when it is done.
    if (gp->entering) return;
    gp->entering = true;
    plat::SaveRecord& so = *info.so;
    const bool newgame = floor == -99;

    // Phase 1: the run save (a new game is saved as the party builder wrote it,
    // and the start menu lets go of its buttons).
    if (newgame) {
        if (info.sm) info.sm->startBoolean = true;
    } else {
        postScores(info, kvr::play::writeRunSave(*data, so, floor, ceng, goon, ios(info)));
        if (floor != 0 && !goon && info.playSound) info.playSound("res/sound/walk.mp3");
    }

    // Phase 2, under the cover.
    plat::ContainerPtr cover = sparr.get("bgstage");
    const Entry e{newgame, goon, endlesschange};
    if (!cover) {
        rebuild(build, sparr, img, info, e);
        return;
    }
    info.root->juggler().removeTweensOf(cover.get());
    cover->visible = true;
    cover->setAlpha(0);
    cover->y = -100 * info.t;
    auto tw = info.root->juggler().tween(cover, 0.5, "easeOutBack");
    tw->to(plat::TweenProp::Y, 0).to(plat::TweenProp::Alpha, 1);
    tw->onComplete([b = &build, sp = &sparr, im = &img, sys = &info, e] { rebuild(*b, *sp, *im, *sys, e); });
}
