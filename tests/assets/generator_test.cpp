// The generator's own pieces: manifest parsing, packing, drawing and sound synthesis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tools/assetgen/atlas.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/font_files.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/sound.h"
#include "tools/assetgen/text.h"

namespace {

TEST(Manifest, ColumnsFollowTheHeaderAndBadRowsAreReported) {
    std::string tsv = "# comment line\n"
                      "motif\tname\tkind\tw\th\ten\tzh\n"
                      "potion red\titem001\ticon-item\t46\t46\t\t\n"
                      "\trtext001\ttext-body\t260\t110\tTwo\\nlines\t两行\r\n"
                      "\tbad\tplate\tx\t0\t\t\n"
                      "\n"
                      "\t\tplate\t10\t10\t\t\n";
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    ag::parseManifest(tsv, "t.tsv", rows, warnings);
    ASSERT_EQ(rows.size(), 3u); // the nameless row is skipped
    EXPECT_EQ(rows[0].name, "item001");
    EXPECT_EQ(rows[0].motif, "potion red");
    EXPECT_EQ(rows[0].w, 46);
    EXPECT_EQ(rows[1].en, "Two\nlines");
    EXPECT_EQ(rows[1].zh, "两行");
    EXPECT_EQ(rows[2].w, 32); // unusable size falls back, with a warning naming the row
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("t.tsv:5"), std::string::npos);
}

TEST(Manifest, HeaderWithoutSizesIsRejected) {
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    ag::parseManifest("name\tkind\nx\tplate\n", "t.tsv", rows, warnings);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(Manifest, MotifWordsKeysAndSubject) {
    auto m = ag::parseMotif("Chest sword GREY seed=7 tier=2");
    EXPECT_EQ(m.subject, "chest");
    EXPECT_TRUE(m.has("sword"));
    EXPECT_TRUE(m.has("grey"));
    EXPECT_EQ(m.num("seed", 0), 7);
    EXPECT_EQ(m.num("tier", 0), 2);
    EXPECT_EQ(m.num("missing", 5), 5);
    EXPECT_EQ(ag::parseMotif("theme=stone").num("theme", -1), -1);
}

TEST(Manifest, GlyphRuleCoversThirteenGlyphsInThirteenStyles) {
    auto names = ag::glyphNames();
    EXPECT_EQ(names.size(), 169u);
    EXPECT_NE(std::find(names.begin(), names.end(), "text%dy"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "text7"), names.end()); // the empty style
}

TEST(Packer, ShelvesNeverOverlapAndStayOnThePage) {
    std::vector<ag::Placed> items;
    ag::Dice d(42);
    items.reserve(401);
    for (int i = 0; i < 400; ++i) items.push_back({"p" + std::to_string(i), d.range(1, 300), d.range(1, 120), 0, 0});
    items.push_back({"wide", 360, 94, 0, 0});
    int w = 0, h = 0;
    ASSERT_TRUE(ag::packAtlas(items, w, h));
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& a = items[i];
        EXPECT_LE(a.x + a.w, w);
        EXPECT_LE(a.y + a.h, h);
        for (size_t j = i + 1; j < items.size(); ++j) {
            const auto& b = items[j];
            bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
            ASSERT_FALSE(overlap) << a.name << " / " << b.name;
        }
    }
}

TEST(Packer, ShortPicturesFillTheRoomUnderATallOne) {
    // A 100 high picture and four of 49 beside it, two over two: one shelf.
    std::vector<ag::Placed> items{{"tall", 100, 100, 0, 0}};
    for (int i = 0; i < 4; ++i) items.push_back({"s" + std::to_string(i), 49, 49, 0, 0});
    EXPECT_EQ(ag::packShelves(items, 200, 1), 100);
    std::vector<std::pair<int, int>> at;
    at.reserve(items.size());
    for (const auto& it : items) at.emplace_back(it.x, it.y);
    EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{0, 0}, {101, 0}, {151, 0}, {101, 50}, {151, 50}}));
}

