#include "screens/systexiao.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/random.h"

namespace {

struct Particle {
    plat::PicturePtr pic;
    double startX = 0, startY = 0; // pixels
    double stepX = 0, stepY = 0;
    double fade = 0;
    double age = 0;
    int delay = 0;
    int frame = 0;
    int sendsLeft = 0;
    bool added = false;
};

// Draws direction, speed and delay for one flight from the start point.
void launch(Particle& p, const TexiaoArgs& a, Sysinfo& sys) {
    plat::Random& rnd = *sys.random;
    const double t = sys.t;
    double d = a.Rr;
    if (a.Rr == -1) d = std::round(rnd.next() * 360);
    const double v = (a.Sp + (std::round(rnd.next() * a.Sp * 1000) / 1000) * a.Rp) * t;
    p.delay = static_cast<int>(std::round(rnd.next() * a.Ntime));
    const double rad = d * std::numbers::pi / 180.0;
    p.stepX = v * t * std::cos(rad);
    p.stepY = v * t * std::sin(rad);
    p.fade = 1.0 / (a.Rtime + p.delay);
    p.age = -p.delay;
    p.frame = 0;
    p.added = false;

    p.pic = std::make_shared<plat::Picture>(sys.atlas ? sys.atlas->texture(a.Rtexture) : nullptr);
    p.pic->smoothing = t < 2;
    p.pic->pivotX = p.pic->localBounds().width / 2;
    p.pic->pivotY = p.pic->localBounds().height / 2;
    p.pic->setScale(t);
    if (!a.Bmode.empty()) p.pic->blend = plat::BlendMode::Add;
    p.pic->x = p.startX;
    p.pic->y = p.startY;
}

} // namespace

void Systexiao::texiao(Img& img, Sysinfo& sys, SpArr& sparr, const TexiaoArgs& argsIn) {
    (void)img;
    if (!sys.root) return;
    auto args = std::make_shared<TexiaoArgs>(argsIn);
    auto holdLeft = std::make_shared<int>(args->hold);
    plat::FrameDispatcher& frames = sys.root->frames();
    Sysinfo* sysp = &sys;
    SpArr* spp = &sparr;
    auto startId = std::make_shared<plat::ListenerId>(0);
    *startId = frames.add([this, args, holdLeft, startId, sysp, spp, &frames] {
        if (--*holdLeft >= 0) return;
        frames.remove(*startId);
        if (!args->sound.empty() && sysp->playSound) sysp->playSound(args->sound);
        const double t = sysp->t;
        for (int i = 0; i < args->Rnum; ++i) {
            auto p = std::make_shared<Particle>();
            p->startX = (args->Rx + args->Lx * i / args->Rnum) * t;
            p->startY = (args->Ry + args->Ly * i / args->Rnum) * t;
            p->sendsLeft = args->reload;
            launch(*p, *args, *sysp);
            ++live_;
            auto id = std::make_shared<plat::ListenerId>(0);
            *id = frames.add([this, p, args, id, sysp, spp, &frames] {
                plat::Container* layer = (*spp)[args->sp];
                ++p->frame;
                if (!p->added && p->frame >= std::max(p->delay, 1)) {
                    if (layer) layer->addChild(p->pic);
                    p->added = true;
                }
                if (p->frame <= p->delay) return;
                if (p->age > args->Rtime) {
                    p->pic->removeFromParent();
                    p->pic->dispose();
                    if (p->sendsLeft > 0) {
                        --p->sendsLeft;
                        launch(*p, *args, *sysp);
                    } else {
                        p->pic.reset();
                        frames.remove(*id);
                        --live_;
                    }
                    return;
                }
                p->age += 1;
                p->pic->x += p->stepX;
                p->pic->y += p->stepY;
                p->pic->scaleX += args->Lr;
                p->pic->scaleY += args->Lr;
                p->pic->setAlpha(p->pic->alpha() - p->fade);
            });
        }
    });
}
