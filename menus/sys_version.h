#pragma once
// The version notice: the notice type for this build's version is fetched
// from the maker's server into the save key `version`; a stored type 1
// (update offered) or 2 (update required) opens "versionstage" at the end of
// every start of the game world.
#include <array>
#include <memory>

#include "online/maker_server.h"
#include "platform/services.h"
#include "registry/registry.h"

class SysVersion {
public:
    SysVersion(kvr::MakerServer& server, plat::Browser& browser);
    ~SysVersion();
    SysVersion(const SysVersion&) = delete;
    SysVersion& operator=(const SysVersion&) = delete;

    // Asks for the notice type; the reply is stored in `version` and flushed.
    void allversionload(Sysinfo& info);
    // Opens the notice for type 1 or 2 (anything else opens nothing).
    void showversion(SpArr& sparr, Sysinfo& info, Img& img, int type);
    // Opens the update page: the fixed store page while the store is
    // reachable, else the address the server hands out.
    void versionload(Sysinfo& info);

    // Takes the x positions of "versiona" and "versionb" as the build placed them.
    void placed(const Img& img);
    // The built x positions (pixels) of "versiona" and "versionb".
    std::array<double, 2> buttonarr{};
    int shownType() const { return type_; }

private:
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    void detach(Img& img);

    kvr::MakerServer& server_;
    plat::Browser& browser_;
    int type_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
