/*
 * Checks how save records travel between memory and their JSON files, mostly by writing a file by
 * hand or through one store and reading it through another. A record is changed with set(),
 * reaches the disk with flush(), and is read back by a second SaveStore that stands for the next
 * start of the program. Files that cannot be read as a record have to move to a "corrupt" name
 * while the record starts empty, and the folder lock decides whether leftover temporary files may
 * be removed. The fixture supplies a new folder for each test and collects log lines in a vector.
 * The last tests cover read limits, file names and the choice of the folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "platform/services.h"
#include "platform/value_json.h"

namespace fs = std::filesystem;
using plat::SaveStore;
using plat::Value;

namespace {

// A file that cannot be opened reads as "", so comparing the result with non-empty text also
// proves that the file exists.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream closes on return, so a store opened afterwards sees the whole text.
void writeText(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

class SaveRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kvr-save-XXXXXX";
        dir = ::mkdtemp(tmpl);
        // The sink holds a pointer to this fixture, so TearDown has to take it out before the
        // fixture is destroyed.
        plat::setLogSink([this](const std::string& l) { logged.push_back(l); });
        plat::setLogQuiet(true);
    }
    void TearDown() override {
        plat::setLogQuiet(false);
        plat::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    // Asks the store for the file name, so that files planted by a test lie exactly where open()
    // looks for them.
    fs::path file(const std::string& name) const { return dir / SaveStore::fileNameFor(name); }

    fs::path dir;
    std::vector<std::string> logged;
};

// Builds five slots with missing values at 0, 2 and 4. Slot 3 is an array with its own hole at
// index 1 and an empty array at its end, so holes are covered at the start, in the middle, at the
// end and one level down.
Value sample() {
    Value::Array inner{Value(1), Value(), Value("x"), Value(Value::Array{})};
    Value::Array holes{Value(), Value(2.5), Value(), Value(inner), Value()};
    return Value(holes);
}

TEST_F(SaveRecordTest, EveryValueKindSurvivesAFreshProcess) {
    // The numbers are picked for the ways text can spoil a double. 0.1 needs enough digits to come
    // back the same, and 9007199254740993 is 2^53 + 1, which no double can hold: the literal is
    // already 9007199254740992 before the store sees it, and that value has to return.
    const std::map<std::string, Value> values{
        {"int", Value(42)},     {"neg", Value(-7)},
        {"frac", Value(0.1)},   {"big", Value(9007199254740993.0)},
        {"huge", Value(1e300)}, {"negzero", Value(-0.0)},
        {"yes", Value(true)},   {"no", Value(false)},
        {"empty", Value("")},   {"text", Value("Kelvoran \"quoted\" \\ / \n tab\t 中文")},
        {"holes", sample()},    {"emptyarr", Value(Value::Array{})},
    };
    {
        // The first store ends with this block, so the one below can get the values only from the
        // file.
        SaveStore store(dir.string());
        auto rec = store.open("Kelvoransysinfo");
        for (const auto& [k, v] : values) rec->set(k, v);
        ASSERT_TRUE(rec->flush());
    }
    SaveStore again(dir.string());
    auto rec = again.open("Kelvoransysinfo");
    ASSERT_EQ(rec->values().size(), values.size());
    for (const auto& [k, v] : values) EXPECT_EQ(rec->get(k), v) << k;
    // Floating-point comparison treats -0.0 and 0.0 as equal, so the loop above would not notice a
    // lost sign.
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
    // host and world are handles to one record. If each open() read its own copy, the later flush
    // of one would undo the changes of the other.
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
    // JSON has no way to write NaN or infinity. As a key's whole value it makes the key disappear,
    // but inside an array the slot stays as a hole, so that the 3 keeps its index 1.
    rec->set("nan", Value(std::nan("")));
    rec->set("arr", Value(Value::Array{Value(INFINITY), Value(3)}));
    ASSERT_TRUE(rec->flush());
    // Without forget() the store would return the record it already has in memory, and the file
    // would not be tested.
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
    // The next start, holding the folder's lock, removes them (the name of
    // this version and the one earlier versions used) and nothing else.
    writeText(dir / "notes.txt.tmp-abcdef", "not a record's");
    const std::string base = file("Kelvoransysinfo").string();
    // The first pass plants half of the new text, the second all of it. The complete one is valid
    // and says 999, so reading 100 shows that a temporary file is not taken for the record even
    // when it could be parsed.
    for (const std::string& tmp : {next.substr(0, next.size() / 2), next}) {
        writeText(base + ".tmp-a1B2c3", tmp);
        writeText(base + ".tmp", tmp);
        // Holding the lock is what allows the cleanup: AnotherWritersTemporaryFileIsLeftAlone
        // opens a store without it and the files stay. It is released at the end of each pass,
        // otherwise the second pass would find the folder Busy.
        plat::FolderLock lock(dir.string());
        EXPECT_EQ(lock.state(), plat::FolderLock::State::Held);
        SaveStore restarted(dir.string());
        auto back = restarted.open("Kelvoransysinfo");
        EXPECT_EQ(back->get("goldnum"), Value(100));
        EXPECT_EQ(readText(file("Kelvoransysinfo")), old);
        EXPECT_FALSE(fs::exists(base + ".tmp-a1B2c3"));
        EXPECT_FALSE(fs::exists(base + ".tmp"));
        EXPECT_TRUE(back->setAsidePath().empty());
    }
    EXPECT_TRUE(fs::exists(dir / "notes.txt.tmp-abcdef"));
    // A later flush replaces the record as usual.
    ASSERT_TRUE(rec->flush());
    SaveStore restarted(dir.string());
    EXPECT_EQ(restarted.open("Kelvoransysinfo")->get("goldnum"), Value(999));
}

TEST_F(SaveRecordTest, UnreadableFilesAreKeptAsideAndTheRecordStartsEmpty) {
    // Some of these are valid JSON and still no record: a record is an object at the top, and its
    // values may hold arrays but no further objects. The binary case gives its length, 4, because
    // it starts with a zero byte and would otherwise be an empty string.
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
        // Emptied for each case, since a set-aside file from the case before would push the
        // expected number from 1 to 2.
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeText(file("Kelvoransysinfo"), text);

        SaveStore store(dir.string());
        auto rec = store.open("Kelvoransysinfo");
        EXPECT_TRUE(rec->values().empty());
        ASSERT_FALSE(rec->setAsidePath().empty());
        EXPECT_EQ(rec->setAsidePath(), (dir / "Kelvoransysinfo.corrupt-1.json").string());
        EXPECT_EQ(readText(rec->setAsidePath()), text);
        // Moved, not copied: the record's own name has to be free for the next flush.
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
    // Both passes break the same record. The first file goes to r.corrupt-1.json; in the second
    // pass that name is taken, so the next free number, 2, is used.
    for (int n = 1; n <= 2; ++n) {
        writeText(file("r"), "broken " + std::to_string(n));
        SaveStore store(dir.string());
        auto rec = store.open("r");
        EXPECT_EQ(rec->setAsidePath(), (dir / ("r.corrupt-" + std::to_string(n) + ".json")).string());
    }
    EXPECT_EQ(readText(dir / "r.corrupt-1.json"), "broken 1");
    EXPECT_EQ(readText(dir / "r.corrupt-2.json"), "broken 2");
}

// Another running copy's flush between writing its temporary file and the
// rename: neither a start nor a flush here may touch that file.
TEST_F(SaveRecordTest, AnotherWritersTemporaryFileIsLeftAlone) {
    SaveStore first(dir.string());
    auto rec = first.open("r");
    rec->set("k", Value(1));
    ASSERT_TRUE(rec->flush());
    const std::string base = file("r").string();
    // The two forms a temporary name can take, the plain suffix and the one with random letters.
    const std::vector<std::string> inFlight{base + ".tmp", base + ".tmp-Zz0Zz0"};
    for (const auto& tmp : inFlight) writeText(tmp, "in flight");

    SaveStore second(dir.string()); // a second start on the folder
    auto other = second.open("r");
    EXPECT_EQ(other->get("k"), Value(1));
    // The two stores do not share memory, so each flush replaces the whole file and the last one
    // wins: 1, then 2, then 3.
    other->set("k", Value(2));
    ASSERT_TRUE(other->flush());
    rec->set("k", Value(3));
    ASSERT_TRUE(rec->flush());

    for (const auto& tmp : inFlight) EXPECT_EQ(readText(tmp), "in flight") << tmp;
    EXPECT_EQ(*plat::recordFromJson(readText(file("r"))), (std::map<std::string, Value>{{"k", Value(3)}}));
    // No temporary file of these flushes is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

// The folder lock of a second process, as its exit status.
plat::FolderLock::State lockStateInAnotherProcess(const fs::path& folder) {
    // The child ends with _exit, which skips destructors and exit handlers, so the test
    // framework's state copied by fork is not wound up a second time. Its lock goes away with the
    // process.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const plat::FolderLock lock(folder.string());
        ::_exit(static_cast<int>(lock.state()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that did not exit normally has no exit status to read and is reported as 99.
    return static_cast<plat::FolderLock::State>(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
}

TEST_F(SaveRecordTest, OneProcessAtATimeHoldsTheFolder) {
    const fs::path folder = dir / "new" / "folder";
    {
        const plat::FolderLock mine(folder.string());
        ASSERT_EQ(mine.state(), plat::FolderLock::State::Held);
        EXPECT_TRUE(fs::is_directory(folder)); // made when missing
        EXPECT_EQ(lockStateInAnotherProcess(folder), plat::FolderLock::State::Busy);
        // A second lock in the same process is Busy too, so the folder belongs to one lock object
        // and not to the process as a whole.
        EXPECT_EQ(plat::FolderLock(folder.string()).state(), plat::FolderLock::State::Busy);
    }
    // Released with its holder.
    EXPECT_EQ(lockStateInAnotherProcess(folder), plat::FolderLock::State::Held);
}

TEST_F(SaveRecordTest, NonRegularFilesAreKeptAsideWithoutBlocking) {
    // Each case makes something at the record's path that can be moved aside but not read as a
    // file.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases{
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        make(file("r"));
        ::alarm(10); // opening a FIFO for reading blocks until a writer comes
        // Should open() block after all, SIGALRM ends the test program after ten seconds instead
        // of letting it hang. The alarm is cancelled once the record is open.
        SaveStore store(dir.string());
        auto rec = store.open("r");
        ::alarm(0);
        EXPECT_TRUE(rec->values().empty());
        EXPECT_EQ(rec->setAsidePath(), (dir / "r.corrupt-1.json").string());
        rec->set("k", Value(1));
        ASSERT_TRUE(rec->flush());
        EXPECT_TRUE(fs::is_regular_file(file("r")));
    }
}

// Runs body as an unprivileged user (in a child process when this one is
// root, whom permission bits do not stop); false when it failed there.
bool asUnprivileged(const std::function<void()>& body) {
    // Without root no child is needed. HasFailure() then also counts failures from earlier in the
    // same test.
    if (::geteuid() != 0) {
        body();
        return !::testing::Test::HasFailure();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Status 3 keeps a failed switch apart from a failed check, which gives 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    // Failures recorded in the child do not reach this process's test result, so the exit status
    // carries them and the caller has to check the returned bool.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SaveRecordTest, ACorruptFileThatCouldNotBeKeptAsideIsNeverOverwritten) {
    // The body makes its own folder because it may run as another user, who could not write to the
    // fixture's folder, which mkdtemp opens to its owner only.
    EXPECT_TRUE(asUnprivileged([] {
        char tmpl[] = "/tmp/kvr-readonly-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        const fs::path folder = tmpl;
        const fs::path record = folder / "r.json";
        writeText(record, "{\"broken");
        // Read and search rights let the store find and read the record, while creating, renaming
        // and deleting in the folder fail.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

        SaveStore store(folder.string());
        auto rec = store.open("r");
        EXPECT_TRUE(rec->values().empty());
        // Empty values with an empty set-aside path mean that the unreadable file is still in its
        // place. A flush now would destroy the only copy, so it has to fail.
        EXPECT_TRUE(rec->setAsidePath().empty());
        rec->set("chn", Value("eng"));
        EXPECT_FALSE(rec->flush());

        // The folder becomes writable: the corrupt file goes aside first.
        fs::permissions(folder, fs::perms::owner_all);
        rec->set("talk", Value(false));
        EXPECT_TRUE(rec->flush());
        EXPECT_EQ(rec->setAsidePath(), (folder / "r.corrupt-1.json").string());
        EXPECT_EQ(readText(folder / "r.corrupt-1.json"), "{\"broken");
        SaveStore again(folder.string());
        // "chn" was set before the failed flush and "talk" after it. Both are in the file, so the
        // failure did not cost any values.
        EXPECT_EQ(again.open("r")->values(),
                  (std::map<std::string, Value>{{"chn", Value("eng")}, {"talk", Value(false)}}));
        // TearDown removes only the fixture's folder, so this one is deleted here.
        fs::remove_all(folder);
    }));
}

TEST_F(SaveRecordTest, HugeOrDeepRecordsAreRefusedQuicklyInLittleMemory) {
    // The peak only ever grows, and Linux gives it in kilobytes. The test texts exist before the
    // first reading, so they are not part of the difference, and 64 * 1024 allows 64 MiB on top.
    auto peakKb = [] {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss;
    };
    // Doubling two bytes until there are at least 20,000,000 stops at 2^25 = 33,554,432 bytes,
    // which is 16,777,216 numbers before the closing 1.
    std::string numbers = "1,";
    while (numbers.size() < 20'000'000) numbers += numbers;
    const std::string wide = "{\"k\": [" + numbers + "1]}";
    const std::vector<std::pair<const char*, std::string>> cases{
        {"over 10 million numbers in one array", wide},
        // NOLINTNEXTLINE(bugprone-string-constructor): the depth is what the reader must survive
        {"10 million arrays deep", "{\"k\": " + std::string(10'000'000, '[') + std::string(10'000'000, ']') + "}"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        writeText(file("r"), text);
        const long before = peakKb();
        const auto start = std::chrono::steady_clock::now();
        SaveStore store(dir.string());
        auto rec = store.open("r");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(rec->values().empty());
        EXPECT_EQ(rec->setAsidePath(), (dir / "r.corrupt-1.json").string());
        EXPECT_LT(seconds, 2.0);
        EXPECT_LT(peakKb() - before, 64 * 1024); // beyond the file's own text
        // Frees the name, so that the second case is set aside under number 1 again.
        fs::remove(dir / "r.corrupt-1.json");
    }
}

TEST(SaveRecordLimits, EachLimitRefusesWhatPassesIt) {
    // Small limits here: the real ones only take longer to reach.
    const plat::ReadLimits limits{4, 10, 50};
    // arrays(3, "1") gives [1,1,1]. Passing a finished array as the element nests them: arrays(7,
    // arrays(6, "1")) holds 1 + 7 * (1 + 6) = 50 values and just passes, while seven by seven
    // makes 1 + 7 * 8 = 57.
    auto arrays = [](int n, const std::string& each) {
        std::string s = "[";
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + each;
        return s + "]";
    };
    const std::vector<std::tuple<const char*, std::string, const char*>> cases{
        {"deep enough", "{\"k\": [[[1]]]}", nullptr},
        {"too deep", "{\"k\": [[[[1]]]]}", "key \"k\": arrays nested too deep"},
        {"long enough", "{\"k\": " + arrays(10, "1") + "}", nullptr},
        {"too long", "{\"k\": " + arrays(11, "1") + "}", "key \"k\": array too long"},
        {"values enough", "{\"k\": " + arrays(7, arrays(6, "1")) + "}", nullptr}, // 1 + 7 * 7
        {"too many values", "{\"k\": " + arrays(7, arrays(7, "1")) + "}", "key \"k\": too many values"},
        {"too many keys", "{\"a\":1,\"b\":1,\"c\":1,\"d\":1,\"e\":1,\"f\":1,\"g\":1,\"h\":1,\"i\":1,\"j\":1,\"k\":1}",
         "too many keys"},
    };
    for (const auto& [what, text, why] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        const auto rec = plat::recordFromJson(text, &error, limits);
        // A null reason marks a text that has to be accepted.
        EXPECT_EQ(rec.has_value(), why == nullptr) << error;
        if (why) {
            EXPECT_EQ(error, why);
        }
    }
}

TEST_F(SaveRecordTest, InvalidUtf8InATextIsReplacedAndTheRestKept) {
    // One replacement mark stands for each byte that cannot belong to a character, so the
    // surrogate's three bytes give three. E4 B8 is the correct start of a three-byte character and
    // gives one mark for both bytes. The first text is written as two literals because \x80b would
    // be read as a single hex number.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a\x80"
         "b",
         "a\uFFFDb"},                                           // a lone continuation byte
        {"\xC0\x80", "\uFFFD\uFFFD"},                           // an overlong form
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                 // a surrogate
        {"x\xE4\xB8", "x\uFFFD"},                               // cut short
        {"\xF5\x80", "\uFFFD\uFFFD"},                           // past U+10FFFF
        {"\xF0\x9F\x98\x80 \xE4\xB8\xAD", "\U0001F600 \u4E2D"}, // well formed: kept
    };
    for (const auto& [bad, good] : cases) {
        SCOPED_TRACE(good);
        // The bad text lies between two good keys, so the test also shows that reading goes on
        // correctly after it. For the text cut short, the closing quote must not be swallowed as
        // the missing third byte.
        writeText(file("r"), "{\"chn\": \"eng\", \"talktot\": \"" + bad + "\", \"goldnum\": [1, 2]}");
        SaveStore store(dir.string());
        auto rec = store.open("r");
        EXPECT_TRUE(rec->setAsidePath().empty());
        EXPECT_EQ(rec->get("chn"), Value("eng"));
        EXPECT_EQ(rec->get("goldnum"), Value(Value::Array{Value(1), Value(2)}));
        EXPECT_EQ(rec->get("talktot"), Value(good));
    }
}

TEST_F(SaveRecordTest, AFailedFlushIsLoggedAndKeepsTheValues) {
    // A folder cannot be made below a plain file, not even by root, so this failure does not
    // depend on who runs the test.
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
    // Neither "a" nor "b" exists yet, so the flush has to make both levels.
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
        // An empty record name still needs something in front of the extension.
        EXPECT_NE(f, ".json");
    }
    EXPECT_EQ(SaveStore::fileNameFor("Kelvoransysinfo"), "Kelvoransysinfo.json");
    // Replacing the slash with a plain underscore would make two different records share one file.
    EXPECT_NE(SaveStore::fileNameFor("a/b"), SaveStore::fileNameFor("a_b"));
}

TEST(SaveStoreFolder, FromSettingThenEnvironment) {
    // A null old value means that the variable was not set, which differs from set but empty, so
    // it is removed again.
    auto restore = [](const char* name, const char* old) {
        if (old) ::setenv(name, old, 1);
        else ::unsetenv(name);
    };
    const char* oldData = std::getenv("KELVORAN_DATA_DIR");
    // Copied because setenv may change or free the text getenv pointed to. Afterwards the old
    // pointers are only compared with null.
    const std::string keepData = oldData ? oldData : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string keepXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string keepHome = oldHome ? oldHome : "";

    ::setenv("KELVORAN_DATA_DIR", "/tmp/kvr-env", 1);
    ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    ::setenv("HOME", "/tmp/home", 1);
    // A folder given by the caller wins over the environment and loses its trailing slash. Next
    // comes KELVORAN_DATA_DIR, used as it stands, then XDG_DATA_HOME with /kelvoran added, and
    // last HOME with /.local/share/kelvoran. Each step below removes one variable to uncover the
    // next.
    EXPECT_EQ(SaveStore("/tmp/given/").folder(), "/tmp/given");
    EXPECT_EQ(SaveStore().folder(), "/tmp/kvr-env");
    ::unsetenv("KELVORAN_DATA_DIR");
    EXPECT_EQ(SaveStore().folder(), "/tmp/xdg/kelvoran");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SaveStore().folder(), "/tmp/home/.local/share/kelvoran");

    // The environment belongs to the whole test program, so later tests would otherwise see these
    // paths.
    restore("KELVORAN_DATA_DIR", oldData ? keepData.c_str() : nullptr);
    restore("XDG_DATA_HOME", oldXdg ? keepXdg.c_str() : nullptr);
    restore("HOME", oldHome ? keepHome.c_str() : nullptr);
}

} // namespace
