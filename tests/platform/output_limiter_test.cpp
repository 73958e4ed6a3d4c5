// The output limiter on its own and behind the mixer: a mix under the ceiling comes out exactly,
// only late by the look-ahead; a louder one never passes the ceiling, is turned down gradually
// before its peak rather than cut, and comes back to full gain after it; the frames still held can
// be previewed without changing what comes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pcm_samples.hpp"
#include "platform/headless/headless_audio.hpp"
#include "platform/output_limiter.hpp"

namespace {

using platform::OutputLimiter;

constexpr int kRate = 44100;
const double kCeiling = 32767.0 * std::pow(10.0, platform::kLimiterCeilingDbfs / 20.0);

// Interleaved stereo noise with a fixed seed, each sample within `level` of silence.
std::vector<float> noise(std::size_t frames, double level, std::uint32_t seed) {
    std::vector<float> out(2 * frames);
    for (float& s : out) {
        seed = seed * 214013u + 2531011u;
        s = static_cast<float>((((seed >> 16) & 0x7FFF) / 16383.5 - 1.0) * level);
    }
    return out;
}

struct Limited {
    std::vector<std::int16_t> out;
    std::vector<float> gains;
};

// Runs a signal through a fresh limiter in periods of `period` frames, then flushes it with
// silence, so that every frame put in comes out.
Limited limited(const std::vector<float>& in, std::size_t period) {
    OutputLimiter limiter(kRate);
    std::vector<float> padded = in;
    padded.resize(in.size() + 2 * limiter.latency_frames(), 0.0f);
    const std::size_t frames = padded.size() / 2;
    Limited run{std::vector<std::int16_t>(padded.size()), std::vector<float>(frames)};
    for (std::size_t at = 0; at < frames; at += period) {
        const std::size_t count = std::min(period, frames - at);
        limiter.process(padded.data() + 2 * at, run.out.data() + 2 * at, count, run.gains.data() + at);
    }
    return run;
}

TEST(OutputLimiter, AMixUnderTheCeilingComesOutExactlyOnlyLate) {
    // Half the ceiling: even the peaks estimated between samples stay under it.
    const std::vector<float> in = noise(5000, kCeiling / 2, 7);
    for (std::size_t period : {1u, 64u, 1024u, 5000u}) {
        const Limited run = limited(in, period);
        const std::size_t late = OutputLimiter(kRate).latency_frames();
        EXPECT_EQ(late, static_cast<std::size_t>(std::lround(platform::kLimiterLookaheadMs * 1e-3 * kRate)) + 1);
        for (std::size_t i = 0; i < 2 * late; ++i) ASSERT_EQ(run.out[i], 0) << "the look-ahead starts silent";
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(run.out[2 * late + i], static_cast<std::int16_t>(std::lrintf(in[i]))) << "sample " << i << ", period " << period;
        }
        EXPECT_TRUE(std::all_of(run.gains.begin(), run.gains.end(), [](float g) { return g == 1.0f; }));
    }
}

