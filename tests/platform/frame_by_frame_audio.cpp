// The frame-at-a-time limiter and rate converter (see the header).
#include "frame_by_frame_audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/output_limiter.hpp"

namespace platform_test {

namespace {

// Samples are floats on the 16-bit scale, not within one. A reduction under kNoReduction is
// dropped to zero, as the exponential release alone would only creep towards it.
constexpr float kFullScale = 32767.0f;
constexpr float kNoReduction = 1e-5f;

// At least one frame, since the box length is used as a divisor and as a ring size.
std::size_t lookahead_frames_of(int rate_hz) {
    return std::max<std::size_t>(
        1, static_cast<std::size_t>(std::lround(platform::kLimiterLookaheadMs * 1e-3 * rate_hz)));
}

// A sinc under a raised-cosine window that falls to zero at `reach`. The centre is answered apart
// because the sinc there would be 0/0.
double kernel_at(double frames_away, double reach) {
    constexpr double kPi = 3.14159265358979323846;
    if (std::fabs(frames_away) >= reach) return 0.0;
    const double window = 0.5 * (1.0 + std::cos(kPi * frames_away / reach));
    if (frames_away == 0.0) return window;
    return window * std::sin(kPi * frames_away) / (kPi * frames_away);
}

// The clamp comes before the conversion, so a loud sample saturates instead of wrapping round.
std::int16_t rounded(float value) {
    return static_cast<std::int16_t>(std::lrintf(std::clamp(value, -32768.0f, 32767.0f)));
}

}  // namespace

// A frame leaves delay_ frames after it came in. With a box of 48 the delay is 58 and the window
// 59, so the 48 envelope values averaged for that frame have all seen the requirements of the 12
// steps in which it sat among the peak taps. The minima get one slot more than the window because
// a new entry goes in before the expired one comes out.
FrameByFrameLimiter::FrameByFrameLimiter(int rate_hz)
    : box_(lookahead_frames_of(std::max(rate_hz, 1))),
      delay_(box_ + kPeakTaps - 2),
      window_(box_ + kPeakTaps - 1),
      ceiling_(static_cast<float>(kFullScale * std::pow(10.0, platform::kLimiterCeilingDbtp / 20.0))),
      release_(static_cast<float>(
          1.0 - std::exp(-1.0 / (platform::kLimiterReleaseMs * 1e-3 * std::max(rate_hz, 1))))),
      delayed_(2 * delay_, 0.0f),
      minima_(window_ + 1),
      box_values_(box_, 1.0f),
      box_sum_(static_cast<double>(box_)) {
    // Phase 0 is the frame at tap 5 itself; phases 1 to 3 are the quarter points between taps 5
    // and 6.
    constexpr std::size_t kFirst = kPeakTaps / 2 - 1;
    taps_[kFirst][0] = 1.0f;
    for (int p = 1; p < 4; ++p) {
        double weights[kPeakTaps];
        double sum = 0.0;
        for (std::size_t k = 0; k < kPeakTaps; ++k) {
            weights[k] =
                kernel_at(static_cast<double>(k) - static_cast<double>(kFirst) - p / 4.0, kPeakTaps / 2.0);
            sum += weights[k];
        }
        // Dividing by the sum makes the weights of a phase add up to one, so a constant signal
        // keeps its level.
        for (std::size_t k = 0; k < kPeakTaps; ++k) taps_[k][p] = static_cast<float>(weights[k] / sum);
    }
    // The largest sum of absolute weights bounds how far a point between frames can rise above the
    // frames around it. Twelve frames under ceiling_ / reach therefore cannot pass the ceiling;
    // the small margin covers float rounding.
    double reach = 1.0;
    for (int p = 0; p < 4; ++p) {
        double magnitudes = 0.0;
        for (std::size_t k = 0; k < kPeakTaps; ++k) magnitudes += std::fabs(static_cast<double>(taps_[k][p]));
        reach = std::max(reach, magnitudes);
    }
    quiet_level_ = static_cast<float>(ceiling_ / reach * (1.0 - 1e-3));
}

// Returns the gain that brings the highest interpolated point of either channel down to the
// ceiling: a peak at twice the ceiling gives 0.5.
float FrameByFrameLimiter::required_gain(float left, float right) {
    recent_at_ = recent_at_ + 1 == kPeakTaps ? 0 : recent_at_ + 1;
    const float newest[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        // Written twice, 12 apart, so that the last 12 frames can be read in one run, oldest
        // first, from recent_at_ + 1 without wrapping.
        recent_[c][recent_at_] = newest[c];
        recent_[c][recent_at_ + kPeakTaps] = newest[c];
    }
    quiet_run_ = std::fabs(left) <= quiet_level_ && std::fabs(right) <= quiet_level_
                     ? std::min(quiet_run_ + 1, kPeakTaps)
                     : 0;
    if (quiet_run_ >= kPeakTaps) return 1.0f;
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c) {
        const float* frames = &recent_[c][recent_at_ + 1];
        for (int p = 0; p < 4; ++p) {
            float point = 0.0f;
            for (std::size_t k = 0; k < kPeakTaps; ++k) point += taps_[k][p] * frames[k];
            peak = std::max(peak, std::fabs(point));
        }
    }
    return peak > ceiling_ ? ceiling_ / peak : 1.0f;
}

