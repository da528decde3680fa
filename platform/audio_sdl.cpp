// SDL_mixer audio: effects decoded once into memory, amplified copies for
// volumes above 1, end-of-play events handed from the mixer thread to poll().
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/service_backends.h"

namespace plat {

// Works in place. Returns false with the samples untouched when the format is not handled; a
// negative or non-finite gain gives silence.
bool amplifySamples(void* samples, std::size_t bytes, std::uint16_t format, double gain) {
    if (!std::isfinite(gain) || gain < 0) gain = 0;
    // Limiting before the cast keeps loud samples from wrapping round: 20000 at gain 2 is 40000
    // and is stored as 32767 in 16 bits.
    auto scale = [gain](auto* p, std::size_t n, double lo, double hi) {
        for (std::size_t i = 0; i < n; ++i) {
            double v = std::round(static_cast<double>(p[i]) * gain);
            p[i] = static_cast<std::remove_reference_t<decltype(p[i])>>(std::clamp(v, lo, hi));
        }
    };
    // The SYS formats are those in the machine's own byte order; samples in the opposite order end
    // in the default case.
    switch (format) {
    case AUDIO_S16SYS: scale(static_cast<Sint16*>(samples), bytes / 2, -32768.0, 32767.0); return true;
    case AUDIO_S32SYS: scale(static_cast<Sint32*>(samples), bytes / 4, -2147483648.0, 2147483647.0); return true;
    case AUDIO_S8: scale(static_cast<Sint8*>(samples), bytes, -128.0, 127.0); return true;
    // Unsigned samples are silent at 128, so the gain applies to the distance from there: 192 at
    // gain 3 is 64 * 3 = 192, limited to 127 and stored as 255.
    case AUDIO_U8: {
        auto* p = static_cast<Uint8*>(samples);
        for (std::size_t i = 0; i < bytes; ++i) {
            const double v = std::round((static_cast<double>(p[i]) - 128.0) * gain);
            p[i] = static_cast<Uint8>(std::clamp(v, -128.0, 127.0) + 128.0);
        }
        return true;
    }
    // The same with the middle at 32768: 30000 at gain 2 is -2768 * 2 = -5536, stored as 27232.
    case AUDIO_U16SYS: {
        auto* p = static_cast<Uint16*>(samples);
        for (std::size_t i = 0; i < bytes / 2; ++i) {
            const double v = std::round((static_cast<double>(p[i]) - 32768.0) * gain);
            p[i] = static_cast<Uint16>(std::clamp(v, -32768.0, 32767.0) + 32768.0);
        }
        return true;
    }
    // Float samples have their full scale at 1.0 and need no rounding.
    case AUDIO_F32SYS: {
        auto* p = static_cast<float*>(samples);
        for (std::size_t i = 0; i < bytes / 4; ++i)
            p[i] = static_cast<float>(std::clamp(static_cast<double>(p[i]) * gain, -1.0, 1.0));
        return true;
    }
    default: return false;
    }
}

namespace {

// Channels whose play ended, written by the mixer (its own thread, or the
// caller's inside Mix_HaltChannel), drained by poll().
std::mutex finishedMutex;
// Global because SDL_mixer's callback is a plain function that receives nothing but the channel
// number.
std::vector<int> finishedChannels;

// SDL_mixer forbids calls to its own functions from this callback, so it just notes the number and
// leaves the rest to poll().
void SDLCALL channelFinished(int channel) {
    std::lock_guard<std::mutex> lock(finishedMutex);
    finishedChannels.push_back(channel);
}

// The loudest volume honoured; louder asks are clipped to it.
constexpr double kMaxGain = 8.0;

// Infinity counts as invalid and gives silence, not the loudest volume.
double cleanVolume(double v) {
    if (!std::isfinite(v) || v < 0) return 0;
    return std::min(v, kMaxGain);
}

// A channel number goes from free_ to busy_ in play(), into finishedChannels when it ends, and
// back to free_ in poll(). Only finishedChannels is guarded by the mutex, so the methods must all
// be called from one thread. Never hold finishedMutex while halting channels: the callback then
// runs on the calling thread and locks it too.
class SdlAudio final : public Audio {
public:
    SdlAudio() {
        Mix_Init(MIX_INIT_MP3);
        int freq = 0, chans = 0;
        Uint16 fmt = 0;
        // Asks for the format the mixer really opened. Mix_LoadWAV converts each sound to it, so
        // one format_ serves all chunks in amplified().
        Mix_QuerySpec(&freq, &fmt, &chans);
        format_ = fmt;
        Mix_ChannelFinished(channelFinished);
        allocate(16);
    }

