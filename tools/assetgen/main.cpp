// kvr_assetgen: draws both language atlases, the loading picture and the sounds.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/atlas.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/sound.h"
#include "tools/assetgen/text.h"

namespace fs = std::filesystem;
using namespace ag;

#ifndef KVR_ASSETGEN_MANIFEST_DIR
// Used when the build defines no folder of its own; being relative, it is resolved against the
// working directory.
#define KVR_ASSETGEN_MANIFEST_DIR "res/manifest"
#endif

namespace {

// Filled once by parseArgs and only read afterwards, which is why the drawing and sound threads
// can share it without a lock. An empty path means that the output was not asked for.
struct Options {
    std::string manifestDir = KVR_ASSETGEN_MANIFEST_DIR;
    std::vector<std::string> manifests;
    std::string out, web, depfile, stamp, contact;
    std::string stackOut; // --stack OUT.png NAME... : pictures laid over each other, 4x
    std::vector<std::string> stackNames;
    std::string mockOut; // --mock-screen OUT.png : a play screen laid out from the atlas
    FontSet fonts = defaultFonts();
    bool sounds = true;
    bool quiet = false;
    bool glyphs = true; // --no-glyphs: sheets of manifest rows only (refused with --out)
    int sheetPage = 0;
    int sheetScale = 0; // 0: small pictures twice, others once; N: every picture N times  // when > 0, the sheet is
                        // also cut into pages this many pixels high
};

void usage() {
    std::fprintf(stderr,
                 "usage: kvr_assetgen [--manifest-dir DIR] [--manifest FILE]... [--out RESDIR] [--web WEBDIR]\n"
                 "                    [--contact-sheet OUT.png [--sheet-pages H] [--sheet-scale N] [--no-glyphs]]\n"
                 "                    [--stack OUT.png NAME...] [--mock-screen OUT.png] [--no-sound]\n"
                 "                    [--depfile FILE] [--stamp FILE] [--font-bold TTF] [--font-regular TTF]\n"
                 "                    [--font-bold-condensed TTF] [--font-regular-condensed TTF]\n"
                 "                    [--font-cjk TTC] [--quiet]\n");
}

// Returns false on an unknown option, a missing value or a number that does not parse, and main
// then prints the usage and exits with 2. Options may come in any order; a repeated one overwrites
// its earlier value, except --manifest and the names of --stack, which add up.
bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again as an option. The value is not inspected: "--out --quiet" makes "--quiet" the
        // output folder.
        auto val = [&](std::string& dst) {
            if (i + 1 >= argc) return false;
            dst = argv[++i];
            return true;
        };
        std::string tmp;
        if (a == "--manifest-dir") {
            if (!val(o.manifestDir)) return false;
        } else if (a == "--manifest") {
            if (!val(tmp)) return false;
            o.manifests.push_back(tmp);
        } else if (a == "--out") {
            if (!val(o.out)) return false;
        } else if (a == "--web") {
            if (!val(o.web)) return false;
        } else if (a == "--depfile") {
            if (!val(o.depfile)) return false;
        } else if (a == "--stamp") {
            if (!val(o.stamp)) return false;
        } else if (a == "--contact-sheet") {
            if (!val(o.contact)) return false;
        } else if (a == "--font-bold") {
            if (!val(o.fonts.bold)) return false;
        } else if (a == "--font-regular") {
            if (!val(o.fonts.regular)) return false;
        } else if (a == "--font-bold-condensed") {
            if (!val(o.fonts.boldCondensed)) return false;
        } else if (a == "--font-regular-condensed") {
            if (!val(o.fonts.regularCondensed)) return false;
        } else if (a == "--font-cjk") {
            if (!val(o.fonts.cjk)) return false;
        } else if (a == "--sheet-scale") {
            int n = 0;
            if (!val(tmp) || !parseInt(tmp, n)) return false;
            // A given scale is held to 1..8, so 0 on the command line becomes 1; the automatic
            // scale is reached only by leaving the option out.
            o.sheetScale = std::clamp(n, 1, 8);
        } else if (a == "--sheet-pages") {
            int n = 0;
            if (!val(tmp) || !parseInt(tmp, n)) return false;
            // Pages are at least 100 pixels high, so 50 becomes 100. This also keeps the step of
            // the page loop in contactSheet above zero.
            o.sheetPage = std::max(100, n);
        } else if (a == "--stack") {
            // The names run up to the next argument that starts with '-': "--stack a.png bg0
            // body002 --quiet" stacks bg0 and body002. No names at all is accepted too.
            if (!val(o.stackOut)) return false;
            while (i + 1 < argc && argv[i + 1][0] != '-') o.stackNames.push_back(argv[++i]);
        } else if (a == "--mock-screen") {
            if (!val(o.mockOut)) return false;
        } else if (a == "--no-glyphs") {
            o.glyphs = false;
        } else if (a == "--no-sound") {
            o.sounds = false;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            return false;
        }
    }
    return true;
}

