#pragma once
// The online town's chat link. For now it holds the queue of requests that
// play fills (town steps, departures, chat lines, repeated logins).
#include <deque>
#include <string>
#include <vector>

#include "platform/value.h"
#include "shell/registry.h"

// An entry of the chat queue: kind number, tag and up to two values.
struct TalkRequest {
    int kind = 0;
    std::string tag;
    std::vector<plat::Value> values;
};

class GPTalk {
public:
    // Connects to the chat server (first level entry while the chat is on).
    void link(SpArr& sparr, Img& img, Sysinfo& info);
    // Announces the party again (a later town entry while the chat is on).
    void login(SpArr& sparr, Img& img, Sysinfo& info);
    // Opens the chat input dialog.
    void talk(SpArr& sparr, Img& img, Sysinfo& info);

    std::deque<TalkRequest> movearr;
};
