#pragma once
// Text rendering for text pictures: fitting, wrapping, outline and shadow.
#include <map>
#include <string>
#include <utility>

#include "tools/assetgen/canvas.h"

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

    // Font files; false when the CJK font or the Latin bold font cannot be opened.
    bool open(const std::string& latinBold, const std::string& latinRegular, const std::string& cjk);
    // Text drawn into a w x h transparent canvas, shrunk to fit.
    Canvas render(const std::string& utf8, Lang lang, int w, int h, const TextStyle& st);
    // Draws the text onto `dst` inside the box.
    void draw(Canvas& dst, int x, int y, int w, int h, const std::string& utf8, Lang lang, const TextStyle& st);

private:
    void drawFitted(Canvas& dst, int x, int y, int w, int h, const std::string& utf8, Lang lang, const TextStyle& st);
    TTF_Font* font(const std::string& file, int px, bool bold);
    std::string latinBold_, latinRegular_, cjk_;
    std::map<std::pair<std::string, int>, TTF_Font*> cache_;
    bool inited_ = false;
};

} // namespace ag
