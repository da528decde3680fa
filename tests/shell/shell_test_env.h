#pragma once
// Shared pieces of the shell tests: quiet logs and a harness on the fixture assets.
#include <gtest/gtest.h>

#include "tests/shell/fixture_res.h"
#include "tests/support/game_harness.h"

namespace kvr::test {

inline GameOptions fixtureOptions(BuildVariant build = BuildVariant::Android) {
    GameOptions o;
    o.build = build;
    o.resDir = fixtureRes();
    return o;
}

// Records every seam call of the chain in order.
struct SeamLog {
    std::vector<std::string> calls;
    ChainSeams seams() {
        ChainSeams s;
        s.startmenuset = [this](Sysinfo&, Img&) { calls.push_back("startmenuset"); };
        s.StartMENU = [this](Img&, Sysinfo&, SpArr&) { calls.push_back("StartMENU"); };
        return s;
    }
    int count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }
};

} // namespace kvr::test
