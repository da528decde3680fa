// Atlas loading and lookups, text pictures, and headless screenshots read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/renderers.h"
#include "platform/services.h"
#include "tests/support/scene_harness.h"
#include "tests/support/temp_dir.h"

using namespace plat;
using kvr::test::SceneHarness;
using kvr::test::TempDir;

namespace {

// Builds a tiny colour-coded atlas on disk, loads it through a headless harness's renderer, and
// checks both the lookups and the pixels that come out. Known colours go into a PNG, pictures cut
// from it are placed in a scene, and the scene is saved to another PNG that is read back and
// sampled at chosen points. Log output is captured while atlases load, since a failed load or a
// missing name has to leave a line there. Later tests cover text textures and the life of extra
// roots. In the atlas tests the files must be written and the harness created before a load, which
// needs both.
struct Rgba {
    int r, g, b, a;
};

void fill(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, 255));
}

// A 64 x 32 page: "red" 32 x 32 on the left, "green" and "blue" 32 x 16 on the right.
void writeAtlas(const TempDir& dir, const std::string& xml) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    // A failed ASSERT returns from this helper alone, so the calling test carries on and fails
    // later, at its own load.
    ASSERT_NE(s, nullptr);
    fill(s, 0, 0, 32, 32, 255, 0, 0);
    fill(s, 32, 0, 32, 16, 0, 255, 0);
    fill(s, 32, 16, 32, 16, 0, 0, 255);
    ASSERT_EQ(IMG_SavePNG(s, dir.file("atlas.png").c_str()), 0);
    SDL_FreeSurface(s);
    // The temporary stream closes at the end of the statement, so the XML is fully on disk before
    // a test loads it.
    std::ofstream(dir.file("atlas.xml")) << xml;
}

// "past" starts at x 48 and asks for 100 pixels on a page 64 wide, so 16 remain after clipping.
// The last entry has no name, which leaves four usable ones.
const char* kAtlasXml = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="atlas.png">
  <SubTexture name="red" x="0" y="0" width="32" height="32"/>
  <SubTexture name="green" x="32" y="0" width="32" height="16"/>
  <SubTexture name="blue" x="32" y="16" width="32" height="16"/>
  <SubTexture name="past" x="48" y="16" width="100" height="16"/>
  <SubTexture x="0" y="0" width="1" height="1"/>
</TextureAtlas>)";

// Needs a surface with 32-bit pixels and a point inside it; neither is checked. The row is found
// in bytes through the pitch, because rows may be padded, and then indexed in whole pixels.
Rgba pixel(SDL_Surface* s, int x, int y) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    Uint32 v = reinterpret_cast<Uint32*>(row)[x];
    Rgba c{};
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    c = {r, g, b, a};
    return c;
}

// Alpha is not compared. The slack absorbs rounding in blending: half of 255 is 127.5, which may
// be stored as 127 or 128.
void expectColour(SDL_Surface* s, int x, int y, Rgba want, int slack = 3) {
    Rgba got = pixel(s, x, y);
    EXPECT_NEAR(got.r, want.r, slack) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, slack) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, slack) << "at " << x << "," << y;
}

