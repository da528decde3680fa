/*
 * Turns the steps of a touch list into lines of text and back. The format functions join words
 * with single spaces, and parseLine splits a line at white space, picks the form by its first word
 * and checks word count and ranges before it fills a Line. Both directions must agree on word
 * order and count, so a change to one needs the same change in the other. Nothing is kept between
 * calls.
 */
#include "tools/soak/soak_log.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kvr::soak {

namespace {

// Rounds to two decimals, then trims: 12.50 becomes "12.5" and 3.00 becomes "3". The format always
// leaves a point, which stops the loop, so the zeros of 100 survive.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

bool toDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

bool toLong(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
}

// The range is tested on the long before the cast, so a number too big for int is refused and not
// cut down. out keeps its value on failure.
bool toInt(const std::string& s, int& out, int lo, int hi) {
    long v = 0;
    if (!toLong(s, v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Zero is refused, so a seed in a list is always positive.
bool toSeed(const std::string& s, std::uint64_t& out) {
    char* end = nullptr;
    out = std::strtoull(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && out > 0;
}

constexpr int kMaxFrames = 100000;

} // namespace

std::string formatEpisode(const Episode& e) {
    std::string s =
        "episode " + std::to_string(e.number) + " seed " + std::to_string(e.seed) + " lang " + e.lang + " start ";
    switch (e.start) {
    case Episode::Start::Menu: return s + "menu";
    case Episode::Start::Resume: return s + "resume";
    case Episode::Start::Game:
        return s + "game " + std::to_string(e.stage) + " " + std::to_string(e.floor) + " " +
               std::to_string(e.recordSeed) + " " + std::to_string(e.gold);
    }
    return s;
}

std::string formatAction(const Action& a) {
    // The label brings its own leading space, so an empty one adds nothing. It has to be one word,
    // because parseLine allows just one extra.
    const std::string label = a.label.empty() ? "" : " " + a.label;
    switch (a.kind) {
    case Action::Kind::Tap:
        return "tap " + num(a.x) + " " + num(a.y) + " " + std::to_string(a.held) + " " + std::to_string(a.frames) +
               label;
    case Action::Kind::Drag:
        return "drag " + num(a.x) + " " + num(a.y) + " " + num(a.x2) + " " + num(a.y2) + " " + std::to_string(a.held) +
               " " + std::to_string(a.frames) + label;
    case Action::Kind::Back: return "back " + std::to_string(a.frames);
    case Action::Kind::Pause: return "pause " + std::to_string(a.frames) + " " + std::to_string(a.after);
    case Action::Kind::Wait: return "wait " + std::to_string(a.frames);
    }
    return "";
}

std::string formatEnd(const End& e) {
    return "end frames " + std::to_string(e.frames) + " effects " + std::to_string(e.effects);
}

// Three outcomes: nullopt for a bad line, with the reason in why unless that is null; an empty
// Line for one that holds no step; otherwise a Line with exactly one of episode, end or action
// set.
std::optional<Line> parseLine(const std::string& text, std::string* why) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    auto fail = [&](const std::string& reason) -> std::optional<Line> {
        if (why) *why = reason;
        return std::nullopt;
    };
    Line line;
    // The list's header line is passed over here too. Reading w[0][0] is fine because the stream
    // never yields an empty word.
    if (w.empty() || w[0][0] == '#' || w[0] == "kvr_soak") return line;
    const std::string& k = w[0];
    if (k == "episode") {
        Episode e;
        // The count is tested first, so the words indexed after it exist.
        if (w.size() < 8 || w[2] != "seed" || w[4] != "lang" || w[6] != "start") return fail("bad episode line");
        if (!toInt(w[1], e.number, 0, 1 << 30) || !toSeed(w[3], e.seed)) return fail("bad episode number or seed");
        e.lang = w[5];
        if (w[7] == "menu" && w.size() == 8) {
            e.start = Episode::Start::Menu;
        } else if (w[7] == "resume" && w.size() == 8) {
            e.start = Episode::Start::Resume;
        } else if (w[7] == "game" && w.size() == 12) {
            e.start = Episode::Start::Game;
            if (!toInt(w[8], e.stage, -1, 32) || !toInt(w[9], e.floor, 1, 1000) || !toSeed(w[10], e.recordSeed) ||
                !toLong(w[11], e.gold) || e.gold < 0)
                return fail("bad saved game in episode line");
        } else {
            return fail("bad episode start");
        }
        line.episode = e;
        return line;
    }
    if (k == "end") {
        End e;
        if (w.size() != 5 || w[1] != "frames" || w[3] != "effects" || !toLong(w[2], e.frames) ||
            !toLong(w[4], e.effects))
            return fail("bad end line");
        line.end = e;
        return line;
    }
    Action a;
    // The word count is part of choosing the branch, so "tap 5 5" is reported as an unknown step;
    // "bad tap" means a value failed.
    if (k == "tap" && (w.size() == 5 || w.size() == 6)) {
        a.kind = Action::Kind::Tap;
        if (!toDouble(w[1], a.x) || !toDouble(w[2], a.y) || !toInt(w[3], a.held, 1, kMaxFrames) ||
            !toInt(w[4], a.frames, 1, kMaxFrames))
            return fail("bad tap");
        if (w.size() == 6) a.label = w[5];
    } else if (k == "drag" && (w.size() == 7 || w.size() == 8)) {
        a.kind = Action::Kind::Drag;
        if (!toDouble(w[1], a.x) || !toDouble(w[2], a.y) || !toDouble(w[3], a.x2) || !toDouble(w[4], a.y2) ||
            !toInt(w[5], a.held, 1, 1000) || !toInt(w[6], a.frames, 1, kMaxFrames))
            return fail("bad drag");
        if (w.size() == 8) a.label = w[7];
    } else if (k == "back" && w.size() == 2) {
        a.kind = Action::Kind::Back;
        if (!toInt(w[1], a.frames, 1, kMaxFrames)) return fail("bad back");
    } else if (k == "pause" && w.size() == 3) {
        a.kind = Action::Kind::Pause;
        // A pause may last 0 frames, but at least one frame must follow it.
        if (!toInt(w[1], a.frames, 0, kMaxFrames) || !toInt(w[2], a.after, 1, kMaxFrames)) return fail("bad pause");
    } else if (k == "wait" && w.size() == 2) {
        a.kind = Action::Kind::Wait;
        if (!toInt(w[1], a.frames, 1, kMaxFrames)) return fail("bad wait");
    } else {
        return fail("unknown step \"" + k + "\"");
    }
    line.action = a;
    return line;
}

} // namespace kvr::soak