TEST(Packer, RowsNoPictureCrossesComeAtLeastOnceAShelf) {
    // The game cuts the page into bands of rows between shelves.
    std::vector<ag::Placed> items;
    ag::Dice d(7);
    items.reserve(600);
    for (int i = 0; i < 600; ++i) items.push_back({"p" + std::to_string(i), d.range(1, 200), d.range(1, 90), 0, 0});
    int w = 0, h = 0;
    ASSERT_TRUE(ag::packAtlas(items, w, h));
    std::vector<int> crossed(static_cast<std::size_t>(h) + 1, 0);
    for (const auto& it : items)
        for (int y = it.y + 1; y < it.y + it.h; ++y) crossed[static_cast<std::size_t>(y)] = 1;
    int last = 0;
    for (int y = 1; y <= h; ++y) {
        if (crossed[static_cast<std::size_t>(y)]) continue;
        EXPECT_LE(y - last, 91) << "no free line between rows " << last << " and " << y;
        last = y;
    }
    EXPECT_EQ(last, h);
}

TEST(Packer, TooMuchForOnePageIsReported) {
    std::vector<ag::Placed> items;
    items.reserve(40);
    for (int i = 0; i < 40; ++i) items.push_back({"big" + std::to_string(i), 1024, 1024, 0, 0});
    int w = 0, h = 0;
    EXPECT_FALSE(ag::packAtlas(items, w, h));
}

TEST(Packer, XmlEscapesNames) {
    std::string xml = ag::atlasXml("a.png", {{"x\"<&", 2, 3, 4, 5}});
    EXPECT_NE(xml.find("name=\"x&quot;&lt;&amp;\" x=\"4\" y=\"5\" width=\"2\" height=\"3\""), std::string::npos);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The pictures may depend only on what scripts/deps.sh installs: every font file of the
// default set belongs to a package of its list, and the package really holds that file.
TEST(FontFiles, EveryFileComesFromAPackageThatDepsInstalls) {
    const std::string deps = slurp(std::string(KVR_TEST_SOURCE_DIR) + "/scripts/deps.sh");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(deps, m, std::regex(R"(PKGS=\(([^)]*)\))")));
    std::set<std::string> pkgs;
    std::istringstream words(m[1].str());
    for (std::string w; words >> w;) pkgs.insert(w);
    for (const ag::FontFile& f : ag::defaultFontFiles()) {
        EXPECT_TRUE(pkgs.count(f.package)) << f.path << ": " << f.package << " is not in scripts/deps.sh";
        const std::string owned = slurp(std::string("/var/lib/dpkg/info/") + f.package + ".list");
        if (!owned.empty()) {
            EXPECT_NE(owned.find(std::string(f.path) + "\n"), std::string::npos)
                << f.path << " is not in " << f.package;
        }
    }
    const ag::FontSet set = ag::defaultFonts();
    for (const std::string* file : {&set.bold, &set.regular, &set.boldCondensed, &set.regularCondensed, &set.cjk}) {
        auto known = std::find_if(ag::defaultFontFiles().begin(), ag::defaultFontFiles().end(),
                                  [&](const ag::FontFile& f) { return *file == f.path; });
        EXPECT_NE(known, ag::defaultFontFiles().end()) << *file << " is used but not listed";
    }
    EXPECT_TRUE(ag::missingFonts(set).empty());
}

// A missing face is named with its package, and refusing it on a worker thread leaves no
// SDL error text behind (the leak check of the sanitizer build would report it).
TEST(FontFiles, AMissingFileIsNamedAndRefusedWithoutSdl) {
    ag::FontSet set = ag::defaultFonts();
    set.boldCondensed = "/nonexistent/DejaVuSansCondensed-Bold.ttf";
    set.cjk = "/nonexistent/own.ttc";
    const std::vector<std::string> missing = ag::missingFonts(set);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], "/nonexistent/DejaVuSansCondensed-Bold.ttf (Debian package fonts-dejavu-extra)");
    EXPECT_EQ(missing[1], "/nonexistent/own.ttc");
    bool opened = true;
    std::thread worker([&] {
        ag::Fonts fonts;
        opened = fonts.open(set);
    });
    worker.join();
    EXPECT_FALSE(opened);
}

std::vector<ag::Entry> allRows() {
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    for (auto& de : std::filesystem::directory_iterator(KVR_TEST_MANIFEST_DIR))
        if (de.path().extension() == ".tsv") ag::readManifest(de.path().string(), rows, warnings);
    return rows;
}

class Drawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = new ag::Fonts;
        ok_ = fonts_->open(ag::defaultFonts());
        std::vector<std::string> captions;
        for (const ag::Entry& e : allRows()) captions.push_back(e.zh);
        fonts_->setWords(ag::wrapWords(std::string(KVR_TEST_MANIFEST_DIR) + "/zh-words.txt", captions));
    }
    static void TearDownTestSuite() { delete fonts_; }
    static int opaque(const ag::Canvas& c) {
        return int(std::count_if(c.px.begin(), c.px.end(), [](const ag::Rgba& p) { return p.a > 0; }));
    }
    static ag::Fonts* fonts_;
    static bool ok_;
};
ag::Fonts* Drawing::fonts_ = nullptr;
bool Drawing::ok_ = false;

TEST_F(Drawing, EveryKindDrawsSomethingAtExactlyItsSize) {
    ASSERT_TRUE(ok_);
    // clang-format off
    const char* kinds[][2] = {{"text-title", ""},           {"text-body", ""},          {"button-face", "red"},
                              {"button-overlay-icon", "trash pos=left"}, {"panel", "wood"}, {"tile-floor", "theme=lava"},
                              {"monster", "dragon boss"},   {"monster", "nosuchbeast"}, {"hero-face", "mage layer"},
                              {"equip-weapon", "bow"},      {"opened-container", "crate potion red"},
                              {"projectile", "arrow"},      {"hud-bar", "top"},         {"no-such-kind", "whatever"},
                              {"", ""}};
    // clang-format on
    for (auto& k : kinds) {
        ag::Entry e{std::string("pic_") + k[0], 47, 31, k[0], "Hello there", "你好", "", k[1], ""};
        for (auto lang : {ag::Lang::EN, ag::Lang::CN}) {
            ag::Canvas c = ag::drawEntry(e, lang, *fonts_);
            EXPECT_EQ(c.w, 47) << k[0];
            EXPECT_EQ(c.h, 31) << k[0];
            EXPECT_GT(opaque(c), 20) << k[0] << " " << k[1];
        }
    }
}

TEST_F(Drawing, SameEntryGivesTheSamePixelsAndNamesVaryMonsters) {
    ag::Entry a{"mob001", 58, 58, "monster", "", "", "", "slime", ""};
    ag::Canvas c1 = ag::drawEntry(a, ag::Lang::EN, *fonts_);
    ag::Canvas c2 = ag::drawEntry(a, ag::Lang::CN, *fonts_);
    EXPECT_TRUE(c1.px == c2.px);
    ag::Entry b = a;
    b.motif = "bat";
    EXPECT_FALSE(ag::drawEntry(b, ag::Lang::EN, *fonts_).px == c1.px);
}

TEST_F(Drawing, CaptionsDifferByLanguage) {
    ag::Entry e{"rtext001", 200, 32, "text-title", "Settings", "设置", "", "", ""};
    EXPECT_FALSE(ag::drawEntry(e, ag::Lang::EN, *fonts_).px == ag::drawEntry(e, ag::Lang::CN, *fonts_).px);
}

TEST_F(Drawing, LongTextShrinksToStayInsideItsBox) {
    ag::Canvas c(80, 20);
    ag::TextStyle st;
    st.wrap = true;
    fonts_->draw(c, 10, 2, 60, 16, "A rather long sentence that cannot fit at a big size", ag::Lang::EN, st);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (x < 10 || x >= 70 || y < 2 || y >= 18) {
                EXPECT_EQ(c.alpha(x, y), 0) << x << "," << y;
            }
        }
    EXPECT_GT(opaque(c), 30);
}

std::vector<ag::Entry> manifestRows() {
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    for (auto* f : {"pictures-rtext.tsv", "pictures-image.tsv", "pictures-digits.tsv"})
        ag::readManifest(std::string(KVR_TEST_MANIFEST_DIR) + "/" + f, rows, warnings);
    return rows;
}

