// The play screen showing the game state: floor, markers, top bar, party-state
// icons and the quick-use slots.
#include <string>

#include "platform/atlas.h"
#include "screens/sys_build2.h"
#include "screens/sys_effect.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "state/text_number.h"

namespace {

// Things a hero cannot step onto or past: no marker is shown over them.
bool isObstacle(const std::string& n) {
    // These five names share no run of numbers, so they are compared whole; the numbered run is
    // tested below.
    static const char* const fixed[] = {"block125", "block127", "block139", "block140", "block142"};
    for (const char* f : fixed)
        if (n == f) return true;
    // Eight characters means "block" plus three more, so "block14" never reaches the range test.
    // "block150" reads as 150 and is an obstacle, while "block155" lies just past the inclusive
    // range 144 to 154.
    if (n.size() == 8 && n.rfind("block", 0) == 0) {
        const long code = kvr::leadingNumber(std::string_view(n).substr(5));
        return code >= 144 && code <= 154;
    }
    return false;
}

// Lets the old texture go before taking the new one. A name with no picture behind it is skipped,
// and without an atlas the picture is left with no texture.
void setPicture(Img& img, Sysinfo& sys, const std::string& name, const std::string& picture) {
    if (auto p = img.get<plat::Picture>(name)) {
        p->releaseTexture();
        p->setTexture(sys.atlas ? sys.atlas->texture(picture) : nullptr);
    }
}

void setVisible(Img& img, const std::string& name, bool v) {
    if (plat::DisplayObject* o = img[name]) o->visible = v;
}

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

// Left and top of a grid cell in base units.
plat::Point cellCorner(const Sysinfo& sys, CellPos c) {
    // fheight is in pixels, so it is divided by t before the six rows are centred in it. With a
    // height of 640 units and cells of 58, row 0 starts at (640 - 348) / 2 = 146 and row 2 at 262.
    return {6 + sys.cellsize * c.x, (sys.fheight / sys.t - 6 * sys.cellsize) / 2 + sys.cellsize * c.y};
}

// Empty slots and non-mobs are ruled out first, so mobhp is read only from a mob.
bool living(const MapEntity& e) { return !e.empty() && e.ismob() && num(e.mobstats.mobhp) > 0; }

} // namespace

// Works in two passes over a cleared board: the four cells beside the party, then the mobs the
// leader's weapon can reach. Markers are named by cell index, so a cell found twice is simply
// marked again.
void SysBuild2::showMoveOrAtk(SpArr&, Img& img, Sysinfo& sys, bool hideOnly) {
    // The wipe comes ahead of the early return, so hideOnly or a missing game state still leaves
    // the markers hidden.
    for (int i = 0; i < 36; ++i) {
        const std::string n = "landmove" + std::to_string(i);
        setVisible(img, n, false);
        setPicture(img, sys, n, "image027");
    }
    if (hideOnly || !sys.sysBuildData) return;
    SysBuildData& data = *sys.sysBuildData;
    const FloorMap& map = data.mapinfo;
    const CellPos lead = map.partycell;
    const int i = lead.index();

    auto mark = [&](int cell, const char* picture) {
        const std::string n = "landmove" + std::to_string(cell);
        setPicture(img, sys, n, picture);
        setVisible(img, n, true);
    };
    // Judges a cell by its first non-empty entity. A free cell or a thing that can be stepped on
    // gets image027, a mob gets image039, and an obstacle leaves the marker hidden.
    auto neighbour = [&](int cell) {
        const MapEntity* found = nullptr;
        for (const MapEntity& e : map.entities)
            if (!e.empty() && e.entitycell.index() == cell) {
                found = &e;
                break;
            }
        if (!found) mark(cell, "image027");
        else if (found->ismob()) mark(cell, "image039");
        else if (!isObstacle(found->entityname)) mark(cell, "image027");
    };
    // The index counts across rows of six, so these edge tests stop a neighbour from wrapping
    // round. At x 0, y 2 the index is 12, and 11 would be the last cell of the row above.
    if (lead.x > 0) neighbour(i - 1);
    if (lead.y > 0) neighbour(i - 6);
    if (lead.x < 5) neighbour(i + 1);
    if (lead.y < 5) neighbour(i + 6);

    int reach = 0;
    const int leader = data.allinfo.globalinfo.partyorder[0];
    // The position is range-checked before it indexes partyheroes. If a check fails, or the type
    // is outside 0 to 2, reach stays 0.
    if (leader >= 0 && leader < 3 && data.allinfo.partyheroes[leader] && data.allinfo.partyheroes[leader]->weaponslot) {
        const int type = data.allinfo.partyheroes[leader]->weaponslot->equipheader.equiptype;
        if (type >= 0 && type <= 2) reach = type;
    }
    for (const MapEntity& e : map.entities)
        if (living(e) && SysEffect::canatk({lead.x, lead.y}, {e.entitycell.x, e.entitycell.y}, reach))
            mark(e.entitycell.index(), "image039");
}

