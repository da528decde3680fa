// The window's size from the desktop's usable area, and what makes a start
// without a display stop before it tries a window.
#include <gtest/gtest.h>

#include "platform/service_backends.h"

namespace {

using plat::WindowPlan;

TEST(WindowPlan, ChosenFromTheUsableScreen) {
    struct Case {
        const char* what;
        int usableW, usableH, width, height; // width, height: asked for (0: not)
        WindowPlan plan;
    };
    const Case cases[] = {
        // Unasked: 9:16 as tall as the area allows with room for the frame.
        {"1920x1080, no panel", 1920, 1080, 0, 0, {576, 1024, 576, 1024}},
        {"1920x1080, a top bar", 1920, 1053, 0, 0, {558, 992, 558, 992}},
        {"1920x1080, a task bar", 1920, 1040, 0, 0, {558, 992, 558, 992}},
        {"1366x768 laptop", 1366, 741, 0, 0, {387, 688, 387, 688}},
        {"4K", 3840, 2112, 0, 0, {1161, 2064, 1161, 2064}},
        {"a portrait monitor", 1080, 1880, 0, 0, {1026, 1824, 1026, 1824}},
        {"a narrow screen: the width decides", 600, 1920, 0, 0, {576, 1024, 576, 1024}},
        {"a small screen: smaller than the design", 800, 600, 0, 0, {306, 544, 306, 544}},
        {"too small: at least 180x320, in a window that fits", 320, 240, 0, 0, {180, 320, 108, 192}},
        {"no screen known", 0, 0, 0, 0, {360, 640, 360, 640}},
        // Asked: the game's size; the window shrinks to fit, keeping the shape.
        {"asked, fits", 1920, 1080, 360, 640, {360, 640, 360, 640}},
        {"asked, a phone's size", 1920, 1080, 1080, 2340, {1080, 2340, 476, 1032}},
        {"asked, no screen known", 0, 0, 1080, 2340, {1080, 2340, 1080, 2340}},
        {"width alone", 1920, 1080, 450, 0, {450, 800, 450, 800}},
        {"height alone", 1920, 1080, 0, 960, {540, 960, 540, 960}},
    };
    for (const auto& c : cases) {
        const WindowPlan p = plat::planWindow(c.usableW, c.usableH, c.width, c.height);
        EXPECT_EQ(p, c.plan) << c.what << ": got game " << p.gameWidth << "x" << p.gameHeight << ", window "
                             << p.windowWidth << "x" << p.windowHeight;
    }
}

TEST(WindowPlan, On1920x1080TheGameIsAtLeast864High) {
    for (int usableH : {1080, 1053, 1040, 1017, 1000}) {
        const WindowPlan p = plat::planWindow(1920, usableH, 0, 0);
        EXPECT_GE(p.gameHeight, 864) << usableH;
        EXPECT_LE(p.windowHeight, usableH) << usableH;
        // The game is drawn at the window's size, in the design's shape.
        EXPECT_EQ(p.windowHeight, p.gameHeight);
        EXPECT_EQ(p.gameWidth * 16, p.gameHeight * 9) << usableH;
    }
}

TEST(NoDisplay, NeitherDisplayNorWaylandUnlessSdlIsToldADriver) {
    struct Case {
        const char *display, *wayland, *driver;
        bool missing;
    };
    const Case cases[] = {
        {"", "", "", true},           {":0", "", "", false},
        {"", "wayland-0", "", false}, {":0", "wayland-0", "", false},
        {"", "", "dummy", false},     {"", "", "kmsdrm", false},
    };
    for (const auto& c : cases) {
        const std::string why = plat::missingDisplay(c.display, c.wayland, c.driver);
        EXPECT_EQ(!why.empty(), c.missing) << c.display << "|" << c.wayland << "|" << c.driver << ": " << why;
    }
}

} // namespace
