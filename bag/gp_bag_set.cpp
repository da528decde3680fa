/*
 * Draws the bag screen from the game record. setbag runs the whole redraw: resource bar, the panel
 * for the current stage, the 25 cells of the shown page, the page arrows, then the selection.
 * Other code can call the parts alone after a change. lookOf turns an item into cell pictures and
 * itemRows into the lines of the detail panel. A selection is one int: zero and up is a bag cell
 * on the current page, negatives are a worn or offered thing at index -n - 1, and -99 is nothing.
 */
#include "bag/gp_bag.h"

#include "bag/bag_shop.h"

#include <string>

#include "registry/controls.h"
#include "screens/sys_build.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "state/text_number.h"
#include "town/town_ui.h"

namespace kvr::bag {

// The list may be shorter than the bag's capacity, so a slot outside it reads as a shared empty
// one. The result refers into the record; copy it before an operation that may change that slot.
const BagSlot& slotAt(const GameRecord& r, int slot) {
    static const BagSlot none;
    if (slot < 0 || static_cast<std::size_t>(slot) >= r.bagslots.size()) return none;
    return r.bagslots[static_cast<std::size_t>(slot)];
}

// Grows the list so the slot exists before it is written: slot 30 in a list of 10 makes 31
// entries. Growth can move the entries, so references taken earlier must not be used afterwards.
// The slot must not be negative.
BagSlot& slotRef(GameRecord& r, int slot) {
    if (static_cast<std::size_t>(slot) >= r.bagslots.size()) r.bagslots.resize(static_cast<std::size_t>(slot) + 1);
    return r.bagslots[static_cast<std::size_t>(slot)];
}

} // namespace kvr::bag

namespace {

using kvr::setPicture;
using kvr::ui::setEnabled;

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }
std::string s(int n) { return std::to_string(n); }
std::string str(std::string_view v) { return std::string(v); }

void setShown(Img& img, const std::string& name, bool on) {
    if (plat::DisplayObject* o = img[name]) o->visible = on;
}

void label(Img& img, Sysinfo& info, const std::string& name, const LabelValue& v, const std::string& glyphs = "c") {
    setShown(img, name, true);
    SysFigure::point(v, img, info, name, {}, 2, glyphs);
}

// Stored levels start at zero, so a base cost of 50 gives 50 at level 0 and 150 at level 2.
long runeCost(const RuneItem& r) {
    return static_cast<long>(kvr::fuwencostarr[static_cast<std::size_t>(r.runeskill)]) * (num(r.runelevel) + 1);
}

// Icon, frame and look of a bag item (or a worn one).
struct CellLook {
    std::string look, frame, icon;
    // For a rune this is its cost, not a quantity; equipment leaves it empty and shows no number.
    std::optional<long> count;
};

CellLook lookOf(const BagItem& item) {
    if (auto e = std::get_if<EquipItem>(&item))
        return {"block5", e->equipheader.qualityframe, e->equipheader.equipimage + "a", {}};
    if (auto r = std::get_if<RuneItem>(&item))
        return {"block4", "bg7", str(kvr::fuwenarr[static_cast<std::size_t>(r->runeskill)]), runeCost(*r)};
    if (auto st = std::get_if<StoneItem>(&item)) {
        const auto g = static_cast<std::size_t>(st->stonegrade);
        return {"block15", str(kvr::stonebgarr[g]), str(kvr::stonearr[g]), num(st->stonecount)};
    }
    // What is left must be a consumable, as std::get throws otherwise. Kinds start at 11, so kind
    // 13 reads entry 2 of thingarr.
    const auto& c = std::get<ConsumableItem>(item);
    return {"block15", "bg2", str(kvr::thingarr[static_cast<std::size_t>(c.thingkind - 11)]), num(c.thingcount)};
}

GPBag& bagOf(Sysinfo& info) { return *info.gpBag; }

