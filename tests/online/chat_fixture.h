#pragma once
// The whole game headless in the town, with the maker's server and the chat
// server faked on 127.0.0.1. Frames are paced so that every message the game
// wrote has been answered before the next frame runs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/gp_talk.h"
#include "platform/random.h"
#include "play/gp.h"
#include "screens/sys_build.h"
#include "state/floor_gen.h"
#include "state/hero_stats.h"
#include "state/new_game.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/fake_chat_server.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/game_harness.h"
#include "tests/support/play_session.h"

namespace kvr::test {

// A player-list row (13 fields) or the 12 shown fields of a player at a cell.
inline std::string shownFields(int col, int row, int hp = 120) {
    return std::to_string(col) + "," + std::to_string(row) + ",minor003,wepon101,body004,face007,bg0,block13," +
           std::to_string(hp) + ",20,15,6";
}
inline std::string listRow(int number, int col, int row) {
    return shownFields(col, row) + "," + std::to_string(number);
}

class ChatFixture : public ::testing::Test {
protected:
    FakeHttpServer http;
    FakeChatServer chat;
    std::unique_ptr<GameHarness> g;
    std::uint64_t lost_ = 0;

    void SetUp() override {
        http.route("/kvr/ver/sever.txt", {200, "127.0.0.1\n"});
        GameOptions o;
        o.servers.makerServer = http.base();
        o.seed = 5;
        g = std::make_unique<GameHarness>(o);
        ASSERT_TRUE(g->startUp());
        g->save().set("id", "U1234567");
        talk().duankou = chat.port();
        enterTown();
    }
    void TearDown() override {
        g.reset();
        chat.stop();
        http.stop();
    }

    GPTalk& talk() { return *g->info()->gpTalk; }
    SpArr& sparr() { return *g->sparr(); }
    Img& img() { return *g->img(); }
    Sysinfo& info() { return *g->info(); }

    // A saved game continued into the town through the real level entry,
    // which joins the chat (the connection follows in later frames).
    void enterTown() {
        ASSERT_TRUE(continueSaved(*g, at(newGameRecord(5), 0, 1)));
        ASSERT_EQ(SysFigure::ArrToNum(info().sysBuildData->allinfo.globalinfo.curstage), 0);
        ASSERT_TRUE(g->shown("Talkplayerstage"));
    }
    // The own party's cell.
    int ownCell() { return info().sysBuildData->mapinfo.partycell.index(); }
    // Drops the link quietly and joins again (after a test changed the script).
    void rejoin() {
        talk().errorlink(true);
        talk().link(sparr(), img(), info());
    }

    // Waits (real time, bounded) until the chat server has handled all the
    // game wrote, so the replies are in before the next frame. Messages that
    // went to a dropped connection are never handled: once a wait runs out,
    // they are counted as lost.
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (chat.handled() + lost_ < talk().sent()) {
            if (std::chrono::steady_clock::now() >= end) {
                lost_ = talk().sent() - chat.handled();
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            g->step();
            settle();
        }
    }
    // Frames (each given a little real time for the sockets) until done.
    bool until(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    // Waits for the player list of the link level entry started.
    void join() {
        ASSERT_TRUE(until([&] { return talk().getinfocom; }));
    }
    bool card(int number) { return sparr().has("Talkplayer" + std::to_string(number)); }
    plat::Point cardAt(int number) {
        auto c = sparr().get("Talkplayer" + std::to_string(number));
        return c ? plat::Point{c->x, c->y} : plat::Point{-1, -1};
    }
    plat::Point tileAt(int cell) {
        auto* t = img()["landbg" + std::to_string(cell)];
        return t ? plat::Point{t->x, t->y} : plat::Point{-2, -2};
    }
    // Answers the next poll with `message` cut into framed chunks of at most
    // `size` bytes, each written once the client has read the one before (its
    // "r" receipt is in), so every chunk arrives as a read of its own. The
    // client reads the last one in the next frame.
    bool replyInChunks(const std::string& message, std::size_t size) {
        std::vector<std::string> chunks;
        for (std::size_t at = 0; at < message.size(); at += size)
            chunks.push_back("%" + message.substr(at, size) + "%");
        auto used = std::make_shared<bool>(false);
        const std::string first = chunks.front();
        chat.setOverride([used, first](const std::string& req) -> std::optional<std::string> {
            if (*used || req.rfind("a,", 0) != 0) return std::nullopt;
            *used = true;
            return first;
        });
        const std::size_t polls = chat.messagesTagged("a").size();
        const std::size_t receipts = chat.messagesTagged("r").size();
        const bool asked = until([&] { return chat.messagesTagged("a").size() > polls; }, 100);
        chat.setOverride(nullptr);
        if (!asked) return false;
        for (std::size_t i = 1; i < chunks.size(); ++i) {
            if (!until([&] { return chat.messagesTagged("r").size() >= receipts + i; }, 50)) return false;
            if (!chat.sendRaw(chunks[i])) return false;
        }
        return true;
    }
    // Frames until the next poll has been answered.
    bool polled() {
        const std::size_t polls = chat.messagesTagged("a").size();
        return until([&] { return chat.messagesTagged("a").size() > polls && talk().cansend; }, 200);
    }
};

} // namespace kvr::test
