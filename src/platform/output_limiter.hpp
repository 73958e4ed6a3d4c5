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
    // Estimates the peaks between frames in the narrower vector registers every x86-64 processor
    // has, even where it has wider ones; both give the same gains, which the tests hold them to.
    void use_narrow_vectors() { wide_vectors_ = false; }

private:
    // The frames the estimate between two frames is made from: 12 per point, as loudness
    // guidance describes its 4x oversampling filter, from 5 frames before the first to 6 after.
    static constexpr std::size_t kPeakTaps = 12;
    // Frames whose required gains are estimated together, a run of them side by side in vectors.
    static constexpr std::size_t kBlockFrames = 256;
    // How far the estimate of a run reads past a block's last frame (its lanes there are unused).
    static constexpr std::size_t kRunSpill = 7;

    // Into asked_ after the window before, what each of a block's frames requires.
    void required_gains(const float* in, std::size_t frames);
    // Into least_, the least of them over each frame's window (asked_ is moved on by the caller).
    void least_gains(std::size_t frames);
    // The gain each of the block's frames is played at, from the least its window requires.
    void played_gains(std::size_t frames, float* played);
    // Gives out the frames held in the look-ahead at those gains and holds `in` in their place.
    void play_delayed(const float* in, std::int16_t* out, const float* played, std::size_t frames);

    const std::size_t box_;     // frames the gain's change is spread over
    const std::size_t delay_;   // box_ + kPeakTaps - 2: the box and the filter's reach
    const std::size_t window_;  // box_ + kPeakTaps - 1 frames whose least required gain counts
    const float ceiling_;
    const float release_;  // the share of its turn-down the gain gives back each frame
    // A level no estimate between frames can lift past the ceiling: the weights' largest sum of
    // magnitudes times it stays under. Most of a mix lies below it, and a stretch whose frames all
    // do needs no estimate.
    float quiet_level_ = 0.0f;
    std::size_t quiet_run_ = 0;  // how many of the latest frames lie at or below it

    std::vector<float> delayed_;  // the look-ahead, interleaved stereo, a ring of delay_ frames
    std::size_t delayed_at_ = 0;
    // For the four points of a stretch, its first frame and the three between it and the next,
    // what each of the kPeakTaps frames around them weighs.
    alignas(16) float taps_[kPeakTaps][4] = {};
    // Per channel the last kPeakTaps - 1 frames of the block before, then the block's own:
    // the frames each estimate reads stand in a row, oldest first.
    alignas(32) float history_[2][kPeakTaps - 1 + kBlockFrames + kRunSpill] = {};
    // The gains the last window_ - 1 frames required, then the block's own (1 before the first
    // frame: a gain never asks for more), and the least over each frame's window in a block.
    std::vector<float> asked_;
    std::vector<float> least_;
    bool wide_vectors_ = false;      // whether the processor has the wider vector registers
    std::size_t calm_frames_ = 0;    // how many of the latest frames asked for 1 (counted to a window)
    float reduction_ = 0.0f;         // 1 less the envelope: what the gain is to be turned down by
    std::vector<float> box_values_;  // the envelope of the last box_ frames, a ring
    std::size_t box_at_ = 0;
    double box_sum_ = 0.0;
    std::size_t box_below_one_ = 0;  // how many of them turn the mix down at all
};

}  // namespace platform
