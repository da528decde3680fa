#pragma once
// Consumables used on a hero or the party, and the food cost of the leading
// hero's actions. They change allinfo and playarr only; the callers save.
#include <functional>
#include <optional>
#include <string>

class SysBuildData;

namespace kvr {

// What the game shows when these operations change the state. The screens
// and the fail panel wire them; an unset hook is skipped.
struct PlayHooks {
    std::function<void()> setstate;   // redraw the status icons
    std::function<void()> clearstate; // afflictions were reset: redraw (the state is already cleared)
    std::function<void()> setfast;    // redraw the quick-use bar
    // A party state was set (entry num of partystate, already written): its icons;
    // `sp` is "BagHero" while the bag screen shows, else empty.
    std::function<void(int num, double add, const std::string& sp)> effect;
    // A stat-change pop-up on the layer `sp` after `wait` frames.
    std::function<void(const std::string& icon, double amount, const std::string& sp, int wait)> peffect;
    // The standard short message with a text picture.
    std::function<void(const std::string& textPicture)> toast;
    // The fail test: opens the fail panel when the whole party is down.
    std::function<void()> testfail;
    // Preset the rolling HUD counters.
    std::function<void(int)> presetfood, presethp, presetmp;
    // Whether the bag screen ("Bagstage") shows.
    std::function<bool()> bagshowing;
};

// The stat pop-up a consumable asks its caller to show.
struct ThingPopup {
    std::string icon; // "image051" HP, "image050" MP, "image053" food
    int amount = 0;   // the amount asked for, not what fitted under the cap
    int kind = 0;
    bool operator==(const ThingPopup&) const = default;
};

// Applies ThingKind n (11..24) to party slot i (or the party). Empty for
// kinds 21 to 24, an unknown kind, or a slot that holds no hero.
std::optional<ThingPopup> usething(SysBuildData& data, const PlayHooks& hooks, int i, int n);

// Charges the food of one action (m is negative): hunger, the food deficit's
// damage, regeneration on a step or walk, poison. Nothing in the town.
void costfood(SysBuildData& data, const PlayHooks& hooks, int m, const std::string& sp, bool moving = false);

} // namespace kvr
