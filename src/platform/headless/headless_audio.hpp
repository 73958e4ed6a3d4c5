// The headless sink: a device with no sound card behind it. Nothing plays by itself; a test asks
// for a number of frames, and the mixer's output is appended to a capture it can read back, so
// what the engine plays is checked sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_mixer.hpp"

namespace platform {

class HeadlessAudio final : public AudioDevice {
public:
    explicit HeadlessAudio(int output_rate_hz = kDefaultOutputRateHz);

    std::string description() const override;

    // Mixes `frames` stereo frames and appends them to the capture.
    void render(std::size_t frames);
    // Interleaved stereo, left first, everything rendered since the last clear. The capture keeps
    // the voices' own time: the limiter's look-ahead delay is taken out, and the frames it still
    // holds stand at the end as they would come out if nothing more played, so a sound started
    // before a render starts at that render's first frame, as on a device without the delay.
    const std::vector<std::int16_t>& captured() const { return captured_; }
    // The limiter's gain for each captured frame (1 where the mix passed untouched).
    const std::vector<float>& captured_gains() const { return gains_; }
    void clear_captured();

private:
    void show_pending();

    std::vector<std::int16_t> captured_;
    std::vector<float> gains_;
    std::size_t settled_frames_ = 0;  // captured frames the limiter has given out for good
    std::size_t to_skip_ = 0;         // frames to come that were already shown as pending
    std::vector<std::int16_t> scratch_;
    std::vector<float> scratch_gains_;
};

}  // namespace platform
