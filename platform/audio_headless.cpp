// Silent audio: checks files, ends every play at the next poll, records plays.
#include <sys/stat.h>

#include "platform/service_backends.h"

namespace plat {

namespace {
bool isFile(const std::string& path) {
    struct stat st;
    // Directories and other non-regular files are refused along with missing ones.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

HeadlessAudio::HeadlessAudio(std::function<std::uint64_t()> frameSource, bool record)
    : frame_(std::move(frameSource)), record_(record) {}

SoundId HeadlessAudio::load(const std::string& path) {
    auto it = byPath_.find(path);
    if (it != byPath_.end()) return it->second;
    if (!isFile(path)) {
        logLine("sound not found: " + path);
        // 0 means failure. The path is not remembered, so a later call checks the disk again.
        return 0;
    }
    const SoundId id = nextSound_++;
    byPath_[path] = id;
    paths_[id] = path;
    return id;
}

ChannelId HeadlessAudio::play(SoundId sound, double volume, std::function<void()> onEnd) {
    auto it = paths_.find(sound);
    if (it == paths_.end()) return 0;
    if (record_) log_.push_back({it->second, volume, frame_ ? frame_() : 0, false});
    const ChannelId id = nextChannel_++;
    plays_.push_back({id, std::move(onEnd), true});
    return id;
}

void HeadlessAudio::stop(ChannelId channel) {
    // Only marked here, not erased, because a handler may call this while poll() is walking the
    // list by index.
    for (auto& p : plays_)
        if (p.id == channel) p.live = false;
}

bool HeadlessAudio::playMusic(const std::string& path, double volume) {
    if (!isFile(path)) {
        logLine("music not found: " + path);
        return false;
    }
    music_ = path;
    if (record_) log_.push_back({path, volume, frame_ ? frame_() : 0, true});
    return true;
}

void HeadlessAudio::stopMusic() { music_.clear(); }

void HeadlessAudio::poll() {
    // Plays started by an onEnd handler end at the following poll; a play
    // stopped by a handler before its turn stays silent.
    const std::size_t n = plays_.size();
    // n leaves out plays added by handlers: with two plays, a third started meanwhile waits at
    // index 2. The second bound covers a handler that calls unloadAll() and empties the list.
    for (std::size_t i = 0; i < n && i < plays_.size(); ++i) {
        if (!plays_[i].live) continue;
        plays_[i].live = false;
        // Moved out before the call, since a handler that starts a play can make plays_
        // reallocate.
        auto onEnd = std::move(plays_[i].onEnd);
        if (onEnd) onEnd();
    }
    std::erase_if(plays_, [](const Play& p) { return !p.live; });
}

std::size_t HeadlessAudio::playing() const {
    std::size_t n = 0;
    for (const auto& p : plays_)
        if (p.live) ++n;
    return n;
}

// Pending onEnd handlers are dropped without being called. The id counters are not reset, so an
// old sound id finds nothing instead of naming a newer sound.
void HeadlessAudio::unloadAll() {
    plays_.clear();
    byPath_.clear();
    paths_.clear();
    music_.clear();
}

} // namespace plat
