#pragma once
// Shelf packing of pictures into one atlas page, and the page's files.
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace ag {

struct Placed {
    std::string name;
    int w = 0, h = 0;
    int x = 0, y = 0;
};

// Places every item on shelves of a page `pageW` wide (tallest first, then by name;
// shorter ones also under short pictures of a taller shelf) with `gap` transparent
// pixels between pictures. No picture crosses a shelf's top or bottom edge. Returns
// the page height used.
int packShelves(std::vector<Placed>& items, int pageW, int gap = 1);
// Chooses the narrowest power-of-two-ish width (1024..4096) whose page stays within 4096
// high; `pageW`/`pageH` receive the page size. False when even 4096 x 4096 is too small.
bool packAtlas(std::vector<Placed>& items, int& pageW, int& pageH);

std::string atlasXml(const std::string& imagePath, const std::vector<Placed>& items);
bool writeText(const std::string& path, const std::string& text);
bool savePng(const Canvas& c, const std::string& path);

} // namespace ag
