/*
 * Rolls the shops' stock, prices it, and carries out buying, selling, forging and rune upgrades
 * directly on a GameRecord. ShopStocks::setshop must run before buy, because it fills nowshoparr,
 * the list that buy's offer number points into. The operations test their conditions before
 * changing the record and report the outcome in a result struct. Selling is split in two: sell
 * removes the unit and names its price, and the gold is added just when creditgold is called with
 * it. Saving is left to the caller.
 */
#include "state/shop_ops.h"

#include <algorithm>
#include <cstdlib>

#include "state/draw.h"
#include "state/equipment.h"
#include "state/new_game.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace kvr {

namespace {

// Joins several lambdas into one visitor for std::visit. An alternative without a matching lambda
// fails to compile, so a new kind of offer or item cannot be left without a price.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

std::int64_t num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// Kinds 11 to 24 become table places 0 to 13. Kinds outside are clamped, so 30 reads the last
// place rather than past the end.
int thingindex(int kind) { return std::clamp(kind - 11, 0, 13); }
int gradeindex(int grade) { return std::clamp(grade, 0, 3); }

// An empty list still gives 0, which is no valid index into it, so the caller must make sure the
// list has entries. The inner max keeps the clamp's upper end from being -1.
template <class List> int drawindex(plat::Random& random, const List& list) {
    const int last = static_cast<int>(list.size()) - 1;
    return std::clamp(drawround(random, last), 0, std::max(last, 0));
}

// Null means that the number is outside the bag; a pointer that is not null may still lead to an
// empty slot, so callers test both. It goes stale when bagslots is resized.
BagSlot* bagslot(GameRecord& allinfo, int slot) {
    auto& bag = allinfo.bagslots;
    if (slot < 0 || static_cast<std::size_t>(slot) >= bag.size()) return nullptr;
    return &bag[static_cast<std::size_t>(slot)];
}

// Text picture `at` of an item; a place the item lacks reads as no name.
const std::optional<std::string>& textat(const EquipHeader& h, std::size_t at) {
    // Static, so that the returned reference stays valid for a place the item lacks. A reference
    // to an existing place lasts only until textimages grows.
    static const std::optional<std::string> none;
    return at < h.textimages.size() ? h.textimages[at] : none;
}
void settext(EquipHeader& h, std::size_t at, std::string name) {
    if (h.textimages.size() <= at) h.textimages.resize(at + 1);
    h.textimages[at] = std::move(name);
}

// "bg2".."bg6" as 2..6; anything else reads as white.
int framenumber(const std::string& frame) {
    if (frame.size() == 3 && frame.rfind("bg", 0) == 0 && frame[2] >= '2' && frame[2] <= '6') return frame[2] - '0';
    return 2;
}

struct ForgeTier {
    const std::array<std::string_view, 16>* names;
    const char* quality;
    const char* frame;
    int valueper5; // the value rises by this times the level / 5
};
// Indexed by forge tier 0 to 3. The frame number is the tier plus 3, a relation compose relies on
// when it decides whether the item's grade rises.
const std::array<ForgeTier, 4> kForgeTiers = {{{&greenarr, "info105", "bg3", 8},
                                               {&bluearr, "info106", "bg4", 16},
                                               {&purparr, "info107", "bg5", 32},
                                               {&yellowarr, "info108", "bg6", 64}}};

// Whole-number arithmetic drops the fraction: an entry of 5 becomes 5, 7, 10 or 15 for tiers 0 to
// 3.
std::int64_t affixentry(int tier, std::int64_t v) {
    switch (tier) {
    case 0: return v;
    case 1: return v * 3 / 2;
    case 2: return v * 2;
    default: return v * 3;
    }
}

} // namespace

// ---- Stock ----

