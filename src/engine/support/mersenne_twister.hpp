// The engine's MT19937 generator state (624 words and the index of the next). Start-up seeds
// gRandom with the tick count and demo playback with the demo's seed, so a played-back demo starts
// from the recorded state.
#pragma once

#include <array>
#include <cstdint>

namespace Lyra {

class MersenneTwister {
public:
    static constexpr int kStateWords = 624;
    static constexpr std::uint32_t kDefaultSeed = 4357;

    MersenneTwister() { SetSeed(kDefaultSeed); }
    explicit MersenneTwister(std::uint32_t seed) { SetSeed(seed); }

    // The published initialisation; a seed of 0 counts as kDefaultSeed.
    void SetSeed(std::uint32_t seed);
    // The next tempered output of the published algorithm.
    std::uint32_t Next();

    const std::array<std::uint32_t, kStateWords>& GetState() const { return mState; }
    int GetIndex() const { return mIndex; }

private:
    void Regenerate();

    std::array<std::uint32_t, kStateWords> mState;
    int mIndex = kStateWords;
};

extern MersenneTwister gRandom;

void SeedRandom(std::uint32_t seed);

}  // namespace Lyra
