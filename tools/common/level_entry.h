#pragma once
// Level entry for the developer programs: the saved game continued at a
// stage and floor, as the start menu's continue does, and the end of it.
#include <cstdint>

class World;
namespace plat {
class Engine;
}

namespace kvr::tools {

// Continues the saved game (a new seeded one when there is none) at the stage
// and floor (0 the town, -1 the tower); false while the world is not running.
bool enterLevel(World* world, int stage, int floor, std::uint64_t seed);

// Whether the entry under way is over: the cover gone and the input lock
// free. The guide or the book the entry opened is closed with a tap, as a
// player would (the next frame delivers it).
bool entryOver(World& world, plat::Engine& engine);

} // namespace kvr::tools