TEST(OutputLimiter, NoSampleOfALouderMixPassesTheCeilingAndTheGainNeverJumps) {
    struct Case {
        const char* name;
        double level;          // of the loud part, in full scales
        std::size_t at;        // where it starts
        std::size_t length;    // how long it lasts
        std::size_t times;     // how often it comes, a length of quiet between
    } cases[] = {
        {"one frame far over full scale", 20.0, 3000, 1, 1},
        {"a click just over the ceiling", 1.0, 100, 3, 1},
        {"the very first frame loud", 4.0, 0, 10, 1},
        {"a long loud stretch", 3.0, 2000, 20000, 1},
        {"bursts back to back", 6.0, 1000, 200, 60},
    };
    for (const Case& c : cases) {
        // A second of quiet after the last loud part, for the gain to come back.
        std::vector<float> in = noise(30000 + kRate, kCeiling / 3, 11);
        const std::vector<float> loud = noise(c.length, 32767.0 * c.level, 13);
        for (std::size_t n = 0; n < c.times; ++n) {
            const std::size_t at = c.at + n * 2 * c.length;
            std::copy(loud.begin(), loud.end(), in.begin() + static_cast<std::ptrdiff_t>(2 * at));
        }
        const Limited run = limited(in, 512);
        SCOPED_TRACE(c.name);
        int peak = 0;
        for (std::int16_t s : run.out) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LE(peak, std::lround(kCeiling));
        // Turned down, not silenced: the loud part still comes near the ceiling.
        EXPECT_GT(peak, 0.5 * kCeiling);
        // An average over the look-ahead moves at most one look-ahead's share of the way per frame:
        // the gain glides down before a peak instead of cutting it.
        const double box = static_cast<double>(OutputLimiter(kRate).latency_frames() - 1);
        for (std::size_t k = 1; k < run.gains.size(); ++k) {
            ASSERT_LE(std::fabs(run.gains[k] - run.gains[k - 1]), 1.0 / box + 1e-6) << "frame " << k;
        }
        // It lets go afterwards: the end, quiet again, plays at full gain.
        EXPECT_EQ(run.gains.back(), 1.0f);
    }
}

TEST(OutputLimiter, ThePreviewOfWhatItHoldsIsWhatSilenceAfterItBrings) {
    OutputLimiter limiter(kRate);
    const std::vector<float> in = noise(700, 32767.0 * 2, 5);
    std::vector<std::int16_t> out(in.size());
    limiter.process(in.data(), out.data(), 700);
    const std::size_t held = limiter.latency_frames();
    std::vector<std::int16_t> preview(2 * held);
    std::vector<float> preview_gains(held);
    limiter.preview_pending(preview.data(), preview_gains.data());
    limiter.preview_pending(preview.data(), preview_gains.data());  // twice: it changes nothing
    const std::vector<float> silence(2 * held, 0.0f);
    std::vector<std::int16_t> flushed(2 * held);
    std::vector<float> flushed_gains(held);
    limiter.process(silence.data(), flushed.data(), held, flushed_gains.data());
    EXPECT_EQ(preview, flushed);
    EXPECT_EQ(preview_gains, flushed_gains);
}

TEST(OutputLimiter, BehindTheMixerManyLoudVoicesStayUnderTheCeilingAndAQuietOneAfterThemIsUntouched) {
    platform::HeadlessAudio sink;
    platform::AudioMixer& mixer = sink.mixer();
    ASSERT_TRUE(mixer.output_limiter()) << "on from the start";
    const auto loud = platform_test::pcm16(1, kRate, std::vector<std::int16_t>(2000, 30000));
    for (int i = 0; i < 32; ++i) mixer.play(mixer.create_voice(loud), false);
    sink.render(2000);
    int peak = 0;
    for (std::int16_t s : sink.captured()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LE(peak, std::lround(kCeiling));
    EXPECT_GT(peak, 0.9 * kCeiling);
    sink.render(kRate);  // the limiter lets go
    sink.clear_captured();
    const platform::VoiceId quiet = mixer.create_voice(platform_test::pcm16(1, kRate, {1000, -2000, 3000}));
    mixer.play(quiet, false);
    sink.render(4);
    EXPECT_EQ(sink.captured(), (std::vector<std::int16_t>{1000, 1000, -2000, -2000, 3000, 3000, 0, 0}));
    EXPECT_TRUE(std::all_of(sink.captured_gains().begin(), sink.captured_gains().end(), [](float g) { return g == 1.0f; }));

    // Without it the same sum is cut off at full scale.
    mixer.set_output_limiter(false);
    EXPECT_EQ(mixer.latency_frames(), 0u);
    std::vector<std::int16_t> raw(2 * 10);
    for (int i = 0; i < 32; ++i) mixer.play(mixer.create_voice(loud), false);
    mixer.mix(raw.data(), 10);
    EXPECT_EQ(raw[0], 32767);
}

}  // namespace
