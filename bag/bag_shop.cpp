/*
 * Draws the stock of the shop shown and carries out purchases and sales for the bag screen. The
 * sign of GPBag::choosenum decides the direction: a negative value is an offer to buy, zero or
 * more is a bag cell to sell from, and -99 is no selection. A purchase is checked by kvr::buy and
 * then handed to UseThing. A sale changes the bag at once but credits its gold when the coin
 * lands, and GPBag::coins keeps the screen busy until then.
 */
#include "bag/bag_shop.h"

#include "registry/controls.h"
#include "screens/combat_fx.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::bag {

// The sold-out offer is static so that a reference to it can be returned. Any other result points
// into the stock list and holds only until that list changes.
const ShopOffer& offerAt(const GPBagSet& set, int i) {
    static const ShopOffer soldout = SoldOut{};
    const auto& offers = set.shops.nowshoparr;
    return i >= 0 && static_cast<std::size_t>(i) < offers.size() ? offers[static_cast<std::size_t>(i)] : soldout;
}

// Consumables and stones become a new stack with a scrambled count of 1, while runes and equipment
// are copied whole with their own values.
std::optional<BagItem> offerItem(const ShopOffer& offer) {
    if (auto t = std::get_if<ThingOffer>(&offer))
        return BagItem(ConsumableItem{t->thingkind, SysFigure::NumEncrypt(1)});
    if (auto st = std::get_if<StoneOffer>(&offer)) return BagItem(StoneItem{st->stonegrade, SysFigure::NumEncrypt(1)});
    if (auto r = std::get_if<RuneItem>(&offer)) return BagItem(*r);
    if (auto e = std::get_if<EquipItem>(&offer)) return BagItem(*e);
    return std::nullopt;
}

} // namespace kvr::bag

namespace {

using kvr::setPicture;

std::string s(int n) { return std::to_string(n); }

void setShown(Img& img, const std::string& name, bool on) {
    if (plat::DisplayObject* o = img[name]) o->visible = on;
}

// Makes the control visible before drawing, since setshop hides the number controls first.
void label(Img& img, Sysinfo& info, const std::string& name, long value, const std::string& glyphs) {
    setShown(img, name, true);
    SysFigure::point(value, img, info, name, {}, 2, glyphs);
}

void hidePanel(SpArr& sparr) {
    if (plat::Container* p = sparr["baginfostage"]) p->visible = false;
}

// Where a picture whose top-left corner sits `dx`, `dy` units from a control's
// corner has its centre, in the pixels of layer `on`.
plat::Point centreBy(SpArr& sparr, Img& img, Sysinfo& info, const std::string& control, double dx, double dy,
                     const std::string& picture, const std::string& on) {
    const plat::Point corner = kvr::fight::objectOn(sparr, img, control, on);
    double w = 0, h = 0;
    // If the picture can't be found, width and height stay 0 and the result is the top-left corner
    // instead of the centre.
    if (plat::PicturePtr pic = kvr::atlasPicture(info, picture)) {
        // The scale is set before measuring, so the width and height are in pixels like the
        // corner.
        pic->setScale(info.t);
        w = pic->width();
        h = pic->height();
    }
    // With t = 2, a corner at 100, dx = 15 and a scaled width of 40, x is 100 + 30 + 20 = 150.
    return {corner.x + dx * info.t + w / 2, corner.y + dy * info.t + h / 2};
}

} // namespace

void GPBagSet::setshop(SpArr&, Sysinfo& info, Img& img, bool roll) {
    if (!info.gpBag || !info.sysBuildData) return;
    const long progress = SysFigure::ArrToNum(info.sysBuildData->allinfo.globalinfo.progress);
    // Without a random source the stock stays as it is, but the offers are still drawn.
    if (info.random) shops.setshop(*info.random, info.gpBag->shop, static_cast<int>(progress), roll);
    for (int o = 0; o < kvr::kOffersPerShop; ++o) {
        const kvr::OfferLook look = kvr::offerlook(kvr::bag::offerAt(*this, o));
        setPicture(img, info, "shopthingbg" + s(o), look.look);
        // The number is hidden for every offer first, so one left from the previous stock can't
        // show beside an offer that has none.
        setShown(img, "shopthingnum" + s(o), false);
        setShown(img, "shopthingrate" + s(o), look.shown);
        setShown(img, "shopthing" + s(o), look.shown);
        setShown(img, "shopthingprice" + s(o), look.shown);
        // A sold-out offer keeps just its background; its other controls were hidden above.
        if (!look.shown) continue;
        setPicture(img, info, "shopthingrate" + s(o), look.frame);
        setPicture(img, info, "shopthing" + s(o), look.icon);
        label(img, info, "shopthingprice" + s(o), static_cast<long>(look.price), "");
        // A negative mpcost means the offer has no such number, while 0 is a real value and is
        // shown.
        if (look.mpcost >= 0) label(img, info, "shopthingnum" + s(o), static_cast<long>(look.mpcost), "c");
    }
}

