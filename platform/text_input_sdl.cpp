// The desktop text input: SDL's text-input events, with the system's input
// method (its candidate list shown beside the field).
#include <SDL.h>

#include "platform/renderers.h"

namespace plat {

namespace {

class SdlTextInput final : public TextInput {
public:
    SdlTextInput() { SDL_StopTextInput(); } // SDL starts with text input on
    ~SdlTextInput() override {
        if (active_) SDL_StopTextInput();
    }
    void start(const Rect& area) override {
        SDL_Rect r{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
                   static_cast<int>(area.height)};
        SDL_SetTextInputRect(&r);
        if (!active_) SDL_StartTextInput();
        active_ = true;
    }
    void stop() override {
        if (active_) SDL_StopTextInput();
        active_ = false;
    }
    bool active() const override { return active_; }

private:
    bool active_ = false;
};

} // namespace

std::unique_ptr<TextInput> makeSdlTextInput() { return std::make_unique<SdlTextInput>(); }

} // namespace plat
