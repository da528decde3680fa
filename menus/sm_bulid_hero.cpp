// The party builder.
#include "menus/sm_bulid_hero.h"

#include "menus/sm.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

constexpr const char* kClick = "res/sound/click.mp3";
constexpr const char* kButtons[] = {"buildrnd", "buildyes", "buildclose"};

// The attack-kind pictures by weapon type.
struct AttackKind {
    const char* atk;
    const char* atk2;
};
// Indexed by weapon type, 0 to 2; roll maps any other type to the first row.
constexpr AttackKind kAttackKinds[] = {{"image007", "image011"}, {"image016", "image013"}, {"image015", "image014"}};

// Adds one stat over the three rolled items. The values are encoded, so each is decoded before
// adding; items giving 5, 0 and 12 return 17.
long sumOf(const HeroRoll& r, int stat) {
    long n = 0;
    for (const EquipItem* item : {&r.minor, &r.wepon, &r.body}) n += SysFigure::ArrToNum(item->whiterow[stat]);
    return n;
}

} // namespace

// The roll comes before the layer is shown, so the player never sees an old card. With a nonzero
// type the buttons answer only after the dialog has arrived; with type 0 they answer at once.
void SMBulidHero::BulidHero(SpArr& sparr, Sysinfo& info, Img& img, int type) {
    detach(img);
    roll(img, info);
    if (type != 0) {
        SpArr* sp = &sparr;
        Img* im = &img;
        Sysinfo* in = &info;
        kvr::dialogIn(sparr, info, "buildstage", [this, sp, im, in] { attach(*sp, *in, *im); });
        return;
    }
    if (info.playSound) info.playSound(kvr::dialogSound);
    if (plat::ContainerPtr layer = sparr.get("buildstage")) {
        // close fades this layer out. A fade still running would go on hiding the reopened
        // builder, so its tweens are dropped before alpha is set back to 1.
        if (info.root) info.root->juggler().removeTweensOf(layer.get());
        layer->visible = true;
        layer->setAlpha(1);
    }
    attach(sparr, info, img);
}

void SMBulidHero::attach(SpArr& sparr, Sysinfo& info, Img& img) {
    // Clears earlier handlers first, so attaching again never doubles them.
    detach(img);
    open_ = true;
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    kvr::ui::onPress(img, "buildrnd", [this, im, in] {
        if (in->playSound) in->playSound(kClick);
        roll(*im, *in);
    });
    kvr::ui::onPress(img, "buildyes", [this, sp, im, in] { close(*sp, *in, *im, true); });
    kvr::ui::onPress(img, "buildclose", [this, sp, im, in] { close(*sp, *in, *im, false); });
}

void SMBulidHero::detach(Img& img) {
    for (const char* b : kButtons) kvr::ui::detach(img, b);
    open_ = false;
}

void SMBulidHero::roll(Img& img, Sysinfo& info) {
    if (!info.random) return;
    // The roll on show is passed in so that the new one can differ from it. After close there is
    // none, and the first roll of the next opening is unrestricted.
    HeroRoll r = kvr::Rndhero(*info.random, info.heroroll);
    const int type = r.wepontype >= 0 && r.wepontype < 3 ? r.wepontype : 0;
    kvr::setPicture(img, info, "buildstageatk", kAttackKinds[type].atk);
    kvr::setPicture(img, info, "buildstageatk2", kAttackKinds[type].atk2);
    // Set before the roll is stored, so the accepted hero carries the same block picture as the
    // card.
    r.block = "block0";
    info.heroroll = r;

    if (info.sysBuild) {
        SysBuild2& b = info.sysBuild->sysb;
        b.changecard(img, info, "buildhero",
                     {r.minor.equipheader.equipimage, r.wepon.equipheader.equipimage, r.body.equipheader.equipimage,
                      r.face, r.bg, r.block});
        const auto& base = kvr::herobasedata; // HP, MP, ATK, DEF
        // Each number is the hero's base value plus what the three items add: a base of 100 with
        // items worth 17 shows 117.
        b.newcardnum(img, info, "buildhero", LabelValue(base[0] + sumOf(r, kvr::stat::maxhp)),
                     LabelValue(base[1] + sumOf(r, kvr::stat::maxmp)),
                     LabelValue(base[2] + sumOf(r, kvr::stat::attack)),
                     LabelValue(base[3] + sumOf(r, kvr::stat::defence)), true);
    }
}

// Without a roll or a save record, accepting does the same as cancelling: the builder fades and
// nothing is written.
void SMBulidHero::close(SpArr& sparr, Sysinfo& info, Img& img, bool accept) {
    detach(img);
    if (accept && info.heroroll && info.so) {
        // The new game is stored before Startgame runs, so play begins with the record already in
        // place.
        kvr::storePlaydata(*info.so, kvr::BuildHero(*info.heroroll));
        if (info.sysBuild) info.sysBuild->sysb.Startgame(sparr, img, info);
    }
    // Cleared only after BuildHero has read it.
    info.heroroll.reset();
    kvr::dialogFadeOut(sparr, info, "buildstage");
}
