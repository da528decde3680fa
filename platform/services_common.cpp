// Log, settings, life-cycle helpers and resource paths.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/service_backends.h"
#include "platform/services.h"

namespace plat {

// A non-zero seed is returned unchanged. Zero asks for one from the clock, with the lowest bit
// forced on so the result is never zero: a tick count of 1000 gives 1001.
std::uint64_t seedFrom(std::uint64_t seed) {
    if (seed) return seed;
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
}

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& logSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
// Read and written only while holding logMutex(), as is the sink.
bool logQuiet = false;
} // namespace

void logLine(const std::string& line) {
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        // The sink is copied under the lock but called after it is released. The mutex is not
        // recursive, so a sink that itself calls logLine or setLogSink would otherwise deadlock.
        sink = logSink();
        // Quiet mode silences stderr only while a sink is set, so a line always has somewhere to
        // go.
        if (!(logQuiet && sink)) std::fprintf(stderr, "[kelvoran] %s\n", line.c_str());
    }
    if (sink) sink(line);
}

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    logSink() = std::move(sink);
}

void setLogQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(logMutex());
    logQuiet = quiet;
}

std::string makerServer() {
    const char* env = std::getenv("KELVORAN_SERVER");
    std::string s = env && *env ? env : "http://127.0.0.1:8787";
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// ---- Life cycle ----

void Lifecycle::notifyActive(bool active) {
    auto hook = onActiveChanged; // the hook may replace itself
    if (hook) hook(active);
}

// Returns the hook's own answer, or false when no hook is set.
bool Lifecycle::notifyBack() {
    auto hook = onBackKey;
    return hook ? hook() : false;
}

// Reduces a POSIX or dashed locale name to a language code: "pt_BR.UTF-8" gives "pt". Chinese
// alone keeps a region, and anything unusable gives "en".
std::string languageFromLocale(const std::string& locale) {
    std::string s = locale;
    // "zh_CN.UTF-8@modifier" -> "zh_CN"
    const auto cut = s.find_first_of(".@");
    if (cut != std::string::npos) s.resize(cut);
    for (char& c : s)
        if (c == '-') c = '_';
    if (s.empty() || s == "C" || s == "POSIX") return "en";
    const auto us = s.find('_');
    std::string lang = s.substr(0, us);
    std::string rest = us == std::string::npos ? "" : s.substr(us + 1);
    for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (lang == "zh") {
        // Both separators are underscores and the case is upper by now, so "zh-Hant-TW" arrives
        // here as "HANT_TW" and matches the prefix test.
        if (rest == "TW" || rest == "HK" || rest == "MO" || rest == "HANT" || rest.rfind("HANT_", 0) == 0)
            return "zh-TW";
        return "zh-CN";
    }
    bool letters = !lang.empty() && lang.size() <= 8;
    for (char c : lang)
        if (c < 'a' || c > 'z') letters = false;
    return letters ? lang : "en";
}

std::string systemLanguageFromEnvironment() {
    // The first variable that is not empty decides, even if it only yields the fallback: LC_ALL=C
    // gives "en" whatever LANG says.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return languageFromLocale(v);
    }
    return "en";
}

BasicLifecycle::BasicLifecycle(std::string languageOverride, std::function<void(bool)> applyKeepAwake)
    : language_(std::move(languageOverride)), apply_(std::move(applyKeepAwake)) {}

void BasicLifecycle::keepAwake(bool on) {
    awake_ = on;
    if (apply_) apply_(on);
}

std::string BasicLifecycle::systemLanguage() const {
    return language_.empty() ? systemLanguageFromEnvironment() : language_;
}

// ---- Resources ----

std::string Platform::resPath(const std::string& relative) const {
    std::string rel = relative;
    // One "res/" prefix and then all leading slashes are removed, since joining a path with an
    // absolute one would discard the resource directory. "res//img/a.png" becomes "img/a.png".
    if (rel.rfind("res/", 0) == 0) rel = rel.substr(4);
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    const std::string& dir = options().resDir;
    return (std::filesystem::path(dir.empty() ? "." : dir) / rel).string();
}

} // namespace plat
