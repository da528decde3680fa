#pragma once
// Short-lived pictures: the timed pop-up, the toast, damage numbers, stat
// changes and party-state icons; the reach test between grid cells; posting
// earned achievements.
#include <string>
#include <utility>

#include "registry/registry.h"

// A pop-up coordinate: base units, or "center" optionally followed by a
// number of units (as in "center40" or "center-20").
struct PopCoord {
    bool center = false;
    double value = 0;
    PopCoord(double v = 0) : value(v) {}
    PopCoord(int v) : value(v) {}
    PopCoord(const char* word) : PopCoord(std::string(word)) {}
    PopCoord(const std::string& word);
};

struct HitImageArgs {
    PopCoord showx = 0, showy = 0;
    int showt = 100;          // frames of the closing phase
    int loset = 10;           // frames it stands once shown
    int hold = 0;             // frames it waits unseen
    int lunm = 0;             // non-zero: release the texture when it goes
    double scr = 0;           // scale growth per closing frame
    double fly = 0;           // vertical drift per closing frame (pixels)
    double orgsize = 1;       // scale, times t
    std::string sp = "stage"; // the layer that carries it
    double aphu = -1;         // -1: fades over the closing phase
    double namenum = -99;     // -99: no number
    std::string talk;         // the text of a "TalkTEXT" speech bubble
    double xfly = 0, rfly = 0;
};

struct Cell {
    int x = 0, y = 0;
};

class SysEffect {
public:
    void hitImage(SpArr& sparr, Sysinfo& sys, const std::string& S, const HitImageArgs& a, Img* img = nullptr);
    // The standard short message: a sound, then three centred pop-ups.
    void toast(SpArr& sparr, Sysinfo& sys, Img& img, const std::string& textPicture, const std::string& sp = "stage",
               const std::string& sound = "res/sound/error.mp3");
    void hit(Img& img, SpArr& sparr, Sysinfo& sys, const std::string& SP, int n, const std::string& r, double num = 0,
             bool citBoolean = false, int t = 30, double s = 0.15, double al = 0.1, int waittime = 0);
    void peffect(SpArr& sparr, Sysinfo& sys, Img& img, const std::pair<std::string, double>& a, const std::string& sp,
                 int wait = 0);
    void effect(Img& img, SpArr& sparr, Sysinfo& sys, int num, double add, const std::string& sp = "",
                const std::string& sp2 = "Playhero");
    static bool canatk(Cell a, Cell b, int type = 0);
    void postachievements(Sysinfo& sys, SpArr& sparr);

    int hittime = 0;
    int shownum = 0;
};