// Decides whether drawAll makes a second picture. Captions "OK" and "OK" give false, as do two
// empty ones; "Start" with an empty Chinese caption gives true, because the two differ.
bool isTextKind(const Entry& e) {
    // Pictures whose two atlases differ: anything carrying a caption.
    return !(e.en.empty() && e.zh.empty()) && e.en != e.zh;
}

// One per entry, at the same index as the entry. Readers test cn.w and fall back to en when it is
// 0, so a shared picture is held once but appears in both atlases.
struct Drawn {
    Canvas en, cn; // cn empty when shared
};

std::string wordFile(const Options& o) { return (fs::path(o.manifestDir) / "zh-words.txt").string(); }

// Passes on the Chinese caption of each entry, empty ones included, so the captions stay in entry
// order. drawAll calls this once before its threads start and gives each worker the same list.
std::vector<std::string> wordsOf(const std::vector<Entry>& entries, const Options& o) {
    std::vector<std::string> captions;
    captions.reserve(entries.size());
    for (auto& e : entries) captions.push_back(e.zh);
    return wrapWords(wordFile(o), captions);
}

// Draws every entry on a pool of threads and returns once all have ended. When fontsOk comes back
// false some slots of out may be undrawn, so the caller must not use them.
void drawAll(const std::vector<Entry>& entries, const Options& o, std::vector<Drawn>& out, bool& fontsOk) {
    const std::vector<std::string> words = wordsOf(entries, o);
    // Sized before the threads start: workers write straight into their slots, and growing the
    // vector meanwhile would move the slots under them.
    out.assign(entries.size(), Drawn{});
    // Each worker owns its fonts; FreeType faces are opened under one lock.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // hardware_concurrency may return 0 when the count is unknown; the clamp above then still
    // leaves one worker. This counter hands out the entries.
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < n; ++w)
        pool.emplace_back([&] {
            Fonts fonts;
            // A worker that cannot open its fonts takes no index, so the others go on through the
            // list; the flag still marks the whole run as failed.
            if (!fonts.open(o.fonts)) {
                ok = false;
                return;
            }
            fonts.setWords(words);
            // The atomic next++ gives each index to exactly one worker, so no two threads write
            // the same slot and out needs no lock. Slow pictures balance out, since a worker
            // fetches a new index only when it is done.
            for (size_t i = next++; i < entries.size(); i = next++) {
                out[i].en = drawEntry(entries[i], Lang::EN, fonts);
                if (isTextKind(entries[i])) out[i].cn = drawEntry(entries[i], Lang::CN, fonts);
            }
        });
    for (auto& t : pool) t.join();
    fontsOk = ok;
}

