/*
 * Turns a replay into JSON text and back, and stores it as a file. Reading goes in stages: the
 * file size, then a pass of Shape over the text that builds nothing, then the parse, then a check
 * of each field as it is copied. A refusal at one of these stages comes back as an empty result
 * with an error text. eventJson() and eventFrom() mirror each other, so a new event kind or field
 * has to go into both.
 */
#include "shell/replay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/value_json.h"
#include "registry/save_keys.h"

namespace kvr {

namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json; // written in the order set: "frame" first

// The reader takes this number and no other, so raising it refuses the files already written. The
// refusal text spells the number out and has to change with it.
constexpr int kVersion = 1;
// 64 shifted left by 20 bits is 67108864 bytes, the 64 MiB that the message in readReplayFile()
// spells out.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
// A save inside a replay is held to the save record's own limits, its file size among them.
constexpr std::size_t kMaxSaveBytes = 32u << 20;
// Frame numbers and holds: over a year of frames at 60 a second, and room to add two.
constexpr std::uint64_t kMaxFrames = (std::uint64_t{1} << 31) - 1;
// The same bound that main() puts on --width and --height.
constexpr int kMaxScreen = 8192;
// A touch point in output pixels, well off the largest screen on every side.
constexpr double kMaxPoint = 65536;

// A refusal that names what was refused.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Compact, with characters outside ASCII left as they are. Bytes that are not valid UTF-8, which a
// recorded reply body may hold, become replacement characters; the library's default would throw
// instead.
template <class J> std::string dump(const J& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// These words are the file format: eventFrom() compares against the same three.
const char* phaseWord(plat::TouchPhase p) {
    switch (p) {
    case plat::TouchPhase::Began: return "began";
    case plat::TouchPhase::Moved: return "moved";
    case plat::TouchPhase::Ended: return "ended";
    }
    return "began";
}

// The key written after "frame" tells the kind. A tap on "start" at frame 120, held for 3 frames,
// becomes {"frame":120,"tap":"start","hold":3}.
Ordered eventJson(const ReplayEvent& e) {
    Ordered j;
    j["frame"] = e.frame;
    switch (e.kind) {
    case ReplayEvent::Kind::Tap:
        j["tap"] = e.name;
        j["hold"] = e.hold;
        break;
    case ReplayEvent::Kind::Touch:
        j["touch"] = phaseWord(e.phase);
        j["x"] = e.x;
        j["y"] = e.y;
        break;
    case ReplayEvent::Kind::Background: j["host"] = "background"; break;
    case ReplayEvent::Kind::Foreground: j["host"] = "foreground"; break;
    case ReplayEvent::Kind::Back: j["host"] = "back"; break;
    case ReplayEvent::Kind::Text: j["text"] = e.name; break;
    case ReplayEvent::Kind::Reply:
        j["reply"] = {{"url", e.url},     {"head", e.head},       {"status", e.reply.status},
                      {"ok", e.reply.ok}, {"body", e.reply.body}, {"error", e.reply.error}};
        break;
    case ReplayEvent::Kind::Checkpoint: j["checkpoint"] = e.name; break;
    }
    return j;
}

// The text of a number as the file wrote it, cut short.
std::string shown(const Json& j) {
    std::string t = dump(j);
    if (t.size() > 40) t = t.substr(0, 40) + "...";
    return t;
}

// A whole number from lo to hi, checked as the number it is before it is
// converted, so nothing wraps: 4294967656 is no width of 360, nor -1 a seed.
std::uint64_t wholeIn(const Json& j, const std::string& field, std::uint64_t lo, std::uint64_t hi) {
    // The parser stores a whole number without a sign as unsigned, so both -1 and 360.0 fail the
    // first test. The conversions come after it and do not run for a value of another type.
    const bool ok = j.is_number_unsigned() && j.get<std::uint64_t>() >= lo && j.get<std::uint64_t>() <= hi;
    if (!ok)
        throw Refused(field + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                      ", not " + shown(j));
    return j.get<std::uint64_t>();
}

double pointIn(const Json& j, const std::string& field) {
    // Whole numbers and fractions both pass, and the bounds themselves are allowed. The message
    // spells kMaxPoint out, so the two change together.
    const bool ok = j.is_number() && std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) <= kMaxPoint;
    if (!ok) throw Refused(field + " must be a number from -65536 to 65536, not " + shown(j));
    return j.get<double>();
}

// key is what is looked up; field is the full name for the message, such as "events[3].x". The
// result points into j and lives no longer than j does.
const Json& member(const Json& j, const std::string& key, const std::string& field) {
    const auto it = j.find(key);
    if (it == j.end()) throw Refused("no " + field);
    return *it;
}

// Throws nlohmann's exceptions, std::runtime_error or Refused; the caller turns them into an error.
ReplayEvent eventFrom(const Json& j, const std::string& at) {
    if (!j.is_object()) throw Refused(at + " is not an object");
    ReplayEvent e;
    e.frame = wholeIn(member(j, "frame", at + ".frame"), at + ".frame", 0, kMaxFrames);
    // The first known key in this order decides the kind: an object with both "tap" and "touch" is
    // read as a tap and its touch is ignored.
    if (j.contains("tap")) {
        e.kind = ReplayEvent::Kind::Tap;
        e.name = j.at("tap").get<std::string>();
        // Without "hold" the event keeps the default of its type.
        if (j.contains("hold"))
            e.hold = static_cast<int>(wholeIn(j.at("hold"), at + ".hold", 1, kMaxFrames)); // a frame at least
    } else if (j.contains("touch")) {
        e.kind = ReplayEvent::Kind::Touch;
        const std::string p = j.at("touch").get<std::string>();
        if (p == "began") e.phase = plat::TouchPhase::Began;
        else if (p == "moved") e.phase = plat::TouchPhase::Moved;
        else if (p == "ended") e.phase = plat::TouchPhase::Ended;
        else throw std::runtime_error("unknown touch phase \"" + p + "\"");
        e.x = pointIn(member(j, "x", at + ".x"), at + ".x");
        e.y = pointIn(member(j, "y", at + ".y"), at + ".y");
    } else if (j.contains("host")) {
        const std::string h = j.at("host").get<std::string>();
        if (h == "background") e.kind = ReplayEvent::Kind::Background;
        else if (h == "foreground") e.kind = ReplayEvent::Kind::Foreground;
        else if (h == "back") e.kind = ReplayEvent::Kind::Back;
        else throw std::runtime_error("unknown host event \"" + h + "\"");
    } else if (j.contains("text")) {
        e.kind = ReplayEvent::Kind::Text;
        e.name = j.at("text").get<std::string>();
    } else if (j.contains("reply")) {
        e.kind = ReplayEvent::Kind::Reply;
        const Json& r = j.at("reply");
        // The address is required and at() throws without it. The other members fall back to
        // defaults when absent, but value() still throws when one is present with the wrong type.
        e.url = r.at("url").get<std::string>();
        e.head = r.value("head", false);
        if (r.contains("status"))
            e.reply.status = static_cast<long>(wholeIn(r.at("status"), at + ".reply.status", 0, 999));
        e.reply.ok = r.value("ok", false);
        e.reply.body = r.value("body", std::string());
        e.reply.error = r.value("error", std::string());
    } else if (j.contains("checkpoint")) {
        e.kind = ReplayEvent::Kind::Checkpoint;
        e.name = j.at("checkpoint").get<std::string>();
    } else {
        throw std::runtime_error("an event of no known kind");
    }
    return e;
}

// The replay's text checked against the save record's limits before any of
// it is built (a file of deeply nested arrays is refused here, before
// anything walks it): nothing nests deeper than a save record may under the
// replay's own object, and no array or object but the event list holds more
// members than a record's array may, nor the file more values than a record.
class Shape {
public:
    explicit Shape(const plat::ReadLimits& limits) : limits_(limits) {}

