/*
 * Shows short-lived pictures on named layers and moves them on frame by frame until they remove
 * themselves. Each timed job sets up its objects at once, then hands everyFrame a callback that
 * counts its own frames and returns false when done. hitImage is the shared pop-up: toast, peffect
 * and effect only fill in its arguments, while hit runs its own grow-and-fade layer. The callbacks
 * keep the addresses of sparr, sys and img, so those must outlive every running effect. The
 * counters hittime and shownum give each effect its own names in the registries, so overlapping
 * effects stay apart.
 */
#include "screens/sys_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/services.h"
#include "screens/sys_build.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "state/tables.h"
#include "state/text_number.h"

// "center-20" gives center = true and value -20, since the word "center" is six characters long;
// "40" gives value 40 with center left false.
PopCoord::PopCoord(const std::string& word) {
    if (word.rfind("center", 0) == 0) {
        center = true;
        const std::string rest = word.substr(6);
        value = kvr::leadingDecimal(rest);
    } else {
        value = kvr::leadingDecimal(word);
    }
}

namespace {

// Runs fn once a frame until it returns false, then unregisters it.
void everyFrame(Sysinfo& sys, std::function<bool()> fn) {
    // Without a root there are no frames to run on, so fn is dropped and never called.
    if (!sys.root) return;
    plat::FrameDispatcher& frames = sys.root->frames();
    // The id is known only after add returns, yet the callback needs it to unregister itself, so
    // both share it through a pointer.
    auto id = std::make_shared<plat::ListenerId>(0);
    *id = frames.add([fn = std::move(fn), id, &frames] {
        if (!fn()) frames.remove(*id);
    });
}

// With no atlas the picture is made with a null texture. Smoothing is on only while the display
// scale t is below 2.
plat::PicturePtr atlasPicture(Sysinfo& sys, const std::string& name) {
    auto pic = std::make_shared<plat::Picture>(sys.atlas ? sys.atlas->texture(name) : nullptr);
    pic->smoothing = sys.t < 2;
    return pic;
}

} // namespace

// Tells whether b is in reach of a. For b one step right and one down (dx = 1, dy = 1), type 0
// says no because the sum is 2, while types 1 and 3 say yes. The cell itself is in reach only for
// type 2, and an unknown type reaches nothing.
bool SysEffect::canatk(Cell a, Cell b, int type) {
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    switch (type) {
    case 0: return dx + dy == 1;
    case 1: return dx + dy >= 1 && dx + dy <= 2;
    case 2: return true;
    case 3: return std::max(dx, dy) == 1;
    default: return false;
    }
}

