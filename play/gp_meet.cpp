// The things on the floor and the town NPCs: what taking, bumping or touching
// each kind does.
#include <algorithm>
#include <cmath>
#include <memory>

#include "bag/gp_bag.h"
#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/services.h"
#include "play/gp.h"
#include "play/gp_deal.h"
#include "play/gp_win_fail.h"
#include "play/turn_view.h"
#include "registry/controls.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/draw.h"
#include "state/equipment.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

using namespace kvr::turn;

namespace {

SysBuild2* sysb(Sysinfo& info) { return info.sysBuild ? &info.sysBuild->sysb : nullptr; }
ScrambledNumber enc(long long v) { return SysFigure::NumEncrypt(v); }
// The number is the entry's position in mapinfo.entities. Handlers here empty an entry with clear
// and never erase it, so the picture names and the stored door and chest indices keep pointing at
// the right things.
std::string thingname(int index) { return "landthing" + std::to_string(index); }
std::string leadlayer(const Sysinfo& info) { return "Playhero" + std::to_string(leadslot(info)); }

// The bag screen on a keeper's panel: "shopstage" (`shop` 0 items, 1
// equipment), "composestage" (the forge) or "fuwenupstage" (rune upgrade).
void openBag(SpArr& sparr, Img& img, Sysinfo& info, const std::string& panel, int shop = 0) {
    if (info.gpBag) info.gpBag->ShowGPBag(sparr, info, img, panel, shop);
}

// Without a random source each draw is 0, which callers must be able to take as a valid result.
int drawround(Sysinfo& info, int n) { return info.random ? kvr::drawround(*info.random, n) : 0; }

// Three rising sparkles of one picture on the lead's card.
void sparkle(SpArr& sparr, Img& img, Sysinfo& info, const std::string& picture) {
    if (!info.sysEffect) return;
    struct Spark {
        double x, y, size, rise;
    };
    static const Spark sparks[3] = {{0, 6, 0.5, 0.5}, {2, -8, 1, 0.7}, {30, 2, 0.5, 0.5}};
    for (const Spark& s : sparks) {
        HitImageArgs a;
        a.showx = s.x;
        a.showy = s.y;
        a.showt = 60;
        a.loset = 0;
        a.scr = 0.01;
        // Screen y grows downwards, so the negated rise sends the sparkle up.
        a.fly = -s.rise;
        a.orgsize = s.size;
        a.sp = leadlayer(info);
        info.sysEffect->hitImage(sparr, info, picture, a, &img);
    }
}

// The growing flash where the key opened something.
void unlockflash(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    // An index with no picture, such as -1 for a floor without a door or chest, ends here quietly,
    // so floorkey can pass its door index unchecked.
    plat::DisplayObject* pic = img[thingname(index)];
    if (!pic || !info.sysEffect) return;
    HitImageArgs a;
    a.showx = pic->x / info.t + 20;
    a.showy = pic->y / info.t + 20;
    a.showt = 20;
    a.loset = 0;
    a.scr = 0.1;
    a.sp = "Thingstage";
    info.sysEffect->hitImage(sparr, info, "image126", a, &img);
}

// Writes the bag and the party into the saved game, so that an item moved
// between them is neither lost nor doubled on continue.
void savebag(Sysinfo& info) {
    if (!info.so) return;
    const GameRecord& r = info.sysBuildData->allinfo;
    // Element 1 holds the bag and elements 2 to 4 the three party heroes. They are written
    // together because an item can sit in either place.
    kvr::writeSavedElement(*info.so, 1, kvr::bagValue(r.bagslots));
    for (int s = 0; s < 3; ++s) kvr::writeSavedElement(*info.so, 2 + s, kvr::heroValue(r.partyheroes[s]));
}

std::string equippicture(const EquipItem& item) { return item.equipheader.equipimage + "b"; }

} // namespace

