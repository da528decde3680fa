// The headless text input: scripted keystrokes delivered at the next poll.
#include "platform/services.h"

namespace plat {

void ScriptedTextInput::start(const Rect& area) {
    area_ = area;
    if (!active_) ++starts_;
    active_ = true;
}

void ScriptedTextInput::stop() {
    active_ = false;
    queued_.clear();
}

void ScriptedTextInput::type(const std::string& utf8) { queued_.push_back({Kind::Text, utf8}); }
void ScriptedTextInput::compose(const std::string& utf8) { queued_.push_back({Kind::Compose, utf8}); }
void ScriptedTextInput::backspace() { queued_.push_back({Kind::Backspace, ""}); }

void ScriptedTextInput::poll() {
    // Keys pressed while no field has the focus go nowhere.
    if (!active_) {
        queued_.clear();
        return;
    }
    std::vector<Event> events;
    events.swap(queued_);
    for (const Event& e : events) {
        if (!active_) break;
        switch (e.kind) {
        case Kind::Text:
            if (auto f = onText) f(e.text);
            break;
        case Kind::Compose:
            if (auto f = onComposition) f(e.text);
            break;
        case Kind::Backspace:
            if (auto f = onBackspace) f();
            break;
        }
    }
}

} // namespace plat