// Builds one atlas page by copying whole pixel rows. placed[i] and drawn[i] must belong to the
// same entry. Nothing is clipped or blended here: each rectangle has to lie inside pw x ph and be
// at least as large as its canvas, or the copy would run into a neighbour or past the page.
Canvas compose(const std::vector<Placed>& placed, const std::vector<Drawn>& drawn, int pw, int ph, bool cn) {
    Canvas page(pw, ph);
    for (size_t i = 0; i < placed.size(); ++i) {
        const Canvas& c = cn && drawn[i].cn.w ? drawn[i].cn : drawn[i].en;
        for (int y = 0; y < c.h; ++y)
            std::copy(c.px.begin() + std::ptrdiff_t(y) * c.w, c.px.begin() + std::ptrdiff_t(y + 1) * c.w,
                      page.px.begin() + std::ptrdiff_t(placed[i].y + y) * pw + placed[i].x);
    }
    return page;
}

// Lays the pictures out in labelled cells, first computing all cells, then the sheet height, then
// drawing. It opens its own fonts for the labels and returns false if that or a save fails.
bool contactSheet(const std::vector<Entry>& entries, const std::vector<Drawn>& drawn, bool cn, const Options& o,
                  const std::string& path) {
    Fonts fonts;
    if (!fonts.open(o.fonts)) return false;
    const int sheetW = 1800, labelH = 12;
    std::vector<Placed> cells;
    cells.reserve(entries.size());
    // Must give the same answer in the layout and in the drawing loop, as the cell size depends on
    // it. With no scale set, a 39x39 picture is doubled and a 40x20 one is not.
    auto scaleOf = [&](const Entry& e) { return o.sheetScale ? o.sheetScale : (e.w < 40 && e.h < 40 ? 2 : 1); };
    for (const Entry& e : entries) {
        // At least 76 pixels are kept for the label, plus 3 of margin on each side. A 13x23 glyph
        // is doubled to 26x46 and gets a cell of 82x64, which is 46 + 12 + 6 high.
        int w = std::max(e.w * scaleOf(e), 76) + 6;
        int h = e.h * scaleOf(e) + labelH + 6;
        cells.push_back({e.name, std::min(w, sheetW), h, 0, 0});
    }
    // Keep manifest order on the sheet so families stay together.
    int x = 0, y = 0, rowH = 0;
    for (auto& c : cells) {
        // Starts a new row below the tallest cell of the finished one. Cells 82 wide fit 21 to a
        // row: the 22nd would end at 1804, beyond 1800.
        if (x + c.w > sheetW && x > 0) y += rowH, x = 0, rowH = 0;
        c.x = x, c.y = y;
        x += c.w;
        rowH = std::max(rowH, c.h);
    }
    int sheetH = y + rowH;
    if (sheetH > 30000) sheetH = 30000;
    Canvas sheet(sheetW, sheetH);
    // A checkerboard of 8-pixel squares, so that the transparent parts of a picture can be told
    // from its dark ones.
    for (int j = 0; j < sheetH; ++j)
        for (int i = 0; i < sheetW; ++i) sheet.set(i, j, ((i / 8 + j / 8) % 2) ? hex(0x34303c) : hex(0x2a2632));
    TextStyle st;
    st.maxPx = 9, st.minPx = 6, st.bold = false, st.outlineR = 0, st.shadow = false, st.pad = 0;
    st.top = st.bottom = hex(0xd8d4e0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Canvas& c = cn && drawn[i].cn.w ? drawn[i].cn : drawn[i].en;
        int k = scaleOf(entries[i]);
        int px = cells[i].x + 3, py = cells[i].y + 3;
        if (k > 1) sheet.blitScaled(c, px, py, c.w * k, c.h * k);
        else sheet.blit(c, px, py);
        // The label sits under the picture: in the 64-pixel cell the glyph covers rows 3 to 48 and
        // the label starts at row 50.
        fonts.draw(sheet, cells[i].x, cells[i].y + cells[i].h - labelH - 2, cells[i].w, labelH, entries[i].name,
                   Lang::EN, st);
    }
    if (!savePng(sheet, path)) return false;
    if (o.sheetPage > 0) {
        fs::path p(path);
        int page = 1;
        // The whole sheet is already saved; the pages are extra files. A height of 2500 with pages
        // of 1000 gives _p1 and _p2 of 1000 rows and _p3 of the last 500. Sheet and page are
        // equally wide, so one copy moves all the rows.
        for (int top = 0; top < sheetH; top += o.sheetPage, ++page) {
            int h = std::min(o.sheetPage, sheetH - top);
            Canvas part(sheetW, h);
            std::copy(sheet.px.begin() + std::ptrdiff_t(top) * sheetW,
                      sheet.px.begin() + std::ptrdiff_t(top + h) * sheetW, part.px.begin());
            std::string name = (p.parent_path() / p.stem()).string() + "_p" + std::to_string(page) + ".png";
            if (!savePng(part, name)) return false;
        }
    }
    return true;
}

