/*
 * Gives the record types their access by number and builds the fresh run states. Stats, equipment
 * rows, hero slots, flags and start values are reached through indexes that are checked first. A
 * bad index gets a fallback that depends on the call: an empty number, the white row, a null
 * pointer, false or an ignored write. Stat indexes go through tables of member pointers, so named
 * fields and numbered access reach the same storage.
 */
#include "state/records.h"

#include "state/sys_figure.h"

namespace {

const ScrambledNumber kEmptyNumber;
ScrambledNumber gSink; // where out-of-range writes go

using StatMember = ScrambledNumber StatVector::*;
// The position in this table is the stat's index, so reordering it changes what an index means
// everywhere. A missing entry would leave a null member pointer at the end, which must not be
// followed.
constexpr StatMember kStatMembers[StatVector::size] = {
    &StatVector::attack,     &StatVector::defence,   &StatVector::maxhp,    &StatVector::maxmp,
    &StatVector::critrate,   &StatVector::blockrate, &StatVector::hpsteal,  &StatVector::mpsteal,
    &StatVector::hpregen,    &StatVector::mpregen,   &StatVector::resist,   &StatVector::dmgreduce,
    &StatVector::armorbreak, &StatVector::poisonhit, &StatVector::extradmg, &StatVector::atkbreak,
};

using MobMember = ScrambledNumber MobStats::*;
constexpr MobMember kMobMembers[MobStats::size] = {
    &MobStats::mobhp,       &MobStats::mobatk,       &MobStats::mobdef,         &MobStats::mobblockrate,
    &MobStats::mobcritrate, &MobStats::mobresist,    &MobStats::mobdrain,       &MobStats::mobregen,
    &MobStats::mobvulnrate, &MobStats::mobpoison,    &MobStats::mobsilencerate, &MobStats::mobweakrate,
    &MobStats::mobrage,     &MobStats::mobhealall,   &MobStats::mobatkall,      &MobStats::mobhitall,
    &MobStats::mobsurehit,  &MobStats::mobresistall,
};

// Cleared on every use, so a value written through one bad index is gone at the next bad access.
// All such references point to this one object.
ScrambledNumber& sink() {
    gSink.clear();
    return gSink;
}

} // namespace

ScrambledNumber& StatVector::operator[](int i) {
    if (i < 0 || i >= size) return sink();
    return this->*kStatMembers[i];
}

const ScrambledNumber& StatVector::operator[](int i) const {
    if (i < 0 || i >= size) return kEmptyNumber;
    return this->*kStatMembers[i];
}

// Hides the base operator and is not virtual: through a StatVector reference, index 102 counts as
// out of range and lands in the sink.
ScrambledNumber& HeroStats::operator[](int i) {
    if (i == curhpIndex) return curhp;
    if (i == curmpIndex) return curmp;
    return StatVector::operator[](i);
}

const ScrambledNumber& HeroStats::operator[](int i) const {
    if (i == curhpIndex) return curhp;
    if (i == curmpIndex) return curmp;
    return StatVector::operator[](i);
}

ScrambledNumber& MobStats::operator[](int i) {
    if (i < 0 || i >= size) return sink();
    return this->*kMobMembers[i];
}

const ScrambledNumber& MobStats::operator[](int i) const {
    if (i < 0 || i >= size) return kEmptyNumber;
    return this->*kMobMembers[i];
}

// A bad tier returns the item's real white row, not a sink, so writing through it changes the
// item.
StatVector& EquipItem::row(int tier) {
    switch (tier) {
    case 1: return greenrow;
    case 2: return bluerow;
    case 3: return purplerow;
    case 4: return yellowrow;
    default: return whiterow;
    }
}

// Casting const away is harmless here because the other overload only picks a reference, and the
// caller gets it back as const.
const StatVector& EquipItem::row(int tier) const { return const_cast<EquipItem*>(this)->row(tier); }

// Null means that n is no equipment slot, while a pointer to an empty optional means the slot
// exists but holds nothing. It accepts the result of equipslotOf directly: type 4 gives 2 and so
// minorslot, and -1 gives null.
std::optional<EquipItem>* HeroRecord::equipAt(int n) {
    switch (n) {
    case 1: return &weaponslot;
    case 2: return &minorslot;
    case 3: return &bodyslot;
    case 4: return &chainslot;
    case 5: return &ringslot;
    default: return nullptr;
    }
}

const std::optional<EquipItem>* HeroRecord::equipAt(int n) const { return const_cast<HeroRecord*>(this)->equipAt(n); }

std::optional<RuneItem>* HeroRecord::runeAt(int n) {
    if (n == 7) return &fuwenslot1;
    if (n == 8) return &fuwenslot2;
    return nullptr;
}

const std::optional<RuneItem>* HeroRecord::runeAt(int n) const { return const_cast<HeroRecord*>(this)->runeAt(n); }

partystate partystate::fresh() {
    partystate s;
    // The numbers need an encoded 0, since a default-built partystate leaves them as empty
    // vectors.
    s.poisoned = SysFigure::NumEncrypt(0);
    s.atkbuff = SysFigure::NumEncrypt(0);
    s.resistbuff = SysFigure::NumEncrypt(0);
    s.defbuff = SysFigure::NumEncrypt(0);
    s.critbuff = SysFigure::NumEncrypt(0);
    return s;
}

RunState RunState::fresh() {
    RunState r;
    r.sparetext = "";
    r.doorindex = 0;
    r.chestindex = -1;
    r.partystate = partystate::fresh();
    return r;
}

namespace kvr {

int equipslotOf(int equiptype) {
    if (equiptype >= 0 && equiptype <= 2) return 1;
    if (equiptype >= 3 && equiptype <= 5) return 2;
    if (equiptype == 6) return 3;
    if (equiptype == 7) return 4;
    if (equiptype == 8) return 5;
    return -1;
}

void setflag(std::vector<bool>& flags, long long i, bool value, std::size_t limit) {
    // The limit is tested before the resize, so a huge index cannot make the array grow. The
    // negative test comes first because the cast would turn -1 into a very large number.
    if (i < 0 || static_cast<unsigned long long>(i) >= limit) return;
    const auto at = static_cast<std::size_t>(i);
    // Writing false grows the array too: index 12 on ten flags makes it 13 long.
    if (at >= flags.size()) flags.resize(at + 1, false);
    flags[at] = value;
}

bool flagat(const std::vector<bool>& flags, long long i) {
    if (i < 0 || static_cast<unsigned long long>(i) >= flags.size()) return false;
    return flags[static_cast<std::size_t>(i)];
}

void setstartvalue(std::vector<std::optional<ScrambledNumber>>& arr, long long slot, ScrambledNumber v) {
    if (slot < 0 || slot > 2) return;
    const auto at = static_cast<std::size_t>(slot);
    // Setting slot 2 in an empty array makes three entries, with holes at 0 and 1.
    if (at >= arr.size()) arr.resize(at + 1);
    arr[at] = std::move(v);
}

// Null covers both a slot past the end and a hole. The pointer leads into arr, so a later
// setstartvalue that grows the array can leave it dangling.
const ScrambledNumber* startvalue(const std::vector<std::optional<ScrambledNumber>>& arr, long long slot) {
    if (slot < 0 || static_cast<unsigned long long>(slot) >= arr.size()) return nullptr;
    const auto& e = arr[static_cast<std::size_t>(slot)];
    return e ? &*e : nullptr;
}

} // namespace kvr
