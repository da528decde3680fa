/*
 * Turns 64-bit engine output into reals below one, and hands out scripted values front first,
 * counting them; an empty queue throws before the count changes.
 */
#include "platform/random.h"

#include <stdexcept>

namespace plat {

double SeededRandom::next() {
    // 53 random bits into [0, 1).
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

double ScriptedRandom::next() {
    if (queue_.empty())
        throw std::logic_error("ScriptedRandom ran out of values after " + std::to_string(drawn_) +
                               " draws: push more values in the test");
    double v = queue_.front();
    queue_.pop_front();
    ++drawn_;
    return v;
}

} // namespace plat
