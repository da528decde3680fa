#pragma once
// kvr_bench's chat row: the real game in the town, drawing every frame, its
// chat client linked to a chat server of the bench's own on 127.0.0.1 that
// answers the first poll with the worst reply the client's pending cap
// admits. Reports the longest frame from the reply's first byte until it is
// handled and its bubbles are gone.
#include <string>

namespace kvr::bench {

// Runs in a child process of its own and prints one table row; false when
// it could not run.
bool chatFlood(const std::string& resDir);

} // namespace kvr::bench
