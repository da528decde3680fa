#pragma once
// The game record and every layout the game state is made of. Each layout is
// a plain value type: copying one is a deep copy. An empty slot, item place or
// party place is an empty optional.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A number kept as scrambled digit codes (see SysFigure).
using ScrambledNumber = std::vector<std::string>;

namespace kvr {
// Deep copy. Every layout has value semantics, so this is a plain copy.
template <class T> T clone(const T& v) { return v; }
} // namespace kvr

// A grid cell: column x and row y, 0 to 5.
struct CellPos {
    int x = 0;
    int y = 0;
    int index() const { return x + 6 * y; }
    static CellPos ofIndex(int i) { return CellPos{i % 6, i / 6}; }
    bool operator==(const CellPos&) const = default;
};

// ---- Items ----

// The 16 stats of hero totals and equipment rows, by name and by index.
struct StatVector {
    static constexpr int size = 16;
    ScrambledNumber attack, defence, maxhp, maxmp, critrate, blockrate, hpsteal, mpsteal, hpregen, mpregen, resist,
        dmgreduce, armorbreak, poisonhit, extradmg, atkbreak;

    // Out of range: reads as an empty number; writes go nowhere.
    ScrambledNumber& operator[](int i);
    const ScrambledNumber& operator[](int i) const;
    bool operator==(const StatVector&) const = default;
};

struct EquipHeader {
    int equiptype = 0;      // EquipType 0 to 8
    std::string equipimage; // "wepon", "minor", "body", "chain" or "ring" + three-digit id
    int equiplevel = 1;
    std::string qualityframe; // "bg2" .. "bg6"
    ScrambledNumber equipvalue;
    // 0 type name, 1 tier name, 2 and 3 white stat names, 4..7 the green to
    // yellow stat names; a tier the item lacks leaves a hole.
    std::vector<std::optional<std::string>> textimages;
    bool operator==(const EquipHeader&) const = default;
};

struct EquipItem {
    EquipHeader equipheader;
    StatVector whiterow, greenrow, bluerow, purplerow, yellowrow;

    // Tier 0 white .. 4 yellow; out of range gives the white row.
    StatVector& row(int tier);
    const StatVector& row(int tier) const;
    bool operator==(const EquipItem&) const = default;
};

struct RuneItem {
    static constexpr int code = 9;
    int runeskill = 0; // 0 to 11
    ScrambledNumber runelevel;
    ScrambledNumber runevalue;
    bool operator==(const RuneItem&) const = default;
};

struct StoneItem {
    static constexpr int code = 10;
    int stonegrade = 0; // 0 to 3
    ScrambledNumber stonecount;
    bool operator==(const StoneItem&) const = default;
};

struct ConsumableItem {
    int thingkind = 11; // ThingKind 11 to 24
    ScrambledNumber thingcount;
    bool operator==(const ConsumableItem&) const = default;
};

using BagItem = std::variant<EquipItem, RuneItem, StoneItem, ConsumableItem>;
// A bag slot or an item place; nullopt is an empty one.
using BagSlot = std::optional<BagItem>;

namespace kvr {
// The HeroRecord equipment slot of an EquipType: 1 weapon, 2 off-hand, 3 body, 4 necklace, 5 ring; -1 otherwise.
int equipslotOf(int equiptype);
} // namespace kvr

// ---- Heroes ----

struct HeroRecord {
    std::array<ScrambledNumber, 4> basestats; // HP, MP, ATK, DEF
    std::optional<EquipItem> weaponslot;      // types 0 to 2
    std::optional<EquipItem> minorslot;       // types 3 to 5
    std::optional<EquipItem> bodyslot;        // type 6
    std::optional<EquipItem> chainslot;       // type 7
    std::optional<EquipItem> ringslot;        // type 8
    std::string facename;
    std::optional<RuneItem> fuwenslot1;
    std::optional<RuneItem> fuwenslot2;
    std::array<ScrambledNumber, 4> statlevels; // HP, MP, ATK, DEF training levels

    // Element n of the record: equipment for 1 to 5, runes for 7 and 8; nullptr otherwise.
    std::optional<EquipItem>* equipAt(int n);
    const std::optional<EquipItem>* equipAt(int n) const;
    std::optional<RuneItem>* runeAt(int n);
    const std::optional<RuneItem>* runeAt(int n) const;
    bool operator==(const HeroRecord&) const = default;
};

// The party builder's roll (registry slot 5), in card order.
struct HeroRoll {
    EquipItem minor;
    EquipItem wepon;
    EquipItem body;
    std::string face; // "face" + id
    std::string bg = "bg0";
    int wepontype = 0; // the weapon's type as rolled
    std::string block; // the card frame, once the party builder has set it
    bool operator==(const HeroRoll&) const = default;
};

// ---- The game record ----

struct globalinfo {
    ScrambledNumber goldnum, hornum, foodcap, bagsize;
    std::vector<bool> statseen; // 16, by hero-panel display position
    std::array<int, 3> partyorder{0, 1, 2};
    ScrambledNumber progress;
    std::vector<bool> mobseen; // 0..9 help pages, 10 + i monster kind i
    ScrambledNumber curfloor, curstage, foodnum;
    int stagepage = 1;
    std::vector<std::optional<ScrambledNumber>> starthp; // by party slot; a hole for an empty slot
    std::vector<std::optional<ScrambledNumber>> startmp;
    std::vector<bool> npcmet;     // parallel to npcarr
    std::vector<bool> stageclear; // entry s - 1 for stage s
    ScrambledNumber foodbonus, endlessbest;
    std::vector<std::string> floorkinds; // monster kinds of the floor, in placement order
    int killnum = 0;
    bool operator==(const globalinfo&) const = default;
};

