// The chat link: connection, framing, requests and replies, the send loop,
// the watchdog and the paced reconnects.
#include "online/gp_talk.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/services.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

using kvr::talk::parseWhole;
using kvr::talk::Row;
using kvr::talk::Rows;

namespace {

// Reconnect delay in frames after the n-th drop in a row: the first at once
// (next frame), then 30, 60, 120 ... up to half a minute.
int reconnectDelay(int failures) {
    // Drop 2 waits 30 frames, drop 5 waits 240, and drop 8 reaches 30 << 6 = 1920, cut to 1800.
    // Limiting the shift keeps a long row of failures from overflowing the int.
    if (failures <= 1) return 1;
    const int shift = std::min(failures - 2, 6);
    return std::min(30 << shift, 1800);
}

// A value as one wire field: whole numbers without a fraction, texts with
// the framing characters blanked.
std::string field(const plat::Value& v) {
    if (v.isNumber()) return std::to_string(v.integer());
    if (v.isBool()) return v.boolean() ? "1" : "0";
    return kvr::talk::wireLine(v.text());
}

// Closes the socket with its handlers taken off, so it reports nothing more.
void detach(plat::TcpSocket& socket) {
    socket.onConnect = nullptr;
    socket.onData = nullptr;
    socket.onClose = nullptr;
    socket.onIoError = nullptr;
    socket.onSecurityError = nullptr;
    socket.close();
}

} // namespace

void TalkQueue::push_back(TalkRequest r) {
    q_.push_back(std::move(r));
    // With the link down and eight entries queued, a ninth pushes out the oldest. With the link up
    // nothing is dropped here.
    if (!linked_)
        while (q_.size() > kDownEntries) q_.pop_front();
}

void TalkQueue::setLinked(bool linked) {
    linked_ = linked;
    if (!linked_)
        while (q_.size() > kDownEntries) q_.pop_front();
}

GPTalk::GPTalk() : alive_(std::make_shared<bool>(true)) {}

// The flag falls before the socket is closed: the frame callback, the socket handlers, the address
// reply and the dialog tweens all test it before they touch this object.
GPTalk::~GPTalk() {
    *alive_ = false;
    if (socket_) detach(*socket_);
}

void GPTalk::bind(SpArr& sparr, Img& img, Sysinfo& info) {
    sparr_ = &sparr;
    img_ = &img;
    info_ = &info;
    // The pointers above are renewed on each call, but the frame callback is added once. Without a
    // root tickId_ stays 0, so a later call can still add it.
    if (tickId_ || !info.root) return;
    std::weak_ptr<bool> alive = alive_;
    tickId_ = info.root->frames().add([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        tick();
    });
}

bool GPTalk::talkOn() const {
    // Without a save record or a stored "talk" switch the chat counts as on.
    if (!info_ || !info_->so || !info_->so->has("talk")) return true;
    return info_->so->get("talk").boolean(true);
}

// ---- link ----

void GPTalk::link(SpArr& sparr, Img& img, Sysinfo& info) {
    bind(sparr, img, info);
    std::string id = info.so ? info.so->get("id").text() : "";
    // An id saved as a number is turned into text here when text() gives nothing for it. The name
    // takes the last four characters: 1234567 gives "U4567", and a shorter id is used whole.
    if (id.empty() && info.so) id = info.so->get("id").isNumber() ? std::to_string(info.so->get("id").integer()) : "";
    name = "U" + (id.size() > 4 ? id.substr(id.size() - 4) : id);
    name = kvr::talk::wireLine(name);
    // The address is kept after the first reply, so a reconnect goes straight to the socket.
    if (!web.empty()) {
        onConnect(web, duankou);
        return;
    }
    if (!fetchAddress) return;
    std::weak_ptr<bool> alive = alive_;
    fetchAddress([this, alive](const std::string& address) {
        if (alive.expired() || !*alive.lock()) return;
        web = address;
        onConnect(web, duankou);
    });
}

