#include "tools/assetgen/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <vector>

namespace ag {

namespace {

std::vector<std::string> codepoints(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

uint32_t decode(const std::string& cp) {
    auto u = [&](size_t i) { return uint32_t(static_cast<unsigned char>(cp[i])); };
    if (cp.size() == 1) return u(0);
    if (cp.size() == 2) return ((u(0) & 0x1f) << 6) | (u(1) & 0x3f);
    if (cp.size() == 3) return ((u(0) & 0x0f) << 12) | ((u(1) & 0x3f) << 6) | (u(2) & 0x3f);
    return ((u(0) & 0x07) << 18) | ((u(1) & 0x3f) << 12) | ((u(2) & 0x3f) << 6) | (u(3) & 0x3f);
}

bool closingPunct(const std::string& cp) {
    static const char* const p[] = {"，", "。", "！", "？", "、", "；", "：", "）", "」",
                                    "』", "…",  ",",  ".",  "!",  "?",  ")",  ":",  ";"};
    for (auto* x : p)
        if (cp == x) return true;
    return false;
}

// Tokens that may not be split: runs of ASCII non-space, single spaces, single wide characters.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    for (auto& cp : codepoints(line)) {
        if (cp.size() == 1 && cp[0] != ' ') {
            word += cp;
            continue;
        }
        if (!word.empty()) out.push_back(word), word.clear();
        out.push_back(cp);
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool isCjk(const std::string& cp) { return cp.size() >= 3; }

bool openingPunct(const std::string& cp) {
    static const char* const p[] = {"（", "「", "『", "“", "‘", "《", "(", "["};
    for (auto* x : p)
        if (cp == x) return true;
    return false;
}

// Pieces a line may not split: a run of ASCII non-space, a space, a word of the word list
// (longest first) or a single wide character; closing punctuation sticks to what precedes it,
// opening punctuation to what follows, and a number to the wide word behind it ("3层").
struct Unit {
    std::string text;
    bool space = false;
};

std::vector<Unit> units(const std::string& para, const std::vector<std::string>& words) {
    std::vector<Unit> raw;
    auto cpLen = [&](size_t i) {
        unsigned char c = static_cast<unsigned char>(para[i]);
        return std::min(para.size() - i, size_t(c < 0x80         ? 1
                                                : (c >> 5) == 6  ? 2
                                                : (c >> 4) == 14 ? 3
                                                : (c >> 3) == 30 ? 4
                                                                 : 1));
    };
    for (size_t i = 0; i < para.size();) {
        const size_t len = cpLen(i);
        if (para[i] == ' ') {
            raw.push_back({" ", true});
            ++i;
        } else if (len < 3) {
            size_t j = i;
            while (j < para.size() && para[j] != ' ' && cpLen(j) < 3) j += cpLen(j);
            raw.push_back({para.substr(i, j - i)});
            i = j;
        } else {
            // The word list is longest first: the first match is the longest.
            size_t take = len;
            for (const std::string& w : words)
                if (w.size() > len && para.compare(i, w.size(), w) == 0) {
                    take = w.size();
                    break;
                }
            raw.push_back({para.substr(i, take)});
            i += take;
        }
    }
    std::vector<Unit> out;
    bool glueNext = false;
    for (const Unit& u : raw) {
        const bool single = !u.space && codepoints(u.text).size() == 1;
        const bool closing = single && closingPunct(u.text);
        const bool opening = single && openingPunct(u.text);
        const bool afterNumber = !out.empty() && !out.back().space && !u.space && u.text.size() >= 3 &&
                                 std::isdigit(static_cast<unsigned char>(out.back().text.back()));
        // "第" stays with its number: "第1关".
        const bool ordinal = !out.empty() && !u.space && std::isdigit(static_cast<unsigned char>(u.text[0])) &&
                             out.back().text.size() >= 3 &&
                             out.back().text.compare(out.back().text.size() - 3, 3, "第") == 0;
        if (!out.empty() && !out.back().space && (closing || glueNext || afterNumber || ordinal)) {
            out.back().text += u.text;
        } else {
            out.push_back(u);
        }
        glueNext = opening;
    }
    return out;
}

// Lines of about equal width at the fewest lines the box allows, breaking after
// punctuation or a space rather than between two words; empty when the units do
// not fit that way (a unit wider than the box), so the caller falls back.
std::vector<std::string> balancedLines(TTF_Font* f, const std::vector<Unit>& us, int maxW) {
    const size_t n = us.size();
    std::vector<int> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = textWidth(f, us[i].text);
    const int spaceW = std::max(1, textWidth(f, "a b") - textWidth(f, "ab"));
    for (size_t i = 0; i < n; ++i)
        if (us[i].space) w[i] = spaceW;
    std::vector<int> sum(n + 1, 0);
    for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + w[i];
    // Width of units [a, b) as one line, without spaces at its ends.
    auto width = [&](size_t a, size_t b) {
        while (a < b && us[a].space) ++a;
        while (b > a && us[b - 1].space) --b;
        return sum[b] - sum[a];
    };
    auto penalty = [&](size_t i) { // a break after unit i - 1
        if (i >= n || us[i].space || us[i - 1].space) return 0.0;
        const auto cps = codepoints(us[i - 1].text);
        if (closingPunct(cps.back())) return 0.0;
        return isCjk(cps.back()) && isCjk(codepoints(us[i].text)[0]) ? 30.0 : 10.0;
    };
    const double inf = 1e18;
    // best[k][i]: cost of laying units [0, i) on k lines.
    std::vector<std::vector<double>> best(1, std::vector<double>(n + 1, inf));
    std::vector<std::vector<size_t>> from(1, std::vector<size_t>(n + 1, 0));
    best[0][0] = 0;
    for (size_t k = 1; k <= n; ++k) {
        best.emplace_back(n + 1, inf);
        from.emplace_back(n + 1, 0);
        for (size_t i = 1; i <= n; ++i)
            for (size_t j = i; j-- > 0;) {
                const int lw = width(j, i);
                if (lw > maxW) break;
                if (best[k - 1][j] >= inf) continue;
                const double slack = double(maxW - lw) / maxW;
                const double c = best[k - 1][j] + 100 * slack * slack + (i < n ? penalty(i) : 0);
                if (c < best[k][i]) best[k][i] = c, from[k][i] = j;
            }
        if (best[k][n] < inf) {
            std::vector<std::string> lines(k);
            size_t i = n;
            for (size_t line = k; line-- > 0;) {
                const size_t j = from[line + 1][i];
                for (size_t u = j; u < i; ++u) lines[line] += us[u].text;
                lines[line] = trim(lines[line]);
                i = j;
            }
            for (auto& l : lines)
                if (textWidth(f, l) > maxW) return {};
            return lines;
        }
        if (k >= 12) break;
    }
    return {};
}

std::vector<std::string> wrapLines(TTF_Font* f, const std::string& text, int maxW, bool wrap, bool& splitWord,
                                   const std::vector<std::string>& words) {
    splitWord = false;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::vector<std::string> balanced;
        if (wrap && textWidth(f, trim(para)) > maxW) balanced = balancedLines(f, units(para, words), maxW);
        if (!wrap) {
            lines.push_back(trim(para));
        } else if (!balanced.empty()) {
            lines.insert(lines.end(), balanced.begin(), balanced.end());
        } else {
            std::string cur;
            for (auto& tok : tokens(para)) {
                std::string cand = cur + tok;
                if (cur.empty() || textWidth(f, trim(cand)) <= maxW) {
                    cur = cand;
                } else if (closingPunct(tok)) {
                    // A line never starts with closing punctuation: the character before it moves down too.
                    auto cps = codepoints(trim(cur));
                    if (cps.size() > 1 && cps.back().size() > 1) {
                        std::string head;
                        for (size_t k = 0; k + 1 < cps.size(); ++k) head += cps[k];
                        lines.push_back(head);
                        cur = cps.back() + tok;
                    } else {
                        cur = cand;
                    }
                } else {
                    lines.push_back(trim(cur));
                    cur = tok == " " ? "" : tok;
                }
                // A single word wider than the box: cut it by characters.
                while (textWidth(f, trim(cur)) > maxW && codepoints(trim(cur)).size() > 1) {
                    if (trim(cur).find(' ') == std::string::npos && static_cast<unsigned char>(trim(cur)[0]) < 0x80)
                        splitWord = true;
                    auto cps = codepoints(trim(cur));
                    std::string head;
                    size_t k = 0;
                    while (k < cps.size() && textWidth(f, head + cps[k]) <= maxW) head += cps[k++];
                    if (k == 0) head = cps[k++];
                    lines.push_back(head);
                    std::string rest;
                    for (; k < cps.size(); ++k) rest += cps[k];
                    cur = rest;
                }
            }
            lines.push_back(trim(cur));
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

// Below this size a Latin caption tries the condensed cut.
constexpr int kNarrowBelowPx = 11;

// FreeType's library object is shared: opening and closing faces is serialised.
std::mutex& ftLock() {
    static std::mutex m;
    return m;
}

} // namespace

Fonts::~Fonts() {
    std::lock_guard<std::mutex> g(ftLock());
    for (auto& [k, f] : cache_)
        if (f) TTF_CloseFont(f);
    if (inited_) TTF_Quit();
}

bool Fonts::open(const FontSet& files) {
    // Checked without SDL: a failed open would leave SDL's error text in this thread's storage.
    if (!missingFonts(files).empty()) return false;
    if (!inited_) {
        std::lock_guard<std::mutex> g(ftLock());
        if (TTF_Init() != 0) return false;
        inited_ = true;
    }
    files_ = files;
    return font(files_.cjk, 12, false) && font(files_.bold, 12, true);
}

// The condensed cut of a Latin face.
std::string Fonts::condensedOf(const std::string& file) const {
    if (file == files_.bold) return files_.boldCondensed;
    if (file == files_.regular) return files_.regularCondensed;
    return "";
}

TTF_Font* Fonts::font(const std::string& file, int px, bool bold) {
    auto key = std::make_pair(file + (bold ? "#b" : ""), px);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    std::lock_guard<std::mutex> g(ftLock());
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), px, 0);
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
        // The CJK face has no bold cut; embolden it synthetically.
        if (bold && file == files_.cjk) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    }
    cache_[key] = f;
    return f;
}

void Fonts::setWords(std::vector<std::string> words) {
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    words_ = std::move(words);
}

std::vector<std::string> wrapWords(const std::string& wordFile, const std::vector<std::string>& captions) {
    std::vector<std::string> out;
    std::ifstream in(wordFile);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trim(line);
        if (!line.empty() && line[0] != '#' && codepoints(line).size() >= 2) out.push_back(line);
    }
    for (const std::string& c : captions) {
        const auto cps = codepoints(c);
        if (cps.size() < 2 || cps.size() > 4) continue;
        if (std::all_of(cps.begin(), cps.end(),
                        [](const std::string& cp) { return isCjk(cp) && !closingPunct(cp) && !openingPunct(cp); }))
            out.push_back(c);
    }
    return out;
}

