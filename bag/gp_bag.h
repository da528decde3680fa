#pragma once
// The bag screen: its presenter GPBagSet (draws the mode panels, the bag page,
// the hero panel and the item detail panel), the item operations
// GPBagUseThing, the action buttons GPBagEquip and the controller GPBag
// (opening, closing, pages, sorting, selection, drag and drop).
#include <array>
#include <string>
#include <vector>

#include "platform/display.h"
#include "registry/registry.h"
#include "state/consumables.h"
#include "state/records.h"
#include "state/shop_ops.h"

class GPBagSet {
public:
    void setbag(SpArr& sparr, Sysinfo& info, Img& img, const std::string& sp2);
    void setbagthing(SpArr& sparr, Sysinfo& info, Img& img);
    void setbagpage(SpArr& sparr, Sysinfo& info, Img& img);
    void setbaghero(SpArr& sparr, Sysinfo& info, Img& img);
    // Moves the highlight from the old selection m to n and fills the detail panel.
    void choosething(SpArr& sparr, Sysinfo& info, Img& img, int n, int m = -99);
    // Rolls the shown shop when `roll` or when its stock is empty, then draws the seven offers (bag_shop.cpp).
    void setshop(SpArr& sparr, Sysinfo& info, Img& img, bool roll = true);
    // The forge panel (its tier, then its target) and the rune-upgrade panel (bag_forge.cpp).
    void setcompose(SpArr& sparr, Sysinfo& info, Img& img);
    void setcomleftright(SpArr& sparr, Sysinfo& info, Img& img);
    void setfuwenup(SpArr& sparr, Sysinfo& info, Img& img);

    // HeroRecord elements of the seven equipment cells.
    std::array<int, 7> equipt{1, 2, 3, 4, 5, 7, 8};
    // Both shops' stock for the life of the world, and the offers shown.
    kvr::ShopStocks shops;
};

class GPBagUseThing {
public:
    // What a consumable shows and checks on the play screen (the play screen's
    // hooks, connected by the world).
    kvr::PlayHooks hooks;
    // Every change that the bag screen makes to the bag and the worn items.
    void UseThing(SpArr& sparr, Sysinfo& info, Img& img, int n, int heronum, int type, int m = -1);
};

class GPBagEquip {
public:
    // The hero panel's main button.
    void Equip(SpArr& sparr, Sysinfo& info, Img& img, int choosenum, int heronum, int pagenum);
    // Forge tier `stonenum` on the selected bag equipment; raise the selected bag rune a level (bag_forge.cpp).
    void compose(SpArr& sparr, Sysinfo& info, Img& img);
    void fuwenup(SpArr& sparr, Sysinfo& info, Img& img);
    // The shop panel's main button (num 1) and buy-ten button (num 10): buys
    // the selected offer, or sells one unit of the selected bag cell.
    void Equip2(SpArr& sparr, Sysinfo& info, Img& img, int choosenum, int pagenum, int num = 1);
    void buy(Sysinfo& info, SpArr& sparr, Img& img, int num);
    void sell(Sysinfo& info, SpArr& sparr, Img& img, int pagenum);
};

class GPBag {
public:
    GPBagUseThing Use;
    GPBagEquip gpequip;
    int shop = 0;
    int choosenum = -99;
    int heronum = 0;
    int pagenum = 1;
    int stonenum = 0;
    bool wait = false;
    int coins = 0; // sales' coins in flight

    void ShowGPBag(SpArr& sparr, Sysinfo& info, Img& img, const std::string& sp2 = "bagherostage", int type = 0,
                   const std::string& sp = "Bagstage");
    // The mode panel shown.
    const std::string& mode() const { return mode_; }
    bool busy() const { return wait || coins > 0; }
    int pages(const Sysinfo& info) const;

    void leftright(SpArr& sparr, Sysinfo& info, Img& img, int step);
    void bagsort(SpArr& sparr, Sysinfo& info, Img& img);
    void bagclose(SpArr& sparr, Sysinfo& info, Img& img);
    void bagequip(SpArr& sparr, Sysinfo& info, Img& img);
    void bagclear(SpArr& sparr, Sysinfo& info, Img& img);
    // Re-rolls the shown shop.
    void shopreset(SpArr& sparr, Sysinfo& info, Img& img);
    // After a confirmed discard: a bag cell (`cell`) or a worn item went.
    void discarded(SpArr& sparr, Sysinfo& info, Img& img, bool cell);
    // The forge's tier arrows: the tier shown moves by `step`.
    void comleftright(SpArr& sparr, Sysinfo& info, Img& img, int step);

private:
    void attach(SpArr& sparr, Sysinfo& info, Img& img);
    void detachAll(SpArr& sparr, Img& img);
    void bagstageontouch(SpArr& sparr, Sysinfo& info, Img& img, plat::TouchEvent& ev);
    void began(SpArr& sparr, Sysinfo& info, Img& img, plat::Point p);
    void moved(SpArr& sparr, Sysinfo& info, Img& img, plat::Point p);
    void bagheroend(SpArr& sparr, Sysinfo& info, Img& img, plat::Point p);
    bool inDragArea(SpArr& sparr, Sysinfo& info, Img& img, plat::Point p) const;
    // The source icon of the selection (bag cell or equipment cell).
    std::string sourceIcon() const;
    void select(SpArr& sparr, Sysinfo& info, Img& img, int n);
    // A bag cell's selection goes (page flip, sort), with the forge or rune panel's target.
    void deselectCell(SpArr& sparr, Sysinfo& info, Img& img);
    // The forge or rune-upgrade panel, whichever shows.
    void redrawWorkshop(SpArr& sparr, Sysinfo& info, Img& img);

    std::string mode_ = "bagherostage";
    std::string layer_ = "Bagstage";
    plat::ListenerId touch_ = 0;
    bool touching_ = false;
    bool nochange_ = true;
    plat::Point start_{};
};

namespace kvr::bag {
// Bag slot of cell c on page p.
inline int slotOf(int cell, int page) { return cell + 25 * (page - 1); }
// A slot of the bag; an entry past the end reads as empty.
const BagSlot& slotAt(const GameRecord& r, int slot);
// Writes a slot, growing the list as needed.
BagSlot& slotRef(GameRecord& r, int slot);
// Asks the yes/no dialog (kind 2) to discard the selection.
void confirmDiscard(SpArr& sparr, Sysinfo& info, Img& img);
} // namespace kvr::bag
