// The headless sink renders on the caller's thread, on demand.
#include "platform/headless/headless_audio.hpp"

namespace platform {

std::string HeadlessAudio::description() const {
    return "headless capture, " + std::to_string(mixer().output_rate_hz()) +
           " Hz stereo";
}

void HeadlessAudio::render(std::size_t frames) {
    const std::size_t start = captured_.size();
    captured_.resize(start + frames * kOutputChannels);
    mixer().mix(captured_.data() + start, frames);
}

}  // namespace platform
