// The limiter and the converter to the mixer's layout work a block of frames at a time; played
// frame by frame the plain way they give the same samples, bit for bit, whatever the signal and
// however the output is asked for: a table of signals (silence, quiet, loud under the ceiling, over
// it, edges from silence to loud and back, gains that let go to exactly 1 and stay there) in
// periods of one frame, odd lengths and whole seconds; and streams of both layouts at rates up,
// down and even, of any length, read in any sizes, past their end and after a seek.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_by_frame_audio.hpp"
#include "pcm_samples.hpp"
#include "platform/audio_stream.hpp"
#include "platform/output_limiter.hpp"

namespace {

constexpr int kRate = 44100;
const float kCeiling = static_cast<float>(32767.0 * std::pow(10.0, platform::kLimiterCeilingDbtp / 20.0));

struct Signal {
    std::string name;
    std::vector<float> frames;  // interleaved stereo
};

// `frames` stereo frames: `shape(frame, channel)` on the 16-bit scale.
template <typename Shape>
Signal signal(std::string name, std::size_t frames, Shape shape) {
    Signal made{std::move(name), std::vector<float>(2 * frames)};
    for (std::size_t k = 0; k < frames; ++k) {
        for (int c = 0; c < 2; ++c) made.frames[2 * k + c] = static_cast<float>(shape(k, c));
    }
    return made;
}

double noise_at(std::size_t k, int c) {
    std::uint32_t state = static_cast<std::uint32_t>(2 * k + c) * 2654435761u + 12345u;
    state ^= state >> 15;
    state *= 2246822519u;
    state ^= state >> 13;
    return (state & 0xFFFF) / 32767.5 - 1.0;
}

double tone(std::size_t k, double hz) {
    return std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(k) / kRate);
}

std::vector<Signal> limiter_signals() {
    const double ceiling = kCeiling;
    std::vector<Signal> table;
    table.push_back(signal("silence", 3000, [](std::size_t, int) { return 0.0; }));
    table.push_back(
        signal("quiet noise", 3000, [&](std::size_t k, int c) { return 0.3 * ceiling * noise_at(k, c); }));
    table.push_back(signal("noise near the ceiling", 3000,
                           [&](std::size_t k, int c) { return 0.95 * ceiling * noise_at(k, c); }));
    table.push_back(
        signal("loud noise", 3000, [&](std::size_t k, int c) { return 3.0 * 32767.0 * noise_at(k, c); }));
    // Samples under the ceiling whose peaks between them cross it, every other second of a period.
    table.push_back(
        signal("a quarter of the rate crossing the ceiling between samples", 6000, [&](std::size_t k, int) {
            return 0.99 * ceiling * std::sqrt(2.0) *
                   std::sin(2.0 * 3.14159265358979323846 * (0.125 + k / 4.0)) *
                   (k / 1500 % 2 == 0 ? 1.0 : 0.6);
        }));
    table.push_back(signal("silence to loud and back, in steps", 8000, [&](std::size_t k, int c) {
        const double level[] = {0.0, 4.0, 0.0, 0.8, 1.2, 0.0, 20.0, 0.0};
        return level[k / 1000] * ceiling * noise_at(k, c);
    }));
    table.push_back(signal("one frame far over full scale in silence", 2000,
                           [](std::size_t k, int) { return k == 1001 ? 20.0 * 32767.0 : 0.0; }));
    // Only the frame whose estimate falls on the click itself asks for a turn-down; the edge of
    // its window passes a block's start in every period length.
    table.push_back(
        signal("a click a hair over the ceiling, where one frame asks", 3000,
               [&](std::size_t k, int) { return k == 1000 || k == 2150 ? 1.05 * ceiling : 0.0; }));
    // Loud bursts between long stretches of a tone over the quiet level and under the ceiling:
    // the gain lets go all the way back to 1 and stays there while every frame is estimated.
    table.push_back(
        signal("bursts between a loud tone the gain leaves alone", 3 * kRate, [&](std::size_t k, int c) {
            if (k % kRate >= 20000 && k % kRate < 20300) return 5.0 * 32767.0 * noise_at(k, c);
            return 0.9 * ceiling * tone(k + 7 * c, 440.0);
        }));
    // Swells of a tone to a hair over the ceiling, each a turn-down of a few ten-thousandths
    // after a stretch at exactly 1.
    table.push_back(
        signal("a tone that grazes the ceiling now and then", 2 * kRate, [&](std::size_t k, int c) {
            const std::size_t into = k % (kRate / 2);
            const double rise =
                std::sin(3.14159265358979323846 * (static_cast<double>(into) - 15000.0) / 2000.0);
            const double swell = into >= 15000 && into < 17000 ? 0.1004 * rise * rise : 0.0;
            return (0.9 + swell) * ceiling * tone(k + 5 * c, 330.0);
        }));
    table.push_back(signal("a loud tune that the gain keeps turning down", kRate, [](std::size_t k, int c) {
        return 32767.0 * (0.5 * tone(k, 110.0) + 0.35 * tone(k + 3 * c, 277.0) + 0.25 * tone(k, 1318.0));
    }));
    return table;
}

