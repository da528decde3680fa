#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services.h"
#include "platform/value_json.h"

namespace fs = std::filesystem;
using plat::SaveStore;
using plat::Value;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeText(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

class SaveRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kvr-save-XXXXXX";
        dir = ::mkdtemp(tmpl);
        plat::setLogSink([this](const std::string& l) { logged.push_back(l); });
        plat::setLogQuiet(true);
    }
    void TearDown() override {
        plat::setLogQuiet(false);
        plat::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    fs::path file(const std::string& name) const { return dir / SaveStore::fileNameFor(name); }

    fs::path dir;
    std::vector<std::string> logged;
};

Value sample() {
    Value::Array inner{Value(1), Value(), Value("x"), Value(Value::Array{})};
    Value::Array holes{Value(), Value(2.5), Value(), Value(inner), Value()};
    return Value(holes);
}

TEST_F(SaveRecordTest, EveryValueKindSurvivesAFreshProcess) {
    const std::map<std::string, Value> values{
        {"int", Value(42)},
        {"neg", Value(-7)},
        {"frac", Value(0.1)},
        {"big", Value(9007199254740993.0)},
        {"huge", Value(1e300)},
        {"negzero", Value(-0.0)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"empty", Value("")},
        {"text", Value("Kelvoran \"quoted\" \\ / \n tab\t 中文")},
        {"holes", sample()},
        {"emptyarr", Value(Value::Array{})},
    };
    {
        SaveStore store(dir.string());
        auto rec = store.open("Kelvoransysinfo");
        for (const auto& [k, v] : values) rec->set(k, v);
        ASSERT_TRUE(rec->flush());
    }
    SaveStore again(dir.string());
    auto rec = again.open("Kelvoransysinfo");
    ASSERT_EQ(rec->values().size(), values.size());
    for (const auto& [k, v] : values) EXPECT_EQ(rec->get(k), v) << k;
    EXPECT_TRUE(std::signbit(rec->get("negzero").number()));
    // Holes stay holes: same length, missing where they were.
    const Value& h = rec->get("holes");
    ASSERT_EQ(h.size(), 5u);
    EXPECT_TRUE(h[0].isMissing());
    EXPECT_TRUE(h[3][1].isMissing());
    EXPECT_TRUE(h[4].isMissing());
    EXPECT_TRUE(logged.empty());
}

TEST_F(SaveRecordTest, OneInMemoryRecordPerName) {
    SaveStore store(dir.string());
    auto host = store.open("Kelvoransysinfo");
    auto world = store.open("Kelvoransysinfo");
    auto web = store.open("KelvoransysinfoWeb");
    host->set("rel", Value(0));
    EXPECT_EQ(world->get("rel"), Value(0)); // seen without a flush
    EXPECT_TRUE(web->get("rel").isMissing());
    // Setting the missing value clears the key.
    world->set("rel", Value());
    EXPECT_FALSE(host->has("rel"));
}

TEST_F(SaveRecordTest, NonFiniteNumbersAreStoredAsMissing) {
    SaveStore store(dir.string());
    auto rec = store.open("r");
    rec->set("nan", Value(std::nan("")));
    rec->set("arr", Value(Value::Array{Value(INFINITY), Value(3)}));
    ASSERT_TRUE(rec->flush());
    store.forget();
    rec = store.open("r");
    EXPECT_FALSE(rec->has("nan"));
    EXPECT_EQ(rec->get("arr"), Value(Value::Array{Value(), Value(3)}));
}

TEST_F(SaveRecordTest, CrashBeforeTheRenameLeavesTheOldRecord) {
    SaveStore store(dir.string());
    auto rec = store.open("Kelvoransysinfo");
    rec->set("goldnum", Value(100));
    ASSERT_TRUE(rec->flush());
    const std::string old = readText(file("Kelvoransysinfo"));

    // What a flush leaves when the process dies after writing its temporary
    // file: first half-written, then fully written but never renamed.
    rec->set("goldnum", Value(999));
    const std::string next = plat::recordToJson(rec->values());
    for (const std::string& tmp : {next.substr(0, next.size() / 2), next}) {
        writeText(file("Kelvoransysinfo").string() + ".tmp", tmp);
        SaveStore restarted(dir.string());
        auto back = restarted.open("Kelvoransysinfo");
        EXPECT_EQ(back->get("goldnum"), Value(100));
        EXPECT_EQ(readText(file("Kelvoransysinfo")), old);
        EXPECT_FALSE(fs::exists(file("Kelvoransysinfo").string() + ".tmp"));
        EXPECT_TRUE(back->setAsidePath().empty());
    }
    // A later flush replaces the record as usual.
    ASSERT_TRUE(rec->flush());
    SaveStore restarted(dir.string());
    EXPECT_EQ(restarted.open("Kelvoransysinfo")->get("goldnum"), Value(999));
}

