#pragma once
// The stage picker, the endless picker and the stairs dialog.
#include "registry/registry.h"

class GPFloorInfo {
public:
    void ShowFloorInfo(SpArr& sparr, Img& img, Sysinfo& info);
    int page() const { return pagenum; }

private:
    void draw(Img& img, Sysinfo& info);
    void close(SpArr& sparr, Img& img, Sysinfo& info, bool start);
    int pagenum = 1;
};

class GPEndless {
public:
    void showEndless(SpArr& sparr, Img& img, Sysinfo& info);
    int page() const { return static_cast<int>(Endlesspage); }

    // The highest start floor offered for a best floor of `best`.
    static long cap(long best);
    // The entry fee of a start floor.
    static long fee(long floor) { return 90 + 10 * floor; }
    // The next start floor to the right (or left) of `floor`, before clamping.
    static long stepped(long floor, bool right);

private:
    void draw(Img& img, Sysinfo& info);
    void close(SpArr& sparr, Img& img, Sysinfo& info, bool start);
    long Endlesspage = 1;
    long cap_ = 1;
};

class GPDoor {
public:
    void ShowDoor(SpArr& sparr, Img& img, Sysinfo& info);

private:
    void close(SpArr& sparr, Img& img, Sysinfo& info, bool down);
};
