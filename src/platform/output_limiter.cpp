// The limiter's gain: each stretch between two frames asks for the gain that keeps its first frame
// and the three points estimated between them under the ceiling. That gain binds every frame the
// estimate is made from, so that around a peak the filter meets one flat gain, and the gain of the
// frames after is the same as the gain of the frames they are estimated from. The least gain
// asked over a window reaching one box ahead of the frame being given out is taken at once, lets
// go slowly, and is averaged over the box, so that the gain glides down to a peak's need and holds
// it across the peak. Averaging the window's minimum over a box no longer than the look-ahead can
// never end above what any frame in it asked for, which is why nothing passes the ceiling.
#include "platform/output_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Full scale of the float mix, the 16-bit output's largest sample.
constexpr float kFullScale = 32767.0f;
// A turn-down this small (a ten-thousandth of a decibel) changes no 16-bit sample: it counts as none.
constexpr float kNoReduction = 1e-5f;

std::size_t lookahead_frames_of(int rate_hz) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kLimiterLookaheadMs * 1e-3 * rate_hz)));
}

// The interpolating kernel: the ideal one (sin x / x) shaped by a window that ends at the filter's
// reach.
double kernel_at(double frames_away, double reach) {
    constexpr double kPi = 3.14159265358979323846;
    if (std::fabs(frames_away) >= reach) return 0.0;
    const double window = 0.5 * (1.0 + std::cos(kPi * frames_away / reach));
    if (frames_away == 0.0) return window;
    return window * std::sin(kPi * frames_away) / (kPi * frames_away);
}

// Four floats side by side in one register (GCC's and Clang's vector extension): the four points
// of a stretch are summed together, each its own sum in its own order, which the compilers do not
// find by themselves in the loop written out.
using Float4 = float __attribute__((vector_size(16)));

// The four points of a stretch from the frames around it, oldest first.
template <std::size_t kTaps>
Float4 points_of(const float (&taps)[kTaps][4], const float* frames) {
    Float4 points = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::size_t k = 0; k < kTaps; ++k) {
        Float4 weights;
        std::memcpy(&weights, taps[k], sizeof weights);
        points += weights * frames[k];
    }
    return points;
}

std::int16_t rounded(float value) {
    return static_cast<std::int16_t>(std::lrintf(std::clamp(value, -32768.0f, 32767.0f)));
}

}  // namespace

OutputLimiter::OutputLimiter(int rate_hz)
    : box_(lookahead_frames_of(std::max(rate_hz, 1))),
      delay_(box_ + kPeakTaps - 2),
      window_(box_ + kPeakTaps - 1),
      ceiling_(static_cast<float>(kFullScale * std::pow(10.0, kLimiterCeilingDbtp / 20.0))),
      release_(static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseMs * 1e-3 * std::max(rate_hz, 1))))),
      delayed_(2 * delay_),
      minima_(window_ + 1),
      box_values_(box_) {
    // Tap k stands k - 5 frames from the stretch's first frame, less a quarter of a frame per
    // point p along it; the first point is that frame itself. Each point's weights add up to 1, so
    // that a steady level reads as itself.
    constexpr std::size_t kFirst = kPeakTaps / 2 - 1;
    taps_[kFirst][0] = 1.0f;
    for (int p = 1; p < 4; ++p) {
        double weights[kPeakTaps];
        double sum = 0.0;
        for (std::size_t k = 0; k < kPeakTaps; ++k) {
            weights[k] = kernel_at(static_cast<double>(k) - static_cast<double>(kFirst) - p / 4.0, kPeakTaps / 2.0);
            sum += weights[k];
        }
        for (std::size_t k = 0; k < kPeakTaps; ++k) taps_[k][p] = static_cast<float>(weights[k] / sum);
    }
    double reach = 1.0;
    for (int p = 0; p < 4; ++p) {
        double magnitudes = 0.0;
        for (std::size_t k = 0; k < kPeakTaps; ++k) magnitudes += std::fabs(static_cast<double>(taps_[k][p]));
        reach = std::max(reach, magnitudes);
    }
    // A thousandth below, for the rounding of the estimate's float sums.
    quiet_level_ = static_cast<float>(ceiling_ / reach * (1.0 - 1e-3));
    reset();
}

