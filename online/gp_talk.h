#pragma once
// The online town: one TCP link to the chat server (login, the player list,
// polls, the queued steps, departures and chat lines) and what it shows in
// the town: other players' lead heroes as cards, chat lines as bubbles and in
// the chat log, and the chat dialog.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/talk_wire.h"
#include "platform/value.h"
#include "registry/registry.h"

namespace plat {
class TcpSocket;
}

// An entry of the chat queue: kind number, tag and up to two values.
struct TalkRequest {
    int kind = 0;
    std::string tag;
    std::vector<plat::Value> values;
};

// The chat queue. While the link is down nothing in it will be sent (a
// connect empties it, and the login then carries the party's cell), so only
// its latest entries are kept: the chat switched off for a whole game does
// not grow it by a step a step.
class TalkQueue {
public:
    void push_back(TalkRequest r);
    void pop_front() { q_.pop_front(); }
    const TalkRequest& front() const { return q_.front(); }
    const TalkRequest& back() const { return q_.back(); }
    bool empty() const { return q_.empty(); }
    std::size_t size() const { return q_.size(); }
    void clear() { q_.clear(); }
    // Up: everything queued is kept for the send loop. Down: the latest kDownEntries.
    void setLinked(bool linked);

    static constexpr std::size_t kDownEntries = 8;

private:
    std::deque<TalkRequest> q_;
    bool linked_ = false;
};

class GPTalk {
public:
    GPTalk();
    ~GPTalk();
    GPTalk(const GPTalk&) = delete;
    GPTalk& operator=(const GPTalk&) = delete;

    // ---- The link ----
    // Sets the chat name; fetches the server's address once, then connects.
    void link(SpArr& sparr, Img& img, Sysinfo& info);
    // Connects when idle and the chat is on.
    void onConnect(const std::string& address, int port);
    // Writes one request (kind 99: a receipt, no reply awaited); false when
    // it could not go out.
    bool SendData(int kind, const std::string& text);
    // Drops the link; unless quiet, a paced reconnect follows.
    void errorlink(bool quiet = false);

    // ---- The town ----
    // Announces the party: the first login at once, a later one queued.
    void login(SpArr& sparr, Img& img, Sysinfo& info);
    // Draws every other player of the list.
    void bulidtalkplayer();
    // Applies relayed actions in order while the link lives; returns the
    // index after the last row applied (at most `limit` rows are).
    std::size_t action(const kvr::talk::Rows& rows, std::size_t from = 0, std::size_t limit = SIZE_MAX);
    // Takes every other player's card off the grid.
    void out();
    // Opens the chat dialog.
    void talk(SpArr& sparr, Img& img, Sysinfo& info);

    // The chat server's address ("" until fetched) and port.
    std::string web;
    int duankou = 20807;
    // 3 idle, 0 connecting, 2 connected, 1 closing.
    int linkstate = 3;
    bool stop = true;
    bool cansend = false;
    bool getinfocom = false;
    bool error = false;
    int waittime = 0;
    // Reply status per request kind: -1 while waiting.
    std::map<int, int> registerArr;
    TalkQueue movearr;
    std::int64_t ownnum = -1;
    std::int64_t pin = 0;
    std::int64_t AniNum = 0;
    std::string name;
    // The player list: the 12 shown fields and the number, by player number.
    std::map<std::int64_t, kvr::talk::Row> talkplayer;

    // Fetches the chat server's address from the maker's server; calls back
    // only on success. The world connects it to its MakerServer.
    std::function<void(std::function<void(const std::string&)>)> fetchAddress;

    // Frames to wait before the next reconnect (0: none pending).
    int reconnectIn() const { return reconnectIn_; }
    // Drops since the last answered poll; sets the reconnect delay.
    int failures() const { return failures_; }
    // The kind whose reply holds the send slot (0: none).
    int outstanding() const { return outstanding_; }
    std::uint64_t generation() const { return gen_; }
    // Frames waited in all for the login and list replies.
    int loginwait() const { return loginWait_; }
    // Messages written so far (receipts included).
    std::uint64_t sent() const { return sent_; }

