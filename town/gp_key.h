#pragma once
// The gift-code dialog: eight digits 1 to 9 changed by touch and sent to the
// maker's server; an accepted code grants 600 gold through the reward box.
#include <array>
#include <memory>
#include <string>

#include "platform/display.h"
#include "registry/registry.h"

class GPBOX;

class GPKey {
public:
    ~GPKey();
    // Expects the input lock to be set already and leaves it set.
    void showkey(SpArr& sparr, Sysinfo& info, Img& img);

    const std::array<int, 8>& digits() const { return digits_; }
    // The reward box that pays an accepted code out (its sibling in GPNeiGou).
    GPBOX* box = nullptr;
    std::string code() const;

private:
    void attach(SpArr& sparr, Sysinfo& info, Img& img);
    void detach(SpArr& sparr, Img& img);
    void send(SpArr& sparr, Sysinfo& info, Img& img);
    void accepted(SpArr& sparr, Sysinfo& info, Img& img);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    void setDigit(Sysinfo& info, Img& img, int i, int d);

    std::array<int, 8> digits_{1, 1, 1, 1, 1, 1, 1, 1};
    // Each opening is its own: a reply meant for an earlier one grants nothing.
    int opening_ = 0;
    bool open_ = false;
    plat::ListenerId touch_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
