#include "tools/bench/chat_flood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/gp_talk.h"
#include "online/talk_wire.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "shell/kelvoran.h"
#include "shell/world.h"
#include "tools/bench/bench_game.h"
#include "tools/common/level_entry.h"

namespace kvr::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Pieces of the reply: each framed on its own, written once the client has
// read the one before, so that every piece is one read of the client's.
constexpr std::size_t kPiece = 32 * 1024;

// A chat server on 127.0.0.1, served between the game's frames on the same
// thread: it answers the login, the list and the polls; the next request of
// the tag given to arm() gets the reply given there, piece by piece.
class LoopbackChat {
public:
    LoopbackChat() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackChat() {
        if (client_ >= 0) ::close(client_);
        if (listen_ >= 0) ::close(listen_);
    }
    LoopbackChat(const LoopbackChat&) = delete;
    LoopbackChat& operator=(const LoopbackChat&) = delete;

    int port() const { return port_; }
    // The reply for the next poll, and whether each piece waits for the
    // client's receipt (a reply still open) or goes one a frame (whole messages).
    void arm(const std::string& tag, std::vector<std::string> pieces, bool receipts) {
        armedTag_ = tag;
        pieces_ = std::move(pieces);
        receipts_ = receipts;
        next_ = 0;
        armed_ = true;
    }
    bool started() const { return !armed_ && next_ > 0; }
    bool allSent() const { return !armed_ && next_ >= pieces_.size(); }
    bool lost() const { return lost_; }

    void serve() {
        const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c >= 0) {
            if (client_ >= 0) ::close(client_);
            client_ = c;
            const int one = 1;
            ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            inbox_.clear();
        }
        if (client_ < 0) return;
        char buf[16384];
        for (;;) {
            const ssize_t n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            inbox_.append(buf, static_cast<std::size_t>(n));
        }
        std::size_t at;
        while ((at = inbox_.find('@')) != std::string::npos) {
            const std::string request = inbox_.substr(0, at);
            inbox_.erase(0, at + 1);
            answer(request);
        }
        // Whole messages go one piece a frame.
        if (!armed_ && !receipts_ && next_ > 0 && next_ < pieces_.size()) write(pieces_[next_++]);
    }

private:
    void answer(const std::string& request) {
        const std::string tag = request.substr(0, request.find_first_of(",#"));
        if (armed_ && tag == armedTag_ && !pieces_.empty()) {
            armed_ = false;
            next_ = 1;
            write(pieces_[0]);
        } else if (tag == "lg") {
            write("%lg,0#7,4321@%");
        } else if (tag == "g") {
            write("%g,0#x,100@%");
        } else if (tag == "a") {
            write("%a,1#100@%");
        } else if (tag == "r") {
            if (!armed_ && receipts_ && next_ < pieces_.size()) write(pieces_[next_++]);
        } else if (tag == "m" || tag == "lo" || tag == "t") {
            write("%" + tag + ",0@%");
        }
    }
    // The client reads between frames: a piece goes out whole or the run is void.
    void write(const std::string& bytes) {
        std::size_t done = 0;
        while (client_ >= 0 && done < bytes.size()) {
            const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                lost_ = true;
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    int listen_ = -1, client_ = -1, port_ = 0;
    std::string inbox_;
    std::string armedTag_;
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
    bool armed_ = false, receipts_ = true, lost_ = false;
};

// A reply of `head` and rows made by `row` until the next would pass the
// pending cap, cut into framed pieces; `rows` is how many it holds.
std::vector<std::string> reply(const std::string& head, const std::function<std::string(int)>& row, int& rows) {
    std::string message = head;
    rows = 0;
    for (;;) {
        const std::string next = "#" + row(rows);
        if (message.size() + next.size() + 1 >= kvr::talk::kMaxPending) break;
        message += next;
        ++rows;
    }
    message += "@";
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < message.size(); at += kPiece)
        pieces.push_back("%" + message.substr(at, kPiece) + "%");
    return pieces;
}

struct Run {
    std::string name;
    int rows = 0;
    int frames = 0;
    int over = 0; // frames over 50 ms
    double worst = 0;
    bool whole = false;
};

