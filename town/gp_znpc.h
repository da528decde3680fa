#pragma once
// The delivery quest: one to three kinds of consumables in given numbers;
// handing them in raises the food capacity for good and refills the food.
#include <array>
#include <vector>

#include "registry/registry.h"

class GPZnpc {
public:
    struct Wanted {
        int kind = 11; // ThingKind 11 to 24
        int count = 1; // 1 to 6
        bool operator==(const Wanted&) const = default;
    };

    void ShowZnpc(SpArr& sparr, Sysinfo& info, Img& img);
    // Rolls a new request when asked to or when none is held, and draws it.
    void setZnpc(SpArr& sparr, Sysinfo& info, Img& img, bool roll);
    // The food capacity a request adds: the sum of price * count, / 10.
    static int reward(const std::vector<Wanted>& wanted);
    // The item boxes' x positions (pixels) for one, two and three kinds (entry 0 empty).
    static std::array<std::vector<double>, 4> boxX(double fwidth, double t);

    std::vector<Wanted> missionthing; // the request; empty when none is held
    int price = 0;                    // its reward
    std::array<std::vector<double>, 4> xarr;

private:
    void roll(Sysinfo& info);
    void handIn(SpArr& sparr, Sysinfo& info, Img& img);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
};