// Pictures with a number label laid over them from x = end on (on the row at tailrow):
// their words stop short of the number's place in both languages.
TEST_F(Drawing, CaptionsLeaveTheirNumbersPlaceFree) {
    ASSERT_TRUE(ok_);
    int checked = 0;
    for (const ag::Entry& e : manifestRows()) {
        ag::Motif m = ag::parseMotif(e.motif);
        const int end = m.num("end", 0);
        if (end <= 0) continue;
        const int row = m.num("tailrow", 0);
        const int y0 = row > 0 ? row - 2 : 0, y1 = row > 0 ? std::min(e.h, row + 15) : e.h;
        for (auto lang : {ag::Lang::EN, ag::Lang::CN}) {
            ag::Canvas c = ag::drawEntry(e, lang, *fonts_);
            // unit=ICON,X: what the number counts stands at X, between the words and the number.
            int unitX = -1;
            if (const std::string unit = m.get("unit"); unit.find(',') != std::string::npos)
                ag::parseInt(unit.substr(unit.find(',') + 1), unitX);
            auto inUnit = [&](int x) { return unitX >= 0 && x >= unitX - 1 && x <= unitX + 11; };
            int inkLeft = 0, inkRight = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (c.alpha(x, y) > 0 && !(x >= end && inUnit(x))) ++(x < end ? inkLeft : inkRight);
            EXPECT_EQ(inkRight, 0) << e.name;
            EXPECT_GT(inkLeft, 30) << e.name << ": the caption belongs on the number's row";
        }
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

// The gift-code digits share their pictures with item icons, which stay plain (a mark
// on a potion reads as part of the potion); the dialog's title picture carries the key:
// each digit picture over its numeral, in order, below the title's own plate.
TEST_F(Drawing, GiftCodeTitleShowsEachDigitPictureOverItsNumeral) {
    ASSERT_TRUE(ok_);
    std::vector<ag::Entry> rows = allRows();
    ag::setCatalogue(rows);
    auto row = [&](const std::string& name) {
        for (const ag::Entry& e : rows)
            if (e.name == name) return e;
        return ag::Entry{};
    };
    // Plain icons: the digit a picture stands for changes nothing in it.
    for (int d = 1; d <= 9; ++d) {
        ag::Entry e = row("item00" + std::to_string(d));
        ASSERT_EQ(ag::parseMotif(e.motif).get("code"), std::to_string(d)) << e.name;
        ag::Entry plain = e;
        plain.motif = std::regex_replace(e.motif, std::regex(" ?code=[0-9]"), "");
        EXPECT_EQ(ag::drawEntry(e, ag::Lang::EN, *fonts_).px, ag::drawEntry(plain, ag::Lang::EN, *fonts_).px) << e.name;
    }
    const ag::Entry title = row("rtext122");
    ASSERT_GT(title.h, 100);
    for (auto lang : {ag::Lang::EN, ag::Lang::CN}) {
        const ag::Canvas c = ag::drawEntry(title, lang, *fonts_);
        // The title's words stay on the plate in the middle.
        int plate = 0;
        for (int y = (c.h - 32) / 2; y < (c.h + 32) / 2; ++y)
            for (int x = 0; x < c.w; ++x) plate += c.alpha(x, y) > 0;
        EXPECT_GT(plate, 200);
        // Nine cells along the bottom: in each, the pixels of its digit's picture drawn at
        // the legend's size, then a numeral below it.
        const int cell = c.w / 9, top = c.h - 46;
        std::vector<std::vector<ag::Rgba>> seen;
        for (int d = 1; d <= 9; ++d) {
            const int x0 = (c.w - cell * 9) / 2 + (d - 1) * cell;
            std::vector<ag::Rgba> px;
            int numeral = 0;
            for (int y = top; y < c.h; ++y)
                for (int x = x0; x < x0 + cell; ++x) {
                    px.push_back(c.get(x, y));
                    const ag::Rgba p = c.get(x, y);
                    numeral += y > top + 28 && p.a == 255 && p.r > 200 && p.g > 180;
                }
            EXPECT_GT(numeral, 8) << "digit " << d;
            seen.push_back(px);
        }
        for (size_t a = 0; a < seen.size(); ++a)
            for (size_t b = a + 1; b < seen.size(); ++b) EXPECT_NE(seen[a], seen[b]) << a + 1 << " and " << b + 1;
        // Cell d shows item00d: its drawing at the legend's size is found in that cell.
        for (int d = 1; d <= 9; ++d) {
            ag::Entry small = row("item00" + std::to_string(d));
            small.w = small.h = std::min(cell - 4, 46 - 3 - 17);
            const ag::Canvas icon = ag::drawEntry(small, lang, *fonts_);
            const int x0 = (c.w - cell * 9) / 2 + (d - 1) * cell + (cell - small.w) / 2;
            int same = 0, inked = 0;
            for (int y = 0; y < icon.h; ++y)
                for (int x = 0; x < icon.w; ++x) {
                    if (icon.get(x, y).a != 255) continue;
                    ++inked;
                    same += c.get(x0 + x, top + 2 + y) == icon.get(x, y);
                }
            EXPECT_GT(inked, 40) << d;
            EXPECT_EQ(same, inked) << "digit " << d;
        }
    }
}

// The big tree's crown is drawn over the cards on the cell above its trunk: the card's
// corner numbers stay uncovered and its face shows through the thin middle.
TEST_F(Drawing, TheTownTreeCrownLetsTheCardUnderItRead) {
    ASSERT_TRUE(ok_);
    ag::Entry crown;
    for (const ag::Entry& e : allRows())
        if (e.name == "block128") crown = e;
    ASSERT_EQ(crown.w, 58);
    const ag::Canvas c = ag::drawEntry(crown, ag::Lang::EN, *fonts_);
    int corner = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 14; ++x)
            for (auto [cx, cy] : {std::pair{x, y}, {57 - x, y}, {x, 57 - y}, {57 - x, 57 - y}})
                corner = std::max<int>(corner, c.alpha(cx, cy));
    EXPECT_EQ(corner, 0) << "a card's numbers stand in its corners";
    long face = 0, inked = 0;
    for (int y = 16; y < 42; ++y)
        for (int x = 18; x < 40; ++x) face += c.alpha(x, y), inked += c.alpha(x, y) > 0;
    EXPECT_GT(inked, 300) << "the crown covers the cell";
    EXPECT_LT(face / (22 * 26), 110) << "the face shows through the leaves";
}

// A locked bag cell looks shut (darker than an open one, a padlock in it); a price
// plate shows what the price is paid in at its left and leaves the number's place as it was.
TEST_F(Drawing, LockedCellsLookShutAndPricePlatesNameTheirCoin) {
    ASSERT_TRUE(ok_);
    std::map<std::string, ag::Entry> rows;
    for (const ag::Entry& e : allRows()) rows[e.name] = e;
    auto brightness = [](const ag::Canvas& c) {
        long sum = 0, n = 0;
        for (const ag::Rgba& p : c.px)
            if (p.a > 0) sum += (p.r + p.g + p.b) * p.a / 255, ++n;
        return n ? sum / n : 0;
    };
    const ag::Canvas locked = ag::drawEntry(rows["block20"], ag::Lang::EN, *fonts_);
    const ag::Canvas open = ag::drawEntry(rows["block5"], ag::Lang::EN, *fonts_);
    EXPECT_LT(brightness(locked), brightness(open));
    EXPECT_GT(locked.alpha(23, 23), 200) << "the locked cell is covered, with its lock in the middle";
    for (const char* name : {"image069", "image071"}) {
        ag::Entry with = rows[name];
        ag::Entry without = with;
        without.motif = "dark";
        const ag::Canvas a = ag::drawEntry(with, ag::Lang::EN, *fonts_),
                         b = ag::drawEntry(without, ag::Lang::EN, *fonts_);
        int iconPx = 0, numberPx = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x)
                if (!(a.get(x, y) == b.get(x, y))) ++(x < 15 ? iconPx : numberPx);
        EXPECT_GT(iconPx, 20) << name;
        EXPECT_EQ(numberPx, 0) << name;
    }
}