void OutputLimiter::reset() {
    std::fill(delayed_.begin(), delayed_.end(), 0.0f);
    delayed_at_ = 0;
    for (auto& channel : recent_) std::fill(std::begin(channel), std::end(channel), 0.0f);
    recent_at_ = 0;
    quiet_run_ = kPeakTaps;
    minima_first_ = 0;
    minima_count_ = 0;
    frame_ = 0;
    reduction_ = 0.0f;
    std::fill(box_values_.begin(), box_values_.end(), 1.0f);
    box_at_ = 0;
    box_sum_ = static_cast<double>(box_);
    box_below_one_ = 0;
}

float OutputLimiter::required_gain(float left, float right) {
    recent_at_ = recent_at_ + 1 == kPeakTaps ? 0 : recent_at_ + 1;
    const float newest[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        recent_[c][recent_at_] = newest[c];
        recent_[c][recent_at_ + kPeakTaps] = newest[c];
    }
    quiet_run_ = std::fabs(left) <= quiet_level_ && std::fabs(right) <= quiet_level_
                     ? std::min(quiet_run_ + 1, kPeakTaps)
                     : 0;
    if (quiet_run_ >= kPeakTaps) return 1.0f;
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c) {
        const Float4 points = points_of(taps_, &recent_[c][recent_at_ + 1]);
        for (int p = 0; p < 4; ++p) peak = std::max(peak, std::fabs(points[p]));
    }
    return peak > ceiling_ ? ceiling_ / peak : 1.0f;
}

void OutputLimiter::push_requirement(float gain) {
    const std::size_t capacity = minima_.size();
    const auto slot = [&](std::size_t i) {
        const std::size_t at = minima_first_ + i;
        return at < capacity ? at : at - capacity;
    };
    // Rising minima: an older frame asking no less than this one can never be the least again.
    while (minima_count_ > 0 && minima_[slot(minima_count_ - 1)].gain >= gain) --minima_count_;
    minima_[slot(minima_count_)] = {frame_, gain};
    ++minima_count_;
    while (minima_[minima_first_].frame + window_ <= frame_) {
        minima_first_ = minima_first_ + 1 == capacity ? 0 : minima_first_ + 1;
        --minima_count_;
    }
}

float OutputLimiter::smoothed_gain(float envelope) {
    float& slot = box_values_[box_at_];
    box_below_one_ -= slot < 1.0f ? 1 : 0;
    box_sum_ += static_cast<double>(envelope) - slot;
    slot = envelope;
    box_below_one_ += envelope < 1.0f ? 1 : 0;
    box_at_ = box_at_ + 1 == box_ ? 0 : box_at_ + 1;
    // A box of untouched frames plays at exactly 1, whatever rounding the running sum gathered.
    if (box_below_one_ == 0) {
        box_sum_ = static_cast<double>(box_);
        return 1.0f;
    }
    return static_cast<float>(std::min(box_sum_ / static_cast<double>(box_), 1.0));
}

void OutputLimiter::process(const float* in, std::int16_t* out, std::size_t frames, float* gains) {
    for (std::size_t k = 0; k < frames; ++k) {
        const float left = in[2 * k];
        const float right = in[2 * k + 1];
        push_requirement(required_gain(left, right));
        const float least = minima_[minima_first_].gain;
        // Kept as the turn-down, which shrinks by a share each frame: near 1 a float gain could
        // not take such small steps and would stay a hair below 1 for good.
        reduction_ = std::max(1.0f - least, reduction_ * (1.0f - release_));
        if (reduction_ < kNoReduction) reduction_ = 0.0f;
        const float gain = smoothed_gain(1.0f - reduction_);

        float* held = &delayed_[2 * delayed_at_];
        out[2 * k] = rounded(held[0] * gain);
        out[2 * k + 1] = rounded(held[1] * gain);
        if (gains != nullptr) gains[k] = gain;
        held[0] = left;
        held[1] = right;
        delayed_at_ = delayed_at_ + 1 == delay_ ? 0 : delayed_at_ + 1;
        ++frame_;
    }
}

void OutputLimiter::preview_pending(std::int16_t* out, float* gains) const {
    OutputLimiter ahead = *this;
    const std::vector<float> silence(2 * delay_, 0.0f);
    ahead.process(silence.data(), out, delay_, gains);
}

}  // namespace platform
