/*
 * Holds one table of default font files that both builds the default FontSet and tells which
 * Debian package a missing file belongs to. The two uses share the table, so its row order and its
 * file names both matter.
 */
#include "tools/assetgen/font_files.h"

#include <filesystem>

namespace ag {

const std::vector<FontFile>& defaultFontFiles() {
    static const std::vector<FontFile> files = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", "fonts-dejavu-extra"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", "fonts-dejavu-extra"},
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "fonts-wqy-microhei"},
    };
    return files;
}

FontSet defaultFonts() {
    // In the table's order: bold, regular, condensed bold, condensed regular, CJK.
    const auto& f = defaultFontFiles();
    // Rows are taken by index, so inserting or moving a row in the table changes which face fills
    // which role.
    return FontSet{f[0].path, f[1].path, f[2].path, f[3].path, f[4].path};
}

std::vector<std::string> missingFonts(const FontSet& set) {
    std::vector<std::string> out;
    for (const std::string* f : {&set.bold, &set.regular, &set.boldCondensed, &set.regularCondensed, &set.cjk}) {
        // The error_code overload makes an unreachable path count as missing instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(*f, ec)) continue;
        std::string line = *f;
        // Only the file name is compared, so a missing /opt/DejaVuSans.ttf still gets the
        // fonts-dejavu-core hint.
        const std::string name = std::filesystem::path(*f).filename().string();
        for (const FontFile& known : defaultFontFiles())
            if (name == std::filesystem::path(known.path).filename().string())
                line += std::string(" (Debian package ") + known.package + ")";
        out.push_back(line);
    }
    return out;
}

} // namespace ag
