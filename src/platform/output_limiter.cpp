// The limiter's gain: each stretch between two frames asks for the gain that keeps its first frame
// and the three points estimated between them under the ceiling. That gain binds every frame the
// estimate is made from, so that around a peak the filter meets one flat gain, and the gain of the
// frames after is the same as the gain of the frames they are estimated from. The least gain
// asked over a window reaching one box ahead of the frame being given out is taken at once, lets
// go slowly, and is averaged over the box, so that the gain glides down to a peak's need and holds
// it across the peak. Averaging the window's minimum over a box no longer than the look-ahead can
// never end above what any frame in it asked for, which is why nothing passes the ceiling.
// Frames go through a block at a time, each stage over the whole block (the estimates side by side
// in vectors, the least over each window without a branch per frame), with the same arithmetic a
// frame on its own would meet, so that every sample comes out as frame by frame it would.
#include "platform/output_limiter.hpp"

#include "platform/sample_rounding.hpp"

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
    return std::max<std::size_t>(1,
                                 static_cast<std::size_t>(std::lround(kLimiterLookaheadMs * 1e-3 * rate_hz)));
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

// Frames whose gains are estimated side by side, a lane each (GCC's and Clang's vector
// extension). Each lane sums its four points in the order a frame on its own would, so that the
// floats come out the same; the compilers do not find this in the loop written frame by frame.
template <std::size_t kLanes>
struct Lanes;
template <>
struct Lanes<4> {
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
};
template <>
struct Lanes<8> {
    using Floats = float __attribute__((vector_size(32)));
    using Ints = std::int32_t __attribute__((vector_size(32)));
};

// The gains kLanes frames in a row require, from the kTaps frames per channel that end at each
// (`channels` from the first one's oldest on): the ceiling over the largest magnitude among the
// four points of either channel, or 1 where that stays under the ceiling. Always inlined, so that
// it is compiled for the instructions of the function it is called from.
template <std::size_t kLanes, std::size_t kTaps>
[[gnu::always_inline]] inline void estimate_lanes(const float (&taps)[kTaps][4], const float* left,
                                                  const float* right, float ceiling, float* required) {
    using FloatRun = typename Lanes<kLanes>::Floats;
    using IntRun = typename Lanes<kLanes>::Ints;
    FloatRun peak = {};
    for (const float* frames : {left, right}) {
        FloatRun points[4] = {};
        for (std::size_t k = 0; k < kTaps; ++k) {
            FloatRun lanes;
            std::memcpy(&lanes, frames + k, sizeof lanes);
            for (int p = 0; p < 4; ++p) points[p] += taps[k][p] * lanes;
        }
        for (const FloatRun& point : points) {
            const IntRun magnitude = (IntRun)point & 0x7FFFFFFF;
            // As std::max(peak, magnitude) keeps the peak unless it is less.
            const IntRun larger = peak < (FloatRun)magnitude;
            peak = (FloatRun)((larger & magnitude) | (~larger & (IntRun)peak));
        }
    }
    const IntRun over = peak > ceiling;
    const FloatRun turned = ceiling / peak;
    const FloatRun one = FloatRun{} + 1.0f;
    const FloatRun gain = (FloatRun)((over & (IntRun)turned) | (~over & (IntRun)one));
    std::memcpy(required, &gain, sizeof gain);
}

// A run of frames estimated together: two halves in the registers every x86-64 processor has.
constexpr std::size_t kRunFrames = 8;

