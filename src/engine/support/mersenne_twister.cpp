// MT19937 exactly as published: the state initialisation, the twist of all 624 words at once and
// the tempering of each output.
#include "engine/support/mersenne_twister.hpp"

namespace Lyra {

namespace {

constexpr int kShiftDistance = 397;
constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperBit = 0x80000000u;
constexpr std::uint32_t kLowerBits = 0x7FFFFFFFu;

}  // namespace

MersenneTwister gRandom;

// Each word is derived from the one before it, with unsigned arithmetic wrapping at 32 bits.
// Setting the index to kStateWords makes the next call to Next run Regenerate before it hands out
// a word.
void MersenneTwister::SetSeed(std::uint32_t seed) {
    mState[0] = seed != 0 ? seed : kDefaultSeed;
    for (int i = 1; i < kStateWords; ++i) {
        const std::uint32_t previous = mState[i - 1];
        mState[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    mIndex = kStateWords;
}

// Works in place and must run upwards: from k = 227 on, (k + 397) % 624 reaches words already
// renewed in this pass, and the last word joins with the new word 0.
void MersenneTwister::Regenerate() {
    for (int k = 0; k < kStateWords; ++k) {
        const std::uint32_t joined = (mState[k] & kUpperBit) | (mState[(k + 1) % kStateWords] & kLowerBits);
        mState[k] = mState[(k + kShiftDistance) % kStateWords] ^ (joined >> 1) ^ ((joined & 1u) ? kMatrixA : 0u);
    }
    mIndex = 0;
}

// The shifts and masks change only the local copy; the stored word stays untempered for the next
// Regenerate.
std::uint32_t MersenneTwister::Next() {
    if (mIndex >= kStateWords) Regenerate();
    std::uint32_t y = mState[static_cast<std::size_t>(mIndex++)];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void SeedRandom(std::uint32_t seed) { gRandom.SetSeed(seed); }

}  // namespace Lyra