// The plain look of a bag cell's slot.
std::string plainLook(const BagSlot& slot) {
    if (!slot || std::holds_alternative<EquipItem>(*slot)) return "block5";
    return std::holds_alternative<RuneItem>(*slot) ? "block4" : "block15";
}

} // namespace

void GPBagSet::setbag(SpArr& sparr, Sysinfo& info, Img& img, const std::string& sp2) {
    const globalinfo& g = info.sysBuildData->allinfo.globalinfo;
    // Other stage names fall through to fuwenup, here and in the dispatch below, so the two chains
    // must stay in step.
    const std::string prefix = sp2 == "bagherostage"   ? "bag"
                               : sp2 == "shopstage"    ? "shop"
                               : sp2 == "composestage" ? "compose"
                                                       : "fuwenup";
    kvr::town::writeResourceBar(img, info, prefix, g);
    if (sp2 == "bagherostage") setbaghero(sparr, info, img);
    else if (sp2 == "shopstage") setshop(sparr, info, img, false);
    else if (sp2 == "composestage") setcompose(sparr, info, img);
    else setfuwenup(sparr, info, img);
    setShown(img, "bagmovething", false);
    setbagthing(sparr, info, img);
    setbagpage(sparr, info, img);
    // The selection goes last because setbagthing repaints the cell backgrounds and would wipe the
    // highlight.
    choosething(sparr, info, img, bagOf(info).choosenum);
}

void GPBagSet::setbagthing(SpArr&, Sysinfo& info, Img& img) {
    const GameRecord& r = info.sysBuildData->allinfo;
    const long size = num(r.globalinfo.bagsize);
    const int page = bagOf(info).pagenum;
    for (int c = 0; c < 25; ++c) {
        const int slot = kvr::bag::slotOf(c, page);
        const BagSlot& item = kvr::bag::slotAt(r, slot);
        CellLook look{"block5", "bg7", "bg14", {}};
        // Capacity wins over content: a slot at or past bagsize gets block20 even if the list
        // holds an item there. With a bagsize of 30, cells 0 to 4 of page 2 are open and the rest
        // closed.
        if (slot >= size) look.look = "block20";
        else if (item) look = lookOf(*item);
        setShown(img, "bagthing" + s(c), true);
        setShown(img, "bagthingnum" + s(c), false);
        setPicture(img, info, "bagthingbg" + s(c), look.look);
        setPicture(img, info, "bagthingrate" + s(c), look.frame);
        setPicture(img, info, "bagthing" + s(c), look.icon);
        if (slot < size && look.count) label(img, info, "bagthingnum" + s(c), *look.count);
    }
}

void GPBagSet::setbagpage(SpArr&, Sysinfo& info, Img& img) {
    const GPBag& bag = bagOf(info);
    const int pages = bag.pages(info);
    SysFigure::point(bag.pagenum, img, info, "page", 2, 0, "");
    SysFigure::point(pages, img, info, "pagetot", 2, 0, "");
    setEnabled(img, "bagleft", bag.pagenum > 1);
    setEnabled(img, "bagright", bag.pagenum < pages);
}