template <std::size_t kTaps>
void estimate_run(const float (&taps)[kTaps][4], const float* left, const float* right, float ceiling,
                  float* required) {
    for (std::size_t half = 0; half < kRunFrames; half += 4) {
        estimate_lanes<4>(taps, left + half, right + half, ceiling, required + half);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The whole run in one of the wider registers, where the processor has them: the same sums.
template <std::size_t kTaps>
[[gnu::target("avx")]] void estimate_run_wide(const float (&taps)[kTaps][4], const float* left,
                                              const float* right, float ceiling, float* required) {
    estimate_lanes<kRunFrames>(taps, left, right, ceiling, required);
}

bool has_wide_vectors() {
    return __builtin_cpu_supports("avx");
}
#else
bool has_wide_vectors() {
    return false;
}
#endif

}  // namespace

OutputLimiter::OutputLimiter(int rate_hz)
    : box_(lookahead_frames_of(std::max(rate_hz, 1))),
      delay_(box_ + kPeakTaps - 2),
      window_(box_ + kPeakTaps - 1),
      ceiling_(static_cast<float>(kFullScale * std::pow(10.0, kLimiterCeilingDbtp / 20.0))),
      release_(static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseMs * 1e-3 * std::max(rate_hz, 1))))),
      delayed_(2 * delay_),
      asked_(window_ - 1 + kBlockFrames),
      least_(window_ - 1 + kBlockFrames),
      wide_vectors_(has_wide_vectors()),
      box_values_(box_) {
    static_assert(kRunSpill + 1 == kRunFrames, "the history holds the last run's unused lanes");
    // Tap k stands k - 5 frames from the stretch's first frame, less a quarter of a frame per
    // point p along it; the first point is that frame itself. Each point's weights add up to 1, so
    // that a steady level reads as itself.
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
    for (auto& channel : history_) std::fill(std::begin(channel), std::end(channel), 0.0f);
    quiet_run_ = kPeakTaps;
    std::fill(asked_.begin(), asked_.end(), 1.0f);
    calm_frames_ = window_;
    reduction_ = 0.0f;
    std::fill(box_values_.begin(), box_values_.end(), 1.0f);
    box_at_ = 0;
    box_sum_ = static_cast<double>(box_);
    box_below_one_ = 0;
}

void OutputLimiter::required_gains(const float* in, std::size_t frames) {
    constexpr std::size_t kKept = kPeakTaps - 1;
    float* const required = &asked_[window_ - 1];
    std::size_t last_turn_down = frames;  // none
    for (std::size_t k = 0; k < frames; ++k) {
        history_[0][kKept + k] = in[2 * k];
        history_[1][kKept + k] = in[2 * k + 1];
    }
    for (std::size_t run = 0; run < frames; run += kRunFrames) {
        const std::size_t lanes = std::min(kRunFrames, frames - run);
        std::fill_n(required + run, lanes, 1.0f);
        // A whole run of quiet frames after a full filter's reach of them: nothing to estimate.
        if (quiet_run_ == kPeakTaps && lanes == kRunFrames) {
            Lanes<4>::Ints quiet = ~Lanes<4>::Ints{};
            for (const auto& channel : history_) {
                for (std::size_t half = 0; half < kRunFrames; half += 4) {
                    Lanes<4>::Floats levels;
                    std::memcpy(&levels, channel + kKept + run + half, sizeof levels);
                    quiet &= (Lanes<4>::Floats)((Lanes<4>::Ints)levels & 0x7FFFFFFF) <= quiet_level_;
                }
            }
            std::uint64_t halves[2];  // each lane all ones or all zeros
            std::memcpy(halves, &quiet, sizeof halves);
            if ((halves[0] & halves[1]) == ~std::uint64_t{0}) continue;
        }
        bool estimates[kRunFrames] = {};
        bool any = false;
        for (std::size_t j = 0; j < lanes; ++j) {
            const float left = history_[0][kKept + run + j];
            const float right = history_[1][kKept + run + j];
            quiet_run_ = std::fabs(left) <= quiet_level_ && std::fabs(right) <= quiet_level_
                             ? std::min(quiet_run_ + 1, kPeakTaps)
                             : 0;
            estimates[j] = quiet_run_ < kPeakTaps;
            any = any || estimates[j];
        }
        if (!any) continue;
        float estimated[kRunFrames];
#if defined(__x86_64__) && defined(__GNUC__)
        if (wide_vectors_) {
            estimate_run_wide(taps_, &history_[0][run], &history_[1][run], ceiling_, estimated);
        } else {
            estimate_run(taps_, &history_[0][run], &history_[1][run], ceiling_, estimated);
        }
#else
        estimate_run(taps_, &history_[0][run], &history_[1][run], ceiling_, estimated);
#endif
        for (std::size_t j = 0; j < lanes; ++j) {
            if (!estimates[j]) continue;
            required[run + j] = estimated[j];
            if (estimated[j] < 1.0f) last_turn_down = run + j;
        }
    }
    for (auto& channel : history_) std::copy_n(channel + frames, kKept, channel);
    calm_frames_ = last_turn_down < frames ? frames - 1 - last_turn_down
                                           : std::min(calm_frames_ + frames, window_ + frames);
}

