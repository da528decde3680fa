/*
 * Covers the browser launcher, the system language, the lifecycle hooks and the log sink. Much of
 * what they touch belongs to the whole process: PATH, the locale variables, and the sink and quiet
 * flag of the log. Each test that changes one of these puts it back at its end, so later tests
 * start from the same state. The launcher tests place their own xdg-open script in PATH and wait
 * for what it leaves behind, because open() does not wait for the program it starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/service_backends.h"

namespace fs = std::filesystem;

namespace {

// Discards the log lines during a test and restores normal logging after it.
class QuietLog : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogSink([](const std::string&) {});
        plat::setLogQuiet(true);
    }
    void TearDown() override {
        plat::setLogQuiet(false);
        plat::setLogSink(nullptr);
    }
};

using BrowserTest = QuietLog;

TEST_F(BrowserTest, OnlyAbsoluteWebAddressesAreOpened) {
    const std::vector<std::string> good{
        "http://127.0.0.1:8787/kvr/updata/google.html",
        "https://example.invalid/kvr/kvrdn/index.html?ver=u0129",
        "HTTPS://Example.invalid",
        "http://user@host.invalid/#x",
    };
    // clang-format off
    const std::vector<std::string> bad{
        "", "file:///etc/passwd", "javascript:alert(1)", "ftp://host/", "mailto:a@b.c", "//host/x",
        "http://", "http:///path", "https://?q", "http://:80/", "http://a b/", "http://a/\nb", "http://a/\tb",
        "-http://a/", " http://a/", "xdg-open", "http:/a/",
    };
    // clang-format on
    plat::RecordingBrowser browser;
    for (const auto& u : good) EXPECT_TRUE(browser.open(u)) << u;
    for (const auto& u : bad) EXPECT_FALSE(browser.open(u)) << u;
    // Only accepted addresses are recorded, in the order they were opened and with their spelling
    // unchanged.
    EXPECT_EQ(browser.opened(), good);
}

TEST_F(BrowserTest, SystemBrowserPassesTheAddressAsOneArgumentWithoutAShell) {
    char tmpl[] = "/tmp/kvr-browser-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    const fs::path out = dir / "args";
    {
        std::ofstream script(dir / "xdg-open");
        // The script writes the number of its arguments and the first one to a side file, then
        // renames it. The test waits for the final name, so it cannot read a half-written file.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << ".part'\nmv '" << out.string()
               << ".part' '" << out.string() << "'\n";
    }
    ::chmod((dir / "xdg-open").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string keep = oldPath ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + keep).c_str(), 1);

    plat::SystemBrowser browser;
    EXPECT_FALSE(browser.open("file:///etc/passwd"));
    // A shell would end the command at the semicolon, expand ${IFS} and run $(id). Arriving
    // unchanged as a single argument shows that no shell read it.
    const std::string url = "http://host.invalid/x?a=1;touch${IFS}/tmp/pwned&b='$(id)'";
    EXPECT_TRUE(browser.open(url));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // open() returns while the script may still be running, so the test waits for its file, for
    // five seconds at most.
    while (!fs::exists(out) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::setenv("PATH", keep.c_str(), 1);
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "1|" + url);
    browser.reap();
    fs::remove_all(dir);
}

// A page that cannot open says so in the log, with its address.
TEST(SystemBrowser, APageThatDoesNotOpenIsLoggedWithItsAddress) {
    char tmpl[] = "/tmp/kvr-browser-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    const char* oldPath = std::getenv("PATH");
    const std::string keep = oldPath ? oldPath : "";
    std::vector<std::string> logged;
    plat::setLogSink([&](const std::string& l) { logged.push_back(l); });
    plat::setLogQuiet(true);
    // Both texts must be in the same line, so an address in one message and a reason in another do
    // not count.
    auto loggedWith = [&](const std::string& a, const std::string& b) {
        for (const auto& l : logged)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    };
    {
        // No xdg-open at all.
        ::setenv("PATH", dir.c_str(), 1);
        // PATH now names just the empty directory, so an xdg-open installed on the machine cannot
        // be found either.
        plat::SystemBrowser browser;
        EXPECT_FALSE(browser.open("https://example.invalid/more"));
        EXPECT_TRUE(loggedWith("https://example.invalid/more", "xdg-utils"));
    }
    {
        // An xdg-open that finds no browser and fails.
        std::ofstream(dir / "xdg-open") << "#!/bin/sh\nexit 3\n";
        ::chmod((dir / "xdg-open").c_str(), 0755);
        plat::SystemBrowser browser;
        // True means only that the program was started. Its exit status 3 comes later and shows up
        // in the log, not in this result.
        EXPECT_TRUE(browser.open("https://example.invalid/getapp"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!loggedWith("https://example.invalid/getapp", "status 3") && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The failure is known only after the child has exited, so reap() is called again on
            // each turn until the line appears.
            browser.reap();
        }
        EXPECT_TRUE(loggedWith("https://example.invalid/getapp", "status 3"));
    }
    ::setenv("PATH", keep.c_str(), 1);
    plat::setLogQuiet(false);
    plat::setLogSink(nullptr);
    fs::remove_all(dir);
}

// Chinese keeps a region because the script differs: Taiwan and Hong Kong give zh-TW, while
// Singapore and a bare "zh" give zh-CN. Other locales lose region, encoding and modifier, so
// "fr_FR@euro" becomes "fr". Empty, "C", "POSIX" and malformed values give "en", so text like
// "../../x" is never passed on as a code.
TEST(SystemLanguage, FromTheLocale) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> cases{
        {"zh_CN.UTF-8", "zh-CN"}, {"zh_CN", "zh-CN"}, {"zh_SG.UTF-8", "zh-CN"}, {"zh", "zh-CN"},
        {"zh_TW.UTF-8", "zh-TW"}, {"zh_HK.Big5", "zh-TW"}, {"zh-TW", "zh-TW"},  {"en_US.UTF-8", "en"},
        {"en_GB", "en"},          {"fr_FR@euro", "fr"},    {"C", "en"},          {"POSIX", "en"},
        {"", "en"},               {"C.UTF-8", "en"},       {"../../x", "en"},
    };
    // clang-format on
    for (const auto& [locale, code] : cases) EXPECT_EQ(plat::languageFromLocale(locale), code) << locale;
}

TEST(SystemLanguage, EnvironmentOrderAndOverride) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An optional tells a variable that was not set from one set to an empty string, so each can
    // be restored as it was.
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        ::unsetenv(n);
    }
    EXPECT_EQ(plat::systemLanguageFromEnvironment(), "en");
    ::setenv("LANG", "zh_TW.UTF-8", 1);
    EXPECT_EQ(plat::systemLanguageFromEnvironment(), "zh-TW");
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    // LC_ALL wins although LANG still says zh_TW.
    EXPECT_EQ(plat::systemLanguageFromEnvironment(), "zh-CN");
    // An empty setting follows the environment; a given one overrides it.
    EXPECT_EQ(plat::BasicLifecycle("").systemLanguage(), "zh-CN");
    EXPECT_EQ(plat::BasicLifecycle("en").systemLanguage(), "en");
    for (std::size_t i = 0; i < 3; ++i) {
        if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
        else ::unsetenv(names[i]);
    }
}

TEST(LifecycleHooks, KeepAwakeAndHooks) {
    std::vector<bool> applied;
    plat::BasicLifecycle life("", [&](bool on) { applied.push_back(on); });
    EXPECT_FALSE(life.keptAwake());
    life.keepAwake(true);
    EXPECT_TRUE(life.keptAwake());
    // keepAwake() passes its value to the callback once and remembers it for keptAwake().
    EXPECT_EQ(applied, std::vector<bool>{true});

    EXPECT_FALSE(life.notifyBack()); // no hook: not swallowed
    life.notifyActive(false);        // no hook: nothing happens
    std::vector<bool> active;
    // Clearing the member while it runs would destroy the function being executed if
    // notifyActive() called it in place. The value is stored first, since the captures may be gone
    // after the assignment. The second notification then finds no hook, so the list holds a single
    // false.
    life.onActiveChanged = [&](bool a) {
        active.push_back(a);
        life.onActiveChanged = nullptr; // a hook may remove itself
    };
    life.notifyActive(false);
    life.notifyActive(true);
    EXPECT_EQ(active, std::vector<bool>{false});
    // The hook's return value is passed back by notifyBack(): true means that the key was used.
    life.onBackKey = [] { return true; };
    EXPECT_TRUE(life.notifyBack());
}

TEST(PlatformLog, SinkSeesEveryLine) {
    std::vector<std::string> lines;
    // The sink refers to a local list, so it has to be removed before the test ends.
    plat::setLogSink([&](const std::string& l) { lines.push_back(l); });
    plat::setLogQuiet(true);
    plat::logLine("one");
    plat::logLine("two");
    plat::setLogQuiet(false);
    plat::setLogSink(nullptr);
    plat::logLine("not captured");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

} // namespace