// Builds the pop-up unseen, then runs it in phases: hold frames of waiting, loset frames standing,
// showt closing frames, then removal. The arguments are copied into the callback, so a caller may
// change and reuse its struct right after the call.
void SysEffect::hitImage(SpArr& sparr, Sysinfo& sys, const std::string& S, const HitImageArgs& a, Img* img) {
    if (!sys.root) return;
    const double t = sys.t;
    auto pop = std::make_shared<plat::Container>();
    plat::DisplayPtr pic;
    double w = 0, h = 0;
    const bool talk = S == "TalkTEXT";
    if (talk) {
        // White text over a black plate at 0.8, the pair at half scale.
        // One picture per line of the text, stacked.
        auto inner = std::make_shared<plat::Container>();
        std::vector<plat::PicturePtr> lines;
        plat::Rect tb;
        std::size_t from = 0;
        // Splits at each line break. "a\nb" gives two pictures, the second placed at the height of
        // the first; a text without a break, even an empty one, still gives one picture. tb ends
        // as wide as the widest line and as high as all of them together.
        for (;;) {
            const std::size_t end = a.talk.find('\n', from);
            const std::string line = a.talk.substr(from, end == std::string::npos ? std::string::npos : end - from);
            plat::TexturePtr tex;
            if (sys.platform) tex = sys.platform->engine().textTexture(line, 24, 0xFFFFFFFF);
            auto text = std::make_shared<plat::Picture>(tex);
            text->y = tb.height;
            const plat::Rect lb = text->localBounds();
            tb.width = std::max(tb.width, lb.width);
            tb.height += lb.height;
            lines.push_back(std::move(text));
            if (end == std::string::npos) break;
            from = end + 1;
        }
        auto plate = std::make_shared<plat::Quad>(tb.width, tb.height, 0x000000FF);
        plate->setAlpha(0.8);
        // The plate goes in before the lines, so it is drawn beneath them.
        inner->addChild(plate);
        for (auto& text : lines) inner->addChild(text);
        inner->setScale(0.5 * a.orgsize * t);
        w = tb.width * 0.5 * a.orgsize * t;
        h = tb.height * 0.5 * a.orgsize * t;
        pic = inner;
    } else {
        auto p = atlasPicture(sys, S);
        p->setScale(a.orgsize * t);
        w = p->width();
        h = p->height();
        pic = p;
    }
    pop->addChild(pic);
    // pop stands where the middle of the picture belongs, and the picture is later shifted back by
    // half its size, so scaling and turning work around the middle. A speech bubble is centred
    // half a cell to the right of showx instead.
    if (talk) pop->x = (a.showx.value + sys.cellsize / 2) * t;
    else pop->x = a.showx.value * t + w / 2;
    pop->y = a.showy.value * t + h / 2;

    // The number beside one of the four number frames.
    std::string label;
    bool showNumber = false;
    if (!talk && a.namenum != -99 && img) {
        // The frame picture decides the style of its number. A number with any other picture is
        // still built in style "c" but stays invisible.
        std::string style = "c";
        if (S == "image054") style = "o";
        else if (S == "image055") style = "u";
        else if (S == "image056") style = "p";
        else if (S == "image057") style = "e";
        showNumber = style != "c";
        label = "effectshow" + std::to_string(shownum);
        SysFigure::Buildnum(sparr, sys, *img, label, a.sp, 0, LabelY{0}, 4, 2, style);
        SysFigure::point(static_cast<long long>(a.namenum), *img, sys, label, {}, 2, style);
        // Hidden for now, because the number must not appear before the picture during the hold
        // frames.
        if (auto l = img->get<NumberLabel>(label)) l->visible = false;
        ++shownum;
    }

    struct Run {
        int k = 0;
    };
    auto run = std::make_shared<Run>();
    SpArr* spp = &sparr;
    Sysinfo* sysp = &sys;
    everyFrame(sys, [a, run, spp, sysp, img, label, pop, pic, w, h, showNumber] {
        const int k = ++run->k;
        const HitImageArgs& g = a;
        // The label is looked up by name every frame instead of being kept, and each use below
        // checks for null.
        std::shared_ptr<NumberLabel> num = (!label.empty() && img) ? img->get<NumberLabel>(label) : nullptr;
        if (k <= g.hold) return true;
        // First visible frame: the pop-up joins its layer here. On a centred axis pop becomes the
        // picture's top or left edge and the picture is not shifted, so later scaling runs from
        // that edge. A centred y also adds its value as an offset.
        if (k == g.hold + 1) {
            if (plat::Container* layer = (*spp)[g.sp]) layer->addChild(pop);
            if (g.showx.center) pop->x = (sysp->fwidth - w) / 2;
            else pic->x = -w / 2;
            if (g.showy.center) pop->y = (sysp->fheight - h) / 2 + g.showy.value * sysp->t;
            else pic->y = -h / 2;
            if (num && showNumber) num->visible = true;
        }
        // With hold 0, loset 80 and showt 40, frame 81 gives c = 1, frame 120 gives c = 40, and
        // frame 121 removes the pop-up. With loset 0 closing begins on the very frame it is shown.
        const int c = k - g.hold - g.loset; // closing frame, from 1
        if (c >= 1 && c <= g.showt) {
            if (g.aphu == -1) pop->setAlpha(pop->alpha() - 1.0 / g.showt);
            pop->scaleX += g.scr;
            pop->scaleY += g.scr;
            pop->y += g.fly;
            pop->x += g.xfly;
            pop->rotation += g.rfly;
        } else if (c > g.showt) {
            if (img && !label.empty()) SysFigure::REnum(*spp, *sysp, *img, label, g.sp);
            pop->removeFromParent();
            pop->dispose(); // releases the texture whatever lunm says
            return false;
        }
        // The number is not a child of pop, so its place and alpha are copied over each frame,
        // after pop has moved.
        if (num) {
            num->x = pop->x + 2 * sysp->t;
            num->y = pop->y - 6 * sysp->t;
            num->setAlpha(pop->alpha());
        }
        return true;
    });
}