std::vector<ShopOffer> rollthingshop(plat::Random& random, int progress) {
    // Works in two passes: the first draws each offer's form and the kind of a plain thing, the
    // second fills in stones and runes. Merging them would change the order of draws and so the
    // stock that a given random sequence produces.
    const int p = std::max(progress, 0);
    // A new group opens every seven steps of progress: 0 to 6 use the first, 7 to 13 the second,
    // and 21 or more the last.
    const auto& kinds = getthingarr[static_cast<std::size_t>(std::min(p / 7, 3))];
    std::vector<ShopOffer> offers;
    enum class Form { Thing, Rune, Stone };
    std::vector<Form> forms;
    for (int i = 0; i < kOffersPerShop; ++i) {
        // Below progress 9 the first test fails before drawing, so no stone appears and no random
        // number is used up for it.
        if (p >= 9 && drawround(random, 5) == 1) {
            forms.push_back(Form::Stone);
            offers.emplace_back(StoneOffer{});
        } else if (drawround(random, 5) == 1) {
            forms.push_back(Form::Rune);
            offers.emplace_back(RuneItem{});
        } else {
            forms.push_back(Form::Thing);
            offers.emplace_back(ThingOffer{kinds[static_cast<std::size_t>(drawindex(random, kinds))]});
        }
    }
    // The highest grade rises by one at progress 12, 17 and 22; below 12 it stays 0.
    const int topgrade = std::clamp((p - 7) / 5, 0, 3);
    const auto& skills = getfuwen[static_cast<std::size_t>(std::min(p / 7, 2))];
    for (std::size_t i = 0; i < offers.size(); ++i) {
        if (forms[i] == Form::Stone) {
            offers[i] = StoneOffer{std::clamp(drawround(random, topgrade), 0, 3)};
        } else if (forms[i] == Form::Rune) {
            // At progress 30 the level is 5 plus the draw. At 6 it is -3 plus the draw, and a
            // negative sum is raised to 0.
            const int level = std::max(p / 3 - 5 + drawround(random, 5), 0);
            const int skill = skills[static_cast<std::size_t>(drawindex(random, skills))];
            offers[i] = BuildFuwen(random, skill, level);
        }
    }
    return offers;
}

std::vector<ShopOffer> rollequipshop(plat::Random& random, int progress) {
    const int p = std::max(progress, 1);
    // Sets the best tier on offer: 0 up to progress 4, then one more for every five steps,
    // reaching 4 at 20. With q 0 nothing is drawn and the item stays white.
    const int q = std::min(p / 5, 4);
    std::vector<ShopOffer> offers;
    for (int i = 0; i < kOffersPerShop; ++i) {
        const int type = drawround(random, 8);
        int tier = 0; // 0 white only, 1 green .. 4 yellow
        if (q == 1) tier = drawround(random, 1) == 1 ? 0 : 1;
        else if (q > 1) tier = drawround(random, q);
        // The level range ends at the progress and starts six below it, but not under 1: 14 to 20
        // at progress 20, 1 to 3 at progress 3. At most one tier flag is set, so a higher tier
        // does not bring the lower ones with it.
        offers.emplace_back(BuildEquip(random, type, EquipLevel::range(std::max(p - 6, 1), p), false, tier == 1,
                                       tier == 2, tier == 3, tier == 4));
    }
    return offers;
}

// Existing stock is kept, whatever the progress, until it is cleared or empty. nowshoparr is a
// copy of the chosen stock, so a sold-out mark has to go into both; the returned reference shows
// the other shop's offers after a call for that shop.
const std::vector<ShopOffer>& ShopStocks::setshop(plat::Random& random, int shop, int progress, bool clear) {
    auto& stock = shop == kEquipShop ? nowequipshoparr : nowthingshoparr;
    if (clear || stock.empty())
        stock = shop == kEquipShop ? rollequipshop(random, progress) : rollthingshop(random, progress);
    nowshoparr = stock;
    return nowshoparr;
}

// ---- Prices ----

std::int64_t shopprice(const ShopOffer& offer) {
    // A price for one unit. Equipment worth 100 costs 200 here and brings 50 in saleprice, while a
    // rune costs twice its value and sells for the full value; stones have separate buying and
    // selling tables.
    return std::visit(Overload{
                          [](const SoldOut&) -> std::int64_t { return 0; },
                          [](const ThingOffer& t) -> std::int64_t {
                              return 2 * thingpricearr[static_cast<std::size_t>(thingindex(t.thingkind))];
                          },
                          [](const RuneItem& r) -> std::int64_t { return 2 * num(r.runevalue); },
                          [](const StoneOffer& s) -> std::int64_t {
                              return stonebuypricearr[static_cast<std::size_t>(gradeindex(s.stonegrade))];
                          },
                          [](const EquipItem& e) -> std::int64_t { return 2 * num(e.equipheader.equipvalue); },
                      },
                      offer);
}

std::int64_t saleprice(const BagItem& item) {
    const std::int64_t price =
        std::visit(Overload{
                       [](const EquipItem& e) -> std::int64_t { return num(e.equipheader.equipvalue) / 2; },
                       [](const RuneItem& r) -> std::int64_t { return num(r.runevalue); },
                       [](const StoneItem& s) -> std::int64_t {
                           return stonepricearr[static_cast<std::size_t>(gradeindex(s.stonegrade))];
                       },
                       [](const ConsumableItem& t) -> std::int64_t {
                           return thingpricearr[static_cast<std::size_t>(thingindex(t.thingkind))];
                       },
                   },
                   item);
    // Halving can reach 0: equipment with a value of 1 gives 1 / 2 = 0, which is raised to 1, so
    // an item always brings something.
    return std::max<std::int64_t>(price, 1);
}

