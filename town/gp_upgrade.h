#pragma once
// Hero training: hor for one of four training levels (HP, MP, attack,
// defence) of a party hero, 1 to 24, each step dearer than the one before.
#include "registry/registry.h"

class GPUpgrade {
public:
    void ShowUpgrade(SpArr& sparr, Sysinfo& info, Img& img);
    void SetUpgrade(SpArr& sparr, Sysinfo& info, Img& img);
    void SetUpgradeHero(SpArr& sparr, Sysinfo& info, Img& img);
    void SetUpgradeHeroInfo(Sysinfo& info, Img& img);

    // Hor to raise a training level from `level` to `level` + 1.
    static long cost(long level);
    static constexpr long maxLevel = 24;

    int num = 0; // the selected party slot

private:
    void train(SpArr& sparr, Sysinfo& info, Img& img, int row);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    plat::ListenerId touch_ = 0;
};