// The sink holds a pointer to this object, so it must stay in place while installed. The
// destructor clears the sink instead of restoring an earlier one, so use one capture at a time.
struct Captured {
    std::vector<std::string> lines;
    Captured() {
        setLogQuiet(true);
        setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~Captured() {
        setLogSink(nullptr);
        setLogQuiet(false);
    }
    bool mentions(const std::string& word) const {
        for (const auto& l : lines)
            if (l.find(word) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST(Atlas, LooksUpNamesAndStandsInForMissingOnes) {
    TempDir dir;
    writeAtlas(dir, kAtlasXml);
    SceneHarness h(64, 64);
    Captured log;
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(h.engine().renderer(), dir.file("atlas.png"), dir.file("atlas.xml")));
    EXPECT_EQ(atlas.size(), 4u); // the nameless entry is skipped
    EXPECT_TRUE(atlas.has("green"));
    auto green = atlas.texture("green");
    EXPECT_EQ(green->name, "green");
    EXPECT_FALSE(green->placeholder);
    EXPECT_DOUBLE_EQ(green->region.x, 32);
    EXPECT_DOUBLE_EQ(green->height(), 16);
    EXPECT_EQ(green->page->width(), 64);
    // A region past the page edge is clipped to it.
    EXPECT_DOUBLE_EQ(atlas.texture("past")->width(), 16);

    auto missing = atlas.texture("image999");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->placeholder);
    EXPECT_EQ(missing->name, "image999");
    EXPECT_GT(missing->width(), 0);
    EXPECT_TRUE(log.mentions("image999"));
    // The count is taken after the first miss, so a second lookup that logged again would show up
    // as a difference.
    std::size_t lines = log.lines.size();
    EXPECT_EQ(atlas.texture("image999"), missing); // logged once
    EXPECT_EQ(log.lines.size(), lines);

    // Released pictures never free the atlas, and a cleared atlas leaves pictures working.
    Picture p(atlas.texture("red"));
    p.releaseTexture();
    EXPECT_TRUE(atlas.has("red"));
    Picture q(atlas.texture("blue"));
    atlas.clear();
    EXPECT_EQ(q.texture()->page->height(), 32);
    EXPECT_TRUE(atlas.texture("blue")->placeholder);
}

TEST(Atlas, UnusableFilesFailWithALogLine) {
    TempDir dir;
    writeAtlas(dir, kAtlasXml);
    // This text breaks off inside an attribute, so it cannot be parsed, while the next file is
    // well-formed XML with the wrong root element.
    std::ofstream(dir.file("broken.xml")) << "<TextureAtlas><SubTexture name=";
    std::ofstream(dir.file("other.xml")) << "<Atlas/>";
    std::ofstream(dir.file("notpng.png")) << "not a picture";
    SceneHarness h(8, 8);
    Renderer& r = h.engine().renderer();
    struct Case {
        const char* png;
        const char* xml;
    };
    // Each pair joins one bad file with one good one, so a failure can be traced to a single
    // cause.
    const Case cases[] = {{"atlas.png", "absent.xml"},
                          {"atlas.png", "broken.xml"},
                          {"atlas.png", "other.xml"},
                          {"absent.png", "atlas.xml"},
                          {"notpng.png", "atlas.xml"}};
    // The page named inside the XML must be a plain file beside it.
    TextureAtlas byName;
    EXPECT_TRUE(byName.load(r, dir.file("atlas.xml")));
    EXPECT_TRUE(byName.has("blue"));
    for (const char* image : {"../atlas.png", "/etc/passwd", "sub/atlas.png", ""}) {
        Captured log;
        std::ofstream(dir.file("escape.xml")) << "<TextureAtlas imagePath=\"" << image << "\"/>";
        EXPECT_FALSE(byName.load(r, dir.file("escape.xml"))) << image;
        // A page that simply isn't there would fail the load too, so the word in the log is what
        // shows the path itself was rejected.
        EXPECT_TRUE(log.mentions("refused")) << image;
    }
    for (const auto& c : cases) {
        Captured log;
        TextureAtlas atlas;
        EXPECT_FALSE(atlas.load(r, dir.file(c.png), dir.file(c.xml))) << c.png << " " << c.xml;
        EXPECT_FALSE(log.lines.empty());
        EXPECT_FALSE(atlas.loaded());
        // An atlas that failed to load still answers lookups with a placeholder, so callers need
        // no null check.
        EXPECT_TRUE(atlas.texture("red")->placeholder);
    }
}

TEST(Screenshot, DrawsTheSceneIntoAPng) {
    TempDir dir;
    writeAtlas(dir, kAtlasXml);
    SceneHarness h(96, 96);
    Captured log;
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(h.engine().renderer(), dir.file("atlas.png"), dir.file("atlas.xml")));
    auto root = h.root();
    // The picture is returned after being added, so callers can still adjust it; nothing is drawn
    // until the screenshot. Children added later draw on top.
    auto add = [&](const std::string& name, double x, double y) {
        auto p = std::make_shared<Picture>(atlas.texture(name));
        p->x = x;
        p->y = y;
        root->addChild(p);
        return p;
    };
    add("red", 0, 0);
    add("green", 32, 0)->setScale(2); // 32..96 x 0..32
    // Colours are packed as red, green, blue, alpha from the high byte down, so this is opaque
    // blue.
    auto blueQuad = std::make_shared<Quad>(16, 16, 0x0000FFFF);
    blueQuad->y = 40;
    root->addChild(blueQuad);          // 0..16 x 40..56
    add("red", 32, 40)->setAlpha(0.5); // half red over black
    auto redQuad = std::make_shared<Quad>(16, 16, 0xFF0000FF);
    redQuad->x = 64;
    redQuad->y = 40;
    root->addChild(redQuad);
    auto glow = add("green", 64, 40); // added green over red: yellow
    // 32 x 16 becomes 16 x 8, covering 64..80 x 40..48. The sample at (70, 44) falls inside it and
    // the one at (78, 52) below it.
    glow->setScale(0.5);
    glow->blend = BlendMode::Add;
    add("image999", 0, 64); // placeholder: magenta checker
    add("red", 64, 64)->visible = false;
    // Turning about the top-left corner sends local (x, y) to (-y, x): the height of 16 reaches
    // left from 48 to 32, and the width of 32 runs down from 64 to 96.
    auto turned = add("blue", 48, 64); // quarter turn: 32..48 x 64..96
    turned->rotation = std::numbers::pi / 2;
    turned->smoothing = false;

    h.step(2); // stepping draws nothing and needs no window
    const std::string shot = dir.file("shot.png");
    ASSERT_TRUE(h.screenshot(shot));
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    // A PNG may load in another pixel layout, and pixel() reads four bytes at a time. The
    // conversion makes its own copy, so the first surface can be freed at once.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 96);
    EXPECT_EQ(s->h, 96);
    expectColour(s, 10, 10, {255, 0, 0, 255});
    // This point lies beyond the unscaled 32 x 16 picture, so it is green only if the scale was
    // applied.
    expectColour(s, 90, 30, {0, 255, 0, 255});
    expectColour(s, 8, 48, {0, 0, 255, 255});
    expectColour(s, 40, 50, {128, 0, 0, 255});
    expectColour(s, 70, 44, {255, 255, 0, 255});
    expectColour(s, 78, 52, {255, 0, 0, 255}); // red quad beyond the small glow
    expectColour(s, 4, 68, {255, 0, 255, 255});
    expectColour(s, 20, 68, {0, 0, 0, 255}); // the checker's black square
    expectColour(s, 80, 80, {0, 0, 0, 255}); // hidden
    expectColour(s, 40, 90, {0, 0, 255, 255});
    expectColour(s, 52, 90, {0, 0, 0, 255});
    SDL_FreeSurface(s);

    EXPECT_FALSE(h.screenshot(dir.file("no/such/folder/shot.png")));
}

TEST(Text, DrawsALineIntoATexture) {
    SceneHarness h(64, 64);
    auto tex = h.engine().textTexture("Hello \xE4\xBD\xA0\xE5\xA5\xBD", 24);
    ASSERT_NE(tex, nullptr);
    // A texture object can come back without a page, so this is checked separately before the
    // sizes are.
    ASSERT_NE(tex->page, nullptr) << "no font installed";
    EXPECT_GT(tex->width(), 40);
    EXPECT_GE(tex->height(), 20);
    auto empty = h.engine().textTexture("", 24);
    ASSERT_NE(empty, nullptr);
    Picture p(tex);
    h.root()->addChild(std::make_shared<Picture>(empty));
    TempDir dir;
    EXPECT_TRUE(h.screenshot(dir.file("text.png")));
}

TEST(Engine, RootsAreDisposedAndMadeAnew) {
    SceneHarness h(100, 100);
    auto world = h.engine().createRoot({0, 20, 100, 80});
    auto q = std::make_shared<Quad>(100, 80, 0xFFFFFFFF);
    q->name = "q";
    world->addChild(q);
    int touches = 0, frames = 0;
    q->onTouch([&](TouchEvent& ev) {
        // Counting the calls matters because the check below would pass unnoticed if the handler
        // never ran.
        ++touches;
        EXPECT_DOUBLE_EQ(ev.global.y, 10); // in the root's own coordinates
    });
    world->frames().add([&] { ++frames; });
    // The root starts at y 20, so output y 30 reaches the handler as 10.
    h.touch(TouchPhase::Began, 50, 30);
    EXPECT_EQ(touches, 1);
    EXPECT_DOUBLE_EQ(h.bounds("q").y, 20); // in output pixels
    h.engine().disposeRoot(world);
    h.step(2);
    // Two steps follow the disposal, so a root that still received frames would have pushed the
    // count to at least 2.
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(q->disposed());
    EXPECT_EQ(h.engine().roots().size(), 1u);
    auto again = h.engine().createRoot({0, 20, 100, 80});
    again->frames().add([&] { ++frames; });
    h.step();
    // One step adds exactly one, so the new root's listener runs and the old one stays silent.
    EXPECT_EQ(frames, 2);
}
