// Faster drawing gives the very pixels SDL's plain copies give, and the atlas
// loads a band of rows at a time, finds what its pictures look like, and is
// kept for the next load of the same files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
namespace fs = std::filesystem;

namespace {

void put(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    reinterpret_cast<Uint32*>(row)[x] = SDL_MapRGBA(s->format, r, g, b, a);
}

// A 64 x 64 page of pictures of every kind the renderer tells apart.
void writeAtlas(const TempDir& dir, const std::string& name = "atlas") {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Uint8 r = static_cast<Uint8>(x * 16), g = static_cast<Uint8>(y * 16), b = static_cast<Uint8>(x * y);
            put(s, x, y, r, g, b, 255);                                    // opaque
            put(s, 16 + x, y, g, r, 90, (x + y) % 3 ? 255 : 0);            // solid: holes
            put(s, 32 + x, y, r, 200, g, static_cast<Uint8>(10 + x * 15)); // soft: part transparent
            const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            put(s, x, 16 + y, 240, 200, 40, edge ? static_cast<Uint8>(60 + y * 9) : (x + y) % 4 ? 255 : 0); // ring
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            put(s, 48 + x, y, 200, 100, 50, 150);   // tint: one colour, part transparent
            put(s, 48 + x, 8 + y, 10, 20, 30, 255); // wall: one colour, opaque
        }
    ASSERT_EQ(IMG_SavePNG(s, dir.file(name + ".png").c_str()), 0);
    SDL_FreeSurface(s);
    std::ofstream(dir.file(name + ".xml")) << R"(<TextureAtlas imagePath=")" << name << R"(.png">
  <SubTexture name="opaque" x="0" y="0" width="16" height="16"/>
  <SubTexture name="solid" x="16" y="0" width="16" height="16"/>
  <SubTexture name="soft" x="32" y="0" width="16" height="16"/>
  <SubTexture name="ring" x="0" y="16" width="16" height="16"/>
  <SubTexture name="tint" x="48" y="0" width="8" height="8"/>
  <SubTexture name="wall" x="48" y="8" width="8" height="8"/>
</TextureAtlas>)";
}

PicturePtr show(Container& under, const TextureAtlas& atlas, const std::string& name, double x, double y, double scale,
                bool smooth = false) {
    auto p = std::make_shared<Picture>(atlas.texture(name));
    p->x = x;
    p->y = y;
    p->setScale(scale);
    p->smoothing = smooth;
    under.addChild(p);
    return p;
}

} // namespace