// A sold-out offer matches none of the branches and keeps the default look, a price of 0 and shown
// false.
OfferLook offerlook(const ShopOffer& offer) {
    OfferLook l;
    l.look = "block5";
    l.price = shopprice(offer);
    l.shown = !std::holds_alternative<SoldOut>(offer);
    if (auto t = std::get_if<ThingOffer>(&offer)) {
        l.frame = "bg2";
        l.icon = thingarr[static_cast<std::size_t>(thingindex(t->thingkind))];
    } else if (auto r = std::get_if<RuneItem>(&offer)) {
        const auto skill = static_cast<std::size_t>(std::clamp(r->runeskill, 0, 11));
        l.look = "block4";
        l.frame = "bg7";
        l.icon = fuwenarr[skill];
        // The cost grows with the level, starting from the table's value: a level 0 rune costs it
        // once, a level 3 rune four times.
        l.mpcost = fuwencostarr[skill] * (num(r->runelevel) + 1);
    } else if (auto s = std::get_if<StoneOffer>(&offer)) {
        const auto g = static_cast<std::size_t>(gradeindex(s->stonegrade));
        l.frame = stonebgarr[g];
        l.icon = stonearr[g];
    } else if (auto e = std::get_if<EquipItem>(&offer)) {
        l.frame = e->equipheader.qualityframe;
        l.icon = e->equipheader.equipimage + "a";
    }
    return l;
}

// ---- Buying and selling ----

Purchase buy(GameRecord& allinfo, ShopStocks& stocks, int shop, int offer, int num) {
    // Gold, room and stack size are tested in that order, and a refusal leaves both the record and
    // the stock unchanged. Payment comes after the item is in the bag.
    Purchase p;
    if (offer < 0 || static_cast<std::size_t>(offer) >= stocks.nowshoparr.size() || num < 1) return p;
    const ShopOffer& o = stocks.nowshoparr[static_cast<std::size_t>(offer)];
    if (std::holds_alternative<SoldOut>(o)) return p;

    // Runes and equipment do not stack: one is placed, whatever was asked.
    const bool stacks = std::holds_alternative<ThingOffer>(o) || std::holds_alternative<StoneOffer>(o);
    const int units = stacks ? num : 1;
    const std::int64_t total = units * shopprice(o);
    // The parameter num hides the helper of the same name, hence the qualified call.
    if (total > ::kvr::num(allinfo.globalinfo.goldnum)) {
        p.result = Purchase::Result::NoGold;
        return p;
    }

    // Stone grades run from 0 to 3 and thing kinds start at 11, so one number can name either
    // stack. It stays -1 for runes and equipment, which have no stack to join.
    int find = -1;
    if (auto t = std::get_if<ThingOffer>(&o)) find = t->thingkind;
    if (auto s = std::get_if<StoneOffer>(&o)) find = s->stonegrade;
    const int slot = getbagnum(allinfo, find);
    if (slot < 0) {
        p.result = Purchase::Result::NoRoom;
        return p;
    }
    auto& bag = allinfo.bagslots;
    // getbagnum may name a slot past the current end of the vector, where no cell exists yet. The
    // vector is grown further down, once the purchase can no longer be refused.
    BagSlot* cell = slot < static_cast<int>(bag.size()) ? &bag[static_cast<std::size_t>(slot)] : nullptr;
    if (stacks && cell && *cell) {
        ScrambledNumber* count = nullptr;
        if (auto st = std::get_if<StoneItem>(&**cell)) count = &st->stonecount;
        if (auto th = std::get_if<ConsumableItem>(&**cell)) count = &th->thingcount;
        if (!count) return p; // getbagnum names only a matching stack or an empty slot
        // A stack being added to ends at 99: 95 and 4 more are accepted, 95 and 5 more are refused
        // as a whole, without placing a part.
        if (::kvr::num(*count) + units >= 100) {
            p.result = Purchase::Result::StackFull;
            return p;
        }
        *count = SysFigure::ChangeNum(*count, units);
    } else {
        if (!cell) {
            bag.resize(static_cast<std::size_t>(slot) + 1);
            // Taken again after the resize, which may have moved the slots. The offer o is
            // unaffected, as it lives in the shop's stock.
            cell = &bag[static_cast<std::size_t>(slot)];
        }
        if (auto t = std::get_if<ThingOffer>(&o))
            *cell = BagItem(ConsumableItem{t->thingkind, SysFigure::NumEncrypt(units)});
        else if (auto s = std::get_if<StoneOffer>(&o))
            *cell = BagItem(StoneItem{s->stonegrade, SysFigure::NumEncrypt(units)});
        else if (auto r = std::get_if<RuneItem>(&o)) *cell = BagItem(clone(*r));
        else *cell = BagItem(clone(std::get<EquipItem>(o)));
    }

    allinfo.globalinfo.goldnum = SysFigure::ChangeNum(allinfo.globalinfo.goldnum, -total);
    // Just the equipment shop runs out; the other shop's offers can be bought again. o refers into
    // nowshoparr, which is overwritten here, so the bought item must not be read through it after
    // this point.
    if (shop == kEquipShop && static_cast<std::size_t>(offer) < stocks.nowequipshoparr.size()) {
        stocks.nowequipshoparr[static_cast<std::size_t>(offer)] = SoldOut{};
        stocks.nowshoparr = stocks.nowequipshoparr;
        p.soldout = true;
    }
    p.result = Purchase::Result::Bought;
    p.slot = slot;
    p.placed = units;
    p.total = total;
    return p;
}