// Routes one touch by the entry's current name. Many things take two touches: the first rewrites
// the entry in place, as opencrate and openchest do, and the next finds the new name or contents
// and takes them. Town entries go to meettown before any of these codes are looked at.
void GPDeal::meetnpc(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    if (!info.sysBuildData) return;
    FloorMap& map = info.sysBuildData->mapinfo;
    if (index < 0 || static_cast<std::size_t>(index) >= map.entities.size()) return;
    MapEntity& e = map.entities[static_cast<std::size_t>(index)];
    if (e.empty()) return;
    if (curstage(info) == 0) {
        meettown(sparr, img, info, index);
        return;
    }
    if (e.ismob()) return;
    const int code = blockcode(e.entityname);
    switch (code) {
    case 100: {
        const globalinfo& g = info.sysBuildData->allinfo.globalinfo;
        // floorcounter[1] is compared as the last floor of a numbered stage, where the stairs end
        // the stage through WinFail. Endless play has no such floor and gets the stairs dialog
        // each time.
        if (curstage(info) != -1 && num(g.curfloor) == map.floorcounter[1]) {
            if (info.gpWinFail) info.gpWinFail->WinFail(sparr, img, info, 0);
        } else {
            door.ShowDoor(sparr, img, info);
        }
        return;
    }
    case 101: toast(sparr, img, info, "rtext088"); return;
    case 102: potion(sparr, img, info, index, 0.4, false); return;
    case 103: potion(sparr, img, info, index, 0.3, true); return;
    case 104: curepotion(sparr, img, info, index); return;
    case 105: goldpile(sparr, img, info, index); return;
    case 130: floorkey(sparr, img, info, index); return;
    case 131:
        // A crate that held a consumable keeps the name block131, as do the stones and consumables
        // left by monsters, so the contents decide between opening and taking. Crates that turned
        // into gold or a potion arrive under another case.
        if (opened(e)) takecrate(sparr, img, info, index);
        else opencrate(sparr, img, info, index);
        return;
    case 136: foodpack(sparr, img, info, index); return;
    default: break;
    }
    // Locked chests are tested first and only give the notice; floorkey has to rename them before
    // they can be opened.
    if (islockedchest(e.entityname)) {
        toast(sparr, img, info, "rtext088");
    } else if (ischest(e.entityname)) {
        if (opened(e)) takechest(sparr, img, info, index);
        else openchest(sparr, img, info, index);
    }
    // Obstacles: nothing.
}

void GPDeal::meettown(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    const MapEntity& e = data.mapinfo.entities[static_cast<std::size_t>(index)];
    auto at = std::find(kvr::npcarr.begin(), kvr::npcarr.end(), e.entityname);
    if (at == kvr::npcarr.end()) return; // a decoration
    // The position in npcarr selects the dialog below and the bit in npcmet. Reordering that table
    // would therefore change both what an NPC opens and which saved greetings count as done.
    const int npc = static_cast<int>(at - kvr::npcarr.begin());
    globalinfo& g = data.allinfo.globalinfo;
    const bool fresh = std::holds_alternative<bool>(e.thingextra) && std::get<bool>(e.thingextra);
    // Both conditions are needed. The entry's own flag is not reset here, so the npcmet bit is
    // what stops a second gift when the same NPC is touched again.
    if (fresh && !kvr::flagat(g.npcmet, npc)) {
        kvr::setflag(g.npcmet, npc, true, kvr::kNpcmetLimit);
        if (info.so) kvr::writeSavedGlobal(*info.so, 14, kvr::globalSlotValue(g, 14));
        // NPCs 0 and 1 are marked as met without the 30 gold.
        if (npc != 0 && npc != 1) {
            g.goldnum = SysFigure::ChangeNum(g.goldnum, 30);
            if (info.so) kvr::writeSavedGlobal(*info.so, 0, kvr::globalSlotValue(g, 0));
            toast(sparr, img, info, "rtext161", "stage", "res/sound/get.mp3");
        }
        // One flush follows both writes, so the met bit and the gold paid for it are pushed out
        // together.
        if (info.so) info.so->flush();
        setvisible(img, "landthingA" + std::to_string(index), false);
    }
    // The dialog opens on each touch, the first included, after any greeting gift has been booked.
    switch (npc) {
    case 0: floorinfo.ShowFloorInfo(sparr, img, info); break;
    case 1: zhunpc.showZhunpc(sparr, info, img); break;
    case 2: openBag(sparr, img, info, "shopstage", 1); break;
    case 3: openBag(sparr, img, info, "shopstage", 0); break;
    case 4: upgrade.ShowUpgrade(sparr, info, img); break;
    case 5: bagup.showGPBagUp(sparr, info, img); break;
    case 6: getplayer.ShowGetplayerstage(sparr, info, img); break;
    case 7: znpc.ShowZnpc(sparr, info, img); break;
    case 8: openBag(sparr, img, info, "composestage"); break;
    case 9:
        sound(info, "res/sound/open.mp3");
        mobinfo.ShowMobInfo(sparr, info, img);
        break;
    case 10: endless.showEndless(sparr, img, info); break;
    case 11: openBag(sparr, img, info, "fuwenupstage"); break;
    default: break;
    }
}

