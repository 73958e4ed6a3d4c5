// The converter to the mixer's layout works a run of frames at a time; played frame by frame the
// plain way it gives the same samples, bit for bit: streams of both layouts at rates up, down and
// even, of any length, read in any sizes, past their end and after a seek.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_by_frame_audio.hpp"
#include "pcm_samples.hpp"
#include "platform/audio_stream.hpp"

namespace {

constexpr int kRate = 44100;

double noise_at(std::size_t k, int c) {
    std::uint32_t state = static_cast<std::uint32_t>(2 * k + c) * 2654435761u + 12345u;
    state ^= state >> 15;
    state *= 2246822519u;
    state ^= state >> 13;
    return (state & 0xFFFF) / 32767.5 - 1.0;
}

// A buffer stream that gives at most `most` frames a read, as a decoder giving out what it has.
class TricklingStream final : public platform::PcmStream {
public:
    TricklingStream(std::unique_ptr<platform::PcmStream> source, std::size_t most)
        : source_(std::move(source)), most_(most) {}
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        return source_->read(out, std::min(frames, most_));
    }
    bool seek(std::uint64_t frame) override { return source_->seek(frame); }
    std::uint64_t position() const override { return source_->position(); }
    int sample_rate() const override { return source_->sample_rate(); }
    int channels() const override { return source_->channels(); }

private:
    std::unique_ptr<platform::PcmStream> source_;
    std::size_t most_;
};

TEST(BlockRoads, TheConverterGivesTheFrameByFrameFramesAndPositionsForAnyLayoutRateAndReads) {
    struct Case {
        int channels, rate;
        std::size_t frames, trickle;
    };
    const Case cases[] = {
        {1, 22050, 1500, 512}, {2, 22050, 1500, 512}, {1, 22050, 0, 512},     {1, 22050, 1, 512},
        {1, 22050, 2, 512},    {1, 22050, 512, 512},  {1, 22050, 513, 512},   {1, 22050, 1025, 100},
        {1, 44100, 1300, 512}, {1, 11025, 700, 512},  {2, 32000, 1300, 512},  {2, 48000, 1300, 512},
        {1, 96000, 1300, 37},  {2, 8000, 300, 512},   {1, 100000, 2000, 512},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> samples(c.frames * static_cast<std::size_t>(c.channels));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(std::lround(32767.0 * noise_at(i, 0)));
        }
        if (!samples.empty()) samples[0] = -32768;
        const auto buffer = platform_test::pcm16(c.channels, c.rate, samples);
        for (std::size_t read_size : {std::size_t{1}, std::size_t{7}, std::size_t{1024}}) {
            SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz, " +
                         std::to_string(c.frames) + " frames, reads of " + std::to_string(read_size));
            const auto source = [&] {
                return std::make_unique<TricklingStream>(platform::PcmBufferStream::make(buffer), c.trickle);
            };
            const auto block = platform::make_output_stream(source(), kRate);
            const auto plain = platform_test::frame_by_frame_output_stream(source(), kRate);
            std::vector<std::int16_t> a(2 * read_size), b(2 * read_size);
            // To the end and past it, then again after a seek into the middle, and once more from 0.
            for (std::uint64_t seek_to : {std::uint64_t{0}, std::uint64_t{c.frames / 3}, std::uint64_t{0}}) {
                ASSERT_EQ(block->seek(seek_to), plain->seek(seek_to));
                for (int reads = 0;; ++reads) {
                    const std::size_t got = block->read(a.data(), read_size);
                    ASSERT_EQ(got, plain->read(b.data(), read_size)) << "read " << reads;
                    ASSERT_TRUE(
                        std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(2 * got), b.begin()))
                        << "read " << reads;
                    ASSERT_EQ(block->position(), plain->position()) << "read " << reads;
                    if (got == 0) break;
                }
            }
        }
    }
}

}  // namespace
