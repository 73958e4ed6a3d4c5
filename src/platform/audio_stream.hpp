// Streamed sound for the mixer: a source that is pulled a period at a time instead of being held
// decoded whole (music tracks), with a buffer-backed source and a converter to the mixer's output
// rate and stereo layout. The mixer calls a stream only under its own lock, from the device thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio_mixer.hpp"

namespace platform {

class PcmStream {
public:
    virtual ~PcmStream() = default;

    // Writes up to `frames` interleaved 16-bit frames of `channels()` channels at `sample_rate()`
    // into `out` and returns how many it wrote; fewer than asked only at the end of the stream.
    virtual std::size_t read(std::int16_t* out, std::size_t frames) = 0;
    // Moves to a frame counted from the start; false when the stream cannot go there.
    virtual bool seek(std::uint64_t frame) = 0;
    virtual std::uint64_t position() const = 0;
    virtual int sample_rate() const = 0;
    virtual int channels() const = 0;
    // Where a looping voice goes back to when the stream ends (an intro plays once).
    virtual std::uint64_t loop_start() const { return 0; }
};

// Plays a whole decoded 16-bit buffer (mono or stereo) as a stream, looping from `loop_start`.
class PcmBufferStream final : public PcmStream {
public:
    // Null when the buffer is not 16-bit mono or stereo at a playable rate.
    static std::unique_ptr<PcmBufferStream> make(std::shared_ptr<const PcmBuffer> buffer,
                                                 std::uint64_t loop_start_frame = 0);

    std::size_t read(std::int16_t* out, std::size_t frames) override;
    bool seek(std::uint64_t frame) override;
    std::uint64_t position() const override { return position_; }
    int sample_rate() const override { return buffer_->format.sample_rate; }
    int channels() const override { return buffer_->format.channels; }
    std::uint64_t loop_start() const override { return loop_start_; }

private:
    PcmBufferStream(std::shared_ptr<const PcmBuffer> buffer, std::uint64_t loop_start);

    std::shared_ptr<const PcmBuffer> buffer_;
    std::uint64_t position_ = 0;
    std::uint64_t loop_start_ = 0;
};

// The mixer takes streams in its own layout: stereo at its output rate. This wraps any stream so it
// reads that way, duplicating mono and converting the rate by linear interpolation; a stream that
// already matches is returned as it is. Positions stay in the source's frames.
std::unique_ptr<PcmStream> make_output_stream(std::unique_ptr<PcmStream> source, int output_rate_hz);

}  // namespace platform