// The entry is emptied before the healing, so the potion is spent even when the lead is already at
// the maximum.
void GPDeal::potion(SpArr& sparr, Img& img, Sysinfo& info, int index, double share, bool mp) {
    sound(info, "res/sound/rehp.mp3");
    info.sysBuildData->mapinfo.entities[static_cast<std::size_t>(index)].clear();
    setvisible(img, thingname(index), false);
    if (heal(sparr, img, info, share, mp)) sparkle(sparr, img, info, mp ? "image145" : "image134");
}

// Shared by both potions and the cure potion. It changes only the figures and the pop-up; removing
// the thing from the floor is left to the caller.
bool GPDeal::heal(SpArr& sparr, Img& img, Sysinfo& info, double share, bool mp) {
    HeroView* lead = leadview(info);
    if (!lead) return false;
    HeroStats& st = lead->herostats;
    const long max = num(mp ? st.maxmp : st.maxhp);
    // The share is cut to a whole number and is never less than 1: a maximum of 57 at 0.4 gives
    // 22, and a maximum of 2 at 0.3 gives 1 rather than 0.
    const long amount = std::max<long>(1, static_cast<long>(max * share));
    ScrambledNumber& cur = mp ? st.curmp : st.curhp;
    const long old = num(cur);
    // The inner min stops at the maximum, and the outer max keeps a value already above it from
    // being lowered: 120 of 100 stays 120.
    const long now = std::max(old, std::min(old + amount, max));
    cur = enc(now);
    // With 150 of 200 HP and a share of 0.4, the amount is 80, the new value 200 and the real gain
    // 50, so nowhp becomes 170. The test uses the real gain, not the amount.
    if (now - old > 30 && info.gp) (mp ? info.gp->nowmp : info.gp->nowhp) = now - 30;
    // The pop-up shows the whole amount, even what the maximum cut off.
    if (info.sysEffect)
        info.sysEffect->peffect(sparr, info, img, {mp ? "image050" : "image051", static_cast<double>(amount)},
                                leadlayer(info));
    return true;
}

void GPDeal::curepotion(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    sound(info, "res/sound/clear.mp3");
    info.sysBuildData->mapinfo.entities[static_cast<std::size_t>(index)].clear();
    setvisible(img, thingname(index), false);
    // States are cleared before the heal below, and the heal is a fixed fifth of the maximum HP
    // whether or not there was anything to cure.
    if (SysBuild2* b = sysb(info)) b->clearstate(sparr, img, info);
    if (info.sysEffect) {
        for (int k = 0; k < 2; ++k) {
            HitImageArgs a;
            a.showx = 2;
            a.showy = 2;
            // The second ring is held back by 10, so the two follow each other instead of
            // overlapping exactly.
            a.hold = 10 * k;
            a.showt = 60;
            a.loset = 0;
            a.scr = 0.1;
            a.sp = leadlayer(info);
            info.sysEffect->hitImage(sparr, info, "image140", a, &img);
        }
    }
    if (SysBuild2* b = sysb(info)) b->setfast(sparr, img, info, -1, 0, 2);
    heal(sparr, img, info, 0.2, false);
}

void GPDeal::foodpack(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    globalinfo& g = data.allinfo.globalinfo;
    const long old = num(g.foodnum);
    const long cap = num(g.foodcap) + num(g.foodbonus);
    // Food at 95 with a cap of 100 becomes 100, and food already above the cap is kept. The pop-up
    // still shows 14 in either case.
    const long now = std::max(old, std::min(old + 14, cap));
    g.foodnum = enc(now);
    // The starving flag has to be dropped before setstate runs below, so that the refresh sees the
    // new state.
    if (data.otherinfo.partystate.starving && now > 0) data.otherinfo.partystate.starving = false;
    // The cell is read before clear because the flight to the food counter still needs its
    // starting point.
    const int cell = data.mapinfo.entities[static_cast<std::size_t>(index)].entitycell.index();
    data.mapinfo.entities[static_cast<std::size_t>(index)].clear();
    setvisible(img, thingname(index), false);
    if (SysBuild2* b = sysb(info)) b->setstate(sparr, img, info);
    if (info.sysEffect) info.sysEffect->peffect(sparr, info, img, {"image053", 14}, leadlayer(info));
    getthing(sparr, img, info, "image053", "food", cell, "food");
}

