#pragma once
// The two town shops on the bag screen's shop panel: the offers shown, and
// what the detail panel needs of them.
#include <optional>

#include "bag/gp_bag.h"

namespace kvr::bag {

// Offer i of the shop shown; sold out past the end of the list.
const ShopOffer& offerAt(const GPBagSet& set, int i);
// An offer as the bag item one unit of it becomes; nothing for a sold-out one.
std::optional<BagItem> offerItem(const ShopOffer& offer);

} // namespace kvr::bag
