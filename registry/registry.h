#pragma once
// The registry every operation is handed: Sysinfo (31 slots), the layer map
// SpArr and the object map Img.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display.h"
#include "platform/value.h"
#include "state/records.h"

namespace plat {
class Platform;
class Root;
class TextureAtlas;
class Random;
class SaveRecord;
} // namespace plat

namespace kvr {
class MakerServer;
}

// Layer name -> container. Every screen and dialog layer ends in "stage".
struct SpArr {
    std::unordered_map<std::string, plat::ContainerPtr> layers;
    plat::Container* operator[](const std::string& n) const {
        auto it = layers.find(n);
        return it == layers.end() ? nullptr : it->second.get();
    }
    plat::ContainerPtr get(const std::string& n) const {
        auto it = layers.find(n);
        return it == layers.end() ? nullptr : it->second;
    }
    // A layer built again under its name rests where its new construction puts it.
    void set(const std::string& n, plat::ContainerPtr c) {
        layers[n] = std::move(c);
        places.erase(n);
    }
    bool has(const std::string& n) const { return layers.count(n) != 0; }
    // Each dialog layer's resting y, taken where construction put it (kvr::dialogIn and kin).
    std::unordered_map<std::string, double> places;
};

// Control or picture name -> display object.
struct Img {
    std::unordered_map<std::string, plat::DisplayPtr> objects;
    plat::DisplayObject* operator[](const std::string& n) const {
        auto it = objects.find(n);
        return it == objects.end() ? nullptr : it->second.get();
    }
    template <class T> std::shared_ptr<T> get(const std::string& n) const {
        auto it = objects.find(n);
        return it == objects.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    void set(const std::string& n, plat::DisplayPtr o) { objects[n] = std::move(o); }
    bool has(const std::string& n) const { return objects.count(n) != 0; }
    void erase(const std::string& n) { objects.erase(n); }
};

namespace kvr {
// The play screen's rolling HUD counters (GP's): what the counters show while
// they roll toward the stored values. A change larger than the roll can show
// at once presets them near the new value.
struct HudCounters {
    long nowgold = 0;
    long nowfood = 0;
    long nowhor = 0;
    long nowhp = 0;
    long nowmp = 0;
};
} // namespace kvr

// Registry classes (one object each).
class SysBuild;
class SysLoadingstage;
class SM;
class SysBuildData;
class SysEffect;
class SysFigure;
class GP;
class GPAtk;
class SysSetting;
class GPBagSet;
class GPBag;
class GPMobMove;
class SysVersion;
class GPWinFail;
class Systexiao;
class SysStory;
class SysConfirm;
class GPTalk;
class StartLog;

namespace kvr {
struct EquipIds;
struct BonusPair;
// 0 Android, 1 iOS, 2 web.
enum class BuildVariant { Android = 0, IOS = 1, Web = 2 };
} // namespace kvr

struct Sysinfo {
    // Slots 0..3
    double t = 1;
    double fwidth = 360;
    double fheight = 640;
    double cellsize = 58;
    // Slot 4: equipment and face picture ids (the content tables own them)
    const kvr::EquipIds* equipids = nullptr;
    // Slot 5: the roll the party builder shows; empty while it is closed
    std::optional<HeroRoll> heroroll;
    // Slot 6: the language atlas
    plat::TextureAtlas* atlas = nullptr;
    // Slot 9: the equipment bonus table by equipment group
    const std::array<std::vector<kvr::BonusPair>, 8>* bonustable = nullptr;
    // Slot 11: the start-up log (owned by the World)
    StartLog* startlog = nullptr;
    // Slots 7..27: the registry classes (owned by the World)
    SysBuild* sysBuild = nullptr;
    SysLoadingstage* sysLoadingstage = nullptr;
    SM* sm = nullptr;
    SysBuildData* sysBuildData = nullptr;
    SysEffect* sysEffect = nullptr;
    SysFigure* sysFigure = nullptr;
    GP* gp = nullptr;
    GPAtk* gpAtk = nullptr;
    SysSetting* sysSetting = nullptr;
    GPBagSet* gpBagSet = nullptr;
    GPBag* gpBag = nullptr;
    GPMobMove* gpMobMove = nullptr;
    SysVersion* sysVersion = nullptr;
    GPWinFail* gpWinFail = nullptr;
    Systexiao* systexiao = nullptr;
    SysStory* sysStory = nullptr;
    SysConfirm* sysConfirm = nullptr;
    GPTalk* gpTalk = nullptr;
    // Slot 25
    std::string buildversion;
    // Slot 28 stays 0
    int slot28 = 0;
    // Slot 29
    bool zhcn = false;
    // Slot 30: unset until the probe reports
    std::optional<int> storeblocked;

    // Not slots: what the world runs on.
    kvr::BuildVariant build = kvr::BuildVariant::Android;
    plat::Platform* platform = nullptr;
    plat::Root* root = nullptr;
    plat::Random* random = nullptr;
    // The world's requests to the maker's web server.
    kvr::MakerServer* server = nullptr;
    // The save record of this build, shared with the host (the game side's `so`).
    std::shared_ptr<plat::SaveRecord> so;
    // Plays a sound effect by path; the World wires it to SysLoadingstage::PlaySound
    // so that screens code can play effects without depending on the shell.
    std::function<void(const std::string&)> playSound;
    // Fades the loading cover "bgstage" out (SysLoadingstage::Fade), for level entry.
    std::function<void()> fadeCover;
    // The play screen's input lock (GPDeal's moveboolean) and its HUD counters
    // (GP's), for the dialogs that hand back to it; set by the World.
    bool* moveLock = nullptr;
    kvr::HudCounters* counters = nullptr;
};
