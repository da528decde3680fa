#include "shell/replay.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/value_json.h"
#include "registry/save_keys.h"

namespace kvr {

namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json; // written in the order set: "frame" first

constexpr int kVersion = 1;
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

template <class J> std::string dump(const J& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

const char* phaseWord(plat::TouchPhase p) {
    switch (p) {
    case plat::TouchPhase::Began: return "began";
    case plat::TouchPhase::Moved: return "moved";
    case plat::TouchPhase::Ended: return "ended";
    }
    return "began";
}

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

// Throws nlohmann's exceptions or std::runtime_error; the caller turns them into an error.
ReplayEvent eventFrom(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("an event is not an object");
    ReplayEvent e;
    if (!j.at("frame").is_number_unsigned()) throw std::runtime_error("a frame that is not a count");
    e.frame = j.at("frame").get<std::uint64_t>();
    if (j.contains("tap")) {
        e.kind = ReplayEvent::Kind::Tap;
        e.name = j.at("tap").get<std::string>();
        e.hold = j.value("hold", 1);
        if (e.hold < 1) throw std::runtime_error("a tap is held for less than a frame");
    } else if (j.contains("touch")) {
        e.kind = ReplayEvent::Kind::Touch;
        const std::string p = j.at("touch").get<std::string>();
        if (p == "began") e.phase = plat::TouchPhase::Began;
        else if (p == "moved") e.phase = plat::TouchPhase::Moved;
        else if (p == "ended") e.phase = plat::TouchPhase::Ended;
        else throw std::runtime_error("unknown touch phase \"" + p + "\"");
        e.x = j.at("x").get<double>();
        e.y = j.at("y").get<double>();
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
        e.url = r.at("url").get<std::string>();
        e.head = r.value("head", false);
        e.reply.status = r.value("status", 0L);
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
    head["save"] = r.save ? Ordered::parse(plat::recordToJson(*r.save, false)) : Ordered();
    // The header on its own lines, then one event a line, so a diff shows what changed.
    std::ostringstream out;
    out << "{\n";
    for (auto it = head.begin(); it != head.end(); ++it)
        out << "  " << dump(Json(it.key())) << ": " << dump(*it) << ",\n";
    out << "  \"events\": [";
    for (std::size_t i = 0; i < r.events.size(); ++i) out << (i ? ",\n    " : "\n    ") << dump(eventJson(r.events[i]));
    out << "\n  ]\n}\n";
    return out.str();
}

std::optional<Replay> replayFromJson(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    try {
        if (j.value("kelvoran-replay", 0) != kVersion) return fail("not a replay of this game's version 1");
        Replay r;
        r.seed = j.at("seed").get<std::uint64_t>();
        r.width = j.at("width").get<int>();
        r.height = j.at("height").get<int>();
        if (r.width < 1 || r.width > 8192 || r.height < 1 || r.height > 8192) return fail("a screen size out of range");
        r.language = j.value("language", std::string("en"));
        r.build = buildFromNumber(j.value("build", 0L));
        r.frames = j.value("frames", std::uint64_t{0});
        if (j.contains("servers")) {
            const Json& s = j.at("servers");
            r.servers.makerServer = s.value("maker", std::string());
            r.servers.probeSearch = s.value("probeSearch", std::string());
            r.servers.probeStore = s.value("probeStore", std::string());
        }
        if (j.contains("save") && !j.at("save").is_null()) {
            std::string why;
            auto rec = plat::recordFromJson(dump(j.at("save")), &why);
            if (!rec) return fail("the save record: " + why);
            r.save = std::move(*rec);
        }
        std::uint64_t last = 0;
        for (const Json& e : j.at("events")) {
            r.events.push_back(eventFrom(e));
            if (r.events.back().frame < last) return fail("events out of frame order");
            last = r.events.back().frame;
        }
        if (r.frames < last) r.frames = last;
        return r;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

std::optional<Replay> readReplayFile(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        if (error) *error = ec ? path + ": " + ec.message() : path + ": larger than 64 MiB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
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
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << replayToJson(replay);
        if (!out.flush()) {
            if (error) *error = tmp + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = path + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace kvr
