#pragma once
// Text rendering for text pictures: fitting, wrapping, outline and shadow.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/font_files.h"

// SDL_ttf's font, declared under SDL_ttf's own tag to keep SDL_ttf.h out of this header.
typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier): the tag is SDL_ttf's

namespace ag {

enum class Lang { EN, CN };

struct TextStyle {
    Rgba top = hex(0xffffff), bottom = hex(0xe8e0d0); // fill gradient
    Rgba outline = hex(0x1a1020);
    int outlineR = 1;   // 0: none
    bool shadow = true; // one pixel down-right, outline colour
    bool bold = true;
    int maxPx = 16; // largest font size tried
    int minPx = 7;
    int align = 1; // 0 left, 1 centre, 2 right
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
    // Words that a wrapped line never splits (Chinese has no spaces to break at).
    void setWords(std::vector<std::string> words);
    // Text drawn into a w x h transparent canvas, shrunk to fit.
    Canvas render(const std::string& utf8, Lang lang, int w, int h, const TextStyle& st);
    // Draws the text onto `dst` inside the box; returns the font size used (0: nothing drawn).
    int draw(Canvas& dst, int x, int y, int w, int h, const std::string& utf8, Lang lang, const TextStyle& st);

    // The lines and font size that draw() would use in a w x h box (no lines: nothing fits).
    std::vector<std::string> wrapped(const std::string& utf8, Lang lang, int w, int h, const TextStyle& st,
                                     int* px = nullptr, bool* fits = nullptr);
    // Whether the last draw() fitted its text in the box at a size of at least minPx.
    bool lastFitted() const { return lastFitted_; }
    int lastLines() const { return lastLines_; }
    // Whether the last draw() fell back on the condensed Latin cut.
    bool lastNarrow() const { return lastNarrow_; }

private:
    struct Layout {
        TTF_Font* font = nullptr;
        std::vector<std::string> lines;
        int lineH = 0, px = 0;
        bool fits = false;
        bool narrow = false;
    };
    Layout layout(int bw, int bh, const std::string& utf8, Lang lang, const TextStyle& st);
    static TextStyle tightened(int bw, int bh, const TextStyle& st);
    int drawFitted(Canvas& dst, int x, int y, int w, int h, const std::string& utf8, Lang lang, const TextStyle& st);
    TTF_Font* font(const std::string& file, int px, bool bold);
    std::string condensedOf(const std::string& file) const;
    FontSet files_;
    std::vector<std::string> words_;
    bool lastFitted_ = true;
    int lastLines_ = 0;
    bool lastNarrow_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> cache_;
    bool inited_ = false;
};

// The word list: res/manifest/zh-words.txt (one word a line, '#' comments) and every
// Chinese caption of two to four characters in the manifest rows.
std::vector<std::string> wrapWords(const std::string& wordFile, const std::vector<std::string>& captions);

} // namespace ag
