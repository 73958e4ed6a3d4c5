// The peak limiter on the mixer's output. Any number of voices may start in one moment, and their
// sum can pass full scale, where 16-bit output would have to cut it off; the limiter looks a short
// way ahead instead and turns the whole mix down smoothly before such a peak, so that no sample
// (and no peak between samples) passes its ceiling, then lets the level come back slowly. A mix
// that stays below the ceiling passes through unchanged, only delayed by the look-ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The highest level the limiter lets through, in dB below full scale, counted for the peaks
// between samples as well as the samples themselves.
inline constexpr double kLimiterCeilingDbfs = -1.5;
// How far ahead it looks, which is also how long everything is delayed, and how quickly the gain
// comes back after a peak.
inline constexpr double kLimiterLookaheadMs = 1.5;
inline constexpr double kLimiterReleaseMs = 80.0;

class OutputLimiter {
public:
    explicit OutputLimiter(int rate_hz);

    // The delay from a frame going in to its coming out.
    std::size_t latency_frames() const { return delay_; }

    // Takes `frames` interleaved stereo frames on the 16-bit scale, gives as many limited and
    // rounded frames out, `latency_frames()` behind. `gains`, when given, gets the gain each
    // frame given out was played at (1 where untouched).
    void process(const float* in, std::int16_t* out, std::size_t frames, float* gains = nullptr);
    // What is still held in the look-ahead, `latency_frames()` frames, as it would come out if
    // only silence followed; the limiter itself is left as it was.
    void preview_pending(std::int16_t* out, float* gains = nullptr) const;
    // Forgets everything held: silence in the look-ahead, the gain back at 1.
    void reset();

private:
    struct Requirement {
        std::uint64_t frame;
        float gain;
    };

    float required_gain(float left, float right);
    void push_requirement(float gain);
    float smoothed_gain(float envelope);

    const std::size_t box_;    // frames the gain's change is spread over
    const std::size_t delay_;  // box_ + 1: a peak between two samples is seen a frame late
    const std::size_t window_; // box_ + 2 frames whose least required gain counts
    const float ceiling_;
    const float release_;      // the share of its turn-down the gain gives back each frame

    std::vector<float> delayed_;      // the look-ahead, interleaved stereo, a ring of delay_ frames
    std::size_t delayed_at_ = 0;
    float recent_[2][3] = {};         // the three frames before the newest, per channel, oldest first
    std::vector<Requirement> minima_; // ring of the window's rising minima, oldest first
    std::size_t minima_first_ = 0;
    std::size_t minima_count_ = 0;
    std::uint64_t frame_ = 0;
    float reduction_ = 0.0f;          // 1 less the envelope: what the gain is to be turned down by
    std::vector<float> box_values_;   // the envelope of the last box_ frames, a ring
    std::size_t box_at_ = 0;
    double box_sum_ = 0.0;
    std::size_t box_below_one_ = 0;   // how many of them turn the mix down at all
};

}  // namespace platform
