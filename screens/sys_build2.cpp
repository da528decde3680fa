// The factory entry point, the hero cards and the layer utilities.
#include <algorithm>
#include <cstddef>

#include "platform/services.h"
#include "screens/sys_build2.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace {

struct NumberSpot {
    const char* suffix;
    double x, y; // base units from the backing's corner
};

// HP, MP, attack, defence: the order in which the labels are made.
constexpr NumberSpot kCardNumbers[] = {{"hp", 38, 6}, {"mp", 1, 6}, {"atk", 1, 43}, {"def", 38, 43}};
// The party builder lays its numbers out beside the card.
constexpr NumberSpot kBuilderNumbers[] = {{"hp", -41, 81}, {"mp", -41, 111}, {"atk", 31, 84}, {"def", 31, 112}};

// The suffix is added to the card's name to form the registry name; the picture is a placeholder
// until changecard replaces it.
struct CardPart {
    const char* suffix;
    const char* picture;
};
// Row order is drawing order, from the background up to the block. It differs from the order
// changecard takes, which does no harm because changecard finds parts by name. "dead" has no place
// among those six pictures and is only shown or hidden.
constexpr CardPart kCardParts[] = {{"bg", "bg0"},         {"body", "body001"},   {"face", "face000"},
                                   {"wepon", "wepon000"}, {"minor", "minor000"}, {"dead", "bg15"},
                                   {"block", "block0"}};

} // namespace

void SysBuild2::ImgAdd(SpArr& sparr, Img& img, Sysinfo& info, const std::string& name, const std::string& resource,
                       const std::string& sp, const kvr::Place& x, const kvr::Place& y, const std::string& resource2,
                       const std::string& resource3, double scax, double scay) {
    kvr::imgAdd(sparr, img, info, name, resource, sp, x, y, resource2, resource3, scax, scay);
}

void SysBuild2::makeLabel(SpArr& sparr, Img& img, Sysinfo& info, const std::string& name, const std::string& stage,
                          double x, const kvr::Place& y, int len, double overlap, const std::string& style) {
    LabelY ly = y.isNumber ? LabelY(y.units) : LabelY(y.word);
    std::optional<int> places;
    // A length of 0 leaves the number of places unset, so the label builder applies its own
    // default.
    if (len > 0) places = len;
    // A missing layer is only logged; the label is still requested.
    if (!sparr.has(stage)) plat::logLine("number label: no layer \"" + stage + "\" for \"" + name + "\"");
    SysFigure::Buildnum(sparr, info, img, name, stage, x, ly, places, overlap, style);
}

// Builds one card as a container holding its pictures, four number labels and an effect layer, all
// named from the card's name. With "Playhero0" the health label becomes "Playhero0hp", and
// changecard, newcardnum and setherohpmp rely on that naming.
void SysBuild2::buildcard(SpArr& sparr, Img& img, Sysinfo& info, const std::string& parent, const std::string& name) {
    auto card = std::make_shared<plat::Container>();
    card->name = name;
    if (plat::Container* p = sparr[parent]) {
        p->addChild(card);
    } else {
        plat::logLine("buildcard: no layer \"" + parent + "\" for \"" + name + "\"");
    }
    // Registered before the parts are made, because ImgAdd and makeLabel look the card up by name
    // as their layer. This also holds when the parent was missing: the card is filled but hangs
    // nowhere.
    sparr.set(name, card);
    for (const CardPart& part : kCardParts) {
        ImgAdd(sparr, img, info, name + part.suffix, part.picture, name);
    }
    if (plat::DisplayObject* dead = img[name + "dead"]) dead->visible = false;
    const NumberSpot* spots = name == "buildhero" ? kBuilderNumbers : kCardNumbers;
    // Both spot tables must keep four rows for this loop.
    for (std::size_t i = 0; i < 4; ++i) {
        makeLabel(sparr, img, info, name + spots[i].suffix, name, spots[i].x, spots[i].y, 0, 2, "c");
    }
    // Added last, so effects draw above the pictures and numbers.
    auto effect = std::make_shared<plat::Container>();
    effect->name = name + "effect";
    card->addChild(effect);
    sparr.set(name + "effect", effect);
}