// Monster kinds share a cell size and a frame: no two may share both their outline
// (the share of covered pixels that differ) and their colours (overlap of coarse
// colour histograms), so that a player tells them apart on the floor.
TEST_F(Drawing, EveryMonsterKindHasItsOwnOutlineAndColours) {
    ASSERT_TRUE(ok_);
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    ag::readManifest(std::string(KVR_TEST_MANIFEST_DIR) + "/pictures-mob.tsv", rows, warnings);
    struct Look {
        std::string name;
        std::vector<bool> mask;
        double hist[4][4][4] = {}; // share of the opaque pixels per colour bucket
    };
    std::vector<Look> looks;
    for (const ag::Entry& e : rows) {
        if (e.kind != "monster") continue;
        ag::Canvas c = ag::drawEntry(e, ag::Lang::EN, *fonts_);
        Look l;
        l.name = e.name;
        int n = 0;
        for (auto& p : c.px) {
            l.mask.push_back(p.a >= 128);
            if (p.a < 128) continue;
            l.hist[p.r / 64][p.g / 64][p.b / 64] += 1;
            ++n;
        }
        for (auto& a : l.hist)
            for (auto& b : a)
                for (double& v : b) v /= std::max(n, 1);
        looks.push_back(std::move(l));
    }
    ASSERT_GE(looks.size(), 30u);
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j) {
            const Look &a = looks[i], &b = looks[j];
            int both = 0, either = 0;
            for (size_t k = 0; k < a.mask.size(); ++k) both += a.mask[k] && b.mask[k], either += a.mask[k] || b.mask[k];
            const double outline = 1.0 - double(both) / std::max(either, 1); // 0: the same outline
            double common = 0;                                               // 1: the same colours
            for (int r = 0; r < 4; ++r)
                for (int g = 0; g < 4; ++g)
                    for (int bl = 0; bl < 4; ++bl) common += std::min(a.hist[r][g][bl], b.hist[r][g][bl]);
            // Alike in both at once is what a player cannot tell apart (the old green bipeds
            // and red demons scored below 0.15 and above 0.5).
            EXPECT_FALSE(outline < 0.2 && common > 0.45)
                << a.name << " / " << b.name << ": outline differs by " << outline << ", colours shared " << common;
        }
}

