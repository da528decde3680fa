// The game program's replay options: --record writes the session as it goes,
// --replay plays one in a folder without a save record, headless to its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services.h"
#include "platform/value_json.h"
#include "shell/replay.h"
#include "tests/support/replay_run.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ProgramRun {
    // Stays -1 when the program could not be started or did not exit normally, so it cannot be
    // confused with an exit code from 0 to 255.
    int status = -1;
    std::string out, err;
};

// The game with these arguments, its maker's server on a closed local port.
ProgramRun runGame(const TempDir& dir, std::vector<std::string> args) {
    // By convention the program's own path is the first argument; it is also the path that
    // posix_spawn starts.
    args.insert(args.begin(), KVR_GAME_PROGRAM);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers refer into the strings of args, so args must not change from here until the
    // spawn. The list ends with a null pointer, as posix_spawn requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv("KELVORAN_SERVER", "http://127.0.0.1:9", 1);
    ::setenv("KELVORAN_PROBE_SEARCH", "", 1);
    ::setenv("KELVORAN_PROBE_STORE", "", 1);
    // Output goes to files instead of pipes, so the program cannot block on a full pipe while this
    // side waits for it. Each run in the same folder truncates the files of the one before.
    const std::string outFile = dir.file("stdout"), errFile = dir.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ProgramRun run;
    // Passing environ hands the variables set above to the program.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code is valid only after a normal exit; an end by signal is reported as -1. The
    // files are read after the wait, when the output is complete.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(outFile);
    run.err = readText(errFile);
    return run;
}

// Parsing the record and writing it again makes the comparison one of values, not of the bytes in
// the file. A record that does not parse gives an empty string.
std::string recordJson(const fs::path& folder) {
    auto values = plat::recordFromJson(readText(folder / plat::SaveStore::fileNameFor("Kelvoransysinfo")));
    return values ? plat::recordToJson(*values) : std::string();
}

TEST(ReplayProgram, RecordsASessionAndPlaysItBack) {
    TempDir dir;
    ProgramRun r = runGame(dir, {"--headless", "--frames", "150", "--seed", "5", "--record", dir.file("a.replay.json"),
                                 "--data-dir", dir.file("first")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string error;
    auto replay = readReplayFile(dir.file("a.replay.json"), &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->seed, 5u);
    EXPECT_EQ(replay->frames, 150u);
    EXPECT_EQ(replay->servers.makerServer, "http://127.0.0.1:9");
    EXPECT_FALSE(replay->save); // a fresh folder
    // The server's answers (here: no connection) are kept with their frames.
    bool replies = false;
    // One failed reply is enough; how many requests the session makes is not fixed here.
    for (const auto& e : replay->events) replies |= e.kind == ReplayEvent::Kind::Reply && !e.reply.ok;
    EXPECT_TRUE(replies);

    r = runGame(dir, {"--headless", "--replay", dir.file("a.replay.json"), "--data-dir", dir.file("second")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The replay is given no --frames, so the 150 in the output comes from the recorded file.
    EXPECT_NE(r.out.find("150 frames, world running"), std::string::npos) << r.out;
    // The replay ran in its own folder, so equal records mean that the recorded events led to the
    // same saved state.
    EXPECT_EQ(recordJson(dir.file("second")), recordJson(dir.file("first")));

    // A second session from that folder starts from its save record.
    r = runGame(
        dir, {"--headless", "--frames", "60", "--record", dir.file("b.replay.json"), "--data-dir", dir.file("first")});
    ASSERT_EQ(r.status, 0) << r.err;
    replay = readReplayFile(dir.file("b.replay.json"), &error);
    ASSERT_TRUE(replay) << error;
    ASSERT_TRUE(replay->save);
    // The value was left by the first session in this folder and is now part of the recording's
    // start.
    EXPECT_EQ(replay->save->at("chn"), plat::Value("eng"));
}

TEST(ReplayProgram, PlaysAStoredReplayToItsStoredRecord) {
    // Without the generated atlas the test is skipped, not failed.
    if (!fs::exists(resDir() + "/imageEN.xml")) GTEST_SKIP() << "no generated atlas";
    TempDir dir;
    const std::string stored = std::string(KVR_REPLAY_DIR) + "/new_game";
    const ProgramRun r = runGame(
        dir, {"--headless", "--replay", stored + ".replay.json", "--data-dir", dir.file("d"), "--res-dir", resDir()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto expected = readExpectation(stored + ".expect.json");
    ASSERT_TRUE(expected);
    // The program leaves just its final save behind, so of the stored checkpoints only the last,
    // named "end", can be compared. An empty answer from compareSaves means no difference.
    ASSERT_EQ(expected->back().first, "end");
    EXPECT_EQ(compareSaves({expected->back()}, {{"end", recordJson(dir.file("d"))}}), "");
}

TEST(ReplayProgram, RefusesAFolderWithASaveAndReportsWhatDidNotPlay) {
    TempDir dir;
    Replay replay;
    replay.frames = 60;
    // The kind is left at its default, which the message expected below shows to be a tap. Frame
    // 50 lies within the 60 frames, so the event's turn does come.
    ReplayEvent tap;
    tap.frame = 50;
    tap.name = "nosuchcontrol";
    replay.events.push_back(tap);
    ASSERT_TRUE(writeReplayFile(dir.file("r.json"), replay));

    ProgramRun r = runGame(dir, {"--headless", "--replay", dir.file("r.json"), "--data-dir", dir.file("d")});
    // Status 1 means the replay ran but an event could not be played; 2, further down, means it
    // was refused.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("frame 50: no control \"nosuchcontrol\""), std::string::npos) << r.err;

    // The folder now holds a record: a replay would overwrite it, so it is refused and left alone.
    const std::string before = readText(fs::path(dir.file("d")) / plat::SaveStore::fileNameFor("Kelvoransysinfo"));
    // Without a record from the first run, the refusal below would have nothing to refuse.
    ASSERT_FALSE(before.empty());
    r = runGame(dir, {"--headless", "--replay", dir.file("r.json"), "--data-dir", dir.file("d")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("holds a save record"), std::string::npos) << r.err;
    EXPECT_EQ(readText(fs::path(dir.file("d")) / plat::SaveStore::fileNameFor("Kelvoransysinfo")), before);

    // No data folder is named here: the unreadable replay alone has to bring the refusal.
    r = runGame(dir, {"--headless", "--replay", dir.file("missing.json")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.json"), std::string::npos) << r.err;
}

} // namespace
} // namespace kvr::test
