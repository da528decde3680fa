#pragma once
// Three small town-service dialogs: the bag seller, the guide and the book of
// help pages and monsters met.
#include <string>

#include "registry/registry.h"

// Ten more bag cells for (bagsize / 10) * 80 gold; saved when the dialog closes.
class GPBagUp {
public:
    void showGPBagUp(SpArr& sparr, Sysinfo& info, Img& img, const std::string& layer = "bagupstage");
    // The price of the next ten cells at this capacity.
    static long price(long bagsize) { return bagsize / 10 * 80; }

private:
    void buy(SpArr& sparr, Sysinfo& info, Img& img);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    std::string layer_ = "bagupstage";
};

// One text picture chosen by how far the player has come.
class GPZhunpc {
public:
    void showZhunpc(SpArr& sparr, Sysinfo& info, Img& img, const std::string& layer = "Zhunpcstage");
    static const char* pictureFor(long progress);

private:
    std::string layer_ = "Zhunpcstage";
};

// Ten help pages, then a page per monster kind, each shown once it was met.
class GPMobInfo {
public:
    GPMobInfo();
    // Opens at page 1; plays no sound of its own.
    void ShowMobInfo(SpArr& sparr, Sysinfo& info, Img& img, const std::string& layer = "mobinfostage");
    int page() const { return pagenum_; }

    // The help pages' pictures (the text picture is the name plus "t").
    std::array<std::string, 10> name;

private:
    void draw(Sysinfo& info, Img& img);
    void turn(Sysinfo& info, Img& img, int by);
    int pages(const Sysinfo& info) const;
    int pagenum_ = 1;
    std::string layer_ = "mobinfostage";
};