// The intro story's pages: whole scenes (nothing of the plate under them shows through),
// each with its own colours and a painter's range of shades rather than a few flat
// silhouettes.
TEST_F(Drawing, StoryPagesAreOpaqueScenesOfTheirOwn) {
    ASSERT_TRUE(ok_);
    std::vector<ag::Entry> rows, pages;
    std::vector<std::string> warnings;
    ag::readManifest(std::string(KVR_TEST_MANIFEST_DIR) + "/pictures-misc.tsv", rows, warnings);
    for (const ag::Entry& e : rows)
        if (e.kind == "story-page") pages.push_back(e);
    ASSERT_EQ(pages.size(), 6u);
    std::vector<std::map<uint32_t, double>> shares;
    for (const ag::Entry& e : pages) {
        ag::Canvas c = ag::drawEntry(e, ag::Lang::EN, *fonts_);
        EXPECT_EQ(opaque(c), c.w * c.h) << e.name;
        EXPECT_TRUE(std::all_of(c.px.begin(), c.px.end(), [](const ag::Rgba& p) { return p.a == 255; })) << e.name;
        std::map<uint32_t, double> share;
        for (auto& p : c.px) share[(p.r / 32u) << 6 | (p.g / 32u) << 3 | (p.b / 32u)] += 1.0 / c.px.size();
        EXPECT_GE(share.size(), 40u) << e.name << " has too few shades";
        shares.push_back(std::move(share));
    }
    for (size_t i = 0; i < shares.size(); ++i)
        for (size_t j = i + 1; j < shares.size(); ++j) {
            double common = 0;
            for (auto& [bucket, v] : shares[i])
                if (auto it = shares[j].find(bucket); it != shares[j].end()) common += std::min(v, it->second);
            EXPECT_LT(common, 0.5) << pages[i].name << " / " << pages[j].name;
        }
}

