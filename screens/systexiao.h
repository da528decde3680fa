#pragma once
// Particle bursts: small atlas pictures thrown from a point that fly in a
// straight line, grow, fade and remove themselves.
#include <string>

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

private:
    int live_ = 0;
};
