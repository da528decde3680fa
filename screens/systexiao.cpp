/*
 * Throws bursts of fading pictures, driven by two frame listeners per burst. The first counts down
 * the hold, plays the sound, creates the particles and removes itself; the second moves them and
 * goes when the last has landed for good. The listeners share ownership of the Burst, so nothing
 * else has to keep it. They hold plain pointers to the Systexiao, the Sysinfo and the layers,
 * which must outlive the burst.
 */
#include "screens/systexiao.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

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
void launch(Particle& p, const TexiaoArgs& a, const plat::TexturePtr& tex, Sysinfo& sys) {
    plat::Random& rnd = *sys.random;
    const double t = sys.t;
    double d = a.Rr;
    if (a.Rr == -1) d = std::round(rnd.next() * 360);
    // With Sp 4, Rp 0.5 and t 1 the speed falls between 4 and 6.
    const double v = (a.Sp + (std::round(rnd.next() * a.Sp * 1000) / 1000) * a.Rp) * t;
    p.delay = static_cast<int>(std::round(rnd.next() * a.Ntime));
    const double rad = d * std::numbers::pi / 180.0;
    p.stepX = v * t * std::cos(rad);
    p.stepY = v * t * std::sin(rad);
    // Age starts at minus the delay, so with Rtime 10 and delay 5 a particle moves on frames 6 to
    // 21 and is removed on frame 22. The fade is then 1/15, which takes off a full 1 in 15 of
    // those 16 moves.
    p.fade = 1.0 / (a.Rtime + p.delay);
    p.age = -p.delay;
    p.frame = 0;
    p.added = false;

    p.pic = std::make_shared<plat::Picture>(tex);
    p.pic->smoothing = t < 2;
    p.pic->pivotX = p.pic->localBounds().width / 2;
    p.pic->pivotY = p.pic->localBounds().height / 2;
    p.pic->setScale(t);
    if (!a.Bmode.empty()) p.pic->blend = plat::BlendMode::Add;
    p.pic->x = p.startX;
    p.pic->y = p.startY;
}

struct Burst {
    TexiaoArgs args;
    int holdLeft = 0;
    plat::TexturePtr texture;
    std::vector<Particle> particles;
    std::size_t flying = 0;
    plat::ListenerId start = 0, flight = 0;
};

} // namespace

void Systexiao::texiao(Img& img, Sysinfo& sys, SpArr& sparr, const TexiaoArgs& argsIn) {
    (void)img;
    if (!sys.root) return;
    auto b = std::make_shared<Burst>();
    b->args = argsIn;
    b->holdLeft = argsIn.hold;
    plat::FrameDispatcher& frames = sys.root->frames();
    Sysinfo* sysp = &sys;
    SpArr* spp = &sparr;
    b->start = frames.add([this, b, sysp, spp, &frames] {
        // With hold 3, three frames pass and the fourth starts the burst; hold 0 starts it on the
        // first call.
        if (--b->holdLeft >= 0) return;
        frames.remove(b->start);
        const TexiaoArgs& args = b->args;
        if (!args.sound.empty() && sysp->playSound) sysp->playSound(args.sound);
        const double t = sysp->t;
        b->texture = sysp->atlas ? sysp->atlas->texture(args.Rtexture) : nullptr;
        const int n = std::max(0, args.Rnum);
        b->particles.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Particle& p = b->particles[static_cast<std::size_t>(i)];
            // Rnum 4 and Lx 100 give offsets 0, 25, 50 and 75: the far end of the line is left
            // out.
            p.startX = (args.Rx + args.Lx * i / args.Rnum) * t;
            p.startY = (args.Ry + args.Ly * i / args.Rnum) * t;
            p.sendsLeft = args.reload;
            launch(p, args, b->texture, *sysp);
            ++live_;
        }
        b->flying = b->particles.size();
        // Only a landing removes the flight handler, so an empty burst must not add one.
        if (b->flying == 0) return;
        // One handler moves the whole burst, each particle in turn, from the next frame.
        b->flight = frames.add([this, b, sysp, spp, &frames] {
            const TexiaoArgs& args = b->args;
            for (Particle& p : b->particles) {
                if (!p.pic) continue; // landed for good
                ++p.frame;
                // A delay of 5 puts the picture on the layer on frame 5, one frame before it
                // moves; with delay 0 both happen on frame 1.
                if (!p.added && p.frame >= std::max(p.delay, 1)) {
                    if (plat::Container* layer = (*spp)[args.sp]) layer->addChild(p.pic);
                    p.added = true;
                }
                if (p.frame <= p.delay) continue;
                if (p.age > args.Rtime) {
                    p.pic->removeFromParent();
                    p.pic->dispose();
                    if (p.sendsLeft > 0) {
                        --p.sendsLeft;
                        // The same slot flies again from its old start point with a new picture
                        // and new random draws; flying and live_ count it until its last landing.
                        launch(p, args, b->texture, *sysp);
                    } else {
                        p.pic.reset();
                        --live_;
                        if (--b->flying == 0) frames.remove(b->flight);
                    }
                    continue;
                }
                p.age += 1;
                p.pic->x += p.stepX;
                p.pic->y += p.stepY;
                p.pic->scaleX += args.Lr;
                p.pic->scaleY += args.Lr;
                p.pic->setAlpha(p.pic->alpha() - p.fade);
            }
        });
    });
}