TEST_F(SaveRecordTest, UnreadableFilesAreKeptAsideAndTheRecordStartsEmpty) {
    const std::vector<std::pair<const char*, std::string>> cases{
        {"truncated", "{\"goldnum\": [1, 2, "},
        {"not json", "goldnum=100"},
        {"empty file", ""},
        {"top-level array", "[1, 2, 3]"},
        {"top-level number", "12"},
        {"object inside a value", "{\"a\": {\"b\": 1}}"},
        {"binary", std::string("\x00\xff\xfe{", 4)},
        {"too deep", std::string(500, '[') + std::string(500, ']')},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        logged.clear();
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeText(file("Kelvoransysinfo"), text);

        SaveStore store(dir.string());
        auto rec = store.open("Kelvoransysinfo");
        EXPECT_TRUE(rec->values().empty());
        ASSERT_FALSE(rec->setAsidePath().empty());
        EXPECT_EQ(rec->setAsidePath(), (dir / "Kelvoransysinfo.corrupt-1.json").string());
        EXPECT_EQ(readText(rec->setAsidePath()), text);
        EXPECT_FALSE(fs::exists(file("Kelvoransysinfo")));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("Kelvoransysinfo.corrupt-1.json"), std::string::npos);

        // The game goes on from defaults and saves normally.
        rec->set("chn", Value("eng"));
        ASSERT_TRUE(rec->flush());
        SaveStore again(dir.string());
        EXPECT_EQ(again.open("Kelvoransysinfo")->get("chn"), Value("eng"));
    }
}

TEST_F(SaveRecordTest, ASecondCorruptFileDoesNotReplaceTheFirst) {
    for (int n = 1; n <= 2; ++n) {
        writeText(file("r"), "broken " + std::to_string(n));
        SaveStore store(dir.string());
        auto rec = store.open("r");
        EXPECT_EQ(rec->setAsidePath(), (dir / ("r.corrupt-" + std::to_string(n) + ".json")).string());
    }
    EXPECT_EQ(readText(dir / "r.corrupt-1.json"), "broken 1");
    EXPECT_EQ(readText(dir / "r.corrupt-2.json"), "broken 2");
}

TEST_F(SaveRecordTest, AFailedFlushIsLoggedAndKeepsTheValues) {
    writeText(dir / "afile", "x");
    SaveStore store((dir / "afile" / "saves").string()); // a folder under a plain file
    auto rec = store.open("Kelvoransysinfo");
    rec->set("goldnum", Value(5));
    EXPECT_FALSE(rec->flush());
    EXPECT_EQ(rec->get("goldnum"), Value(5));
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("Kelvoransysinfo"), std::string::npos);
}

TEST_F(SaveRecordTest, FlushCreatesTheFolder) {
    SaveStore store((dir / "a" / "b").string());
    auto rec = store.open("r");
    rec->set("k", Value(1));
    ASSERT_TRUE(rec->flush());
    EXPECT_TRUE(fs::is_regular_file(dir / "a" / "b" / "r.json"));
    // Holes are JSON null in the file.
    rec->set("k", Value(Value::Array{Value(), Value(1)}));
    ASSERT_TRUE(rec->flush());
    EXPECT_NE(readText(dir / "a" / "b" / "r.json").find("null"), std::string::npos);
}

TEST(SaveStoreNames, RecordNamesNeverLeaveTheFolder) {
    for (const std::string name : {"../../etc/passwd", "a/b", "..", ".", "", "x\\y", "名前", "a.corrupt-1"}) {
        const std::string f = SaveStore::fileNameFor(name);
        EXPECT_EQ(f.find('/'), std::string::npos) << name;
        EXPECT_EQ(f.rfind('.'), f.size() - 5) << name; // only the ".json" dot
        EXPECT_NE(f, ".json");
    }
    EXPECT_EQ(SaveStore::fileNameFor("Kelvoransysinfo"), "Kelvoransysinfo.json");
    EXPECT_NE(SaveStore::fileNameFor("a/b"), SaveStore::fileNameFor("a_b"));
}

TEST(SaveStoreFolder, FromSettingThenEnvironment) {
    auto restore = [](const char* name, const char* old) {
        if (old)
            ::setenv(name, old, 1);
        else
            ::unsetenv(name);
    };
    const char* oldData = std::getenv("KELVORAN_DATA_DIR");
    const std::string keepData = oldData ? oldData : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string keepXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string keepHome = oldHome ? oldHome : "";

    ::setenv("KELVORAN_DATA_DIR", "/tmp/kvr-env", 1);
    ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    ::setenv("HOME", "/tmp/home", 1);
    EXPECT_EQ(SaveStore("/tmp/given/").folder(), "/tmp/given");
    EXPECT_EQ(SaveStore().folder(), "/tmp/kvr-env");
    ::unsetenv("KELVORAN_DATA_DIR");
    EXPECT_EQ(SaveStore().folder(), "/tmp/xdg/kelvoran");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SaveStore().folder(), "/tmp/home/.local/share/kelvoran");

    restore("KELVORAN_DATA_DIR", oldData ? keepData.c_str() : nullptr);
    restore("XDG_DATA_HOME", oldXdg ? keepXdg.c_str() : nullptr);
    restore("HOME", oldHome ? keepHome.c_str() : nullptr);
}

} // namespace