// Wrapped captions: Chinese breaks between words and after punctuation, never leaves one
// character alone on the last line; lines come out of about equal width in both languages.
TEST_F(Drawing, WrappedCaptionsBreakBetweenWordsAndBalanceTheirLines) {
    ASSERT_TRUE(ok_);
    struct Case {
        const char* text;
        ag::Lang lang;
        int w, h;
        std::vector<std::string> whole; // words no line may cut
    };
    // clang-format off
    const Case cases[] = {
        {"哥布林投石手（远程）。能在任何位置投石攻击，是第一座地窖的首领。", ag::Lang::CN, 260, 110, {"首领", "哥布林", "地窖"}},
        {"欢迎来到凯沃兰！从地下城入口出发，通过第1关。撞向怪物即可战斗。", ag::Lang::CN, 260, 110, {"战斗", "怪物", "地下城"}},
        {"花费100荣誉招募一名英雄，队伍最多三人。", ag::Lang::CN, 180, 110, {"英雄", "荣誉", "100荣誉"}},
        {"喜欢凯沃兰吗？给个好评送600金币！", ag::Lang::CN, 260, 110, {"金币", "600金币", "凯沃兰"}},
        {"魔王（魔法）。地下城之主。生命极高，能格挡武器攻击，但挡不住符文。", ag::Lang::CN, 240, 90, {"符文", "格挡", "武器"}},
        {"Goblin Slinger (ranged). Throws stones from anywhere on the floor. Boss of the first cellar.", ag::Lang::EN, 240, 90, {}},
        {"Welcome to Kelvoran! Enter the dungeon gate and clear stage 1. Bump into monsters to fight.", ag::Lang::EN, 240, 90, {}},
        {"Hire a hero for 100 hor. Your party holds up to three heroes.", ag::Lang::EN, 150, 40, {}},
    };
    // clang-format on
    ag::TextStyle st;
    st.wrap = true, st.bold = false, st.maxPx = 16, st.minPx = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int px = 0;
        const std::vector<std::string> lines = fonts_->wrapped(c.text, c.lang, c.w, c.h, st, &px);
        ASSERT_GE(lines.size(), 2u) << "the case should need more than one line";
        std::string joined;
        for (auto& l : lines) joined += l + "|";
        for (const std::string& word : c.whole) {
            // The word occurs whole on one line wherever the text has it.
            std::string flat = c.text;
            size_t at = 0;
            int inText = 0, onLines = 0;
            while ((at = flat.find(word, at)) != std::string::npos) ++inText, at += word.size();
            for (auto& l : lines)
                for (at = 0; (at = l.find(word, at)) != std::string::npos; at += word.size()) ++onLines;
            EXPECT_EQ(onLines, inText) << word << " is cut: " << joined;
        }
        // The last line carries more than a character and its punctuation.
        const std::string& last = lines.back();
        int wide = 0;
        for (size_t i = 0; i < last.size();) {
            unsigned char b = static_cast<unsigned char>(last[i]);
            size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
            wide += n == 3 && last.compare(i, 3, "。") && last.compare(i, 3, "！") && last.compare(i, 3, "，");
            i += n;
        }
        if (c.lang == ag::Lang::CN) {
            EXPECT_GE(wide, 2) << joined;
        }
        // Balanced: no line holds less than half of what the longest holds.
        size_t longest = 0, shortest = 1 << 30;
        for (auto& l : lines) longest = std::max(longest, l.size()), shortest = std::min(shortest, l.size());
        EXPECT_GE(shortest * 2, longest) << joined;
        EXPECT_GE(px, st.minPx);
    }
}

