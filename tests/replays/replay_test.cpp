// Every stored replay played on the headless game: the save record at each
// checkpoint must be the one stored beside it. KVR_UPDATE_REPLAYS=1 rewrites
// the expectations; KVR_RECORD_REPLAYS=1 records the replays again first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/replays/replay_scripts.h"
#include "tests/support/replay_run.h"

namespace kvr::test {
namespace {

std::string stored(const std::string& name, const char* suffix) {
    return (std::filesystem::path(KVR_REPLAY_DIR) / (name + suffix)).string();
}

bool haveAtlas() { return std::filesystem::exists(resDir() + "/imageEN.xml"); }

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.flush()) << path;
}

class StoredReplay : public ::testing::TestWithParam<ReplayScript> {};

TEST_P(StoredReplay, PlaysToTheStoredSaveRecords) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    const ReplayScript& script = GetParam();
    const std::string replayPath = stored(script.name, ".replay.json");
    const std::string expectPath = stored(script.name, ".expect.json");
    const bool recording = envFlag("KVR_RECORD_REPLAYS") && script.record;
    RecordedGame::Recording recorded;
    if (recording) {
        try {
            recorded = script.record();
        } catch (const ScriptFailed& e) {
            FAIL() << "the script failed: " << e.what();
        }
        std::string error;
        ASSERT_TRUE(writeReplayFile(replayPath, recorded.replay, &error)) << error;
    }
    std::string error;
    auto replay = readReplayFile(replayPath, &error);
    ASSERT_TRUE(replay) << error << " (record it with KVR_RECORD_REPLAYS=1)";
    const PlayedReplay played = playReplay(*replay);
    for (const auto& p : played.problems) ADD_FAILURE() << p;
    if (recording) {
        // A session that does not play back as it went cannot be a test.
        ASSERT_EQ(compareSaves(recorded.saves, played.saves), "") << "the recording and its playback differ";
    }
    if (recording || envFlag("KVR_UPDATE_REPLAYS")) {
        writeText(expectPath, expectationJson(played.saves));
        return;
    }
    auto expected = readExpectation(expectPath);
    ASSERT_TRUE(expected) << expectPath << " is missing or unreadable (write it with KVR_UPDATE_REPLAYS=1)";
    EXPECT_EQ(compareSaves(*expected, played.saves), "")
        << "the replay " << replayPath << " no longer plays to its stored records; if the change is meant, "
        << "rerun with KVR_UPDATE_REPLAYS=1 (or KVR_RECORD_REPLAYS=1 when controls moved)";
}

INSTANTIATE_TEST_SUITE_P(Replays, StoredReplay, ::testing::ValuesIn(replayScripts()),
                         [](const ::testing::TestParamInfo<ReplayScript>& info) {
                             return std::string(info.param.name);
                         });

// A session recorded headless, written out and read back, plays to the same
// save records, host events included.
TEST(RecordedSession, PlaysBackToTheSameRecords) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas";
    const auto [recorded, seen] = recordNewGame(true);
    auto has = [&events = recorded.events](ReplayEvent::Kind kind, const std::string& name = "") {
        for (const auto& e : events)
            if (e.kind == kind && (name.empty() || e.name == name)) return true;
        return false;
    };
    // Taps on buttons by name; the host's events as they came.
    EXPECT_TRUE(has(ReplayEvent::Kind::Tap, "start"));
    EXPECT_TRUE(has(ReplayEvent::Kind::Tap, "buildyes"));
    EXPECT_TRUE(has(ReplayEvent::Kind::Background));
    EXPECT_TRUE(has(ReplayEvent::Kind::Foreground));
    EXPECT_TRUE(has(ReplayEvent::Kind::Back));
    std::string error;
    auto read = replayFromJson(replayToJson(recorded), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(replayToJson(*read), replayToJson(recorded));
    const PlayedReplay played = playReplay(*read);
    EXPECT_TRUE(played.problems.empty());
    ASSERT_EQ(seen.size(), 4u); // menu, builder, town, end
    EXPECT_EQ(compareSaves(seen, played.saves), "");

    // Another seed rolls other heroes: the comparison names the saved game.
    Replay other = *read;
    other.seed += 1;
    const std::string diff = compareSaves(seen, playReplay(other).saves);
    EXPECT_NE(diff.find("checkpoint \"builder\""), std::string::npos) << diff;
    EXPECT_NE(diff.find("playdata differs at"), std::string::npos) << diff;
}

} // namespace
} // namespace kvr::test
