#pragma once
// The factory's owner and the hero cards: ImgAdd, the composite HeroCard
// (buildcard, changecard, newcardnum), the party's cards on the play screen
// (sethero, setherohpmp) and two small layer utilities.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "registry/registry.h"
#include "screens/img_add.h"
#include "state/number_label.h"
#include "state/records.h"
#include "state/tables.h"

class SysBuild2 {
public:
    // Makes a picture, or a button of plate, face and optional label; registers
    // it (and a button's skin parts) in `img`, adds it on top of layer `sp`,
    // scales it by t and places it. A duplicate name replaces the entry only.
    void ImgAdd(SpArr& sparr, Img& img, Sysinfo& info, const std::string& name, const std::string& resource,
                const std::string& sp, const kvr::Place& x = {}, const kvr::Place& y = {},
                const std::string& resource2 = "", const std::string& resource3 = "", double scax = 1, double scay = 1);

    // A number label (the digit-label builder of SysFigure) as the screens use it.
    void makeLabel(SpArr& sparr, Img& img, Sysinfo& info, const std::string& name, const std::string& stage, double x,
                   const kvr::Place& y, int len = 0, double overlap = 0, const std::string& style = "c");

    // Hero cards.
    void buildcard(SpArr& sparr, Img& img, Sysinfo& info, const std::string& parent, const std::string& name);
    // Six pictures in card order: minor, wepon, body, face, bg, block.
    void changecard(Img& img, Sysinfo& info, const std::string& name, const std::vector<std::string>& pictures);
    // Scrambled or plain numbers; unless `other`, the party's attack and defence
    // buffs are added.
    void newcardnum(Img& img, Sysinfo& info, const std::string& name, const LabelValue& hp, const LabelValue& mp,
                    const LabelValue& atk, const LabelValue& def, bool other = false);
    // Places (with `start`) and redraws the party's three cards, then the HP/MP panel.
    void sethero(SpArr& sparr, Img& img, Sysinfo& info, bool start = false);
    // -1: the stored value (and the HUD counter jumps to it); -99: leave alone.
    void setherohpmp(Img& img, Sysinfo& info, long hp = -1, long mp = -1);

    // Takes every child off the layer; they stay in the maps.
    void remove(SpArr& sparr, const std::string& layer);
    // Takes the picture off the layer, releases it and clears its entry.
    void ImgRemove(SpArr& sparr, Img& img, const std::string& layer, const std::string& name);

    // ---- Level entry ----
    // The only way into play. floor: -99 a new game as saved, 0 the town, 1 to 32
    // a stage, -1 the endless tower; ceng the floor from 1; goon continues a
    // saved run; endlesschange: started from the endless picker. It runs
    // `levelentry`, which the world connects to the play code's level entry.
    void Startgame(SpArr& sparr, Img& img, Sysinfo& info, int floor = -99, int ceng = 1, bool goon = false,
                   bool endlesschange = false);
    using LevelEntry = void (*)(SysBuild2& build, SpArr& sparr, Img& img, Sysinfo& info, int floor, int ceng, bool goon,
                                bool endlesschange);
    LevelEntry levelentry = nullptr;

    // ---- The play screen showing the game state ----
    // Hides every marker; unless hideOnly, shows those around the lead's cell.
    void showMoveOrAtk(SpArr& sparr, Img& img, Sysinfo& info, bool hideOnly = false);
    // Redraws the floor, markers and top bar; sets doorindex and chestindex.
    void setmap(SpArr& sparr, Img& img, Sysinfo& info, FloorMap& map);
    // Resets the party states (all of them with `all`), then setstate.
    void clearstate(SpArr& sparr, Img& img, Sysinfo& info, bool all = false);
    // Packs the active party-state icons from the left.
    void setstate(SpArr& sparr, Img& img, Sysinfo& info);
    // Redraws quick slots s to e - 1; slots 0 and 1 show hero n's runes (-1: the lead).
    void setfast(SpArr& sparr, Img& img, Sysinfo& info, int n = -1, int s = 0, int e = 4);

    // Card suffixes in the order of a hero's card pictures, from the content tables.
    std::vector<std::string> bodyarr{kvr::bodyarr.begin(), kvr::bodyarr.end()};
    // Screen positions (pixels) of the two reserve cards on the bottom bar.
    std::array<plat::Point, 2> parr{};
    // The chat has not been joined since the world was made or the switch turned on.
    bool first = true;

private:
    // The party's current attack and defence bonuses.
    static void partyBuffs(const Sysinfo& info, std::int64_t& atk, std::int64_t& def);

private:
    // Names that setmap entered for the floor on screen, dropped at the next one.
    std::vector<std::string> floornames_;
};
