#pragma once
// The one source of randomness. Game code takes a Random& and never seeds its own.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace plat {

class Random {
public:
    virtual ~Random() = default;
    // A uniform real in [0, 1).
    virtual double next() = 0;
};

// Play: a seeded Mersenne Twister.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed = 1) : engine_(seed) {}
    double next() override;
    void reseed(std::uint64_t seed) { engine_.seed(seed); }

private:
    std::mt19937_64 engine_;
};

// Tests: a queue of values handed out in order. Running dry throws, so a
// rejection loop fed by a script can never spin silently.
class ScriptedRandom final : public Random {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<double> values) : queue_(values) {}
    void push(double v) { queue_.push_back(v); }
    void push(std::initializer_list<double> values) { queue_.insert(queue_.end(), values); }
    double next() override;
    std::size_t remaining() const { return queue_.size(); }
    std::size_t drawn() const { return drawn_; }

private:
    std::deque<double> queue_;
    std::size_t drawn_ = 0;
};

} // namespace plat