// Pairs pictures with bodyarr by position and stops at the shorter list, so a short list leaves
// the remaining parts as they are. Parts that were not registered are skipped.
void SysBuild2::changecard(Img& img, Sysinfo& info, const std::string& name, const std::vector<std::string>& pictures) {
    for (std::size_t i = 0; i < bodyarr.size() && i < pictures.size(); ++i) {
        auto p = img.get<plat::Picture>(name + bodyarr[i]);
        if (p) kvr::setPicture(info, p.get(), pictures[i]);
    }
}

void SysBuild2::newcardnum(Img& img, Sysinfo& info, const std::string& name, const LabelValue& hp, const LabelValue& mp,
                           const LabelValue& atk, const LabelValue& def, bool other) {
    // The buffs stay 0 for a card outside the party. Otherwise an attack of 12 with a buff of 5
    // shows 17, while health and mana are passed on unchanged.
    std::int64_t atkBuff = 0, defBuff = 0;
    if (!other) partyBuffs(info, atkBuff, defBuff);
    SysFigure::point(hp, img, info, name + "hp", std::nullopt, 2, "c");
    SysFigure::point(mp, img, info, name + "mp", std::nullopt, 2, "c");
    SysFigure::point(LabelValue(static_cast<long long>(atk.value() + atkBuff)), img, info, name + "atk", std::nullopt,
                     2, "c");
    SysFigure::point(LabelValue(static_cast<long long>(def.value() + defBuff)), img, info, name + "def", std::nullopt,
                     2, "c");
}

void SysBuild2::remove(SpArr& sparr, const std::string& layer) {
    if (plat::Container* l = sparr[layer]) l->removeChildren();
}

void SysBuild2::ImgRemove(SpArr& sparr, Img& img, const std::string& layer, const std::string& name) {
    // Holding the pointer here keeps the object alive through its removal from the parent, until
    // it has been disposed and its entry erased.
    plat::DisplayPtr obj = img.objects.count(name) ? img.objects.at(name) : nullptr;
    if (!obj) return;
    plat::Container* l = sparr[layer];
    // The object may hang on a different layer from the one named; it then leaves its actual
    // parent instead.
    if (l && obj->parent() == l) {
        l->removeChild(obj);
    } else {
        obj->removeFromParent();
    }
    obj->dispose();
    img.erase(name);
}

// Both results are zeroed first, so missing game data or an empty buff counts as no bonus.
void SysBuild2::partyBuffs(const Sysinfo& info, std::int64_t& atk, std::int64_t& def) {
    atk = 0;
    def = 0;
    if (!info.sysBuildData) return;
    const partystate& ps = info.sysBuildData->otherinfo.partystate;
    if (!ps.atkbuff.empty()) atk = SysFigure::ArrToNum(ps.atkbuff);
    if (!ps.defbuff.empty()) def = SysFigure::ArrToNum(ps.defbuff);
}