void GPDeal::goldpile(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    MapEntity& e = data.mapinfo.entities[static_cast<std::size_t>(index)];
    // opened must be asked before the entry is cleared. The piles share the name block105, and
    // only the extra left by opencrate or a monster's drop marks the one worth 4.
    const int amount = opened(e) ? 4 : 1;
    const int cell = e.entitycell.index();
    e.clear();
    globalinfo& g = data.allinfo.globalinfo;
    g.goldnum = SysFigure::ChangeNum(g.goldnum, amount);
    setvisible(img, thingname(index), false);
    getthing(sparr, img, info, "image044", "get", cell, "gold");
}

// One key serves both the stairs and the floor's locked chest. Each is unlocked by renaming its
// entry, which is what meetnpc looks at on the next touch, and the picture is then changed to
// match.
void GPDeal::floorkey(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    FloorMap& map = data.mapinfo;
    toast(sparr, img, info, "rtext139", "Thingstage", "res/sound/unlock.mp3");
    const int door = data.otherinfo.doorindex;
    // The door entry may be absent or out of range. It is also left alone when it is the key's own
    // entry, which the next step empties.
    if (door >= 0 && static_cast<std::size_t>(door) < map.entities.size() && door != index)
        map.entities[static_cast<std::size_t>(door)].entityname = "block100";
    map.entities[static_cast<std::size_t>(index)].clear();
    if (SysBuild2* b = sysb(info)) b->ImgRemove(sparr, img, "Thingstage", thingname(index));
    unlockflash(sparr, img, info, door);
    kvr::setPicture(img, info, thingname(door), "block100");
    const int chest = data.otherinfo.chestindex;
    if (chest >= 0 && static_cast<std::size_t>(chest) < map.entities.size()) {
        MapEntity& c = map.entities[static_cast<std::size_t>(chest)];
        // A chest that was never locked, or was already emptied, must keep its name.
        if (islockedchest(c.entityname)) {
            // A locked chest's code is one above that of the same chest unlocked, so 109 becomes
            // "block108" and openchest still finds the same tier.
            c.entityname = "block" + std::to_string(blockcode(c.entityname) - 1);
            unlockflash(sparr, img, info, chest);
            kvr::setPicture(img, info, thingname(chest), c.entityname);
        }
    }
}

// Turns the crate into its contents without giving them to the party. Draws of 1 to 3 make the
// larger gold pile, 7 to 9 the plain one, 0 a consumable and 4 to 6 a potion.
void GPDeal::opencrate(SpArr&, Img& img, Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    MapEntity& e = data.mapinfo.entities[static_cast<std::size_t>(index)];
    const int roll = drawround(info, 9);
    std::string picture;
    if (roll >= 1 && roll <= 3) {
        e.entityname = "block105";
        e.thingextra = std::string("block137");
        picture = "block137";
    } else if (roll >= 7) {
        e.entityname = "block105";
        // The extra is emptied so that goldpile treats this as the plain pile worth 1.
        e.thingextra = {};
        picture = "block105";
    } else if (roll == 0) {
        const int stage = curstage(info);
        // Stage 12 gives tier 2, as does endless floor 45; the clamp below holds stage 20 and
        // later at tier 3. Monsters' drops divide the stage by 7, so crates reach the higher tiers
        // sooner.
        const long tier = stage == -1 ? num(data.allinfo.globalinfo.curfloor) / 20 : stage / 5;
        const std::vector<int>& kinds = kvr::getthingarr[static_cast<std::size_t>(std::clamp<long>(tier, 0, 3))];
        const int at = drawround(info, static_cast<int>(kinds.size()) - 1);
        const int kind = kinds[static_cast<std::size_t>(std::clamp(at, 0, static_cast<int>(kinds.size()) - 1))];
        // The name stays block131 here. The kind stored in the extra is what makes the next touch
        // go to takecrate.
        e.thingextra = kind;
        picture = std::string(kvr::thingarr[static_cast<std::size_t>(kind - 11)]) + "b";
    } else {
        const int stage = curstage(info);
        if (stage == 1) {
            e.entityname = "block102";
        } else if (stage >= 2 && stage <= 6) {
            // Stage 1 yields only HP potions, stages 2 to 6 add MP potions, and the cure potion
            // appears from stage 7 and in endless play.
            e.entityname = drawround(info, 1) == 0 ? "block102" : "block103";
        } else {
            static const char* const potions[3] = {"block103", "block102", "block104"};
            e.entityname = potions[drawround(info, 2)];
        }
        e.thingextra = {};
        picture = e.entityname;
    }
    kvr::setPicture(img, info, thingname(index), picture);
}

