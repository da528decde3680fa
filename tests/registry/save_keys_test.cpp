/*
 * Checks the screen scaling, the save record's name, the language choice, the player id and the
 * start values written to the save store. The plain functions are called directly with fixed
 * inputs. The start values go through a real SaveStore in a temporary directory, which the
 * StartValues fixture clears before and after each test. Random draws come from scripted lists, so
 * ids can be compared exactly and the number of draws can be checked.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/random.h"
#include "platform/services.h"
#include "registry/save_keys.h"

using kvr::BuildVariant;

namespace {

// A screen size in pixels with the height used and the offset above it that should result.
struct MetricCase {
    double w, h;
    double fheight, rh; // expected
};

// The scale t is width / 360. From a ratio of 0.57 upwards the full height is used; below it the
// height becomes 640 t and rh is half the difference. For 720 x 1440, t is 2, the height 1280 and
// rh (1440 - 1280) / 2 = 80. For 567 x 1000, t is 1.575 and the height 1008, so rh goes negative:
// callers cannot take it as zero or more.
TEST(ScreenMetrics, LetterboxOnlyBelowTheDesignRatio) {
    const MetricCase cases[] = {
        {342, 600, 600, 0},    // exactly 0.57: full height
        {720, 1280, 1280, 0},  // 0.5625: cut to 640 t, nothing left over
        {720, 1440, 1280, 80}, // 0.5: bands of 80 above and below
        {480, 640, 640, 0},    // 0.75: full height, 480 base units
        {567, 1000, 1008, -4}, // between 0.5625 and 0.57: a little taller than the screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto m = kvr::screenMetrics(c.w, c.h);
        EXPECT_DOUBLE_EQ(m.fwidth, c.w);
        EXPECT_DOUBLE_EQ(m.t, c.w / 360);
        EXPECT_NEAR(m.fheight, c.fheight, 1e-9);
        EXPECT_NEAR(m.rh, c.rh, 1e-9);
    }
    // Here t is 480 / 360, so 640 pixels are 480 base units, fewer than the 640 of a letterboxed
    // screen.
    EXPECT_NEAR(kvr::screenMetrics(480, 640).fheight / kvr::screenMetrics(480, 640).t, 480, 1e-9);
}

// Both mobile builds share one record name, which existing saves are found by. Either Chinese
// locale gives chn, and a language with no text of its own, such as fr, falls back to eng.
TEST(SaveKeys, RecordNameAndLanguageByBuild) {
    EXPECT_EQ(kvr::saveRecordName(BuildVariant::Android), "Kelvoransysinfo");
    EXPECT_EQ(kvr::saveRecordName(BuildVariant::IOS), "Kelvoransysinfo");
    EXPECT_EQ(kvr::saveRecordName(BuildVariant::Web), "KelvoransysinfoWeb");
    EXPECT_EQ(kvr::languageFromSystem("zh-CN"), "chn");
    EXPECT_EQ(kvr::languageFromSystem("zh-TW"), "chn");
    EXPECT_EQ(kvr::languageFromSystem("en"), "eng");
    EXPECT_EQ(kvr::languageFromSystem("fr"), "eng");
    EXPECT_EQ(kvr::languageFromSystem(""), "eng");
}

// The id is round(draw * 2147482647) + 1000, one draw each. The smallest is 1000 and the largest
// 2147483647, the top of a signed 32-bit int, so a wider factor or offset would overflow one. The
// 0.5 draw pins halves to rounding up.
TEST(SaveKeys, PlayerIdCoversTheWholeRange) {
    plat::ScriptedRandom r{0.0, 0.99999999999, 0.5};
    EXPECT_EQ(kvr::drawPlayerId(r), "U1000");
    EXPECT_EQ(kvr::drawPlayerId(r), "U2147483647");
    EXPECT_EQ(kvr::drawPlayerId(r), "U1073742324"); // round(1073741323.5) + 1000
}

class StartValues : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("kvr-keys-" + std::to_string(::getpid()));
        // Both tests use the same path within one process, and an aborted run may leave files
        // behind. remove_all accepts a path that does not exist.
        std::filesystem::remove_all(dir_);
    }
    // The store is a local of the test body, so it is already destroyed when the directory goes.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(StartValues, FirstStartWritesEveryDefault) {
    plat::SaveStore store(dir_.string());
    auto so = store.open("Kelvoransysinfo");
    // A single scripted draw of 0.0, which makes the id U1000.
    plat::ScriptedRandom r{0.0};
    kvr::writeStartValues(*so, BuildVariant::IOS, "zh-TW", r);
    EXPECT_EQ(so->get("chn").text(), "chn");
    EXPECT_EQ(so->get("soundoff"), plat::Value(false));
    EXPECT_EQ(so->get("othersoundoff"), plat::Value(false));
    EXPECT_EQ(so->get("version"), plat::Value(0));
    EXPECT_EQ(so->get("addr"), plat::Value(false));
    EXPECT_EQ(so->get("id").text(), "U1000");
    EXPECT_EQ(so->get("gamename").text(), "kvr");
    EXPECT_EQ(so->get("firstgetthing"), plat::Value(0));
    EXPECT_EQ(so->get("firstfight"), plat::Value(false));
    EXPECT_EQ(so->get("talk"), plat::Value(true));
    EXPECT_EQ(so->get("neigoutip"), plat::Value(0));
    EXPECT_EQ(so->get("state"), plat::Value(1));
    EXPECT_EQ(so->get("talktotchange"), plat::Value(false));
    EXPECT_EQ(so->get("talktot"), plat::Value(""));
    EXPECT_EQ(so->get("lose"), plat::Value(false));
    EXPECT_EQ(so->get("complete"), plat::Value(false));
    EXPECT_EQ(so->get("bgm"), plat::Value(0));
    EXPECT_EQ(so->get("battlestop"), plat::Value(false));
    // These three keys stay unwritten, so readers must cope with a missing value on a new save.
    EXPECT_TRUE(so->get("story").isMissing());
    EXPECT_TRUE(so->get("playdata").isMissing());
    EXPECT_TRUE(so->get("rel").isMissing());
    // The id takes exactly one draw; nothing else may use the random source.
    EXPECT_EQ(r.remaining(), 0u);
}

TEST_F(StartValues, LaterStartKeepsSettingsAndResetsPerStartValues) {
    plat::SaveStore store(dir_.string());
    auto so = store.open("Kelvoransysinfo");
    // The values from here to playdata must survive. They differ from the first-start defaults, so
    // a key written over by mistake shows up.
    so->set("chn", "eng");
    so->set("soundoff", true);
    so->set("othersoundoff", true);
    so->set("version", "2");
    so->set("addr", true);
    so->set("id", "U4242");
    so->set("firstgetthing", 3);
    so->set("firstfight", true);
    so->set("talk", false);
    so->set("neigoutip", 5);
    so->set("story", 1);
    so->set("playdata", plat::Value::Array{plat::Value(1)});
    // From here on the values belong to a single run and must be replaced.
    so->set("gamename", "old");
    so->set("state", 2);
    so->set("talktotchange", true);
    so->set("talktot", "a line");
    so->set("lose", true);
    so->set("complete", true);
    so->set("bgm", 4);
    so->set("battlestop", true);
    plat::ScriptedRandom none; // no draw may happen: the id stays
    kvr::writeStartValues(*so, BuildVariant::Android, "zh-CN", none);
    // The stored choice wins over the system language, which is zh-CN here and would give chn.
    EXPECT_EQ(so->get("chn").text(), "eng");
    EXPECT_EQ(so->get("soundoff"), plat::Value(true));
    EXPECT_EQ(so->get("othersoundoff"), plat::Value(true));
    EXPECT_EQ(so->get("version"), plat::Value("2"));
    EXPECT_EQ(so->get("addr"), plat::Value(true));
    EXPECT_EQ(so->get("id").text(), "U4242");
    EXPECT_EQ(so->get("firstgetthing"), plat::Value(3));
    EXPECT_EQ(so->get("firstfight"), plat::Value(true));
    EXPECT_EQ(so->get("talk"), plat::Value(false));
    EXPECT_EQ(so->get("neigoutip"), plat::Value(5));
    EXPECT_EQ(so->get("story"), plat::Value(1));
    EXPECT_EQ(so->get("playdata").size(), 1u);
    EXPECT_EQ(so->get("gamename").text(), "kvr");
    // A later start writes 0, where the first start wrote 1, so state tells the two apart.
    EXPECT_EQ(so->get("state"), plat::Value(0));
    EXPECT_EQ(so->get("talktotchange"), plat::Value(false));
    EXPECT_EQ(so->get("talktot"), plat::Value(""));
    EXPECT_EQ(so->get("lose"), plat::Value(false));
    EXPECT_EQ(so->get("complete"), plat::Value(false));
    EXPECT_EQ(so->get("bgm"), plat::Value(0));
    EXPECT_EQ(so->get("battlestop"), plat::Value(false));
}

// Numbers and text that is wholly a number compare by value, but "2x" is not cut down to 2. A
// missing value and false do not equal 0, so an unwritten key is not mistaken for a stored 0.
// isTrue accepts only the boolean: neither 1 nor the text "true" passes.
TEST(SaveKeys, LooseComparison) {
    EXPECT_TRUE(kvr::looseEquals(plat::Value(0), 0));
    EXPECT_TRUE(kvr::looseEquals(plat::Value("0"), 0));
    EXPECT_TRUE(kvr::looseEquals(plat::Value("2"), 2));
    EXPECT_FALSE(kvr::looseEquals(plat::Value(), 0));
    EXPECT_FALSE(kvr::looseEquals(plat::Value(""), 0));
    EXPECT_FALSE(kvr::looseEquals(plat::Value(false), 0));
    EXPECT_FALSE(kvr::looseEquals(plat::Value("2x"), 2));
    EXPECT_TRUE(kvr::isTrue(plat::Value(true)));
    EXPECT_FALSE(kvr::isTrue(plat::Value(1)));
    EXPECT_FALSE(kvr::isTrue(plat::Value("true")));
}

} // namespace