// Two kinds of index meet here: partyorder lists which slot leads and which two follow, while
// playarr and the "Playhero" cards are indexed by the slot itself.
void SysBuild2::sethero(SpArr& sparr, Img& img, Sysinfo& info, bool start) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    const auto& order = data.allinfo.globalinfo.partyorder;
    if (start) {
        // An order entry outside 0 to 2 names no hero, and its placement is skipped.
        auto inRange = [](int slot) { return slot >= 0 && slot < 3; };
        const int cell = data.mapinfo.partycell.index();
        // A cell outside 0 to 35 falls back to tile 0, so the lead still gets a position.
        plat::DisplayObject* tile = img["landbg" + std::to_string(cell >= 0 && cell < 36 ? cell : 0)];
        plat::DisplayObject* bar = img["landuibg"];
        if (inRange(order[0]) && tile) {
            if (plat::Container* lead = sparr["Playhero" + std::to_string(order[0])]) {
                lead->x = tile->x;
                lead->y = tile->y;
            }
        }
        for (int k = 0; k < 2; ++k) {
            // Offsets are in base units and scaled by t. With t at 2, the second reserve (k = 1)
            // stands (2 + 56) * 2 = 116 pixels right of the bar's corner and 8 below it.
            plat::Point at{bar ? bar->x + (2 + 56 * k) * info.t : 0, bar ? bar->y + 4 * info.t : 0};
            // Stored even when the slot is empty, so parr holds both positions after a start.
            parr[k] = at;
            if (!inRange(order[k + 1])) continue;
            if (plat::Container* reserve = sparr["Playhero" + std::to_string(order[k + 1])]) {
                reserve->x = at.x;
                reserve->y = at.y;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Playhero" + std::to_string(i);
        plat::Container* card = sparr[name];
        const std::optional<HeroView>& hero = data.playarr[i];
        if (!hero) {
            // An empty slot hides its card and leaves the old pictures and numbers on it; they are
            // redrawn once a hero fills the slot.
            if (card) card->visible = false;
            continue;
        }
        if (card) card->visible = true;
        if (plat::DisplayObject* dead = img[name + "dead"]) {
            dead->visible = SysFigure::ArrToNum(hero->herostats.curhp) == 0;
        }
        changecard(img, info, name, {hero->cardimages.begin(), hero->cardimages.end()});
        newcardnum(img, info, name, hero->herostats.curhp, hero->herostats.curmp, hero->herostats.attack,
                   hero->herostats.defence);
    }
    // Runs after the cards are drawn and refreshes the lead's panel from the stored values.
    setherohpmp(img, info);
}

void SysBuild2::Startgame(SpArr& sparr, Img& img, Sysinfo& info, int floor, int ceng, bool goon, bool endlesschange) {
    // Without a connected level entry the call does nothing.
    if (levelentry) levelentry(*this, sparr, img, info, floor, ceng, goon, endlesschange);
}

void SysBuild2::setherohpmp(Img& img, Sysinfo& info, long hp, long mp) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    const int lead = data.allinfo.globalinfo.partyorder[0];
    // The panel shows the lead only, so an invalid lead or an empty slot leaves it as it was.
    if (lead < 0 || lead > 2 || !data.playarr[lead]) return;
    const HeroStats& stats = data.playarr[lead]->herostats;
    const std::string card = "Playhero" + std::to_string(lead);

    // One of the two panel rows: the number, its maximum and the bar.
    auto row = [&](long value, const ScrambledNumber& stored, const ScrambledNumber& max, const char* num,
                   const char* tot, const char* barName, long kvr::HudCounters::*counter) -> long {
        // Returned before anything is drawn, so one row can be updated without disturbing the
        // other.
        if (value == -99) return value;
        // Only this case moves the HUD counter. Any other value is drawn as passed, and the
        // counter keeps its own value.
        if (value == -1) {
            value = SysFigure::ArrToNum(stored);
            if (info.counters) info.counters->*counter = value; // the rolling counter jumps to it
        }
        const long maxValue = SysFigure::ArrToNum(max);
        SysFigure::point(LabelValue(value), img, info, num, std::nullopt, 2, "a");
        SysFigure::point(LabelValue(maxValue), img, info, tot, std::nullopt, 2, "a");
        if (plat::DisplayObject* bar = img[barName]) {
            if (value <= 0) {
                bar->visible = false;
            } else {
                bar->visible = true;
                // The full bar is 33 base units. With 50 of 200 and t at 2, the share is 0.25 and
                // scaleX becomes 16.5. A value above the maximum is capped at a full bar, and a
                // maximum of 0 gives a share of 0 instead of a division by zero.
                const double share = maxValue > 0 ? std::min<double>(value, maxValue) / maxValue : 0;
                bar->scaleX = 33 * share * info.t;
            }
        }
        return value;
    };
    const long shownHp =
        row(hp, stats.curhp, stats.maxhp, "showhpnum", "showtothpnum", "showhp", &kvr::HudCounters::nowhp);
    // The death mark follows the health just shown, so it stays untouched when the health row was
    // skipped.
    if (shownHp != -99) {
        if (plat::DisplayObject* dead = img[card + "dead"]) dead->visible = shownHp <= 0;
    }
    row(mp, stats.curmp, stats.maxmp, "showmpnum", "showtotmpnum", "showmp", &kvr::HudCounters::nowmp);
    // The card takes its numbers from the stored stats, not from the hp and mp passed in, so the
    // panel can show a passing value while the card shows the stored one.
    newcardnum(img, info, card, stats.curhp, stats.curmp, stats.attack, stats.defence);
}
