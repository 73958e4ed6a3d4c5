// The buffer-backed stream and the converter to the mixer's layout. The converter pulls its source
// in small chunks into a buffer it keeps, so a steady stream allocates nothing per period.
#include "platform/audio_stream.hpp"

#include "platform/sample_rounding.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

std::unique_ptr<PcmBufferStream> PcmBufferStream::make(std::shared_ptr<const PcmBuffer> buffer,
                                                       std::uint64_t loop_start_frame) {
    if (buffer == nullptr || buffer->format.bits_per_sample != 16 || !buffer->format.is_playable())
        return nullptr;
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

// Frames of `Channels` floats, `current` one whole frame into `frames` and `fraction` of the next
// on, each output frame the interpolation between the source frames on either side of its time.
// The caller has every source frame the loop reaches in `frames`: nothing to test per frame.
template <int Channels>
std::uint64_t interpolate_span(const float* frames, std::uint64_t position, std::uint64_t step,
                               std::int16_t* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const float* current = frames + Channels * static_cast<std::size_t>(position >> 32);
        // Under 2^32, so the signed conversion (one instruction) gives the same float.
        const float t = static_cast<float>(static_cast<std::int64_t>(position & (kOneFrame - 1))) *
                        (1.0f / 4294967296.0f);
        for (int c = 0; c < 2; ++c) {
            const int from = Channels == 1 ? 0 : c;
            out[2 * k + c] = rounded_sample(current[from] + (current[Channels + from] - current[from]) * t);
        }
        position += step;
    }
    return position;
}

// The same for a mono source at exactly half the output rate, the game's music: the output frames
// fall on each source frame and halfway to the next, so four source frames give eight output frames
// at once, with the same floats as the loop above.
std::uint64_t double_rate_mono_span(const float* frames, std::uint64_t position, std::int16_t* out,
                                    std::size_t count) {
    constexpr std::uint64_t kHalf = kOneFrame / 2;
    std::size_t k = 0;
#if defined(__SSE2__)
    if ((position & (kOneFrame - 1)) == kHalf && count > 0) {
        position = interpolate_span<1>(frames, position, kHalf, out, 1);
        k = 1;
    }
    if ((position & (kOneFrame - 1)) == 0) {
        for (; k + 8 <= count; k += 8) {
            const float* current = frames + static_cast<std::size_t>(position >> 32);
            const __m128 from = _mm_loadu_ps(current);
            const __m128 rise = _mm_sub_ps(_mm_loadu_ps(current + 1), from);
            const __m128i on = rounded_lanes(_mm_add_ps(from, _mm_mul_ps(rise, _mm_setzero_ps())));
            const __m128i between = rounded_lanes(_mm_add_ps(from, _mm_mul_ps(rise, _mm_set1_ps(0.5f))));
            // on0 between0 on1 between1 ..., then each twice for the two channels.
            const __m128i in_order =
                _mm_packs_epi32(_mm_unpacklo_epi32(on, between), _mm_unpackhi_epi32(on, between));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_unpacklo_epi16(in_order, in_order));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k + 8),
                             _mm_unpackhi_epi16(in_order, in_order));
            position += 4 * kOneFrame;
        }
    }
#endif
    return interpolate_span<1>(frames, position, kHalf, out + 2 * k, count - k);
}

