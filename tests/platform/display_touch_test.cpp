// Touch routing by name: topmost target, bubbling, buttons, handler changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/support/scene_harness.h"

using namespace plat;
using kvr::test::SceneHarness;

namespace {

const char* phaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    }
    return "?";
}

// root
//   "menu" layer
//     "ok" button at (20, 20), 100 x 40, skin "okplate" + "oklabel"
//     "panel" quad at (20, 100), 100 x 100
//   "dialog" layer
//     "cover" quad at (60, 120), 100 x 100 (overlaps "panel")
struct Scene {
    SceneHarness h{360, 640};
    ContainerPtr menu = std::make_shared<Container>();
    ContainerPtr dialog = std::make_shared<Container>();
    ButtonPtr ok = std::make_shared<Button>();
    QuadPtr panel = std::make_shared<Quad>(100, 100, 0x00FF00FF);
    QuadPtr cover = std::make_shared<Quad>(100, 100, 0x0000FFFF);
    std::vector<std::string> log; // "<handler object>:<phase>:<target>"
    int triggered = 0;

    Scene() {
        menu->name = "menu";
        dialog->name = "dialog";
        ok->name = "ok";
        panel->name = "panel";
        cover->name = "cover";
        auto plate = std::make_shared<Quad>(100, 40, 0x808080FF);
        plate->name = "okplate";
        auto label = std::make_shared<Quad>(60, 20, 0xFFFFFFFF);
        label->name = "oklabel";
        label->x = 20;
        label->y = 10;
        ok->skin()->addChild(plate);
        ok->skin()->addChild(label);
        ok->x = 20;
        ok->y = 20;
        panel->x = 20;
        panel->y = 100;
        cover->x = 60;
        cover->y = 120;
        h.root()->addChild(menu);
        h.root()->addChild(dialog);
        menu->addChild(ok);
        menu->addChild(panel);
        dialog->addChild(cover);
        for (DisplayObject* o : {static_cast<DisplayObject*>(menu.get()), static_cast<DisplayObject*>(dialog.get()),
                                 static_cast<DisplayObject*>(panel.get())})
            o->onTouch([this, o](TouchEvent& ev) {
                log.push_back(o->name + ":" + phaseName(ev.phase) + ":" + ev.target->name);
            });
        ok->onTriggered([this] { ++triggered; });
    }
};

} // namespace

TEST(Touch, TopmostObjectGetsItAndItBubbles) {
    Scene s;
    // Where "cover" overlaps "panel", the later layer wins; only its parents hear it.
    s.h.tapAt(70, 130);
    EXPECT_EQ(s.log, (std::vector<std::string>{"dialog:began:cover", "dialog:ended:cover"}));
    s.log.clear();
    // Outside the overlap "panel" gets it, then its layer.
    s.h.tapAt(30, 110);
    EXPECT_EQ(s.log, (std::vector<std::string>{"panel:began:panel", "menu:began:panel", "panel:ended:panel",
                                               "menu:ended:panel"}));
    s.log.clear();
    // Hidden or untouchable objects are passed over.
    s.cover->touchable = false;
    s.h.tapAt(70, 130, 1, 1);
    s.cover->touchable = true;
    s.dialog->visible = false;
    s.h.tapAt(70, 130);
    EXPECT_EQ(s.log, (std::vector<std::string>{"panel:began:panel", "menu:began:panel", "panel:ended:panel",
                                               "menu:ended:panel", "panel:began:panel", "menu:began:panel",
                                               "panel:ended:panel", "menu:ended:panel"}));
    s.log.clear();
    s.h.tapAt(300, 600); // nothing there
    EXPECT_TRUE(s.log.empty());
}

TEST(Touch, StoppedEventGoesNoFurther) {
    Scene s;
    s.panel->onTouch([](TouchEvent& ev) { ev.stopped = true; });
    s.h.tapAt(30, 110);
    EXPECT_EQ(s.log, (std::vector<std::string>{"panel:began:panel", "panel:ended:panel"}));
}

TEST(Touch, MovedAndEndedFollowTheObjectThatBegan) {
    Scene s;
    s.h.drag({30, 110}, {150, 200}, 2); // ends over "cover"
    EXPECT_EQ(s.log, (std::vector<std::string>{"panel:began:panel", "menu:began:panel", "panel:moved:panel",
                                               "menu:moved:panel", "panel:moved:panel", "menu:moved:panel",
                                               "panel:ended:panel", "menu:ended:panel"}));
    s.log.clear();
    // A new press while one is held ends the held one first.
    s.h.touch(TouchPhase::Began, 30, 110);
    s.h.touch(TouchPhase::Began, 150, 200);
    EXPECT_EQ(s.log, (std::vector<std::string>{"panel:began:panel", "menu:began:panel", "panel:ended:panel",
                                               "menu:ended:panel", "dialog:began:cover"}));
    // The object that began is removed before the end: no crash, nothing heard.
    s.log.clear();
    s.cover->removeFromParent();
    s.cover->dispose();
    s.h.touch(TouchPhase::Ended, 150, 200);
    EXPECT_TRUE(s.log.empty());
    EXPECT_FALSE(s.h.engine().touchActive());
}

