#pragma once
// SysBuildData owns the game state: the saved game record `allinfo`, the
// party's hero views, the floor on screen and the run state, with the content
// tables it hands out.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "state/records.h"
#include "state/tables.h"

namespace plat {
class SaveRecord;
class SaveStore;
} // namespace plat

class SysBuildData {
public:
    // ---- Game state ----
    GameRecord allinfo; // the working copy of the saved record (save key "playdata")
    PlayArr playarr;    // hero views by party slot
    FloorMap mapinfo;   // the floor or the town on screen
    RunState otherinfo; // the current floor's run state
    // The game side's handle on the save record (shared with the host).
    std::shared_ptr<plat::SaveRecord> so;

    // ---- Content tables (filled by BuildbaseData) ----
    std::array<int, 4> herobasedata{};
    int infolen = 0;
    std::array<int, 16> infoarr{};
    std::array<std::string_view, 16> whitearr{}, greenarr{}, bluearr{}, purparr{}, yellowarr{};
    std::array<std::string_view, 33> floormob{};
    std::array<int, 32> getarr{};
    std::array<std::vector<int>, 4> getthingarr{};
    std::array<std::string_view, 12> npcarr{};
    std::array<std::string_view, 33> namearr{};
    std::array<std::string_view, 14> thingarr{};
    std::array<int, 14> thingpricearr{};
    std::array<std::string_view, 4> stonearr{}, stonebgarr{};
    std::array<int, 4> stonebuypricearr{}, stonepricearr{};
    std::array<std::string_view, 12> fuwenarr{};
    std::array<int, 12> fuwencostarr{}, funwenhitarr{}, funwenhitarr2{};
    std::array<std::string_view, 9> statearr{};
    bool tablesready = false;

    // Fills the table fields above; with a store, also opens the build's save
    // record ("Kelvoransysinfo", "KelvoransysinfoWeb" for the web build, 2) into `so`.
    // The tables of other classes are in state/tables.h (soundeffects, langarr,
    // heroinfoarr, bodyarr, mobinfoname, floorinfoarr, equipt, comarr, cominfoarr, getfuwen).
    void BuildbaseData(int state, plat::SaveStore* store = nullptr);
    // The equipment bonus pairs (registry slot 9).
    static kvr::BonusTable BuildRateData();
    // The equipment and face picture ids (registry slot 4).
    static kvr::EquipIds BuildEquipData();

    // Held here as well, for the generators that take this object alone.
    kvr::BonusTable bonustable{};
    kvr::EquipIds equipids{};
};
