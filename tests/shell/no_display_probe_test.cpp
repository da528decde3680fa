// What the program does where there is no display, and the reachability
// probe's two settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/fake_http_server.h"
#include "tests/support/game_harness.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

// Runs the game with these arguments in this process's environment less the
// names given; its exit status, with stdout and stderr together in *out.
int runWithout(const std::vector<std::string>& unset, std::vector<std::string> args, std::string* out) {
    // The child gets an environment built here, so this process's own variables stay as they are.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        // The whole name up to the equals sign is compared, so leaving out DISPLAY does not also
        // drop WAYLAND_DISPLAY.
        const std::string name = kv.substr(0, kv.find('='));
        if (std::find(unset.begin(), unset.end(), name) == unset.end()) env.push_back(kv);
    }
    // Points the child at this machine and turns both probes off, so the run does not depend on an
    // outside service.
    env.emplace_back("KELVORAN_SERVER=http://127.0.0.1:9");
    env.emplace_back("KELVORAN_PROBE_SEARCH=");
    env.emplace_back("KELVORAN_PROBE_STORE=");
    // These pointers refer into the strings of env, so env must not change from here on.
    // posix_spawn needs the null entry at the end of both lists.
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);
    // Inserted before the argv pointers are taken, because an insertion moves the strings.
    args.insert(args.begin(), KVR_GAME_PROGRAM);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char tmpl[] = "/tmp/kvr-nodisplay-out-XXXXXX";
    // mkstemp writes the final name into tmpl, which is therefore an array and not a literal.
    const int fd = ::mkstemp(tmpl);
    if (fd < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go to one file and not to a pipe, so the child cannot block on a full buffer
    // while this process waits for it.
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fd);
    int status = 0;
    // Waiting first makes sure the output is complete when it is read. After a failed spawn there
    // is no child to wait for.
    if (rc == 0) ::waitpid(pid, &status, 0);
    std::ifstream in(tmpl);
    std::stringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    fs::remove(tmpl);
    if (rc != 0) return -1;
    // A child ended by a signal gives -1, as a failed spawn does; a real exit status is never
    // negative.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NoDisplay, TheGameSaysSoPointsToHeadlessAndFails) {
    char tmpl[] = "/tmp/kvr-nodisplay-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path folder = tmpl;
    std::string out;
    // SDL_VIDEODRIVER goes as well, since it could select a driver that needs no display and hide
    // the case under test.
    const int status =
        runWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {"--data-dir", folder.string()}, &out);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("no display was found"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
    EXPECT_EQ(out.find("ALSA"), std::string::npos) << out; // it stops before the sound starts
    EXPECT_TRUE(fs::is_empty(folder));                     // nor does it write a record
    // Headless it needs no display.
    EXPECT_EQ(runWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                         {"--headless", "--frames", "10", "--data-dir", folder.string()}, &out),
              0)
        << out;
    fs::remove_all(folder);
}

TEST(Probe, TwoHeadersOnlyRequestsAndAnEmptySettingSkipsThem) {
    struct Case {
        bool search, store;
        std::vector<std::string> asked;
    };
    // The probe needs both settings: with either one empty, neither request is sent.
    const Case cases[] = {
        {true, true, {"HEAD /search", "HEAD /store"}},
        {false, true, {}},
        {true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.search) + std::to_string(c.store));
        FakeHttpServer server;
        server.route("/search", {200, ""});
        server.route("/store", {200, ""});
        GameOptions o;
        o.servers.probeSearch = c.search ? server.base() + "/search" : "";
        o.servers.probeStore = c.store ? server.base() + "/store" : "";
        GameHarness g(o);
        ASSERT_TRUE(g.startUp());
        // The server answers in real time, not in frames, hence the sleep. The cases that expect
        // no request run all 300 rounds, at least 0.6 seconds, which gives an unwanted one time to
        // arrive.
        for (int i = 0; i < 300 && server.paths().size() < 2; ++i) {
            g.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Leaves room for a surplus third request to show up.
        g.step(30);
        EXPECT_EQ(server.paths(), c.asked);
    }
}

TEST(Probe, TheSettingsComeFromTheEnvironment) {
    struct Case {
        const char* value; // nullptr: unset
        std::string search;
    };
    const Case cases[] = {
        {nullptr, "https://www.google.com/"},
        {"", ""},
        {"http://127.0.0.1:1/", "http://127.0.0.1:1/"},
    };
    const char* had = std::getenv("KELVORAN_PROBE_SEARCH");
    // Copied before the loop, because setenv and unsetenv may invalidate the pointer from getenv.
    // Afterwards had only tells whether the variable was set.
    const std::string saved = had ? had : "";
    for (const auto& c : cases) {
        // Unset and empty are different settings: unset gives the default address, empty stays
        // empty and so turns the probe off.
        if (c.value) ::setenv("KELVORAN_PROBE_SEARCH", c.value, 1);
        else ::unsetenv("KELVORAN_PROBE_SEARCH");
        EXPECT_EQ(ServerConfig::fromEnvironment().probeSearch, c.search) << (c.value ? c.value : "(unset)");
    }
    // Puts the variable back as it was, including unset, because later tests in this process read
    // the same environment.
    if (had) ::setenv("KELVORAN_PROBE_SEARCH", saved.c_str(), 1);
    else ::unsetenv("KELVORAN_PROBE_SEARCH");
}

} // namespace
} // namespace kvr::test