    // The parser calls these in the order of the text, and a false result stops it at once, so
    // nothing after the refused value is read.
    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(); }
    bool string(Json::string_t&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        // Only the replay's own keys are kept. Deeper ones leave key_ alone, so it still says
        // "save" at any depth inside the save.
        if (open_.size() == 1) key_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        // Keeps a reason that is already set.
        if (error_.empty()) error_ = "not JSON";
        return false;
    }
    const std::string& error() const { return error_; }

private:
    struct Open {
        std::size_t members = 0;
        bool unbounded = false; // the event list
    };
    bool fail(const std::string& why) {
        // Gives the same "save: " prefix that replayFromJson() puts on the record reader's own
        // errors.
        error_ = (inSave() ? "save: " : "") + why;
        return false;
    }
    bool inSave() const { return !open_.empty() && key_ == "save"; }
    bool value() {
        // Counts the whole file, containers included: {"seed":5,"events":[]} makes three values.
        // The event list has no limit on its own length, but its contents count here too.
        if (++values_ > limits_.values) return fail("too many values");
        if (!open_.empty() && !open_.back().unbounded && ++open_.back().members > limits_.arrayElements)
            return fail("an array or object too long");
        return true;
    }
    bool open() {
        // The new container is first charged as a member of the one around it, so this has to come
        // before the push. With a depth limit of 3, five containers may be open at once: the
        // replay, the record and three arrays.
        if (!value()) return false;
        // The replay's own object over a record's.
        if (open_.size() > static_cast<std::size_t>(limits_.depth) + 1) return fail("arrays nested too deep");
        // The size is read before the push, so 1 means directly inside the replay's object. A list
        // called "events" deeper down stays bounded.
        open_.push_back({0, open_.size() == 1 && key_ == "events"});
        return true;
    }
    bool close() {
        // The parser reports an end only for a start it has seen, so there is an entry to remove.
        open_.pop_back();
        return true;
    }

