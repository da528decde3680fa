#pragma once
// What the town's dialogs share: the resource bar, and the row of the party's
// own cards on the screens that pick a hero (training, recruiting): an empty
// slot hides its card, the chosen one shows the frame of its weapon's type, a
// hero at 0 HP its dead marker.
#include <string>

#include "registry/registry.h"
#include "state/records.h"

namespace kvr::town {

// The four labels prefix + "gold", "totfood" (capacity and bonus), "food", "hor".
void writeResourceBar(Img& img, const Sysinfo& info, const std::string& prefix, const globalinfo& g);

// Cards prefix + 0..2 for the party slots; `selected` is the chosen slot.
void drawOwnCards(SpArr& sparr, Sysinfo& info, Img& img, const std::string& prefix, int selected);

// A card prefix + slot that is shown and holds the point (root coordinates):
// a square of `cellsize` units from its corner. -1 for none.
int ownCardAt(SpArr& sparr, const Sysinfo& info, const std::string& prefix, plat::Point p, int cards = 3);

// Draws a hero view on the card `name`: its pictures and its numbers.
void drawCard(Sysinfo& info, Img& img, const std::string& name, const HeroView& hero, const std::string& frame = "");

} // namespace kvr::town