void GPDeal::takecrate(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    MapEntity& e = data.mapinfo.entities[static_cast<std::size_t>(index)];
    const StoneHead* stone = std::get_if<StoneHead>(&e.thingextra);
    const int* kind = std::get_if<int>(&e.thingextra);
    if (!stone && !kind) return;
    // One number asks getbagnum for either sort of thing. Stone grades run from 0 to 3 and
    // consumable kinds start at 11, so the two cannot be confused.
    const int want = stone ? stone->stonegrade : *kind;
    const int slot = kvr::getbagnum(data.allinfo, want);
    if (slot == -1) {
        toast(sparr, img, info, "rtext004", "Thingstage");
        return;
    }
    auto& bag = data.allinfo.bagslots;
    // The slot may lie past the end of the stored list: slot 5 with three entries stored grows it
    // to six, leaving the new ones empty.
    if (bag.size() <= static_cast<std::size_t>(slot)) bag.resize(static_cast<std::size_t>(slot) + 1);
    BagSlot& s = bag[static_cast<std::size_t>(slot)];
    // A filled slot is a stack to add to, and an empty one starts a new stack of 1. Nothing is
    // taken off the floor until one of these has succeeded.
    if (s) {
        ScrambledNumber* count = nullptr;
        if (auto* st = std::get_if<StoneItem>(&*s)) count = &st->stonecount;
        if (auto* c = std::get_if<ConsumableItem>(&*s)) count = &c->thingcount;
        if (!count) return;
        // A full stack of 99 leaves the thing lying on its cell, so it can be picked up later.
        if (num(*count) >= 99) {
            toast(sparr, img, info, "rtext017", "Thingstage");
            return;
        }
        *count = SysFigure::ChangeNum(*count, 1);
    } else if (stone) {
        s = StoneItem{stone->stonegrade, enc(1)};
    } else {
        s = ConsumableItem{*kind, enc(1)};
    }
    // stone and kind point into the entry's extra, so the picture must be named before e.clear()
    // below destroys what they point at.
    const std::string picture =
        stone ? "block" + std::to_string(116 + stone->stonegrade)
              : std::string(kvr::thingarr[static_cast<std::size_t>(std::clamp(*kind - 11, 0, 13))]) + "b";
    const int cell = e.entitycell.index();
    setvisible(img, thingname(index), false);
    e.clear();
    getthing(sparr, img, info, picture, "get", cell, "bag");
}

// Draws the item and leaves it lying in the chest; takechest moves it on the next touch. Without a
// random source the chest stays closed.
void GPDeal::openchest(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    if (!info.random) return;
    SysBuildData& data = *info.sysBuildData;
    const int stage = curstage(info);
    // Endless play skips this call, just as takechest skips savebag.
    if (stage != -1 && info.gpWinFail) info.gpWinFail->savedata(sparr, img, info);
    // Types 6, 7 and 8 are listed twice, which makes them more likely than their neighbours.
    static const int types[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 8};
    const int type = types[drawround(info, 11)];
    plat::Random& rnd = *info.random;
    EquipItem item;
    if (stage == -1) {
        const long floor = num(data.allinfo.globalinfo.curfloor);
        const bool all = floor % 100 == 0;
        // The item's level is a quarter of the floor, so floor 45 gives 11. On floors divisible by
        // 100 all four tier flags are set at once; elsewhere none is.
        item = kvr::BuildEquip(rnd, type, static_cast<int>(floor / 4), !all, all, all, all, all);
    } else {
        const int coin = drawround(info, 1);
        // Per chest tier: the tier flag for coin 0 and coin 1 (0 none, 1 green .. 4 yellow).
        static const int tiers[5][2] = {{0, 1}, {2, 1}, {2, 3}, {4, 3}, {4, 4}};
        const MapEntity& e = data.mapinfo.entities[static_cast<std::size_t>(index)];
        // Locked and unlocked codes pair up from 106, so 110 and 111 both give row 2, whose two
        // outcomes are tier 2 and tier 3.
        const int chest = std::clamp((blockcode(e.entityname) - 106) / 2, 0, 4);
        const int tier = tiers[chest][coin];
        // At most one of the last four flags is true, and tier 0 sets none of them.
        item = kvr::BuildEquip(rnd, type, stage, false, tier == 1, tier == 2, tier == 3, tier == 4);
    }
    MapEntity& e = data.mapinfo.entities[static_cast<std::size_t>(index)];
    // Storing the item also marks the chest as opened, so the next touch goes to takechest.
    e.thingextra = item;
    kvr::setPicture(img, info, thingname(index), equippicture(item));
}