// Sets the background first, then removes the old pieces, builds new ones from the entity list and
// fills the top bar. Names of pieces made here go into floornames_, which tells the next call what
// to unregister.
void SysBuild2::setmap(SpArr& sparr, Img& img, Sysinfo& sys, FloorMap& map) {
    if (!sys.sysBuildData) return;
    SysBuildData& data = *sys.sysBuildData;
    // The size test keeps a short tile list from being read past its end; cells beyond it keep the
    // picture they had.
    for (int i = 0; i < 36 && i < static_cast<int>(map.tilenames.size()); ++i)
        setPicture(img, sys, "landbg" + std::to_string(i), map.tilenames[i]);
    const char* borders[4] = {"landbgup", "landbgdown", "landbgright", "landbgleft"};
    for (int b = 0; b < 4; ++b) setPicture(img, sys, borders[b], map.bordernames[b]);

    // The markers are worked out from the game state's mapinfo, not from the map argument, so the
    // two must describe the same floor.
    showMoveOrAtk(sparr, img, sys);

    // Take the previous floor's pictures off, with their names.
    for (const std::string& layerName : {std::string("Thingstage"), std::string("Mobstage")}) {
        if (plat::Container* layer = sparr[layerName]) {
            for (const auto& child : layer->children()) child->dispose();
            layer->removeChildren();
        }
    }
    // floornames_ mixes mob layers with pictures and numbers, so each name is erased from both
    // registries.
    for (const std::string& n : floornames_) {
        img.erase(n);
        sparr.layers.erase(n);
    }
    floornames_.clear();

    const bool town = num(data.allinfo.globalinfo.curstage) == 0;
    for (std::size_t k = 0; k < map.entities.size(); ++k) {
        const MapEntity& e = map.entities[k];
        // k still advances past an empty slot, so the number in a name such as "mob7" is the
        // entity's index in map.entities.
        if (e.empty()) continue;
        const std::string ks = std::to_string(k);
        const plat::Point at = cellCorner(sys, e.entitycell);
        if (e.ismob()) {
            const std::string layerName = "mobstage" + ks;
            auto layer = std::make_shared<plat::Container>();
            layer->name = layerName;
            // The layer is placed directly in pixels, hence the factor t; ImgAdd below takes base
            // units and gets at.x and at.y unscaled.
            layer->x = at.x * sys.t;
            layer->y = at.y * sys.t;
            if (plat::Container* mobs = sparr["Mobstage"]) mobs->addChild(layer);
            // Registered before its pieces are built, because they find their parent by this name.
            sparr.set(layerName, layer);
            floornames_.push_back(layerName);
            ImgAdd(sparr, img, sys, "mobbg" + ks, "bg1", layerName);
            ImgAdd(sparr, img, sys, "mob" + ks, e.entityname, layerName);
            ImgAdd(sparr, img, sys, "mobblock" + ks, e.mobframe, layerName);
            const struct {
                const char* suffix;
                const ScrambledNumber* value;
                double x, y;
            } labels[3] = {{"hp", &e.mobstats.mobhp, 38, 6},
                           {"atk", &e.mobstats.mobatk, 1, 43},
                           {"def", &e.mobstats.mobdef, 38, 43}};
            for (const auto& l : labels) {
                const std::string n = "mob" + ks + l.suffix;
                SysFigure::Buildnum(sparr, sys, img, n, layerName, l.x, LabelY{l.y}, {}, 2, "c");
                SysFigure::point(*l.value, img, sys, n, {}, 2, "c");
                floornames_.push_back(n);
            }
            for (const char* p : {"mobbg", "mob", "mobblock"}) floornames_.push_back(p + ks);
            continue;
        }
        const std::string thing = "landthing" + ks;
        ImgAdd(sparr, img, sys, thing, e.entityname, "Thingstage", at.x, at.y);
        floornames_.push_back(thing);
        const std::string extra = "landthingA" + ks;
        // This thing stands two cells tall, so a second picture goes one cell above its own.
        if (e.entityname == "block127") {
            ImgAdd(sparr, img, sys, extra, "block128", "Thingstage", at.x, at.y - sys.cellsize);
            floornames_.push_back(extra);
        } else if (town) {
            // holds_alternative is asked first, since std::get throws when the variant holds
            // another type.
            const bool flagged = std::holds_alternative<bool>(e.thingextra) && std::get<bool>(e.thingextra);
            for (std::size_t p = 0; p < kvr::npcarr.size(); ++p) {
                if (kvr::npcarr[p] != e.entityname) continue;
                // The position in npcarr doubles as the flag number in npcmet, so reordering that
                // table would change whose flag is read.
                if (flagged && !kvr::flagat(data.allinfo.globalinfo.npcmet, static_cast<long long>(p))) {
                    ImgAdd(sparr, img, sys, extra, "image150", "Thingstage", at.x + 18, at.y - 10);
                    floornames_.push_back(extra);
                }
                break;
            }
        }
        const std::string& n = e.entityname;
        // Keeps the entity's index, not its cell; if several match, the last one wins. The chest
        // below works the same way.
        if (n == "block100" || n == "block101") data.otherinfo.doorindex = static_cast<int>(k);
        if (n == "block107" || n == "block109" || n == "block111" || n == "block113" || n == "block115")
            data.otherinfo.chestindex = static_cast<int>(k);
    }

    setVisible(img, "daostage", false);
    if (plat::Container* dao = sparr["daostage"]) dao->visible = false;

    const globalinfo& g = data.allinfo.globalinfo;
    // The running counter takes precedence when there is one; the stored foodnum is the fallback.
    const long food = sys.counters ? sys.counters->nowfood : num(g.foodnum);
    SysFigure::point(static_cast<long long>(map.floorcounter[0]), img, sys, "floor", {}, 2, "");
    SysFigure::point(static_cast<long long>(map.floorcounter[1]), img, sys, "floortot", {}, 2, "");
    SysFigure::point(g.goldnum, img, sys, "gold", {}, 2, "");
    SysFigure::point(static_cast<long long>(num(g.foodcap)) + num(g.foodbonus), img, sys, "totfood", {}, 2, "");
    SysFigure::point(static_cast<long long>(food), img, sys, "food", {}, 2, "");
    SysFigure::point(g.hornum, img, sys, "hor", {}, 2, "");
}

