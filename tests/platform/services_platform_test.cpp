/*
 * Drives the headless and the SDL platform as whole objects, through the services they hand out.
 * In the headless test nothing arrives on its own: sound ends, HTTP replies and socket events
 * reach their callbacks while engine.step() runs, so the test steps until a flag set by a callback
 * changes. The SDL test gives control to run(), which calls back once a frame until a quit event
 * is pushed. Both take their folders, language and seed from options(), whose paths lie in a
 * temporary folder made for each test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/service_backends.h"
#include "services_fake_server.h"

namespace fs = std::filesystem;

namespace {

class PlatformAggregateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the template has to be a writable local
        // array.
        char tmpl[] = "/tmp/kvr-platform-XXXXXX";
        dir = ::mkdtemp(tmpl);
        fs::create_directories(dir / "res" / "sound");
        // Plain text is enough here: the headless audio has to accept the file without reading it
        // as MP3.
        std::ofstream(dir / "res" / "sound" / "get.mp3") << "not decoded headless";
        plat::setLogSink([](const std::string&) {});
        plat::setLogQuiet(true);
    }
    void TearDown() override {
        plat::setLogQuiet(false);
        plat::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    plat::PlatformOptions options() const {
        plat::PlatformOptions o;
        o.dataDir = (dir / "data").string();
        o.resDir = (dir / "res").string();
        o.language = "zh-TW";
        o.seed = 77;
        return o;
    }
    fs::path dir;
};

TEST_F(PlatformAggregateTest, HeadlessServicesAnswerAtFrameBoundaries) {
    testsrv::Server server([](int fd, const std::atomic<bool>& stopping) {
        testsrv::readRequest(fd, stopping);
        testsrv::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nG");
    });
    auto p = plat::makeHeadlessPlatform(options());
    plat::Engine& engine = p->engine();

    EXPECT_EQ(p->resPath("res/sound/get.mp3"), (dir / "res" / "sound" / "get.mp3").string());
    EXPECT_EQ(p->resPath("loading.png"), (dir / "res" / "loading.png").string());
    EXPECT_EQ(p->lifecycle().systemLanguage(), "zh-TW");
    EXPECT_EQ(p->saves().folder(), (dir / "data").string());

    // Sound: recorded with its frame, its end delivered by the next step.
    engine.step();
    // An id of 0 would mean that the load failed.
    const plat::SoundId get = p->audio().load(p->resPath("res/sound/get.mp3"));
    ASSERT_NE(get, 0u);
    bool ended = false;
    p->audio().play(get, 2.5, [&] { ended = true; });
    ASSERT_EQ(p->playLog()->size(), 1u);
    EXPECT_EQ(p->playLog()->at(0).volume, 2.5);
    EXPECT_EQ(p->playLog()->at(0).frame, engine.frameCount());
    EXPECT_FALSE(ended);
    engine.step();
    EXPECT_TRUE(ended);

    // A web request finishes during some later step.
    std::string body;
    // An empty body stands for "no reply yet", so the server has to answer with at least one byte,
    // here "G".
    p->http().get(server.base() + "/kvr/gift/gift.asp?id=12345678", [&](const plat::HttpResult& r) { body = r.body; });
    ASSERT_TRUE(testsrv::pollUntil([&] { engine.step(); }, [&] { return !body.empty(); }));
    EXPECT_EQ(body, "G");

    // The socket is polled by the steps too.
    bool connected = false;
    auto sock = p->network().createSocket();
    sock->onConnect = [&] { connected = true; };
    sock->connect("127.0.0.1", server.port());
    ASSERT_TRUE(testsrv::pollUntil([&] { engine.step(); }, [&] { return connected; }));
    sock->close();

    EXPECT_TRUE(p->browser().open("https://example.invalid/kvr/updata/google.html"));
    EXPECT_FALSE(p->browser().open("file:///etc/passwd"));
    // One entry after two calls: the refused file: URL is not recorded.
    ASSERT_EQ(p->openedUrls()->size(), 1u);

    p->lifecycle().keepAwake(true);
    EXPECT_TRUE(p->lifecycle().keptAwake());

    // The seed makes the random source repeatable.
    auto q = plat::makeHeadlessPlatform(options());
    // p has been through everything above while q is new, so equal numbers also show that none of
    // those services drew from p's random source.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p->random().next(), q->random().next());
}

TEST_F(PlatformAggregateTest, SdlRunLoopStepsAndDrawsAtMostSixtyFramesASecond) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL reads the driver names when its video and audio start, so both variables have to be set
    // before this call.
    auto p = plat::makeSdlPlatform(options());
    if (!p) GTEST_SKIP() << "no window on this machine";
    int frames = 0;
    bool awake = false;
    const auto start = std::chrono::steady_clock::now();
    p->lifecycle().keepAwake(true);
    // Read before run(), so the result does not depend on what SDL's state is after the loop.
    awake = !SDL_IsScreenSaverEnabled();
    p->run([&] {
        // The quit event is pushed from inside frame 30, and the loop has to end without another
        // callback, which the exact counts below check.
        if (++frames == 30) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(p->engine().frameCount(), 30u);
    // Thirty frames have 29 gaps between them: 29 / 60 is about 0.483 s, and 0.02 s of slack makes
    // the lower bound about 0.463 s.
    EXPECT_GE(seconds, 29 / 60.0 - 0.02);
    EXPECT_TRUE(awake);
    EXPECT_EQ(p->playLog(), nullptr);
}

} // namespace
