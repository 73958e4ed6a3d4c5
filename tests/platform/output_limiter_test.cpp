// The output limiter on its own and behind the mixer: a mix under the ceiling comes out exactly,
// only late by the look-ahead; a louder one never passes the ceiling, is turned down gradually
// before its peak rather than cut, and comes back to full gain after it; the frames still held can
// be previewed without changing what comes out. Over a table of hard signals (squares, sines up
// to near Nyquist at every phase, loud noise, clicks and bursts) a listener's meter, measuring the
// peaks between samples as loudness guidance does, reads no true peak above -1 dBTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pcm_samples.hpp"
#include "platform/headless/headless_audio.hpp"
#include "platform/output_limiter.hpp"
#include "test_support/loudness.hpp"

namespace {

using platform::OutputLimiter;

constexpr int kRate = 44100;
const double kCeiling = 32767.0 * std::pow(10.0, platform::kLimiterCeilingDbtp / 20.0);
// The frames the gain glides down over before a peak.
const auto kGlideFrames = static_cast<std::size_t>(std::lround(platform::kLimiterLookaheadMs * 1e-3 * kRate));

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
        // The glide and the reach of the filter that finds the peaks between samples: a few
        // frames more than the glide, under half a millisecond more.
        EXPECT_GT(late, kGlideFrames);
        EXPECT_LT(late, kGlideFrames + kRate / 2000);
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
        for (std::size_t k = 1; k < run.gains.size(); ++k) {
            ASSERT_LE(std::fabs(run.gains[k] - run.gains[k - 1]), 1.0 / kGlideFrames + 1e-6) << "frame " << k;
        }
        // It lets go afterwards: the end, quiet again, plays at full gain.
        EXPECT_EQ(run.gains.back(), 1.0f);
    }
}

// A hard signal for the limiter: `frames` interleaved stereo frames on the 16-bit scale, the
// right channel a little behind the left so the two peak apart.
struct HardSignal {
    std::string name;
    std::vector<float> frames;
};

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kQuarterSecond = kRate / 4;

// A wave of one period's shape `at(phase in turns)` at `hz`, `level` full scales, from `phase_deg`.
template <typename Shape>
HardSignal wave(std::string name, double hz, double phase_deg, double level, Shape at) {
    HardSignal signal{std::move(name), std::vector<float>(2 * kQuarterSecond)};
    for (std::size_t k = 0; k < kQuarterSecond; ++k) {
        const double turns = phase_deg / 360.0 + hz * static_cast<double>(k) / kRate;
        signal.frames[2 * k] = static_cast<float>(32767.0 * level * at(turns));
        signal.frames[2 * k + 1] = static_cast<float>(32767.0 * level * at(turns - 0.1));
    }
    return signal;
}

// A figure as a reader writes it: 5512.5, 90.
std::string figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

double sine(double turns) { return std::sin(2.0 * kPi * turns); }
double square(double turns) { return turns - std::floor(turns) < 0.5 ? 1.0 : -1.0; }

std::vector<HardSignal> hard_signals() {
    std::vector<HardSignal> table;
    for (double hz : {50.0, 200.0, 1000.0, 3000.0, 5512.5, 8000.0}) {
        table.push_back(wave("square " + figure(hz) + " Hz", hz, 0, 1.0, square));
    }
    for (double hz : {997.0, 5512.5, 8000.0, 11025.0, 14700.0, 17000.0, 19000.0, 21000.0}) {
        for (double phase : {0.0, 22.5, 45.0, 67.5, 90.0}) {
            table.push_back(wave("sine " + figure(hz) + " Hz from " + figure(phase) + " deg", hz, phase, 1.0, sine));
        }
    }
    table.push_back({"noise at 3 full scales", noise(kQuarterSecond, 3 * 32767.0, 3)});
    // A click of one frame far over full scale, and the pattern whose signs follow the
    // interpolating kernel's, so that between two samples the wave swings out furthest.
    HardSignal click{"a click of one frame at 20 full scales", std::vector<float>(2 * kQuarterSecond, 0.0f)};
    click.frames[2 * 1000] = click.frames[2 * 1000 + 1] = 20 * 32767.0f;
    table.push_back(click);
    HardSignal swing{"clicks that swing furthest between samples", std::vector<float>(2 * kQuarterSecond, 0.0f)};
    for (std::size_t start = 1000; start + 32 < kQuarterSecond; start += 2000) {
        for (int j = -8; j < 8; ++j) {
            const double side = j + 0.5;  // samples' distance from the middle between two of them
            const float value = (static_cast<int>(std::floor(std::fabs(side))) % 2 == 0 ? 1.0f : -1.0f) * 32767.0f;
            swing.frames[2 * (start + 16 + j)] = swing.frames[2 * (start + 16 + j) + 1] = value;
        }
    }
    table.push_back(swing);
    HardSignal bursts{"bursts of 11 kHz at 4 full scales", std::vector<float>(2 * kQuarterSecond, 0.0f)};
    const HardSignal tone = wave("", 11000.0, 30, 4.0, sine);
    for (std::size_t start = 500; start + 300 < kQuarterSecond; start += 3000) {
        std::copy_n(tone.frames.begin() + static_cast<std::ptrdiff_t>(2 * start), 2 * 300,
                    bursts.frames.begin() + static_cast<std::ptrdiff_t>(2 * start));
    }
    table.push_back(bursts);
    // Every sample just under the ceiling, the wave half as high again between them: a quarter of
    // the rate from 45 degrees, in both channels alike.
    HardSignal between{"a quarter of the rate whose samples stay under the ceiling",
                       std::vector<float>(2 * kQuarterSecond)};
    for (std::size_t k = 0; k < kQuarterSecond; ++k) {
        const double turns = 0.125 + static_cast<double>(k) / 4.0;
        between.frames[2 * k] = between.frames[2 * k + 1] =
            static_cast<float>(0.99 * kCeiling * std::sqrt(2.0) * sine(turns));
    }
    table.push_back(between);
    return table;
}

TEST(OutputLimiter, NoHardSignalPassesTheTruePeakCeilingAsAMeterMeasuresIt) {
    for (const HardSignal& signal : hard_signals()) {
        const Limited run = limited(signal.frames, 512);
        const test_support::Loudness heard = test_support::measure_loudness(run.out, kRate);
        EXPECT_LE(heard.true_peak_dbtp, test_support::kMostTruePeakDbtp) << signal.name;
        // Turned down, not silenced.
        EXPECT_GT(heard.true_peak_dbtp, test_support::kMostTruePeakDbtp - 3.0) << signal.name;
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
