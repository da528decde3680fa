#pragma once
// The start menu: which buttons it shows, its button handlers, the chat
// switch, the links it opens, the web notice and the rating prompt with its
// one-time reward.
#include <functional>
#include <string>

#include "menus/sm_bulid_hero.h"
#include "registry/registry.h"

// The pages the menu opens in the system browser.
struct MenuLinks {
    std::string iosStoreMaker = "https://apps.apple.com/developer/kelvoran-games/id1000000000";
    std::string androidStoreMaker = "https://play.google.com/store/apps/developer?id=Kelvoran+Games";
    std::string makerSite;       // the maker's games site (Android, Chinese system language)
    std::string makerSecondSite; // the maker's second games site (web build)
    std::string iosStoreApp = "https://apps.apple.com/app/kelvoran/id1000000001";
    std::string downloadPage; // the maker's download page for this build version
};

class SM {
public:
    // Shows the menu's buttons by build, saved game and language.
    void startmenuset(Sysinfo& info, Img& img);
    // Opens the menu: "menustage" visible, the buttons and the per-frame check attached.
    void StartMENU(Img& img, Sysinfo& info, SpArr& sparr);
    // Per-frame check: once startBoolean is set, detaches everything the menu attached.
    void leavemenu(Img& img, Sysinfo& info);
    // The web build's notice.
    void webgold(SpArr& sparr, Sysinfo& info, Img& img);

    // A request to stop the menu's input (continue, or level entry for a new game).
    bool startBoolean = false;
    SMBulidHero bulidhero;
    MenuLinks links;
    // Opens the reward box of the given type (1: gold); connected by the world.
    std::function<void(SpArr&, Sysinfo&, Img&, int type)> showbox;

    // Whether the menu's handlers are attached.
    bool open() const { return leaveHandler_ != 0; }

private:
    void startgame(SpArr& sparr, Img& img, Sysinfo& info);
    void continuegame(SpArr& sparr, Img& img, Sysinfo& info);
    void chatswitch(Img& img, Sysinfo& info);
    void more(Sysinfo& info);
    void showrank(SpArr& sparr, Sysinfo& info, Img& img);
    void closerank(SpArr& sparr, Sysinfo& info, Img& img, bool reward);
    void openPage(Sysinfo& info, const std::string& url);

    void detachButtons(Img& img);
    plat::ListenerId leaveHandler_ = 0;
};
