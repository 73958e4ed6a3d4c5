// The game's one random generator: the classic runtime sequence the formulas were tuned for,
// seeded once when a game is built (tests fix the seed). Every draw of the logic goes through it.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "base/errors/exception.hpp"
#include "platform/crt_random.hpp"

namespace tolva::orx::logic {

class Random {
public:
    static constexpr int kMax = platform::CrtRandom::kMax;

    explicit Random(std::uint32_t seed = 1) : generator_(seed) {}

    void seed(std::uint32_t seed) { generator_.seed(seed); }
    std::uint32_t state() const { return generator_.state(); }
    void set_state(std::uint32_t state) { generator_.seed(state); }

    int next() { return generator_.next(); }

    // min + (max - min) * r with r in [0, 1], as the counters and launches draw.
    float in_range(float min, float max) {
        const double r = next() / static_cast<double>(kMax);
        return static_cast<float>(min + (max - min) * r);
    }

    // An index into a set of `size` elements. An empty set has no element to pick, and a modulo by
    // zero would be undefined, so the caller's guard is checked here too.
    std::size_t index(std::size_t size) {
        if (size == 0) tolva::throw_logic_error(TOLVA_RAISE_POINT, "Random pick from an empty set.");
        return static_cast<std::size_t>(next()) % size;
    }

private:
    platform::CrtRandom generator_;
};

}  // namespace tolva::orx::logic