// Keeps a queue whose gains rise from front to back, so the front is the least gain in the window.
// After 0.8, 0.5, 0.9 it holds 0.5 and 0.9: the 0.8 can no longer be the least, as 0.5 outlasts
// it.
void FrameByFrameLimiter::push_requirement(float gain) {
    const std::size_t capacity = minima_.size();
    const auto slot = [&](std::size_t i) {
        const std::size_t at = minima_first_ + i;
        return at < capacity ? at : at - capacity;
    };
    while (minima_count_ > 0 && minima_[slot(minima_count_ - 1)].gain >= gain) --minima_count_;
    minima_[slot(minima_count_)] = {frame_, gain};
    ++minima_count_;
    // The entry just added is never expired here, so the queue cannot run empty.
    while (minima_[minima_first_].frame + window_ <= frame_) {
        minima_first_ = minima_first_ + 1 == capacity ? 0 : minima_first_ + 1;
        --minima_count_;
    }
}

// A running mean over the last box_ envelope values, which turns a sudden drop into a ramp.
float FrameByFrameLimiter::smoothed_gain(float envelope) {
    float& slot = box_values_[box_at_];
    box_below_one_ -= slot < 1.0f ? 1 : 0;
    box_sum_ += static_cast<double>(envelope) - slot;
    slot = envelope;
    box_below_one_ += envelope < 1.0f ? 1 : 0;
    box_at_ = box_at_ + 1 == box_ ? 0 : box_at_ + 1;
    // With no value below one left the sum is known exactly, so resetting it sheds the rounding
    // error gathered by the running additions.
    if (box_below_one_ == 0) {
        box_sum_ = static_cast<double>(box_);
        return 1.0f;
    }
    return static_cast<float>(std::min(box_sum_ / static_cast<double>(box_), 1.0));
}

void FrameByFrameLimiter::process(const float* in, std::int16_t* out, std::size_t frames, float* gains) {
    for (std::size_t k = 0; k < frames; ++k) {
        const float left = in[2 * k];
        const float right = in[2 * k + 1];
        push_requirement(required_gain(left, right));
        const float least = minima_[minima_first_].gain;
        // Reduction rises at once and decays by the release factor per frame, but never below what
        // the window still asks for.
        reduction_ = std::max(1.0f - least, reduction_ * (1.0f - release_));
        if (reduction_ < kNoReduction) reduction_ = 0.0f;
        const float gain = smoothed_gain(1.0f - reduction_);
        // The ring slot holds the frame from delay_ frames ago; it must be read before the new one
        // replaces it. gains[k] thus belongs to the delayed frame written at k.
        float* held = &delayed_[2 * delayed_at_];
        out[2 * k] = rounded(held[0] * gain);
        out[2 * k + 1] = rounded(held[1] * gain);
        gains[k] = gain;
        held[0] = left;
        held[1] = right;
        delayed_at_ = delayed_at_ + 1 == delay_ ? 0 : delayed_at_ + 1;
        ++frame_;
    }
}

