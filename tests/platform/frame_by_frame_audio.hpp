// The output limiter and the converter to the mixer's layout written the plain way, a frame at a
// time, for the tests that hold the mixer's block-at-a-time roads to them sample for sample. They
// follow the same arithmetic in the same order: any float that differs shows as a changed sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_stream.hpp"

namespace platform_test {

class FrameByFrameLimiter {
public:
    explicit FrameByFrameLimiter(int rate_hz);

    std::size_t latency_frames() const { return delay_; }
    void process(const float* in, std::int16_t* out, std::size_t frames, float* gains);

private:
    struct Requirement {
        std::uint64_t frame;
        float gain;
    };
    static constexpr std::size_t kPeakTaps = 12;

    float required_gain(float left, float right);
    void push_requirement(float gain);
    float smoothed_gain(float envelope);

    const std::size_t box_;
    const std::size_t delay_;
    const std::size_t window_;
    const float ceiling_;
    const float release_;
    float quiet_level_ = 0.0f;
    std::size_t quiet_run_ = kPeakTaps;
    std::vector<float> delayed_;
    std::size_t delayed_at_ = 0;
    float taps_[kPeakTaps][4] = {};
    float recent_[2][2 * kPeakTaps] = {};
    std::size_t recent_at_ = 0;
    std::vector<Requirement> minima_;
    std::size_t minima_first_ = 0;
    std::size_t minima_count_ = 0;
    std::uint64_t frame_ = 0;
    float reduction_ = 0.0f;
    std::vector<float> box_values_;
    std::size_t box_at_ = 0;
    double box_sum_ = 0.0;
    std::size_t box_below_one_ = 0;
};

// Stereo at `output_rate_hz` from any mono or stereo stream, by linear interpolation.
std::unique_ptr<platform::PcmStream> frame_by_frame_output_stream(std::unique_ptr<platform::PcmStream> source,
                                                                  int output_rate_hz);

}  // namespace platform_test
