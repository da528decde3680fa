/*
 * Holds a delivery request, draws it and exchanges the wanted items for food capacity. A request
 * is rolled when none is held or when the player asks for a change, so closing the dialog and
 * opening it again shows the same one. Handing in checks the whole request first, then takes the
 * items, adds the reward, saves and clears the request, which makes the next opening roll a new
 * one. The flying icon afterwards is display only.
 */
#include "town/gp_znpc.h"

#include "platform/engine.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/draw.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

const std::string kLayer = "Znpcstage";
const char* const kButtons[] = {"znpcyes", "znpcchange", "znpcclose"};

long val(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }
std::string s(int i) { return std::to_string(i); }

// The first bag stack of `kind` that holds at least `count`; -1 when none does.
int stackFor(const std::vector<BagSlot>& bag, int kind, int count) {
    // Stacks are not added together: with 5 wanted, two stacks of 3 and 4 give -1.
    for (std::size_t i = 0; i < bag.size(); ++i) {
        if (!bag[i]) continue;
        const auto* c = std::get_if<ConsumableItem>(&*bag[i]);
        if (c && c->thingkind == kind && val(c->thingcount) >= count) return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// A box is 48 units wide and neighbours start 58 apart, which leaves a gap of 10 and centres each
// row. With W = 480 and t = 1 the rows are 216, then 187 and 245, then 158, 216 and 274.
std::array<std::vector<double>, 4> GPZnpc::boxX(double W, double t) {
    std::array<std::vector<double>, 4> x;
    const double mid = (W - 48 * t) / 2;
    x[1] = {mid};
    x[2] = {W / 2 - 53 * t, W / 2 + 5 * t};
    x[3] = {mid - 58 * t, mid, mid + 58 * t};
    return x;
}

int GPZnpc::reward(const std::vector<Wanted>& wanted) {
    int sum = 0;
    // Kinds start at 11, hence the offset into the price table. The division comes after the sum
    // so that remainders add up: single items priced 15 and 25 give 40 / 10 = 4, where dividing
    // each first would give 3.
    for (const Wanted& w : wanted) sum += kvr::thingpricearr[static_cast<std::size_t>(w.kind - 11)] * w.count;
    return sum / 10;
}

void GPZnpc::roll(Sysinfo& info) {
    plat::Random& r = *info.random;
    // Requests worth too little are thrown away whole: a sum of 19 gives a reward of 1 and is
    // rolled again, while 20 gives 2 and stays.
    do {
        missionthing.clear();
        const int k = kvr::drawround(r, 2) + 1;
        // The kinds first, each different, then the counts.
        while (static_cast<int>(missionthing.size()) < k) {
            const int kind = kvr::drawround(r, 13) + 11;
            bool taken = false;
            // Different kinds matter beyond variety: handIn checks each entry on its own, and two
            // entries of one kind could both count on the same stack.
            for (const Wanted& w : missionthing) taken = taken || w.kind == kind;
            if (!taken) missionthing.push_back({kind, 1});
        }
        for (Wanted& w : missionthing) w.count = kvr::drawround(r, 5) + 1;
        price = reward(missionthing);
    } while (price <= 1);
}

void GPZnpc::setZnpc(SpArr& sparr, Sysinfo& info, Img& img, bool again) {
    if (again || missionthing.empty()) roll(info);
    SysFigure::point(static_cast<long long>(price), img, info, "znpawardnum", {}, 2, "");
    const int k = static_cast<int>(missionthing.size());
    for (int i = 0; i < 3; ++i) {
        plat::DisplayObject* box = sparr["ZnpcThing" + s(i)];
        if (!box) continue;
        box->visible = i < k;
        if (i >= k) continue;
        // When xarr has no entry for this number of kinds, the box keeps its present position.
        if (static_cast<std::size_t>(i) < xarr[static_cast<std::size_t>(k)].size())
            box->x = xarr[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        const Wanted& w = missionthing[static_cast<std::size_t>(i)];
        kvr::setPicture(img, info, "znpcthing" + s(i),
                        std::string(kvr::thingarr[static_cast<std::size_t>(w.kind - 11)]));
        SysFigure::point(static_cast<long long>(w.count), img, info, "znpcthingnum" + s(i), 1, 2, "");
    }
}

void GPZnpc::ShowZnpc(SpArr& sparr, Sysinfo& info, Img& img) {
    if (!sparr[kLayer] || !info.sysBuildData) return;
    kvr::ui::setLock(info, true);
    setZnpc(sparr, info, img, false);
    SpArr* sp = &sparr;
    Sysinfo* sys = &info;
    Img* im = &img;
    kvr::dialogIn(sparr, info, kLayer, [this, sp, sys, im] {
        kvr::ui::onPress(*im, "znpcyes", [this, sp, sys, im] { handIn(*sp, *sys, *im); });
        kvr::ui::onPress(*im, "znpcchange", [this, sp, sys, im] {
            if (sys->playSound) sys->playSound("res/sound/click.mp3");
            setZnpc(*sp, *sys, *im, true);
        });
        kvr::ui::onPress(*im, "znpcclose", [this, sp, sys, im] { close(*sp, *sys, *im); });
    });
}

void GPZnpc::handIn(SpArr& sparr, Sysinfo& info, Img& img) {
    SysBuildData& data = *info.sysBuildData;
    std::vector<BagSlot>& bag = data.allinfo.bagslots;
    // Every entry is checked before anything is taken, so a request that can be met only in part
    // costs the player nothing.
    for (const Wanted& w : missionthing) {
        if (stackFor(bag, w.kind, w.count) < 0) {
            if (info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext007", kLayer);
            return;
        }
    }
    if (info.playSound) info.playSound("res/sound/click.mp3");
    for (const Wanted& w : missionthing) {
        // The search cannot fail here, because the loop above found a stack for each entry and
        // taking one kind leaves the others' stacks untouched.
        BagSlot& slot = bag[static_cast<std::size_t>(stackFor(bag, w.kind, w.count))];
        auto& c = std::get<ConsumableItem>(*slot);
        c.thingcount = SysFigure::ChangeNum(c.thingcount, -w.count);
        // A used-up stack frees its bag slot instead of staying as an item with count 0.
        if (val(c.thingcount) <= 0) slot.reset();
    }
    // The reward goes into the same write as the items it costs, so that an
    // interruption can keep neither one without the other; the flight only shows it.
    globalinfo& g = data.allinfo.globalinfo;
    const int gain = price;
    g.foodbonus = SysFigure::ChangeNum(g.foodbonus, gain);
    // Food is set to the new maximum, not raised by the gain: with capacity 100 and a bonus going
    // from 5 to 13, it becomes 113 whatever was left before.
    g.foodnum = SysFigure::NumEncrypt(val(g.foodcap) + val(g.foodbonus));
    if (info.so) kvr::storePlaydata(*info.so, data.allinfo);
    if (gain > 30 && info.counters) info.counters->nowfood = val(g.foodnum) - 30;
    missionthing.clear();
    if (info.sysBuild) info.sysBuild->sysb.setfast(sparr, img, info);

    // The food icon flies from the reward panel to the HUD's food counter.
    plat::Container* stage = sparr["stage"];
    plat::DisplayObject* panel = img[kLayer + "bg7"];
    plat::DisplayObject* food = img["food"];
    Sysinfo* sys = &info;
    Img* im = &img;
    // Both paths below end here, so the sound and the capacity label come even when the flight
    // cannot be shown. It captures no dialog pointer, since it may run after the dialog has
    // closed.
    auto landed = [sys, im] {
        if (sys->playSound) sys->playSound("res/sound/get.mp3");
        const globalinfo& g = sys->sysBuildData->allinfo.globalinfo;
        SysFigure::point(static_cast<long long>(val(g.foodcap) + val(g.foodbonus)), *im, *sys, "totfood", {}, 2, "");
    };
    if (stage && panel && food && info.root) {
        auto icon = kvr::atlasPicture(info, "image053");
        icon->setScale(info.t);
        // Both ends are converted to stage coordinates because the icon becomes a child of the
        // stage, and they are read before close starts to move the panel's layer.
        const plat::Point from = stage->globalToLocal(panel->localToGlobal({0, 0}));
        const plat::Point to = stage->globalToLocal(food->localToGlobal({0, 0}));
        icon->x = from.x + 64 * info.t;
        icon->y = from.y + 13 * info.t;
        stage->addChild(icon);
        // The weak pointer keeps the callback from owning the icon, and lock covers the case that
        // the icon is already gone when the tween ends.
        std::weak_ptr<plat::Picture> weak = icon;
        auto tw = info.root->juggler().tween(icon, 0.5, "easeInBack");
        tw->to(plat::TweenProp::X, to.x).to(plat::TweenProp::Y, to.y);
        tw->onComplete([weak, landed] {
            if (auto p = weak.lock()) {
                p->removeFromParent();
                p->dispose();
            }
            landed();
        });
    } else {
        landed();
    }
    close(sparr, info, img);
}

void GPZnpc::close(SpArr& sparr, Sysinfo& info, Img& img) {
    for (const char* b : kButtons) kvr::ui::detach(img, b);
    Sysinfo* sys = &info;
    kvr::dialogOut(sparr, info, kLayer, [sys] { kvr::ui::setLock(*sys, false); });
}