// Stereo at the output rate from any stream: each output frame interpolates between the source
// frames on either side of its time. The source is held a chunk at a time as floats, so that the
// frames between two pulls are given out by a loop with nothing to decide.
class OutputRateStream final : public PcmStream {
public:
    OutputRateStream(std::unique_ptr<PcmStream> source, int output_rate)
        : source_(std::move(source)),
          output_rate_(output_rate),
          channels_(source_->channels()),
          step_(static_cast<std::uint64_t>(static_cast<double>(source_->sample_rate()) / output_rate *
                                           kFractionScale)),
          chunk_(kChunkFrames * static_cast<std::size_t>(channels_)),
          held_((kChunkFrames + 1) * static_cast<std::size_t>(channels_)) {
        consumed_ = source_->position();
    }

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        if (!primed_) prime();
        std::size_t written = 0;
        while (written < frames) {
            const std::uint64_t at = consumed_ - held_first_;
            if (at + 1 >= held_count_ && !source_ended_) {
                hold_next_chunk();
                continue;
            }
            if (at >= held_count_) {
                // Past the source's last frame, which is as far as a stream can have been read.
                consumed_ = held_first_ + held_count_;
                break;
            }
            if (at + 1 == held_count_) {
                // The source's last frame holds its value for its last interpolation.
                const float* last = held_.data() + channels_ * at;
                for (int c = 0; c < 2; ++c) {
                    const float value = last[channels_ == 1 ? 0 : c];
                    out[2 * written + c] = rounded_sample(value + (value - value) * fraction_as_float());
                }
                ++written;
                fraction_ += step_;
                if (fraction_ >= kOneFrame) {
                    fraction_ -= kOneFrame;
                    ++consumed_;
                }
                continue;
            }
            // Output frames while the frame after the current one is held.
            const std::uint64_t position = at << 32 | fraction_;
            const std::uint64_t limit = static_cast<std::uint64_t>(held_count_ - 1) << 32;
            const std::size_t count = static_cast<std::size_t>(
                std::min<std::uint64_t>((limit - position + step_ - 1) / step_, frames - written));
            const std::uint64_t after =
                channels_ == 2 ? interpolate_span<2>(held_.data(), position, step_, out + 2 * written, count)
                : step_ == kOneFrame / 2
                    ? double_rate_mono_span(held_.data(), position, out + 2 * written, count)
                    : interpolate_span<1>(held_.data(), position, step_, out + 2 * written, count);
            written += count;
            consumed_ = held_first_ + (after >> 32);
            fraction_ = after & (kOneFrame - 1);
        }
        return written;
    }

    bool seek(std::uint64_t frame) override {
        if (!source_->seek(frame)) return false;
        consumed_ = frame;
        primed_ = false;
        return true;
    }
    std::uint64_t position() const override { return consumed_; }
    int sample_rate() const override { return output_rate_; }
    int channels() const override { return 2; }
    std::uint64_t loop_start() const override { return source_->loop_start(); }

private:
    float fraction_as_float() const {
        return static_cast<float>(static_cast<std::int64_t>(fraction_)) * (1.0f / 4294967296.0f);
    }

    void prime() {
        primed_ = true;
        fraction_ = 0;
        held_first_ = consumed_;
        held_count_ = 0;
        source_ended_ = false;
    }

    // Keeps the current frame, if it is held, and reads the source's next chunk after it; frames
    // the position has already passed are dropped unread only when a step skips past the chunk.
    void hold_next_chunk() {
        const std::size_t channels = static_cast<std::size_t>(channels_);
        const std::uint64_t at = consumed_ - held_first_;
        std::size_t kept = 0;
        if (at < held_count_) {
            kept = held_count_ - static_cast<std::size_t>(at);
            std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(at * channels), kept * channels,
                        held_.begin());
            held_first_ = consumed_;
        } else {
            held_first_ += held_count_;
        }
        const std::size_t got = source_->read(chunk_.data(), kChunkFrames);
        source_ended_ = got == 0;
        std::transform(chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(got * channels),
                       held_.begin() + static_cast<std::ptrdiff_t>(kept * channels),
                       [](std::int16_t sample) { return static_cast<float>(sample); });
        held_count_ = kept + got;
    }

    std::unique_ptr<PcmStream> source_;
    const int output_rate_;
    const int channels_;
    const std::uint64_t step_;
    std::vector<std::int16_t> chunk_;
    // Source frames as floats, from the source's frame held_first_ on: the current one first after
    // each pull, and the chunk read after it.
    std::vector<float> held_;
    std::uint64_t held_first_ = 0;
    std::size_t held_count_ = 0;
    bool source_ended_ = false;
    bool primed_ = false;
    std::uint64_t fraction_ = 0;
    std::uint64_t consumed_ = 0;  // the source's frame the current output frame starts from
};

}  // namespace

std::unique_ptr<PcmStream> make_output_stream(std::unique_ptr<PcmStream> source, int output_rate_hz) {
    if (source == nullptr || output_rate_hz < 1 || source->sample_rate() < 1) return nullptr;
    if (source->channels() != 1 && source->channels() != 2) return nullptr;
    if (source->channels() == 2 && source->sample_rate() == output_rate_hz) return source;
    return std::make_unique<OutputRateStream>(std::move(source), output_rate_hz);
}

}  // namespace platform
