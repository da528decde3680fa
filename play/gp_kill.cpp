// The end of every blow, rune hit or poison tick: a survivor's numbers, or the
// kill with its count, hor, drop, floor-cleared notice and vanishing burst.
#include <algorithm>

#include "platform/engine.h"
#include "platform/tween.h"
#include "play/gp.h"
#include "play/gp_atk.h"
#include "screens/combat_fx.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "state/draw.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"

using namespace kvr::fight;

namespace {

// The picture a drop shows on the floor; empty for an emptied entry.
std::string dropPicture(const MapEntity& e) {
    if (e.entityname == "block130") return "block130";
    if (e.entityname == "block105") return "block137";
    if (e.entityname != "block131") return "";
    // A grade of 2 gives "block118"; the clamp keeps a grade outside 0 to 3 on one of the four
    // stone pictures.
    if (auto stone = std::get_if<StoneHead>(&e.thingextra))
        return "block" + std::to_string(116 + std::clamp(stone->stonegrade, 0, 3));
    if (auto kind = std::get_if<int>(&e.thingextra)) {
        // Kinds are numbered from 11, so kind 13 reads thingarr[2]. A kind outside the table falls
        // through to the empty name, which vanish takes to mean that no picture is drawn.
        const int k = *kind - 11;
        if (k >= 0 && k < static_cast<int>(kvr::thingarr.size())) return std::string(kvr::thingarr[k]) + "b";
    }
    return "";
}

// A consumable kind from a tier of getthingarr, by the rounding idiom.
int tierKind(Sysinfo& info, int tier) {
    // The tier and the drawn position are both clamped, so neither can index past its table. The
    // chosen list has to hold at least one kind.
    const auto& list = kvr::getthingarr[static_cast<std::size_t>(std::clamp(tier, 0, 3))];
    const int last = static_cast<int>(list.size()) - 1;
    return list[static_cast<std::size_t>(std::clamp(kvr::drawround(*info.random, last), 0, last))];
}

// The grade of a stone dropped in `stage` (9 or higher).
int stoneGrade(Sysinfo& info, N stage) {
    // Integer division puts stages 9 to 11 in tier 0, 12 to 16 in tier 1, 17 to 21 in tier 2 and
    // 22 upwards in tier 3. Each tier admits one grade more than the last.
    const N tier = std::min<N>((stage - 7) / 5, 3);
    if (tier <= 0) return 0;
    if (tier == 1) return kvr::drawround(*info.random, 2) == 1 ? 1 : 0;
    if (tier == 2) {
        const int r = kvr::drawround(*info.random, 6);
        return r == 0 ? 2 : r <= 2 ? 1 : 0;
    }
    const int r = kvr::drawround(*info.random, 15);
    // The tests run from the rarest grade down: a draw of 5 fails the first two and gives grade 1,
    // while 7 or more gives grade 0.
    return r == 0 ? 3 : r <= 2 ? 2 : r <= 6 ? 1 : 0;
}

} // namespace

// Zero or less counts as a kill. The survivor's branch only redraws the three figures and does not
// store newhp in the entry. The kill's branch relies on its order: reward, then drop, then vanish,
// because drop rewrites the entry that vanish reads.
void GPAtk::mobdatachange(SpArr& sparr, Img& img, Sysinfo& info, long newhp, int index) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    auto& entities = data.mapinfo.entities;
    if (index < 0 || index >= static_cast<int>(entities.size())) return;
    MapEntity& mob = entities[static_cast<std::size_t>(index)];
    // Already turned into its drop (or emptied): a kill is handled once.
    if (!mob.ismob()) return;
    const std::string k = std::to_string(index);

    if (newhp > 0) {
        SysFigure::point(mob.mobstats.mobdef, img, info, "mob" + k + "def", {}, 2, "c");
        SysFigure::point(SysFigure::NumEncrypt(newhp), img, info, "mob" + k + "hp", {}, 2, "c");
        SysFigure::point(mob.mobstats.mobatk, img, info, "mob" + k + "atk", {}, 2, "c");
        return;
    }

    globalinfo& g = data.allinfo.globalinfo;
    mob.mobstats.mobhp = enc(0);
    ++g.killnum;
    const N stage = num(g.curstage), floor = num(g.curfloor);
    // Endless floor 45 pays 45 / 20 + 1 = 3, and floor 12 of a numbered stage pays 12 / 5 + 3 = 5.
    // Rank 2 doubles the result.
    N hor = stage == -1 ? floor / 20 + 1 : floor / 5 + 3;
    if (mob.mobrank == 2) hor *= 2;
    g.hornum = SysFigure::ChangeNum(g.hornum, hor);
    // A gain above 30 puts nowhor 30 below the new total, so a gain of 32 that ends at 500 sets it
    // to 470. Smaller gains leave it alone.
    if (hor > 30 && info.gp) info.gp->nowhor = num(g.hornum) - 30;

    const int lead = leader(data);
    if (info.sysEffect)
        info.sysEffect->peffect(sparr, info, img, {"image065", static_cast<double>(hor)}, heroCard(lead));
    {
        // The cell has to be taken before drop runs, since drop may clear or replace this entry.
        const plat::Point from = cellOn(sparr, img, info, mob.entitycell, "Thingstage");
        plat::Point to = objectOn(sparr, img, "hor", "Thingstage");
        to.x -= 17 * info.t;
        to.y -= 5 * info.t;
        Flight f;
        f.picture = "image065";
        f.on = "Thingstage";
        f.from = centred(info, from);
        f.to = centred(info, to);
        f.seconds = 0.6;
        f.easing = "easeInBack";
        SpArr* sp = &sparr;
        Img* im = &img;
        Sysinfo* in = &info;
        // hornum has already grown by now; setfast waits for the picture to land. The callback
        // keeps bare pointers, so sparr, img and info must outlive the 0.6 second flight.
        f.landed = [sp, im, in] {
            if (in->sysBuild) in->sysBuild->sysb.setfast(*sp, *im, *in);
        };
        fly(sparr, img, info, std::move(f));
    }
    sound(info, "res/sound/dead0.mp3");

    drop(info, index);

    // This scan comes after drop, when the dead monster's entry has already become a key, a thing
    // or an empty slot and cannot hold the floor back.
    const bool cleared = std::none_of(entities.begin(), entities.end(), [](const MapEntity& e) { return living(e); });
    if (cleared && info.sysEffect) info.sysEffect->toast(sparr, info, img, "rtext158", "stage", "");

    vanish(sparr, img, info, index);
}

