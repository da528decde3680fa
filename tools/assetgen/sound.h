#pragma once
// Procedural sound effects and chiptune music, encoded as MP3 with LAME.
#include <string>
#include <vector>

namespace ag {

constexpr int kSampleRate = 44100;

extern const char* const kEffectNames[22]; // file stems under res/sound/, in loading order
extern const char* const kMusicNames[6];   // channel order: menu, town, boss, three dungeon tracks

// Mono samples in -1..1. Unknown names give a short neutral blip.
std::vector<float> makeEffect(const std::string& name);
std::vector<float> makeMusic(const std::string& name);

// CBR MP3, mono. False (with a reason) when LAME refuses or the file cannot be written.
bool encodeMp3(const std::vector<float>& pcm, int kbps, const std::string& path, std::string& err);

} // namespace ag
