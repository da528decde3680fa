#pragma once
// A chat server for tests, on 127.0.0.1 only, on a background thread. It
// speaks the chat protocol from a script: it answers the login, the list, the
// polls (with the actions queued for the next one), steps, departures and
// chat lines (relaying each line as an action), and a test can override any
// reply, send raw bytes, go silent or drop the client. It records every
// message the client sent. Stopped by its destructor (or stop()).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kvr::test {

class FakeChatServer {
public:
    // Given a request (without its "@"), the raw bytes to write instead of the
    // usual reply ("" writes nothing), or nullopt for the usual reply.
    using Override = std::function<std::optional<std::string>(const std::string& request)>;

    FakeChatServer();
    ~FakeChatServer();
    FakeChatServer(const FakeChatServer&) = delete;
    FakeChatServer& operator=(const FakeChatServer&) = delete;

    int port() const { return port_; }
    void stop();

    // ---- the script ----
    // The login's player and login numbers (the player number rises by one
    // with every login).
    void setLogin(int firstPlayer, int loginNumber);
    // Rows of the player list, 13 fields each.
    void setPlayers(std::vector<std::string> rows);
    // An action row for the next poll (answered with status 0 and a new counter).
    void queueAction(const std::string& row);
    void setOverride(Override o);
    void setSilent(bool silent); // read and record, answer nothing
    // Raw bytes to the connected client now; false when none is connected.
    bool sendRaw(const std::string& bytes);
    // Closes the client's connection.
    void dropClient();

    // ---- what happened ----
    std::vector<std::string> messages() const; // every message received, in order
    // Messages received whose first field is the tag.
    std::vector<std::string> messagesTagged(const std::string& tag) const;
    std::uint64_t handled() const { return handled_; }
    int connections() const { return connections_; }
    bool clientConnected() const { return client_ >= 0; }
    int counter() const;

private:
    void loop();
    std::string handle(const std::string& request);
    void write(const std::string& bytes);

    int listen_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> handled_{0};
    std::atomic<int> connections_{0};
    mutable std::mutex mu_; // the script and the record
    std::mutex wmu_;        // the client's socket
    std::string inbox_;
    std::vector<std::string> messages_;
    std::vector<std::string> players_;
    std::vector<std::string> actions_;
    Override override_;
    bool silent_ = false;
    std::vector<std::string> outbox_;
    int nextPlayer_ = 7;
    int loginNumber_ = 4321;
    int counter_ = 100;
    std::string where_ = "0,0"; // the client's cell, from its login and steps
    std::thread thread_;
};

} // namespace kvr::test
