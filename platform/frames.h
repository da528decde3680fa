#pragma once
// Per-frame handlers, run once a frame in the order registered. Adding or
// removing handlers during dispatch is safe: a handler removed before its turn
// does not run, one added during dispatch first runs next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display.h"

namespace plat {

class FrameDispatcher {
public:
    ListenerId add(std::function<void()> fn);
    void remove(ListenerId id);
    bool contains(ListenerId id) const;
    void dispatch();
    void clear();
    std::size_t size() const;

private:
    struct Entry {
        ListenerId id;
        std::function<void()> fn;
        bool live;
    };
    void compact();
    // In the order added, so by rising id.
    std::vector<std::shared_ptr<Entry>> entries_;
    std::size_t dead_ = 0; // removed, not yet erased
    int depth_ = 0;
};

} // namespace plat