// Every caption of the manifest reads at 360 x 640: drawn whole at no less than the
// smallest caption size, and a button's caption on one line (beside its one-line neighbours).
TEST_F(Drawing, CaptionsKeepTheSmallestSizeAndButtonsOneLine) {
    ASSERT_TRUE(ok_);
    std::set<std::string> names;
    for (const ag::Entry& e : allRows()) {
        if (e.en.empty() && e.zh.empty()) continue;
        ag::drawEntry(e, ag::Lang::EN, *fonts_);
        ag::drawEntry(e, ag::Lang::CN, *fonts_);
        names.insert(e.name);
    }
    int checked = 0;
    for (const ag::CaptionSize& c : ag::captionSizes()) {
        // Pictures lower than 12 pixels are glyphs (a slash), not captions.
        if (!names.count(c.name) || c.boxH < 12) continue;
        const bool caption = c.kind == "text-label" || c.kind == "text-stat" || c.kind == "text-row" ||
                             c.kind == "button-label" || c.kind == "monster-name" || c.kind == "text-name";
        if (!caption) continue;
        const char* lang = c.lang == ag::Lang::CN ? "CN" : "EN";
        EXPECT_GE(c.px, ag::minCaptionPx(c.lang)) << c.name << " " << lang;
        EXPECT_TRUE(c.fits) << c.name << " " << lang << " does not fit at " << c.px << " px: shorten its wording";
        if (c.kind == "button-label") {
            EXPECT_EQ(c.lines, 1) << c.name << " " << lang;
        }
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

uint32_t rgbKey(const ag::Rgba& p) { return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }

// A glyph's outline is its commonest opaque colour; every other opaque pixel is stroke.
uint32_t commonestOpaque(const ag::Canvas& c) {
    std::map<uint32_t, int> freq;
    for (auto& p : c.px)
        if (p.a == 255) ++freq[rgbKey(p)];
    uint32_t outline = 0;
    int most = 0;
    for (auto& [k, n] : freq)
        if (n > most) most = n, outline = k;
    return outline;
}

// A label steps its glyphs two units less than their width: the next glyph's outline
// must not paint over the previous glyph's strokes.
TEST_F(Drawing, OverlappingGlyphsKeepEveryStroke) {
    ASSERT_TRUE(ok_);
    auto inkOf = [](const ag::Canvas& c) {
        const uint32_t outline = commonestOpaque(c);
        int ink = 0;
        for (auto& p : c.px)
            if (p.a == 255 && rgbKey(p) != outline) ++ink;
        return ink;
    };
    int checked = 0;
    for (const ag::Entry& e : manifestRows()) {
        if (e.kind != "glyph" || e.name.size() < 5 || (e.name[4] != '0' && e.name[4] != '8')) continue;
        ag::Canvas one = ag::drawEntry(e, ag::Lang::EN, *fonts_);
        const int step = e.w - 2;
        ag::Canvas two(e.w + step, e.h);
        two.blit(one, 0, 0);
        two.blit(one, step, 0);
        EXPECT_GT(inkOf(one), 6) << e.name;
        EXPECT_EQ(inkOf(two), 2 * inkOf(one)) << e.name;
        ++checked;
    }
    EXPECT_EQ(checked, 26);
}

// At 360 x 640 a digit must stand as tall as a caption's capitals (nine rows) and
// stay within its label's step, or the numbers beside captions read as specks.
TEST_F(Drawing, EveryDigitGlyphIsNineRowsTall) {
    ASSERT_TRUE(ok_);
    int checked = 0;
    for (const ag::Entry& e : manifestRows()) {
        if (e.kind != "glyph" || e.name.size() < 5 || e.name[4] < '0' || e.name[4] > '9') continue;
        ag::Canvas g = ag::drawEntry(e, ag::Lang::EN, *fonts_);
        const uint32_t outline = commonestOpaque(g);
        int top = g.h, bottom = -1;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                const ag::Rgba p = g.get(x, y);
                if (p.a == 255 && rgbKey(p) != outline) top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_GE(bottom - top + 1, 9) << e.name;
        ++checked;
    }
    EXPECT_EQ(checked, 130);
}

// The item detail lays a marker at 5 and a number label at 26 over a row with a
// number: its words must leave that room, on the number's line.
TEST_F(Drawing, DetailRowsWithANumberLeaveItsRoom) {
    ASSERT_TRUE(ok_);
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    for (auto* f : {"pictures-info.tsv", "pictures-items.tsv", "pictures-rtext.tsv"})
        ag::readManifest(std::string(KVR_TEST_MANIFEST_DIR) + "/" + f, rows, warnings);
    int checked = 0;
    for (const ag::Entry& e : rows) {
        if (e.kind != "text-row" || ag::parseMotif(e.motif).get("align") != "right") continue;
        for (ag::Lang lang : {ag::Lang::EN, ag::Lang::CN}) {
            ag::Canvas c = ag::drawEntry(e, lang, *fonts_);
            int left = c.w, top = c.h, bottom = -1;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (c.get(x, y).a > 0)
                        left = std::min(left, x), top = std::min(top, y), bottom = std::max(bottom, y);
            EXPECT_GE(left, 46) << e.name;
            // The digits run from 7 to 15 below the row's corner.
            EXPECT_LE(top, 8) << e.name;
            EXPECT_GE(bottom, 14) << e.name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(Sound, EffectsAreShortAndMusicLoopsForTwentyToFortySeconds) {
    for (auto* n : ag::kEffectNames) {
        auto pcm = ag::makeEffect(n);
        float peak = 0;
        for (float v : pcm) peak = std::max(peak, std::abs(v));
        EXPECT_GT(pcm.size(), size_t(ag::kSampleRate / 50)) << n;
        EXPECT_LT(pcm.size(), size_t(ag::kSampleRate * 2)) << n;
        EXPECT_GT(peak, 0.2f) << n;
        EXPECT_LE(peak, 1.0f) << n;
    }
    for (auto* n : ag::kMusicNames) {
        auto pcm = ag::makeMusic(n);
        double seconds = double(pcm.size()) / ag::kSampleRate;
        EXPECT_GE(seconds, 20.0) << n;
        EXPECT_LE(seconds, 40.0) << n;
        // The loop point is seamless: no jump between the last and the first sample.
        EXPECT_LT(std::abs(pcm.back() - pcm.front()), 0.2f) << n;
    }
}

} // namespace