void GPBag::shopreset(SpArr& sparr, Sysinfo& info, Img& img) {
    // A new roll waits for a running action and for an open yes/no dialog, which may concern the
    // current selection.
    if (busy() || kvr::ui::showing(sparr, "confirmstage") || !info.gpBagSet) return;
    if (info.playSound) info.playSound("res/sound/click.mp3");
    // An offer's selection goes with the stock; a bag cell's stays.
    if (choosenum < 0) {
        choosenum = -99;
        hidePanel(sparr);
    }
    info.gpBagSet->setshop(sparr, info, img, true);
}

void GPBagEquip::Equip2(SpArr& sparr, Sysinfo& info, Img& img, int choosenum, int pagenum, int num) {
    // The test for -99 has to come before the sign test, or no selection would count as an offer,
    // number 98.
    if (choosenum == -99 || !info.gpBag || !info.gpBagSet || !info.sysBuildData) return;
    // The choosenum passed in just picks the direction; buy and sell read the cell or offer from
    // the bag itself. The count goes to buy alone.
    if (choosenum < 0) buy(info, sparr, img, num);
    else sell(info, sparr, img, pagenum);
}

void GPBagEquip::buy(Sysinfo& info, SpArr& sparr, Img& img, int num) {
    GPBag& bag = *info.gpBag;
    // Offers are stored as -1, -2 and so on, so that they can't be confused with bag cells: -1 is
    // offer 0 and -3 is offer 2.
    const int offer = -bag.choosenum - 1;
    const kvr::Purchase p = kvr::buy(info.sysBuildData->allinfo, info.gpBagSet->shops, bag.shop, offer, num);
    const char* refusal = nullptr;
    switch (p.result) {
    case kvr::Purchase::Result::Bought:
        // For kind 15 the arguments have other meanings than in a drag: the offer stands in the
        // place of the cell, the total in the place of the hero and the slot in the place of the
        // target.
        bag.Use.UseThing(sparr, info, img, offer, static_cast<int>(p.total), 15, p.slot);
        return;
    case kvr::Purchase::Result::NoGold: refusal = "rtext016"; break;
    case kvr::Purchase::Result::NoRoom: refusal = "rtext004"; break;
    case kvr::Purchase::Result::StackFull: refusal = "rtext017"; break;
    case kvr::Purchase::Result::NoOffer: return;
    }
    // Reached by the three refusals that have a message; a missing offer has already returned
    // silently.
    if (info.sysEffect) info.sysEffect->toast(sparr, info, img, refusal, "Bagstage");
}

void GPBagEquip::sell(Sysinfo& info, SpArr& sparr, Img& img, int pagenum) {
    GPBag& bag = *info.gpBag;
    const int cell = bag.choosenum;
    // A negative selection is an offer or nothing, and neither has a bag slot to sell from.
    if (cell < 0) return;
    GameRecord& r = info.sysBuildData->allinfo;
    const kvr::Sale sale = kvr::sell(r, kvr::bag::slotOf(cell, pagenum));
    if (!sale.sold) return;
    // When the last unit goes, the selection would point at an empty cell, so it is cleared before
    // the page is redrawn.
    if (sale.emptied) {
        bag.choosenum = -99;
        hidePanel(sparr);
    }
    if (info.playSound) info.playSound("res/sound/get.mp3");
    if (info.sysBuild) info.sysBuild->sysb.setfast(sparr, img, info);
    info.gpBagSet->setbagthing(sparr, info, img);
    // The cell is still selected when units remain, so its background is set again after the
    // redraw of the page.
    if (!sale.emptied) setPicture(img, info, "bagthingbg" + s(cell), "block17");

    // The coin flies to the gold counter; the gold is credited when it lands.
    ++bag.coins;
    // The coin was counted before its flight starts, so busy() holds back closing, paging and
    // sorting until it lands. It is a count and not a flag because sales don't wait for busy(),
    // and several coins can fly at once.
    kvr::fight::Flight coin;
    coin.picture = "image044";
    coin.on = "stage";
    coin.from = centreBy(sparr, img, info, "bagthing" + s(cell), 15, 16, coin.picture, coin.on);
    coin.to = centreBy(sparr, img, info, "shopgold", -17, -5, coin.picture, coin.on);
    coin.seconds = 0.5;
    coin.easing = "easeInBack";
    Sysinfo* sys = &info;
    GPBag* b = &bag;
    // The price is copied by value because the sale record is gone by the time the coin lands.
    const std::int64_t price = sale.price;
    coin.landed = [sys, b, price] {
        const std::int64_t gold = kvr::creditgold(sys->sysBuildData->allinfo, price);
        // A price above 30 rolls just its last 30 units: if the gold comes to 1200, the counter is
        // put at 1170.
        if (price > 30 && sys->counters) sys->counters->nowgold = static_cast<long>(gold - 30);
        --b->coins;
    };
    kvr::fight::fly(sparr, img, info, std::move(coin));
}
