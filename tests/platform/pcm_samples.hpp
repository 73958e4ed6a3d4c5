// Sample buffers for the mixer's tests: 16-bit little-endian samples of any layout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_mixer.hpp"

namespace platform_test {

inline std::shared_ptr<platform::PcmBuffer> pcm16(int channels, int rate, const std::vector<std::int16_t>& samples) {
    auto buffer = std::make_shared<platform::PcmBuffer>();
    buffer->format = {channels, rate, 16};
    for (std::int16_t s : samples) {
        buffer->bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        buffer->bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return buffer;
}

}  // namespace platform_test