void GPBagSet::setbaghero(SpArr& sparr, Sysinfo& info, Img& img) {
    SysBuildData& data = *info.sysBuildData;
    const int h = bagOf(info).heronum;
    kvr::town::drawOwnCards(sparr, info, img, "BagHero", h);
    const auto& view = data.playarr[static_cast<std::size_t>(h)];
    const auto& rec = data.allinfo.partyheroes[static_cast<std::size_t>(h)];
    // The stats need both the live view and the saved record. If either is absent, the stat and
    // equipment controls keep what they showed.
    if (!view || !rec) return;
    const globalinfo& g = data.allinfo.globalinfo;
    const partystate& ps = data.otherinfo.partystate;
    const auto& icons = info.sysBuild ? info.sysBuild->heroinfoarr : kvr::heroinfoarr;
    for (int k = 0; k < 16; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        // statseen may have fewer than 16 entries; a missing one counts as unseen and shows
        // image036 with a zero.
        const bool seen = ku < g.statseen.size() && g.statseen[ku];
        if (!seen) {
            setPicture(img, info, "heroinfobg" + s(k), "image036");
            label(img, info, "heroinfonum" + s(k), 0L, "");
            continue;
        }
        std::string id = str(icons[ku].id);
        // Stat 8 takes its icon from the worn weapon's type. No weapon, or a type outside 0 to 2,
        // keeps the plain icon.
        if (k == 8 && rec->weaponslot) {
            const int type = rec->weaponslot->equipheader.equiptype;
            if (type >= 0 && type < 3) id = str(icons[ku].byWeaponType[static_cast<std::size_t>(type)]);
        }
        setPicture(img, info, "heroinfobg" + s(k), "image" + id);
        const int stat = kvr::infoarr[ku];
        long value = num(view->herostats[stat]);
        // Party buffs are added for display alone: a stat 8 value of 40 with an atkbuff of 5 reads
        // 45, while herostats stays at 40.
        if (k == 8) value += num(ps.atkbuff);
        else if (k == 12) value += num(ps.defbuff);
        else if (k == 13) value += num(ps.resistbuff);
        else if (k == 10) value += num(ps.critbuff);
        label(img, info, "heroinfonum" + s(k), value, "");
    }
    for (int i = 0; i < 7; ++i) {
        // Cells 0 to 4 are equipment, 5 and 6 runes; equipt gives the key that equipAt and runeAt
        // take. An empty cell 2 shows bg10, an empty rune cell bg13.
        const int el = equipt[static_cast<std::size_t>(i)];
        CellLook look{"block5", "bg7", i < 5 ? "bg" + s(8 + i) : "bg13", {}};
        if (i < 5) {
            if (const auto* e = rec->equipAt(el); e && *e) look = lookOf(BagItem(**e));
        } else if (const auto* r = rec->runeAt(el); r && *r) {
            look = lookOf(BagItem(**r));
        }
        setPicture(img, info, "equipbg" + s(i), look.look);
        setPicture(img, info, "equiprate" + s(i), look.frame);
        setPicture(img, info, "equipthing" + s(i), look.icon);
        setShown(img, "equipthing" + s(i), true);
        if (i >= 5) {
            if (look.count) label(img, info, "equipthingnum" + s(i), *look.count);
            else setShown(img, "equipthingnum" + s(i), false);
        }
    }
}

