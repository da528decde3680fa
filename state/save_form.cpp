/*
 * Turns a GameRecord into a tree of plat::Value arrays and back, and keeps that tree under
 * kPlaydataKey in the save record. Fields carry no names, just positions, so a writer and its
 * reader must agree on the indexes. Writing runs from playdataValue down through globalValue,
 * bagValue and heroValue to itemValue and numberValue; readPlaydata descends the same way and
 * repairs or drops what it cannot use. The writeSaved functions patch the stored tree instead of
 * rebuilding it, and store the value they are given without checking its contents.
 */
#include "state/save_form.h"

#include <algorithm>
#include <limits>

#include "platform/services.h"
#include "state/floor_gen.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr {

using plat::Value;
using Array = plat::Value::Array;

// ---- Writing ----

Value numberValue(const ScrambledNumber& n) {
    // The codes are copied as they stand, without decoding, so a number that is saved and read
    // back within its range keeps its scrambled form.
    Array a;
    a.reserve(n.size());
    for (const auto& e : n) a.emplace_back(e);
    return Value(std::move(a));
}

Value flagsValue(const std::vector<bool>& flags) {
    Array a;
    a.reserve(flags.size());
    for (bool f : flags) a.emplace_back(static_cast<bool>(f));
    return Value(std::move(a));
}

Value statsValue(const StatVector& v) {
    Array a;
    a.reserve(StatVector::size);
    for (int i = 0; i < StatVector::size; ++i) a.push_back(numberValue(v[i]));
    return Value(std::move(a));
}

namespace {

// A text that is absent is written as a missing value rather than skipped. The places have fixed
// meanings, so leaving one out would shift the later texts down by one.
Value textsWithHoles(const std::vector<std::optional<std::string>>& texts) {
    Array a;
    a.reserve(texts.size());
    for (const auto& t : texts) a.push_back(t ? Value(*t) : Value());
    return Value(std::move(a));
}

Value numbersWithHoles(const std::vector<std::optional<ScrambledNumber>>& nums) {
    Array a;
    a.reserve(nums.size());
    for (const auto& n : nums) a.push_back(n ? numberValue(*n) : Value());
    return Value(std::move(a));
}

// Element 0 is the header array and elements 1 to 5 are the five stat rows. An array in first
// place is what tells equipment from the other items, which start with a number; readItem branches
// on exactly that.
Value equipValue(const EquipItem& e) {
    const EquipHeader& h = e.equipheader;
    Array header{Value(h.equiptype),    Value(h.equipimage),       Value(h.equiplevel),
                 Value(h.qualityframe), numberValue(h.equipvalue), textsWithHoles(h.textimages)};
    Array a{Value(std::move(header))};
    for (int tier = 0; tier < 5; ++tier) a.push_back(statsValue(e.row(tier)));
    return Value(std::move(a));
}

// A hero's slot holds a concrete item type, which is wrapped in a BagItem so that worn items and
// bag items share one saved form. An empty slot becomes an empty array, which readItem rejects
// because its first element is neither an array nor a number.
template <class T> Value optionalItemValue(const std::optional<T>& item) {
    return item ? itemValue(BagItem(*item)) : Value(Array{});
}

} // namespace

Value itemValue(const BagItem& item) {
    if (auto e = std::get_if<EquipItem>(&item)) return equipValue(*e);
    if (auto r = std::get_if<RuneItem>(&item))
        return Value(
            Array{Value(RuneItem::code), Value(r->runeskill), numberValue(r->runelevel), numberValue(r->runevalue)});
    if (auto s = std::get_if<StoneItem>(&item))
        return Value(Array{Value(StoneItem::code), Value(s->stonegrade), numberValue(s->stonecount)});
    // The last alternative is taken without a test: std::get throws if a further item type is
    // added to BagItem and not handled above. A consumable has no separate code, as its kind
    // itself stands first.
    const auto& c = std::get<ConsumableItem>(item);
    return Value(Array{Value(c.thingkind), numberValue(c.thingcount)});
}

Value slotValue(const BagSlot& slot) { return slot ? itemValue(*slot) : Value(Array{}); }

