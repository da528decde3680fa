#pragma once
// Level entry: the only way into play, behind SysBuild2::Startgame (the world
// connects the two). It saves the run, covers the screen, rebuilds the floor
// or the town with the party, uncovers and hands the input back.
#include "registry/registry.h"

class SysBuild2;

namespace kvr::play {

void enterLevel(SysBuild2& build, SpArr& sparr, Img& img, Sysinfo& info, int floor, int ceng, bool goon,
                bool endlesschange);

} // namespace kvr::play