    plat::ReadLimits limits_;
    std::vector<Open> open_;
    std::size_t values_ = 0;
    std::string key_; // the replay's member being read
    std::string error_;
};

} // namespace

std::string replayToJson(const Replay& r) {
    Ordered head;
    head["kelvoran-replay"] = kVersion;
    head["seed"] = r.seed;
    head["width"] = r.width;
    head["height"] = r.height;
    head["language"] = r.language;
    head["build"] = static_cast<int>(r.build);
    head["frames"] = r.frames;
    head["servers"] = {
        {"maker", r.servers.makerServer}, {"probeSearch", r.servers.probeSearch}, {"probeStore", r.servers.probeStore}};
    // Without a save this writes null, which the reader takes as no save. Parsing into the ordered
    // type keeps the record's members in the order recordToJson() wrote them.
    head["save"] = r.save ? Ordered::parse(plat::recordToJson(*r.save, false)) : Ordered();
    // The header on its own lines, then one event a line, so a diff shows what changed.
    std::ostringstream out;
    out << "{\n";
    // Each header line can end in a comma because "events" follows. Wrapping the key in Json gives
    // it its quotes and escapes.
    for (auto it = head.begin(); it != head.end(); ++it)
        out << "  " << dump(Json(it.key())) << ": " << dump(*it) << ",\n";
    out << "  \"events\": [";
    // The separator goes before each event, with a comma from the second on, so there is none
    // after the last. An empty list still gives valid JSON.
    for (std::size_t i = 0; i < r.events.size(); ++i) out << (i ? ",\n    " : "\n    ") << dump(eventJson(r.events[i]));
    out << "\n  ]\n}\n";
    return out.str();
}

