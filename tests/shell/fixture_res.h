#pragma once
// A small asset folder for the shell tests: the loading picture, both language
// atlases (told apart by a marker picture), the 22 effects and the six tracks.
// The headless audio only needs the files to exist.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine.h"
#include "platform/renderers.h"
#include "state/tables.h"

namespace kvr::test {

inline bool writePng(const std::string& path, int w, int h) {
    plat::Engine engine(plat::makeHeadlessRenderer(w, h));
    auto root = engine.createRoot({0, 0, static_cast<double>(w), static_cast<double>(h)});
    root->addChild(std::make_shared<plat::Quad>(w, h, 0x336699FFu));
    return engine.screenshot(path);
}

inline void writeAtlas(const std::filesystem::path& dir, const std::string& stem, const std::string& marker) {
    const int size = 64;
    writePng((dir / (stem + ".png")).string(), size, size);
    std::ofstream xml(dir / (stem + ".xml"));
    xml << "<TextureAtlas imagePath=\"" << stem << ".png\">\n";
    xml << "  <SubTexture name=\"" << marker << "\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/>\n";
    for (int i = 0; i <= 28; ++i)
        xml << "  <SubTexture name=\"tip" << i << "\" x=\"8\" y=\"0\" width=\"16\" height=\"8\"/>\n";
    xml << "</TextureAtlas>\n";
}

// Removed when the test program ends.
struct FixtureDir {
    std::string path;
    ~FixtureDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Makes the folder (once) and returns it.
inline std::string fixtureRes() {
    static const FixtureDir dir{[] {
        auto d = std::filesystem::temp_directory_path() / ("kvr-shell-res-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d / "sound");
        writePng((d / "loading.png").string(), 40, 20);
        writeAtlas(d, "imageEN", "marker_eng");
        writeAtlas(d, "imageCN", "marker_chn");
        for (auto p : kvr::soundeffects) {
            std::string s(p);
            std::ofstream((d / "sound" / s.substr(s.rfind('/') + 1))) << "fx";
        }
        for (const char* m : {"bgm.mp3", "bgm2.mp3", "boss.mp3", "fight1.mp3", "fight2.mp3", "fight3.mp3"})
            std::ofstream(d / "sound" / m) << "music";
        return d.string();
    }()};
    return dir.path;
}

} // namespace kvr::test
