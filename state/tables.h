#pragma once
// The game's constant content tables. They never change after start-up;
// SysBuildData hands them out.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

// StatVector indexes, for tables that name stats.
namespace stat {
inline constexpr int attack = 0, defence = 1, maxhp = 2, maxmp = 3, critrate = 4, blockrate = 5, hpsteal = 6,
                     mpsteal = 7, hpregen = 8, mpregen = 9, resist = 10, dmgreduce = 11, armorbreak = 12,
                     poisonhit = 13, extradmg = 14, atkbreak = 15;
} // namespace stat

// ---- Heroes and stats ----
extern const std::array<int, 4> herobasedata; // HP, MP, ATK, DEF
inline constexpr int infolen = 16;
// StatVector indexes in hero-panel display order (statseen is indexed by position).
extern const std::array<int, 16> infoarr;
// Stat-name pictures by StatVector index, per quality tier.
extern const std::array<std::string_view, 16> whitearr, greenarr, bluearr, purparr, yellowarr;
// The three-digit number of the white stat-name picture of each stat ("info" + base + tier).
extern const std::array<int, 16> statnamebase;

// ---- Monsters, stages, town ----
extern const std::array<std::string_view, 33> floormob; // in the order they enter the game
extern const std::array<int, 32> getarr;                // loot chance by stage - 1
extern const std::array<std::string_view, 12> npcarr;   // npcmet is parallel
extern const std::array<std::string_view, 33> namearr;  // stage names, 0 the town
// Stage descriptions of the stage picker by stage - 1.
extern const std::array<std::string_view, 32> floorinfoarr;

// ---- Consumables, stones, runes ----
struct ThingRow {
    int kind;                 // ThingKind 11..24
    std::string_view picture; // thingarr
    int price;                // thingpricearr (the item shop sells at twice)
};
extern const std::array<ThingRow, 14> thingtable;
extern const std::array<std::string_view, 14> thingarr; // by kind - 11
extern const std::array<int, 14> thingpricearr;         // by kind - 11
// Consumable kinds that loot and the item shop draw from, by tier.
extern const std::array<std::vector<int>, 4> getthingarr;

struct StoneRow {
    int grade;
    std::string_view picture; // stonearr
    std::string_view frame;   // stonebgarr
    int buyprice;             // stonebuypricearr
    int saleprice;            // stonepricearr
};
extern const std::array<StoneRow, 4> stonetable;
extern const std::array<std::string_view, 4> stonearr, stonebgarr;
extern const std::array<int, 4> stonebuypricearr, stonepricearr;

struct RuneRow {
    int skill;
    std::string_view picture; // fuwenarr
    int cost;                 // fuwencostarr: MP per level step
    int power;                // funwenhitarr: base power
    int powerPerLevel;        // funwenhitarr2
};
extern const std::array<RuneRow, 12> runetable;
extern const std::array<std::string_view, 12> fuwenarr;
extern const std::array<int, 12> fuwencostarr, funwenhitarr, funwenhitarr2;

// Party-state icons by partystate index.
extern const std::array<std::string_view, 9> statearr;

// ---- Tables of other classes ----
extern const std::array<std::string_view, 22> soundeffects; // SysLoadingstage.Data, loading order
extern const std::array<std::string_view, 2> langarr;       // SysSetting
// Hero-panel stat icons (SysBuild.heroinfoarr): "image" + id by display
// position; position 8 (attack) has one id per weapon type.
struct HeroInfoIcon {
    std::string_view id;
    std::array<std::string_view, 3> byWeaponType{}; // only for the attack position
};
extern const std::array<HeroInfoIcon, 16> heroinfoarr;
extern const std::array<std::string_view, 6> bodyarr;      // SysBuild2: HeroCard parts in card order
extern const std::array<std::string_view, 10> mobinfoname; // GPMobInfo.name: the bestiary's help pages
extern const std::array<int, 7> equipt;                    // GPBagSet: HeroRecord elements of the panel
extern const std::array<std::array<int, 4>, 4> comarr;     // GPBagSet: stones per recipe by grade
extern const std::array<std::string_view, 4> cominfoarr;   // GPBagSet: recipe texts
extern const std::array<std::vector<int>, 3> getfuwen;     // GPBagSet: rune skills by shop tier
// The save record of a build (0 Android, 1 iOS, 2 web).
std::string_view saveRecordName(int buildVariant);

// ---- Equipment bonuses and picture ids ----
struct BonusPair {
    int stat;
    int base;
};
// By equipment group: the EquipType, rings (8) using the necklace group 7.
using BonusTable = std::array<std::vector<BonusPair>, 8>;
const BonusTable& bonustable();

struct EquipIds {
    std::array<std::vector<std::string>, 3> wepon; // element 0: weapon types 0..2
    std::vector<std::string> body;                 // element 1
    std::vector<std::string> face;                 // element 2
    std::array<std::vector<std::string>, 3> minor; // element 3: off-hand types 3..5
    std::vector<std::string> jewel;                // element 4: necklaces and rings
};
const EquipIds& equipids();

// ---- Floors and the town ----
enum class TileSet { A, B, C };

struct FloorTheme {
    TileSet tiles;
    std::array<std::string_view, 4> borders; // up, down, right, left
    std::string_view decoration;
};
extern const std::array<FloorTheme, 15> floorthemes;

struct StageRow {
    int stage;
    int floors;
    int chesttier;
    int monsters; // per floor; one more on the last floor
    int theme;
};
extern const std::array<StageRow, 32> stagetable; // by stage - 1

// Tile picture rule of a set: plain stem + (plainFirst + round(r * 2)), or with
// 1 in 5 the stem + (rareFirst + round(r * 4)).
struct TileRule {
    std::string_view stem;
    int plainFirst;
    int rareFirst;
};
const TileRule& tilerule(TileSet set);

struct TownObject {
    std::string_view name;
    int x, y;
};
extern const std::array<TownObject, 6> townscenery;
struct TownNpc {
    int threshold; // progress from which it stands in the town
    std::string_view name;
    int x, y;
};
extern const std::array<TownNpc, 12> townnpcs; // in placement order
inline constexpr std::array<std::string_view, 4> townborders = {"map104", "map105", "map106", "map107"};

} // namespace kvr
