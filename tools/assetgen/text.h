#pragma once
// Text rendering for text pictures: fitting, wrapping, outline and shadow.
#include <map>
#include <string>
#include <utility>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/font_files.h"

typedef struct _TTF_Font TTF_Font;

namespace ag {

enum class Lang { EN, CN };

struct TextStyle {
    Rgba top = hex(0xffffff), bottom = hex(0xe8e0d0);  // fill gradient
    Rgba outline = hex(0x1a1020);
    int outlineR = 1;     // 0: none
    bool shadow = true;   // one pixel down-right, outline colour
    bool bold = true;
    int maxPx = 16;       // largest font size tried
    int minPx = 7;
    int align = 1;        // 0 left, 1 centre, 2 right
    bool wrap = false;
    int pad = 1;          // kept clear on every side
    float lineGap = 1.0f; // line height factor
};

class Fonts {
public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // False when a file of the set is missing or the CJK or Latin bold face cannot be opened.
    bool open(const FontSet& files);
    // Text drawn into a w x h transparent canvas, shrunk to fit.
    Canvas render(const std::string& utf8, Lang lang, int w, int h, const TextStyle& st);
    // Draws the text onto `dst` inside the box.
    void draw(Canvas& dst, int x, int y, int w, int h, const std::string& utf8, Lang lang, const TextStyle& st);

private:
    void drawFitted(Canvas& dst, int x, int y, int w, int h, const std::string& utf8, Lang lang, const TextStyle& st);
    TTF_Font* font(const std::string& file, int px, bool bold);
    std::string condensedOf(const std::string& file) const;
    FontSet files_;
    std::map<std::pair<std::string, int>, TTF_Font*> cache_;
    bool inited_ = false;
};

} // namespace ag