Value bagValue(const std::vector<BagSlot>& bag) {
    Array a;
    a.reserve(bag.size());
    for (const auto& s : bag) a.push_back(slotValue(s));
    return Value(std::move(a));
}

// Ten elements: 0 the base stats, 1 to 5 the worn equipment, 6 the face, 7 and 8 the runes, 9 the
// training levels. readHero uses the same indexes.
Value heroValue(const std::optional<HeroRecord>& hero) {
    if (!hero) return Value(Array{});
    const HeroRecord& h = *hero;
    Array base, levels;
    for (const auto& n : h.basestats) base.push_back(numberValue(n));
    for (const auto& n : h.statlevels) levels.push_back(numberValue(n));
    return Value(Array{Value(std::move(base)), optionalItemValue(h.weaponslot), optionalItemValue(h.minorslot),
                       optionalItemValue(h.bodyslot), optionalItemValue(h.chainslot), optionalItemValue(h.ringslot),
                       Value(h.facename), optionalItemValue(h.fuwenslot1), optionalItemValue(h.fuwenslot2),
                       Value(std::move(levels))});
}

// The case numbers are positions in saved games and also the slot numbers that writeSavedGlobal
// takes, so renumbering one would make existing saves read wrongly. A caller can build one slot
// here and patch it in without converting the rest.
Value globalSlotValue(const globalinfo& g, int slot) {
    switch (slot) {
    case 0: return numberValue(g.goldnum);
    case 1: return numberValue(g.hornum);
    case 2: return numberValue(g.foodcap);
    case 3: return numberValue(g.bagsize);
    case 4: return flagsValue(g.statseen);
    case 5: return Value(Array{Value(g.partyorder[0]), Value(g.partyorder[1]), Value(g.partyorder[2])});
    case 6: return numberValue(g.progress);
    case 7: return flagsValue(g.mobseen);
    case 8: return numberValue(g.curfloor);
    case 9: return numberValue(g.curstage);
    case 10: return numberValue(g.foodnum);
    case 11: return Value(g.stagepage);
    case 12: return numbersWithHoles(g.starthp);
    case 13: return numbersWithHoles(g.startmp);
    case 14: return flagsValue(g.npcmet);
    case 15: return flagsValue(g.stageclear);
    case 16: return numberValue(g.foodbonus);
    case 17: return numberValue(g.endlessbest);
    case 18: {
        Array a;
        for (const auto& k : g.floorkinds) a.emplace_back(k);
        return Value(std::move(a));
    }
    case 19: return Value(g.killnum);
    default: return Value();
    }
}

Value globalValue(const globalinfo& g) {
    Array a;
    // A new slot needs a case in globalSlotValue, a higher count here, a read in readGlobal and a
    // higher limit in writeSavedGlobals; with one of these left out it is not saved, not read or
    // not patchable.
    a.reserve(20);
    for (int slot = 0; slot < 20; ++slot) a.push_back(globalSlotValue(g, slot));
    return Value(std::move(a));
}

Value playdataValue(const GameRecord& r) {
    // The heroes follow at elements 2 to 4 in slot order, not in party order; the order is kept
    // apart in globalinfo slot 5.
    Array a{globalValue(r.globalinfo), bagValue(r.bagslots)};
    for (const auto& h : r.partyheroes) a.push_back(heroValue(h));
    return Value(std::move(a));
}

// ---- Reading ----

