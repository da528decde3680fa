// Captions as the atlas draws them: one name per stage in the top bar and the stage
// picker, and one face for the captions that stand side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "state/tables.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/font_files.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/text.h"

namespace {

std::map<std::string, ag::Entry> rowsByName() {
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    for (auto& de : std::filesystem::directory_iterator(KVR_TEST_MANIFEST_DIR))
        if (de.path().extension() == ".tsv") ag::readManifest(de.path().string(), rows, warnings);
    std::map<std::string, ag::Entry> out;
    for (auto& e : rows) out[e.name] = e;
    return out;
}

TEST(StageNames, PickerAndTopBarShowTheSameNameInBothLanguages) {
    const auto rows = rowsByName();
    for (int stage = 1; stage <= 32; ++stage) {
        const std::string bar(kvr::namearr[stage]);
        SCOPED_TRACE("stage " + std::to_string(stage) + " " + bar);
        ASSERT_TRUE(rows.count(bar));
        ASSERT_TRUE(rows.count(bar + "a"));
        const ag::Entry& top = rows.at(bar);
        const ag::Entry& picker = rows.at(bar + "a");
        const std::string number = std::to_string(stage) + ". ";
        EXPECT_FALSE(top.en.empty());
        EXPECT_FALSE(top.zh.empty());
        EXPECT_EQ(picker.en, number + top.en);
        EXPECT_EQ(picker.zh, number + top.zh);
    }
}

// Drawn as the atlas draws them: the top bar's picture stands 45 units off the left
// edge and shows its last 65 units of words; every stage's name stays on one line
// there, in the regular face, at the size of the town's name, which is no less than
// the size below which the condensed cut would stand in.
constexpr int kLegiblePx = 11;

TEST(StageNames, EveryNameFitsTheTopBarOnOneLineAtTheTownsSize) {
    ag::Fonts fonts;
    ASSERT_TRUE(fonts.open(ag::defaultFonts()));
    const auto rows = rowsByName();
    for (auto lang : {ag::Lang::EN, ag::Lang::CN}) {
        int townPx = 0;
        for (int stage = 0; stage <= 32; ++stage) {
            const std::string name(kvr::namearr[stage]);
            SCOPED_TRACE(name + (lang == ag::Lang::EN ? " " + rows.at(name).en : " " + rows.at(name).zh));
            const ag::Canvas c = ag::drawEntry(rows.at(name), lang, fonts);
            EXPECT_FALSE(fonts.lastNarrow());
            int inkLeft = c.w, inkRight = -1;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (c.alpha(x, y) > 0) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            EXPECT_GE(inkLeft, 45);
            EXPECT_LT(inkRight, c.w);
            int px = 0, lines = 0;
            bool fits = false;
            for (const ag::CaptionSize& s : ag::captionSizes())
                if (s.name == name && s.lang == lang) px = s.px, fits = s.fits, lines = s.lines;
            EXPECT_TRUE(fits);
            EXPECT_EQ(lines, 1);
            EXPECT_GE(px, kLegiblePx);
            if (stage == 0) townPx = px;
            EXPECT_EQ(px, townPx);
        }
    }
}

// Captions that stand in a row or column beside others keep the regular face: a
// condensed word beside regular ones reads as another font, so a caption too long for
// its box is worded shorter instead. The rows: every button caption, the item detail
// panel's rows (names, qualities, stats, effects) and the party builder's stat names.
bool inARow(const std::string& name) {
    static const char* const builder[] = {"image009", "image010", "image011", "image013", "image014", "image021"};
    for (const char* p : builder)
        if (name == p) return true;
    auto starts = [&](const char* stem) { return name.rfind(stem, 0) == 0; };
    return starts("button") || starts("info") || starts("ntext") || starts("skill") ||
           (starts("item") && name.size() == 8);
}

TEST(Captions, RowCaptionsNeverFallBackOnTheCondensedCut) {
    ag::Fonts fonts;
    ASSERT_TRUE(fonts.open(ag::defaultFonts()));
    int checked = 0;
    for (const auto& [name, e] : rowsByName()) {
        if (!inARow(name) || e.en.empty()) continue;
        ag::drawEntry(e, ag::Lang::EN, fonts);
        EXPECT_FALSE(fonts.lastNarrow()) << name << " \"" << e.en << "\"";
        ++checked;
    }
    EXPECT_GT(checked, 120);
}

// The captions of one row of buttons share one size (within a pixel) in both languages:
// a longer word drawn smaller beside its neighbours reads as a fault, so it is worded
// shorter.
TEST(Captions, EachButtonRowSharesOneSize) {
    ag::Fonts fonts;
    ASSERT_TRUE(fonts.open(ag::defaultFonts()));
    const auto rows = rowsByName();
    const std::vector<std::vector<std::string>> buttonRows = {
        // the settings
        {"button070", "button069", "button075", "button073", "button065", "button072", "button071", "button012"},
        {"button041", "button040", "button043"}, // the delivery quest
        {"button040", "button043", "button051"}, // recruiting
        {"button060", "button062"},              // the stairs
        {"button015", "button012"},              // the party builder
        {"button029", "button031"},              // the HUD's corner
        {"button060", "button067"},              // the bag enlargement
        {"button060", "button012"},              // the offers screen
        {"button012", "button058"},              // the gift code, the yes/no dialog
        {"button004", "button006"},              // the start menu with a saved game
        {"button003", "button083"},              // the start menu's top corner
        {"button017", "button081", "button021"}, // its bottom corners
    };
    for (auto lang : {ag::Lang::EN, ag::Lang::CN})
        for (const auto& row : buttonRows) {
            std::map<std::string, int> px;
            for (const std::string& name : row) {
                ASSERT_TRUE(rows.count(name)) << name;
                ag::drawEntry(rows.at(name), lang, fonts);
                for (const ag::CaptionSize& s : ag::captionSizes())
                    if (s.name == name && s.lang == lang) px[name] = s.px;
            }
            for (const std::string& name : row)
                EXPECT_NEAR(px[name], px[row[0]], 1)
                    << name << " beside " << row[0] << (lang == ag::Lang::EN ? " (en)" : " (zh)");
        }
}

// Words keep clear of the rim of what they lie on: the small titles beside a town
// character on their 120-unit plates, and the item detail panel's rows (names, qualities,
// effects) on the 118-unit panel whose left edge they stand 1 unit from.
TEST(Captions, WordsKeepClearOfThePlatesRim) {
    ag::Fonts fonts;
    ASSERT_TRUE(fonts.open(ag::defaultFonts()));
    int checked = 0;
    for (const auto& [name, e] : rowsByName()) {
        const bool title = e.kind == "text-title" && e.w == 120 && e.h == 28;
        const bool detail = e.kind == "text-row" && e.w == 118 && ag::parseMotif(e.motif).get("align") == "left";
        if (!title && !detail) continue;
        const int from = title ? 4 : 3, to = title ? e.w - 4 : 114; // ink within [from, to)
        for (auto lang : {ag::Lang::EN, ag::Lang::CN}) {
            const ag::Canvas c = ag::drawEntry(e, lang, fonts);
            int inkLeft = c.w, inkRight = -1;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (c.alpha(x, y) > 0) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            EXPECT_GE(inkLeft, from) << name << (lang == ag::Lang::EN ? " " + e.en : " " + e.zh);
            EXPECT_LT(inkRight, to) << name << (lang == ag::Lang::EN ? " " + e.en : " " + e.zh);
        }
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

} // namespace
