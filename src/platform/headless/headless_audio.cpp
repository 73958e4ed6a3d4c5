// The headless sink renders on the caller's thread, on demand.
#include "platform/headless/headless_audio.hpp"

#include <algorithm>

namespace platform {

HeadlessAudio::HeadlessAudio(int output_rate_hz) : AudioDevice(output_rate_hz) {
    // The limiter first gives out the silence its look-ahead starts with.
    to_skip_ = mixer().latency_frames();
    show_pending();
}

std::string HeadlessAudio::description() const {
    return "headless capture, " + std::to_string(mixer().output_rate_hz()) +
           " Hz stereo";
}

void HeadlessAudio::render(std::size_t frames) {
    scratch_.resize(frames * kOutputChannels);
    scratch_gains_.resize(frames);
    mixer().mix(scratch_.data(), frames, scratch_gains_.data());
    const std::size_t skipped = std::min(to_skip_, frames);
    to_skip_ -= skipped;
    captured_.resize(settled_frames_ * kOutputChannels);
    gains_.resize(settled_frames_);
    captured_.insert(captured_.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(skipped * kOutputChannels), scratch_.end());
    gains_.insert(gains_.end(), scratch_gains_.begin() + static_cast<std::ptrdiff_t>(skipped), scratch_gains_.end());
    settled_frames_ = gains_.size();
    show_pending();
}

void HeadlessAudio::clear_captured() {
    captured_.clear();
    gains_.clear();
    settled_frames_ = 0;
    // What the look-ahead holds now was part of the capture just cleared.
    to_skip_ = mixer().latency_frames();
    show_pending();
}

void HeadlessAudio::show_pending() {
    // Only the frames rendered since the last clear: after one, the look-ahead first holds frames
    // of before it, which are still to be skipped.
    const std::size_t pending = mixer().latency_frames();
    scratch_.resize(pending * kOutputChannels);
    scratch_gains_.resize(pending);
    mixer().preview_pending(scratch_.data(), scratch_gains_.data());
    const std::size_t shown = std::min(to_skip_, pending);
    captured_.insert(captured_.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(shown * kOutputChannels), scratch_.end());
    gains_.insert(gains_.end(), scratch_gains_.begin() + static_cast<std::ptrdiff_t>(shown), scratch_gains_.end());
}

}  // namespace platform
