#pragma once
// Renderer backends and the SDL window's event pump. Only platform code uses these.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/services.h"

namespace plat {

// No window: draws into an offscreen buffer only when a screenshot is asked for.
std::unique_ptr<Renderer> makeHeadlessRenderer(int width, int height);
// The same offscreen buffer, drawn into at every drawn frame (for measuring).
std::unique_ptr<Renderer> makeOffscreenRenderer(int width, int height);

// Opens a resizable portrait SDL window (GPU renderer where there is one, the
// software renderer otherwise). The game's size is width x height, or as
// planWindow chooses for a side of 0; nullptr when no window can be opened
// (also when SDL finds no display and would draw into memory).
std::unique_ptr<Renderer> makeWindowRenderer(int width, int height, const std::string& title);

// The number of pixels in which two PNG files differ; -1 when either cannot be
// read or their sizes differ.
long pngDifference(const std::string& a, const std::string& b);

struct WindowEvents {
    std::function<void(bool active)> onActive;
    std::function<bool()> onBack; // true: swallowed
    // While text input runs: what goes to the text field.
    TextInput* text = nullptr;
};

// The SDL text input (its events arrive through pumpWindowEvents).
std::unique_ptr<TextInput> makeSdlTextInput();

// Pumps the window's events: mouse and touch become engine.touch() calls.
// Returns false once the window was asked to close.
bool pumpWindowEvents(Engine& engine, const WindowEvents& events);

} // namespace plat