class ChatFlood {
public:
    explicit ChatFlood(const std::string& resDir) {
        dataDir_ = (std::filesystem::temp_directory_path() / ("kvr-bench-chat-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dataDir_);
        platform_ = plat::makeHeadlessPlatform(gameOptions(dataDir_, resDir, true));
        host_ = offlineGame(*platform_);
    }
    ~ChatFlood() {
        host_.reset();
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    ChatFlood(const ChatFlood&) = delete;
    ChatFlood& operator=(const ChatFlood&) = delete;

    // The town, linked to the bench's server.
    bool start() {
        for (int i = 0; i < 5000 && !(world() && world()->step() == World::Step::Running); ++i) frame();
        if (!world() || world()->step() != World::Step::Running || server_.port() == 0) return false;
        GPTalk& talk = *world()->sysinfo().gpTalk;
        talk.web = "127.0.0.1";
        talk.duankou = server_.port();
        if (!kvr::tools::enterLevel(world(), 0, 1, 1)) return false;
        for (int i = 0; i < 900 && !kvr::tools::entryOver(*world(), platform_->engine()); ++i) frame();
        for (int i = 0; i < 600 && !(talk.getinfocom && talk.cansend); ++i) frame();
        return talk.getinfocom;
    }

    // The next request of `tag` answered with `pieces` (a list reply after a
    // new login); frames timed from the first piece until the reply is
    // handled and the bubbles it raised are gone.
    Run run(const std::string& name, const std::string& tag, std::vector<std::string> pieces, bool receipts, int rows) {
        Run r;
        r.name = name;
        r.rows = rows;
        GPTalk& talk = *world()->sysinfo().gpTalk;
        const plat::Container* things = world()->sparr()["Thingstage"];
        const std::size_t calm = things ? things->numChildren() : 0;
        server_.arm(tag, std::move(pieces), receipts);
        if (tag == "g") {
            talk.errorlink(true);
            talk.link(world()->sparr(), world()->img(), world()->sysinfo());
        }
        bool handled = false;
        for (int i = 0; i < 6000; ++i) {
            const bool timing = server_.started();
            const double ms = frame();
            if (timing || server_.started()) {
                ++r.frames;
                r.worst = std::max(r.worst, ms);
                if (ms > 50) ++r.over;
            }
            handled = handled || (server_.allSent() && talk.getinfocom && talk.inbox() == 0 && talk.rowsLeft() == 0);
            if (handled && (!things || things->numChildren() <= calm)) break;
        }
        r.whole = handled && !server_.lost() && talk.linkstate == 2;
        return r;
    }

    World* world() { return host_ ? host_->world() : nullptr; }

private:
    double frame() {
        server_.serve();
        const auto t0 = Clock::now();
        plat::Engine& e = platform_->engine();
        e.step();
        e.invalidate();
        e.draw();
        return msSince(t0);
    }

    std::string dataDir_;
    std::unique_ptr<plat::Platform> platform_;
    std::unique_ptr<Kelvoran> host_;
    LoopbackChat server_;
};

int runAll(const std::string& resDir) {
    ChatFlood bench(resDir);
    if (!bench.start()) {
        std::fprintf(stderr, "bench: the chat did not link in the town\n");
        return 1;
    }
    std::vector<Run> runs;
    int rows = 0;
    // Chat lines over the speakers' tiles, as players in the town say them.
    auto pieces = reply(
        "a,0#101",
        [](int i) {
            return std::to_string(1000 + i % 50) + ",t,U" + std::to_string(1000 + i % 9000) + ":see you at the gate," +
                   std::to_string(i % 6) + "," + std::to_string(i / 6 % 6) + ",0";
        },
        rows);
    runs.push_back(bench.run("chat lines", "a", std::move(pieces), true, rows));
    // The shortest chat lines there are, from a dungeon.
    pieces = reply(
        "a,0#101", [](int) { return std::string("9,t,,0,0,3"); }, rows);
    runs.push_back(bench.run("empty chat lines", "a", std::move(pieces), true, rows));
    // 100,000 short messages that answer nothing, whole in each piece.
    std::vector<std::string> flood;
    std::string piece = "%";
    for (int i = 0; i < 100000; ++i) {
        piece += "x,0@";
        if (piece.size() >= kPiece) {
            flood.push_back(piece + "%");
            piece = "%";
        }
    }
    flood.push_back(piece + "a,0#101@%");
    runs.push_back(bench.run("short messages", "a", std::move(flood), false, 100000));

    // Arrivals, every one a new player; then steps of the players shown.
    pieces = reply(
        "a,0#101",
        [](int i) {
            return std::to_string(2000 + i) + ",lg," + std::to_string(i % 6) + "," + std::to_string(i / 6 % 6) +
                   ",minor003,wepon101,body004,face007,bg0,block13,120,20,15,6";
        },
        rows);
    runs.push_back(bench.run("arrivals", "a", std::move(pieces), true, rows));
    pieces = reply(
        "a,0#101",
        [](int i) {
            return std::to_string(2000 + i % static_cast<int>(GPTalk::kMaxCards)) + ",m," + std::to_string(i % 6) +
                   "," + std::to_string(i / 7 % 6);
        },
        rows);
    runs.push_back(bench.run("steps", "a", std::move(pieces), true, rows));
    // The player list at a new login, every row a player.
    pieces = reply(
        "g,0#x,100",
        [](int i) {
            return std::to_string(i % 6) + "," + std::to_string(i / 6 % 6) +
                   ",minor003,wepon101,body004,face007,bg0,block13,120,20,15,6," + std::to_string(5000 + i);
        },
        rows);
    runs.push_back(bench.run("player list", "g", std::move(pieces), true, rows));

    const Run* worst = &runs.front();
    std::string each;
    bool whole = true;
    for (const Run& r : runs) {
        if (r.worst > worst->worst) worst = &r;
        char cell[160];
        std::snprintf(cell, sizeof cell, "%s%s %d: %.1f ms over %d frames", each.empty() ? "" : "; ", r.name.c_str(),
                      r.rows, r.worst, r.frames);
        each += cell;
        if (r.over) each += ", " + std::to_string(r.over) + " over 50 ms";
        if (!r.whole) each += " (not handled whole)";
        whole = whole && r.whole;
    }
    std::printf(
        "| chat | chat client reading the worst reply that the pending cap admits | worst frame %.1f ms (%s)%s | "
        "%s |\n",
        worst->worst, worst->name.c_str(), whole ? "" : ", NOT ALL HANDLED", each.c_str());
    std::fflush(stdout);
    return whole ? 0 : 1;
}

} // namespace

bool chatFlood(const std::string& resDir) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        plat::setLogQuiet(true);
        std::_Exit(runAll(resDir));
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace kvr::bench