namespace {

// The detail panel's rows: picture names, and from row 2 on a number with its icon and glyph set.
struct Row {
    std::string picture;
    std::optional<long> number;
    std::string icon;
    std::string glyphs = "c";
};

// Skips blank texts and slips the level in after the second one, so that it lands in row 2, the
// first row with a number control. Stat rows therefore start at 3. With fewer than two usable
// texts there is no level row.
std::vector<Row> equipRows(const EquipItem& e) {
    std::vector<Row> rows;
    const auto& texts = e.equipheader.textimages;
    for (const auto& text : texts) {
        if (!text || text->empty()) continue;
        rows.push_back({*text, {}, "", "c"});
        if (rows.size() == 2) rows.push_back({"rtext106", e.equipheader.equiplevel, "", "c"});
    }
    static const char* const icons[] = {"info109", "info110", "info111", "info112", "info113"};
    static const char* const glyphs[] = {"c", "g", "b", "i", "t"};
    bool firstWhite = true;
    for (std::size_t r = 3; r < rows.size(); ++r) {
        const std::string& p = rows[r].picture;
        const auto at = p.find("info0");
        if (at == std::string::npos) continue;
        // The last digit after info0, modulo 5, picks values, icon and glyph set together. A
        // number of 17 gives 7, then tier 2: info111 and glyph set b.
        const int tier = static_cast<int>(kvr::leadingNumber(std::string_view(p).substr(at + 5)) % 10 % 5);
        const StatVector& values = e.row(tier);
        std::optional<long> shown;
        // The last nonzero value wins, except on the first tier 0 row, which stops at the first.
        // With tier 0 values 5, 0, 7 that row shows 5 and later ones 7. All zeros leave the row
        // without a number.
        for (int k = 0; k < StatVector::size; ++k) {
            const long v = num(values[k]);
            if (v == 0) continue;
            shown = v;
            if (tier == 0 && firstWhite) break;
        }
        if (tier == 0) firstWhite = false;
        rows[r].number = shown;
        rows[r].icon = icons[tier];
        rows[r].glyphs = glyphs[tier];
    }
    return rows;
}

std::vector<Row> runeRows(const RuneItem& r) {
    const std::string x = str(kvr::fuwenarr[static_cast<std::size_t>(r.runeskill)]);
    const auto k = static_cast<std::size_t>(r.runeskill);
    const long level = num(r.runelevel);
    // The order is fixed: rows 0 and 1 cannot show a number, and the check below expects the "c"
    // picture at index 5. Row 4 grows linearly: a base of 10 and a step of 3 give 16 at stored
    // level 2, which row 2 shows as 3.
    std::vector<Row> rows = {{x + "n"},
                             {"item999"},
                             {"rtext107", level + 1},
                             {x + "a"},
                             {x + "b", kvr::funwenhitarr[k] + level * kvr::funwenhitarr2[k]},
                             {x + "c"}};
    // Integer division adds one per three stored levels: levels 0 to 2 give 2, level 3 gives 3.
    if (rows[5].picture == "skill002c") rows[5].number = level / 3 + 2;
    return rows;
}

std::vector<Row> itemRows(const BagItem& item) {
    if (auto e = std::get_if<EquipItem>(&item)) return equipRows(*e);
    if (auto r = std::get_if<RuneItem>(&item)) return runeRows(*r);
    if (auto st = std::get_if<StoneItem>(&item)) {
        const std::string x = str(kvr::stonearr[static_cast<std::size_t>(st->stonegrade)]);
        return {{x + "n"}, {"item999"}, {x + "a"}};
    }
    const std::string x = str(kvr::thingarr[static_cast<std::size_t>(std::get<ConsumableItem>(item).thingkind - 11)]);
    return {{x + "n"}, {"item999"}, {x + "a"}, {x + "c"}};
}

} // namespace

