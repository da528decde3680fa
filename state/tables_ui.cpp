// Tables that other classes take at start-up: sounds, languages, hero panel
// icons, card parts, bestiary help pages, forging recipes, shop runes.
#include "state/tables.h"

namespace kvr {

const std::array<std::string_view, 22> soundeffects = {
    "res/sound/click.mp3",  "res/sound/error.mp3", "res/sound/open.mp3", "res/sound/win.mp3",   "res/sound/fail.mp3",
    "res/sound/unlock.mp3", "res/sound/food.mp3",  "res/sound/get.mp3",  "res/sound/drink.mp3", "res/sound/walk2.mp3",
    "res/sound/walk.mp3",   "res/sound/clear.mp3", "res/sound/rehp.mp3", "res/sound/atk0.mp3",  "res/sound/atk1.mp3",
    "res/sound/atk2.mp3",   "res/sound/atk3.mp3",  "res/sound/atk4.mp3", "res/sound/atk7.mp3",  "res/sound/atk8.mp3",
    "res/sound/dead0.mp3",  "res/sound/block.mp3",
};

const std::array<std::string_view, 2> langarr = {"chn", "eng"};

// clang-format off
const std::array<HeroInfoIcon, 16> heroinfoarr = {{
    {"005"}, {"017"}, {"029"}, {"030"}, {"006"}, {"018"}, {"046"}, {"165"},
    {"007", {"007", "016", "015"}}, // attack: by the weapon's type; "007" without a weapon
    {"019"}, {"033"}, {"162"}, {"008"}, {"020"}, {"163"}, {"164"},
}};
// clang-format on

const std::array<std::string_view, 6> bodyarr = {"minor", "wepon", "body", "face", "bg", "block"};

const std::array<std::string_view, 10> mobinfoname = {
    "rtext150", "rtext151", "rtext152", "block131", "block105",
    "block137", "block136", "block102", "block103", "block104",
};

// weapon, off-hand, body armour, necklace, ring, rune 1, rune 2
const std::array<int, 7> equipt = {1, 2, 3, 4, 5, 7, 8};

const std::array<std::array<int, 4>, 4> comarr = {{
    {1, 0, 0, 0},
    {2, 1, 0, 0},
    {4, 2, 1, 0},
    {8, 4, 2, 1},
}};

const std::array<std::string_view, 4> cominfoarr = {"rtext009", "rtext010", "rtext011", "rtext012"};

const std::array<std::vector<int>, 3> getfuwen = {{
    {1, 2, 0},
    {1, 2, 3, 7, 0, 5, 6, 4},
    {1, 2, 3, 7, 0, 5, 6, 4, 8, 9, 10, 11},
}};

std::string_view saveRecordName(int buildVariant) {
    return buildVariant == 2 ? "KelvoransysinfoWeb" : "Kelvoransysinfo";
}

} // namespace kvr