TEST(FastDraw, SamePixelsAsPlainScaledBlendedCopies) {
    TempDir dir;
    writeAtlas(dir);
    SceneHarness h(220, 160);
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(h.engine().renderer(), dir.file("atlas.png"), dir.file("atlas.xml")));
    Container& root = *h.root();
    // Something to blend over: colours, and a part-transparent quad.
    auto backdrop = [&](double x, double y, double w, double hh, std::uint32_t c) {
        auto q = std::make_shared<Quad>(w, hh, c);
        q->x = x;
        q->y = y;
        root.addChild(q);
    };
    backdrop(0, 0, 220, 160, 0x203040FF);
    backdrop(30, 20, 120, 90, 0xC08020FF);
    backdrop(60, 50, 140, 100, 0x40E0A080);
    const char* kinds[] = {"opaque", "solid", "soft", "ring"};
    for (int i = 0; i < 4; ++i) {
        const std::string k = kinds[i];
        const double col = i * 52;
        show(root, atlas, k, col + 2, 2, 1);
        show(root, atlas, k, col + 20, 2, 2);
        show(root, atlas, k, col + 4.6, 38.7, 3);             // fractional place
        show(root, atlas, k, col + 2, 90, 2, true);           // smoothed
        show(root, atlas, k, col + 36, 90, 1.5);              // not a whole number
        show(root, atlas, k, col + 2, 120, 3)->setAlpha(0.5); // faded
        show(root, atlas, k, col + 20, 60, 2)->brightness = 0.6;
        show(root, atlas, k, col + 8, 70, 3)->blend = BlendMode::Add;
        show(root, atlas, k, col + 30, 40, 2)->rotation = 0.3;
        show(root, atlas, k, col + 40, 130, 3)->scaleY = -3; // flipped
    }
    // Past the edges, where SDL scales into a temporary picture first.
    show(root, atlas, "soft", -7, 10, 3);
    show(root, atlas, "ring", 200, 140, 3);
    show(root, atlas, "solid", 190, -20, 4);
    show(root, atlas, "opaque", -10, 130, 2);
    // One-colour pictures stretched: inside, over everything, faded, dimmed.
    show(root, atlas, "tint", 150, 20, 5);
    show(root, atlas, "wall", 170, 100, 3);
    show(root, atlas, "tint", 5, -40, 40); // (a cover of the whole root is tested below)
    show(root, atlas, "tint", 5, -40, 40)->setAlpha(0.4);
    show(root, atlas, "wall", 100, -5, 6)->brightness = 0.7;
    // A root over part of the output: its pictures are cut at its edges.
    auto side = h.engine().createRoot({120, 70, 60, 50});
    show(*side, atlas, "soft", -10, 10, 3);
    show(*side, atlas, "ring", 20, 5, 2);
    show(*side, atlas, "tint", 5, -5, 10);

    Renderer& r = h.engine().renderer();
    r.recordSprites(true);
    ASSERT_TRUE(h.screenshot(dir.file("first.png")));
    const Renderer::DrawCounts first = r.drawCounts();
    ASSERT_TRUE(h.screenshot(dir.file("fast.png"))); // now from the kept copies
    const Renderer::DrawCounts again = r.drawCounts();
    r.recordSprites(false);
    ASSERT_TRUE(r.drawRecordedPlain(dir.file("plain.png")));
    EXPECT_EQ(pngDifference(dir.file("plain.png"), dir.file("first.png")), 0);
    EXPECT_EQ(pngDifference(dir.file("plain.png"), dir.file("fast.png")), 0);
    // Every faster way was taken, and the plain one where none applies.
    EXPECT_GT(first.scaled, 0u);
    EXPECT_EQ(again.scaled, first.scaled);
    EXPECT_GT(again.unblended, 0u);
    EXPECT_GT(again.fills, 0u);
    EXPECT_GT(again.strips, 0u);
    EXPECT_GT(again.plain, 0u);
    EXPECT_GT(again.scaledBytes, 0u);
}

TEST(FastDraw, KeptScaledCopiesStayWithinTheirMemory) {
    // Pictures drawn at eight times their size, 4 MB each: more than the bound holds.
    TempDir dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 256, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) put(s, x, y, static_cast<Uint8>(x), static_cast<Uint8>(y), 7, x % 5 ? 255 : 0);
    ASSERT_EQ(IMG_SavePNG(s, dir.file("big.png").c_str()), 0);
    SDL_FreeSurface(s);
    std::ofstream xml(dir.file("big.xml"));
    xml << "<TextureAtlas imagePath=\"big.png\">\n";
    for (int i = 0; i < 8; ++i)
        xml << "<SubTexture name=\"p" << i << "\" x=\"" << (i % 4) * 128 << "\" y=\"" << (i / 4) * 128
            << "\" width=\"128\" height=\"128\"/>\n";
    xml << "</TextureAtlas>\n";
    xml.close();
    SceneHarness h(1100, 1100);
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(h.engine().renderer(), dir.file("big.png"), dir.file("big.xml")));
    Renderer& r = h.engine().renderer();
    std::size_t most = 0;
    for (int round = 0; round < 1; ++round) {
        for (int i = 0; i < 8; ++i) {
            h.root()->removeChildren();
            show(*h.root(), atlas, "p" + std::to_string(i), -10, -20, 8);
            show(*h.root(), atlas, "p" + std::to_string(7 - i), 40, 30, 8);
            r.recordSprites(true);
            ASSERT_TRUE(h.screenshot(dir.file("fast.png")));
            r.recordSprites(false);
            most = std::max(most, r.drawCounts().scaledBytes);
            ASSERT_TRUE(r.drawRecordedPlain(dir.file("plain.png")));
            EXPECT_EQ(pngDifference(dir.file("plain.png"), dir.file("fast.png")), 0) << round << " " << i;
        }
    }
    EXPECT_GT(most, 16u << 20);
    EXPECT_LE(most, 24u << 20);
}

