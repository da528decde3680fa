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

} // namespace kvr::test
