#pragma once
// The start menu tests: the whole game headless with a saved game of one to
// three heroes, the frames a dialog's move takes, and what a label shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "menus/sm.h"
#include "menus/sys_confirm.h"
#include "menus/sys_story.h"
#include "play/gp.h"
#include "screens/sys_build.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/number_label.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/game_harness.h"
#include "tests/support/play_session.h"

namespace kvr::test {

// Frames for a dialog's half-second move to end, with a margin.
inline constexpr int kMove = 35;

inline bool haveAtlas() { return std::filesystem::exists(resDir() + "/imageEN.xml"); }

inline GameOptions menuOptions(BuildVariant build = BuildVariant::Android, const std::string& language = "en",
                               std::uint64_t seed = 7) {
    GameOptions o;
    o.build = build;
    o.language = language;
    o.seed = seed;
    return o;
}

// A saved game of one, two or three heroes.
inline GameRecord sampleGame(int heroes = 1, std::uint64_t seed = 3) {
    plat::SeededRandom random(seed);
    GameRecord r = BuildHero(Rndhero(random, std::nullopt));
    for (int s = 1; s < heroes; ++s) r.partyheroes[s] = rndhero(random);
    return r;
}

inline bool hasSavedGame(GameHarness& g) { return loadPlaydata(g.save()).has_value(); }

// The number a label shows in the "c" style, or -1.
inline long shownNumber(const Img& img, const std::string& name) {
    auto label = img.get<NumberLabel>(name);
    if (!label) return -1;
    std::string out;
    for (const auto& g : label->glyphs) {
        if (!g->visible) continue;
        const std::string& pic = g->textureName();
        if (pic.size() != 6 || pic.rfind("text", 0) != 0 || pic.back() != 'c') return -1;
        out += pic[4];
    }
    return out.empty() ? -1 : std::stol(out);
}

// A screenshot into KVR_SHOT_DIR when it is set.
inline void shot(GameHarness& g, const std::string& name) { shoot(g, name + ".png"); }

} // namespace kvr::test
