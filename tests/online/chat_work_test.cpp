// A frame's share of the chat's work: long replies and floods of messages
// are handled a bounded part per frame, in order, and the chat log is
// written once, not once a line.
#include "chat_fixture.h"

namespace kvr::test {
namespace {

class ChatWork : public ChatFixture {
protected:
    // Save writes that carried a changed chat log.
    int logWrites = 0;
    void countLogWrites() {
        g->save().onFlush = [this](const std::string& text, bool done) {
            if (done && text.find("\"talktotchange\": true") != std::string::npos) ++logWrites;
        };
    }
    std::size_t left() { return talk().inbox() + talk().rowsLeft(); }
    // Frames from the one that read a reply until all of it is handled;
    // checks that no frame did more than its share.
    int framesToHandle() {
        int frames = 1;
        std::size_t before = left();
        EXPECT_GT(before, 0u);
        while (left() > 0 && frames < 2000) {
            frame();
            ++frames;
            EXPECT_LE(static_cast<long>(before) - static_cast<long>(left()), static_cast<long>(GPTalk::kFrameWork));
            before = left();
        }
        return frames;
    }
};

TEST_F(ChatWork, TwelveThousandChatLinesInOneReplyWriteTheLogOnce) {
    join();
    countLogWrites();
    constexpr int kLines = 12000;
    std::string reply = "a,0#101";
    for (int i = 0; i < kLines; ++i) reply += "#12,t,L" + std::to_string(i) + ",1,1,3";
    reply += "@";
    ASSERT_LT(reply.size(), kvr::talk::kMaxPending);
    const std::size_t things = sparr()["Thingstage"]->numChildren();
    ASSERT_TRUE(replyInChunks(reply, 48 * 1024));
    ASSERT_TRUE(until([&] { return left() > 0; }, 20));
    // The read frame applied a share of the rows, no more.
    EXPECT_GE(talk().rowsLeft(), static_cast<std::size_t>(kLines) - GPTalk::kFrameWork);
    const int frames = framesToHandle();
    EXPECT_GE(frames, kLines / static_cast<int>(GPTalk::kFrameWork));
    ASSERT_LT(frames, GPTalk::kLogWaitFrames);
    frame(2);
    EXPECT_EQ(logWrites, 1);
    // The log holds the last lines, in order.
    std::string want;
    for (int i = kLines - static_cast<int>(GPTalk::kLogLines); i < kLines; ++i) want += "L" + std::to_string(i) + "\n";
    EXPECT_EQ(g->save().get("talktot").text(), want);
    // The first lines stand as bubbles, a bounded number of them.
    EXPECT_EQ(sparr()["Thingstage"]->numChildren(), things + GPTalk::kMaxBubbles);
    EXPECT_EQ(talk().linkstate, 2);
    ASSERT_TRUE(polled());
}

TEST_F(ChatWork, AFloodOfMessagesIsHandledInOrderOverFrames) {
    join();
    // 3000 messages that answer nothing, then the poll's own reply: an arrival.
    std::string flood;
    for (int i = 0; i < 3000; ++i) flood += "x,0@";
    const std::string bytes = "%" + flood + "a,0#101#12,lg," + shownFields(2, 2) + "@%";
    auto used = std::make_shared<bool>(false);
    chat.setOverride([used, bytes](const std::string& req) -> std::optional<std::string> {
        if (*used || req.rfind("a,", 0) != 0) return std::nullopt;
        *used = true;
        return bytes;
    });
    ASSERT_TRUE(until([&] { return left() > 0; }, 100));
    chat.setOverride(nullptr);
    EXPECT_FALSE(card(12)); // behind the flood
    const int frames = framesToHandle();
    EXPECT_GE(frames, 3000 / static_cast<int>(GPTalk::kFrameWork));
    EXPECT_TRUE(card(12));
    EXPECT_EQ(talk().AniNum, 101);
    EXPECT_EQ(talk().linkstate, 2);
    ASSERT_TRUE(polled());
}

TEST_F(ChatWork, ArrivalsBeyondTheCardsShownAreLeftOut) {
    join();
    std::string reply = "a,0#101";
    for (int i = 0; i < 300; ++i) reply += "#" + std::to_string(100 + i) + ",lg," + shownFields(i % 6, i / 6 % 6);
    reply += "@";
    ASSERT_TRUE(replyInChunks(reply, 48 * 1024));
    ASSERT_TRUE(until([&] { return left() > 0; }, 20));
    framesToHandle();
    const plat::Container& layer = *sparr()["Talkplayerstage"];
    EXPECT_EQ(layer.numChildren(), GPTalk::kMaxCards);
    EXPECT_TRUE(card(100 + static_cast<int>(GPTalk::kMaxCards) - 1));
    EXPECT_FALSE(card(100 + static_cast<int>(GPTalk::kMaxCards)));
    EXPECT_EQ(talk().talkplayer.size(), GPTalk::kMaxCards);
    // A departure makes room for the next arrival; a shown player still moves.
    chat.queueAction("100,lo");
    chat.queueAction("500,lg," + shownFields(3, 3));
    chat.queueAction("101,m,5,5");
    ASSERT_TRUE(polled());
    frame(25);
    EXPECT_FALSE(card(100));
    EXPECT_TRUE(card(500));
    EXPECT_DOUBLE_EQ(cardAt(101).x, tileAt(35).x);
    EXPECT_EQ(layer.numChildren(), GPTalk::kMaxCards);
}

TEST_F(ChatWork, ADropForgetsWhatWasCarried) {
    join();
    std::string reply = "a,0#101";
    for (int i = 0; i < 2000; ++i) reply += "#12,t,L" + std::to_string(i) + ",1,1,3";
    reply += "#13,lg," + shownFields(2, 2) + "@";
    ASSERT_TRUE(replyInChunks(reply, 48 * 1024));
    ASSERT_TRUE(until([&] { return left() > 0; }, 20));
    talk().errorlink(true);
    EXPECT_EQ(left(), 0u);
    frame(3);
    EXPECT_FALSE(card(13));
    // The lines applied before the drop are logged.
    const std::string log = g->save().get("talktot").text();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(GPTalk::kLogLines));
    EXPECT_EQ(log.rfind("L" + std::to_string(GPTalk::kFrameWork - GPTalk::kLogLines - 1) + "\n", 0), 0u);
}

} // namespace
} // namespace kvr::test