std::optional<Replay> replayFromJson(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    // This pass has to come before the parse below, which builds the whole tree in memory and sets
    // none of these limits itself.
    Shape shape{plat::ReadLimits{}};
    if (!Json::sax_parse(text, &shape)) return fail(shape.error().empty() ? "not JSON" : shape.error());
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    try {
        // Checked ahead of the other fields, so some other JSON file is refused as not a replay
        // and not for a missing seed.
        const auto version = j.find("kelvoran-replay");
        if (version == j.end() || !version->is_number_unsigned() ||
            version->get<std::uint64_t>() != std::uint64_t{kVersion})
            return fail("not a replay of this game's version 1");
        Replay r;
        // Starts at 1 because main() treats a seed of 0 as not given.
        r.seed = wholeIn(member(j, "seed", "seed"), "seed", 1, UINT64_MAX);
        r.width = static_cast<int>(wholeIn(member(j, "width", "width"), "width", 1, kMaxScreen));
        r.height = static_cast<int>(wholeIn(member(j, "height", "height"), "height", 1, kMaxScreen));
        r.language = j.value("language", std::string("en"));
        if (j.contains("build")) r.build = buildFromNumber(static_cast<long>(wholeIn(j.at("build"), "build", 0, 2)));
        if (j.contains("frames")) r.frames = wholeIn(j.at("frames"), "frames", 0, kMaxFrames);
        if (j.contains("servers")) {
            const Json& s = j.at("servers");
            r.servers.makerServer = s.value("maker", std::string());
            r.servers.probeSearch = s.value("probeSearch", std::string());
            r.servers.probeStore = s.value("probeStore", std::string());
        }
        if (j.contains("save") && !j.at("save").is_null()) {
            // Nested no deeper than a record may be (the shape above), so writing it out is safe.
            const std::string save = dump(j.at("save"));
            // Measured on the compact text just written out, so spaces and line breaks in the file
            // do not count.
            if (save.size() > kMaxSaveBytes) return fail("save: larger than 32 MiB");
            std::string why;
            auto rec = plat::recordFromJson(save, &why);
            if (!rec) return fail("save: " + why);
            r.save = std::move(*rec);
        }
        const Json& events = member(j, "events", "events");
        if (!events.is_array()) return fail("events is not a list");
        std::uint64_t last = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            r.events.push_back(eventFrom(events[i], "events[" + std::to_string(i) + "]"));
            // Equal frames are allowed and keep their order in the file: 10, 10, 12 passes, while
            // 10, 9 is refused.
            if (r.events.back().frame < last) return fail("events out of frame order");
            last = r.events.back().frame;
        }
        // The length always covers the last event: a header that says 50 with an event at frame 80
        // gives 80.
        if (r.frames < last) r.frames = last;
        return r;
    } catch (const std::exception& e) {
        // Refused, the library's exceptions and the plain runtime errors all end here, so a bad
        // field reaches the caller as text.
        return fail(e.what());
    }
}

std::optional<Replay> readReplayFile(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before the file is opened, so an oversized one is never read into memory. A missing
    // file sets ec, which then supplies the message.
    if (ec || size > kMaxFileBytes) {
        if (error) *error = ec ? path + ": " + ec.message() : path + ": larger than 64 MiB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty one gets past this and is refused by
    // replayFromJson() as not JSON.
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    auto r = replayFromJson(text.str(), &why);
    if (!r && error) *error = path + ": " + why;
    return r;
}

bool writeReplayFile(const std::string& path, const Replay& replay, std::string* error) {
    // Written beside the target and then renamed over it, so a crash in the middle of a write
    // leaves the previous replay whole. This matters because main() rewrites the file during the
    // session.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << replayToJson(replay);
        // A stream keeps its failed state, so this one test also covers the write above. The block
        // then closes the file before the rename.
        if (!out.flush()) {
            if (error) *error = tmp + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = path + ": " + ec.message();
        // ec is reused here, which is why its message is copied out first.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace kvr