    // The chunks and music must be freed while the mixer is still open. The global list is emptied
    // last so that a later SdlAudio does not receive this one's channel numbers.
    ~SdlAudio() override {
        unloadAll();
        Mix_ChannelFinished(nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::lock_guard<std::mutex> lock(finishedMutex);
        finishedChannels.clear();
    }

    // Loading the same path again gives the same id. A failure returns 0 and is not remembered, so
    // the next call tries the file again.
    SoundId load(const std::string& path) override {
        auto it = byPath_.find(path);
        if (it != byPath_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            logLine("sound " + path + " did not load: " + Mix_GetError());
            return 0;
        }
        // The counter is not reset by unloadAll(), so an id from before it stays unknown and
        // play() answers 0.
        const SoundId id = nextSound_++;
        byPath_[path] = id;
        sounds_[id] = chunk;
        return id;
    }

    // Returns 0 for an unknown sound, when no channel is to be had or when the mixer refuses;
    // onEnd is then never called.
    ChannelId play(SoundId sound, double volume, std::function<void()> onEnd) override {
        auto it = sounds_.find(sound);
        if (it == sounds_.end()) return 0;
        volume = cleanVolume(volume);
        Mix_Chunk* chunk = volume > 1 ? amplified(sound, it->second, volume) : it->second;
        const int channel = freeChannel();
        if (channel < 0) return 0;
        // Up to 1 the channel volume does the work: 0.5 of 128 is 64. Above 1 the gain is already
        // in the samples, so the channel runs at its maximum.
        Mix_Volume(channel, volume > 1 ? MIX_MAX_VOLUME : static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        if (Mix_PlayChannel(channel, chunk, 0) < 0) {
            logLine(std::string("sound did not play: ") + Mix_GetError());
            free_.insert(channel);
            return 0;
        }
        const ChannelId id = nextChannel_++;
        // Even a sound that ends at once is matched correctly, since its number waits in
        // finishedChannels until a later poll() looks it up here.
        busy_[channel] = {id, std::move(onEnd), false};
        return id;
    }

    void stop(ChannelId id) override {
        for (auto& [channel, play] : busy_) {
            if (play.id == id && !play.stopped) {
                // The entry stays in busy_, so the channel cannot be reused yet. The flag keeps a
                // second stop() from halting it again, and clearing onEnd makes the end silent.
                play.stopped = true;
                play.onEnd = nullptr;
                Mix_HaltChannel(channel); // its end is collected by the next poll
                return;
            }
        }
        // Already collected by the poll now telling ends: it stays silent.
        if (delivering_) silenced_.insert(id);
    }

    bool playMusic(const std::string& path, double volume) override {
        Mix_Music* music = nullptr;
        auto it = music_.find(path);
        if (it != music_.end()) {
            music = it->second;
        } else {
            music = Mix_LoadMUS(path.c_str());
            if (!music) {
                logLine("music " + path + " did not load: " + Mix_GetError());
                return false;
            }
            music_[path] = music;
        }
        // Music cannot go above full volume.
        const int vol = static_cast<int>(std::lround(std::min(cleanVolume(volume), 1.0) * MIX_MAX_VOLUME));
        // Reached only with the new music loaded, so a file that fails to load leaves the current
        // music playing. A failure to start below leaves silence.
        Mix_HaltMusic();
        Mix_VolumeMusic(vol);
        if (Mix_PlayMusic(music, -1) < 0) {
            logLine("music " + path + " did not play: " + Mix_GetError());
            return false;
        }
        Mix_VolumeMusic(vol);
        return true;
    }

    void stopMusic() override { Mix_HaltMusic(); }

    // Tells ends on the caller's thread, in two passes: first all finished channels are collected
    // and freed, then the handlers run.
    void poll() override {
        std::vector<int> done;
        {
            // The lock covers just the swap. A handler may halt channels, which locks the same
            // mutex again through the callback.
            std::lock_guard<std::mutex> lock(finishedMutex);
            done.swap(finishedChannels);
        }
        // Moved out of busy_ before any runs, because a handler may call play() or unloadAll() and
        // change that map.
        std::vector<std::pair<ChannelId, std::function<void()>>> handlers;
        for (int channel : done) {
            auto it = busy_.find(channel);
            if (it == busy_.end()) continue;
            if (it->second.onEnd) handlers.emplace_back(it->second.id, std::move(it->second.onEnd));
            busy_.erase(it);
            // Free before its handler runs, so the handler can already start a new sound on this
            // channel.
            free_.insert(channel);
        }
        if (handlers.empty()) return;
        // A handler may stop a play whose end is told later in this batch, or
        // unload everything; those ends are then not told.
        delivering_ = true;
        silenced_.clear();
        allSilenced_ = false;
        for (auto& [id, h] : handlers) {
            if (allSilenced_) break;
            // If two plays end in one batch and the first handler stops the second, stop() no
            // longer finds it in busy_ and notes its id here instead.
            if (silenced_.count(id)) continue;
            h();
        }
        delivering_ = false;
        silenced_.clear();
        allSilenced_ = false;
    }

    // Drops everything without telling any ends. Playback has to halt before the chunks and music
    // are freed.
    void unloadAll() override {
        if (delivering_) allSilenced_ = true;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        {
            // Halting has just reported each playing channel as finished. Those reports must go,
            // since the channels are put back into free_ here and could otherwise end a newer
            // play.
            std::lock_guard<std::mutex> lock(finishedMutex);
            finishedChannels.clear();
        }
        for (auto& [channel, play] : busy_) free_.insert(channel);
        busy_.clear();
        for (auto& [key, a] : amplified_) {
            Mix_FreeChunk(a.chunk);
            // Mix_FreeChunk does not release samples wrapped by Mix_QuickLoad_RAW, so they are
            // freed separately, after their chunk.
            SDL_free(a.samples);
        }
        amplified_.clear();
        for (auto& [id, chunk] : sounds_) Mix_FreeChunk(chunk);
        sounds_.clear();
        byPath_.clear();
        for (auto& [path, m] : music_) Mix_FreeMusic(m);
        music_.clear();
    }

private:
    struct Play {
        ChannelId id;
        std::function<void()> onEnd;
        bool stopped;
    };
    // Owns both parts: the chunk merely points into samples, which must live as long as it does.
    struct Amplified {
        Mix_Chunk* chunk;
        Uint8* samples;
    };

    void allocate(int count) {
        // An argument of -1 changes nothing and returns the present count, so only newly added
        // channels enter free_.
        const int had = Mix_AllocateChannels(-1);
        Mix_AllocateChannels(count);
        for (int c = had; c < count; ++c) free_.insert(c);
    }

    // A channel is reused only once its previous play's end was collected,
    // so a late end event can never be taken for a newer play.
    int freeChannel() {
        if (free_.empty()) {
            const int had = Mix_AllocateChannels(-1);
            if (had >= 256) {
                logLine("sound: too many plays at once");
                return -1;
            }
            // Doubles the count, for example from 16 to 32, which adds channels 16 to 31; growth
            // ends at 256.
            allocate(std::max(16, had * 2));
        }
        if (free_.empty()) return -1;
        const int c = *free_.begin();
        free_.erase(free_.begin());
        return c;
    }

    // Copies are kept per sound and per thousandth of volume: 1.5 and 1.5004 both give key 1500
    // and share one. Each new volume costs a full copy of the samples until unloadAll(). On
    // failure the unamplified chunk is returned, which play() then uses at full channel volume.
    Mix_Chunk* amplified(SoundId sound, Mix_Chunk* base, double volume) {
        const auto key = std::make_pair(sound, static_cast<long>(std::lround(volume * 1000)));
        auto it = amplified_.find(key);
        if (it != amplified_.end()) return it->second.chunk;
        // An empty sound still asks for one byte, so a null result means that memory ran out.
        auto* samples = static_cast<Uint8*>(SDL_malloc(base->alen ? base->alen : 1));
        if (!samples) return base;
        std::memcpy(samples, base->abuf, base->alen);
        if (!amplifySamples(samples, base->alen, format_, volume)) {
            logLine("sound: cannot amplify this sample format; playing at full volume");
            SDL_free(samples);
            return base;
        }
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples, base->alen);
        if (!chunk) {
            SDL_free(samples);
            return base;
        }
        amplified_[key] = {chunk, samples};
        return chunk;
    }

    Uint16 format_ = AUDIO_S16SYS;
    std::map<std::string, SoundId> byPath_;
    std::map<SoundId, Mix_Chunk*> sounds_;
    std::map<std::pair<SoundId, long>, Amplified> amplified_;
    std::map<std::string, Mix_Music*> music_;
    std::map<int, Play> busy_;
    std::set<int> free_;
    SoundId nextSound_ = 1;
    ChannelId nextChannel_ = 1;
    bool delivering_ = false;  // poll() is telling ends
    bool allSilenced_ = false; // unloadAll() ran meanwhile
    std::set<ChannelId> silenced_;
};

// Keeps what the sound libraries print on stderr (ALSA's lines when there is
// no sound card) from the terminal while it lives.
class QuietStderr {
public:
    // Redirects the descriptor for the whole process, so whatever any thread writes to stderr
    // meanwhile is lost. If the original could not be saved, nothing is redirected, as it could
    // not be restored.
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        // Sends text buffered earlier to the real stderr before the switch.
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Pushes out text still buffered while the redirection holds, so it does not appear after
        // the restore.
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

// On true the audio subsystem and the mixer stay open, to be closed by ~SdlAudio; on false the
// subsystem is shut down again.
bool openMixer() {
    // Keeps the first error as text, because later SDL calls may overwrite it; the messages below
    // report why the real device failed.
    std::string why;
    {
        const QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            // 1024 sample frames at 44100 Hz are about 23 ms per buffer. Returning from here still
            // restores stderr through the destructor of quiet.
            if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            why = SDL_GetError();
        }
    }
    // No device: the dummy driver still decodes and mixes, silently.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // The attempt above already used the dummy driver, so there is nothing left to fall back to.
    if (driver && std::strcmp(driver, "dummy") == 0) {
        logLine("audio did not start: " + why);
        return false;
    }
    // Replaces any driver named in the environment, and stays set for the rest of the process.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine("audio did not start: " + why);
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
        logLine("audio: no sound device (" + why + "), the game plays silently");
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

} // namespace

// Gives a usable object in every case, with HeadlessAudio taking over when no mixer opens.
// SdlAudio is built only after openMixer() succeeded, as its constructor queries the open mixer.
std::unique_ptr<Audio> makeSdlAudio() {
    if (openMixer()) return std::make_unique<SdlAudio>();
    logLine("audio: no mixer, sound is silent");
    return std::make_unique<HeadlessAudio>(nullptr, false);
}

} // namespace plat
