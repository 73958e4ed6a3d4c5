// The classic C-runtime linear congruential generator. The game's formulas were tuned against its
// exact sequence and its RAND_MAX of 32767, so it is reproduced here rather than taken from libc.
#pragma once

#include <cstdint>

namespace platform {

class CrtRandom {
public:
    static constexpr int kMax = 0x7FFF;

    explicit CrtRandom(std::uint32_t seed = 1) : state_(seed) {}

    void seed(std::uint32_t seed) { state_ = seed; }
    std::uint32_t state() const { return state_; }

    // The next value in 0 .. kMax.
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_;
};

}  // namespace platform
