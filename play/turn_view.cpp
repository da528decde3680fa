/*
 * Answers questions about the floor and the party, and finds or moves pictures for the turn code.
 * The tests for kinds of things by name all go through blockcode, whose -1 for a foreign name
 * makes each of them false. No state is kept here: it comes in through Sysinfo, the floor map and
 * the picture maps. glide and after both put their tweens on the root's juggler.
 */
#include "play/turn_view.h"

#include <memory>

#include "platform/engine.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::turn {

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

int curstage(const Sysinfo& info) {
    return info.sysBuildData ? static_cast<int>(num(info.sysBuildData->allinfo.globalinfo.curstage)) : 0;
}

int leadslot(const Sysinfo& info) {
    return info.sysBuildData ? info.sysBuildData->allinfo.globalinfo.partyorder[0] : -1;
}

HeroView* leadview(Sysinfo& info) {
    const int l = leadslot(info);
    // The range test comes first because leadslot also answers -1 when there is no party data, so
    // the data pointer is read only once it is known to be set. The result points into playarr and
    // is not a copy.
    if (l < 0 || l > 2 || !info.sysBuildData->playarr[l]) return nullptr;
    return &*info.sysBuildData->playarr[l];
}

int thingon(const FloorMap& map, int cell) {
    // When several entities share a cell, the lowest index wins.
    for (std::size_t i = 0; i < map.entities.size(); ++i) {
        const MapEntity& e = map.entities[i];
        if (!e.empty() && e.entitycell.index() == cell) return static_cast<int>(i);
    }
    return -1;
}

// Hit points are decoded last, once the entry is known to be a monster.
bool livingmob(const MapEntity& e) { return !e.empty() && e.ismob() && num(e.mobstats.mobhp) > 0; }

bool anymoblives(const FloorMap& map) {
    for (const MapEntity& e : map.entities)
        if (livingmob(e)) return true;
    return false;
}

int blockcode(const std::string& name) {
    if (name.size() != 8 || name.rfind("block", 0) != 0) return -1;
    // With all three characters checked as digits, stoi cannot throw: "block106" gives 106, while
    // "block1060" and "blockx06" give -1.
    for (std::size_t i = 5; i < 8; ++i)
        if (name[i] < '0' || name[i] > '9') return -1;
    return std::stoi(name.substr(5));
}

bool ispickup(const std::string& name) {
    const int c = blockcode(name);
    return c == 102 || c == 103 || c == 104 || c == 105 || c == 130 || c == 136;
}

bool ischest(const std::string& name) {
    const int c = blockcode(name);
    return c >= 106 && c <= 114 && c % 2 == 0;
}

bool islockedchest(const std::string& name) {
    const int c = blockcode(name);
    return c >= 107 && c <= 115 && c % 2 == 1;
}

bool isobstacle(const std::string& name) {
    const int c = blockcode(name);
    // 141 and 143 are not obstacles, though they lie between numbers that are.
    return c == 139 || c == 140 || c == 142 || (c >= 144 && c <= 154);
}

bool opened(const MapEntity& e) { return !std::holds_alternative<std::monostate>(e.thingextra); }

void setvisible(Img& img, const std::string& name, bool v) {
    if (plat::DisplayObject* o = img[name]) o->visible = v;
}

plat::Point tileat(Img& img, int cell) {
    if (plat::DisplayObject* tile = img["landbg" + std::to_string(cell)]) return {tile->x, tile->y};
    return {};
}

plat::Point pointin(const plat::DisplayObject& from, plat::Point p, const plat::DisplayObject& to) {
    return to.globalToLocal(from.localToGlobal(p));
}

plat::Rect rectin(const plat::DisplayObject& obj, const plat::DisplayObject& space) {
    const plat::Rect r = obj.boundsOnScreen();
    // Two opposite corners are converted; min and abs keep the origin top-left and the size
    // positive if the space is mirrored.
    const plat::Point a = space.globalToLocal({r.x, r.y});
    const plat::Point b = space.globalToLocal({r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

plat::Tween& glide(Sysinfo& info, const plat::DisplayPtr& obj, double seconds, const std::string& easing,
                   plat::Point to) {
    // info.root must be set by the time this runs; only after checks it.
    return info.root->juggler().tween(obj, seconds, easing)->to(plat::TweenProp::X, to.x).to(plat::TweenProp::Y, to.y);
}

void after(SpArr& sparr, Sysinfo& info, double seconds, std::function<void()> fn) {
    if (!info.root) return;
    // A tween of nothing on the root layer: it lives as long as the world.
    plat::ContainerPtr holder = sparr.get("stage");
    // Without a root or a "stage" layer fn is dropped and never runs.
    if (!holder) return;
    info.root->juggler().tween(holder, seconds)->onComplete(std::move(fn));
}

void sound(Sysinfo& info, const std::string& path) {
    if (info.playSound) info.playSound(path);
}

void toast(SpArr& sparr, Img& img, Sysinfo& info, const std::string& text, const std::string& sp,
           const std::string& snd) {
    if (info.sysEffect) info.sysEffect->toast(sparr, info, img, text, sp, snd);
}

} // namespace kvr::turn
