/*
 * Computes the values that go into the save record at start-up and writes them through the shared
 * keys. screenMetrics derives the game area, which writeScreenMetrics stores and readScreenMetrics
 * loads with fallbacks. writeStartValues keeps what an earlier start saved and resets the
 * per-start keys.
 */
#include "registry/save_keys.h"

#include <cmath>
#include <cstdlib>

namespace kvr {

std::string saveRecordName(BuildVariant build) {
    return build == BuildVariant::Web ? "KelvoransysinfoWeb" : "Kelvoransysinfo";
}

const char* buildWord(BuildVariant build) {
    switch (build) {
    case BuildVariant::IOS: return "ios";
    case BuildVariant::Web: return "web";
    default: return "apk";
    }
}

BuildVariant buildFromNumber(long n) {
    if (n == 1) return BuildVariant::IOS;
    if (n == 2) return BuildVariant::Web;
    return BuildVariant::Android;
}

ScreenMetrics screenMetrics(double fullWidth, double fullHeight) {
    ScreenMetrics m;
    m.fwidth = fullWidth;
    m.fheight = fullHeight;
    m.t = fullWidth / 360.0;
    m.rh = 0;
    // Taller screens get a 360 by 640 area with equal bands above and below: 1080 by 2400 gives t
    // 3, fheight 1920 and rh 240. At 1080 by 1800 the ratio is 0.6, so the full height stays and
    // rh is 0. The height test avoids dividing by zero.
    if (fullHeight > 0 && fullWidth / fullHeight < 0.57) {
        m.fheight = m.t * 640.0;
        m.rh = (fullHeight - m.fheight) / 2.0;
    }
    return m;
}

void writeScreenMetrics(plat::SaveRecord& so, const ScreenMetrics& m) {
    so.set(keys::fwidth, m.fwidth);
    so.set(keys::fheight, m.fheight);
    so.set(keys::t, m.t);
    so.set(keys::rh, m.rh);
}

ScreenMetrics readScreenMetrics(const plat::SaveRecord& so) {
    ScreenMetrics m;
    m.fwidth = so.get(keys::fwidth).number(360);
    m.fheight = so.get(keys::fheight).number(640);
    // fwidth must be read before this, since a missing t is derived from it: 720 gives 2.
    m.t = so.get(keys::t).number(m.fwidth / 360.0);
    m.rh = so.get(keys::rh).number(0);
    return m;
}

std::string languageFromSystem(const std::string& systemLanguage) {
    return (systemLanguage == "zh-CN" || systemLanguage == "zh-TW") ? "chn" : "eng";
}

// Differs from std::round below zero: -2.5 becomes -2, not -3.
double roundHalfUp(double x) { return std::floor(x + 0.5); }

std::string drawPlayerId(plat::Random& random) {
    // A draw of 0 gives "U1000"; the upper end is 2147483647, the largest signed 32-bit number.
    const double n = roundHalfUp(random.next() * 2147482647.0) + 1000.0;
    return "U" + std::to_string(static_cast<long long>(n));
}

void writeStartValues(plat::SaveRecord& so, BuildVariant build, const std::string& systemLanguage,
                      plat::Random& random) {
    auto setDefault = [&](const char* key, plat::Value v) {
        // A stored false or 0 is not missing, so a saved choice survives.
        if (so.get(key).isMissing()) so.set(key, std::move(v));
    };
    setDefault(keys::chn, languageFromSystem(systemLanguage));
    setDefault(keys::soundoff, false);
    setDefault(keys::othersoundoff, false);
    setDefault(keys::version, 0);
    setDefault(keys::addr, false);
    // Tested outside setDefault because its argument would be evaluated regardless, using up a
    // random number even when an id exists.
    if (so.get(keys::id).isMissing()) so.set(keys::id, drawPlayerId(random));
    so.set(keys::gamename, "kvr");
    setDefault(keys::firstgetthing, 0);
    setDefault(keys::firstfight, false);
    setDefault(keys::talk, true);
    setDefault(keys::neigoutip, 0);
    so.set(keys::state, static_cast<int>(build));
    so.set(keys::talktotchange, false);
    so.set(keys::talktot, "");
    so.set(keys::lose, false);
    so.set(keys::complete, false);
    so.set(keys::bgm, 0);
    so.set(keys::battlestop, false);
}

} // namespace kvr
