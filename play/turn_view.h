#pragma once
// Small helpers shared by the turn, the things on the floor and the touch
// routing: grid geometry, kinds of things, pictures by name, delays on the
// tween clock.
#include <functional>
#include <string>

#include "platform/display.h"
#include "platform/tween.h"
#include "registry/registry.h"
#include "state/records.h"

class SysBuildData;

namespace kvr::turn {

long num(const ScrambledNumber& n);
int curstage(const Sysinfo& info);
int leadslot(const Sysinfo& info);
HeroView* leadview(Sysinfo& info);
// The first entity on the cell with a name, -1 none.
int thingon(const FloorMap& map, int cell);
bool livingmob(const MapEntity& e);
bool anymoblives(const FloorMap& map);

// Kinds of things on a stage floor, by name.
int blockcode(const std::string& name);      // the number after "block", -1 for other names
bool ispickup(const std::string& name);      // taken by stepping onto it
bool ischest(const std::string& name);       // "block106" to "block114", even
bool islockedchest(const std::string& name); // "block107" to "block115", odd
bool isobstacle(const std::string& name);
bool opened(const MapEntity& e); // a chest or crate whose thingextra is set

void setvisible(Img& img, const std::string& name, bool v);
// The tile of a cell, in its own layer's coordinates (pixels).
plat::Point tileat(Img& img, int cell);
// An object's rectangle in another object's coordinates.
plat::Rect rectin(const plat::DisplayObject& obj, const plat::DisplayObject& space);
plat::Point pointin(const plat::DisplayObject& from, plat::Point p, const plat::DisplayObject& to);

// A tween of an object's position on the shared clock, for chaining callbacks.
plat::Tween& glide(Sysinfo& info, const plat::DisplayPtr& obj, double seconds, const std::string& easing,
                   plat::Point to);
// Runs fn once `seconds` have passed on the shared tween clock.
void after(SpArr& sparr, Sysinfo& info, double seconds, std::function<void()> fn);
void sound(Sysinfo& info, const std::string& path);
void toast(SpArr& sparr, Img& img, Sysinfo& info, const std::string& text, const std::string& sp = "stage",
           const std::string& snd = "res/sound/error.mp3");

} // namespace kvr::turn
