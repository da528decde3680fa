#pragma once
// A display scene driven headless: an Engine with the headless renderer (or
// one the caller owns), stepped frame by frame; objects found by name in the
// tree or through a lookup the caller supplies; touches on objects or points;
// screenshots. Points and bounds are in output pixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace kvr::test {

class SceneHarness {
public:
    // Owns an Engine with a headless renderer of this size and one root over it.
    explicit SceneHarness(int width = 360, int height = 640, double frameSeconds = 1.0 / 60.0);
    // Drives an engine owned elsewhere (a headless platform's, say).
    explicit SceneHarness(plat::Engine& engine);
    ~SceneHarness();
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    plat::Engine& engine() { return *engine_; }
    // The root made by the owning constructor; else the engine's first root (may be null).
    plat::RootPtr root() const;

    void step(int frames = 1);
    // Steps until done() holds (checked after each frame); false after maxFrames.
    bool stepUntil(const std::function<bool()>& done, int maxFrames);

    // Names: the lookup (the game's object map) is asked first, then every
    // root's tree is walked by DisplayObject::name, depth first in drawing order.
    using Lookup = std::function<plat::DisplayObject*(const std::string&)>;
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }
    plat::DisplayObject* find(const std::string& name) const;
    static plat::DisplayObject* findUnder(const plat::DisplayObject& under, const std::string& name);
    bool exists(const std::string& name) const { return find(name) != nullptr; }

    // What a named object shows; defaults when it is missing.
    std::string textureName(const std::string& name) const; // "" for no picture
    bool shown(const std::string& name) const;              // visible through every parent
    double alpha(const std::string& name) const;            // the object's own alpha
    double shownAlpha(const std::string& name) const;       // multiplied through the parents
    plat::Rect bounds(const std::string& name) const;       // in output pixels
    static plat::Rect screenBounds(const plat::DisplayObject& obj);

    // Touch the centre of a named object or a point: began, then (after
    // framesBetween frames) ended, then framesAfter frames. false when the
    // object is missing.
    bool tap(const std::string& name, int framesBetween = 1, int framesAfter = 1);
    bool tapObject(const plat::DisplayObject& obj, int framesBetween = 1, int framesAfter = 1);
    void tapAt(double px, double py, int framesBetween = 1, int framesAfter = 1);
    // Began at one point, moves in steps (a frame each) to the other, ended there.
    void drag(plat::Point from, plat::Point to, int moves = 4, int framesAfter = 1);
    // A single phase, delivered at the next frame (stepped here).
    void touch(plat::TouchPhase phase, double px, double py, int framesAfter = 1);

    bool screenshot(const std::string& pngPath) { return engine_->screenshot(pngPath); }

private:
    std::unique_ptr<plat::Engine> owned_;
    plat::Engine* engine_ = nullptr;
    plat::RootPtr root_;
    Lookup lookup_;
};

} // namespace kvr::test
