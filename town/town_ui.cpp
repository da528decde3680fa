/*
 * Draws the resource labels and hero cards that town dialogs have in common, and finds which card
 * a point falls on. It keeps no state: the name prefix passed in selects the dialog's own
 * pictures, and the digit after it is the party slot, so drawing and hit testing must be given the
 * same prefix.
 */
#include "town/town_ui.h"

#include "screens/sys_build.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::town {

void writeResourceBar(Img& img, const Sysinfo& info, const std::string& prefix, const globalinfo& g) {
    const auto n = [](const ScrambledNumber& s) { return static_cast<long long>(SysFigure::ArrToNum(s)); };
    SysFigure::point(g.goldnum, img, info, prefix + "gold", {}, 2, "");
    // The amounts are stored scrambled, so both parts are decoded before they are added.
    SysFigure::point(n(g.foodcap) + n(g.foodbonus), img, info, prefix + "totfood", {}, 2, "");
    SysFigure::point(g.foodnum, img, info, prefix + "food", {}, 2, "");
    SysFigure::point(g.hornum, img, info, prefix + "hor", {}, 2, "");
}

void drawCard(Sysinfo& info, Img& img, const std::string& name, const HeroView& hero, const std::string& frame) {
    if (!info.sysBuild) return;
    SysBuild2& view = info.sysBuild->sysb;
    std::vector<std::string> pics(hero.cardimages.begin(), hero.cardimages.end());
    // Entry 5 of the pictures is the frame; an empty name leaves the hero's own picture there.
    if (!frame.empty()) pics[5] = frame;
    view.changecard(img, info, name, pics);
    view.newcardnum(img, info, name, hero.herostats.curhp, hero.herostats.curmp, hero.herostats.attack,
                    hero.herostats.defence, true);
}

void drawOwnCards(SpArr& sparr, Sysinfo& info, Img& img, const std::string& prefix, int selected) {
    if (!info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    for (int k = 0; k < 3; ++k) {
        const std::string name = prefix + std::to_string(k);
        plat::Container* card = sparr[name];
        const std::optional<HeroView>& hero = data.playarr[static_cast<std::size_t>(k)];
        const std::optional<HeroRecord>& rec = data.allinfo.partyheroes[static_cast<std::size_t>(k)];
        // Both halves are needed: the view supplies pictures and HP, the record the weapon.
        if (!hero || !rec) {
            if (card) card->visible = false;
            continue;
        }
        if (card) card->visible = true;
        if (plat::DisplayObject* dead = img[name + "dead"])
            dead->visible = SysFigure::ArrToNum(hero->herostats.curhp) <= 0;
        // Equiptype 2 gives "block3"; a hero without a weapon gets "block1", the same as equiptype
        // 0. A selected value outside 0 to 2 frames no card.
        const std::string frame =
            k == selected ? "block" + std::to_string(rec->weaponslot ? rec->weaponslot->equipheader.equiptype + 1 : 1)
                          : "";
        drawCard(info, img, name, *hero, frame);
    }
}

int ownCardAt(SpArr& sparr, const Sysinfo& info, const std::string& prefix, plat::Point p, int cards) {
    // The square is measured in root pixels: a cellsize of 60 at t = 2 gives sides of 120.
    const double side = info.cellsize * info.t;
    for (int k = 0; k < cards; ++k) {
        plat::Container* card = sparr[prefix + std::to_string(k)];
        // Hidden cards are skipped, so an empty party slot cannot be picked.
        if (!card || !card->shownOnScreen()) continue;
        const plat::Point corner = card->localToGlobal({0, 0});
        if (plat::Rect{corner.x, corner.y, side, side}.contains(p.x, p.y)) return k;
    }
    return -1;
}

} // namespace kvr::town