Canvas Fonts::render(const std::string& utf8, Lang lang, int w, int h, const TextStyle& st) {
    Canvas out(w, h);
    draw(out, 0, 0, w, h, utf8, lang, st);
    return out;
}

TextStyle Fonts::tightened(int bw, int bh, const TextStyle& st) {
    TextStyle tight = st;
    // Tiny boxes (a slash, a pip): give up padding, then the outline, before giving up.
    for (int step = 0; step < 2; ++step) {
        int e = tight.outlineR + (tight.shadow ? 1 : 0);
        if (bw - 2 * tight.pad - 2 * e >= 3 && bh - 2 * tight.pad - 2 * e >= 3) break;
        if (step == 0) tight.pad = 0;
        else tight.outlineR = std::min(tight.outlineR, 1), tight.shadow = false;
    }
    return tight;
}

int Fonts::draw(Canvas& dst, int bx, int by, int bw, int bh, const std::string& utf8, Lang lang, const TextStyle& st) {
    lastFitted_ = true, lastLines_ = 0, lastNarrow_ = false;
    if (utf8.empty()) return 0;
    return drawFitted(dst, bx, by, bw, bh, utf8, lang, tightened(bw, bh, st));
}

Fonts::Layout Fonts::layout(int bw, int bh, const std::string& utf8, Lang lang, const TextStyle& st) {
    // Latin text uses DejaVu unless it carries a character that face lacks.
    const std::string& cjk = files_.cjk;
    std::string file = lang == Lang::CN ? cjk : (st.bold ? files_.bold : files_.regular);
    if (file != cjk) {
        TTF_Font* probe = font(file, 12, st.bold);
        for (auto& cp : codepoints(utf8)) {
            uint32_t c = decode(cp);
            if (c > 0xffff || (c != '\n' && probe && !TTF_GlyphIsProvided(probe, Uint16(c)))) {
                file = cjk;
                break;
            }
        }
    }
    Layout out;
    int edge = st.outlineR + (st.shadow ? 1 : 0);
    int availW = bw - 2 * st.pad - 2 * edge, availH = bh - 2 * st.pad - 2 * edge;
    if (availW < 2 || availH < 2) return out;
    TTF_Font*& f = out.font;
    std::vector<std::string>& lines = out.lines;
    int& lineH = out.lineH;
    // The largest size at which the text fits; returns that size.
    auto fit = [&](const std::string& face) {
        int px = std::max(st.maxPx, st.minPx);
        for (; px >= std::min(st.minPx, st.maxPx); --px) {
            f = font(face, px, st.bold);
            if (!f) return 0;
            bool split = false;
            lines = wrapLines(f, utf8, availW, st.wrap, split, words_);
            lineH = int(TTF_FontLineSkip(f) * st.lineGap);
            int height = int(lines.size() - 1) * lineH + TTF_FontHeight(f);
            // One line is centred by its ink, which stays within about an em.
            if (lines.size() == 1) height = std::min(height, px + 1);
            if (face == cjk) {
                // The CJK face reserves far more line room than its ideographs use:
                // fit by the ink (about one em per line) so captions keep a legible size.
                lineH = int((px + 2) * st.lineGap);
                height = int(lines.size() - 1) * lineH + px + 1;
            }
            int width = 0;
            for (auto& l : lines) width = std::max(width, textWidth(f, l));
            // A Latin word cut in two reads badly: shrink further while we can.
            if (width <= availW && height <= availH && (!split || px <= st.minPx)) {
                out.fits = width <= availW && height <= availH;
                break;
            }
        }
        return std::max(px, std::min(st.minPx, st.maxPx));
    };
    int px = fit(file);
    // Tight Latin boxes: the condensed cut stands in only where the regular face would be
    // drawn too small to read, so captions of one row keep one face wherever they can.
    std::string narrow = condensedOf(file);
    if (!narrow.empty() && px < kNarrowBelowPx) {
        std::vector<std::string> keepLines = lines;
        TTF_Font* keepF = f;
        int keepH = lineH;
        const bool keepFits = out.fits;
        out.fits = false;
        int npx = fit(narrow);
        // The condensed cut wins when it is larger, or as large but fits where the other does not.
        const bool narrowWins = npx > px || (npx == px && out.fits && !keepFits);
        if (!narrowWins) f = keepF, lines = keepLines, lineH = keepH, out.fits = keepFits;
        else px = npx, out.narrow = true;
    }
    out.px = f ? px : 0;
    return out;
}