Sale sell(GameRecord& allinfo, int slot) {
    Sale s;
    BagSlot* cell = bagslot(allinfo, slot);
    if (!cell || !*cell) return s;
    s.sold = true;
    // The price is for one unit and must be taken before the slot may be reset below.
    s.price = saleprice(**cell);
    ScrambledNumber* count = nullptr;
    if (auto st = std::get_if<StoneItem>(&**cell)) count = &st->stonecount;
    if (auto th = std::get_if<ConsumableItem>(&**cell)) count = &th->thingcount;
    // A stack of two or more loses one unit. A last unit, a rune or equipment empties the slot,
    // which stays in the bag so that the other slot numbers do not move.
    if (count && num(*count) > 1) {
        *count = SysFigure::ChangeNum(*count, -1);
        s.left = num(*count);
    } else {
        cell->reset();
        s.emptied = true;
    }
    return s;
}

std::int64_t creditgold(GameRecord& allinfo, std::int64_t price) {
    allinfo.globalinfo.goldnum = SysFigure::ChangeNum(allinfo.globalinfo.goldnum, std::max<std::int64_t>(price, 1));
    return num(allinfo.globalinfo.goldnum);
}

// ---- Forge ----

const std::array<int, 4>& forgeneed(int tier) { return comarr[static_cast<std::size_t>(std::clamp(tier, 0, 3))]; }

