#pragma once
// The party builder: a random first hero, rolled again as often as the player
// likes; accepting writes the new game and enters play.
#include "registry/registry.h"

class SMBulidHero {
public:
    // type 0 shows the builder at once (under the story), 1 drops it in.
    void BulidHero(SpArr& sparr, Sysinfo& info, Img& img, int type = 0);
    // A new roll, each part unlike the one shown, onto the card and the numbers.
    void roll(Img& img, Sysinfo& info);
    // Closes the builder; with `accept` the roll becomes the saved game and play begins.
    void close(SpArr& sparr, Sysinfo& info, Img& img, bool accept);

    // Whether its buttons are attached.
    bool open() const { return open_; }

private:
    void attach(SpArr& sparr, Sysinfo& info, Img& img);
    void detach(Img& img);
    bool open_ = false;
};