void GPDeal::takechest(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    MapEntity& e = data.mapinfo.entities[static_cast<std::size_t>(index)];
    const EquipItem* item = std::get_if<EquipItem>(&e.thingextra);
    if (!item) return;
    // Asked without a kind, because equipment does not stack and needs a slot of its own. When the
    // bag is full the item stays in the chest.
    const int slot = kvr::getbagnum(data.allinfo);
    if (slot == -1) {
        toast(sparr, img, info, "rtext004", "Thingstage");
        return;
    }
    auto& bag = data.allinfo.bagslots;
    if (bag.size() <= static_cast<std::size_t>(slot)) bag.resize(static_cast<std::size_t>(slot) + 1);
    bag[static_cast<std::size_t>(slot)] = kvr::clone(*item);
    // Saved only once the item is in its slot, so the written bag already includes it.
    if (curstage(info) != -1) savebag(info);
    // item points into the entry, so its picture has to be read before the entry is cleared.
    const std::string picture = equippicture(*item);
    const int cell = e.entitycell.index();
    setvisible(img, thingname(index), false);
    e.clear();
    getthing(sparr, img, info, picture, "get", cell, "bag");
}

// Only a visual: the caller has already changed the bag, gold or food, so nothing is lost if the
// flight cannot run. The sound plays even when there is no layer to draw on.
void GPDeal::getthing(SpArr& sparr, Img& img, Sysinfo& info, const std::string& picture, const std::string& snd,
                      int cell, const std::string& target) {
    sound(info, "res/sound/" + snd + ".mp3");
    plat::ContainerPtr layer = sparr.get("Thingstage");
    if (!layer || !info.root) return;
    const double t = info.t;
    auto pic = std::make_shared<plat::Picture>(info.atlas ? info.atlas->texture(picture) : nullptr);
    pic->smoothing = t < 2;
    pic->setScale(t);
    const double side = info.cellsize * t;
    const double w = pic->width(), h = pic->height();
    const plat::Point corner = tileat(img, cell);
    plat::DisplayObject* tile = img["landbg" + std::to_string(cell)];
    // The tile and the flying picture may have different parents, so the corner is converted into
    // the layer's coordinates.
    const plat::Point from = tile && tile->parent() ? pointin(*tile->parent(), corner, *layer) : corner;
    // Centres the picture on the cell: a side of 96 and a width of 64 shift it by 16.
    pic->x = from.x + (side - w) / 2;
    pic->y = from.y + (side - h) / 2;
    layer->addChild(pic);

    // If the target control is not found, the picture ends where it began and the landing step
    // still runs.
    plat::Point to = from;
    if (plat::DisplayObject* goal = img[target]) {
        plat::Point at{goal->x, goal->y};
        // Gold and food aim 17 units left and 5 down from the control's own position, scaled by t;
        // the bag is aimed at directly.
        if (target != "bag") at = {at.x - 17 * t, at.y + 5 * t};
        to = goal->parent() ? pointin(*goal->parent(), at, *layer) : at;
    }
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    std::weak_ptr<plat::Picture> weak = pic;
    // The weak pointer lets the layer drop the picture before the flight ends. In that case the
    // removal is skipped, but setfast is still called.
    glide(info, pic, 0.6, "easeInBack", {to.x + (side - w) / 2, to.y + (side - h) / 2}).onComplete([weak, sp, im, in] {
        if (auto p = weak.lock()) {
            p->removeFromParent();
            p->dispose();
        }
        if (SysBuild2* b = sysb(*in)) b->setfast(*sp, *im, *in);
    });
}
