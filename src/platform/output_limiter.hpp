// The peak limiter on the mixer's output. Any number of voices may start in one moment, and their
// sum can pass full scale, where 16-bit output would have to cut it off; the limiter looks a short
// way ahead instead and turns the whole mix down smoothly before such a peak, so that no sample
// and no peak between samples passes its ceiling, then lets the level come back slowly. The peaks
// between samples are found as a loudness meter finds a true peak: the wave is estimated at four
// points per frame by an interpolating filter. A mix that stays below the ceiling passes through
// unchanged, only delayed by the look-ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The highest level the limiter lets through, in dB below full scale, counted for the peaks
// between samples as well as the samples themselves. Half a decibel under the -1 dBTP loudness
// guidance allows, for meters whose interpolating filter differs from the limiter's.
inline constexpr double kLimiterCeilingDbtp = -1.5;
// How long the gain takes to glide down to a peak's need, and how quickly it comes back after it.
// Everything is delayed by the glide and the reach of the filter that estimates the peaks.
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

    // The frames the estimate between two frames is made from: 12 per point, as loudness
    // guidance describes its 4x oversampling filter, from 5 frames before the first to 6 after.
    static constexpr std::size_t kPeakTaps = 12;

    float required_gain(float left, float right);
    void push_requirement(float gain);
    float smoothed_gain(float envelope);

    const std::size_t box_;    // frames the gain's change is spread over
    const std::size_t delay_;  // box_ + kPeakTaps - 2: the box and the filter's reach
    const std::size_t window_; // box_ + kPeakTaps - 1 frames whose least required gain counts
    const float ceiling_;
    const float release_;      // the share of its turn-down the gain gives back each frame
    // A level no estimate between frames can lift past the ceiling: the weights' largest sum of
    // magnitudes times it stays under. Most of a mix lies below it, and a stretch whose frames all
    // do needs no estimate.
    float quiet_level_ = 0.0f;
    std::size_t quiet_run_ = 0;  // how many of the latest frames lie at or below it

    std::vector<float> delayed_;      // the look-ahead, interleaved stereo, a ring of delay_ frames
    std::size_t delayed_at_ = 0;
    // For the four points of a stretch, its first frame and the three between it and the next,
    // what each of the kPeakTaps frames around them weighs.
    alignas(16) float taps_[kPeakTaps][4] = {};
    // The last kPeakTaps frames per channel, a ring written twice over so that they always stand
    // in a row, oldest first, from recent_at_ + 1.
    float recent_[2][2 * kPeakTaps] = {};
    std::size_t recent_at_ = 0;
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
