// The text input: SDL's text and composition events through the window's
// event pump, and the scripted headless keyboard.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/renderers.h"

using namespace plat;

namespace {

// Records what a text input delivers as labelled strings, so that comparing one vector checks both
// content and order. The window test queues SDL events and lets the pump hand them out; the
// scripted test queues calls on the input itself and hands them out at its poll. In both, what
// arrives before start is dropped.
struct Seen {
    std::vector<std::string> events;
    void attach(TextInput& in) {
        in.onText = [this](const std::string& s) { events.push_back("text " + s); };
        in.onComposition = [this](const std::string& s) { events.push_back("compose " + s); };
        in.onBackspace = [this] { events.push_back("backspace"); };
    }
};

void pushText(Uint32 type, const char* utf8) {
    SDL_Event e{};
    e.type = type;
    // The event is zeroed and at most size - 1 bytes are copied, so the text stays terminated;
    // longer text would be cut, perhaps inside a UTF-8 character.
    if (type == SDL_TEXTINPUT) std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    else std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushKey(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // The key's sym stays 0, so the pump must tell keys by scancode.
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

} // namespace

TEST(TextInput, WindowTextAndCompositionReachTheFieldOnlyWhileActive) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL picks its driver when video starts, so the variable must be set before this call.
    auto renderer = makeWindowRenderer(100, 200, "test");
    if (!renderer) GTEST_SKIP() << "no dummy video driver";
    Engine engine(std::move(renderer));
    auto text = makeSdlTextInput();
    Seen seen;
    seen.attach(*text);
    WindowEvents events;
    events.text = text.get();
    int backs = 0;
    events.onBack = [&] {
        ++backs;
        return true;
    };

    pushText(SDL_TEXTINPUT, "x");
    pushKey(SDL_SCANCODE_BACKSPACE);
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    EXPECT_TRUE(seen.events.empty()); // no field has the focus

    text->start({10, 20, 90, 40});
    EXPECT_TRUE(text->active());
    pushText(SDL_TEXTEDITING, "ni");
    pushText(SDL_TEXTINPUT, "你");
    pushKey(SDL_SCANCODE_BACKSPACE);
    pushKey(SDL_SCANCODE_ESCAPE); // still the back key
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"compose ni", "text 你", "backspace"}));
    // Escape alone counts: neither Backspace, before or after start, reached onBack.
    EXPECT_EQ(backs, 1);

    text->stop();
    seen.events.clear();
    pushText(SDL_TEXTINPUT, "y");
    EXPECT_TRUE(pumpWindowEvents(engine, events));
    EXPECT_TRUE(seen.events.empty());
}

TEST(TextInput, TheScriptedKeyboardDeliversAtThePollWhileActive) {
    ScriptedTextInput in;
    Seen seen;
    seen.attach(in);
    // Discarded rather than held back: the list after the second poll has no "text lost".
    in.type("lost");
    in.poll();
    EXPECT_TRUE(seen.events.empty());
    in.start({1, 2, 3, 4});
    in.compose("zh");
    in.type("中");
    in.backspace();
    EXPECT_TRUE(seen.events.empty()); // nothing from inside the calls
    in.poll();
    EXPECT_EQ(seen.events, (std::vector<std::string>{"compose zh", "text 中", "backspace"}));
    EXPECT_EQ(in.starts(), 1);
    // The third number is a width, not a right edge, which would give 3 - 1 = 2.
    EXPECT_DOUBLE_EQ(in.area().width, 3);
    in.stop();
    EXPECT_FALSE(in.active());
}
