// Chat lines: the chat dialog with the native text field, lines coming back
// as bubbles over the speaker's card and into the chat log.
#include <filesystem>

#include "chat_fixture.h"
#include "screens/sys_effect.h"

namespace kvr::test {
namespace {

// Adds the chat dialog and the bubbles to the town fixture. A test opens the dialog, taps the
// native field, types through the fake keyboard and sends with "talkyes"; the line then travels to
// the chat server and comes back as a bubble and a log line. Typed text reaches the save only when
// a frame runs, so a frame is needed between typing and checking.
class ChatLines : public ChatFixture {
protected:
    TEXTTalk& field() { return g->host().texttalk(); }
    bool locked() { return info().gp->GPdeal.moveboolean; }
    // Opens the chat dialog and waits for the native field to show.
    void openDialog() {
        // The lock is taken within this call, but the native field is shown by the host in a later
        // frame, hence the wait.
        talk().talk(sparr(), img(), info());
        EXPECT_TRUE(locked());
        ASSERT_TRUE(until([&] { return field().shown(); }, 60));
    }
    void tapField() {
        const plat::Rect b = field().textField()->boundsOnScreen();
        g->touchAt(b.x + 20, b.y + 20);
    }
    // The bubbles on "Thingstage": a pop-up holding a plate and lines of text.
    std::vector<plat::DisplayObject*> bubbles() {
        std::vector<plat::DisplayObject*> out;
        if (auto* l = sparr()["Thingstage"])
            for (const auto& c : l->children()) {
                auto* pop = dynamic_cast<plat::Container*>(c.get());
                // The layer holds other things too, so bubbles are told apart by their build: one
                // child, itself a container with a quad first and at least one more child after
                // it. A change to how bubbles are put together has to be followed here and in
                // bubbleLines().
                if (!pop || pop->numChildren() != 1) continue;
                auto* inner = dynamic_cast<plat::Container*>(pop->childAt(0).get());
                if (inner && inner->numChildren() >= 2 && dynamic_cast<plat::Quad*>(inner->childAt(0).get()))
                    out.push_back(c.get());
            }
        // The pointers are borrowed from the layer and a bubble is removed after it fades, so ask
        // again after running frames instead of keeping them.
        return out;
    }
    // The lines of text pictures in a bubble.
    std::size_t bubbleLines(plat::DisplayObject* bubble) {
        auto* pop = dynamic_cast<plat::Container*>(bubble);
        auto* inner = pop ? dynamic_cast<plat::Container*>(pop->childAt(0).get()) : nullptr;
        // The first child is the plate and the rest are lines, so three children mean two lines.
        return inner ? inner->numChildren() - 1 : 0;
    }
};

TEST_F(ChatLines, TheTypedLineGoesOutAndComesBackAsABubbleAndALogLine) {
    join();
    openDialog();
    EXPECT_EQ(field().fieldText(), "click here to input");
    // The placeholder is only shown and never counts as typed text.
    EXPECT_EQ(g->save().get("text"), plat::Value(""));
    tapField();
    EXPECT_TRUE(field().focused());
    // The tap swaps the placeholder for a single space. That is why the stored text and the line
    // sent both start with one.
    EXPECT_EQ(field().fieldText(), " ");
    EXPECT_EQ(g->keyboard().starts(), 1);
    g->keyboard().type("hi, there#");
    frame();
    EXPECT_EQ(g->save().get("text"), plat::Value(" hi, there#"));
    ASSERT_TRUE(g->tap("talkyes"));
    frame(2);
    EXPECT_EQ(g->save().get("input"), plat::Value(0)); // the host took the hide request
    EXPECT_FALSE(field().shown());
    ASSERT_TRUE(until([&] { return !locked(); }, 60));
    EXPECT_FALSE(sparr()["talkstage"]->visible);

    ASSERT_TRUE(until([&] { return !chat.messagesTagged("t").empty(); }, 100));
    // Commas and # separate fields and records in the messages, so each becomes a space: " hi,
    // there#" goes out as " hi  there ". The name is the U and the last four digits of the id,
    // U1234567 giving U4567. The closing 0 is the town.
    EXPECT_EQ(chat.messagesTagged("t")[0], "t,4321#7,U4567: hi  there ,0");
    ASSERT_TRUE(until([&] { return !bubbles().empty(); }, 100));
    EXPECT_EQ(g->save().get("talktot").text(), "U4567: hi  there \n");
    frame(2);
    EXPECT_EQ(field().logText(), "U4567: hi  there \n");
    // 17 characters over the own tile: two lines at width 10.
    ASSERT_EQ(bubbles().size(), 1u);
    EXPECT_EQ(bubbleLines(bubbles()[0]), 2u);
    const plat::Rect b = bubbles()[0]->boundsOnScreen();
    const plat::Point tile = tileAt(ownCell());
    EXPECT_NEAR(b.x + b.width / 2, tile.x + 29 * info().t, 1.5);
    EXPECT_NEAR(b.y, tile.y, 1.5);
}

TEST_F(ChatLines, SendingWithoutTypingSendsTheNameAlone) {
    join();
    openDialog();
    ASSERT_TRUE(g->tap("talkyes"));
    ASSERT_TRUE(until([&] { return !chat.messagesTagged("t").empty(); }, 100));
    // An untouched field still sends a message, with the name and the colon and no placeholder
    // text.
    EXPECT_EQ(chat.messagesTagged("t")[0], "t,4321#7,U4567:,0");
    // A tap and no typing: still nothing typed.
    ASSERT_TRUE(until([&] { return !locked(); }, 60));
    openDialog();
    tapField();
    frame();
    ASSERT_TRUE(g->tap("talkcancel"));
    EXPECT_EQ(g->save().get("text"), plat::Value(""));
    ASSERT_TRUE(until([&] { return !locked(); }, 60));
    // Still the one from before, so cancelling sent nothing.
    EXPECT_EQ(chat.messagesTagged("t").size(), 1u);
}

TEST_F(ChatLines, TheFieldTakesThirtyCharactersAndShowsTheComposition) {
    openDialog();
    // The field has no focus yet, so these keys are dropped.
    g->keyboard().type("ignored before the tap");
    frame();
    EXPECT_EQ(g->save().get("text"), plat::Value(""));
    tapField();
    g->keyboard().compose("ni");
    frame();
    EXPECT_EQ(field().composition(), "ni");
    EXPECT_EQ(field().inputLines()[0], " ni");
    EXPECT_EQ(g->save().get("text"), plat::Value("")); // composing is not typing
    g->keyboard().type("你好");
    frame();
    EXPECT_EQ(field().composition(), "");
    EXPECT_EQ(g->save().get("text"), plat::Value(" 你好"));
    g->keyboard().backspace();
    frame();
    // One backspace takes away a whole character, although 你 is three bytes in UTF-8.
    EXPECT_EQ(g->save().get("text"), plat::Value(" 你"));
    g->keyboard().type(std::string(40, 'a'));
    frame();
    // The limit counts characters and not bytes, and includes the leading space: 1 + 1 + 28 = 30,
    // so the last 12 of the 40 letters are dropped.
    EXPECT_EQ(g->save().get("text"), plat::Value(" 你" + std::string(28, 'a')));
    EXPECT_GE(field().inputLines().size(), 2u); // wrapped in the field
    // The next show starts again from the placeholder.
    ASSERT_TRUE(g->tap("talkcancel"));
    ASSERT_TRUE(until([&] { return !locked(); }, 60));
    // Chooses the Chinese placeholder. It is set before the dialog opens because the field takes
    // its text when it is shown.
    g->save().set("chn", "chn");
    openDialog();
    EXPECT_EQ(field().fieldText(), "点击这里输入");
    EXPECT_FALSE(g->keyboard().active());
}

TEST_F(ChatLines, LinesFromTheTownAndFromADungeonStandApart) {
    join();
    // Six characters of name and colon and 20 letters make 26, which the bubble splits as 11 + 10
    // + 5.
    const std::string line26 = "U9999:abcdefghijklmnopqrst";
    chat.queueAction("12,t," + line26 + ",4,1,0");
    ASSERT_TRUE(polled());
    ASSERT_EQ(bubbles().size(), 1u);
    // Over the speaker's tile (4, 1) in three lines of 11, 10 and 5.
    EXPECT_EQ(bubbleLines(bubbles()[0]), 3u);
    const plat::Rect b = bubbles()[0]->boundsOnScreen();
    // Cells count along rows of six, so column 4 in row 1 is cell 1 x 6 + 4 = 10.
    EXPECT_NEAR(b.x + b.width / 2, tileAt(10).x + 29 * info().t, 1.5);
    EXPECT_NEAR(b.y, tileAt(10).y, 1.5);
    // It stands 60 + 6 x 28 = 228 frames, then fades over 40.
    frame(220);
    ASSERT_EQ(bubbles().size(), 1u);
    EXPECT_DOUBLE_EQ(bubbles()[0]->alpha(), 1.0);
    // 220 + 60 = 280 frames, past the end of the fade at 228 + 40 = 268. The first check at 220 is
    // before the fade starts, so the bubble is still fully opaque.
    frame(60);
    EXPECT_TRUE(bubbles().empty());

    // From a speaker in a dungeon: one line below the top bar.
    chat.queueAction("12,t," + line26 + ",4,1,3");
    ASSERT_TRUE(polled());
    ASSERT_EQ(bubbles().size(), 1u);
    EXPECT_EQ(bubbleLines(bubbles()[0]), 1u);
    const plat::Rect d = bubbles()[0]->boundsOnScreen();
    // The left edge of the fourth of six columns is the middle of the map, so this bubble is
    // centred there and not over the speaker's cell.
    EXPECT_NEAR(d.x + d.width / 2, tileAt(3).x, 1.5);
    const plat::Rect bar = g->bounds("landuibg2");
    EXPECT_NEAR(d.y, bar.y + bar.height, 1.5);
    // Both lines are logged alike; only the place and shape of the bubble depend on where the
    // speaker is.
    EXPECT_EQ(g->save().get("talktot").text(), line26 + "\n" + line26 + "\n");

    // While the start menu shows, a line is neither logged nor shown.
    frame(300);
    sparr()["menustage"]->visible = true;
    chat.queueAction("12,t,U9999:late,1,1,0");
    ASSERT_TRUE(polled());
    EXPECT_TRUE(bubbles().empty());
    EXPECT_EQ(g->save().get("talktot").text(), line26 + "\n" + line26 + "\n");
}

TEST_F(ChatLines, ACharacterSplitBetweenTwoFramedChunksComesOutWhole) {
    join();
    const std::string zhong = "\xE4\xB8\xAD", wen = "\xE6\x96\x87"; // 中文
    // Cut inside the first character, and again inside the second.
    const std::string reply = "a,0#101#12,t,U9999:" + zhong + wen + ",1,1,0@";
    // One byte into the first character, so the first chunk ends with E4 and its other two bytes
    // are still to come.
    const std::size_t cut = reply.find(zhong) + 1;
    std::string sent;
    const std::size_t polls = chat.messagesTagged("a").size();
    chat.setOverride([&](const std::string& req) -> std::optional<std::string> {
        // A filled sent marks the split reply as used, so only the first poll gets it. The lambda
        // holds sent and reply by reference, and the override is taken off again before they go
        // out of scope.
        if (!sent.empty() || req.rfind("a,", 0) != 0) return std::nullopt;
        sent = "%" + reply.substr(0, cut) + "%";
        return sent;
    });
    ASSERT_TRUE(until([&] { return chat.messagesTagged("a").size() > polls; }, 100));
    chat.setOverride(nullptr);
    const std::size_t receipts = chat.messagesTagged("r").size();
    ASSERT_TRUE(until([&] { return chat.messagesTagged("r").size() > receipts; }, 20)); // the first piece is in
    // Four bytes: B8 AD finish the first character and E6 96 begin the second. The last chunk
    // opens with the remaining 87. Decoding any chunk on its own would spoil both characters.
    ASSERT_TRUE(chat.sendRaw("%" + reply.substr(cut, 4) + "%"));
    // The next chunk waits for this receipt; otherwise two chunks could arrive in one read and the
    // split would not be tested.
    ASSERT_TRUE(until([&] { return chat.messagesTagged("r").size() > receipts + 1; }, 20));
    ASSERT_TRUE(chat.sendRaw("%" + reply.substr(cut + 4) + "%"));
    ASSERT_TRUE(until([&] { return !bubbles().empty(); }, 20));
    frame(2);
    EXPECT_EQ(g->save().get("talktot").text(), "U9999:" + zhong + wen + "\n");
    EXPECT_EQ(field().logText(), "U9999:" + zhong + wen + "\n");
}

TEST_F(ChatLines, TheLogKeepsItsLastLinesAndScrolls) {
    join();
    for (int i = 0; i < 120; ++i) chat.queueAction("12,t,U9999:line" + std::to_string(i) + ",1,1,3");
    ASSERT_TRUE(polled());
    frame(2);
    const std::string log = g->save().get("talktot").text();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(GPTalk::kLogLines));
    // Of line0 to line119 the oldest 20 are dropped, so the log begins with line20 and holds 100
    // lines. Finding the text at position 0 shows that it is cut at a line's start and not in the
    // middle.
    EXPECT_EQ(log.rfind("U9999:line20\n", 0), 0u);
    EXPECT_EQ(field().logLines().size(), GPTalk::kLogLines);
    EXPECT_EQ(field().scrollLine(), 2u); // two lines on per change
    field().scrollBy(1000);
    // Scrolling far too much stops where the last line is at the bottom of the field, not at the
    // last line's own number.
    EXPECT_EQ(field().scrollLine(), GPTalk::kLogLines - field().visibleLines());
}

TEST_F(ChatLines, OnALetterboxedScreenBothFieldsMoveDown) {
    // The fixture's game is ended before another is built with a different screen. The rest of the
    // test uses g, so field() and the save belong to the new game.
    g.reset();
    GameOptions o;
    o.width = 360;
    o.height = 760; // 0.47: cut to 640 and centred
    g = std::make_unique<GameHarness>(o);
    ASSERT_TRUE(g->startUp());
    const double rh = g->save().get("rh").number();
    ASSERT_GT(rh, 0);
    // Asks the host for the fields directly through the key, without a town or a dialog. The value
    // 0 is the hide request.
    g->save().set("input", 1);
    frame(2);
    ASSERT_TRUE(field().shown());
    const double t = g->save().get("t").number();
    const double fheight = g->save().get("fheight").number();
    EXPECT_DOUBLE_EQ(field().textField()->y, g->save().get("texttalk").number() + 2 * t + rh);
    EXPECT_DOUBLE_EQ(field().logField()->y, (fheight + 138 * t) / 2 - 106 * t + rh);
    // The shift rh is vertical only, so x has none: (360 - 296) / 2 + 4 = 36 units, times the
    // scale t.
    EXPECT_DOUBLE_EQ(field().logField()->x, (360 * t - 296 * t) / 2 + 4 * t);
}

TEST_F(ChatLines, ScreenshotOfTheTownWithTwoPlayersAndABubble) {
    join();
    // The players have to be set before rejoining, because their cards come from the list received
    // on joining.
    chat.setPlayers({listRow(10, 1, 2), listRow(11, 4, 3)});
    rejoin();
    join();
    chat.queueAction("10,t,U0010:hello town!,1,2,0");
    ASSERT_TRUE(polled());
    frame(30);
    ASSERT_EQ(bubbles().size(), 1u);
    EXPECT_TRUE(g->shown("Talkplayer10"));
    EXPECT_TRUE(g->shown("Talkplayer11"));
    const plat::Rect b = bubbles()[0]->boundsOnScreen();
    // Player 10 stands at column 1, row 2, which is cell 2 x 6 + 1 = 13.
    EXPECT_NEAR(b.x + b.width / 2, tileAt(13).x + 29 * info().t, 1.5);
    const std::string shot = (std::filesystem::temp_directory_path() / "kvr-online-town.png").string();
    ASSERT_TRUE(g->screenshot(shot));
    // Checks only that a picture of some size was written; what it shows is covered by the checks
    // above.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    std::filesystem::remove(shot);
}

} // namespace
} // namespace kvr::test
