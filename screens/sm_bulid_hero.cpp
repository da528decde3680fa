// The party builder.
#include "screens/sm_bulid_hero.h"

#include "platform/services.h"
#include "screens/img_add.h"
#include "screens/sys_build.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/save_form.h"
#include "state/sys_figure.h"
#include "state/tables.h"

namespace {

constexpr const char* kOpen = "res/sound/open.mp3";
constexpr const char* kClick = "res/sound/click.mp3";

// The attack-kind pictures by weapon type.
struct AttackKind {
    // The fields name the pictures that roll puts on "buildstageatk" and "buildstageatk2".
    const char* atk;
    const char* atk2;
};
// Indexed by a roll's wepontype. The range check in roll counts on exactly three rows, so a new
// weapon type needs both changed.
constexpr AttackKind kAttackKinds[] = {{"image007", "image011"}, {"image016", "image013"}, {"image015", "image014"}};

// Decodes one stat from the white rows of the three rolled pieces and adds them up; stat must be a
// valid index into whiterow.
long sumOf(const HeroRoll& r, int stat) {
    long n = 0;
    for (const EquipItem* item : {&r.minor, &r.wepon, &r.body}) n += SysFigure::ArrToNum(item->whiterow[stat]);
    return n;
}

// A name that is not registered as a picture is skipped silently.
void setPic(Sysinfo& info, Img& img, const std::string& name, const std::string& picture) {
    if (auto p = img.get<plat::Picture>(name)) kvr::setPicture(info, p.get(), picture);
}

} // namespace

// The roll comes first so the card is already filled when the layer appears. Type 0 shows the
// layer and attaches the buttons at once; any other type leaves attach to the callback of dropIn,
// whose raw pointers need the registries to outlive it.
void SMBulidHero::BulidHero(SpArr& sparr, Sysinfo& info, Img& img, int type) {
    kvr::playEffect(info, kOpen);
    roll(img, info);
    if (type == 0) {
        layer_.show(sparr, info);
        attach(sparr, info, img);
        return;
    }
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    layer_.dropIn(sparr, info, [this, sp, im, in] { attach(*sp, *in, *im); });
}

void SMBulidHero::attach(SpArr& sparr, Sysinfo& info, Img& img) {
    // Dropping the old handlers first keeps a repeated opening from stacking a second set on the
    // same buttons.
    buttons_.clear(img);
    SpArr* sp = &sparr;
    Img* im = &img;
    Sysinfo* in = &info;
    buttons_.attach(img, "buildrnd", [this, im, in] {
        kvr::playEffect(*in, kClick);
        roll(*im, *in);
    });
    buttons_.attach(img, "buildyes", [this, sp, im, in] { close(*sp, *in, *im, true); });
    buttons_.attach(img, "buildclose", [this, sp, im, in] { close(*sp, *in, *im, false); });
}

void SMBulidHero::roll(Img& img, Sysinfo& info) {
    if (!info.random) return;
    HeroRoll r = kvr::Rndhero(*info.random, info.heroroll);
    // A weapon type outside 0 to 2 falls back to row 0, so a value of 5 shows the first pair of
    // pictures.
    const int type = r.wepontype >= 0 && r.wepontype < 3 ? r.wepontype : 0;
    setPic(info, img, "buildstageatk", kAttackKinds[type].atk);
    setPic(info, img, "buildstageatk2", kAttackKinds[type].atk2);
    r.block = "block0";
    info.heroroll = r;

    if (info.sysBuild) {
        SysBuild2& b = info.sysBuild->sysb;
        b.changecard(img, info, "buildhero",
                     {r.minor.equipheader.equipimage, r.wepon.equipheader.equipimage, r.body.equipheader.equipimage,
                      r.face, r.bg, r.block});
        const auto& base = kvr::herobasedata; // HP, MP, ATK, DEF
        // Each number is the base value plus the three pieces: a base of 100 with pieces of 5, 3
        // and 0 shows 108. The final true keeps the running party's buffs out of the preview.
        b.newcardnum(img, info, "buildhero", LabelValue(base[0] + sumOf(r, kvr::stat::maxhp)),
                     LabelValue(base[1] + sumOf(r, kvr::stat::maxmp)),
                     LabelValue(base[2] + sumOf(r, kvr::stat::attack)),
                     LabelValue(base[3] + sumOf(r, kvr::stat::defence)), true);
    }
}

void SMBulidHero::close(SpArr& sparr, Sysinfo& info, Img& img, bool accept) {
    kvr::playEffect(info, kOpen);
    buttons_.clear(img);
    if (accept && info.heroroll && info.so) {
        // The hero is written to the save record before the start, because Startgame runs with its
        // default floor of -99, a new game as saved.
        kvr::storePlaydata(*info.so, kvr::BuildHero(*info.heroroll));
        if (info.sysBuild) info.sysBuild->sysb.Startgame(sparr, img, info);
    }
    // Cleared on both paths, and only after BuildHero has read the roll.
    info.heroroll.reset();
    layer_.fadeOut(sparr, info);
}