TEST(AtlasLoading, BandsOfRowsLooksAndTheKeptAtlas) {
    TempDir dir;
    writeAtlas(dir);
    SceneHarness h(64, 64);
    Renderer& r = h.engine().renderer();
    AtlasLoad load(r, dir.file("atlas.png"), dir.file("atlas.xml"), 16);
    int steps = 0;
    while (!load.step()) ++steps;
    EXPECT_EQ(steps + 1, 6); // the names, the texture, then 64 rows 16 a step
    auto atlas = load.take();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->size(), 6u);
    struct Want {
        const char* name;
        bool opaque, solid, uniform;
        std::uint32_t colour;
    } wants[] = {
        {"opaque", true, true, false, 0},          {"solid", false, true, false, 0},
        {"soft", false, false, false, 0},          {"ring", false, false, false, 0},
        {"tint", false, false, true, 0xC8643296u}, {"wall", true, true, true, 0x0A141EFFu},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        const PictureLook& l = atlas->texture(w.name)->look;
        EXPECT_TRUE(l.known);
        EXPECT_EQ(l.opaque, w.opaque);
        EXPECT_EQ(l.solidAlpha, w.solid);
        EXPECT_EQ(l.uniform, w.uniform);
        if (w.uniform) {
            EXPECT_EQ(l.colour, w.colour);
        }
    }
    // The pictures show what the file holds.
    show(*h.root(), *atlas, "opaque", 0, 0, 1);
    show(*h.root(), *atlas, "tint", 20, 20, 2);
    r.recordSprites(true);
    ASSERT_TRUE(h.screenshot(dir.file("shot.png")));
    r.recordSprites(false);
    SDL_Surface* shot = IMG_Load(dir.file("shot.png").c_str());
    ASSERT_NE(shot, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    auto at = [&](int x, int y) {
        Uint8 c[4];
        std::memcpy(c, static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
        return std::vector<int>{c[0], c[1], c[2]};
    };
    EXPECT_EQ(at(5, 9), (std::vector<int>{80, 144, 45}));
    EXPECT_EQ(at(22, 22), (std::vector<int>{117, 58, 29})); // 150/255 of the tint over black
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);

    // The same files again: the kept atlas, at once and with the same page.
    AtlasLoad again(r, dir.file("atlas.png"), dir.file("atlas.xml"), 16);
    EXPECT_TRUE(again.step());
    auto second = again.take();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pages(), atlas->pages());
    EXPECT_EQ(second->texture("tint"), atlas->texture("tint"));
    // A changed file is read again.
    writeAtlas(dir);
    fs::last_write_time(dir.file("atlas.png"), fs::last_write_time(dir.file("atlas.png")) + std::chrono::seconds(2));
    TextureAtlas third;
    ASSERT_TRUE(third.load(r, dir.file("atlas.png"), dir.file("atlas.xml")));
    EXPECT_NE(third.pages(), atlas->pages());
    // Another atlas takes the kept one's place.
    writeAtlas(dir, "other");
    TextureAtlas other;
    ASSERT_TRUE(other.load(r, dir.file("other.png"), dir.file("other.xml")));
    EXPECT_EQ(r.atlasShelf().png, dir.file("other.png"));
    EXPECT_EQ(r.atlasShelf().pages, other.pages());
}

