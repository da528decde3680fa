#pragma once
// Small pieces the fight code shares: reading and writing scrambled numbers,
// the percent test, where grid cells and cards lie on the layers, frame waits,
// flying pictures and the fading icons over monsters and cards.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/display.h"
#include "registry/registry.h"
#include "state/records.h"

class SysBuildData;

namespace kvr::fight {

using N = std::int64_t;

N num(const ScrambledNumber& n);
ScrambledNumber enc(N n);

// round(random * 99) + 1 at most p: never for p <= 0, always for p >= 100.
bool percent(Sysinfo& info, N p);

// The leading hero's party slot, and whether a floor entry is a living monster.
int leader(const SysBuildData& data);
bool living(const MapEntity& e);
// The party slot's view, or nullptr for an empty slot.
HeroView* heroAt(SysBuildData& data, int slot);
// The equipment type of the slot's weapon; -1 without one.
int weaponType(const SysBuildData& data, int slot);

// A monster's layer ("mobstage" + entity index) and a hero's card ("Playhero" + slot).
std::string mobLayer(int index);
std::string heroCard(int slot);

// The centre of a cell-sized box with this top-left corner.
plat::Point centred(const Sysinfo& info, plat::Point corner);
// Where a lunge from cell `from` ends: the corner of cell `to` moved half a
// cell back toward `from` (the edge the two cells share).
plat::Point lungeGoal(const Sysinfo& info, plat::Point toCorner, CellPos from, CellPos to);

// A point of `from`'s space in `to`'s space.
plat::Point across(const plat::DisplayObject& from, plat::Point p, const plat::DisplayObject& to);
// The top-left corner of a grid cell in the space of layer `on`.
plat::Point cellOn(SpArr& sparr, Img& img, Sysinfo& info, CellPos cell, const std::string& on);
// The top-left corner of an object (a card or a monster layer) in the space of layer `on`.
plat::Point objectOn(SpArr& sparr, Img& img, const std::string& name, const std::string& on);

void sound(Sysinfo& info, const std::string& path);

// Runs fn once a frame with the frame count (from 1) until it returns false.
void everyFrame(Sysinfo& info, std::function<bool(int)> fn);
// Runs fn on the first frame whose count exceeds `frames` (0: the next frame).
void after(Sysinfo& info, int frames, std::function<void()> fn);

// Four fragments that scatter from a cell-sized box with this top-left corner
// (pixels on "Thingstage"), drifting and turning while they fade over 60 frames.
void fragments(SpArr& sparr, Img& img, Sysinfo& info, plat::Point corner, const std::array<const char*, 4>& pictures);

// An icon at (19, 17) on a layer that fades over 60 frames while rising half a pixel a frame.
void risingIcon(SpArr& sparr, Img& img, Sysinfo& info, const std::string& picture, const std::string& layer,
                int hold = 0);

// A picture put on layer `on` with its centre at `from` (pixels in that layer) and
// tweened to `to`; removed on arrival, then `landed` runs. `turn` gives the
// picture's rotation on every update (empty: it keeps the one it has).
struct Flight {
    std::string picture;
    std::string on;
    plat::Point from, to;
    double seconds = 0.2;
    std::string easing = "linear";
    double rotation = 0;                     // radians, set at the start
    std::function<double(int updates)> turn; // spinning pictures
    // On every update, with the picture's centre and its top-left corner (unturned).
    std::function<void(plat::Point centre, plat::Point corner)> trail;
    std::function<void()> landed;
};
void fly(SpArr& sparr, Img& img, Sysinfo& info, Flight f);

// Seconds of a projectile's flight over `pixels`.
double flightSeconds(const Sysinfo& info, double pixels);

} // namespace kvr::fight
