#pragma once
// Particle bursts: small atlas pictures thrown from a point that fly in a
// straight line, grow, fade and remove themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

#include "registry/registry.h"

struct TexiaoArgs {
    std::string Rtexture;  // the particle's atlas picture
    int Rnum = 1;          // number of particles
    int Rtime = 1;         // frames of flight before the delay is added
    int Ntime = 0;         // largest random delay, in frames
    int reload = 0;        // extra sends of each particle
    double Lr = 0;         // scale growth per frame
    double Rx = 0, Ry = 0; // origin in base units on the layer
    double Rr = -1;        // direction in degrees; -1 draws one per particle
    double Sp = 0;         // base speed
    double Rp = 0;         // weight of the random part of the speed
    double Lx = 0, Ly = 0; // origins spread along a line of this length
    std::string sp = "texiaostage";
    std::string Bmode = "add"; // "" means the normal blend mode
    int hold = 0;              // frames before the burst starts
    std::string sound;         // effect played as the burst starts
};

class Systexiao {
public:
    void texiao(Img& img, Sysinfo& sys, SpArr& sparr, const TexiaoArgs& args);
    // Particles currently alive (on a layer or waiting for their delay).
    int liveParticles() const { return live_; }

    struct Burst; // what a burst's particles share
    struct Particle {
        plat::PicturePtr pic;
        std::shared_ptr<const Burst> burst;
        double startX = 0, startY = 0; // pixels
        double stepX = 0, stepY = 0;
        double fade = 0, age = 0;
        double born = 0;          // the clock when it was sent
        std::uint64_t bornAt = 0; // passes of the flight before it was sent
        int rtime = 0, delay = 0, frame = 0, sendsLeft = 0;
        bool added = false;
    };

private:
    void fly();
    void sweep();
    std::vector<std::pair<plat::Container*, const plat::DisplayObject*>> gone_; // landed in this pass
    // Every particle in flight, in the order sent, moved by one handler.
    std::vector<Particle> flying_;
    std::size_t landed_ = 0; // entries of flying_ whose particle landed, left until enough pile up
    plat::FrameDispatcher* frames_ = nullptr;
    plat::Root* root_ = nullptr;
    plat::ListenerId flight_ = 0;
    std::uint64_t passes_ = 0;
    int live_ = 0;
};