void GPAtk::drop(Sysinfo& info, int index) {
    SysBuildData& data = *info.sysBuildData;
    MapEntity& mob = data.mapinfo.entities[static_cast<std::size_t>(index)];
    const globalinfo& g = data.allinfo.globalinfo;
    const N stage = num(g.curstage), floor = num(g.curfloor);
    const CellPos cell = mob.entitycell;

    if (mob.mobrank > 0) {
        // A ranked monster skips the chance roll. Only the name changes here, so the key lies on
        // the monster's own cell.
        mob.entityname = "block130"; // the floor key
        return;
    }
    const bool endless = stage == -1;
    // Stages 1 to 32 read entries 0 to 31; a higher stage keeps using the last one.
    const N chance = endless ? 10 : kvr::getarr[static_cast<std::size_t>(std::clamp<N>(stage, 1, 32) - 1)];
    if (!percent(info, chance)) {
        mob.clear();
        return;
    }
    if (kvr::drawround(*info.random, 1) == 0) {
        // The "block137" extra is the same mark opencrate leaves on its larger gold pile, and
        // goldpile pays for both alike.
        mob = MapEntity("block105", cell, std::string("block137"));
        return;
    }
    if (endless) {
        // Endless floor 45 gives tier 2, and floor 60 or deeper stays on tier 3. The numbered
        // stages below divide by 7 instead, so they reach tier 3 at stage 21.
        mob = MapEntity("block131", cell, tierKind(info, static_cast<int>(std::min<N>(floor / 20, 3))));
        return;
    }
    if (stage >= 9 && kvr::drawround(*info.random, 4) == 0) {
        mob = MapEntity("block131", cell, StoneHead{stoneGrade(info, stage)});
        return;
    }
    mob = MapEntity("block131", cell, tierKind(info, static_cast<int>(std::min<N>(stage / 7, 3))));
}

void GPAtk::vanish(SpArr& sparr, Img& img, Sysinfo& info, int index) {
    plat::ContainerPtr layer = sparr.get(mobLayer(index));
    if (!layer || !info.root) return;
    const MapEntity& left = info.sysBuildData->mapinfo.entities[static_cast<std::size_t>(index)];
    const std::string dropName = left.entityname;
    const CellPos cell = left.entitycell;
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    // The tween changes no property and serves as a 0.3 second timer. Its callback holds the layer
    // by shared pointer, but reads the map afresh because the entry can change meanwhile.
    auto wait = info.root->juggler().tween(layer, 0.3);
    wait->onComplete([sp, im, in, index, dropName, cell, layer] {
        layer->visible = false;
        SysBuildData& data = *in->sysBuildData;
        const auto& entities = data.mapinfo.entities;
        const plat::Point at = cellOn(*sp, *im, *in, cell, "Thingstage");
        const double u = in->t;
        // A drop already taken off the floor gets no picture.
        if (index < static_cast<int>(entities.size())) {
            const MapEntity& e = entities[static_cast<std::size_t>(index)];
            const std::string picture = dropPicture(e);
            // Name and cell must both still match what drop left. An emptied entry has no name and
            // so adds no picture, yet the burst below still plays.
            if (!dropName.empty() && e.entityname == dropName && e.entitycell == cell && !picture.empty() &&
                in->sysBuild)
                in->sysBuild->sysb.ImgAdd(*sp, *im, *in, "landthing" + std::to_string(index), picture, "Thingstage",
                                          at.x / u, at.y / u);
        }
        fragments(*sp, *im, *in, at, {"image078", "image079", "image080", "image081"});
        if (in->systexiao) {
            TexiaoArgs a;
            a.Rtexture = "image076";
            a.Rnum = 20;
            a.Rtime = 40;
            a.Ntime = 6;
            // cellOn returns scaled coordinates, while these arguments are in unscaled units;
            // dividing by t and adding half a cell puts the burst at the cell's centre.
            a.Rx = at.x / u + in->cellsize / 2;
            a.Ry = at.y / u + in->cellsize / 2;
            a.Sp = 1.2;
            a.Rp = 0.8;
            a.sp = "Thingstage";
            a.Bmode = "add";
            in->systexiao->texiao(*im, *in, *sp, a);
        }
        if (in->sysBuild) in->sysBuild->sysb.showMoveOrAtk(*sp, *im, *in);
    });
}