// A page cut into bands of rows draws as the whole page did: cuts fall only
// between rows no picture holds both of, and each band is made in a step.
TEST(AtlasLoading, CutIntoBandsWhereNoPictureCrosses) {
    TempDir dir;
    writeAtlas(dir);
    SceneHarness h(120, 90);
    Renderer& r = h.engine().renderer();
    AtlasLoad whole(r, dir.file("atlas.png"), dir.file("atlas.xml"), 16);
    while (!whole.step()) {
    }
    auto one = whole.take();
    r.atlasShelf().clear(); // read the files again
    // 64 pixels a row: 12 rows a band, where no picture is in the way.
    AtlasLoad cut(r, dir.file("atlas.png"), dir.file("atlas.xml"), 16, 12 * 64 * 4);
    int steps = 1;
    while (!cut.step()) ++steps;
    auto banded = cut.take();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(banded, nullptr);
    ASSERT_EQ(one->pages().size(), 1u);
    // Rows 0-15 hold the top pictures and 16-31 the ring; 32-63 are free.
    const std::vector<int> heights{16, 16, 12, 12, 8};
    ASSERT_EQ(banded->pages().size(), heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(banded->pages()[i]->height(), heights[i]) << i;
    EXPECT_EQ(steps, 1 + 2 * 5); // the names, then each band's texture and its rows
    EXPECT_EQ(banded->texture("ring")->page, banded->pages()[1]);
    EXPECT_EQ(banded->texture("ring")->region.y, 0);
    const std::vector<std::string> names{"opaque", "solid", "soft", "ring", "tint", "wall"};
    for (const TextureAtlas* a : {one.get(), banded.get()}) {
        h.root()->removeChildren();
        for (std::size_t i = 0; i < names.size(); ++i) {
            show(*h.root(), *a, names[i], 2 + 19.0 * i, 2, 1);
            show(*h.root(), *a, names[i], 2 + 38.0 * (i % 3), 24 + 33.0 * (i / 3), 2);
        }
        ASSERT_TRUE(h.screenshot(dir.file(a == one.get() ? "one.png" : "banded.png")));
    }
    EXPECT_EQ(pngDifference(dir.file("one.png"), dir.file("banded.png")), 0);
}

TEST(AtlasLoading, OtherPngKindsAndDamagedFiles) {
    TempDir dir;
    // A picture without alpha: every picture in it is opaque.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 30, 60, 90));
    ASSERT_EQ(IMG_SavePNG(s, dir.file("rgb.png").c_str()), 0);
    SDL_FreeSurface(s);
    std::ofstream(dir.file("rgb.xml"))
        << R"(<TextureAtlas imagePath="rgb.png"><SubTexture name="a" x="2" y="2" width="6" height="6"/></TextureAtlas>)";
    SceneHarness h(32, 32);
    Renderer& r = h.engine().renderer();
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(r, dir.file("rgb.png"), dir.file("rgb.xml")));
    const PictureLook& look = atlas.texture("a")->look;
    EXPECT_TRUE(look.opaque);
    EXPECT_TRUE(look.uniform);
    EXPECT_EQ(look.colour, 0x1E3C5AFFu);

    // Cut short, or not a PNG at all: no atlas, and nothing kept.
    setLogQuiet(true);
    const auto bytes = fs::file_size(dir.file("rgb.png"));
    fs::copy_file(dir.file("rgb.png"), dir.file("cut.png"));
    fs::resize_file(dir.file("cut.png"), bytes / 2);
    std::ofstream(dir.file("cut.xml"))
        << R"(<TextureAtlas imagePath="cut.png"><SubTexture name="a" x="0" y="0" width="4" height="4"/></TextureAtlas>)";
    std::ofstream(dir.file("text.png")) << "not a picture";
    TextureAtlas bad;
    EXPECT_FALSE(bad.load(r, dir.file("cut.png"), dir.file("cut.xml")));
    EXPECT_FALSE(bad.load(r, dir.file("text.png"), dir.file("cut.xml")));
    EXPECT_FALSE(bad.loaded());
    EXPECT_TRUE(r.atlasShelf().pages.empty());
    setLogQuiet(false);
}

