#pragma once
// The town services on the game in memory: the two shops' stock, buying and
// selling, the forge and the rune upgrade. The bag screen's panels call these
// and show the outcome themselves (toasts, sounds, flights, redraws, saving).
// Bag slots are absolute (0 upward).
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/random.h"
#include "state/records.h"

namespace kvr {

// ---- Offers and stock ----

struct SoldOut {
    bool operator==(const SoldOut&) const = default;
};
struct ThingOffer {
    int thingkind = 11;
    bool operator==(const ThingOffer&) const = default;
};
struct StoneOffer {
    int stonegrade = 0;
    bool operator==(const StoneOffer&) const = default;
};
using ShopOffer = std::variant<SoldOut, ThingOffer, RuneItem, StoneOffer, EquipItem>;

inline constexpr int kThingShop = 0;
inline constexpr int kEquipShop = 1;
inline constexpr int kOffersPerShop = 7;

// Seven fresh offers for `progress` (the highest unlocked stage).
std::vector<ShopOffer> rollthingshop(plat::Random& random, int progress);
std::vector<ShopOffer> rollequipshop(plat::Random& random, int progress);

// Both shops' stock for the life of the world (never saved).
struct ShopStocks {
    std::vector<ShopOffer> nowthingshoparr; // empty until first rolled
    std::vector<ShopOffer> nowequipshoparr;
    std::vector<ShopOffer> nowshoparr; // copy of the shop shown

    // Rolls the shop when `clear` or when its stock is empty, then copies it
    // into nowshoparr. The opening passes clear false, the re-roll button true
    // (the re-roll is free).
    const std::vector<ShopOffer>& setshop(plat::Random& random, int shop, int progress, bool clear);
};

// ---- Prices ----

// What one unit of an offer costs (0 for a sold-out one).
std::int64_t shopprice(const ShopOffer& offer);
// What one unit of a bag item sells for; at least 1.
std::int64_t saleprice(const BagItem& item);

// How an offer cell looks: look, frame and icon pictures, the price, and the
// rune's MP cost (-1 for no MP label). A sold-out cell shows only its look.
struct OfferLook {
    std::string look, frame, icon;
    std::int64_t price = 0;
    std::int64_t mpcost = -1;
    bool shown = false; // frame, icon and price label shown
};
OfferLook offerlook(const ShopOffer& offer);

// ---- Buying and selling ----

struct Purchase {
    enum class Result {
        Bought,
        NoGold,    // toast "rtext016"
        NoRoom,    // toast "rtext004"
        StackFull, // toast "rtext017"
        NoOffer,   // nothing buyable at that index; nothing to show
    };
    Result result = Result::NoOffer;
    int slot = -1;          // the bag slot that received the item
    int placed = 0;         // units placed
    std::int64_t total = 0; // gold debited
    bool soldout = false;   // an equipment offer went: redraw without a roll, clear
                            // the selection
};
// Buys `num` (1 or 10) of offer `offer` of nowshoparr in shop `shop` and does
// the bookkeeping: the debit, and an equipment offer marked sold out. A rune
// or equipment places one item and charges one price whatever `num` is.
// Checks run gold, room, stack; a refusal changes nothing.
[[nodiscard]] Purchase buy(GameRecord& allinfo, ShopStocks& stocks, int shop, int offer, int num);

struct Sale {
    bool sold = false;
    std::int64_t price = 0; // to credit when the coin arrives (creditgold)
    bool emptied = false;   // the slot emptied: clear the selection
    std::int64_t left = 0;  // units left in a stack
};
// Sells one unit of bag slot `slot`: equipment and runes go whole, a stack
// loses one. The gold is not credited here.
[[nodiscard]] Sale sell(GameRecord& allinfo, int slot);
// Adds a sale's price to the gold; returns the new gold.
std::int64_t creditgold(GameRecord& allinfo, std::int64_t price);

// ---- Forge ----

// Stones of grade 0..3 a forge tier (0 green .. 3 yellow) needs.
const std::array<int, 4>& forgeneed(int tier);

struct Forging {
    enum class Result {
        Forged,
        NoTarget,      // the slot holds no equipment (the yes button should be off)
        ShortOfStones, // toast "rtext007" on "composestage"
    };
    Result result = Result::NoTarget;
    int stat = -1;            // the new affix's stat
    std::int64_t entry = 0;   // its value in the tier's row
    bool raised = false;      // the quality rose to the tier
    std::vector<int> emptied; // stone slots that emptied
};
// Forges tier `tier` on the equipment of bag slot `slot`: takes the stones,
// draws an affix of the item's group that differs from the tier's old one,
// and raises the quality to the tier when it is lower. The caller saves.
[[nodiscard]] Forging compose(GameRecord& allinfo, plat::Random& random, int slot, int tier);

// ---- Rune upgrade ----

std::int64_t fuwenupcost(const RuneItem& rune);

struct RuneUpgrade {
    enum class Result {
        Upgraded,
        NoRune, // the slot holds no rune (the yes button should be off)
        NoHor,  // toast "rtext018"
    };
    Result result = Result::NoRune;
    std::int64_t cost = 0;
    int level = 0; // the new level
};
// Raises the rune of bag slot `slot` one level for fuwenupcost hor. The
// caller saves.
[[nodiscard]] RuneUpgrade fuwenup(GameRecord& allinfo, int slot);

} // namespace kvr