    // Messages received and not yet handled, and rows of a poll reply not
    // yet applied: the overflow of a frame's work, carried to the next.
    std::size_t inbox() const { return inbox_.size(); }
    std::size_t rowsLeft() const;

    // Frames without an answer to a queued request or a poll before the link
    // is dropped.
    static constexpr int kReplyFrames = 180;
    // Frames waited in all for the login and list replies before the link is
    // dropped: 20 s at 60 frames a second, as long as a web request may take.
    static constexpr int kLoginFrames = 1200;
    // Messages handled plus relayed rows applied in one frame; the rest wait,
    // in order, for the next frames.
    static constexpr std::size_t kFrameWork = 256;
    // Text received and not yet handled before the link is reset: the server
    // sends faster than the client reads.
    static constexpr std::size_t kMaxInbox = 4 * kvr::talk::kMaxPending;
    // Chat bubbles standing at once: a line beyond them is logged and shows
    // none. Other players' cards on the grid: an arrival beyond them is not
    // shown. Both far above what a town of players says and holds; a flood
    // from the server must not draw thousands.
    static constexpr std::size_t kMaxBubbles = 64;
    static constexpr std::size_t kMaxCards = 100;
    // Frames chat lines may wait for the log's save write while a long reply
    // is still being applied.
    static constexpr int kLogWaitFrames = 120;
    // Lines the chat log keeps.
    static constexpr std::size_t kLogLines = 100;
    // Characters the chat input takes.
    static constexpr std::size_t kInputChars = 30;

private:
    void bind(SpArr& sparr, Img& img, Sysinfo& info);
    void tick();
    void getaction();
    void close22();
    void linkwaits();
    void onConnectcom();
    void GetData(const std::string& bytes);
    void work();
    void dropInbox();
    void Condata(std::string message);
    void switchedOff();
    void writeLog();
    void scheduleReconnect();
    bool sendRequest(const TalkRequest& r);
    bool talkOn() const;
    bool inTown() const;

    // Town side.
    kvr::talk::Row loginRow() const;
    int townFlag() const;
    bool buildPlayer(std::int64_t number, const kvr::talk::Row& shown);
    void removePlayer(std::int64_t number);
    void applyRow(const kvr::talk::Row& row); // one relayed action
    void chatLine(const kvr::talk::Row& row);
    void talkOpened();
    void talkyes();
    void talkcancel();

    SpArr* sparr_ = nullptr;
    Img* img_ = nullptr;
    Sysinfo* info_ = nullptr;
    std::shared_ptr<plat::TcpSocket> socket_;
    std::vector<std::shared_ptr<plat::TcpSocket>> retired_; // let go next frame
    kvr::talk::Framer framer_;
    std::deque<std::string> inbox_; // messages cut and not yet handled
    std::size_t inboxBytes_ = 0;
    std::string acting_;       // the rows of the poll reply being applied
    std::size_t actingAt_ = 0; // where its next row begins
    std::size_t workLeft_ = kFrameWork;
    std::deque<std::string> logLines_;     // chat lines not yet in the saved log
    int logWait_ = 0;                      // frames the oldest of them has waited
    std::uint64_t frames_ = 0;             // frames ticked
    std::deque<std::uint64_t> bubbleEnds_; // the frame each standing bubble goes
    std::set<int> waits_;                  // kinds whose Linkwait runs
    std::uint64_t gen_ = 0;
    std::uint64_t tickId_ = 0;
    int counter_ = 0;
    int outstanding_ = 0;
    int loginWait_ = 0;
    int reconnectIn_ = 0;
    int failures_ = 0;
    std::uint64_t sent_ = 0;
    bool talkOpen_ = false;
    std::shared_ptr<bool> alive_;
};
