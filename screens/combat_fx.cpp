/*
 * Supplies the fight code with number decoding, hit rolls, positions on layers and short-lived
 * pictures. Positions are converted through global coordinates, so a card and a monster on
 * different layers can be the two ends of one flight. Waits counted in frames run on the root's
 * frame dispatcher, while flights run on its juggler in seconds. Fragments and icons are handed to
 * sysEffect and skipped without it.
 */
#include "screens/combat_fx.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "screens/img_add.h"
#include "screens/sys_effect.h"
#include "state/draw.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::fight {

N num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }
ScrambledNumber enc(N n) { return SysFigure::NumEncrypt(n); }

// The draw happens whatever p is, so even a sure hit or miss advances the random sequence.
// Rounding gives the rolls 1 and 100 half the weight of the others: with even draws p = 1 hits
// about 0.5% of the time, p = 50 exactly half.
bool percent(Sysinfo& info, N p) { return drawround(*info.random, 99) + 1 <= p; }

int leader(const SysBuildData& data) { return data.allinfo.globalinfo.partyorder[0]; }

bool living(const MapEntity& e) { return !e.empty() && e.ismob() && num(e.mobstats.mobhp) > 0; }

HeroView* heroAt(SysBuildData& data, int slot) {
    // A slot counts as filled only when both its view and its hero record exist.
    if (slot < 0 || slot > 2 || !data.playarr[slot] || !data.allinfo.partyheroes[slot]) return nullptr;
    return &*data.playarr[slot];
}

int weaponType(const SysBuildData& data, int slot) {
    if (slot < 0 || slot > 2 || !data.allinfo.partyheroes[slot]) return -1;
    const auto& w = data.allinfo.partyheroes[slot]->weaponslot;
    return w ? w->equipheader.equiptype : -1;
}

std::string mobLayer(int index) { return "mobstage" + std::to_string(index); }
std::string heroCard(int slot) { return "Playhero" + std::to_string(slot); }

plat::Point centred(const Sysinfo& info, plat::Point corner) {
    const double half = info.cellsize * info.t / 2;
    return {corner.x + half, corner.y + half};
}

plat::Point lungeGoal(const Sysinfo& info, plat::Point toCorner, CellPos from, CellPos to) {
    const double half = info.cellsize * info.t / 2;
    // Gives the sign of a - b. Going from cell (2,3) to (3,3) yields -1 and 0, so with cellsize 58
    // and t 1 the goal is 29 pixels left of the target's corner.
    auto toward = [](int a, int b) { return (a > b) - (a < b); };
    return {toCorner.x + toward(from.x, to.x) * half, toCorner.y + toward(from.y, to.y) * half};
}

plat::Point across(const plat::DisplayObject& from, plat::Point p, const plat::DisplayObject& to) {
    return to.globalToLocal(from.localToGlobal(p));
}

plat::Point cellOn(SpArr& sparr, Img& img, Sysinfo& info, CellPos cell, const std::string& on) {
    // An index off the grid is clamped to a tile that can exist; the fallback below uses the
    // cell's own x and y unclamped.
    const int i = std::clamp(cell.index(), 0, 35);
    plat::DisplayObject* tile = img["landbg" + std::to_string(i)];
    plat::Container* layer = sparr[on];
    if (!tile || !tile->parent() || !layer) {
        // Without the grid pictures: where the floor view places a cell.
        return {(6 + info.cellsize * cell.x) * info.t,
                ((info.fheight / info.t - 6 * info.cellsize) / 2 + info.cellsize * cell.y) * info.t};
    }
    // A tile's x and y are in its parent's space, so the conversion starts from the parent.
    return across(*tile->parent(), {tile->x, tile->y}, *layer);
}

plat::Point objectOn(SpArr& sparr, Img& img, const std::string& name, const std::string& on) {
    // Layers take precedence over pictures of the same name.
    plat::DisplayObject* obj = sparr[name];
    if (!obj) obj = img[name];
    plat::Container* layer = sparr[on];
    if (!obj || !layer || !obj->parent()) return {obj ? obj->x.get() : 0.0, obj ? obj->y.get() : 0.0};
    return across(*obj->parent(), {obj->x, obj->y}, *layer);
}

void sound(Sysinfo& info, const std::string& path) {
    if (info.playSound) info.playSound(path);
}

