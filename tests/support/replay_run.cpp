/*
 * Records a played game as a replay with its save at named checkpoints, plays such a replay back,
 * and compares the saves of both runs. Recorder and player enter through GameOptions::hostSide,
 * which puts them between the headless platform and the host before the host exists. The saves
 * travel as a list of checkpoint names and JSON texts: expectationJson() writes it,
 * readExpectation() loads it, and compareSaves() reports what differs.
 */
#include "tests/support/replay_run.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "registry/save_keys.h"

namespace kvr::test {

namespace {

using Json = nlohmann::json;
using Saves = std::vector<std::pair<std::string, std::string>>;

// One line of JSON; bytes that are not valid UTF-8 are replaced, where the default would throw.
std::string compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The JSON pointer of the first place where two values differ.
std::string firstDifference(const Json& a, const Json& b, const std::string& at = "") {
    // Called for values that differ. {"x":[1,2]} against {"x":[1,3]} gives "/x/1"; a change of
    // type stops at the current place.
    if (a.type() != b.type()) return at.empty() ? "/" : at;
    if (a.is_array()) {
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) return firstDifference(a[i], b[i], at + "/" + std::to_string(i));
        return at + " (" + std::to_string(a.size()) + " elements, now " + std::to_string(b.size()) + ")";
    }
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) return at + "/" + it.key() + " (gone)";
            if (*it != b[it.key()]) return firstDifference(*it, b[it.key()], at + "/" + it.key());
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return at + "/" + it.key() + " (new)";
    }
    return at.empty() ? "/" : at;
}

std::string clip(const std::string& s) { return s.size() > 160 ? s.substr(0, 160) + "..." : s; }

} // namespace

bool envFlag(const char* name) {
    const char* v = std::getenv(name);
    // Unset, empty and "0" mean off; any other text, even "false", means on.
    return v && *v && std::string(v) != "0";
}

// Fields not copied keep their defaults, so a replay starts in a fresh temporary data folder.
GameOptions replayOptions(const Replay& r) {
    GameOptions o;
    o.width = r.width;
    o.height = r.height;
    o.language = r.language;
    o.build = r.build;
    o.seed = r.seed;
    o.servers = r.servers;
    return o;
}

RecordedGame::RecordedGame(GameOptions options, std::function<void(plat::SaveRecord&)> prepareSave) {
    Replay header;
    header.seed = options.seed;
    header.width = options.width;
    header.height = options.height;
    header.language = options.language;
    header.build = options.build;
    header.servers = options.servers;
    options.hostSide = [this, header, prepareSave = std::move(prepareSave)](plat::Platform& headless) {
        // Runs before the recorder and the host exist, so the prepared save is in place when the
        // host starts.
        if (prepareSave) {
            auto record = headless.saves().open(saveRecordName(header.build));
            prepareSave(*record);
            record->flush();
        }
        auto recorder = std::make_shared<ReplayRecorder>(headless, header);
        // A plain pointer for later checkpoints; side.keep owns the recorder, so the pointer is
        // valid only while the harness holds that.
        recorder_ = recorder.get();
        GameOptions::HostSide side;
        side.platform = &recorder->platform();
        side.keep = recorder;
        side.started = [recorder_ = recorder_](Kelvoran& host) { recorder_->nameControlsOf(host); };
        return side;
    };
    game_ = std::make_unique<GameHarness>(std::move(options));
}

void RecordedGame::checkpoint(const std::string& name) {
    // The expectation file holds one record a name.
    for (const auto& [seen, save] : saves_)
        if (seen == name) throw std::invalid_argument("a second checkpoint \"" + name + "\"");
    // No frame is stepped between these two lines, so the marker and the save describe the same
    // moment.
    recorder_->checkpoint(name);
    saves_.emplace_back(name, game_->saveJson());
}

RecordedGame::Recording RecordedGame::finish() {
    // Takes the name "end", so an earlier checkpoint of that name or a second finish() throws. It
    // comes before replay() so that the recording includes it.
    checkpoint("end");
    return {recorder_->replay(), saves_};
}