void GPTalk::onConnect(const std::string& address, int port) {
    // Only an idle link may connect. A second address reply that comes while a connect is under
    // way finds linkstate 0 and changes nothing.
    if (linkstate != 3 || !talkOn() || !info_ || !info_->platform) return;
    reconnectIn_ = 0;
    linkstate = 0;
    loginWait_ = 0;
    if (socket_) retired_.push_back(std::move(socket_));
    socket_ = info_->platform->network().createSocket();
    // Each socket's handlers keep the number they were made with. errorlink and the next connect
    // both raise gen_, so a late event from an older socket can't disturb the present link.
    const std::uint64_t gen = ++gen_;
    std::weak_ptr<bool> alive = alive_;
    auto live = [this, alive, gen] { return !alive.expired() && *alive.lock() && gen == gen_; };
    socket_->onConnect = [this, live] {
        if (live()) onConnectcom();
    };
    socket_->onData = [this, live](const std::string& bytes) {
        if (live()) GetData(bytes);
    };
    auto dropped = [this, live] {
        if (live()) errorlink(false);
    };
    socket_->onClose = dropped;
    socket_->onIoError = [dropped](const std::string&) { dropped(); };
    socket_->onSecurityError = [dropped](const std::string&) { dropped(); };
    socket_->connect(address, port, 10);
}

// Clears what the last link left behind, then logs in. The flags must be set before login:
// SendData refuses while stop is true, and with getinfocom still true login would queue its row
// instead of sending it.
void GPTalk::onConnectcom() {
    linkstate = 2;
    framer_.reset();
    dropInbox();
    movearr.clear();
    movearr.setLinked(true);
    registerArr.clear();
    waits_.clear();
    waittime = 0;
    loginWait_ = 0;
    outstanding_ = 0;
    cansend = true;
    error = false;
    getinfocom = false;
    stop = false;
    if (sparr_ && img_ && info_) login(*sparr_, *img_, *info_);
}

bool GPTalk::SendData(int kind, const std::string& text) {
    if (stop || !socket_ || !socket_->connected()) return false;
    if (kind != 99) {
        // Marked as waiting before the bytes go out, because Condata ignores a login or list reply
        // whose kind isn't at -1. A receipt (99) is not marked, so linkwaits doesn't wait for it.
        registerArr[kind] = -1;
        waits_.insert(kind);
    }
    socket_->writeUtf(text + "@");
    socket_->flush();
    ++sent_;
    return true;
}

void GPTalk::errorlink(bool quiet) {
    // linkstate is 1 during the clean-up and becomes 3 after it, so onConnect refuses until the
    // old link's state has been cleared.
    linkstate = 1;
    if (socket_) {
        detach(*socket_);
        // Perhaps inside this socket's own handler: let go of it next frame.
        retired_.push_back(std::move(socket_));
    }
    // work() and action() compare this number before each further message or row, so a drop that
    // starts inside one of them also ends its loop.
    ++gen_;
    movearr.clear();
    movearr.setLinked(false);
    registerArr.clear();
    waits_.clear();
    framer_.reset();
    dropInbox();
    stop = true;
    cansend = false;
    getinfocom = false;
    outstanding_ = 0;
    waittime = 0;
    loginWait_ = 0;
    linkstate = 3;
    if (quiet) {
        // A quiet drop also cancels a pending reconnect and forgets the failures, so switching the
        // chat on again starts with the shortest delay.
        reconnectIn_ = 0;
        failures_ = 0;
    } else {
        scheduleReconnect();
    }
}

void GPTalk::scheduleReconnect() {
    // The count goes back to 0 on an answered poll or a quiet drop, not on a mere connect. A
    // server that accepts and then hangs up therefore still meets growing delays.
    ++failures_;
    reconnectIn_ = reconnectDelay(failures_);
}

// ---- every frame ----