void OutputLimiter::least_gains(std::size_t frames) {
    // The least over spans of 1, 2, 4, ... frames, each from two of half the length, up to the
    // longest power of two in the window; a window is then covered by two such spans, one from
    // its first frame and one that ends at its last. A float's minimum is exact: any way of
    // taking it gives the same least.
    const std::size_t count = window_ - 1 + frames;
    float* const least = least_.data();
    if (calm_frames_ >= count) {
        // A mix under the ceiling asks for nothing anywhere near.
        std::fill_n(least, frames, 1.0f);
    } else {
        std::copy_n(asked_.begin(), count, least);
        std::size_t span = 1;
        for (; 2 * span <= window_; span *= 2) {
            for (std::size_t i = 0; i + span < count; ++i) least[i] = std::min(least[i], least[i + span]);
        }
        const std::size_t second = window_ - span;
        for (std::size_t k = 0; k < frames; ++k) least[k] = std::min(least[k], least[k + second]);
    }
}

void OutputLimiter::played_gains(std::size_t frames, float* played) {
    // The state in locals for the loop: the compiler keeps them in registers, not in the object.
    const float* const least = least_.data();
    float reduction = reduction_;
    float* const box = box_values_.data();
    std::size_t box_at = box_at_;
    double box_sum = box_sum_;
    std::size_t below_one = box_below_one_;
    const float keep = 1.0f - release_;
    const double box_frames = static_cast<double>(box_);
    for (std::size_t k = 0; k < frames; ++k) {
        if (least[k] == 1.0f && below_one == 0) {
            // No frame in the window asks for less than 1 and the box holds no turn-down (so
            // nothing lets go either): the frames from here whose windows ask for nothing play
            // at 1.
            std::size_t end = k + 1;
            while (end < frames && least[end] == 1.0f) ++end;
            std::fill(played + k, played + end, 1.0f);
            box_at = (box_at + (end - k)) % box_;
            reduction = 0.0f;
            k = end - 1;
            continue;
        }
        // Kept as the turn-down, which shrinks by a share each frame: near 1 a float gain could
        // not take such small steps and would stay a hair below 1 for good.
        reduction = std::max(1.0f - least[k], reduction * keep);
        if (reduction < kNoReduction) reduction = 0.0f;
        const float envelope = 1.0f - reduction;

        float& slot = box[box_at];
        below_one -= slot < 1.0f ? 1 : 0;
        box_sum += static_cast<double>(envelope) - slot;
        slot = envelope;
        below_one += envelope < 1.0f ? 1 : 0;
        box_at = box_at + 1 == box_ ? 0 : box_at + 1;
        // A box of untouched frames plays at exactly 1, whatever rounding the running sum gathered.
        if (below_one == 0) {
            box_sum = box_frames;
            played[k] = 1.0f;
        } else {
            played[k] = static_cast<float>(std::min(box_sum / box_frames, 1.0));
        }
    }
    reduction_ = reduction;
    box_at_ = box_at;
    box_sum_ = box_sum;
    box_below_one_ = below_one;
}

void OutputLimiter::play_delayed(const float* in, std::int16_t* out, const float* played,
                                 std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        // The ring's frames from delayed_at_ to its end, or as many as are left.
        const std::size_t count = std::min(frames - done, delay_ - delayed_at_);
        float* held = &delayed_[2 * delayed_at_];
        round_scaled_frames(held, played + done, out + 2 * done, count);
        std::copy_n(in + 2 * done, 2 * count, held);
        done += count;
        delayed_at_ = delayed_at_ + count == delay_ ? 0 : delayed_at_ + count;
    }
}

void OutputLimiter::process(const float* in, std::int16_t* out, std::size_t frames, float* gains) {
    float played[kBlockFrames];
    for (std::size_t first = 0; first < frames; first += kBlockFrames) {
        const std::size_t count = std::min(kBlockFrames, frames - first);
        required_gains(in + 2 * first, count);
        // A calm block (nothing asked in it or the window before) takes no minima, and its frames
        // play at 1 in one stretch where the box holds no turn-down either.
        least_gains(count);
        played_gains(count, played);
        std::copy_n(asked_.begin() + static_cast<std::ptrdiff_t>(count), window_ - 1, asked_.begin());
        play_delayed(in + 2 * first, out + 2 * first, played, count);
        if (gains != nullptr) std::copy_n(played, count, gains + first);
    }
}

void OutputLimiter::preview_pending(std::int16_t* out, float* gains) const {
    OutputLimiter ahead = *this;
    const std::vector<float> silence(2 * delay_, 0.0f);
    ahead.process(silence.data(), out, delay_, gains);
}

}  // namespace platform
