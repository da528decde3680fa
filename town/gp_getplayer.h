#pragma once
// Recruiting: four random level-1 heroes for 100 hor each into the party's
// empty slots 1 and 2 (+20 food capacity each); dismissing any hero but the
// one in slot 0 through the confirm dialog.
#include <array>
#include <optional>

#include "registry/registry.h"
#include "state/records.h"

class GPGetplayer {
public:
    void ShowGetplayerstage(SpArr& sparr, Sysinfo& info, Img& img);
    void SetGetplayerstage(SpArr& sparr, Sysinfo& info, Img& img);
    void resetwillplayer(Sysinfo& info);
    void SetWillPlayer(SpArr& sparr, Sysinfo& info, Img& img);
    void SetOwnPlayer(SpArr& sparr, Sysinfo& info, Img& img);
    // After the confirm dialog dismissed hero `num`: the choice goes back to 0.
    void dismissed(SpArr& sparr, Sysinfo& info, Img& img);

    static constexpr long price = 100;

    int num = 0; // the chosen own party slot
    std::array<std::optional<HeroRecord>, 4> willplayer;
    std::array<std::optional<HeroView>, 4> willplayer2;
    std::array<long, 4> willplayerprice{price, price, price, price};

private:
    void hire(SpArr& sparr, Sysinfo& info, Img& img, int k);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    plat::ListenerId touch_ = 0;
};