void GPTalk::tick() {
    ++frames_;
    retired_.clear();
    if (!talkOn()) {
        switchedOff();
    } else {
        // The order counts: work() stores reply statuses, linkwaits() moves the login on with them
        // in the same frame, and close22() looks for lateness last, so a reply handled in this
        // frame isn't taken for a missing one.
        if (reconnectIn_ > 0 && --reconnectIn_ == 0 && sparr_ && img_ && info_) link(*sparr_, *img_, *info_);
        work();
        linkwaits();
        if (linkstate == 0 || linkstate == 2) close22();
        if (!stop && getinfocom) getaction();
    }
    writeLog();
    // Refilled at the end of the frame, so messages that arrive before the next tick draw on the
    // same share as that tick's work().
    workLeft_ = kFrameWork;
}

// The chat switched off: the link goes quietly whatever its state (a
// connect under way or a reconnect wait included), and the other players
// leave the town.
void GPTalk::switchedOff() {
    // errorlink(true) leaves linkstate 3, stop set and no reconnect pending, so this runs once and
    // not on every frame the chat is off.
    if (linkstate != 3 || !stop || reconnectIn_ > 0) errorlink(true);
    const plat::Container* layer = sparr_ ? (*sparr_)["Talkplayerstage"] : nullptr;
    // Once the list and the layer are empty, the frames that follow stop here.
    if (talkplayer.empty() && (!layer || layer->numChildren() == 0)) return;
    out();
    talkplayer.clear();
}

// Linkwait: the replies of the login and the list move the login on.
void GPTalk::linkwaits() {
    for (auto it = waits_.begin(); it != waits_.end();) {
        const int kind = *it;
        auto st = registerArr.find(kind);
        const int status = st == registerArr.end() ? 1 : st->second;
        if (status == -1) {
            ++it;
            continue;
        }
        it = waits_.erase(it);
        // The link isn't dropped here, since errorlink clears waits_ while this loop walks it.
        // close22 acts on the flag after the loop. A kind with no entry in registerArr counts as
        // status 1, a failure.
        if (status != 0) {
            error = true;
            continue;
        }
        if (kind == 0 && !getinfocom) {
            SendData(1, "g,0#" + name + "," + std::to_string(pin) + "," + std::to_string(ownnum));
            // SendData has just put kind 1 into waits_. Starting over makes sure the loop sees it,
            // even when the iterator had already reached the end.
            it = waits_.begin();
        } else if (kind == 1) {
            getinfocom = true;
            counter_ = 0;
        }
    }
}

void GPTalk::close22() {
    // While received messages wait for their frame, no reply counts as late.
    const bool late = linkstate == 2 && inbox_.empty();
    // waittime grows while the send slot is taken, and getaction resets it once the slot is free.
    // With kReplyFrames at 180 the link goes on the 181st late frame.
    if (late && !cansend && ++waittime > kReplyFrames) {
        errorlink(false);
        return;
    }
    // The login and the list share a longer limit, one a slow server meets.
    auto waiting = [this](int kind) {
        auto it = registerArr.find(kind);
        return it != registerArr.end() && it->second == -1;
    };
    // loginWait_ isn't reset between the login and the list, so both share the 1200 frames.
    if (late && (waiting(0) || waiting(1)) && ++loginWait_ > kLoginFrames) {
        errorlink(false);
        return;
    }
    if (error) errorlink(false);
}

void GPTalk::getaction() {
    // Counts on while a reply is awaited, so that time is part of the gap between polls.
    ++counter_;
    if (!cansend) return;
    waittime = 0;
    if (!movearr.empty()) {
        // Copied, because pop_front destroys the entry the reference points to.
        const TalkRequest head = movearr.front();
        movearr.pop_front();
        cansend = false;
        // One request is under way at a time, and a queued one goes before a poll. Starting from
        // 11, the counter passes 40 after 30 more frames, so the poll after a queued request comes
        // sooner than the 41 frames between idle polls.
        counter_ = 11;
        outstanding_ = head.kind;
        sendRequest(head);
    } else if (counter_ > 40) {
        counter_ = 0;
        cansend = false;
        outstanding_ = 2;
        SendData(2, "a," + std::to_string(pin) + "#" + std::to_string(AniNum) + "," + std::to_string(ownnum));
    }
}