struct GameRecord {
    ::globalinfo globalinfo;
    std::vector<BagSlot> bagslots;
    std::array<std::optional<HeroRecord>, 3> partyheroes;
    bool operator==(const GameRecord&) const = default;
};

// ---- Runtime views ----

// Hero totals: the StatVector plus current HP and MP at indexes 102 and 103.
struct HeroStats : StatVector {
    static constexpr int curhpIndex = 102;
    static constexpr int curmpIndex = 103;
    ScrambledNumber curhp, curmp;

    ScrambledNumber& operator[](int i);
    const ScrambledNumber& operator[](int i) const;
    bool operator==(const HeroStats&) const = default;
};

struct HeroView {
    // 0 off-hand, 1 weapon, 2 body, 3 face, 4 "bg0", 5 card frame "block" + (weapon type + 12)
    std::array<std::string, 6> cardimages;
    HeroStats herostats;
    bool operator==(const HeroView&) const = default;
};
// SysBuildData.playarr: one view per party slot, nullopt for an empty slot.
using PlayArr = std::array<std::optional<HeroView>, 3>;

// The 18 monster stats, by name and by index.
struct MobStats {
    static constexpr int size = 18;
    ScrambledNumber mobhp, mobatk, mobdef, mobblockrate, mobcritrate, mobresist, mobdrain, mobregen, mobvulnrate,
        mobpoison, mobsilencerate, mobweakrate, mobrage, mobhealall, mobatkall, mobhitall, mobsurehit, mobresistall;

    // Out of range: reads as an empty number; writes go nowhere.
    ScrambledNumber& operator[](int i);
    const ScrambledNumber& operator[](int i) const;
    bool operator==(const MobStats&) const = default;
};

// Six plain entries; only 1 and 5 are read.
struct MobStatus {
    bool status0 = false;
    int mobpoisoned = 0; // HP lost per monster turn
    bool status2 = false;
    bool status3 = false;
    int status4 = 0;
    int mobrooted = 0; // turns it may not walk
    bool operator==(const MobStatus&) const = default;
};

struct MobRecord {
    std::string entityname; // "mob" + three digits
    CellPos entitycell;
    int mobrank = 0;  // 0 normal, 1 elite, 2 boss
    int mobclass = 0; // 0 melee, 1 magic, 2 ranged
    MobStats mobstats;
    std::string mobframe;
    MobStatus mobstatus;
    bool operator==(const MobRecord&) const = default;
};

// A forging stone head (10, grade) held by a crate.
struct StoneHead {
    int stonegrade = 0;
    bool operator==(const StoneHead&) const = default;
};
// An object's element 2: missing, a flag, a consumable kind, a picture name,
// a stone head or an item.
using ThingExtra = std::variant<std::monostate, bool, int, std::string, StoneHead, EquipItem>;

// An entry of the floor's entities. A monster uses the MobRecord fields, an
// object thingextra; an entry taken off the floor has an empty entityname and
// keeps its place, so indexes never shift.
struct MapEntity : MobRecord {
    ThingExtra thingextra;

    MapEntity() = default;
    MapEntity(std::string name, CellPos cell, ThingExtra extra = {})
        : MobRecord{std::move(name), cell, 0, 0, {}, {}, {}}, thingextra(std::move(extra)) {}
    explicit MapEntity(MobRecord mob) : MobRecord(std::move(mob)) {}

    bool empty() const { return entityname.empty(); }
    bool ismob() const { return entityname.find("mob") != std::string::npos; }
    void clear() { *this = MapEntity{}; }
    bool operator==(const MapEntity&) const = default;
};

struct FloorMap {
    CellPos partycell;
    std::vector<std::string> tilenames;     // 36, by cell index
    std::array<int, 2> floorcounter{1, 1};  // (floor, floors of the stage); 0 in the endless tower
    std::array<std::string, 4> bordernames; // up, down, right, left
    std::vector<MapEntity> entities;
    bool operator==(const FloorMap&) const = default;
};

struct partystate {
    bool vulnerable = false;
    ScrambledNumber poisoned; // HP lost per food point spent
    bool silenced = false;
    bool weakened = false;
    bool starving = false;
    ScrambledNumber atkbuff, resistbuff, defbuff, critbuff;

    // The state made at every level entry: flags false, numbers 0.
    static partystate fresh();
    bool operator==(const partystate&) const = default;
};

struct RunState {
    std::string sparetext;
    int doorindex = 0;
    int chestindex = -1;
    ::partystate partystate;

    static RunState fresh();
    bool operator==(const RunState&) const = default;
};

namespace kvr {
// Bounds-safe flag writes: a negative index or one at or past `limit` is
// ignored; a short array grows with false up to the index.
void setflag(std::vector<bool>& flags, long long i, bool value, std::size_t limit);
bool flagat(const std::vector<bool>& flags, long long i);
// starthp / startmp by party slot 0 to 2; other slots are ignored.
void setstartvalue(std::vector<std::optional<ScrambledNumber>>& arr, long long slot, ScrambledNumber v);
const ScrambledNumber* startvalue(const std::vector<std::optional<ScrambledNumber>>& arr, long long slot);

// Sizes the flag arrays may grow to.
inline constexpr std::size_t kMobseenLimit = 64;
inline constexpr std::size_t kNpcmetLimit = 12;
inline constexpr std::size_t kStageclearLimit = 32;
} // namespace kvr