TEST(FastDraw, UnderACoverOfTheWholeRoot) {
    TempDir dir;
    writeAtlas(dir);
    SceneHarness h(200, 150);
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(h.engine().renderer(), dir.file("atlas.png"), dir.file("atlas.xml")));
    Container& root = *h.root();
    Renderer& r = h.engine().renderer();
    auto layer = std::make_shared<Container>();
    root.addChild(layer);
    auto play = [&](const std::string& picture, double x, double y, double scale) {
        return show(*layer, atlas, picture, x, y, scale);
    };
    play("tint", -40, -40, 40); // the first cover: one colour on the cleared target
    PicturePtr moving = play("soft", 10, 10, 3);
    play("solid", 60, 20, 2);
    play("ring", 100, 60, 3);
    play("opaque", 140, 90, 2)->setAlpha(0.7);
    // A dialog: its dimmed backdrop over the whole root, and what it shows.
    auto dialog = std::make_shared<Container>();
    root.addChild(dialog);
    PicturePtr dim = show(*dialog, atlas, "tint", -40, -40, 40);
    dim->setAlpha(0.5);
    show(*dialog, atlas, "ring", 30, 40, 4);
    show(*dialog, atlas, "solid", 120, 30, 3);
    int shot = 0;
    // Each frame against SDL's plain drawing of its sprite list.
    auto frame = [&]() {
        const std::string fast = dir.file("fast" + std::to_string(shot) + ".png");
        const std::string plain = dir.file("plain" + std::to_string(shot++) + ".png");
        r.recordSprites(true);
        EXPECT_TRUE(h.screenshot(fast));
        const Renderer::DrawCounts c = r.drawCounts();
        r.recordSprites(false);
        EXPECT_TRUE(r.drawRecordedPlain(plain));
        EXPECT_EQ(pngDifference(plain, fast), 0) << "frame " << shot - 1;
        return c;
    };
    EXPECT_EQ(frame().hidden, 0u); // drawn in full, and what lies under the backdrop kept
    EXPECT_EQ(frame().hidden, 6u); // the kept picture instead of the play layer and the backdrop
    moving->x = 30;                // a change under the backdrop shows: its part drawn again
    EXPECT_EQ(frame().hidden, 2u); // the pictures far from it are not
    EXPECT_EQ(frame().hidden, 6u);
    dim->setAlpha(0.6); // and so does one of the backdrop
    EXPECT_EQ(frame().hidden, 0u);
    dialog->visible = false; // without the dialog every picture is drawn
    EXPECT_EQ(frame().hidden, 0u);
    EXPECT_GT(frame().fills, 0u); // the first cover, filled once its colour is known
    // A one-colour opaque picture over the whole root, but at partial opacity:
    // what lies under it still shows.
    dialog->visible = true;
    dim->setTexture(atlas.texture("wall"));
    dim->setAlpha(0.5);
    EXPECT_EQ(frame().hidden, 0u);
    // An opaque cover of the whole root: nothing under it is drawn.
    dim->setAlpha(1);
    EXPECT_EQ(frame().hidden, 5u);
    // A root over a part of the target: under its cover only its own part is kept.
    auto side = h.engine().createRoot({100, 50, 60, 50});
    show(*side, atlas, "ring", 5, 5, 2);
    show(*side, atlas, "tint", -20, -20, 20)->setAlpha(0.4);
    show(*side, atlas, "solid", 10, 10, 2);
    dim->setTexture(atlas.texture("tint"));
    dim->setAlpha(0.5);
    frame();
    EXPECT_GT(frame().hidden, 0u);
}

