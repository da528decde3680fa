#pragma once
// The reward box: a chest the player taps open; a coin then flies to the gold
// counter. Type 0 grants the ad reward (written to the save when the box has
// dropped in), type 1 shows a 600-gold grant the caller has already saved.
#include <memory>

#include "platform/display.h"
#include "registry/registry.h"

class GPBOX {
public:
    ~GPBOX();
    void showbox(SpArr& sparr, Sysinfo& info, Img& img, int neigoutype);

    int amount() const { return amount_; }

private:
    void arrived(SpArr& sparr, Sysinfo& info, Img& img);
    void openChest(SpArr& sparr, Sysinfo& info, Img& img);
    void coinLanded(Sysinfo& info, Img& img);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    void detach(Img& img);

    int type_ = 0;
    int amount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