std::vector<std::string> Fonts::wrapped(const std::string& utf8, Lang lang, int w, int h, const TextStyle& st, int* px,
                                        bool* fits) {
    Layout l = layout(w, h, utf8, lang, tightened(w, h, st));
    if (px) *px = l.px;
    if (fits) *fits = l.fits;
    return l.font ? l.lines : std::vector<std::string>{};
}

int Fonts::drawFitted(Canvas& dst, int bx, int by, int bw, int bh, const std::string& utf8, Lang lang,
                      const TextStyle& st) {
    Layout l = layout(bw, bh, utf8, lang, st);
    lastFitted_ = l.fits;
    lastLines_ = int(l.lines.size());
    lastNarrow_ = l.narrow;
    TTF_Font* f = l.font;
    const std::vector<std::string>& lines = l.lines;
    const int lineH = l.lineH;
    const int edge = st.outlineR + (st.shadow ? 1 : 0);
    if (!f) return 0;
    int fontH = TTF_FontHeight(f);
    int total = int(lines.size() - 1) * lineH + fontH;
    // Glyph mask for the whole block, with room above and below for the face's spare line room.
    const int margin = fontH;
    Canvas mask(bw, bh + 2 * margin);
    int y = (bh - total) / 2 + margin;
    // Fonts carry room for descenders; nudge Latin caps a touch down to look centred.
    for (auto& l : lines) {
        // A zero-width line would make SDL_ttf set an error, which lives in thread storage.
        if (textWidth(f, l) > 0) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
            if (s) {
                SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(s);
                if (conv) {
                    int lw = conv->w;
                    int x = st.align == 0 ? st.pad + edge : st.align == 2 ? bw - st.pad - edge - lw : (bw - lw) / 2;
                    SDL_LockSurface(conv);
                    for (int j = 0; j < conv->h; ++j) {
                        auto* row = static_cast<uint8_t*>(conv->pixels) + j * conv->pitch;
                        for (int i = 0; i < conv->w; ++i) {
                            uint8_t a = row[i * 4 + 3];
                            if (a && mask.inside(x + i, y + j)) {
                                Rgba& m = mask.px[size_t(y + j) * bw + x + i];
                                m.a = std::max(m.a, a);
                            }
                        }
                    }
                    SDL_UnlockSurface(conv);
                    SDL_FreeSurface(conv);
                }
            }
        }
        y += lineH;
    }
    // Centre the ink itself in the box (the face's ascent and descent are uneven).
    {
        int inkTop = -1, inkBottom = -1;
        for (int j = 0; j < mask.h; ++j)
            for (int i = 0; i < bw; ++i)
                if (mask.px[size_t(j) * bw + i].a) {
                    if (inkTop < 0) inkTop = j;
                    inkBottom = j;
                    break;
                }
        int shift = margin;
        if (inkTop >= 0) {
            const int inkH = inkBottom - inkTop + 1;
            shift = inkH <= bh ? inkTop - (bh - inkH) / 2 : std::clamp(inkTop, margin, inkBottom + 1 - bh);
        }
        Canvas boxed(bw, bh);
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
                if (j + shift >= 0 && j + shift < mask.h)
                    boxed.px[size_t(j) * bw + i] = mask.px[size_t(j + shift) * bw + i];
        mask = boxed;
        total = inkTop >= 0 ? std::min(bh, inkBottom - inkTop + 1) : total;
        if (lines.size() <= 1) fontH = total;
    }
    // Outline: the mask grown by the outline radius; the shadow is that grown mask one pixel down-right.
    Canvas layer(bw, bh);
    if (st.outlineR > 0 || st.shadow) {
        std::vector<uint8_t> grown(size_t(bw) * bh);
        int r = st.outlineR;
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i) {
                int best = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        if (r > 1 && dx * dx + dy * dy > r * r + 1) continue;
                        best = std::max(best, int(mask.alpha(i + dx, j + dy)));
                    }
                grown[size_t(j) * bw + i] = uint8_t(best);
            }
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i) {
                int a = grown[size_t(j) * bw + i];
                if (st.shadow && i > 0 && j > 0) a = std::max(a, int(grown[size_t(j - 1) * bw + i - 1]));
                if (a) layer.set(i, j, withAlpha(st.outline, uint8_t(std::min(255, a * 2))));
            }
    }
    // Fill with a vertical gradient over the text block.
    int top = (bh - total) / 2;
    for (int j = 0; j < bh; ++j) {
        float t = total > 1 ? std::clamp(float(j - top) / float(fontH), 0.0f, 1.0f) : 0;
        if (lines.size() > 1) t = std::clamp(float((j - top) % std::max(lineH, 1)) / float(fontH), 0.0f, 1.0f);
        Rgba fill = mix(st.top, st.bottom, t);
        for (int i = 0; i < bw; ++i) {
            uint8_t a = mask.alpha(i, j);
            if (a) layer.blend(i, j, withAlpha(fill, a));
        }
    }
    dst.blit(layer, bx, by);
    return l.px;
}

} // namespace ag
