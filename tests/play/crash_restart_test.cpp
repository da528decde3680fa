// Killed in play: the game runs a scripted run in a child process and is
// killed with SIGKILL at random frames (some while a flush is under way), then
// started again on the same data folder. Every start must read the record the
// last one left, and that record must be the last flush that finished or one
// that had begun after it: nothing flushed is lost, nothing half-written read.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/services.h"
#include "platform/value_json.h"
#include "registry/save_keys.h"
#include "state/save_form.h"
#include "tests/support/play_session.h"
#include "tests/support/temp_dir.h"

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

std::uint64_t fnv(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- the child: the game, reporting through a pipe ----
//   S <kept aside 0|1>      started, the record read
//   F <frame>               a frame begins
//   B <hash> / D <hash>     a flush begins / has replaced the file

void say(int fd, const std::string& line) {
    const std::string l = line + "\n";
    if (::write(fd, l.data(), l.size()) < 0) ::_exit(4);
}

// Plays on until killed: stage 1 and back to the town, steps and attacks on
// the marked cells, the app sent to the background and back.
[[noreturn]] void playChild(const std::string& dataDir, std::uint64_t seed, int fd, bool finish) {
    const plat::FolderLock lock(dataDir);
    if (lock.state() != plat::FolderLock::State::Held) {
        say(fd, "X the data folder is not free");
        ::_exit(3);
    }
    GameOptions go;
    go.dataDir = dataDir;
    go.seed = seed;
    GameHarness game(go);
    plat::SaveRecord& so = game.save();
    say(fd, std::string("S ") + (so.setAsidePath().empty() ? "0" : "1"));
    so.onFlush = [fd](const std::string& text, bool done) {
        say(fd, std::string(done ? "D " : "B ") + std::to_string(fnv(text)));
    };
    long frame = 0;
    game.engine().addFramePoll([fd, &frame] { say(fd, "F " + std::to_string(++frame)); });

    if (!game.startUp()) ::_exit(5);
    const std::optional<GameRecord> saved = loadPlaydata(so);
    if (!continueSaved(game, saved ? *saved : newGameRecord(seed))) ::_exit(6);
    if (finish) {
        say(fd, "E");
        ::_exit(0);
    }
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    for (int round = 0; round < 50; ++round) {
        enter(game, 1, 1);
        for (int s = 0; s < 12; ++s) {
            std::vector<int> marked;
            for (int c = 0; c < 36; ++c)
                if (game.shown("landmove" + std::to_string(c))) marked.push_back(c);
            if (!marked.empty()) game.tap("landbg" + std::to_string(marked[rng() % marked.size()]), 15);
            if (game.shown("winfailstage")) {
                game.step(40);
                game.tap("winfailclose", 1);
                entryDone(game);
            }
        }
        game.platform().lifecycle().notifyActive(false);
        game.step(5);
        game.platform().lifecycle().notifyActive(true);
        if (!game.shown("winfailstage")) enter(game, 0, 1);
        game.step(static_cast<int>(rng() % 30));
    }
    say(fd, "E");
    ::_exit(0);
}

// ---- the parent ----

struct Report {
    bool started = false, keptAside = false, ended = false;
    long frames = 0;
    int begun = 0; // flushes begun
    std::optional<std::uint64_t> lastDone;
    std::vector<std::uint64_t> pending; // begun since the last that finished
    std::string problem;
};

struct KillAt {
    long frame = -1; // on reaching this frame
    int flush = -1;  // or as this flush begins
};

// Runs a child to the kill (or to its end, with no kill) and reads all it said.
Report runChild(const std::string& dataDir, std::uint64_t seed, const KillAt& kill, bool finish, int* status) {
    Report r;
    int fds[2];
    if (::pipe(fds) != 0) {
        r.problem = "no pipe";
        return r;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        playChild(dataDir, seed, fds[1], finish);
    }
    ::close(fds[1]);
    bool killed = false;
    std::string buf;
    auto handle = [&](const std::string& line) {
        if (line.size() < 1) return;
        const char k = line[0];
        const std::string rest = line.size() > 2 ? line.substr(2) : "";
        if (k == 'S') {
            r.started = true;
            r.keptAside = rest == "1";
        } else if (k == 'F') {
            r.frames = std::stol(rest);
            if (!killed && kill.frame >= 0 && r.frames >= kill.frame) killed = ::kill(pid, SIGKILL) == 0;
        } else if (k == 'B') {
            r.pending.push_back(std::stoull(rest));
            if (!killed && kill.flush >= 0 && ++r.begun >= kill.flush) killed = ::kill(pid, SIGKILL) == 0;
        } else if (k == 'D') {
            r.lastDone = std::stoull(rest);
            r.pending.clear();
        } else if (k == 'E') {
            r.ended = true;
        } else if (k == 'X') {
            r.problem = rest;
        }
    };
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 120000) <= 0) {
            r.problem = "the child said nothing for two minutes";
            ::kill(pid, SIGKILL);
            break;
        }
        char chunk[4096];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break; // the child is gone and all it wrote is read
        buf.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = buf.find('\n')) != std::string::npos;) {
            handle(buf.substr(0, nl));
            buf.erase(0, nl + 1);
        }
    }
    ::close(fds[0]);
    ::waitpid(pid, status, 0);
    return r;
}

