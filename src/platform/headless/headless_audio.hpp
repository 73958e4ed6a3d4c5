// The headless audio sink: a device with no sound card behind it. Nothing plays by itself; a test
// asks for a number of frames, and the mixer's output is appended to a capture it can read back,
// so what the engine plays is checked sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_mixer.hpp"

namespace platform {

class HeadlessAudio final : public AudioDevice {
public:
    explicit HeadlessAudio(int output_rate_hz = kDefaultOutputRateHz) : AudioDevice(output_rate_hz) {}

    std::string description() const override;

    // Mixes `frames` stereo frames and appends them to the capture.
    void render(std::size_t frames);
    // Interleaved stereo, left first, everything rendered since the last clear.
    const std::vector<std::int16_t>& captured() const { return captured_; }
    void clear_captured() { captured_.clear(); }

private:
    std::vector<std::int16_t> captured_;
};

}  // namespace platform
