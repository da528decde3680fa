#pragma once
// Save record keys, the defaults written at start-up and the loose readers of
// the shared keys that pass between the host and the game world.
#include <string>

#include "platform/services.h"
#include "registry/registry.h"

namespace kvr {

namespace keys {
inline constexpr const char* fwidth = "fwidth";
inline constexpr const char* fheight = "fheight";
inline constexpr const char* t = "t";
inline constexpr const char* rh = "rh";
inline constexpr const char* chn = "chn";
inline constexpr const char* soundoff = "soundoff";
inline constexpr const char* othersoundoff = "othersoundoff";
inline constexpr const char* version = "version";
inline constexpr const char* addr = "addr";
inline constexpr const char* id = "id";
inline constexpr const char* gamename = "gamename";
inline constexpr const char* firstgetthing = "firstgetthing";
inline constexpr const char* firstfight = "firstfight";
inline constexpr const char* talk = "talk";
inline constexpr const char* neigoutip = "neigoutip";
inline constexpr const char* state = "state";
inline constexpr const char* talktotchange = "talktotchange";
inline constexpr const char* talktot = "talktot";
inline constexpr const char* lose = "lose";
inline constexpr const char* complete = "complete";
inline constexpr const char* bgm = "bgm";
inline constexpr const char* battlestop = "battlestop";
inline constexpr const char* adtype = "adtype";
inline constexpr const char* story = "story";
inline constexpr const char* playdata = "playdata";
inline constexpr const char* rel = "rel";
inline constexpr const char* input = "input";
inline constexpr const char* text = "text";
inline constexpr const char* texttalk = "texttalk";
inline constexpr const char* mgshow = "mgshow";
inline constexpr const char* ready = "ready";
inline constexpr const char* OOo = "OOo";
inline constexpr const char* scoreupdata = "scoreupdata";
inline constexpr const char* scorenum = "scorenum";
inline constexpr const char* scoreid = "scoreid";
inline constexpr const char* achieupdata = "achieupdata";
inline constexpr const char* achieid = "achieid";
inline constexpr const char* showleader = "showleader";
} // namespace keys

// "Kelvoransysinfo", or "KelvoransysinfoWeb" for the web build.
std::string saveRecordName(BuildVariant build);

// The build's short path word: "apk", "ios", "web".
const char* buildWord(BuildVariant build);
BuildVariant buildFromNumber(long n); // anything outside 0..2 reads as Android

// Game-area metrics from the full-screen size in pixels.
struct ScreenMetrics {
    double fwidth = 0;
    double fheight = 0;
    double t = 1;
    double rh = 0;
};
ScreenMetrics screenMetrics(double fullWidth, double fullHeight);
void writeScreenMetrics(plat::SaveRecord& so, const ScreenMetrics& m);
ScreenMetrics readScreenMetrics(const plat::SaveRecord& so);

// "chn" for "zh-CN" and "zh-TW", "eng" for anything else.
std::string languageFromSystem(const std::string& systemLanguage);

// "U" plus round(random * 2147482647) + 1000.
std::string drawPlayerId(plat::Random& random);

// The defaults (only where missing) and the per-start values, in the order of
// the key table; does not flush.
void writeStartValues(plat::SaveRecord& so, BuildVariant build, const std::string& systemLanguage,
                      plat::Random& random);

using plat::isTrue;
using plat::looseEquals;

// round() of the game's random idiom: halves round up.
double roundHalfUp(double x);

} // namespace kvr