TEST(Button, TriggersOnlyWhenPressBeginsAndEndsOnIt) {
    Scene s;
    EXPECT_TRUE(s.h.tap("ok"));
    EXPECT_EQ(s.triggered, 1);
    // The label on top is the target and the press bubbles through the button.
    EXPECT_EQ(s.log, (std::vector<std::string>{"menu:began:oklabel", "menu:ended:oklabel"}));

    struct Case {
        const char* what;
        Point from, to;
        int want;
    };
    const Case cases[] = {
        {"ends outside", {30, 30}, {30, 300}, 0},
        {"begins outside", {30, 300}, {30, 30}, 0},
        {"slides within", {25, 25}, {115, 55}, 1},
    };
    for (const auto& c : cases) {
        s.triggered = 0;
        s.h.drag(c.from, c.to, 3);
        EXPECT_EQ(s.triggered, c.want) << c.what;
    }
    // Off and back on again still counts.
    s.triggered = 0;
    s.h.touch(TouchPhase::Began, 30, 30);
    EXPECT_TRUE(s.ok->pressed());
    EXPECT_LT(s.ok->skin()->scaleX, 1); // pressed look
    s.h.touch(TouchPhase::Moved, 30, 300);
    EXPECT_FALSE(s.ok->pressed());
    EXPECT_DOUBLE_EQ(s.ok->skin()->scaleX, 1);
    s.h.touch(TouchPhase::Moved, 118, 58); // the edge, outside the pressed look's shrunken area
    EXPECT_TRUE(s.ok->pressed());
    s.h.touch(TouchPhase::Ended, 118, 58);
    EXPECT_EQ(s.triggered, 1);
    EXPECT_FALSE(s.ok->pressed());
    EXPECT_DOUBLE_EQ(s.ok->skin()->scaleX, 1);
}

TEST(Button, DisabledButtonIsSilent) {
    Scene s;
    s.ok->setEnabled(false);
    s.h.tap("ok");
    EXPECT_EQ(s.triggered, 0);
    EXPECT_FALSE(s.ok->pressed());
    // Disabled in the middle of a press: the release reports nothing.
    s.ok->setEnabled(true);
    s.h.touch(TouchPhase::Began, 30, 30);
    s.ok->setEnabled(false);
    s.h.touch(TouchPhase::Ended, 30, 30);
    s.ok->setEnabled(true);
    EXPECT_EQ(s.triggered, 0);
    s.h.tap("ok");
    EXPECT_EQ(s.triggered, 1);
}

TEST(Button, HandlersMayRemoveThemselvesOrDisposeTheButton) {
    Scene s;
    std::vector<std::string> calls;
    ListenerId once = 0;
    once = s.ok->onTriggered([&] {
        calls.push_back("once");
        s.ok->removeTriggered(once);
    });
    s.ok->onTriggered([&] { calls.push_back("always"); });
    s.h.tap("ok");
    s.h.tap("ok");
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));
    EXPECT_EQ(s.triggered, 2);

    // Touch handlers too: one removing itself during dispatch does not skip the next.
    std::vector<std::string> seen;
    ListenerId first = 0;
    first = s.panel->onTouch([&](TouchEvent& ev) {
        if (ev.phase == TouchPhase::Began) s.panel->removeTouch(first);
        seen.push_back("first");
    });
    s.panel->onTouch([&](TouchEvent&) { seen.push_back("second"); });
    s.h.tapAt(30, 110);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "second"}));

    // A trigger that throws the button away mid-dispatch.
    s.ok->onTriggered([&] {
        s.ok->removeFromParent();
        s.ok->dispose();
        s.ok.reset();
    });
    s.h.tap("ok");
    EXPECT_EQ(s.ok, nullptr);
    EXPECT_FALSE(s.h.exists("ok"));
}

TEST(SceneHarness, FindsByNameOrLookupAndReadsState) {
    Scene s;
    EXPECT_EQ(s.h.find("oklabel")->name, "oklabel");
    EXPECT_EQ(s.h.find("nothing"), nullptr);
    // A caller's lookup (the game's object map) comes first.
    auto other = std::make_shared<Quad>(10, 10, 0);
    s.h.setLookup([&](const std::string& n) -> DisplayObject* { return n == "panel" ? other.get() : nullptr; });
    EXPECT_EQ(s.h.find("panel"), other.get());
    EXPECT_EQ(s.h.find("cover"), s.cover.get());
    s.h.setLookup(nullptr);
    s.menu->setAlpha(0.5);
    s.panel->setAlpha(0.5);
    EXPECT_DOUBLE_EQ(s.h.alpha("panel"), 0.5);
    EXPECT_DOUBLE_EQ(s.h.shownAlpha("panel"), 0.25);
    s.menu->visible = false;
    EXPECT_FALSE(s.h.shown("panel"));
    EXPECT_TRUE(s.h.shown("cover"));
    Rect b = s.h.bounds("oklabel");
    EXPECT_DOUBLE_EQ(b.x, 40);
    EXPECT_DOUBLE_EQ(b.y, 30);
    EXPECT_FALSE(s.h.tap("nothing"));
}
