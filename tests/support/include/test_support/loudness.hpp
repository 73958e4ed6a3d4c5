// What a listener's meter says of captured 16-bit stereo: integrated loudness (EBU R128, in LUFS),
// the true peak (the largest level between samples too, in dB below full scale) and the largest
// sample. Measured with libebur128.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

// Full scale of 16-bit output: a sample at either end has been cut off.
inline constexpr int kFullScaleSample = 32767;
// The highest true peak a mix of the game may have, as loudness guidance for games asks.
inline constexpr double kMostTruePeakDbtp = -1.0;
// How many copies of one effect a single moment of play may start: a bomb or lightning that
// catches several runs bursts them one by one, each with its own sound.
inline constexpr int kCopiesAtOnce = 16;

struct Loudness {
    double integrated_lufs = 0;  // -inf (HUGE_VAL negated) for silence
    double true_peak_dbtp = 0;
    int sample_peak = 0;         // in 16-bit units
};

// Interleaved stereo frames at `rate_hz`, from `first_frame` on.
Loudness measure_loudness(const std::vector<std::int16_t>& stereo, int rate_hz, std::size_t first_frame = 0);

}  // namespace test_support