void SysEffect::toast(SpArr& sparr, Sysinfo& sys, Img& img, const std::string& textPicture, const std::string& sp,
                      const std::string& sound) {
    if (sys.playSound && !sound.empty()) sys.playSound(sound);
    // The three pictures share one timing: shown on frame 1, still until frame 80, fading over
    // frames 81 to 120.
    HitImageArgs a;
    a.showx = "center";
    a.showy = "center";
    a.showt = 40;
    a.loset = 80;
    a.sp = sp;
    for (const std::string& pic : {std::string("image047"), std::string("image058"), textPicture})
        hitImage(sparr, sys, pic, a, &img);
}

// Shows picture r on layer SP + n, with the size of num beside it unless r is "image101". With the
// defaults the layer grows by 0.15 a frame to full size on frame 7 and starts to fade on frame 31;
// waittime delays both.
void SysEffect::hit(Img& img, SpArr& sparr, Sysinfo& sys, const std::string& SP, int n, const std::string& r,
                    double num, bool citBoolean, int t, double s, double al, int waittime) {
    auto host = sparr.get(SP + std::to_string(n));
    // Leaving before the counter moves means a missing host layer uses up no name.
    if (!host || !sys.root) return;
    ++hittime;
    const std::string layerName = "hit" + std::to_string(hittime);
    const double tt = sys.t;
    auto layer = std::make_shared<plat::Container>();
    layer->name = layerName;
    layer->setScale(0);
    host->addChild(layer);
    // Registered under its own name because the number is built on the layer through that name.
    sparr.set(layerName, layer);

    auto pic = atlasPicture(sys, r);
    pic->setScale(tt);
    pic->x = -pic->width() / 2;
    pic->y = -pic->height() / 2;
    layer->addChild(pic);
    img.set("hitbg" + std::to_string(hittime), pic);

    double ox = 0, oy = 0;
    // With next() between 0 and 1 this scatters hits by -10 to 10 base units each way, so repeated
    // ones do not cover each other exactly.
    if (r != "image101") {
        ox = std::round(sys.random->next() * 20) - 10;
        oy = std::round(sys.random->next() * 20) - 10;
    }
    layer->x = sys.cellsize * tt / 2 + ox * tt;
    layer->y = sys.cellsize * tt / 2 + oy * tt;

    std::string label;
    if (r != "image101") {
        label = "num" + layerName;
        const std::string style = citBoolean ? "y" : "e";
        SysFigure::Buildnum(sparr, sys, img, label, layerName, -13, LabelY{-5}, 4, 2, style);
        // Only the whole part is shown and the sign is dropped: -12.7 appears as 12.
        SysFigure::point(static_cast<long long>(std::llabs(static_cast<long long>(num))), img, sys, label, {}, 2,
                         style);
    }

    auto k = std::make_shared<int>(0);
    SpArr* spp = &sparr;
    Sysinfo* sysp = &sys;
    Img* imgp = &img;
    // Built now, since hittime will have moved on if another hit starts before this one ends.
    const std::string bgName = "hitbg" + std::to_string(hittime);
    everyFrame(sys, [=] {
        ++*k;
        if (*k > waittime) {
            const double sc = std::min(1.0, layer->scaleX + s);
            layer->setScale(sc);
        }
        if (*k > t + waittime) {
            layer->setAlpha(layer->alpha() - al);
            if (layer->alpha() <= 0) {
                // The number goes first, while the layer it is named with is still registered.
                // Erasing both registry entries keeps them from piling up with every hit.
                if (!label.empty()) SysFigure::REnum(*spp, *sysp, *imgp, label, layerName);
                pic->removeFromParent();
                pic->dispose();
                imgp->erase(bgName);
                layer->removeFromParent();
                layer->dispose();
                spp->layers.erase(layerName);
                return false;
            }
        }
        return true;
    });
}

// After wait frames, shows the icon a.first and beside it a frame with the amount a.second. The
// pair is copied, so the caller need not keep it.
void SysEffect::peffect(SpArr& sparr, Sysinfo& sys, Img& img, const std::pair<std::string, double>& a,
                        const std::string& sp, int wait) {
    auto k = std::make_shared<int>(0);
    SpArr* spp = &sparr;
    Sysinfo* sysp = &sys;
    Img* imgp = &img;
    everyFrame(sys, [=, this] {
        if (++*k <= wait) return true;
        const double v = a.second;
        std::string frame = "image057";
        // A negative amount takes its frame whatever the icon. {"image050", -3} gives "image055"
        // with the number 3, which hitImage then draws in style "u".
        if (v < 0) frame = "image055";
        else if (a.first == "image050") frame = "image056";
        else if (a.first == "image051") frame = "image054";
        HitImageArgs g;
        g.showt = 60;
        g.loset = 0;
        g.fly = -0.5;
        g.sp = sp;
        g.showx = 4;
        g.showy = 17;
        hitImage(*spp, *sysp, a.first, g, imgp);
        g.showx = 21;
        g.showy = 25;
        // Set only after the icon's call, so the icon carries no number. The absolute value also
        // means an amount of -99 cannot be taken for the "no number" mark.
        g.namenum = std::fabs(v);
        hitImage(*spp, *sysp, frame, g, imgp);
        return false;
    });
}