TEST(KilledInPlay, EveryRestartReadsTheLastFlushedRecord) {
    TempDir dir;
    const std::string dataDir = dir.file("data");
    const fs::path record = fs::path(dataDir) / plat::SaveStore::fileNameFor(saveRecordName(BuildVariant::Android));
    std::mt19937 rng(24);
    // What the file may hold: nothing yet, or one of the flushes that may have landed.
    std::optional<std::uint64_t> lastDone;
    int flushKills = 0, savedGames = 0;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        KillAt kill;
        if (run % 2 == 1) kill.flush = 1 + static_cast<int>(rng() % 8);
        else kill.frame = 60 + static_cast<long>(rng() % 1400);
        int status = 0;
        const Report r = runChild(dataDir, 100 + run, kill, false, &status);
        ASSERT_TRUE(r.problem.empty()) << r.problem;
        ASSERT_TRUE(r.started) << "the child did not start";
        EXPECT_FALSE(r.keptAside) << "a restart found the record unreadable and kept it aside";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself (status " << status << ") at frame " << r.frames;
        flushKills += !r.pending.empty();

        // The record left behind: the last finished flush, or one begun after it.
        std::optional<std::uint64_t> expected = r.lastDone ? r.lastDone : lastDone;
        const std::optional<std::string> text = readFile(record);
        if (!text) {
            EXPECT_FALSE(expected) << "the record is gone after a flush finished";
            continue;
        }
        const std::uint64_t h = fnv(*text);
        const bool landed = std::find(r.pending.begin(), r.pending.end(), h) != r.pending.end();
        EXPECT_TRUE((expected && h == *expected) || landed)
            << "the record on disk is not the last flushed one (killed at frame " << r.frames << ")";
        lastDone = h;
        const auto values = plat::recordFromJson(*text);
        ASSERT_TRUE(values) << "the record does not read";
        plat::SaveRecord copy("copy", "");
        for (const auto& [k, v] : *values) copy.set(k, v);
        if (copy.has(keys::playdata)) {
            EXPECT_TRUE(loadPlaydata(copy)) << "the saved game does not read";
            ++savedGames;
        }
    }
    // A last start, not killed: it reads the record, no flush leftovers stay, and the game continues.
    int status = 0;
    const Report last = runChild(dataDir, 99, KillAt{}, true, &status);
    EXPECT_TRUE(last.started && !last.keptAside);
    EXPECT_TRUE(last.ended) << "the saved game did not continue";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const auto& e : fs::directory_iterator(dataDir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_GT(savedGames, 0);
    EXPECT_GT(flushKills, 0) << "no kill landed while a flush was under way";
}

} // namespace
} // namespace kvr::test
