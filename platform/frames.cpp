// Per-frame handlers, safe against changes made while they run.
#include "platform/frames.h"

#include <algorithm>

namespace plat {

ListenerId FrameDispatcher::add(std::function<void()> fn) {
    ListenerId id = nextListenerId();
    if (fn) entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), true}));
    return id;
}

namespace {

// Ids only grow, and entries are kept in the order added.
template <class Entries> auto findId(Entries& entries, ListenerId id) {
    auto it =
        std::lower_bound(entries.begin(), entries.end(), id, [](const auto& e, ListenerId v) { return e->id < v; });
    return it != entries.end() && (*it)->id == id ? it : entries.end();
}

} // namespace

void FrameDispatcher::remove(ListenerId id) {
    auto it = findId(entries_, id);
    if (it == entries_.end() || !(*it)->live) return;
    (*it)->live = false;
    ++dead_;
    // Outside a pass at once (what it holds goes now); during one, all
    // together once the pass is over.
    compact();
}

bool FrameDispatcher::contains(ListenerId id) const {
    auto it = findId(entries_, id);
    return it != entries_.end() && (*it)->live;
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
        // Entries are erased only between passes, so this one stays while it runs.
        Entry* e = entries_[i].get();
        if (e->live) e->fn();
    }
}

void FrameDispatcher::clear() {
    for (auto& e : entries_) e->live = false;
    dead_ = entries_.size();
    compact();
}

std::size_t FrameDispatcher::size() const { return entries_.size() - dead_; }

void FrameDispatcher::compact() {
    // Only between passes, so indices stay put while handlers run.
    if (depth_ > 0 || dead_ == 0) return;
    std::erase_if(entries_, [](const auto& e) { return !e->live; });
    dead_ = 0;
}

} // namespace plat