namespace {

constexpr std::size_t kChunkFrames = 512;
// Positions between source frames are 32-bit fractions; 22050 Hz into 44100 Hz steps by half of
// this.
constexpr std::uint64_t kOneFrame = std::uint64_t{1} << 32;

class FrameByFrameRateStream final : public platform::PcmStream {
public:
    FrameByFrameRateStream(std::unique_ptr<platform::PcmStream> source, int output_rate)
        : source_(std::move(source)),
          output_rate_(output_rate),
          step_(static_cast<std::uint64_t>(static_cast<double>(source_->sample_rate()) / output_rate *
                                           4294967296.0)),
          chunk_(kChunkFrames * static_cast<std::size_t>(source_->channels())),
          consumed_(source_->position()) {}

    // Source frames 100 and 200 at half a step give 100, 150, 200, 200: the last frame is held
    // until its span is used up, then the read comes back short.
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        if (!primed_) prime();
        std::size_t written = 0;
        while (written < frames && has_current_) {
            const float t = static_cast<float>(fraction_) * (1.0f / 4294967296.0f);
            for (int c = 0; c < 2; ++c)
                out[2 * written + c] = rounded(current_[c] + (next_[c] - current_[c]) * t);
            ++written;
            fraction_ += step_;
            // A step above one frame can pass several source frames for a single output frame.
            while (fraction_ >= kOneFrame && has_current_) {
                fraction_ -= kOneFrame;
                advance();
            }
        }
        return written;
    }
    bool seek(std::uint64_t frame) override {
        // A refused seek leaves the buffered frames and the position as they were.
        if (!source_->seek(frame)) return false;
        consumed_ = frame;
        chunk_length_ = 0;
        chunk_position_ = 0;
        primed_ = false;
        return true;
    }
    // Counted in source frames passed by the interpolation, not in output frames or in what was
    // read ahead into the chunk.
    std::uint64_t position() const override { return consumed_; }
    int sample_rate() const override { return output_rate_; }
    int channels() const override { return 2; }
    std::uint64_t loop_start() const override { return source_->loop_start(); }

private:
    // Gives one source frame as stereo, doubling a mono sample. At the end of the source it
    // returns false and leaves `frame` untouched.
    bool pull(float frame[2]) {
        if (chunk_position_ >= chunk_length_) {
            chunk_length_ = source_->read(chunk_.data(), kChunkFrames);
            chunk_position_ = 0;
            if (chunk_length_ == 0) return false;
        }
        const bool mono = source_->channels() == 1;
        frame[0] = chunk_[(mono ? 1 : 2) * chunk_position_];
        frame[1] = chunk_[mono ? chunk_position_ : 2 * chunk_position_ + 1];
        ++chunk_position_;
        return true;
    }
    void prime() {
        primed_ = true;
        fraction_ = 0;
        has_current_ = pull(current_);
        has_next_ = has_current_ && pull(next_);
        // Without a successor the frame is interpolated with itself, which holds its level.
        if (!has_next_) std::copy_n(current_, 2, next_);
    }
    void advance() {
        ++consumed_;
        has_current_ = has_next_;
        std::copy_n(next_, 2, current_);
        if (has_next_) has_next_ = pull(next_);
        if (!has_next_) std::copy_n(current_, 2, next_);
    }

    // Declared first because step_, chunk_ and consumed_ are initialised through it, once the
    // constructor's parameter has been moved from.
    std::unique_ptr<platform::PcmStream> source_;
    const int output_rate_;
    const std::uint64_t step_;
    std::vector<std::int16_t> chunk_;
    std::size_t chunk_length_ = 0;
    std::size_t chunk_position_ = 0;
    bool primed_ = false;
    bool has_current_ = false;
    bool has_next_ = false;
    float current_[2] = {0, 0};
    float next_[2] = {0, 0};
    std::uint64_t fraction_ = 0;
    std::uint64_t consumed_ = 0;
};

}  // namespace

std::unique_ptr<platform::PcmStream> frame_by_frame_output_stream(std::unique_ptr<platform::PcmStream> source,
                                                                  int output_rate_hz) {
    return std::make_unique<FrameByFrameRateStream>(std::move(source), output_rate_hz);
}

}  // namespace platform_test
