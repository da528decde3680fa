// Per-frame handlers, safe against changes made while they run.
#include "platform/frames.h"

#include <algorithm>

namespace plat {

ListenerId FrameDispatcher::add(std::function<void()> fn) {
    ListenerId id = nextListenerId();
    if (fn) entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), true}));
    return id;
}

void FrameDispatcher::remove(ListenerId id) {
    for (auto& e : entries_)
        if (e->id == id) e->live = false;
    compact();
}

bool FrameDispatcher::contains(ListenerId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const auto& e) { return e->live && e->id == id; });
}

void FrameDispatcher::dispatch() {
    struct Depth {
        FrameDispatcher& d;
        explicit Depth(FrameDispatcher& f) : d(f) { ++d.depth_; }
        ~Depth() {
            --d.depth_;
            d.compact();
        }
    } guard(*this);
    // Handlers added during this pass sit beyond n and first run next frame.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        std::shared_ptr<Entry> e = entries_[i]; // stays alive if it removes itself
        if (e->live) e->fn();
    }
}

void FrameDispatcher::clear() {
    for (auto& e : entries_) e->live = false;
    compact();
}

std::size_t FrameDispatcher::size() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
}

void FrameDispatcher::compact() {
    // Only between passes, so indices stay put while handlers run.
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const auto& e) { return !e->live; });
}

} // namespace plat