// Puts one drawn stat into the item's row for the tier, paying with stones. The bonus group and
// the whole stone need are checked first, so an early return takes nothing from the bag.
Forging compose(GameRecord& allinfo, plat::Random& random, int slot, int tier) {
    Forging f;
    BagSlot* cell = bagslot(allinfo, slot);
    if (!cell || !*cell || !std::holds_alternative<EquipItem>(**cell) || tier < 0 || tier > 3) return f;
    // Rings draw from the necklaces' group.
    const int type = std::get<EquipItem>(**cell).equipheader.equiptype;
    const auto& group = bonustable()[static_cast<std::size_t>(std::clamp(type == 8 ? 7 : type, 0, 7))];
    if (group.empty()) return f;

    // Every grade's need must be met by one stack before anything is taken.
    const auto& need = forgeneed(tier);
    // Holds, for each grade, the slot of the stack that will pay, with -1 where none is needed.
    // Keeping the slots lets the payment wait until all grades are known to be covered.
    std::array<int, 4> from{-1, -1, -1, -1};
    for (int g = 0; g < 4; ++g) {
        if (need[static_cast<std::size_t>(g)] <= 0) continue;
        for (std::size_t s = 0; s < allinfo.bagslots.size(); ++s) {
            const auto& b = allinfo.bagslots[s];
            auto st = b ? std::get_if<StoneItem>(&*b) : nullptr;
            // Stacks are not added together: a need of 5 is not met by two stacks of 3. The first
            // stack that is large enough pays.
            if (st && st->stonegrade == g && num(st->stonecount) >= need[static_cast<std::size_t>(g)]) {
                from[static_cast<std::size_t>(g)] = static_cast<int>(s);
                break;
            }
        }
        if (from[static_cast<std::size_t>(g)] < 0) {
            f.result = Forging::Result::ShortOfStones;
            return f;
        }
    }
    for (int g = 0; g < 4; ++g) {
        const int s = from[static_cast<std::size_t>(g)];
        if (s < 0) continue;
        auto& b = allinfo.bagslots[static_cast<std::size_t>(s)];
        auto& st = std::get<StoneItem>(*b);
        st.stonecount = SysFigure::ChangeNum(st.stonecount, -need[static_cast<std::size_t>(g)]);
        if (num(st.stonecount) <= 0) {
            b.reset();
            f.emptied.push_back(s);
        }
    }

    // cell still points at the equipment, because paying resets stone slots in place and does not
    // resize the bag.
    EquipItem& item = std::get<EquipItem>(**cell);
    EquipHeader& h = item.equipheader;
    const ForgeTier& t = kForgeTiers[static_cast<std::size_t>(tier)];
    const auto textAt = static_cast<std::size_t>(4 + tier);
    // A reference into the item's texts, so it must be read for the last time before settext
    // below, which may grow the list or replace this very text.
    const std::optional<std::string>& old = textat(h, textAt);
    // Clamps the stat just as the row index below does, so the name shown and the entry written
    // belong to the same stat.
    auto nameof = [&](const BonusPair& pair) {
        return std::string((*t.names)[static_cast<std::size_t>(std::clamp(pair.stat, 0, StatVector::size - 1))]);
    };
    // The redraw must end: with no other stat in the group, the first draw
    // stands.
    const bool canDiffer =
        old && std::any_of(group.begin(), group.end(), [&](const BonusPair& p) { return nameof(p) != *old; });
    BonusPair pair = group[static_cast<std::size_t>(drawindex(random, group))];
    while (canDiffer && nameof(pair) == *old) pair = group[static_cast<std::size_t>(drawindex(random, group))];

    const int stat = std::clamp(pair.stat, 0, StatVector::size - 1);
    // Multiplies before dividing, in 64 bits, to lose as little as possible. Base 4 at level 20
    // gives 4 * 20 * 3 / 10 = 24, or 12 for the two halved stats; tier 2 then doubles it. Base 2
    // at level 1 gives 0, which is raised to 1 below.
    std::int64_t v = static_cast<std::int64_t>(pair.base) * h.equiplevel * 3 / 10;
    if (stat == stat::mpsteal || stat == stat::mpregen) v /= 2;
    v = std::max<std::int64_t>(v, 1);

    StatVector& row = item.row(1 + tier);
    // The row is cleared first, so forging a tier again replaces its old stat instead of adding to
    // it. Row 0 and the rows of other tiers are left alone.
    for (int i = 0; i < StatVector::size; ++i) row[i] = SysFigure::NumEncrypt(0);
    row[stat] = SysFigure::NumEncrypt(affixentry(tier, v));
    settext(h, textAt, nameof(pair));

    // Tier 0 raises a "bg2" item, as 2 is less than 3, but not a "bg5" one. Forging the same tier
    // again thus adds no value a second time. Tier 3 at level 20 adds 64 * 20 / 5 = 256.
    if (framenumber(h.qualityframe) < tier + 3) {
        settext(h, 1, t.quality);
        h.qualityframe = t.frame;
        h.equipvalue = SysFigure::ChangeNum(h.equipvalue, static_cast<std::int64_t>(t.valueper5) * h.equiplevel / 5);
        f.raised = true;
    }
    f.result = Forging::Result::Forged;
    f.stat = stat;
    f.entry = affixentry(tier, v);
    return f;
}

// ---- Rune upgrade ----

std::int64_t fuwenupcost(const RuneItem& rune) { return 40 + 100 * num(rune.runelevel); }

RuneUpgrade fuwenup(GameRecord& allinfo, int slot) {
    RuneUpgrade u;
    BagSlot* cell = bagslot(allinfo, slot);
    auto rune = cell && *cell ? std::get_if<RuneItem>(&**cell) : nullptr;
    if (!rune) return u;
    // Worked out from the level before the upgrade: 40 at level 0, 340 at level 3. It is filled in
    // before the test, so a refusal also tells the caller the cost.
    u.cost = fuwenupcost(*rune);
    if (u.cost > num(allinfo.globalinfo.hornum)) {
        u.result = RuneUpgrade::Result::NoHor;
        return u;
    }
    allinfo.globalinfo.hornum = SysFigure::ChangeNum(allinfo.globalinfo.hornum, -u.cost);
    u.level = static_cast<int>(num(rune->runelevel)) + 1;
    rune->runelevel = SysFigure::NumEncrypt(u.level);
    // The value is set from the new level, not added to the old value: reaching level 4 makes it
    // 10 + 40 = 50.
    rune->runevalue = SysFigure::NumEncrypt(10 + 10 * static_cast<std::int64_t>(u.level));
    u.result = RuneUpgrade::Result::Upgraded;
    return u;
}

} // namespace kvr
