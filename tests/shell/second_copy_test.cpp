// One running game per data folder: a second copy of the game on the same
// folder says so and exits without touching the record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/services.h"
#include "platform/value_json.h"

// The test process takes the folder lock itself, saves a record, and starts the real program on
// the same folder through runGame, expecting exit status 1 and an unchanged record. Once the
// lock's block has ended, the same command must succeed. The order matters: the record is flushed
// and read before the second copy starts, so the two texts can be compared.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game headless on folder; its exit status, stderr into *err.
int runGame(const fs::path& folder, std::string* err) {
    // Next to the folder, not inside it, because the test counts the folder's entries.
    const std::string errFile = folder.string() + "-stderr";
    // The frame count makes a successful run end by itself; without an end, waitpid would block
    // the test.
    std::vector<std::string> args{KVR_GAME_PROGRAM, "--headless", "--frames", "60", "--data-dir", folder.string()};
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
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    *err = readText(errFile);
    // Lies outside the folder, so the remove_all at the end of the test would not reach it.
    fs::remove(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SecondCopy, ExitsWhileAnotherHoldsTheFolderAndRunsOnceItIsGone) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/kvr-second-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path folder = tmpl;
    const fs::path record = folder / plat::SaveStore::fileNameFor("Kelvoransysinfo");
    std::string err;
    {
        // This process plays the running game.
        const plat::FolderLock running(folder.string());
        ASSERT_EQ(running.state(), plat::FolderLock::State::Held);
        plat::SaveStore store(folder.string());
        auto rec = store.open("Kelvoransysinfo");
        rec->set("chn", plat::Value("eng"));
        ASSERT_TRUE(rec->flush());
        const std::string before = readText(record);

        EXPECT_EQ(runGame(folder, &err), 1);
        EXPECT_NE(err.find("is already running with the data folder"), std::string::npos) << err;
        EXPECT_EQ(readText(record), before);
        // The single entry is the record, so neither the held lock nor the refused copy may leave
        // a file here.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
    // The first copy has quit: the next one starts and saves its defaults.
    EXPECT_EQ(runGame(folder, &err), 0) << err;
    const auto values = plat::recordFromJson(readText(record));
    ASSERT_TRUE(values);
    // The value set before the first run is still there: saving the defaults must not replace it.
    // gamename was never set by this test, so it comes from the run.
    EXPECT_EQ(values->at("chn"), plat::Value("eng"));
    EXPECT_EQ(values->at("gamename"), plat::Value("kvr"));
    fs::remove_all(folder);
}

} // namespace
