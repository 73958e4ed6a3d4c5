// The frame-at-a-time rate converter (see the header).
#include "frame_by_frame_audio.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform_test {

namespace {

std::int16_t rounded(float value) {
    return static_cast<std::int16_t>(std::lrintf(std::clamp(value, -32768.0f, 32767.0f)));
}

constexpr std::size_t kChunkFrames = 512;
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

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        if (!primed_) prime();
        std::size_t written = 0;
        while (written < frames && has_current_) {
            const float t = static_cast<float>(fraction_) * (1.0f / 4294967296.0f);
            for (int c = 0; c < 2; ++c)
                out[2 * written + c] = rounded(current_[c] + (next_[c] - current_[c]) * t);
            ++written;
            fraction_ += step_;
            while (fraction_ >= kOneFrame && has_current_) {
                fraction_ -= kOneFrame;
                advance();
            }
        }
        return written;
    }
    bool seek(std::uint64_t frame) override {
        if (!source_->seek(frame)) return false;
        consumed_ = frame;
        chunk_length_ = 0;
        chunk_position_ = 0;
        primed_ = false;
        return true;
    }
    std::uint64_t position() const override { return consumed_; }
    int sample_rate() const override { return output_rate_; }
    int channels() const override { return 2; }
    std::uint64_t loop_start() const override { return source_->loop_start(); }

private:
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
        if (!has_next_) std::copy_n(current_, 2, next_);
    }
    void advance() {
        ++consumed_;
        has_current_ = has_next_;
        std::copy_n(next_, 2, current_);
        if (has_next_) has_next_ = pull(next_);
        if (!has_next_) std::copy_n(current_, 2, next_);
    }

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
