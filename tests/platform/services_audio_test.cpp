/*
 * Plays real MP3 files through the SDL mixer backend on SDL's dummy driver, and through the
 * headless backend with a frame counter supplied by the test. The fixture encodes the files into a
 * new directory for each test and collects the log lines. load() gives a sound id, play() takes it
 * and gives a channel id, and the end handlers are expected from poll(), so a test has to keep
 * polling to see a play end. SDL_AUDIODRIVER must be set before makeSdlAudio(), because the driver
 * is chosen when the device opens. Some tests also ask SDL_mixer directly what its channels hold.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/service_backends.h"

namespace fs = std::filesystem;

namespace {

// A short mono sine, MP3-encoded.
void writeMp3(const fs::path& path, int millis, double amplitude = 0.3) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, 44100);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_init_params(lame);
    // 120 ms gives 44100 * 120 / 1000 = 5292 samples. The product is computed in int, so millis
    // has to stay below about 48 seconds.
    const int n = 44100 * millis / 1000;
    std::vector<short> pcm(static_cast<std::size_t>(n));
    // The default amplitude peaks near 0.3 * 32767 = 9830. Even at volume 2.5 that is about 24575,
    // still inside 16 bits, which the amplification test relies on.
    for (int i = 0; i < n; ++i) pcm[i] = static_cast<short>(amplitude * 32767 * std::sin(i * 2 * M_PI * 440 / 44100));
    // LAME's worst case for one encode call is 1.25 * n + 7200 bytes. The second 7200 leaves room
    // for the flush: 5292 samples get 21015 bytes.
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * n + 7200 * 2));
    int bytes = lame_encode_buffer(lame, pcm.data(), pcm.data(), n, out.data(), static_cast<int>(out.size()));
    // The encoder holds back samples until a frame is full. The flush writes those last frames
    // behind the bytes already there; without it the end of the tone would be missing.
    bytes += lame_encode_flush(lame, out.data() + bytes, static_cast<int>(out.size()) - bytes);
    lame_close(lame);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), bytes);
}

// The volumes the game plays effects at: the usual 0.4 and the five fixed ones.
const double kVolumes[] = {0.4, 2, 2.5, 1, 0.25, 0.3};

// Gives each test its own directory and its own list of log lines, so no test sees files or
// messages left by another.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kvr-audio-XXXXXX";
        dir = ::mkdtemp(tmpl);
        writeMp3(dir / "get.mp3", 120);
        writeMp3(dir / "bgm.mp3", 400);
        plat::setLogSink([this](const std::string& l) { logged.push_back(l); });
        plat::setLogQuiet(true);
    }
    void TearDown() override {
        plat::setLogQuiet(false);
        // The sink holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        plat::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
    std::vector<std::string> logged;
};

// Calls poll() every 5 ms until done() holds, or returns false once the time is up. done() is
// asked first, so a condition that already holds succeeds without a poll.
bool pollUntil(plat::Audio& audio, const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        audio.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(AudioTest, MixerPlaysEffectsAtEveryVolumeAndReportsTheirEnds) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = plat::makeSdlAudio();
    // A HeadlessAudio here would mean that the mixer never opened, and the checks below would say
    // nothing about it.
    ASSERT_EQ(dynamic_cast<plat::HeadlessAudio*>(audio.get()), nullptr) << "the dummy driver should open";

    const plat::SoundId get = audio->load(path("get.mp3"));
    ASSERT_NE(get, 0u);
    EXPECT_EQ(audio->load(path("get.mp3")), get); // loaded once
    EXPECT_EQ(audio->load(path("missing.mp3")), 0u);
    EXPECT_EQ(audio->load(path("bgm.mp3")) == 0, false);

    // Every volume, each twice at once, and more plays than the first channels hold.
    int ended = 0;
    std::set<plat::ChannelId> channels;
    // Three rounds of six volumes make 18 plays at once. SDL_mixer starts with 8 channels, so the
    // backend has to make more instead of refusing or cutting off a play.
    for (int round = 0; round < 3; ++round) {
        for (double v : kVolumes) {
            const plat::ChannelId c = audio->play(get, v, [&] { ++ended; });
            ASSERT_NE(c, 0u) << v;
            channels.insert(c);
        }
    }
    // The set drops duplicates, so a size of 18 proves that no id was handed out twice.
    EXPECT_EQ(channels.size(), 3 * std::size(kVolumes));
    EXPECT_EQ(ended, 0); // never from inside play()
    ASSERT_TRUE(pollUntil(*audio, [&] { return ended == static_cast<int>(channels.size()); }));

    // A stopped play ends silently; the next play still reports its end.
    bool stoppedEnded = false, nextEnded = false;
    const plat::ChannelId s = audio->play(get, 2.5, [&] { stoppedEnded = true; });
    audio->stop(s);
    audio->play(get, 1, [&] { nextEnded = true; });
    // Both plays use the same sound and the stopped one started first. Once the second has
    // reported its end, a report from the first would have been due as well.
    ASSERT_TRUE(pollUntil(*audio, [&] { return nextEnded; }));
    EXPECT_FALSE(stoppedEnded);

    // Zero is the failure value for sound ids and channel ids alike.
    EXPECT_EQ(audio->play(12345, 1), 0u); // unknown sound

    EXPECT_TRUE(audio->playMusic(path("bgm.mp3"), 0.6));
    EXPECT_TRUE(audio->playMusic(path("bgm.mp3"), 0.18)); // restart
    EXPECT_FALSE(audio->playMusic(path("nope.mp3"), 0.6));
    audio->stopMusic();
    audio->unloadAll();
    // Unloading makes the old ids invalid: the id that played above is now unknown.
    EXPECT_EQ(audio->play(get, 1), 0u);
}

TEST_F(AudioTest, AnEndHandlerMayPlayAgain) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = plat::makeSdlAudio();
    const plat::SoundId get = audio->load(path("get.mp3"));
    ASSERT_NE(get, 0u);
    int plays = 0;
    // The handler passes itself on, so it needs a name and must outlive the polls that call it.
    std::function<void()> again = [&] {
        // The first two ends bring plays to 1 and 2 and start another sound; the third brings it
        // to 3 and stops the chain. poll() therefore has to cope with plays added while it is
        // delivering ends.
        if (++plays < 3) audio->play(get, 2, again);
    };
    audio->play(get, 2, again);
    ASSERT_TRUE(pollUntil(*audio, [&] { return plays == 3; }));
}

TEST_F(AudioTest, AStopFromAnEndHandlerSilencesAPlayEndingInTheSamePoll) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = plat::makeSdlAudio();
    const plat::SoundId get = audio->load(path("get.mp3"));
    ASSERT_NE(get, 0u);
    // Two plays that end together; whichever is told first stops the other.
    int ended = 0;
    // Declared ahead of both handlers, because each needs the other's id. The ids are filled in by
    // the time a poll runs the handlers.
    plat::ChannelId a = 0, b = 0;
    a = audio->play(get, 1, [&] {
        ++ended;
        audio->stop(b);
    });
    b = audio->play(get, 2, [&] {
        ++ended;
        audio->stop(a);
    });
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Let both finish in the mixer before the one poll that collects them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Mix_Playing(-1) counts the channels still sounding. Waiting on it without polling leaves
    // both ends uncollected, so a single poll finds them together.
    while ((Mix_Playing(-1) > 0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Mix_Playing(-1), 0);
    audio->poll();
    EXPECT_EQ(ended, 1);
    for (int i = 0; i < 5; ++i) audio->poll();
    // More polls show that the silenced end was dropped and not merely put off.
    EXPECT_EQ(ended, 1);

    // Unloading from an end handler silences the rest of that poll too.
    ended = 0;
    for (int i = 0; i < 3; ++i)
        audio->play(get, 1, [&] {
            ++ended;
            audio->unloadAll();
        });
    while ((Mix_Playing(-1) > 0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio->poll();
    EXPECT_EQ(ended, 1);
}

// The one mixer channel playing now, or -1.
int playingChannel() {
    int found = -1;
    // Passing -1 only asks for the number of channels and changes nothing.
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
        if (Mix_Playing(c)) found = found < 0 ? c : -2;
    return found;
}

// Gives the largest absolute sample. alen counts bytes, hence the division by two, and abs works
// on int because 32768 does not fit in a Sint16. The chunk must hold 16-bit samples.
int peak(const Mix_Chunk* chunk) {
    int p = 0;
    const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
    for (Uint32 i = 0; i < chunk->alen / 2; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

TEST_F(AudioTest, LoudPlaysUseAnAmplifiedCopyQuietOnesTheChannelVolume) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = plat::makeSdlAudio();
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    ASSERT_TRUE(Mix_QuerySpec(&freq, &fmt, &chans));
    // peak() reads the chunk as Sint16, so its numbers mean nothing in another format.
    ASSERT_EQ(fmt, AUDIO_S16SYS);
    const plat::SoundId s = audio->load(path("bgm.mp3"));
    ASSERT_NE(s, 0u);
    struct Seen {
        int peak, volume;
    };
    // Reads the samples and the volume from the mixer while the sound is still playing, then stops
    // it. The stop and the poll leave the mixer idle, so the next call again finds a single
    // playing channel.
    auto playAt = [&](double v) {
        const plat::ChannelId id = audio->play(s, v);
        const int c = playingChannel();
        EXPECT_GE(c, 0);
        Seen seen{c >= 0 ? peak(Mix_GetChunk(c)) : 0, c >= 0 ? Mix_Volume(c, -1) : 0};
        audio->stop(id);
        audio->poll();
        return seen;
    };
    const Seen full = playAt(1);
    EXPECT_EQ(full.volume, MIX_MAX_VOLUME);
    ASSERT_GT(full.peak, 5000);
    // 12000 * 2.5 is 30000, below 32767, so the loud plays can be compared with a plain product
    // and no clipping.
    ASSERT_LT(full.peak, 12000);
    for (double v : {2.0, 2.5}) {
        const Seen loud = playAt(v);
        EXPECT_EQ(loud.volume, MIX_MAX_VOLUME);
        // The tolerance grows with the volume to allow for rounding: 5 steps at 2.5.
        EXPECT_NEAR(loud.peak, full.peak * v, 2 * v);
    }
    for (double v : {0.4, 0.25, 0.3}) {
        const Seen quiet = playAt(v);
        EXPECT_EQ(quiet.peak, full.peak); // the shared decoded samples
        // With MIX_MAX_VOLUME at 128, 0.4 gives 51.2 and so 51, 0.25 gives 32, and 0.3 gives 38.4
        // and so 38.
        EXPECT_EQ(quiet.volume, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    }
}

TEST(AmplifySamples, ScalesAndClips) {
    std::vector<Sint16> s16{1000, -1000, 20000, -20000, 0};
    // The size is in bytes, so five samples are passed as 10. 20000 * 2.5 = 50000 is held at
    // 32767, and its negative at -32768, instead of wrapping round.
    ASSERT_TRUE(plat::amplifySamples(s16.data(), s16.size() * 2, AUDIO_S16SYS, 2.5));
    EXPECT_EQ(s16, (std::vector<Sint16>{2500, -2500, 32767, -32768, 0}));

    std::vector<float> f32{0.1f, -0.5f, 0.9f};
    ASSERT_TRUE(plat::amplifySamples(f32.data(), f32.size() * 4, AUDIO_F32SYS, 2));
    EXPECT_FLOAT_EQ(f32[0], 0.2f);
    EXPECT_FLOAT_EQ(f32[1], -1.0f);
    EXPECT_FLOAT_EQ(f32[2], 1.0f);

    // Unsigned 8-bit sound has its silence at 128, so the distance from 128 is scaled: 138 is 10
    // above and becomes 148, while 250 is 122 above and would reach 372, so it stops at 255.
    std::vector<Uint8> u8{128, 138, 250};
    ASSERT_TRUE(plat::amplifySamples(u8.data(), u8.size(), AUDIO_U8, 2));
    EXPECT_EQ(u8, (std::vector<Uint8>{128, 148, 255}));

    EXPECT_FALSE(plat::amplifySamples(u8.data(), u8.size(), 0x1234, 2));
}

TEST_F(AudioTest, HeadlessRecordsEveryPlayAndEndsItAtTheNextPoll) {
    std::uint64_t frame = 7;
    // The backend asks this callback for the frame, so changing the variable changes what later
    // plays are logged with.
    plat::HeadlessAudio audio([&] { return frame; });
    const plat::SoundId get = audio.load(path("get.mp3"));
    ASSERT_NE(get, 0u);
    EXPECT_EQ(audio.load(path("missing.mp3")), 0u);
    EXPECT_FALSE(logged.empty());

    int ended = 0;
    for (double v : kVolumes) EXPECT_NE(audio.play(get, v, [&] { ++ended; }), 0u);
    // Adding 100 makes a wrongly called handler stand out from the six expected ends.
    const plat::ChannelId stopped = audio.play(get, 1, [&] { ended += 100; });
    audio.stop(stopped);
    EXPECT_EQ(ended, 0);
    frame = 8;
    ASSERT_TRUE(audio.playMusic(path("bgm.mp3"), 0.6));
    EXPECT_FALSE(audio.playMusic(path("missing.mp3"), 0.6));
    audio.poll();
    EXPECT_EQ(ended, static_cast<int>(std::size(kVolumes)));
    EXPECT_EQ(audio.playing(), 0u);

    const auto& log = audio.log();
    // Six plays, the stopped one and the music make 8 entries. A stopped play stays in the log,
    // while the music that failed to start is not in it.
    ASSERT_EQ(log.size(), std::size(kVolumes) + 2);
    for (std::size_t i = 0; i < std::size(kVolumes); ++i) {
        EXPECT_EQ(log[i].path, path("get.mp3"));
        EXPECT_EQ(log[i].volume, kVolumes[i]);
        EXPECT_EQ(log[i].frame, 7u);
        EXPECT_FALSE(log[i].music);
    }
    EXPECT_TRUE(log.back().music);
    EXPECT_EQ(log.back().volume, 0.6);
    EXPECT_EQ(log.back().frame, 8u);
    EXPECT_EQ(audio.musicPath(), path("bgm.mp3"));
    audio.stopMusic();
    EXPECT_EQ(audio.musicPath(), "");
}

} // namespace

// Without a sound device the game plays silently and says so in one line,
// with nothing of what the sound libraries print on the way.
TEST_F(AudioTest, NoSoundDeviceIsOneLineAndSilence) {
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CONFIG_PATH", (dir / "no-such-alsa.conf").c_str(), 1); // ALSA finds no card
    const std::string errFile = path("stderr");
    // Flushed before the switch so that earlier text does not land in the file, and again before
    // switching back so that nothing meant for the file is left in the buffer.
    std::fflush(stderr);
    // Keeps the real stderr open under another number, so it can be put back after the backend has
    // been made.
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    auto audio = plat::makeSdlAudio();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::unsetenv("ALSA_CONFIG_PATH");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (logged.empty()) GTEST_SKIP() << "a sound device opened";
    std::ifstream in(errFile);
    std::stringstream printed;
    printed << in.rdbuf();
    EXPECT_EQ(printed.str(), ""); // and the log sink keeps ours off stderr in tests
    ASSERT_EQ(logged.size(), 1u) << logged.front();
    EXPECT_NE(logged[0].find("plays silently"), std::string::npos) << logged[0];
    ASSERT_NE(audio, nullptr);
    // The silent backend still gives out non-zero ids, so callers need no special case for a
    // machine without sound.
    const plat::SoundId get = audio->load(path("get.mp3"));
    EXPECT_NE(get, 0u);
    EXPECT_NE(audio->play(get, 0.4), 0u);
}
