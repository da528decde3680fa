#include "screens/systexiao.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/random.h"

struct Systexiao::Burst {
    TexiaoArgs args;
    plat::TexturePtr texture;
    std::pair<double, double> direction; // cosine and sine of a set direction
    Sysinfo* sys = nullptr;
    SpArr* sparr = nullptr;
};

namespace {

std::pair<double, double> cosSin(double degrees) {
    const double rad = degrees * std::numbers::pi / 180.0;
    return {std::cos(rad), std::sin(rad)};
}

// Cosine and sine of the whole degrees 0..360, worked out once.
std::pair<double, double> wholeDegree(int d) {
    static const std::array<std::pair<double, double>, 361> table = [] {
        std::array<std::pair<double, double>, 361> all{};
        for (int i = 0; i <= 360; ++i) all[static_cast<std::size_t>(i)] = cosSin(i);
        return all;
    }();
    return table[static_cast<std::size_t>(d)];
}

// Draws direction, speed and delay for one flight from the start point.
void launch(Systexiao::Particle& p, const Systexiao::Burst& b, double now, std::uint64_t passes) {
    const TexiaoArgs& a = b.args;
    plat::Random& rnd = *b.sys->random;
    const double t = b.sys->t;
    double d = a.Rr;
    if (a.Rr == -1) d = std::round(rnd.next() * 360);
    const double v = (a.Sp + (std::round(rnd.next() * a.Sp * 1000) / 1000) * a.Rp) * t;
    p.delay = static_cast<int>(std::round(rnd.next() * a.Ntime));
    const auto [c, sn] = a.Rr != -1 ? b.direction : d >= 0 && d <= 360 ? wholeDegree(static_cast<int>(d)) : cosSin(d);
    p.stepX = v * t * c;
    p.stepY = v * t * sn;
    p.fade = 1.0 / (a.Rtime + p.delay);
    p.age = -p.delay;
    p.frame = 0;
    p.added = false;
    p.rtime = a.Rtime;
    p.born = now;
    p.bornAt = passes;

    p.pic = std::make_shared<plat::Picture>(b.texture);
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
    auto b = std::make_shared<Burst>();
    b->args = argsIn;
    if (argsIn.Rr != -1) b->direction = cosSin(argsIn.Rr);
    b->sys = &sys;
    b->sparr = &sparr;
    plat::FrameDispatcher& frames = sys.root->frames();
    auto holdLeft = std::make_shared<int>(argsIn.hold);
    auto start = std::make_shared<plat::ListenerId>(0);
    *start = frames.add([this, b, holdLeft, start, &frames, root = sys.root] {
        if (--*holdLeft >= 0) return;
        frames.remove(*start);
        const TexiaoArgs& args = b->args;
        Sysinfo& s = *b->sys;
        if (!args.sound.empty() && s.playSound) s.playSound(args.sound);
        const double t = s.t;
        b->texture = s.atlas ? s.atlas->texture(args.Rtexture) : nullptr;
        const int n = std::max(0, args.Rnum);
        if (n == 0) return;
        if (frames_ != &frames || !frames.contains(flight_)) {
            // The flight's handler went with its root (or there was none).
            live_ -= static_cast<int>(flying_.size() - landed_);
            flying_.clear();
            landed_ = 0;
            frames_ = &frames;
            root_ = root;
            flight_ = frames.add([this] { fly(); });
        }
        const double now = root->juggler().elapsed();
        for (int i = 0; i < n; ++i) {
            Particle p;
            p.burst = b;
            p.startX = (args.Rx + args.Lx * i / args.Rnum) * t;
            p.startY = (args.Ry + args.Ly * i / args.Rnum) * t;
            p.sendsLeft = args.reload;
            launch(p, *b, now, passes_);
            flying_.push_back(std::move(p));
            ++live_;
        }
    });
}

// Every particle one frame on, from the frame after its burst started.
void Systexiao::fly() {
    const double now = root_->juggler().elapsed();
    // Pictures that landed leave their layers together once the pass is over.
    gone_.clear();
    for (Particle& p : flying_) {
        if (!p.pic) continue; // landed earlier, not yet taken out
        // Sent in this frame (before this pass): it moves from the next one.
        if (p.born == now && p.bornAt == passes_) continue;
        plat::Picture& pic = *p.pic;
        const Burst& b = *p.burst;
        ++p.frame;
        if (!p.added && p.frame >= std::max(p.delay, 1)) {
            if (plat::Container* layer = (*b.sparr)[b.args.sp]) layer->addChild(p.pic);
            p.added = true;
        }
        if (p.frame <= p.delay) continue;
        if (p.age > p.rtime) {
            if (plat::Container* layer = pic.parent()) gone_.emplace_back(layer, &pic);
            pic.dispose();
            if (p.sendsLeft > 0) {
                --p.sendsLeft;
                launch(p, b, -1, 0); // from the next frame on, as a first flight
            } else {
                p.pic.reset();
                p.burst.reset();
                ++landed_;
                --live_;
            }
            continue;
        }
        p.age += 1;
        pic.drift(p.stepX, p.stepY, b.args.Lr, p.fade);
    }
    ++passes_;
    sweep();
    // The landed leave the list once they are half of it (moving the rest down costs).
    if (landed_ * 2 > flying_.size()) {
        std::erase_if(flying_, [](const Particle& p) { return !p.pic; });
        landed_ = 0;
    }
    if (flying_.empty() && frames_) {
        frames_->remove(flight_);
        flight_ = 0;
    }
}

// Takes the landed pictures off their layers: one at a time when few, else
// each layer's children in one pass.
void Systexiao::sweep() {
    if (gone_.size() < 3) {
        for (const auto& [layer, pic] : gone_) layer->removeChildAt(layer->childIndex(pic));
        return;
    }
    std::sort(gone_.begin(), gone_.end());
    for (std::size_t i = 0; i < gone_.size();) {
        plat::Container* layer = gone_[i].first;
        std::size_t j = i;
        while (j < gone_.size() && gone_[j].first == layer) ++j;
        const auto from = gone_.begin() + static_cast<std::ptrdiff_t>(i);
        const auto to = gone_.begin() + static_cast<std::ptrdiff_t>(j);
        std::size_t left = j - i; // looked for until all are found
        layer->removeChildrenIf([&](const plat::DisplayObject& c) {
            if (left == 0 || !c.disposed() || !std::binary_search(from, to, std::pair{layer, &c})) return false;
            --left;
            return true;
        });
        i = j;
    }
}
