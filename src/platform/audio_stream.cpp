// The buffer-backed stream and the converter to the mixer's layout. The converter pulls its source
// in small chunks into a buffer it keeps, so a steady stream allocates nothing per period.
#include "platform/audio_stream.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

std::unique_ptr<PcmBufferStream> PcmBufferStream::make(std::shared_ptr<const PcmBuffer> buffer,
                                                       std::uint64_t loop_start_frame) {
    if (buffer == nullptr || buffer->format.bits_per_sample != 16 || !buffer->format.is_playable()) return nullptr;
    return std::unique_ptr<PcmBufferStream>(new PcmBufferStream(std::move(buffer), loop_start_frame));
}

PcmBufferStream::PcmBufferStream(std::shared_ptr<const PcmBuffer> buffer, std::uint64_t loop_start)
    : buffer_(std::move(buffer)), loop_start_(std::min<std::uint64_t>(loop_start, buffer_->frames())) {}

std::size_t PcmBufferStream::read(std::int16_t* out, std::size_t frames) {
    const std::uint64_t total = buffer_->frames();
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, total - position_));
    const std::size_t align = static_cast<std::size_t>(buffer_->format.block_align());
    // An empty buffer's data may be null, which memcpy must not be given even for no bytes.
    if (count > 0) std::memcpy(out, buffer_->bytes.data() + position_ * align, count * align);
    position_ += count;
    return count;
}

bool PcmBufferStream::seek(std::uint64_t frame) {
    if (frame > buffer_->frames()) return false;
    position_ = frame;
    return true;
}

namespace {

constexpr std::size_t kChunkFrames = 512;
constexpr double kFractionScale = 4294967296.0;  // 2^32
constexpr std::uint64_t kOneFrame = std::uint64_t{1} << 32;

// Stereo at the output rate from any stream: each output frame interpolates between the source
// frames on either side of its time.
class OutputRateStream final : public PcmStream {
public:
    OutputRateStream(std::unique_ptr<PcmStream> source, int output_rate)
        : source_(std::move(source)),
          output_rate_(output_rate),
          step_(static_cast<std::uint64_t>(static_cast<double>(source_->sample_rate()) / output_rate * kFractionScale)),
          chunk_(kChunkFrames * static_cast<std::size_t>(source_->channels())) {
        consumed_ = source_->position();
    }

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        if (!primed_) prime();
        std::size_t written = 0;
        while (written < frames && has_current_) {
            const float t = static_cast<float>(fraction_) * (1.0f / 4294967296.0f);
            for (int c = 0; c < 2; ++c) {
                const float value = current_[c] + (next_[c] - current_[c]) * t;
                out[2 * written + c] = static_cast<std::int16_t>(std::lrintf(std::clamp(value, -32768.0f, 32767.0f)));
            }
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
        if (source_->channels() == 1) {
            frame[0] = frame[1] = chunk_[chunk_position_];
        } else {
            frame[0] = chunk_[2 * chunk_position_];
            frame[1] = chunk_[2 * chunk_position_ + 1];
        }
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

    // The frame after the current one becomes current; at the source's end it holds its last value
    // for the last interpolation, then the stream ends.
    void advance() {
        ++consumed_;
        has_current_ = has_next_;
        std::copy_n(next_, 2, current_);
        if (has_next_) has_next_ = pull(next_);
        if (!has_next_) std::copy_n(current_, 2, next_);
    }

    std::unique_ptr<PcmStream> source_;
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

std::unique_ptr<PcmStream> make_output_stream(std::unique_ptr<PcmStream> source, int output_rate_hz) {
    if (source == nullptr || output_rate_hz < 1 || source->sample_rate() < 1) return nullptr;
    if (source->channels() != 1 && source->channels() != 2) return nullptr;
    if (source->channels() == 2 && source->sample_rate() == output_rate_hz) return source;
    return std::make_unique<OutputRateStream>(std::move(source), output_rate_hz);
}

}  // namespace platform
