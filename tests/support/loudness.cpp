// The meter behind measure_loudness: libebur128 in integrated, true-peak and sample-peak modes.
#include "test_support/loudness.hpp"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace test_support {

// Feeds the frames from first_frame on to a libebur128 meter for loudness and true peak, and finds
// the largest sample by its own scan from the same place. Once made, the meter is freed on each
// way out, the throw for refused samples included.
Loudness measure_loudness(const std::vector<std::int16_t>& stereo, int rate_hz, std::size_t first_frame) {
    ebur128_state* meter = ebur128_init(2, static_cast<unsigned long>(rate_hz),
                                        EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    if (meter == nullptr) throw std::runtime_error("the loudness meter cannot start");
    Loudness result;
    const std::size_t frames = stereo.size() / 2;
    // A start at or past the end feeds the meter nothing; the unsigned subtraction in the call
    // would otherwise wrap.
    if (first_frame < frames &&
        ebur128_add_frames_short(meter, stereo.data() + 2 * first_frame, frames - first_frame) != EBUR128_SUCCESS) {
        ebur128_destroy(&meter);
        throw std::runtime_error("the loudness meter refuses the samples");
    }
    ebur128_loudness_global(meter, &result.integrated_lufs);
    double true_peak = 0;
    for (unsigned int channel = 0; channel < 2; ++channel) {
        double peak = 0;
        ebur128_true_peak(meter, channel, &peak);
        true_peak = std::max(true_peak, peak);
    }
    // The meter gives a linear peak: 0.5 becomes about -6.02 dB, while 0 has no logarithm.
    result.true_peak_dbtp = true_peak > 0 ? 20.0 * std::log10(true_peak) : -HUGE_VAL;
    // Two samples a frame: first_frame 3 starts at index 6.
    for (std::size_t i = 2 * std::min(first_frame, frames); i < stereo.size(); ++i)
        result.sample_peak = std::max(result.sample_peak, std::abs(static_cast<int>(stereo[i])));
    ebur128_destroy(&meter);
    return result;
}

}  // namespace test_support
