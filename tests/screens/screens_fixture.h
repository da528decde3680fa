#pragma once
// A small world for the screen tests: a fixture atlas with pictures of known
// sizes (every other name gets the atlas's placeholder), the three maps with a
// "stage" layer on a root, and a save record in a temporary file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "registry/registry.h"

namespace kvr::test {

// Pages without pixels: the tests look at names and geometry only.
class SizeOnlyRenderer : public plat::Renderer {
public:
    struct Page : plat::TexturePage {
        int width() const override { return 2048; }
        int height() const override { return 2048; }
    };
    std::shared_ptr<plat::TexturePage> loadPng(const std::string&) override { return std::make_shared<Page>(); }
    std::shared_ptr<plat::TexturePage> renderText(const std::string&, int, std::uint32_t) override {
        return std::make_shared<Page>();
    }
    int outputWidth() const override { return 360; }
    int outputHeight() const override { return 640; }
    void drawFrame(const std::vector<std::shared_ptr<plat::Root>>&) override {}
    bool screenshot(const std::vector<std::shared_ptr<plat::Root>>&, const std::string&) override { return false; }
};

// Sizes in atlas pixels of the pictures whose size the tests rely on.
inline const std::map<std::string, std::pair<int, int>>& fixtureSizes() {
    static const std::map<std::string, std::pair<int, int>> sizes = {
        {"image000", {360, 90}},  {"image037", {300, 70}},  {"image002", {36, 64}},   {"image003", {280, 320}},
        {"image004", {200, 40}},  {"image088", {260, 110}}, {"image043", {240, 320}}, {"map001", {58, 58}},
        {"image027", {58, 58}},   {"map100", {360, 90}},    {"map101", {360, 40}},    {"map102", {12, 348}},
        {"map103", {12, 348}},    {"tip0", {300, 20}},      {"button100", {56, 44}},  {"button101", {50, 50}},
        {"button102", {44, 44}},  {"button103", {60, 60}},  {"button001", {40, 20}},  {"button012", {30, 14}},
        {"image127", {20, 120}},  {"bg0", {56, 56}},        {"block0", {56, 56}},     {"text0c", {10, 14}},
        {"text0", {11, 15}},      {"text0a", {9, 12}},      {"image048", {36, 64}},   {"item000", {40, 40}},
        {"pic100x50", {100, 50}},
    };
    return sizes;
}

inline std::string writeFixtureAtlasXml(const std::string& folder) {
    std::string path = folder + "/fixture.xml";
    std::ofstream out(path);
    out << "<TextureAtlas imagePath=\"fixture.png\">\n";
    int y = 0;
    for (const auto& [name, size] : fixtureSizes()) {
        out << "  <SubTexture name=\"" << name << "\" x=\"0\" y=\"" << y << "\" width=\"" << size.first
            << "\" height=\"" << size.second << "\"/>\n";
        y += 4;
    }
    out << "</TextureAtlas>\n";
    return path;
}

struct ScreenWorld {
    std::string folder;
    SizeOnlyRenderer renderer;
    plat::TextureAtlas atlas;
    std::shared_ptr<plat::Root> root;
    SpArr sparr;
    Img img;
    Sysinfo info;

    // fwidth x fheight game area in pixels, t = fwidth / 360.
    explicit ScreenWorld(double fwidth = 360, double fheight = 640) {
        char tmpl[] = "/tmp/kvr_screens_XXXXXX";
        folder = mkdtemp(tmpl);
        atlas.load(renderer, folder + "/fixture.png", writeFixtureAtlasXml(folder));
        root = std::make_shared<plat::Root>(plat::Rect{0, 0, fwidth, fheight});
        auto stage = std::make_shared<plat::Container>();
        stage->name = "stage";
        root->addChild(stage);
        sparr.set("stage", stage);
        info.t = fwidth / 360;
        info.fwidth = fwidth;
        info.fheight = fheight;
        info.atlas = &atlas;
        info.root = root.get();
        info.so = std::make_shared<plat::SaveRecord>("Kelvoransysinfo", folder + "/save.json");
    }
    ~ScreenWorld() {
        root->dispose();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    plat::Container& layer(const std::string& name) {
        if (!sparr.has(name)) {
            auto l = std::make_shared<plat::Container>();
            l->name = name;
            sparr["stage"]->addChild(l);
            sparr.set(name, l);
        }
        return *sparr[name];
    }
    double t() const { return info.t; }
};

// The atlas name a picture shows ("" for anything else).
inline std::string shows(const Img& img, const std::string& name) {
    auto p = img.get<plat::Picture>(name);
    return p ? p->textureName() : "";
}

} // namespace kvr::test
