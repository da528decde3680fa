// The replay file: every kind of event survives writing and reading, and a
// text that is not a replay of this form is refused with a reason.
#include <gtest/gtest.h>

#include "shell/replay.h"
#include "tests/support/temp_dir.h"

namespace kvr::test {
namespace {

// The frames never decrease, since the reader refuses events out of order; the three host events
// share frame 30 because equal frames are allowed. The stated length of 70 lies beyond the last
// event at 60, so it can only come back if it was stored.
Replay everyKind() {
    Replay r;
    r.seed = 42;
    r.width = 1080;
    r.height = 2340;
    r.language = "zh-CN";
    r.build = BuildVariant::IOS;
    r.servers.makerServer = "http://127.0.0.1:8123";
    // One number and one text, so that both types of value pass through the file.
    r.save = std::map<std::string, plat::Value>{{"story", plat::Value(1)}, {"chn", plat::Value("chn")}};
    auto add = [&](ReplayEvent e) { r.events.push_back(std::move(e)); };
    ReplayEvent e;
    e.frame = 10, e.kind = ReplayEvent::Kind::Tap, e.name = "start", e.hold = 3;
    add(e);
    // Resetting the event before each use keeps fields of the previous kind, such as the tap's
    // hold of 3, from leaking into this one. The fraction in 12.5 would be lost if positions were
    // written as whole numbers.
    e = {}, e.frame = 20, e.kind = ReplayEvent::Kind::Touch, e.phase = plat::TouchPhase::Moved, e.x = 12.5, e.y = 300;
    add(e);
    for (auto k : {ReplayEvent::Kind::Background, ReplayEvent::Kind::Foreground, ReplayEvent::Kind::Back}) {
        e = {}, e.frame = 30, e.kind = k;
        add(e);
    }
    // Digits that could pass for a number, followed by bytes outside ASCII: the text has to come
    // back as the same string.
    e = {}, e.frame = 40, e.kind = ReplayEvent::Kind::Text, e.name = "12345678 \xe4\xbd\xa0";
    add(e);
    e = {}, e.frame = 50, e.kind = ReplayEvent::Kind::Reply, e.url = "http://127.0.0.1:8123/kvr/ver/u0129.txt";
    // The comma, the quotes and the line break in the body make the writer escape it; a raw copy
    // would break the JSON.
    e.head = true, e.reply.ok = true, e.reply.status = 200, e.reply.body = "1,\"quoted\"\n", e.reply.error = "";
    add(e);
    e = {}, e.frame = 60, e.kind = ReplayEvent::Kind::Checkpoint, e.name = "town";
    add(e);
    r.frames = 70;
    return r;
}

TEST(ReplayFile, EveryKindOfEventIsWrittenAndReadBack) {
    const Replay r = everyKind();
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeReplayFile(dir.file("a.replay.json"), r, &error)) << error;
    auto back = readReplayFile(dir.file("a.replay.json"), &error);
    // Asserted rather than expected, because the lines below dereference the result.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seed, 42u);
    EXPECT_EQ(back->width, 1080);
    EXPECT_EQ(back->language, "zh-CN");
    EXPECT_EQ(back->build, BuildVariant::IOS);
    EXPECT_EQ(back->servers.makerServer, r.servers.makerServer);
    ASSERT_TRUE(back->save);
    EXPECT_EQ(*back->save, *r.save);
    EXPECT_EQ(back->frames, 70u);
    // The loop indexes both lists by the same i, so unequal lengths must stop the test here.
    ASSERT_EQ(back->events.size(), r.events.size());
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        // A failure inside the loop then names the event's index.
        SCOPED_TRACE(i);
        const ReplayEvent &a = r.events[i], &b = back->events[i];
        EXPECT_EQ(b.frame, a.frame);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.phase, a.phase);
        EXPECT_DOUBLE_EQ(b.x, a.x);
        EXPECT_EQ(b.url, a.url);
        EXPECT_EQ(b.head, a.head);
        EXPECT_EQ(b.reply.body, a.reply.body);
        EXPECT_EQ(b.reply.status, a.reply.status);
        EXPECT_EQ(b.reply.ok, a.reply.ok);
    }
    EXPECT_EQ(back->events[0].hold, 3);
    // One event a line.
    EXPECT_NE(replayToJson(r).find("\n    {\"frame\":20,"), std::string::npos);
    // A missing file is an error, not a crash.
    EXPECT_FALSE(readReplayFile(dir.file("none.json"), &error));
    EXPECT_NE(error.find("none.json"), std::string::npos);
}

TEST(ReplayFile, RefusesWhatIsNotAReplay) {
    // The common start of most texts, without its opening brace and ending in a comma, so each
    // case adds "{" and the rest. The cases about the version or the screen size spell out their
    // own start.
    const std::string head = R"("kelvoran-replay": 1, "seed": 1, "width": 360, "height": 640, )";
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"kelvoran-replay\": 1,"},
        {"no version", R"({"seed": 1, "width": 360, "height": 640, "events": []})"},
        {"a later version", R"({"kelvoran-replay": 2, "seed": 1, "width": 360, "height": 640, "events": []})"},
        {"no events", "{" + head + "\"frames\": 3}"},
        {"a screen of no size", R"({"kelvoran-replay": 1, "seed": 1, "width": 0, "height": 640, "events": []})"},
        {"an unknown event", "{" + head + R"("events": [{"frame": 1, "shake": true}]})"},
        {"an unknown host event", "{" + head + R"("events": [{"frame": 1, "host": "rotate"}]})"},
        {"an unknown touch phase", "{" + head + R"("events": [{"frame": 1, "touch": "hover", "x": 1, "y": 1}]})"},
        {"a tap held no frame", "{" + head + R"("events": [{"frame": 1, "tap": "start", "hold": 0}]})"},
        {"a negative frame", "{" + head + R"("events": [{"frame": -1, "host": "back"}]})"},
        {"frames out of order",
         "{" + head + R"("events": [{"frame": 5, "host": "back"}, {"frame": 4, "host": "back"}]})"},
        {"a save that is no record", "{" + head + R"("save": {"a": {"b": 1}}, "events": []})"},
        {"a text of the wrong type", "{" + head + R"("events": [{"frame": 1, "text": 5}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A new string for each case, so a reason left by an earlier one cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(replayFromJson(c.text, &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // The same start with one valid event is accepted, which shows that the refusals above come
    // from what each case adds. The text gives no "frames", so the length is taken from the event
    // at frame 1.
    auto ok = replayFromJson("{" + head + R"("events": [{"frame": 1, "host": "back"}]})", &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->frames, 1u); // at least the last event's frame
}

} // namespace
} // namespace kvr::test
