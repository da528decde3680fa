/*
 * Turns layout tables into display objects, one entry at a time and in table order. Positions that
 * can be worked out beforehand are passed on in layout units, while those that depend on the
 * control's own size are written in pixels once it exists. Anchors are found by name in env.img
 * and env.sparr, which the entries made earlier have filled, so an anchor must come before
 * whatever refers to it. The factor t converts between the two: pixels = units * t.
 */
#include "screens/layout_table.h"

#include "platform/services.h"
#include "screens/sys_build2.h"

namespace kvr::layout {
namespace {

struct Box {
    double x = 0, y = 0, w = 0, h = 0; // pixels in the parent layer
    bool found = false;
};

// Pictures are searched before layers, so a picture wins if both have the name. A missing anchor
// is logged and gives a box of zeros, which places the control relative to its layer's origin
// instead of stopping the build.
Box boxOf(const Env& env, const std::string& n) {
    Box b;
    plat::DisplayObject* o = env.img[n];
    if (!o) {
        if (plat::Container* l = env.sparr[n]) o = l;
    }
    if (!o) {
        plat::logLine("layout: no anchor \"" + n + "\"");
        return b;
    }
    b.x = o->x;
    b.y = o->y;
    b.w = o->width();
    b.h = o->height();
    b.found = true;
    return b;
}

// These modes need a size that is known only after creation. A new mode of this kind has to be
// listed here and handled in postPixels(), otherwise it stays at the 0 from prePlace().
bool needsOwnSize(const Coord& c) {
    return c.mode == Coord::Mode::CenterOn || c.mode == Coord::Mode::EndOn || c.mode == Coord::Mode::Before ||
           c.mode == Coord::Mode::Self;
}

// The coordinate as the factory takes it (own-size modes are fixed up afterwards).
Place prePlace(const Env& env, const Coord& c, bool across) {
    const double t = env.info.t;
    switch (c.mode) {
    case Coord::Mode::Place: return c.place;
    // The anchor's box is in pixels and d in units: an anchor at 40 pixels with t = 2 and d = 5
    // gives 25 units.
    case Coord::Mode::From: {
        Box b = boxOf(env, c.anchor);
        return (across ? b.x : b.y) / t + c.d;
    }
    case Coord::Mode::Past: {
        Box b = boxOf(env, c.anchor);
        return (across ? b.x + b.w : b.y + b.h) / t + c.d;
    }
    // Just a temporary position for the own-size modes; fixUp() overwrites it.
    default: return 0.0;
    }
}

// Pixel position for the own-size modes.
double postPixels(const Env& env, const Coord& c, bool across, double ownSize) {
    const double t = env.info.t;
    // Here c.d is a fraction of the control's own size, already in pixels, so t does not come in.
    if (c.mode == Coord::Mode::Self) return c.d * ownSize;
    Box b = boxOf(env, c.anchor);
    double start = across ? b.x : b.y;
    double size = across ? b.w : b.h;
    // Take an anchor at 100, 60 long, a control 20 long, d = 4 and t = 2. CenterOn gives 100 + 20
    // + 8 = 128, Before gives 100 - 20 - 8 = 72 and EndOn gives 100 + 60 - 20 + 8 = 148. A
    // positive d thus widens the gap in Before but pushes past the anchor's end in EndOn.
    if (c.mode == Coord::Mode::CenterOn) return start + (size - ownSize) / 2 + c.d * t;
    if (c.mode == Coord::Mode::Before) return start - ownSize - c.d * t;
    return start + size - ownSize + c.d * t; // EndOn
}

void fixUp(const Env& env, const Ctl& ctl, plat::DisplayObject* obj) {
    if (!obj) return;
    if (needsOwnSize(ctl.x)) obj->x = postPixels(env, ctl.x, true, obj->width());
    if (needsOwnSize(ctl.y)) obj->y = postPixels(env, ctl.y, false, obj->height());
}

double unitsOf(const Env& env, const Place& p, bool across) {
    if (p.isNumber) return p.units;
    // Number labels take words only down; across they take units.
    return placeOnAxis(p, across ? Axis::Across : Axis::Down, 0, across ? env.info.fwidth : env.info.fheight,
                       env.info.t) /
           env.info.t;
}

} // namespace

// These return layout units, and 0 for an unknown name, which boxOf() also logs.
double Env::left(const std::string& n) const { return boxOf(*this, n).x / info.t; }
double Env::top(const std::string& n) const { return boxOf(*this, n).y / info.t; }
double Env::width(const std::string& n) const { return boxOf(*this, n).w / info.t; }
double Env::height(const std::string& n) const { return boxOf(*this, n).h / info.t; }

void make(const Ctl& ctl, Env& env) {
    const double t = env.info.t;
    plat::DisplayObject* made = nullptr;
    switch (ctl.kind) {
    case Kind::Picture:
    case Kind::Button:
        env.sysb.ImgAdd(env.sparr, env.img, env.info, ctl.name, ctl.pic, ctl.layer, prePlace(env, ctl.x, true),
                        prePlace(env, ctl.y, false), ctl.kind == Kind::Button ? ctl.plate : "", ctl.label, ctl.scax,
                        ctl.scay);
        made = env.img[ctl.name];
        break;
    case Kind::Label: {
        Place px = prePlace(env, ctl.x, true);
        Place py = prePlace(env, ctl.y, false);
        env.sysb.makeLabel(env.sparr, env.img, env.info, ctl.name, ctl.layer, unitsOf(env, px, true), py, ctl.len,
                           ctl.overlap, ctl.style);
        made = env.sparr[ctl.name];
        break;
    }
    case Kind::Layer: {
        auto l = std::make_shared<plat::Container>();
        l->name = ctl.name;
        if (plat::Container* parent = env.sparr[ctl.layer]) {
            parent->addChild(l);
        } else {
            plat::logLine("layout: no parent layer \"" + ctl.layer + "\" for \"" + ctl.name + "\"");
        }
        // The layer is registered even when its parent was not found, so later entries can still
        // look it up. The raw pointer in made outlives l, so the parent or env.sparr has to hold
        // the layer.
        env.sparr.set(ctl.name, l);
        l->x = unitsOf(env, prePlace(env, ctl.x, true), true) * t;
        l->y = unitsOf(env, prePlace(env, ctl.y, false), false) * t;
        made = l.get();
        break;
    }
    case Kind::Card:
        env.sysb.buildcard(env.sparr, env.img, env.info, ctl.layer, ctl.name);
        made = env.sparr[ctl.name];
        // buildcard() is given no position, so the card is moved here, in pixels, once it exists.
        if (made) {
            made->x = unitsOf(env, prePlace(env, ctl.x, true), true) * t;
            made->y = unitsOf(env, prePlace(env, ctl.y, false), false) * t;
        }
        break;
    }
    fixUp(env, ctl, made);
    if (made) made->visible = ctl.visible;
}

void make(const Table& table, Env& env) {
    for (const Ctl& c : table) make(c, env);
}

Ctl backdrop(const std::string& L) { return stretched(pic(L + "bg1", L, "image002", "center", "center"), 10, 10); }

// Dialogs refer to this control by the name L + "bg2" when they measure from the panel, so the
// suffix must not change.
Ctl panel(const std::string& L, Coord y) { return pic(L + "bg2", L, "image003", "center", std::move(y)); }

// The numbers are measured from the bar's picture, so it has to be the first entry. The offsets
// have the same spacing as in hudTable(), where they lie 48 further right: 22 + 48 = 70, 56 + 48 =
// 104.
Table resourceBar(const std::string& name, const std::string& L, const std::string& prefix, Coord x, Coord y,
                  const std::string& picture, double down) {
    return {
        pic(name, L, picture, std::move(x), std::move(y)),
        num(prefix + "food", L, from(name, 22), from(name, down)),
        num(prefix + "totfood", L, from(name, 56), from(name, down)),
        num(prefix + "gold", L, from(name, 98), from(name, down)),
        num(prefix + "hor", L, from(name, 145), from(name, down)),
    };
}

} // namespace kvr::layout
