// Hostile replay files: refused with a message that names what is wrong,
// before any of it plays, and the game exits with an error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/replay.h"
#include "tests/support/temp_dir.h"

// Small builders paste header fields and events into replay texts. The first test hands such texts
// to replayFromJson in this process and looks for a piece of the error message; the second reads
// values lying on the ends of the ranges and compares the resulting fields. The last one writes
// two of the refused texts to disk and starts the real program on them through playReplay, judging
// it by exit status and stderr.
extern char** environ;

namespace kvr::test {
namespace {

// nested(2) is "[[]]". The brackets balance, so for a depth of 1 or more the text is well-formed
// JSON and a refusal can only be about the depth.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// zeros(3) is "[0,0,0]". The first zero is in place before the loop, so an n of 0 still gives one
// element.
std::string zeros(std::size_t n) {
    std::string s = "[0";
    for (std::size_t i = 1; i < n; ++i) s += ",0";
    return s + "]";
}

// A replay whose header fields are these (each "name": value, comma-separated),
// with one back-key event unless events are given.
std::string replayWith(const std::string& fields, const std::string& events = R"({"frame": 1, "host": "back"})") {
    // fields needs at least one pair, because a comma stands on both sides of it. events is pasted
    // between the brackets as it is, so it may hold several objects separated by commas.
    return R"({"kelvoran-replay": 1, )" + fields + R"(, "events": [)" + events + "]}";
}
// The second test shows that a header of this shape is accepted, so a case that appends to it is
// refused for what it appends.
const std::string kScreen = R"("seed": 7, "width": 360, "height": 640)";
std::string eventReplay(const std::string& event) { return replayWith(kScreen, event); }

TEST(ReplayLimits, HostileFilesAreRefusedNamingTheField) {
    // The large numbers look valid once cut to 32 bits: 4294967656 is 2^32 + 360, 4294967936 is
    // 2^32 + 640 and the status 4294967496 is 2^32 + 200. A reader that narrowed them before
    // checking the range would let them through. The seed 18446744073709551616 is 2^64, one more
    // than 64 bits can hold.
    const struct {
        const char* why;
        std::string text;
        std::string says;
    } cases[] = {
        {"a save of nested arrays", replayWith(kScreen + R"(, "save": {"playdata": )" + nested(100000) + "}"),
         "save: arrays nested too deep"},
        {"nested arrays elsewhere", replayWith(kScreen + R"(, "servers": )" + nested(100000)),
         "arrays nested too deep"},
        {"a save array longer than a record's", replayWith(kScreen + R"(, "save": {"a": )" + zeros(5000) + "}"),
         "save: an array or object too long"},
        {"a width that wraps to 360", replayWith(R"("seed": 7, "width": 4294967656, "height": 640)"),
         "width must be a whole number from 1 to 8192, not 4294967656"},
        {"a negative width", replayWith(R"("seed": 7, "width": -360, "height": 640)"), "width must be"},
        {"a width with a fraction", replayWith(R"("seed": 7, "width": 360.5, "height": 640)"), "width must be"},
        {"a width as a text", replayWith(R"("seed": 7, "width": "360", "height": 640)"), "width must be"},
        {"a height past the largest screen", replayWith(R"("seed": 7, "width": 360, "height": 8193)"),
         "height must be a whole number from 1 to 8192, not 8193"},
        {"a height that wraps", replayWith(R"("seed": 7, "width": 360, "height": 4294967936)"), "height must be"},
        {"a seed of -1", replayWith(R"("seed": -1, "width": 360, "height": 640)"),
         "seed must be a whole number from 1 to 18446744073709551615, not -1"},
        {"a seed past 64 bits", replayWith(R"("seed": 18446744073709551616, "width": 360, "height": 640)"),
         "seed must be"},
        {"a seed of 0", replayWith(R"("seed": 0, "width": 360, "height": 640)"), "seed must be"},
        {"no seed", replayWith(R"("width": 360, "height": 640)"), "no seed"},
        {"a build that wraps", replayWith(kScreen + R"(, "build": 4294967296)"), "build must be"},
        {"a build past the web build", replayWith(kScreen + R"(, "build": 3)"), "build must be"},
        {"frames of -1", replayWith(kScreen + R"(, "frames": -1)"), "frames must be"},
        {"frames past a year", replayWith(kScreen + R"(, "frames": 1e30)"), "frames must be"},
        {"a version that wraps to 1", R"({"kelvoran-replay": 4294967297, )" + kScreen + R"(, "events": []})",
         "version 1"},
        {"a hold that wraps to 1", eventReplay(R"({"frame": 1, "tap": "start", "hold": 4294967297})"),
         "events[0].hold must be a whole number from 1 to 2147483647, not 4294967297"},
        {"a hold of -1", eventReplay(R"({"frame": 1, "tap": "start", "hold": -1})"), "events[0].hold must be"},
        {"a hold with a fraction", eventReplay(R"({"frame": 1, "tap": "start", "hold": 2.5})"),
         "events[0].hold must be"},
        {"a frame past a year",
         eventReplay(R"({"frame": 1, "host": "back"}, {"frame": 18446744073709551615, "host": "back"})"),
         "events[1].frame must be"},
        {"a negative frame", eventReplay(R"({"frame": -1, "host": "back"})"), "events[0].frame must be"},
        {"a touch far off the screen", eventReplay(R"({"frame": 1, "touch": "began", "x": 1e300, "y": 5})"),
         "events[0].x must be"},
        {"a touch point as a text", eventReplay(R"({"frame": 1, "touch": "began", "x": 5, "y": "5"})"),
         "events[0].y must be"},
        {"a status that wraps", eventReplay(R"({"frame": 1, "reply": {"url": "u", "status": 4294967496}})"),
         "events[0].reply.status must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Fresh for each case, so a message left by the case before can't satisfy the search
        // below.
        std::string error;
        EXPECT_FALSE(replayFromJson(c.text, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ReplayLimits, TheEndsOfEveryRangeAreRead) {
    std::string error;
    // The three events share one frame number, so this also needs events on the same frame to be
    // accepted, not just the largest frame.
    const auto r = replayFromJson(
        replayWith(R"("seed": 18446744073709551615, "width": 8192, "height": 1, "build": 2, "frames": 2147483647)",
                   R"({"frame": 2147483647, "tap": "start", "hold": 2147483647},
                      {"frame": 2147483647, "touch": "ended", "x": -65536, "y": 65536},
                      {"frame": 2147483647, "reply": {"url": "u", "status": 999}})"),
        &error);
    ASSERT_TRUE(r) << error;
    // A double can't hold this number and would round it to 2^64, so equality here shows that the
    // seed was read without passing through one.
    EXPECT_EQ(r->seed, UINT64_MAX);
    EXPECT_EQ(r->width, 8192);
    EXPECT_EQ(r->height, 1);
    EXPECT_EQ(r->build, BuildVariant::Web);
    EXPECT_EQ(r->frames, 2147483647u);
    ASSERT_EQ(r->events.size(), 3u);
    EXPECT_EQ(r->events[0].hold, 2147483647);
    EXPECT_EQ(r->events[1].x, -65536);
    EXPECT_EQ(r->events[2].reply.status, 999);
    // A save as deep as a save record may be is read.
    std::string deep = R"({"k": )" + nested(199) + "}";
    // The 199 arrays sit inside the save's own object, which makes 200 levels counted from that
    // object.
    EXPECT_TRUE(replayFromJson(replayWith(kScreen + R"(, "save": )" + deep), &error)) << error;
}

// Runs the game on the replay file; its exit status, stderr into *err.
int playReplay(const std::string& file, std::string* err) {
    // Built from the replay's path, so it lands in the same folder and each replay file gets its
    // own.
    const std::string errFile = file + "-stderr";
    std::vector<std::string> args{KVR_GAME_PROGRAM, "--headless", "--replay", file};
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // the spawn call has returned.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv("KELVORAN_SERVER", "http://127.0.0.1:9", 1);
    ::setenv("KELVORAN_PROBE_SEARCH", "", 1);
    ::setenv("KELVORAN_PROBE_STORE", "", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // Passing environ hands the child the variables set just above. They also stay set in the test
    // process afterwards.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // When the spawn fails there is no child to wait for, and *err keeps what it held.
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Read only after waitpid, when the child has ended and its stderr is complete.
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    *err = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1; // -1 as well for a crash
}

TEST(ReplayLimits, TheGameRefusesAHostileFileBeforeAnythingPlays) {
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
        std::string says;
    } files[] = {
        {"deep.json", replayWith(kScreen + R"(, "save": {"playdata": )" + nested(100000) + "}"),
         "save: arrays nested too deep"},
        {"wide.json", replayWith(R"("seed": 7, "width": 4294967656, "height": 640)"), "width must be"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the game opens it.
        std::ofstream(path) << f.text;
        std::string err;
        // Exactly 2, so a crash or a failed spawn, both -1 from playReplay, can't pass for a
        // refusal.
        EXPECT_EQ(playReplay(path, &err), 2);
        EXPECT_NE(err.find(f.says), std::string::npos) << err;
    }
}

} // namespace
} // namespace kvr::test