// A see-through dialog over a screen that changes every frame: the picture
// under it is not read back frame after frame, its memory goes to the kept
// copies, and it is kept again once the screen holds still.
TEST(FastDraw, UnderACoverOverAChangingScreen) {
    TempDir dir;
    writeAtlas(dir);
    SceneHarness h(200, 150);
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(h.engine().renderer(), dir.file("atlas.png"), dir.file("atlas.xml")));
    Container& root = *h.root();
    Renderer& r = h.engine().renderer();
    auto layer = std::make_shared<Container>();
    root.addChild(layer);
    PicturePtr ground = show(*layer, atlas, "tint", -40, -40, 40);
    PicturePtr walker = show(*layer, atlas, "soft", 10, 10, 3);
    PicturePtr label = show(*layer, atlas, "solid", 40, 12, 1.5, true); // cut, SDL scales it otherwise
    show(*layer, atlas, "ring", 100, 60, 3);
    auto dialog = std::make_shared<Container>();
    root.addChild(dialog);
    show(*dialog, atlas, "tint", -40, -40, 40)->setAlpha(0.5);
    show(*dialog, atlas, "solid", 120, 30, 3);
    const std::size_t kept = 200u * 150u * 4u; // the picture under the dialog
    int shot = 0;
    auto frame = [&]() {
        const std::string fast = dir.file("fast" + std::to_string(shot) + ".png");
        const std::string plain = dir.file("plain" + std::to_string(shot++) + ".png");
        r.recordSprites(true);
        EXPECT_TRUE(h.screenshot(fast));
        const Renderer::DrawCounts c = r.drawCounts();
        r.recordSprites(false);
        EXPECT_TRUE(r.drawRecordedPlain(plain));
        EXPECT_EQ(pngDifference(plain, fast), 0) << "frame " << shot - 1;
        return c;
    };
    const Renderer::DrawCounts first = frame();
    EXPECT_EQ(first.hidden, 0u);
    const std::size_t copies = first.scaledBytes - kept; // kept after the first frame, as before
    // The walker moves every frame: only its part is drawn again over the
    // kept picture, the label it crosses whole, the ring far off not at all.
    for (int i = 0; i < 4; ++i) {
        walker->x = 12 + 3 * i;
        label->y = 12 + 2 * i;
        const Renderer::DrawCounts c = frame();
        EXPECT_GE(c.hidden, 1u) << i;
        EXPECT_EQ(c.scaledBytes, copies + kept) << i;
    }
    // All of it changes every frame: on the second new picture in a row the
    // kept one is let go, and none is read back while it keeps changing.
    for (int i = 0; i < 4; ++i) {
        ground->setAlpha(0.9 - 0.1 * i);
        const Renderer::DrawCounts c = frame();
        EXPECT_EQ(c.hidden, 0u) << i;
        if (i > 0) {
            EXPECT_EQ(c.scaledBytes, copies) << i;
        }
    }
    // Held still: kept again, and drawn from.
    EXPECT_EQ(frame().hidden, 0u);
    EXPECT_EQ(frame().hidden, 5u);
    EXPECT_EQ(frame().scaledBytes, copies + kept);
}

// The careful plain program of the benchmark draws the recorded list as the
// game shows it, but for rounding; what it leaves out under a later opaque
// picture (the ring under the wall) does not show.
TEST(FastDraw, CarefulBaselineDrawsTheRecordedList) {
    TempDir dir;
    writeAtlas(dir);
    SceneHarness h(160, 120);
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.load(h.engine().renderer(), dir.file("atlas.png"), dir.file("atlas.xml")));
    Container& root = *h.root();
    Renderer& r = h.engine().renderer();
    show(root, atlas, "tint", -20, -20, 30);
    show(root, atlas, "soft", 10, 10, 3);
    show(root, atlas, "ring", 60, 20, 2, true);
    show(root, atlas, "solid", 100, 70, 3)->setAlpha(0.6);
    show(root, atlas, "soft", 30, 70, 1.5)->rotation = 0.4;
    show(root, atlas, "ring", 95, 5, 2); // under the wall below
    show(root, atlas, "wall", 90, 0, 10);
    r.recordSprites(true);
    ASSERT_TRUE(h.screenshot(dir.file("game.png")));
    r.recordSprites(false);
    auto list = r.takeRecorded();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(r.drawPlain(*list));
    const std::vector<std::uint32_t> plain = r.picture();
    ASSERT_EQ(plain.size(), 160u * 120u);
    ASSERT_TRUE(r.drawCompetent(*list));
    ASSERT_TRUE(r.drawCompetent(*list)); // again from the copies it made
    const std::vector<std::uint32_t> careful = r.picture();
    ASSERT_EQ(careful.size(), plain.size());
    int most = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(static_cast<int>((plain[i] >> shift) & 0xFF) -
                                           static_cast<int>((careful[i] >> shift) & 0xFF)));
    EXPECT_LE(most, 4); // and nothing left out that shows
}