std::vector<std::uint32_t> bits_of(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits(values.size());
    std::transform(values.begin(), values.end(), bits.begin(),
                   [](float v) { return std::bit_cast<std::uint32_t>(v); });
    return bits;
}

TEST(BlockRoads, TheLimiterGivesTheFrameByFrameSamplesAndGainsInAnyPeriods) {
    for (const Signal& s : limiter_signals()) {
        const std::size_t frames = s.frames.size() / 2;
        platform_test::FrameByFrameLimiter plain(kRate);
        std::vector<std::int16_t> expected(s.frames.size());
        std::vector<float> expected_gains(frames);
        plain.process(s.frames.data(), expected.data(), frames, expected_gains.data());
        // Every period length with the estimate in the processor's widest vectors and in narrow ones.
        for (std::size_t run = 0; run < 18; ++run) {
            const std::size_t periods[] = {1, 3, 7, 255, 256, 257, 1024, 5000, frames};
            const std::size_t period = periods[run % 9];
            const bool narrow = run >= 9;
            SCOPED_TRACE(s.name + ", periods of " + std::to_string(period) +
                         (narrow ? ", narrow vectors" : ""));
            platform::OutputLimiter limiter(kRate);
            if (narrow) limiter.use_narrow_vectors();
            ASSERT_EQ(limiter.latency_frames(), plain.latency_frames());
            std::vector<std::int16_t> out(s.frames.size());
            std::vector<float> gains(frames);
            for (std::size_t at = 0; at < frames; at += period) {
                const std::size_t count = std::min(period, frames - at);
                limiter.process(s.frames.data() + 2 * at, out.data() + 2 * at, count, gains.data() + at);
            }
            ASSERT_EQ(out, expected);
            ASSERT_EQ(bits_of(gains), bits_of(expected_gains));
        }
    }
}

TEST(BlockRoads, TheLimitersPreviewIsTheFrameByFrameRoadFlushedWithSilence) {
    for (const Signal& s : limiter_signals()) {
        SCOPED_TRACE(s.name);
        const std::size_t frames = s.frames.size() / 2;
        platform::OutputLimiter limiter(kRate);
        platform_test::FrameByFrameLimiter plain(kRate);
        std::vector<std::int16_t> out(s.frames.size());
        std::vector<float> gains(frames);
        limiter.process(s.frames.data(), out.data(), frames);
        plain.process(s.frames.data(), out.data(), frames, gains.data());
        const std::size_t held = limiter.latency_frames();
        std::vector<std::int16_t> preview(2 * held), flushed(2 * held);
        std::vector<float> preview_gains(held), flushed_gains(held);
        limiter.preview_pending(preview.data(), preview_gains.data());
        const std::vector<float> silence(2 * held, 0.0f);
        plain.process(silence.data(), flushed.data(), held, flushed_gains.data());
        EXPECT_EQ(preview, flushed);
        EXPECT_EQ(bits_of(preview_gains), bits_of(flushed_gains));
    }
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
