// The chat link against the fake chat server: login, the list, polls, the
// queue, drops, reconnects, the watchdog and malformed replies.
#include "chat_fixture.h"

namespace kvr::test {
namespace {

using Strings = std::vector<std::string>;

TEST_F(ChatFixture, LogsInFetchesTheListAndPolls) {
    join(); // level entry joined; now again with players listed
    chat.setPlayers({listRow(7, 1, 1), listRow(8, 4, 4), listRow(9, 5, 0), shownFields(3, 3), listRow(10, 2, 2) + ",x",
                     "1,1,a,b,c,d,e,f,1,2,11"});
    const std::size_t first = chat.messages().size();
    rejoin();
    join();
    EXPECT_EQ(talk().web, "127.0.0.1");
    EXPECT_EQ(http.count("/kvr/ver/sever.txt"), 1);
    EXPECT_EQ(talk().name, "U4567");
    EXPECT_EQ(talk().ownnum, 8);
    EXPECT_EQ(talk().pin, 4321);
    EXPECT_EQ(talk().AniNum, 100);
    const Strings sent = chat.messages();
    ASSERT_GE(sent.size(), first + 2);
    // The party's cell, the lead's six card pictures and four numbers.
    const HeroView& lead = *info().sysBuildData->playarr[info().sysBuildData->allinfo.globalinfo.partyorder[0]];
    const CellPos cell = info().sysBuildData->mapinfo.partycell;
    std::string row = std::to_string(cell.x) + "," + std::to_string(cell.y);
    for (const auto& p : lead.cardimages) row += "," + p;
    for (const auto* n :
         {&lead.herostats.curhp, &lead.herostats.curmp, &lead.herostats.attack, &lead.herostats.defence})
        row += "," + std::to_string(SysFigure::ArrToNum(*n));
    EXPECT_EQ(sent[first], "lg,0,U1234567#" + row);
    EXPECT_EQ(sent[first + 1], "g,0#U4567,4321,8");
    // Other players only; rows of 11, 12 and 14 fields get no card.
    EXPECT_TRUE(card(7));
    EXPECT_TRUE(card(9));
    EXPECT_FALSE(card(8));
    EXPECT_EQ(sparr()["Talkplayerstage"]->numChildren(), 2u);
    EXPECT_DOUBLE_EQ(cardAt(7).x, tileAt(7).x);
    EXPECT_DOUBLE_EQ(cardAt(9).y, tileAt(5).y);
    EXPECT_EQ(g->picture("Talkplayer7wepon"), "wepon101");

    // The first poll goes out on the 41st frame of the send loop, and again 41 after its reply.
    const std::size_t polls = chat.messagesTagged("a").size();
    ASSERT_TRUE(until([&] { return chat.messagesTagged("a").size() > polls; }, 60));
    EXPECT_EQ(chat.messagesTagged("a").back(), "a,4321#100,8");
    int gap = 0;
    ASSERT_TRUE(until(
        [&] {
            ++gap;
            return chat.messagesTagged("a").size() == polls + 2;
        },
        60));
    EXPECT_EQ(gap, 41);
}

TEST_F(ChatFixture, OtherPlayersArriveStepAndLeave) {
    join();
    chat.queueAction(std::string("12,lg,") + shownFields(0, 5));
    chat.queueAction("7,m,0,0"); // the own player's rows change nothing
    chat.queueAction("7,lo");
    ASSERT_TRUE(polled());
    ASSERT_TRUE(card(12));
    EXPECT_DOUBLE_EQ(cardAt(12).x, tileAt(30).x);
    EXPECT_DOUBLE_EQ(cardAt(12).y, tileAt(30).y);
    EXPECT_EQ(talk().talkplayer.at(12).back(), "12");
    EXPECT_EQ(talk().AniNum, 103);
    EXPECT_EQ(talk().linkstate, 2);

    chat.queueAction("12,m,3,4");
    chat.queueAction("13,m,1,1"); // no card: ignored
    ASSERT_TRUE(polled());
    frame(25); // 0.3 s
    EXPECT_DOUBLE_EQ(cardAt(12).x, tileAt(27).x);
    EXPECT_DOUBLE_EQ(cardAt(12).y, tileAt(27).y);
    EXPECT_FALSE(card(13));

    // A departure and an arrival of the same number: one card, at the arrival's tile.
    chat.queueAction("12,lo");
    chat.queueAction(std::string("12,lg,") + shownFields(5, 5));
    ASSERT_TRUE(polled());
    ASSERT_TRUE(card(12));
    EXPECT_DOUBLE_EQ(cardAt(12).x, tileAt(35).x);
    EXPECT_EQ(sparr()["Talkplayerstage"]->numChildren(), 1u);
    chat.queueAction("12,lo");
    ASSERT_TRUE(polled());
    EXPECT_FALSE(card(12));
    EXPECT_FALSE(img().has("Talkplayer12wepon"));
    EXPECT_EQ(talk().talkplayer.count(12), 0u);
    EXPECT_EQ(sparr()["Talkplayerstage"]->numChildren(), 0u);
}

TEST_F(ChatFixture, QueuedRequestsGoOutOneAtATimeBeforePolls) {
    join();
    ASSERT_TRUE(polled());
    talk().movearr.push_back({3, "m", {2, 4}});
    talk().movearr.push_back({4, "lo", {}});
    ASSERT_TRUE(until([&] { return chat.messagesTagged("lo").size() == 1; }, 100));
    EXPECT_EQ(chat.messagesTagged("m"), (Strings{"m,4321#7,2,4"}));
    EXPECT_EQ(chat.messagesTagged("lo"), (Strings{"lo,4321#7,,"}));
    // The poll follows the last queued request after 30 frames.
    int gap = 0;
    const std::size_t polls = chat.messagesTagged("a").size();
    ASSERT_TRUE(until(
        [&] {
            ++gap;
            return chat.messagesTagged("a").size() > polls;
        },
        60));
    EXPECT_EQ(gap, 30);
    // A repeated login is queued while linked and carries the in-town flag.
    if (auto* menu = sparr()["menustage"]) menu->visible = true;
    talk().login(sparr(), img(), info());
    ASSERT_TRUE(until([&] { return chat.messagesTagged("lg").size() == 2; }, 100));
    EXPECT_EQ(chat.messagesTagged("lg")[1].rfind("lg,1,U1234567#", 0), 0u);
    ASSERT_TRUE(until([&] { return talk().cansend; }, 20));
    EXPECT_EQ(talk().linkstate, 2);
}

TEST_F(ChatFixture, ADropReconnectsAndLogsInAgain) {
    join();
    chat.setPlayers({listRow(8, 1, 1)});
    chat.dropClient();
    ASSERT_TRUE(until([&] { return chat.connections() == 2 && talk().getinfocom; }, 600));
    EXPECT_EQ(chat.messagesTagged("lg").size(), 2u);
    EXPECT_EQ(chat.messagesTagged("g").size(), 2u);
    // The second login gets the next player number; the list is drawn afresh.
    EXPECT_EQ(talk().ownnum, 8);
    EXPECT_FALSE(card(8));
    EXPECT_EQ(http.count("/kvr/ver/sever.txt"), 1); // the address is kept
}

TEST_F(ChatFixture, ASilentServerHitsTheWatchdog) {
    join();
    chat.setSilent(true);
    ASSERT_TRUE(until([&] { return !talk().cansend; }, 60)); // a poll is out
    int frames = 0;
    ASSERT_TRUE(until(
        [&] {
            ++frames;
            return talk().linkstate != 2;
        },
        400));
    EXPECT_EQ(frames, GPTalk::kReplyFrames + 1);
    // A login that is never answered times out as well (it goes out, and is
    // first counted, in the frame the connection is reported).
    ASSERT_TRUE(until([&] { return chat.connections() == 2 && talk().linkstate == 2; }, 300));
    frames = 0;
    ASSERT_TRUE(until(
        [&] {
            ++frames;
            return talk().linkstate != 2;
        },
        GPTalk::kLoginFrames + 100));
    EXPECT_EQ(frames, GPTalk::kLoginFrames);
    EXPECT_GE(talk().reconnectIn(), 30); // the second drop in a row waits
}

TEST_F(ChatFixture, RefusedLoginsReconnectWithAGrowingDelay) {
    join();
    chat.setOverride([](const std::string& req) -> std::optional<std::string> {
        if (req.rfind("lg", 0) == 0) return std::string("%SysFail@%");
        return std::nullopt;
    });
    const int before = chat.connections();
    rejoin();
    frame(600);
    // 1, 30, 60, 120, 240 frames apart: six logins within 600 frames, not hundreds.
    EXPECT_GE(chat.connections() - before, 4);
    EXPECT_LE(chat.connections() - before, 7);
    EXPECT_FALSE(talk().getinfocom);
    chat.setOverride(nullptr);
    ASSERT_TRUE(until([&] { return talk().getinfocom; }, 2500));
}

TEST_F(ChatFixture, AConnectFailureIsRetriedPaced) {
    join();
    const int before = chat.connections();
    talk().duankou = 1; // nothing listens
    rejoin();
    frame(300);
    EXPECT_EQ(talk().linkstate == 0 || talk().linkstate == 3, true);
    EXPECT_GE(talk().failures(), 2);
    EXPECT_LE(talk().failures(), 6);
    EXPECT_EQ(chat.connections(), before);
}

TEST_F(ChatFixture, TheChatSwitchTurnsEverythingOff) {
    join();
    chat.setPlayers({listRow(20, 1, 1)});
    rejoin();
    join();
    ASSERT_TRUE(card(20));
    ASSERT_TRUE(until([&] { return !talk().cansend; }, 60)); // a reply outstanding
    g->save().set("talk", false);
    frame();
    EXPECT_EQ(talk().linkstate, 3);
    EXPECT_TRUE(talk().stop);
    EXPECT_FALSE(card(20));
    EXPECT_EQ(sparr()["Talkplayerstage"]->numChildren(), 0u);
    const int connections = chat.connections();
    frame(300);
    EXPECT_EQ(chat.connections(), connections);
    EXPECT_EQ(talk().reconnectIn(), 0);
    // While off, link connects nothing.
    talk().link(sparr(), img(), info());
    frame(30);
    EXPECT_EQ(chat.connections(), connections);
}

TEST_F(ChatFixture, TheSwitchOffDuringAReconnectWaitClearsTheTown) {
    chat.setPlayers({listRow(20, 1, 1)});
    rejoin();
    join();
    ASSERT_TRUE(card(20));
    // The link drops and the next login is refused: the second drop in a row
    // waits before it reconnects.
    chat.setOverride([](const std::string& req) -> std::optional<std::string> {
        if (req.rfind("lg", 0) == 0) return std::string("%SysFail@%");
        return std::nullopt;
    });
    chat.dropClient();
    ASSERT_TRUE(until([&] { return talk().linkstate == 3 && talk().reconnectIn() > 2; }, 300));
    ASSERT_TRUE(card(20)); // still shown while the link is rebuilt
    g->save().set("talk", false);
    frame();
    EXPECT_FALSE(card(20));
    EXPECT_FALSE(img().has("Talkplayer20wepon"));
    EXPECT_EQ(sparr()["Talkplayerstage"]->numChildren(), 0u);
    EXPECT_EQ(talk().reconnectIn(), 0);
    const int connections = chat.connections();
    frame(300);
    EXPECT_EQ(chat.connections(), connections);
    EXPECT_EQ(talk().linkstate, 3);
    EXPECT_FALSE(card(20));
}

// A slow server: the login and the list each answered 6 s late.
TEST_F(ChatFixture, ASlowLoginAndListStillJoin) {
    join();
    chat.setPlayers({});
    chat.setOverride([](const std::string& req) -> std::optional<std::string> {
        if (req.rfind("lg", 0) == 0 || req.rfind("g,", 0) == 0) return std::string();
        return std::nullopt;
    });
    const int connections = chat.connections();
    rejoin();
    ASSERT_TRUE(until([&] { return chat.messagesTagged("lg").size() == 2; }, 100));
    frame(360);
    ASSERT_TRUE(chat.sendRaw("%lg,0#31,555@%"));
    ASSERT_TRUE(until([&] { return chat.messagesTagged("g").size() == 2; }, 100));
    frame(360);
    EXPECT_FALSE(talk().getinfocom);
    ASSERT_TRUE(chat.sendRaw("%g,0#x,100#" + listRow(40, 2, 2) + "@%"));
    ASSERT_TRUE(until([&] { return talk().getinfocom; }, 20));
    chat.setOverride(nullptr);
    EXPECT_EQ(chat.connections(), connections + 1);
    EXPECT_EQ(talk().ownnum, 31);
    EXPECT_EQ(talk().pin, 555);
    EXPECT_TRUE(card(40));
    ASSERT_TRUE(polled());
    EXPECT_EQ(chat.messagesTagged("a").back(), "a,555#100,31");
}

// With the chat off (or no link) the town's steps are never sent: the queue
// keeps only its latest entries, and the login at the next connect carries
// the party's cell.
TEST_F(ChatFixture, StepsWithTheChatOffKeepTheQueueSmall) {
    join();
    g->save().set("talk", false);
    frame();
    ASSERT_EQ(talk().linkstate, 3);
    GPDeal& deal = info().gp->GPdeal;
    const int home = ownCell();
    // A free neighbour of the hero's cell: a step, not a keeper's dialog.
    int beside = -1;
    for (int c : {home - 6, home + 6, home % 6 > 0 ? home - 1 : -1, home % 6 < 5 ? home + 1 : -1}) {
        if (c < 0 || c > 35 || beside != -1) continue;
        bool taken = false;
        for (const MapEntity& e : info().sysBuildData->mapinfo.entities)
            if (!e.entityname.empty() && e.entitycell.index() == c) taken = true;
        if (!taken) beside = c;
    }
    ASSERT_NE(beside, -1);
    for (int i = 0; i < 60; ++i) {
        deal.moving(sparr(), img(), info(), i % 2 ? home : beside);
        ASSERT_TRUE(until([&] { return !deal.moveboolean; }, 60)) << i;
        EXPECT_LE(talk().movearr.size(), TalkQueue::kDownEntries);
    }
    ASSERT_EQ(ownCell(), home);
    ASSERT_FALSE(talk().movearr.empty());
    EXPECT_EQ(talk().movearr.back().values[0].integer(), home % 6);
    EXPECT_EQ(talk().movearr.back().values[1].integer(), home / 6);
    // The chat back on: the next connect empties the queue and logs in at the cell.
    g->save().set("talk", true);
    const std::size_t steps = chat.messagesTagged("m").size();
    const std::size_t logins = chat.messagesTagged("lg").size();
    talk().link(sparr(), img(), info());
    join();
    ASSERT_TRUE(polled());
    EXPECT_EQ(chat.messagesTagged("m").size(), steps);
    ASSERT_EQ(chat.messagesTagged("lg").size(), logins + 1);
    const std::string cell = std::to_string(home % 6) + "," + std::to_string(home / 6) + ",";
    EXPECT_EQ(chat.messagesTagged("lg").back().find("#" + cell), chat.messagesTagged("lg").back().find('#'));
}

TEST_F(ChatFixture, AFailureStatusRebuildsTheLink) {
    join();
    chat.setOverride([](const std::string& req) -> std::optional<std::string> {
        if (req.rfind("a,", 0) == 0) return std::string("%a,2@%");
        return std::nullopt;
    });
    ASSERT_TRUE(until([&] { return chat.connections() == 2; }, 200));
    EXPECT_EQ(chat.messagesTagged("a").size(), 1u);
}

TEST_F(ChatFixture, ADoubledPollReplyAppliesOnce) {
    join();
    const std::string once = "%a,0#101#12,lg," + shownFields(0, 0) + "#12,t,U9999:hi,0,0,0@%";
    chat.setOverride([once](const std::string& req) -> std::optional<std::string> {
        if (req.rfind("a,", 0) == 0) return once + once;
        return std::nullopt;
    });
    ASSERT_TRUE(until([&] { return card(12); }, 100));
    chat.setOverride(nullptr);
    frame(5);
    EXPECT_EQ(g->save().get("talktot").text(), "U9999:hi\n");
    EXPECT_EQ(talk().linkstate, 2);
}

// Poll replies (and unasked replies) that must change nothing but what they
// say; the game keeps running, and a reply that frees nothing ends in a reconnect.
TEST_F(ChatFixture, MalformedRepliesChangeNothingElse) {
    join();
    chat.setPlayers({listRow(50, 1, 1)});
    rejoin();
    join();
    struct Case {
        std::string name;
        std::string bytes;
        bool unasked = false; // sent at once, not as a poll's reply
        bool resets = false;  // the link is rebuilt at once
    };
    const std::string flood(10 * 1024 * 1024, 'x');
    const Case cases[] = {
        {"bad numbers", "%a,0#101#zz,m,1,1#50,m,x,1#50,m,9,1#50,m,-1,0#50,m,1.5,2@%"},
        {"bad status", "%a,zz#101@%"},
        {"no status", "%a@%"},
        {"no second row", "%a,0@%"},
        {"huge player numbers",
         "%a,0#101#99999999999999999999999,lg," + shownFields(1, 1) + "#4294967297,lg," + shownFields(1, 1) + "@%"},
        {"arrivals of 11 and 13 fields", "%a,0#101#20,lg,1,1,a,b,c,d,e,f,1,2,3#21,lg," + shownFields(1, 1) + ",9@%"},
        {"missing %", "a,0#101#22,lg," + shownFields(2, 2) + "@"},
        {"half a frame", "%a,0#101#23,lg,"},
        {"split UTF-8", "%a,0#101#8,t,\xE4\xB8"},
        {"replies to nothing",
         "%lg,0#99,99@%%g,0#x,5#" + listRow(30, 1, 1) + "@%%m,0@%%a,0#5#30,lg," + shownFields(1, 1) + "@%", true},
        {"missing pictures", "%a,0#101#24,lg,1,2,nosuch,../../x,body004,face007,bg0,block13,a,b,c,d@%"},
        {"10 MB without a frame", flood, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(until([&] { return talk().getinfocom && talk().cansend && talk().linkstate == 2; }, 800));
        const int connections = chat.connections();
        const auto own = talk().ownnum;
        if (c.unasked) {
            // No poll outstanding: what arrives next frame is read before a poll can go.
            ASSERT_EQ(talk().outstanding(), 0);
            ASSERT_TRUE(chat.sendRaw(c.bytes));
        } else {
            auto used = std::make_shared<bool>(false);
            const std::string bytes = c.bytes;
            chat.setOverride([used, bytes](const std::string& req) -> std::optional<std::string> {
                if (*used || req.rfind("a,", 0) != 0) return std::nullopt;
                *used = true;
                return bytes;
            });
            const std::size_t polls = chat.messagesTagged("a").size();
            ASSERT_TRUE(until([&] { return chat.messagesTagged("a").size() > polls; }, 100));
        }
        frame(3);
        chat.setOverride(nullptr);
        if (c.resets) {
            ASSERT_TRUE(until([&] { return chat.connections() > connections && talk().getinfocom; }, 600));
            EXPECT_TRUE(card(50));
            continue;
        }
        EXPECT_EQ(chat.connections(), connections);
        EXPECT_EQ(talk().ownnum, own);
        EXPECT_DOUBLE_EQ(cardAt(50).x, tileAt(7).x);
        for (int n : {20, 21, 22, 23, 30, 99}) EXPECT_FALSE(card(n)) << n;
        EXPECT_EQ(talk().talkplayer.size(), c.name == "missing pictures" ? 2u : 1u);
        EXPECT_EQ(g->save().get("talktot").text(), "");
        if (c.name == "missing pictures") {
            // Shown with the default pictures and zeros.
            EXPECT_TRUE(card(24));
            EXPECT_EQ(g->picture("Talkplayer24minor"), "minor000");
            EXPECT_EQ(g->picture("Talkplayer24wepon"), "wepon000");
            EXPECT_EQ(g->picture("Talkplayer24body"), "body004");
        }
    }
    // Linked and polling again.
    ASSERT_TRUE(until([&] { return talk().getinfocom; }, 800));
    ASSERT_TRUE(polled());
}

} // namespace
} // namespace kvr::test
