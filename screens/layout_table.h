#pragma once
// Screens as data: each screen is a table of controls (name, parent layer,
// pictures, place, visibility) that one executor turns into display objects,
// in table order, which is also their drawing order within each layer.
#include <string>
#include <vector>

#include "registry/registry.h"
#include "screens/img_add.h"

class SysBuild2;

namespace kvr::layout {

// One coordinate of a control, in base units unless said otherwise.
struct Coord {
    enum class Mode {
        Place,    // a number or a placement word, handed to the factory
        From,     // the anchor's left/top edge plus d
        Past,     // the anchor's right/bottom edge plus d
        CenterOn, // centred on the anchor, plus d
        EndOn,    // own right/bottom edge on the anchor's, plus d
        Before,   // own right/bottom edge d units before the anchor's left/top edge
        Self,     // d times the control's own size, in pixels from the layer origin
    };
    Mode mode = Mode::Place;
    Place place;
    std::string anchor;
    double d = 0;

    Coord() = default;
    Coord(double v) : place(v) {}
    Coord(int v) : place(v) {}
    Coord(const char* w) : place(w) {}
    Coord(std::string w) : place(std::move(w)) {}
};

// A coordinate taken from an anchor's edges.
inline Coord anchored(Coord::Mode mode, std::string anchor, double d) {
    Coord c;
    c.mode = mode;
    c.anchor = std::move(anchor);
    c.d = d;
    return c;
}
inline Coord from(std::string anchor, double d = 0) { return anchored(Coord::Mode::From, std::move(anchor), d); }
inline Coord past(std::string anchor, double d = 0) { return anchored(Coord::Mode::Past, std::move(anchor), d); }
inline Coord centerOn(std::string anchor, double d = 0) {
    return anchored(Coord::Mode::CenterOn, std::move(anchor), d);
}
inline Coord endOn(std::string anchor, double d = 0) { return anchored(Coord::Mode::EndOn, std::move(anchor), d); }
inline Coord before(std::string anchor, double gap = 0) {
    return anchored(Coord::Mode::Before, std::move(anchor), gap);
}
inline Coord self(double fraction) {
    Coord c;
    c.mode = Coord::Mode::Self;
    c.d = fraction;
    return c;
}

enum class Kind { Picture, Button, Label, Layer, Card };

struct Ctl {
    Kind kind = Kind::Picture;
    std::string name;
    std::string layer; // parent layer in SpArr
    std::string pic;   // picture, or a button's face
    std::string plate; // a button's plate
    std::string label; // a button's label (may be empty)
    Coord x, y;
    double scax = 1, scay = 1;
    bool visible = true;
    std::string style;  // number labels: glyph style
    int len = 0;        // number labels: glyph places, 0 for the default 4
    double overlap = 2; // number labels: overlap between glyphs
};

using Table = std::vector<Ctl>;

// Adds controls at the end of a table.
inline Table& operator+=(Table& t, const Table& more) {
    t.insert(t.end(), more.begin(), more.end());
    return t;
}

inline Ctl pic(std::string name, std::string layer, std::string res, Coord x = {}, Coord y = {}) {
    Ctl c;
    c.kind = Kind::Picture;
    c.name = std::move(name);
    c.layer = std::move(layer);
    c.pic = std::move(res);
    c.x = std::move(x);
    c.y = std::move(y);
    return c;
}
inline Ctl btn(std::string name, std::string layer, std::string face, std::string plate, std::string label,
               Coord x = {}, Coord y = {}) {
    Ctl c;
    c.kind = Kind::Button;
    c.name = std::move(name);
    c.layer = std::move(layer);
    c.pic = std::move(face);
    c.plate = std::move(plate);
    c.label = std::move(label);
    c.x = std::move(x);
    c.y = std::move(y);
    return c;
}
inline Ctl num(std::string name, std::string layer, Coord x, Coord y, std::string style = "", int len = 0) {
    Ctl c;
    c.kind = Kind::Label;
    c.name = std::move(name);
    c.layer = std::move(layer);
    c.x = std::move(x);
    c.y = std::move(y);
    c.style = std::move(style);
    c.len = len;
    return c;
}
inline Ctl layer(std::string name, std::string parent, bool visible = true, Coord x = {}, Coord y = {}) {
    Ctl c;
    c.kind = Kind::Layer;
    c.name = std::move(name);
    c.layer = std::move(parent);
    c.visible = visible;
    c.x = std::move(x);
    c.y = std::move(y);
    return c;
}
inline Ctl card(std::string name, std::string layer, Coord x = {}, Coord y = {}) {
    Ctl c;
    c.kind = Kind::Card;
    c.name = std::move(name);
    c.layer = std::move(layer);
    c.x = std::move(x);
    c.y = std::move(y);
    return c;
}
// A text or icon centred on a plate made before it.
inline Ctl onPlate(std::string name, std::string layer, std::string res, const std::string& plate) {
    return pic(std::move(name), std::move(layer), std::move(res), centerOn(plate), centerOn(plate));
}
// The two ends of a dialog's button row: 56 units in from the screen's edges, so two
// 84-unit buttons keep 80 units between them and never read as one.
inline Coord rowStart() { return 56.0; }
inline Coord rowEnd() { return "right56"; }
inline Ctl hidden(Ctl c) {
    c.visible = false;
    return c;
}
inline Ctl stretched(Ctl c, double sx, double sy) {
    c.scax = sx;
    c.scay = sy;
    return c;
}

// Everything a table needs to know about the world it is built in.
struct Env {
    SpArr& sparr;
    Img& img;
    Sysinfo& info;
    SysBuild2& sysb;
    // Top-left corner of an object already made, in base units.
    double left(const std::string& n) const;
    double top(const std::string& n) const;
    double width(const std::string& n) const;  // base units
    double height(const std::string& n) const; // base units
};

// Makes every control of the table in order.
void make(const Table& table, Env& env);
void make(const Ctl& ctl, Env& env);

// The dialog template's backdrop and panel for layer L.
Ctl backdrop(const std::string& L);
Ctl panel(const std::string& L, Coord y = "center");
// A resource bar: the picture and its four counters prefix + food, totfood, gold, hor.
Table resourceBar(const std::string& name, const std::string& L, const std::string& prefix, Coord x, Coord y,
                  const std::string& picture = "image064", double down = 8);

// Screen tables. They read the registry and the save record as the build goes,
// so each builds on what the rows before it made.
void playScreen(Env& env);
void gameDialogs(Env& env);
void bagScreen(Env& env);
void startMenu(Env& env);
void systemDialogs(Env& env);
void versionDialogs(Env& env);

} // namespace kvr::layout