void GPBagSet::choosething(SpArr& sparr, Sysinfo& info, Img& img, int n, int m) {
    const GPBag& bag = bagOf(info);
    const GameRecord& r = info.sysBuildData->allinfo;
    const bool heroPanel = bag.mode() == "bagherostage";
    const bool shopPanel = bag.mode() == "shopstage";
    const std::optional<HeroRecord>& hero = r.partyheroes[static_cast<std::size_t>(bag.heronum)];
    // 1. The old highlight goes.
    if (m != -99) {
        if (m >= 0) {
            setPicture(img, info, "bagthingbg" + s(m),
                       plainLook(kvr::bag::slotAt(r, kvr::bag::slotOf(m, bag.pagenum))));
        } else if (shopPanel) {
            setPicture(img, info, "shopthingbg" + s(-m - 1), kvr::offerlook(kvr::bag::offerAt(*this, -m - 1)).look);
        } else {
            setPicture(img, info, "equipbg" + s(-m - 1), -m - 1 < 5 ? "block5" : "block4");
        }
    }
    plat::ContainerPtr panel = sparr.get("baginfostage");
    if (n == -99) {
        if (panel) panel->visible = false;
        return;
    }
    // 2. The thing selected.
    std::optional<BagItem> item;
    std::string cell;
    enum class From { Bag, Worn, Offer } from = From::Bag;
    if (n >= 0) {
        const BagSlot& slot = kvr::bag::slotAt(r, kvr::bag::slotOf(n, bag.pagenum));
        if (slot) item = *slot;
        cell = "bagthing";
    } else if (shopPanel) {
        from = From::Offer;
        item = kvr::bag::offerItem(kvr::bag::offerAt(*this, -n - 1));
        cell = "shopthing";
    } else if (heroPanel && hero) {
        // Worn things can be selected in the hero panel alone; in other panels outside the shop a
        // negative n leaves the item empty and hides the detail panel.
        from = From::Worn;
        const int el = equipt[static_cast<std::size_t>(-n - 1)];
        if (const auto* e = hero->equipAt(el); e && *e) item = BagItem(**e);
        else if (const auto* ru = hero->runeAt(el); ru && *ru) item = BagItem(**ru);
        cell = "equip";
    }
    if (!item) {
        if (panel) panel->visible = false;
        return;
    }
    if (panel) panel->visible = true;
    // Defaults come first, since the cases below change just some of these controls and an earlier
    // selection's disabled button would otherwise stay disabled.
    setEnabled(img, "bagequip", true);
    setEnabled(img, "bagclear", true);
    setPicture(img, info, "bagclearbuttonup", "button035");
    setPicture(img, info, "baginfopriceinfo", "image143");

    const CellLook look = lookOf(*item);
    setPicture(img, info, "baginfothing", look.icon);
    setPicture(img, info, "baginfobg2", look.frame);
    const bool rune = std::holds_alternative<RuneItem>(*item);
    const bool stack = std::holds_alternative<StoneItem>(*item) || std::holds_alternative<ConsumableItem>(*item);
    const bool stone = std::holds_alternative<StoneItem>(*item);
    long price = 0;
    std::string newLook = rune ? "block18" : "block16";
    const int idx = n >= 0 ? n : -n - 1;
    switch (from) {
    case From::Worn:
        // GPBagEquip::Equip reads this picture's name to choose the action: button034 uses,
        // button038 wears, and other names lead to taking off.
        setPicture(img, info, "bagequipbuttonup", "button037");
        price = kvr::saleprice(*item);
        setPicture(img, info, "equipbg" + s(idx), newLook);
        break;
    case From::Offer:
        setPicture(img, info, "bagequipbuttonup", "button034");
        if (stack) setPicture(img, info, "bagclearbuttonup", "button086");
        else setEnabled(img, "bagclear", false);
        setPicture(img, info, "baginfopriceinfo", "image142");
        price = kvr::shopprice(kvr::bag::offerAt(*this, idx));
        setPicture(img, info, "shopthingbg" + s(idx), newLook);
        break;
    case From::Bag:
        if (stack) newLook = "block17";
        if (stone) {
            if (heroPanel) setEnabled(img, "bagequip", false);
        } else {
            setPicture(img, info, "bagequipbuttonup", stack ? "button034" : "button038");
        }
        if (bag.mode() == "composestage" || bag.mode() == "fuwenupstage") setEnabled(img, "bagequip", false);
        else if (shopPanel) setPicture(img, info, "bagequipbuttonup", "image093");
        price = kvr::saleprice(*item);
        setPicture(img, info, "bagthingbg" + s(idx), newLook);
        break;
    }
    (void)cell;
    label(img, info, "baginfoprice", price < 1 ? 1L : price, "");

    const std::vector<Row> rows = itemRows(*item);
    for (std::size_t k = 0; k < 9; ++k) {
        const std::string rs = s(static_cast<int>(k));
        const bool in = k < rows.size();
        setShown(img, "baginfotext" + rs, in);
        if (in) setPicture(img, info, "baginfotext" + rs, rows[k].picture);
        // Icon and number controls start at row 2. Rows beyond the item's list are hidden so that
        // a shorter item does not keep a longer one's lines; a tenth row would not be drawn.
        if (k < 2) continue;
        const bool icon = in && !rows[k].icon.empty();
        setShown(img, "baginfoadd" + rs, icon);
        if (icon) setPicture(img, info, "baginfoadd" + rs, rows[k].icon);
        if (in && rows[k].number) label(img, info, "baginfonum" + rs, *rows[k].number, rows[k].glyphs);
        else setShown(img, "baginfonum" + rs, false);
    }
}