namespace {

int readInt(const Value& v, int fallback = 0) {
    if (!v.isNumber()) return fallback;
    const std::int64_t n = v.integer(fallback);
    // Clamping in 64 bits comes before the narrowing cast, so 3000000000 gives 2147483647 instead
    // of wrapping to a negative number.
    return static_cast<int>(
        std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A text over the limit is dropped whole, not cut, because a cut name could pass for a different
// one. The size is counted in bytes.
std::string readText(const Value& v) {
    if (!v.isText() || v.text().size() > kMaxTextLength) return {};
    return v.text();
}

// Compared as a floating-point number, so a fraction such as 12.5 matches no code instead of being
// truncated to 12.
bool isCode(const Value& v, int code) { return v.isNumber() && v.number() == code; }

// A number outside [lo, hi] is written anew at the nearer end; one inside
// keeps its form.
void clampNumber(ScrambledNumber& n, std::int64_t lo, std::int64_t hi) {
    // lo must not exceed hi, or std::clamp is undefined. Equal ends are allowed and force one
    // exact value, which readHero uses for the base stats.
    const std::int64_t v = SysFigure::ArrToNum(n);
    if (v < lo || v > hi) n = SysFigure::NumEncrypt(std::clamp(v, lo, hi));
}

bool isDigits(const std::string& s, std::size_t from) {
    // The exact length is required, which also keeps the loop within the text. With a stem of five
    // letters the whole name must be eight characters long.
    if (s.size() != from + 3) return false;
    for (std::size_t i = from; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A picture name of the form stem + three digits, or stem + `fallback`.
std::string pictureOr(const std::string& name, const std::string& stem, std::string_view fallback) {
    // rfind with position 0 tests for a prefix. For the stem "wepon", "wepon012" is kept, while
    // "wepon12" and "body012" become the stem plus the fallback.
    if (name.rfind(stem, 0) == 0 && isDigits(name, stem.size())) return name;
    return stem + std::string(fallback);
}

const char* stemOf(int type) {
    if (type <= 2) return "wepon";
    if (type <= 5) return "minor";
    if (type == 6) return "body";
    return type == 7 ? "chain" : "ring";
}

// Uses the same type bands as stemOf, so a picture's stem and its number come from the same group;
// types 7 and 8 share one list although their stems differ. The type must already be known to be 0
// to 8, since it becomes an index unchecked.
const std::vector<std::string>& idsOf(int type) {
    const EquipIds& ids = equipids();
    if (type <= 2) return ids.wepon[static_cast<std::size_t>(type)];
    if (type <= 5) return ids.minor[static_cast<std::size_t>(type - 3)];
    return type == 6 ? ids.body : ids.jewel;
}

// The frame of the highest tier whose row holds a stat.
std::string frameOfRows(const EquipItem& e) {
    static const char* const frames[5] = {"bg2", "bg3", "bg4", "bg5", "bg6"};
    // Row 0 is not scanned, so an item with entries there alone gets "bg2". The tiers rise, so the
    // last hit is the highest: entries in rows 1 and 3 give top 3 and "bg5".
    int top = 0;
    for (int tier = 1; tier < 5; ++tier)
        for (int i = 0; i < StatVector::size; ++i)
            if (SysFigure::ArrToNum(e.row(tier)[i]) != 0) top = tier;
    return frames[top];
}

bool isFrame(const std::string& f) { return f.size() == 3 && f.rfind("bg", 0) == 0 && f[2] >= '2' && f[2] <= '6'; }

// Flags: at most `limit` entries; a short array is padded to `pad` with false.
std::vector<bool> readFlags(const Value& v, std::size_t limit, std::size_t pad) {
    std::vector<bool> out;
    const auto& a = v.array();
    // The limit bounds the copy and the padding sets a minimum length. With both at 16, five saved
    // flags give 16 and forty also give 16; with a pad of 0 a short list keeps its own length.
    const std::size_t n = std::min(a.size(), limit);
    out.reserve(std::max(n, pad));
    for (std::size_t i = 0; i < n; ++i) out.push_back(a[i].boolean(false));
    if (out.size() < pad) out.resize(pad, false);
    return out;
}

std::vector<std::optional<ScrambledNumber>> readStartValues(const Value& v) {
    std::vector<std::optional<ScrambledNumber>> out;
    const auto& a = v.array();
    const std::size_t n = std::min<std::size_t>(a.size(), 3);
    for (std::size_t i = 0; i < n; ++i) {
        // A place that is not an array stays as a hole, so the entries after it keep their index.
        // An empty array is a number and goes through the clamp instead.
        if (!a[i].isArray()) {
            out.emplace_back(std::nullopt);
            continue;
        }
        ScrambledNumber start = readNumber(a[i]);
        clampNumber(start, -kMaxAmount, kMaxAmount);
        out.emplace_back(std::move(start));
    }
    return out;
}

bool isMonsterKind(const std::string& k) { return std::find(floormob.begin(), floormob.end(), k) != floormob.end(); }

StatVector readStats(const Value& v) {
    StatVector s;
    for (int i = 0; i < StatVector::size; ++i) s[i] = readNumber(v[static_cast<std::size_t>(i)]);
    return s;
}

// Rejects the item just for a header that is not an array or a type outside 0 to 8; the other
// fields are repaired. The type is read first because the picture's stem and default depend on it.
std::optional<EquipItem> readEquip(const Value& v) {
    const Value& h = v[0];
    if (!h.isArray()) return std::nullopt;
    const int type = readInt(h[0], -1);
    if (!h[0].isNumber() || type < 0 || type > 8) return std::nullopt;
    EquipItem e;
    // Ranges: level 1 to kMaxEquipLevel, value 0 to kMaxAmount, row entries
    // 0 to kMaxStat; a picture of the wrong form is the type's first one, an
    // unknown frame the frame of the highest tier the rows hold.
    e.equipheader.equiptype = type;
    const auto& ids = idsOf(type);
    // The fallback expression makes a temporary string that pictureOr receives as a view. That
    // holds because the temporary lives until the end of this statement and the result is a new
    // string.
    e.equipheader.equipimage = pictureOr(readText(h[1]), stemOf(type), ids.empty() ? "000" : ids.front());
    e.equipheader.equiplevel = static_cast<int>(std::clamp<std::int64_t>(readInt(h[2], 1), 1, kMaxEquipLevel));
    e.equipheader.qualityframe = readText(h[3]);
    e.equipheader.equipvalue = readNumber(h[4]);
    clampNumber(e.equipheader.equipvalue, 0, kMaxAmount);
    const auto& texts = h[5].array();
    // Eight places cover the forge's texts, which compose writes at 4 to 7. A bad text among them
    // is kept as a hole, so the others stay in place.
    const std::size_t n = std::min<std::size_t>(texts.size(), 8);
    for (std::size_t i = 0; i < n; ++i) {
        if (texts[i].isText() && texts[i].text().size() <= kMaxTextLength)
            e.equipheader.textimages.emplace_back(texts[i].text());
        else e.equipheader.textimages.emplace_back(std::nullopt);
    }
    for (int tier = 0; tier < 5; ++tier) {
        e.row(tier) = readStats(v[static_cast<std::size_t>(tier + 1)]);
        for (int i = 0; i < StatVector::size; ++i) clampNumber(e.row(tier)[i], 0, kMaxStat);
    }
    // Must come after the rows are read and clamped, since the replacement frame is worked out
    // from them; earlier it would find empty rows and give "bg2".
    if (!isFrame(e.equipheader.qualityframe)) e.equipheader.qualityframe = frameOfRows(e);
    return e;
}

// A stack holds 1 to kMaxStack: a larger count is the limit, and a stack of
// none is no item.
bool stackCount(ScrambledNumber& count) {
    // Tested before the clamp, which would otherwise raise an empty stack to 1 and create an item.
    // A count of 150 passes and becomes 99.
    if (SysFigure::ArrToNum(count) < 1) return false;
    clampNumber(count, 1, kMaxStack);
    return true;
}

// Reads the item with readItem's full checks and then accepts it just when it is a T. A valid item
// of another kind, such as a stone in a rune slot, is dropped rather than converted.
template <class T> std::optional<T> readAs(const Value& v) {
    auto item = readItem(v);
    if (!item) return std::nullopt;
    if (auto p = std::get_if<T>(&*item)) return std::move(*p);
    return std::nullopt;
}

std::optional<EquipItem> readEquipFor(const Value& v, int slot) {
    auto e = readAs<EquipItem>(v);
    // The type decides where equipment may be worn, so a ring saved in the weapon place reads as
    // an empty slot. The slot numbers are those of equipslotOf, 1 to 5 as readHero passes them.
    if (e && equipslotOf(e->equipheader.equiptype) != slot) return std::nullopt;
    return e;
}

} // namespace

ScrambledNumber readNumber(const Value& v) {
    const auto& a = v.array();
    // The number is accepted whole or not at all: too many codes, or one that is not a short text,
    // gives an empty number, never a partly filled one.
    if (a.size() > kMaxNumberCodes) return {};
    ScrambledNumber out;
    out.reserve(a.size());
    for (const auto& e : a) {
        if (!e.isText() || e.text().size() > kMaxTextLength) return {};
        out.push_back(e.text());
    }
    return out;
}

// The first element picks the form: an array is equipment, a number is a rune code, a stone code
// or a consumable's kind. What says which item it is (skill, grade, kind) must be valid or the
// item is dropped, while levels and values are clamped.
std::optional<BagItem> readItem(const Value& v) {
    if (!v.isArray()) return std::nullopt;
    const Value& head = v[0];
    if (head.isArray()) {
        auto e = readEquip(v);
        if (!e) return std::nullopt;
        return BagItem(std::move(*e));
    }
    if (!head.isNumber()) return std::nullopt;
    if (isCode(head, RuneItem::code)) {
        if (!v[1].isNumber()) return std::nullopt;
        const int skill = readInt(v[1], -1);
        if (skill < 0 || skill > 11) return std::nullopt;
        RuneItem r{skill, readNumber(v[2]), readNumber(v[3])};
        clampNumber(r.runelevel, 0, kMaxRuneLevel);
        clampNumber(r.runevalue, 0, kMaxAmount);
        return BagItem(std::move(r));
    }
    if (isCode(head, StoneItem::code)) {
        if (!v[1].isNumber()) return std::nullopt;
        const int grade = readInt(v[1], -1);
        if (grade < 0 || grade > 3) return std::nullopt;
        StoneItem st{grade, readNumber(v[2])};
        if (!stackCount(st.stonecount)) return std::nullopt;
        return BagItem(std::move(st));
    }
    const double kind = head.number();
    // The kind is compared with each whole number instead of being cast, so 11.5 or a huge value
    // matches none and falls through to no item.
    for (int k = 11; k <= 24; ++k) {
        if (kind != k) continue;
        ConsumableItem c{k, readNumber(v[1])};
        if (!stackCount(c.thingcount)) return std::nullopt;
        return BagItem(std::move(c));
    }
    return std::nullopt;
}

std::optional<HeroRecord> readHero(const Value& v) {
    // An empty party slot is saved as an empty array, so it has no base stats at element 0 and
    // ends here.
    if (!v[0].isArray()) return std::nullopt;
    HeroRecord h;
    // Ranges: the base stats are those of every hero, training levels 1 to
    // kMaxTrainingLevel; a face of the wrong form is the first face.
    for (std::size_t i = 0; i < 4; ++i) {
        h.basestats[i] = readNumber(v[0][i]);
        // With equal ends the saved number either already matches herobasedata or is replaced by
        // it, so altered base stats do not survive loading.
        clampNumber(h.basestats[i], herobasedata[i], herobasedata[i]);
    }
    h.weaponslot = readEquipFor(v[1], 1);
    h.minorslot = readEquipFor(v[2], 2);
    h.bodyslot = readEquipFor(v[3], 3);
    h.chainslot = readEquipFor(v[4], 4);
    h.ringslot = readEquipFor(v[5], 5);
    const auto& faces = equipids().face;
    h.facename = pictureOr(readText(v[6]), "face", faces.empty() ? "000" : faces.front());
    h.fuwenslot1 = readAs<RuneItem>(v[7]);
    h.fuwenslot2 = readAs<RuneItem>(v[8]);
    for (std::size_t i = 0; i < 4; ++i) {
        h.statlevels[i] = readNumber(v[9][i]);
        clampNumber(h.statlevels[i], 1, kMaxTrainingLevel);
    }
    return h;
}

// Ranges of globalinfo: gold, hor, food capacity and bonus 0 to kMaxAmount,
// food and the start HP and MP -kMaxAmount to kMaxAmount, bag size kMinBagSize to kMaxBagSlots,
// progress and the stage picker's page 1 to 32, kills 0 to kMaxAmount.
// An unknown stage is the town; the floor is 1 to the stage's last floor
// (1 to kMaxEndlessFloor in the endless tower and the town), the deepest
// endless floor 1 to kMaxEndlessFloor. Monster kinds that are not kinds
// empty the list, so the floor draws its kinds afresh.
globalinfo readGlobal(const Value& v) {
    globalinfo g;
    g.goldnum = readNumber(v[0]);
    clampNumber(g.goldnum, 0, kMaxAmount);
    g.hornum = readNumber(v[1]);
    clampNumber(g.hornum, 0, kMaxAmount);
    g.foodcap = readNumber(v[2]);
    clampNumber(g.foodcap, 0, kMaxAmount);
    g.bagsize = readNumber(v[3]);
    // A missing bag size reads as 0 and is raised to 10 here, so a short globalinfo still gives a
    // bag with room.
    clampNumber(g.bagsize, kMinBagSize, static_cast<std::int64_t>(kMaxBagSlots));
    g.statseen = readFlags(v[4], 16, 16);
    // A party order must name each slot once; anything else is the plain order.
    std::array<int, 3> order{readInt(v[5][0], -1), readInt(v[5][1], -1), readInt(v[5][2], -1)};
    std::array<int, 3> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    g.partyorder = sorted == std::array<int, 3>{0, 1, 2} ? order : std::array<int, 3>{0, 1, 2};
    g.progress = readNumber(v[6]);
    clampNumber(g.progress, 1, 32);
    g.mobseen = readFlags(v[7], kMobseenLimit, 0);
    // The stage is read before the floor, against their saved order, because the floor's upper
    // limit depends on it.
    g.curstage = readNumber(v[9]);
    const std::int64_t stage = SysFigure::ArrToNum(g.curstage);
    if (stage < -1 || stage > 32) g.curstage = SysFigure::NumEncrypt(0);
    g.curfloor = readNumber(v[8]);
    // This uses the stage as it was saved. A value such as 40 was reset to 0 above and is no
    // numbered stage here either, so both agree on the town's limit.
    const bool stageFloor = stage >= 1 && stage <= 32;
    clampNumber(g.curfloor, 1, stageFloor ? floorsOf(static_cast<int>(stage)) : kMaxEndlessFloor);
    g.foodnum = readNumber(v[10]);
    clampNumber(g.foodnum, -kMaxAmount, kMaxAmount);
    g.stagepage = std::clamp(readInt(v[11], 1), 1, 32);
    g.starthp = readStartValues(v[12]);
    g.startmp = readStartValues(v[13]);
    g.npcmet = readFlags(v[14], kNpcmetLimit, kNpcmetLimit);
    g.stageclear = readFlags(v[15], kStageclearLimit, kStageclearLimit);
    g.foodbonus = readNumber(v[16]);
    clampNumber(g.foodbonus, 0, kMaxAmount);
    g.endlessbest = readNumber(v[17]);
    clampNumber(g.endlessbest, 1, kMaxEndlessFloor);
    const auto& kinds = v[18].array();
    // Entries past the limit are cut before the check, so an unknown kind among them cannot empty
    // the list; one within the limit empties it entirely.
    const std::size_t n = std::min(kinds.size(), kMaxFloorKinds);
    for (std::size_t i = 0; i < n; ++i) g.floorkinds.push_back(readText(kinds[i]));
    if (!std::all_of(g.floorkinds.begin(), g.floorkinds.end(), isMonsterKind)) g.floorkinds.clear();
    g.killnum = static_cast<int>(std::clamp<std::int64_t>(readInt(v[19]), 0, kMaxAmount));
    return g;
}

std::optional<GameRecord> readPlaydata(const Value& v) {
    if (!v.isArray() || !v[0].isArray()) return std::nullopt;
    GameRecord r;
    r.globalinfo = readGlobal(v[0]);
    const auto& bag = v[1].array();
    const std::size_t n = std::min(bag.size(), kMaxBagSlots);
    r.bagslots.reserve(n);
    // An item that cannot be read leaves an empty slot in its place, so the items after it keep
    // their slot numbers.
    for (std::size_t i = 0; i < n; ++i) r.bagslots.push_back(readItem(bag[i]));
    bool anyHero = false;
    for (std::size_t slot = 0; slot < 3; ++slot) {
        r.partyheroes[slot] = readHero(v[2 + slot]);
        anyHero = anyHero || r.partyheroes[slot].has_value();
    }
    if (!anyHero) return std::nullopt;
    // The leader must be a hero: an order that leads with an empty slot takes
    // the first slot that holds one to the front.
    auto& order = r.globalinfo.partyorder;
    if (!r.partyheroes[static_cast<std::size_t>(order[0])]) {
        // With the order {2, 0, 1}, slot 2 empty and slot 0 filled, the swap gives {0, 2, 1}. The
        // break keeps a second hero further on from being swapped to the front as well.
        for (std::size_t k = 1; k < 3; ++k) {
            if (r.partyheroes[static_cast<std::size_t>(order[k])]) {
                std::swap(order[0], order[k]);
                break;
            }
        }
    }
    return r;
}

// ---- The save record ----

std::optional<GameRecord> loadPlaydata(const plat::SaveRecord& so) {
    // A missing game and an unusable one both give nullopt. A caller that must not write over the
    // latter runs setAsideUnusablePlaydata first.
    if (!so.has(kPlaydataKey)) return std::nullopt;
    return readPlaydata(so.get(kPlaydataKey));
}

bool setAsideUnusablePlaydata(plat::SaveRecord& so) {
    if (!so.has(kPlaydataKey) || readPlaydata(so.get(kPlaydataKey))) return false;
    // The copy is made before the key is removed. If no name comes back, the function stops with
    // the record unchanged, so the data is not taken out without a copy. False can therefore also
    // mean that an unusable game is still there.
    if (so.keepCopyAside("the saved game is unusable").empty()) return false;
    so.remove(kPlaydataKey);
    so.flush();
    return true;
}

void storePlaydata(plat::SaveRecord& so, const GameRecord& r) {
    so.set(kPlaydataKey, playdataValue(r));
    so.flush();
}

bool writeSavedElement(plat::SaveRecord& so, int element, Value v) {
    if (element < 0 || element > 4 || !so.has(kPlaydataKey)) return false;
    Value saved = so.get(kPlaydataKey);
    if (!saved.isArray() || !saved[0].isArray()) return false;
    auto& a = saved.mutableArray();
    // Places between the old end and the target are filled with empty arrays, the saved form of an
    // empty slot. Writing element 4 into a tree of two elements makes elements 2 and 3 empty party
    // slots.
    if (a.size() <= static_cast<std::size_t>(element)) a.resize(static_cast<std::size_t>(element) + 1, Value(Array{}));
    a[static_cast<std::size_t>(element)] = std::move(v);
    so.set(kPlaydataKey, std::move(saved));
    so.flush();
    return true;
}

bool writeSavedGlobal(plat::SaveRecord& so, int slot, Value v) { return writeSavedGlobals(so, {{slot, std::move(v)}}); }

bool writeSavedGlobals(plat::SaveRecord& so, std::vector<std::pair<int, Value>> slots) {
    if (!so.has(kPlaydataKey)) return false;
    // The slot numbers are all checked before the tree is touched, so one bad number rejects the
    // whole batch instead of writing part of it.
    for (const auto& [slot, v] : slots)
        if (slot < 0 || slot > 19) return false;
    Value saved = so.get(kPlaydataKey);
    if (!saved.isArray() || !saved[0].isArray()) return false;
    auto& g = saved.mutableArray()[0].mutableArray();
    for (auto& entry : slots) {
        const auto at = static_cast<std::size_t>(entry.first);
        // The gap is filled with missing values, which readGlobal turns into each slot's default
        // or lower limit. If a slot is listed twice, the later entry wins.
        if (g.size() <= at) g.resize(at + 1);
        g[at] = std::move(entry.second);
    }
    so.set(kPlaydataKey, std::move(saved));
    so.flush();
    return true;
}

} // namespace kvr