bool GPTalk::sendRequest(const TalkRequest& r) {
    const std::string p = std::to_string(pin), me = std::to_string(ownnum);
    const plat::Value none;
    // A request with fewer than two values reads the empty value and not past the end of the
    // vector. A step to 2,5 with pin 7 and ownnum 12 becomes "m,7#12,2,5", to which SendData adds
    // "@".
    const plat::Value& a = r.values.size() > 0 ? r.values[0] : none;
    const plat::Value& b = r.values.size() > 1 ? r.values[1] : none;
    switch (r.kind) {
    case 3: return SendData(3, "m," + p + "#" + me + "," + field(a) + "," + field(b));
    case 4: return SendData(4, "lo," + p + "#" + me + ",,");
    case 5: return SendData(5, "t," + p + "#" + me + "," + field(a) + "," + field(b));
    // Here the first value is itself an array, the login row, and the second is the town flag, in
    // the order login() queued them.
    case 6: {
        std::string row;
        for (std::size_t i = 0; i < a.size(); ++i) row += (i ? "," : "") + field(a[i]);
        const std::string id = info_ && info_->so ? field(info_->so->get("id")) : "";
        return SendData(6, "lg," + field(b) + "," + id + "#" + row);
    }
    default:
        // Not a request of the protocol: nothing goes out and the slot frees.
        cansend = true;
        outstanding_ = 0;
        return false;
    }
}

// ---- receiving ----

void GPTalk::GetData(const std::string& bytes) {
    kvr::talk::ChunkResult r = framer_.chunk(bytes);
    if (r.overflow) {
        errorlink(false);
        return;
    }
    // Goes out under kind 99, so it neither takes the send slot nor waits for an answer.
    if (!r.receipt.empty()) SendData(99, r.receipt);
    for (std::string& m : r.messages) {
        inboxBytes_ += m.size();
        inbox_.push_back(std::move(m));
    }
    // The limit is on bytes, not messages. errorlink empties the inbox and sets the byte count
    // back to 0.
    if (inboxBytes_ > kMaxInbox) {
        errorlink(false);
        return;
    }
    // Handles what this frame's share still allows at once; tick() takes up the rest.
    work();
}

// Handles received messages and applies a poll reply's rows in order, as
// far as this frame's share of work goes; what is left waits for the next.
// The rows are read one at a time, as they are applied.
void GPTalk::work() {
    const std::uint64_t gen = gen_;
    while (workLeft_ > 0 && gen == gen_ && !stop) {
        // Rows left from a poll reply come before the next message, so a later reply can't
        // overtake them or overwrite acting_ while it is in use.
        if (actingAt_ < acting_.size()) {
            std::size_t end = acting_.find('#', actingAt_);
            if (end == std::string::npos) end = acting_.size();
            const Row row = kvr::talk::splitRow(std::string_view(acting_).substr(actingAt_, end - actingAt_));
            actingAt_ = end + 1;
            // That was the last row. It has been split off already, so the text can go before the
            // row is applied, and rowsLeft() then reports 0.
            if (actingAt_ >= acting_.size()) {
                acting_.clear();
                actingAt_ = 0;
            }
            --workLeft_;
            applyRow(row);
            continue;
        }
        if (inbox_.empty()) return;
        std::string message = std::move(inbox_.front());
        inbox_.pop_front();
        inboxBytes_ -= message.size();
        --workLeft_;
        Condata(std::move(message));
    }
}

std::size_t GPTalk::rowsLeft() const {
    if (actingAt_ >= acting_.size()) return 0;
    // Rows are separated by '#', so there is one more row than separators: "x#y#z" read from the
    // start gives 3.
    return 1 + static_cast<std::size_t>(
                   std::count(acting_.begin() + static_cast<std::ptrdiff_t>(actingAt_), acting_.end(), '#'));
}

void GPTalk::dropInbox() {
    inbox_.clear();
    inboxBytes_ = 0;
    acting_.clear();
    actingAt_ = 0;
}

