// The wire form on its own: rows and fields, bounded numbers, framing,
// UTF-8 across reads, typed lines and bubble breaks.
#include <gtest/gtest.h>

#include "online/talk_wire.h"

namespace kvr::talk {
namespace {

TEST(TalkWire, RowsAndFieldsRoundTrip) {
    const Rows rows = StringToArray("lg,0,U1234#1,2,,x");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{"lg", "0", "U1234"}));
    EXPECT_EQ(rows[1], (Row{"1", "2", "", "x"}));
    EXPECT_EQ(ArrayToString(rows), "lg,0,U1234#1,2,,x");
    EXPECT_EQ(StringToArray(""), (Rows{{""}}));
}

TEST(TalkWire, WholeNumbersAreBoundedAndNeverThrow) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> want;
    };
    // clang-format off
    const Case cases[] = {
        {"0", 0},         {"42", 42},       {"-1", -1},      {"999999", 999999}, {"1000000", std::nullopt},
        {"", std::nullopt}, {"1.5", std::nullopt}, {"12a", std::nullopt}, {" 3", std::nullopt},
        {"+3", std::nullopt}, {"99999999999999999999999", std::nullopt}, {"-", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWhole(c.text, -1, kMaxPlayer), c.want);
    }
}

TEST(TalkWire, FramedChunksJoinAndCutAtTheTerminator) {
    Framer f;
    // Two replies in one chunk, in order.
    ChunkResult r = f.chunk("%m,0@lo,0@%");
    EXPECT_EQ(r.messages, (std::vector<std::string>{"m,0", "lo,0"}));
    EXPECT_EQ(r.receipt, "");
    // Half a message: "r", and the half waits for the next chunk.
    r = f.chunk("%a,1#1");
    EXPECT_EQ(r.receipt, "l"); // does not end with "%": dropped
    r = f.chunk("%a,1#1%");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.receipt, "r");
    r = f.chunk("%00@%");
    EXPECT_EQ(r.messages, (std::vector<std::string>{"a,1#100"}));
    // A lone "%" sends nothing; "%" inside a chunk is removed.
    r = f.chunk("%");
    EXPECT_EQ(r.receipt, "");
    EXPECT_TRUE(r.messages.empty());
    r = f.chunk("%t,%0@%");
    EXPECT_EQ(r.messages, (std::vector<std::string>{"t,0"}));
    // Unframed text is dropped and answered "l".
    r = f.chunk("m,0@");
    EXPECT_EQ(r.receipt, "l");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(f.savepush, "");
}

TEST(TalkWire, MessagesAreDecodedOnceTheFramingIsOff) {
    const std::string zhong = "\xE4\xB8\xAD"; // 中
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::string want;
    };
    // the literals are cut where a hex escape must end
    // clang-format off
    const Case cases[] = {
        {"split after its first byte", {"%t," + zhong.substr(0, 1) + "%", "%" + zhong.substr(1) + "@%"}, "t," + zhong},
        {"split in three", {"%" + zhong.substr(0, 1) + "%", "%" + zhong.substr(1, 1) + "%", "%" + zhong.substr(2) + "@%"},
         zhong},
        {"a % inside it", {"%t," + zhong.substr(0, 2) + "%" + zhong.substr(2) + "@%"}, "t," + zhong},
        {"never finished", {"%t," + zhong.substr(0, 2) + "@%"}, "t,\xEF\xBF\xBD"},
        {"stray bytes", {"%\xFF" "a\xC0@%"}, "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Framer f;
        std::vector<std::string> got;
        for (const std::string& chunk : c.chunks)
            for (const std::string& m : f.chunk(chunk).messages) got.push_back(m);
        EXPECT_EQ(got, (std::vector<std::string>{c.want}));
    }
}

TEST(TalkWire, TooMuchTextWithoutAMessageOverflows) {
    Framer framed;
    ChunkResult r;
    const std::string block = "%" + std::string(64 * 1024, 'x') + "%";
    for (int i = 0; i < 5 && !r.overflow; ++i) r = framed.chunk(block);
    EXPECT_TRUE(r.overflow);
    EXPECT_EQ(framed.savepush, "");
    Framer unframed;
    r = {};
    for (int i = 0; i < 5 && !r.overflow; ++i) r = unframed.chunk(std::string(64 * 1024, 'y'));
    EXPECT_TRUE(r.overflow);
}

TEST(TalkWire, BytesThatNeverFormACharacterBecomeReplacements) {
    const std::string zhong = "\xE4\xB8\xAD"; // 中
    EXPECT_EQ(validUtf8("%a" + zhong + "%"), "%a" + zhong + "%");
    EXPECT_EQ(validUtf8("a" + zhong.substr(0, 2)), "a\xEF\xBF\xBD"); // cut at the end
    // the literals are cut where a hex escape must end
    // clang-format off
    EXPECT_EQ(validUtf8("\xFF" "a\xC0\xAF"), "\xEF\xBF\xBD" "a\xEF\xBF\xBD\xEF\xBF\xBD");
    // clang-format on
    EXPECT_EQ(validUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // a surrogate
}

TEST(TalkWire, TypedLinesLoseTheReservedCharacters) {
    EXPECT_EQ(wireLine("a,b#c@d%e\rf"), "a b c d e f");
    EXPECT_EQ(drawable("a\x01\nb\x7F", 10), "a  b ");
    EXPECT_EQ(drawable("a\nb", 10, true), "a\nb");
    EXPECT_EQ(drawable("\xE4\xB8\xAD\xE6\x96\x87xyz", 3), "\xE4\xB8\xAD\xE6\x96\x87x");
}

TEST(TalkWire, BubblesBreakByCodePoint) {
    // 26 characters at width 10: lines of 11, 10 and 5.
    const std::string line = "U1234:abcdefghijklmnopqrst";
    const std::string broken = breakLine(line, 10);
    EXPECT_EQ(broken, "U1234:abcde\nfghijklmno\npqrst");
    EXPECT_EQ(pointCount(broken), 28u);
    EXPECT_EQ(breakLine(line, 30), line);
    // Chinese breaks between characters, never inside one.
    std::string zh;
    for (int i = 0; i < 12; ++i) zh += "\xE4\xB8\xAD";
    const std::string zb = breakLine(zh, 10);
    EXPECT_EQ(zb.find('\n'), 11u * 3);
    EXPECT_EQ(pointCount(zb), 13u);
}

} // namespace
} // namespace kvr::talk