std::string depEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '\\') o += '\\';
        if (c == '$') o += '$';
        o += c;
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    // Leaving out the glyphs is refused together with --out, because the written atlas must
    // contain the digits.
    if (!parseArgs(argc, argv, o) || (!o.glyphs && !o.out.empty())) {
        usage();
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    // Manifest files: the explicit ones, else every pictures*.tsv of the folder, by name.
    std::vector<std::string> files = o.manifests;
    if (files.empty()) {
        std::error_code ec;
        // With an error_code, a folder that cannot be opened gives an empty loop instead of an
        // exception, and the run goes on with the "no manifest found" warning.
        for (auto& de : fs::directory_iterator(o.manifestDir, ec)) {
            std::string fn = de.path().filename().string();
            // rfind at position 0 is a prefix test: pictures-ui.tsv is taken, old-pictures.tsv is
            // not.
            if (fn.rfind("pictures", 0) == 0 && de.path().extension() == ".tsv") files.push_back(de.path().string());
        }
        // Directory order is unspecified, and the first row of a name wins below, so without the
        // sort the result could differ between machines.
        std::sort(files.begin(), files.end());
    }
    std::vector<Entry> rows;
    std::vector<std::string> warnings;
    // A manifest that cannot be read adds a warning but does not stop the run; the other files are
    // still used.
    for (auto& f : files)
        if (!readManifest(f, rows, warnings)) warnings.push_back("cannot read " + f);
    if (files.empty()) warnings.push_back("no manifest found in " + o.manifestDir + "; only glyphs are drawn");
    // First row of a name wins; the digit glyphs are always present.
    std::vector<Entry> entries;
    std::set<std::string> seen;
    // Stands in when no manifest has a row of kind loading-bg, so there is always something to
    // draw for loading.png.
    Entry loading{"loadingstagebg", 360, 240, "loading-bg", "KELVORAN", "凯沃兰", "loading picture", "", "default"};
    bool haveLoading = false;
    for (auto& e : rows) {
        // The loading picture is found by kind, but kept out of the atlas by name. A loading-bg
        // row with another name therefore serves as the loading picture and stays in the atlas as
        // well.
        if (e.kind == "loading-bg" && !haveLoading) loading = e, haveLoading = true;
        if (e.name == "loadingstagebg") continue; // drawn as res/loading.png, not in the atlas
        // insert reports false for a name already seen. Names are thus unique in entries, which
        // the name lookups of the previews count on.
        if (!seen.insert(e.name).second) {
            warnings.push_back(e.source + ": duplicate name " + e.name + " ignored");
            continue;
        }
        entries.push_back(e);
    }
    // Added after the manifest rows, so a row that already uses a glyph's name replaces the
    // built-in one without a warning.
    for (auto& g : glyphNames())
        if (o.glyphs && seen.insert(g).second)
            entries.push_back(Entry{g, 13, 23, "glyph", "", "", "digit glyph", "", "built-in"});
    // Warnings show even with --quiet: a bad manifest row should be seen in the build log.
    for (auto& w : warnings) std::fprintf(stderr, "kvr_assetgen: warning: %s\n", w.c_str());

    // Every font file must be there before any worker starts: the pictures depend on nothing else.
    if (auto missing = missingFonts(o.fonts); !missing.empty()) {
        for (auto& m : missing) std::fprintf(stderr, "kvr_assetgen: missing font file %s\n", m.c_str());
        std::fprintf(stderr, "kvr_assetgen: run scripts/deps.sh to install the packages the build needs\n");
        return 1;
    }
    std::vector<Drawn> drawn;
    bool fontsOk = true;
    // Has to come before drawAll, whose workers start drawing at once. From here on entries is not
    // changed, since drawn is matched to it by index.
    setCatalogue(entries);
    drawAll(entries, o, drawn, fontsOk);
    if (!fontsOk) {
        std::fprintf(stderr, "kvr_assetgen: cannot open fonts (%s, %s)\n", o.fonts.bold.c_str(), o.fonts.cjk.c_str());
        return 1;
    }
    for (auto& n : fallbackNames())
        std::fprintf(stderr, "kvr_assetgen: warning: no recipe for %s, drew a plain plate\n", n.c_str());
    // A failed preview only sets this to 1 and the run continues; failures while writing the real
    // output below return at once.
    int status = 0;
    if (!o.contact.empty()) {
        fs::path p(o.contact);
        std::string stem = (p.parent_path() / p.stem()).string();
        // The given path is only a pattern: tmp/sheet.png yields tmp/sheet_EN.png and
        // tmp/sheet_CN.png.
        for (bool cn : {false, true}) {
            std::string out = stem + (cn ? "_CN" : "_EN") + ".png";
            if (!contactSheet(entries, drawn, cn, o, out)) {
                std::fprintf(stderr, "kvr_assetgen: cannot write %s\n", out.c_str());
                status = 1;
            } else if (!o.quiet) {
                std::printf("kvr_assetgen: contact sheet %s\n", out.c_str());
            }
        }
    }
    if (!o.stackOut.empty()) {
        // A preview of card layers: each named picture drawn over the previous ones.
        int w = 1, h = 1;
        // Indices are kept in command-line order, which is the stacking order; a name given twice
        // is drawn twice and an unknown one is skipped. The canvas takes the largest width and
        // height found, and starts at 1x1 so that it is never empty.
        std::vector<size_t> idx;
        for (auto& n : o.stackNames)
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name == n)
                    idx.push_back(i), w = std::max(w, entries[i].w), h = std::max(h, entries[i].h);
        Canvas st(w, h);
        // All layers share the top left corner, so a smaller picture is not centred on a larger
        // one. Only the English pictures are used.
        for (size_t i : idx) st.blit(drawn[i].en, 0, 0);
        Canvas big(w * 4, h * 4);
        big.blitScaled(st, 0, 0, w * 4, h * 4);
        if (!savePng(big, o.stackOut)) status = 1;
    }
    if (!o.mockOut.empty()) {
        // A stage floor as the play screen shows it, to judge the pictures together.
        std::map<std::string, size_t> byName;
        for (size_t i = 0; i < entries.size(); ++i) byName[entries[i].name] = i;
        Canvas screen(360, 640);
        screen.fillRect(0, 0, 360, 640, hex(0x272321));
        // A name that is not among the entries is skipped, so the mock screen can still be made
        // from a partial manifest.
        auto put = [&](const std::string& n, int x, int y) {
            auto it = byName.find(n);
            if (it != byName.end()) screen.blit(drawn[it->second].en, x, y);
        };
        const int gy = 146;
        const char* tiles[] = {"map001", "map002", "map003", "map001", "map004", "map002", "map005", "map003"};
        // Six by six cells of 58 pixels, from x 6 to 354 and y 146 to 494. The index formula mixes
        // the tiles without randomness, so the picture is the same on every run: row 0 picks 0, 3,
        // 6, 1, 4, 7.
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 6; ++col) put(tiles[(r * 7 + col * 3) % 8], 6 + 58 * col, gy + 58 * r);
        put("map100", 0, gy - 76);
        put("map101", 0, gy + 348 - 12);
        put("map103", 0, gy), put("map102", 354, gy);
        put("image037", 0, 0);
        put("image000", 0, 640 - 94);
        // Later pictures cover earlier ones, so the order within each pair matters: the block is
        // drawn over the mob in the same cell.
        put("mob008", 6 + 58 * 2, gy + 58 * 1), put("block0", 6 + 58 * 2, gy + 58 * 1);
        put("mob004", 6 + 58 * 4, gy + 58 * 2), put("block12", 6 + 58 * 4, gy + 58 * 2);
        put("mob003", 6 + 58 * 1, gy + 58 * 4), put("block21", 6 + 58 * 1, gy + 58 * 4);
        put("block106", 6 + 58 * 5, gy), put("block140", 6, gy + 58 * 5), put("block101", 6 + 58 * 5, gy + 58 * 5);
        put("block104", 6 + 58 * 3, gy + 58 * 4);
        // Six layers on the cell at 180, 320, from the back to the front in the order of the list.
        for (auto* n : {"bg0", "body002", "face000", "wepon000", "minor100", "block0"}) put(n, 6 + 58 * 3, gy + 58 * 3);
        put("image027", 6 + 58 * 3, gy + 58 * 2), put("image027", 6 + 58 * 2, gy + 58 * 3);
        put("image039", 6 + 58 * 4, gy + 58 * 3);
        put("tip4", 0, 640 - 28);
        Canvas big(720, 1280);
        big.blitScaled(screen, 0, 0, 720, 1280);
        if (!savePng(big, o.mockOut)) status = 1;
    }
    // Without --out the run ends here: the sounds, --web, --depfile and --stamp have no effect
    // then.
    if (o.out.empty()) return status;

    std::error_code ec;
    // Creating the sound folder creates the output folder above it too.
    fs::create_directories(fs::path(o.out) / "sound", ec);
    std::vector<Placed> placed;
    placed.reserve(entries.size());
    // Built in entry order, because compose pairs placed[i] with drawn[i]; the positions are zero
    // until packAtlas has run.
    for (auto& e : entries) placed.push_back({e.name, e.w, e.h, 0, 0});
    int pw = 0, ph = 0;
    if (!packAtlas(placed, pw, ph))
        std::fprintf(stderr, "kvr_assetgen: warning: atlas page %dx%d exceeds 4096x4096; some GPUs will refuse it\n",
                     pw, ph);
    // Both pages use the one packing made above, so a picture has the same rectangle in either
    // language and the two XML files differ only by the image name they carry.
    for (bool cn : {false, true}) {
        std::string lang = cn ? "CN" : "EN";
        Canvas page = compose(placed, drawn, pw, ph, cn);
        std::string png = (fs::path(o.out) / ("image" + lang + ".png")).string();
        std::string xml = (fs::path(o.out) / ("image" + lang + ".xml")).string();
        if (!savePng(page, png) || !writeText(xml, atlasXml("image" + lang + ".png", placed))) {
            std::fprintf(stderr, "kvr_assetgen: cannot write %s\n", png.c_str());
            return 1;
        }
    }
    {
        Fonts fonts;
        fonts.open(o.fonts);
        fonts.setWords(wordsOf(entries, o));
        // The loading picture is not among the entries, so it is drawn here on its own, once, in
        // English for both languages.
        Canvas lp = drawEntry(loading, Lang::EN, fonts);
        if (!savePng(lp, (fs::path(o.out) / "loading.png").string())) {
            std::fprintf(stderr, "kvr_assetgen: cannot write loading.png\n");
            return 1;
        }
    }
    if (o.sounds) {
        // The flag tells music (true) from effects (false) and selects the generator in the
        // worker.
        std::vector<std::pair<std::string, bool>> jobs;
        for (auto* n : kEffectNames) jobs.emplace_back(n, false);
        for (auto* n : kMusicNames) jobs.emplace_back(n, true);
        std::atomic<size_t> next{0};
        std::mutex errLock;
        std::vector<std::string> errors;
        std::vector<std::thread> pool;
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        for (unsigned w = 0; w < n; ++w)
            pool.emplace_back([&] {
                // Same hand-out as in drawAll: each job goes to one worker. Making and encoding
                // run outside the lock, which guards only the error list.
                for (size_t i = next++; i < jobs.size(); i = next++) {
                    auto pcm = jobs[i].second ? makeMusic(jobs[i].first) : makeEffect(jobs[i].first);
                    std::string err;
                    std::string path = (fs::path(o.out) / "sound" / (jobs[i].first + ".mp3")).string();
                    if (!encodeMp3(pcm, 64, path, err)) { // 64 kbit/s for effects and music alike
                        std::lock_guard<std::mutex> g(errLock);
                        errors.push_back(err);
                    }
                }
            });
        for (auto& t : pool) t.join();
        // Printed after the join, so no lock is needed. One failed sound does not stop the others:
        // all errors are listed before the run gives up.
        for (auto& e : errors) std::fprintf(stderr, "kvr_assetgen: %s\n", e.c_str());
        if (!errors.empty()) return 1;
    }
    if (!o.web.empty()) {
        // The web build reads the same files without folders.
        fs::create_directories(o.web, ec);
        std::vector<fs::path> flat = {"loading.png", "imageCN.png", "imageCN.xml", "imageEN.png", "imageEN.xml"};
        if (o.sounds) {
            for (auto* n : kEffectNames) flat.push_back(fs::path("sound") / (std::string(n) + ".mp3"));
            for (auto* n : kMusicNames) flat.push_back(fs::path("sound") / (std::string(n) + ".mp3"));
        }
        // Comes after all files are in the output folder, as it copies from there. filename()
        // drops the folder, so sound/NAME.mp3 lands as NAME.mp3 and the names must differ across
        // effects and music. The first failed copy ends the run.
        for (auto& f : flat) {
            fs::copy_file(fs::path(o.out) / f, fs::path(o.web) / f.filename(), fs::copy_options::overwrite_existing,
                          ec);
            if (ec) {
                std::fprintf(stderr, "kvr_assetgen: cannot copy %s: %s\n", f.string().c_str(), ec.message().c_str());
                return 1;
            }
        }
    }
    if (!o.depfile.empty()) {
        // The rule's target is the stamp if there is one, else imageEN.png. It is written as
        // given, while the prerequisites are made absolute, so it has to match the name the build
        // uses.
        std::string d = depEscape(o.stamp.empty() ? (fs::path(o.out) / "imageEN.png").string() : o.stamp) + ":";
        for (auto& f : files) d += " " + depEscape(fs::absolute(f).string());
        // Listed only when present: make stops at a prerequisite that does not exist and that it
        // has no rule for.
        if (fs::exists(wordFile(o))) d += " " + depEscape(fs::absolute(wordFile(o)).string());
        // The folder itself, so that a new manifest file triggers a run.
        if (o.manifests.empty() && fs::is_directory(o.manifestDir))
            d += " " + depEscape(fs::absolute(o.manifestDir).string());
        writeText(o.depfile, d + "\n");
    }
    // Written last, so a run that returned early with an error leaves the old stamp untouched and
    // the build tool sees the step as still due.
    if (!o.stamp.empty()) writeText(o.stamp, "ok\n");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (!o.quiet)
        std::printf("kvr_assetgen: %zu pictures, atlas %dx%d, %s in %lld ms\n", entries.size(), pw, ph,
                    o.sounds ? "28 sounds" : "no sounds", static_cast<long long>(ms));
    return status;
}