// Without all, starving and the four buffs stay as they are. Either way setstate redraws the icons
// at the end.
void SysBuild2::clearstate(SpArr& sparr, Img& img, Sysinfo& sys, bool all) {
    if (!sys.sysBuildData) return;
    partystate& ps = sys.sysBuildData->otherinfo.partystate;
    ps.vulnerable = false;
    ps.poisoned = SysFigure::NumEncrypt(0);
    ps.silenced = false;
    ps.weakened = false;
    if (all) {
        ps.starving = false;
        ps.atkbuff = ps.resistbuff = ps.defbuff = ps.critbuff = SysFigure::NumEncrypt(0);
        const long food = sys.counters ? sys.counters->nowfood : num(sys.sysBuildData->allinfo.globalinfo.foodnum);
        // Starving follows from the food left, so it is worked out afresh: a party with 0 food is
        // starving again at once.
        if (food <= 0) ps.starving = true;
    }
    setstate(sparr, img, sys);
}

void SysBuild2::setstate(SpArr&, Img& img, Sysinfo& sys) {
    if (!sys.sysBuildData) return;
    const partystate& ps = sys.sysBuildData->otherinfo.partystate;
    // The order must match statearr, because the position here picks the icon there.
    const bool active[9] = {
        ps.vulnerable,       num(ps.poisoned) > 0,   ps.silenced,         ps.weakened,         ps.starving,
        num(ps.atkbuff) > 0, num(ps.resistbuff) > 0, num(ps.defbuff) > 0, num(ps.critbuff) > 0};
    // Icons close up without gaps. With only poisoned and starving active, state0 shows
    // statearr[1], state1 shows statearr[4], and state2 to state8 are hidden below.
    int place = 0;
    for (int s = 0; s < 9; ++s) {
        if (!active[s]) continue;
        const std::string n = "state" + std::to_string(place++);
        setPicture(img, sys, n, std::string(kvr::statearr[s]));
        setVisible(img, n, true);
    }
    for (; place < 9; ++place) setVisible(img, "state" + std::to_string(place), false);
}