void everyFrame(Sysinfo& info, std::function<bool(int)> fn) {
    if (!info.root) return;
    plat::FrameDispatcher& frames = info.root->frames();
    // The listener needs its own id to remove itself, but add returns that id only after the
    // lambda is built, hence the shared slot.
    auto id = std::make_shared<plat::ListenerId>(0);
    auto count = std::make_shared<int>(0);
    *id = frames.add([fn = std::move(fn), id, count, &frames] {
        if (!fn(++*count)) frames.remove(*id);
    });
}

void after(Sysinfo& info, int frames, std::function<void()> fn) {
    everyFrame(info, [frames, fn = std::move(fn)](int k) {
        // With frames = 3, calls 1 to 3 wait and the fourth runs fn; returning false then ends the
        // listener.
        if (k <= frames) return true;
        fn();
        return false;
    });
}

void fragments(SpArr& sparr, Img& img, Sysinfo& info, plat::Point corner, const std::array<const char*, 4>& pictures) {
    if (!info.sysEffect) return;
    struct Piece {
        double x, y, dx, dy, turn;
    };
    static constexpr Piece pieces[4] = {
        {5, 4, -2, -2, 0.08}, {25, 4, 2, -2, 0.1}, {30, 25, 2, 2, 0.12}, {5, 32, -2, 2, 0.1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Piece& p = pieces[i];
        HitImageArgs a;
        // The corner is in pixels and the offsets in base units: a corner x of 120 at t 2 puts the
        // first piece at 65.
        a.showx = corner.x / info.t + p.x;
        a.showy = corner.y / info.t + p.y;
        a.showt = 60;
        a.loset = 0;
        a.xfly = p.dx;
        a.fly = p.dy;
        a.rfly = p.turn;
        a.sp = "Thingstage";
        info.sysEffect->hitImage(sparr, info, pictures[i], a, &img);
    }
}

void risingIcon(SpArr& sparr, Img& img, Sysinfo& info, const std::string& picture, const std::string& layer, int hold) {
    if (!info.sysEffect) return;
    HitImageArgs a;
    a.showx = 19;
    a.showy = 17;
    a.showt = 60;
    a.loset = 0;
    a.fly = -0.5;
    a.hold = hold;
    a.sp = layer;
    info.sysEffect->hitImage(sparr, info, picture, a, &img);
}

void fly(SpArr& sparr, Img&, Sysinfo& info, Flight f) {
    plat::ContainerPtr layer = sparr.get(f.on);
    if (!layer || !info.root) {
        // Landing at once lets whatever waits on this flight go on without a picture.
        if (f.landed) f.landed();
        return;
    }
    // The holder sits at the picture's centre so that it turns about it.
    auto holder = std::make_shared<plat::Container>();
    auto pic = atlasPicture(info, f.picture);
    // Scaled before its size is read for centring.
    pic->setScale(info.t);
    pic->x = -pic->width() / 2;
    pic->y = -pic->height() / 2;
    holder->addChild(pic);
    holder->x = f.from.x;
    holder->y = f.from.y;
    holder->rotation = f.rotation;
    layer->addChild(holder);

    auto updates = std::make_shared<int>(0);
    auto tw = info.root->juggler().tween(holder, f.seconds, f.easing);
    tw->to(plat::TweenProp::X, f.to.x).to(plat::TweenProp::Y, f.to.y);
    // The update callback uses a raw pointer; the completion callback's shared one keeps the
    // holder alive.
    plat::Container* h = holder.get();
    const plat::Point half{pic->width() / 2, pic->height() / 2};
    tw->onUpdate([h, updates, turn = std::move(f.turn), trail = std::move(f.trail), half] {
        ++*updates;
        if (turn) h->rotation = turn(*updates);
        if (trail) trail({h->x, h->y}, {h->x - half.x, h->y - half.y});
    });
    tw->onComplete([holder, landed = std::move(f.landed)] {
        holder->removeFromParent();
        holder->dispose();
        if (landed) landed();
    });
}

double flightSeconds(const Sysinfo& info, double pixels) {
    // The 0.2 floor is divided by t as well: 300 pixels take 0.36 s at t 1 and 0.18 s at t 2,
    // where the shortest flight is 0.1 s.
    return std::max(0.2, 0.0012 * pixels) / (info.t > 0 ? info.t : 1);
}

} // namespace kvr::fight