// Stores party state num at once, then shows its icon on each living hero; only the icons may
// wait. States 0, 2, 3 and 4 are plain flags, the others keep the whole part of add in scrambled
// form.
void SysEffect::effect(Img& img, SpArr& sparr, Sysinfo& sys, int num, double add, const std::string& sp,
                       const std::string& sp2) {
    if (!sys.sysBuildData || num < 0 || num > 8) return;
    SysBuildData& data = *sys.sysBuildData;
    partystate& ps = data.otherinfo.partystate;
    const ScrambledNumber value = SysFigure::NumEncrypt(static_cast<std::int64_t>(add));
    switch (num) {
    case 0: ps.vulnerable = add != 0; break;
    case 1: ps.poisoned = value; break;
    case 2: ps.silenced = add != 0; break;
    case 3: ps.weakened = add != 0; break;
    case 4: ps.starving = add != 0; break;
    case 5: ps.atkbuff = value; break;
    case 6: ps.resistbuff = value; break;
    case 7: ps.defbuff = value; break;
    case 8: ps.critbuff = value; break;
    }
    SysBuild2* sysb = sys.sysBuild ? &sys.sysBuild->sysb : nullptr;
    if (sysb) sysb->setstate(sparr, img, sys);

    for (int slot = 0; slot < 3; ++slot) {
        const auto& view = data.playarr[slot];
        // Skips slots with no hero, no view or no health left.
        if (!data.allinfo.partyheroes[slot] || !view || SysFigure::ArrToNum(view->herostats.curhp) <= 0) continue;
        const std::string s = std::to_string(slot);
        // Only the attack and defence buffs pass the hero's figures on to the card again.
        if ((num == 5 || num == 7) && sysb)
            sysb->newcardnum(img, sys, sp2 + s, view->herostats.curhp, view->herostats.curmp, view->herostats.attack,
                             view->herostats.defence);
        HitImageArgs a;
        a.showx = 19;
        a.showy = 17;
        a.showt = 60;
        a.loset = 0;
        a.fly = -0.5;
        const std::string icon(kvr::statearr[num]);
        // With sp given, the icon appears on both layers of the slot after 40 frames; otherwise on
        // sp2's layer alone, at once.
        if (!sp.empty()) {
            a.hold = 40;
            a.sp = sp + s;
            hitImage(sparr, sys, icon, a, &img);
            a.sp = sp2 + s;
            hitImage(sparr, sys, icon, a, &img);
        } else {
            a.sp = sp2 + s;
            hitImage(sparr, sys, icon, a, &img);
        }
    }
}

void SysEffect::postachievements(Sysinfo& sys, SpArr&) {
    if (!sys.so || sys.so->get("state").integer(-1) != 1 || !sys.sysBuildData) return;
    const globalinfo& g = sys.sysBuildData->allinfo.globalinfo;
    // An empty list counts as all true.
    auto all = [](const std::vector<bool>& v) {
        for (bool b : v)
            if (!b) return false;
        return true;
    };
    const bool explored = all(g.stageclear);
    const bool killer = all(g.mobseen);
    const bool rescuer = SysFigure::ArrToNum(g.progress) >= 15;
    const bool darklord = kvr::flagat(g.stageclear, 30);
    auto so = sys.so;
    auto k = std::make_shared<int>(0);
    // What was earned is settled above; the posts are spread five frames apart because the record
    // holds a single achieid, and a second post in the same frame would overwrite the first.
    everyFrame(sys, [=] {
        auto post = [&](const char* id) {
            so->set("achieid", id);
            so->set("achieupdata", true);
        };
        const int f = ++*k;
        if (f == 5 && explored) post("DungeonExplored");
        if (f == 10 && killer) post("MonsterKiller");
        if (f == 15 && rescuer) post("Rescuer");
        if (f == 20) {
            if (darklord) post("DarkLordKilled");
            return false;
        }
        return true;
    });
}
