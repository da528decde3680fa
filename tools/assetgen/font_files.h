#pragma once
// The font files the generator draws text with, and the Debian package each comes from.
#include <string>
#include <vector>

namespace ag {

struct FontSet {
    std::string bold, regular;                   // Latin text and digits
    std::string boldCondensed, regularCondensed; // tight Latin boxes
    std::string cjk;                             // Chinese text and fallback
};

struct FontFile {
    const char* path;
    const char* package;
};

// Every file of the default set, with its package (scripts/deps.sh installs each package).
const std::vector<FontFile>& defaultFontFiles();
FontSet defaultFonts();

// The files of the set that do not exist, each as "PATH", with " (Debian package PKG)"
// behind it when the file name is one of the default set's.
// Plain file checks: safe on any thread, no SDL involved.
std::vector<std::string> missingFonts(const FontSet& set);

} // namespace ag