PlayedReplay playReplay(const Replay& replay) {
    PlayedReplay out;
    ReplayPlayer* player = nullptr; // the harness keeps it as long as the host
    GameOptions o = replayOptions(replay);
    o.hostSide = [&](plat::Platform& headless) {
        auto kept = std::make_shared<ReplayPlayer>(headless, replay);
        // The harness calls this before it makes the host, so player is set once game is
        // constructed.
        player = kept.get();
        GameOptions::HostSide side;
        side.platform = &kept->platform();
        side.keep = kept;
        side.started = [player](Kelvoran& host) { player->attach(host); };
        return side;
    };
    GameHarness game(o);
    player->onCheckpoint = [&](const std::string& name) { out.saves.emplace_back(name, game.saveJson()); };
    player->playToEnd();
    out.problems = player->problems();
    // The callback refers to game and out, so it is dropped before they go away.
    player->onCheckpoint = nullptr;
    return out;
}

std::string compareSaves(const Saves& expected, const Saves& actual) {
    std::ostringstream out;
    // Checkpoint by checkpoint, in order: a name may come more than once.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Names are matched by position. With A, B expected and only B reached, the report says
        // that checkpoint 0 is B and that B was not reached.
        const std::string& name = expected[i].first;
        if (i >= actual.size()) {
            out << "checkpoint \"" << name << "\" was not reached\n";
            continue;
        }
        if (actual[i].first != name) {
            out << "checkpoint " << i << " is \"" << actual[i].first << "\", expected \"" << name << "\"\n";
            continue;
        }
        const Json a = Json::parse(expected[i].second, nullptr, false);
        const Json b = Json::parse(actual[i].second, nullptr, false);
        // Compares parsed values, so spacing and key order do not count.
        if (a == b) continue;
        out << "checkpoint \"" << name << "\":\n";
        if (!a.is_object() || !b.is_object()) {
            out << "  not a record\n";
            continue;
        }
        for (auto k = a.begin(); k != a.end(); ++k) {
            if (!b.contains(k.key())) out << "  " << k.key() << ": gone (was " << clip(compact(*k)) << ")\n";
            else if (*k != b[k.key()])
                out << "  " << k.key() << " differs at " << firstDifference(*k, b[k.key()]) << ": expected "
                    << clip(compact(*k)) << ", now " << clip(compact(b[k.key()])) << "\n";
        }
        for (auto k = b.begin(); k != b.end(); ++k)
            if (!a.contains(k.key())) out << "  " << k.key() << ": new, " << clip(compact(*k)) << "\n";
    }
    for (std::size_t i = expected.size(); i < actual.size(); ++i)
        out << "checkpoint \"" << actual[i].first << "\" is not expected\n";
    return out.str();
}

std::string expectationJson(const Saves& saves) {
    std::ostringstream out;
    out << "{";
    for (std::size_t i = 0; i < saves.size(); ++i) {
        // Each top-level key gets its own line, so a changed value touches one line of the file.
        out << (i ? ",\n" : "\n") << "  " << compact(saves[i].first) << ": {";
        const Json rec = Json::parse(saves[i].second, nullptr, false);
        std::size_t n = 0;
        if (rec.is_object())
            for (auto k = rec.begin(); k != rec.end(); ++k)
                out << (n++ ? ",\n" : "\n") << "    " << compact(k.key()) << ": " << compact(*k);
        out << "\n  }";
    }
    out << "\n}\n";
    return out.str();
}

// Gives nullopt if the file cannot be opened, is not a JSON object or holds a checkpoint that is
// not an object. The order matters because compareSaves() goes by position; a plain Json would
// sort the names.
std::optional<Saves> readExpectation(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // Checkpoints in the file's order.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Saves out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_object()) return std::nullopt;
        out.emplace_back(it.key(), it->dump());
    }
    return out;
}

} // namespace kvr::test