// Redraws the slots from s up to but not including e: 0 and 1 show hero n's two runes, 2 and 3 the
// first two bag slots. An n of -1 means the party leader.
void SysBuild2::setfast(SpArr&, Img& img, Sysinfo& sys, int n, int s, int e) {
    if (!sys.sysBuildData) return;
    SysBuildData& data = *sys.sysBuildData;
    if (n == -1) n = data.allinfo.globalinfo.partyorder[0];
    const HeroRecord* hero = (n >= 0 && n < 3 && data.allinfo.partyheroes[n]) ? &*data.allinfo.partyheroes[n] : nullptr;
    const bool silenced = data.otherinfo.partystate.silenced;
    for (int slot = std::max(0, s); slot < e && slot < 4; ++slot) {
        const std::string i = std::to_string(slot);
        for (const char* p : {"fastrate", "fastthing", "fastbg"})
            if (auto pic = img.get<plat::Picture>(p + i)) pic->releaseTexture();
        std::string bg = "block5", rate = "bg7", thing, count;
        std::optional<long long> shown;
        bool cover = false;
        auto rune = [&](const RuneItem& r) {
            bg = "block4";
            rate = "bg7";
            const int skill = (r.runeskill >= 0 && r.runeskill < 12) ? r.runeskill : 0;
            thing = std::string(kvr::fuwenarr[skill]);
            // The cost grows with the level: a base of 10 at level 2 shows 10 * 3 = 30.
            shown = static_cast<long long>(kvr::fuwencostarr[skill]) * (num(r.runelevel) + 1);
        };
        if (slot < 2) {
            const std::optional<RuneItem>* r = hero ? hero->runeAt(slot == 0 ? 7 : 8) : nullptr;
            if (r && *r) {
                rune(**r);
                cover = silenced;
            } else {
                thing = "bg13";
            }
            // Set for filled and empty rune slots alike, so an old cover goes away when the slot
            // is redrawn without silence or without a rune.
            setVisible(img, "fastnotuse" + i, cover);
        } else {
            const std::size_t b = static_cast<std::size_t>(slot - 2);
            const BagSlot* item = b < data.allinfo.bagslots.size() ? &data.allinfo.bagslots[b] : nullptr;
            if (!item || !*item) {
                thing = "bg14";
            } else if (auto eq = std::get_if<EquipItem>(&**item)) {
                rate = eq->equipheader.qualityframe;
                thing = eq->equipheader.equipimage + "a";
            } else if (auto r = std::get_if<RuneItem>(&**item)) {
                rune(*r);
            } else if (auto st = std::get_if<StoneItem>(&**item)) {
                const int gr = (st->stonegrade >= 0 && st->stonegrade < 4) ? st->stonegrade : 0;
                bg = "block15";
                rate = std::string(kvr::stonebgarr[gr]);
                thing = std::string(kvr::stonearr[gr]);
                shown = num(st->stonecount);
            } else if (auto c = std::get_if<ConsumableItem>(&**item)) {
                // Kinds 11 to 24 map to entries 0 to 13 of thingarr, so kind 13 takes entry 2.
                // Another kind gets the empty-slot picture.
                const int k = c->thingkind - 11;
                bg = "block15";
                rate = "bg2";
                thing = (k >= 0 && k < 14) ? std::string(kvr::thingarr[k]) : "bg14";
                shown = num(c->thingcount);
            }
        }
        setPicture(img, sys, "fastbg" + i, bg);
        setPicture(img, sys, "fastrate" + i, rate);
        setPicture(img, sys, "fastthing" + i, thing);
        const std::string label = "fastthingnum" + i;
        // Empty slots and equipment set no number, so their label is hidden and its digits are
        // left alone.
        if (shown) SysFigure::point(*shown, img, sys, label, {}, 2, "c");
        setVisible(img, label, shown.has_value());
    }
}