void GPTalk::Condata(std::string message) {
    if (message == "SysFail") {
        errorlink(false);
        return;
    }
    // The first two rows; a poll reply's further rows stay text until applied.
    const std::size_t first = message.find('#');
    // In "a,0#57#12,m,2,3" the separators are at 3 and 6: "a,0#57" is parsed now and "12,m,2,3"
    // stays text. With fewer than two separators the whole message is parsed.
    const std::size_t second = first == std::string::npos ? first : message.find('#', first + 1);
    const Rows rows = kvr::talk::StringToArray(message.substr(0, second));
    const Row& head = rows[0];
    if (head.size() < 2) return; // no status: not a reply
    const auto status = parseWhole(head[1], -kvr::talk::kMaxCounter, kvr::talk::kMaxCounter);
    if (!status) return;
    const int st = static_cast<int>(*status);
    const std::string& tag = head[0];
    auto waiting = [this](int kind) {
        auto it = registerArr.find(kind);
        return it != registerArr.end() && it->second == -1;
    };

    if (tag == "lg") {
        int kind = 0;
        // The same tag answers two requests. Once the list is in, it can only belong to a queued
        // kind 6; before that, to the first login.
        if (getinfocom && outstanding_ == 6) kind = 6;
        else if (!getinfocom && waiting(0)) kind = 0;
        else return; // nobody asked
        if (st == 0) {
            // A success without usable numbers leaves the kind waiting, and the time limits in
            // close22 then drop the link.
            if (rows.size() < 2 || rows[1].size() < 2) return;
            const auto number = parseWhole(rows[1][0], 0, kvr::talk::kMaxPlayer);
            const auto login = parseWhole(rows[1][1], 0, kvr::talk::kMaxCounter);
            if (!number || !login) return;
            ownnum = *number;
            pin = *login;
        }
        if (kind == 6) {
            cansend = true;
            outstanding_ = 0;
        }
        registerArr[kind] = st;
        return;
    }
    if (tag == "g") {
        if (!waiting(1)) return;
        if (st == 0) {
            if (rows.size() < 2 || rows[1].size() < 2) return;
            const auto counter = parseWhole(rows[1][1], 0, kvr::talk::kMaxCounter);
            if (!counter) return;
            // Must come before the clear: out() finds the cards to remove by the numbers in
            // talkplayer.
            out();
            AniNum = *counter;
            talkplayer.clear();
            Rows list;
            if (second != std::string::npos) list = kvr::talk::StringToArray(message.substr(second + 1));
            for (Row& row : list) {
                // A list row has twelve shown fields and the player number at index 12. Other
                // lengths are skipped, and if a number comes twice the later row wins.
                if (row.size() != 13) continue;
                const auto number = parseWhole(row[12], 0, kvr::talk::kMaxPlayer);
                if (!number) continue;
                talkplayer[*number] = std::move(row);
            }
            bulidtalkplayer();
        }
        registerArr[1] = st;
        return;
    }
    if (tag == "a") {
        if (outstanding_ != 2) return; // not asked, or answered already
        if (st == 0) {
            if (rows.size() < 2 || rows[1].empty()) return;
            const auto counter = parseWhole(rows[1][0], 0, kvr::talk::kMaxCounter);
            if (!counter) return;
            AniNum = *counter;
        }
        cansend = true;
        outstanding_ = 0;
        if (st == 0 || st == 1) {
            failures_ = 0; // a working link
            // Status 1 is stored as 0 as well, because linkwaits would take it for a failure and
            // drop the link. Rows are applied for status 0 alone.
            registerArr[2] = 0;
            if (st == 0 && second != std::string::npos) {
                // Applied by work(), a frame's share at a time.
                acting_ = std::move(message);
                // second was found before the move and still fits, since acting_ now holds the
                // same text.
                actingAt_ = second + 1;
            }
        } else {
            registerArr[2] = st;
        }
        return;
    }
    // An unknown tag gives 0 and is ignored, and so is a reply to a kind that doesn't hold the
    // send slot. Without that test a stray reply would free the slot for a request still
    // unanswered.
    const int kind = tag == "m" ? 3 : tag == "lo" ? 4 : tag == "t" ? 5 : 0;
    if (!kind || outstanding_ != kind) return;
    cansend = true;
    outstanding_ = 0;
    registerArr[kind] = st;
}
