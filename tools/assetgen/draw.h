#pragma once
// Picture recipes: one drawing routine per manifest kind.
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/text.h"

namespace ag {

struct Ctx {
    const Entry& e;
    Motif m;
    Lang lang;
    Fonts& fonts;
    uint32_t seed;
    // The caption in the atlas's language (falls back to the other language, then nothing).
    std::string text() const;
};

// Every manifest row, handed over before drawing starts (read only while drawing), so that
// a picture can show another one (the gift-code legend shows the digit pictures).
void setCatalogue(const std::vector<Entry>& entries);
// The row of the picture whose motif says key=value ("code=3"), or null.
const Entry* catalogued(const std::string& key, const std::string& value);

// Draws one manifest picture at exactly e.w x e.h pixels. Never fails: unknown kinds get a
// framed plate carrying the picture's caption or name.
Canvas drawEntry(const Entry& e, Lang lang, Fonts& fonts);

// Colour named by a word ("red", "dark blue" is handled by motifColour); false if none.
bool colourWord(const std::string& w, Rgba& out);
// The first colour word of the motif (with "dark"/"light" applied), else `def`.
Rgba motifColour(const Motif& m, Rgba def);
bool motifHasColour(const Motif& m);
Rgba tierColour(int tier);
int motifTier(const Motif& m, int def);

// Maps a 32x32 design grid onto a canvas, centred, keeping the aspect.
struct Frame {
    float ox, oy, s;
    Frame(int w, int h, float design = 32.0f, float margin = 0.0f);
    float x(float v) const { return ox + v * s; }
    float y(float v) const { return oy + v * s; }
    float d(float v) const { return v * s; }
    Pt p(float a, float b) const { return Pt{x(a), y(b)}; }
};
std::vector<Pt> mapPts(const Frame& f, std::initializer_list<Pt> pts);

// Shape helpers: draw a shaded, outlined part onto `c`.
void partEllipse(Canvas& c, float cx, float cy, float rx, float ry, Rgba col, int rim = -1);
void partPoly(Canvas& c, const std::vector<Pt>& pts, Rgba col, int rim = -1);
void partRound(Canvas& c, int x, int y, int w, int h, int r, Rgba col, int rim = -1);
void partLine(Canvas& c, float x0, float y0, float x1, float y1, float thick, Rgba col, int rim = -1);

// Small glyph-like icons used on buttons, bars and badges (white by default).
bool drawIcon(Canvas& c, const std::string& icon, int x, int y, int w, int h, Rgba col);

bool drawUi(Ctx& ctx, Canvas& c);
bool drawItem(Ctx& ctx, Canvas& c);
bool drawCreature(Ctx& ctx, Canvas& c);
bool drawWorld(Ctx& ctx, Canvas& c);
bool drawExtra(Ctx& ctx, Canvas& c);
void drawFallback(Ctx& ctx, Canvas& c);
// The intro story's scenes (draw_story.cpp).
void drawStoryPage(Ctx& ctx, Canvas& c);
// Names of the pictures drawn by the generic recipe so far (unknown kinds or subjects).
std::vector<std::string> fallbackNames();
// A hero's body (no head) dressed in body armour of `material` (leather, mail, plate, robe,
// tunic), in the card-layer grid shared with faces, weapons and off-hands.
void drawDressedBody(Canvas& c, const std::string& material, Rgba colour, uint32_t seed);
void drawGlyph(Ctx& ctx, Canvas& c, const std::string& glyph, const std::string& style);

// A light slash with a dark rim between two numbers, centred on x, from y0 to y1.
void separator(Canvas& c, int x, int y0, int y1);
// Standard plates shared by several kinds.
void bevelPlate(Canvas& c, int x, int y, int w, int h, Rgba base, int radius);
void darkPanel(Canvas& c, int x, int y, int w, int h, uint32_t seed);
void insetCell(Canvas& c, int x, int y, int w, int h, Rgba base);

// Sizes at which captions were drawn: each kind's text pictures note theirs.
struct CaptionSize {
    std::string name, kind;
    Lang lang;
    int px;
    bool fits; // the whole text fitted its box at that size
    int lines;
    int boxH; // the picture's height
};
// The smallest size a caption is drawn at: below it a word cannot be read at 360 x 640.
int minCaptionPx(Lang lang);
void noteCaption(const Ctx& ctx, int px);
std::vector<CaptionSize> captionSizes();

} // namespace ag
