// The mixer through the headless sink: exact samples, volume and pan in hundredths of a decibel,
// pitch by frequency, loops, many voices of one buffer, a sum past full scale and stale voice ids.
// Everything here stays under the output limiter's ceiling, which passes it untouched, except
// where the sum is meant to pass full scale (the limiter's own tests hold the rest).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "pcm_samples.hpp"
#include "platform/headless/headless_audio.hpp"

namespace {

using platform::HeadlessAudio;
using platform::PcmBuffer;
using platform::PcmFormat;
using platform::VoiceId;
using platform_test::pcm16;

// With all frames equal, interpolation between them changes nothing, so the output depends on the
// gains alone and not on where in the sound a voice stands.
std::shared_ptr<PcmBuffer> constant_mono(std::int16_t value, int frames, int rate = 44100) {
    return pcm16(1, rate, std::vector<std::int16_t>(static_cast<std::size_t>(frames), value));
}

TEST(AudioMixer, StereoSixteenBitAtTheOutputRateIsCopiedExactly) {
    HeadlessAudio sink;
    const std::vector<std::int16_t> samples = {1, -2, 300, -400, 25000, -25000, 0, 7};
    const VoiceId voice = sink.mixer().create_voice(pcm16(2, 44100, samples));
    // Id 0 is what create_voice gives when it makes no voice.
    ASSERT_NE(voice, 0u);
    ASSERT_TRUE(sink.mixer().play(voice, false));
    // The sound has four frames, so the last two of the six must be silence on both sides.
    sink.render(6);
    const std::vector<std::int16_t> expected = {1, -2, 300, -400, 25000, -25000, 0, 7, 0, 0, 0, 0};
    EXPECT_EQ(sink.captured(), expected);
    EXPECT_FALSE(sink.mixer().status(voice).playing) << "a voice that reached its end stops";
    EXPECT_EQ(sink.mixer().position(voice), 0u) << "and rewinds";
}

TEST(AudioMixer, EightBitSamplesAreUnsignedAroundOneHundredTwentyEight) {
    HeadlessAudio sink;
    auto buffer = std::make_shared<PcmBuffer>();
    buffer->format = {1, 44100, 8};
    // A byte b becomes (b - 128) x 256 before the gain: 255 gives 32512 and, halved, 16256; 0
    // gives -32768 and then -16384; 192 gives 16384 and then 8192.
    buffer->bytes = {128, 255, 0, 192};
    const VoiceId voice = sink.mixer().create_voice(buffer);
    sink.mixer().play(voice, false);
    sink.mixer().set_master_gain(0.5);  // the extremes of 8 bits, halved, stay under the limiter's ceiling
    sink.render(4);
    const std::vector<std::int16_t> expected = {0, 0, 16256, 16256, -16384, -16384, 8192, 8192};
    EXPECT_EQ(sink.captured(), expected);
}

// Volume and pan add up in decibels before the master gain multiplies. In the last case the left
// side is at -600 - 600 = -1200, so 10000 x 10^(-0.6) x 0.5 = 1256, while the right side has only
// the volume's -600 and gives 2506.
TEST(AudioMixer, VolumePanAndMasterGainAttenuateInHundredthsOfADecibel) {
    struct Case {
        int volume;
        int pan;
        double master;
        std::int16_t left;
        std::int16_t right;
    } cases[] = {
        {0, 0, 1.0, 10000, 10000},
        {-600, 0, 1.0, 5012, 5012},   // 10000 x 10^(-600/2000)
        {-2000, 0, 1.0, 1000, 1000},
        {0, 600, 1.0, 5012, 10000},   // right of centre: the left side is attenuated
        {0, -600, 1.0, 10000, 5012},
        {0, 10000, 1.0, 0, 10000},
        {0, -10000, 1.0, 10000, 0},
        {-10000, 0, 1.0, 0, 0},
        {-20000, 0, 1.0, 0, 0},       // clamped to silence
        {0, 0, 0.5, 5000, 5000},
        {-600, 600, 0.5, 1256, 2506},
    };
    for (const Case& c : cases) {
        // A new sink for each case, so no gain or sounding voice carries over from the one before.
        HeadlessAudio sink;
        sink.mixer().set_master_gain(c.master);
        const VoiceId voice = sink.mixer().create_voice(constant_mono(10000, 16));
        sink.mixer().set_volume(voice, c.volume);
        sink.mixer().set_pan(voice, c.pan);
        sink.mixer().play(voice, false);
        // One frame is enough: gains set before play hold in full from the first frame.
        sink.render(1);
        EXPECT_EQ(sink.captured()[0], c.left) << c.volume << " " << c.pan << " " << c.master;
        EXPECT_EQ(sink.captured()[1], c.right) << c.volume << " " << c.pan << " " << c.master;
    }
}

TEST(AudioMixer, FrequencyChangesThePitch) {
    // A ramp at half the output rate plays every source frame twice as long, interpolated.
    HeadlessAudio sink;
    const VoiceId voice = sink.mixer().create_voice(pcm16(1, 22050, {0, 1000, 2000, 3000}));
    // A new voice starts at its buffer's own rate, not at the output's.
    EXPECT_EQ(sink.mixer().frequency(voice), 22050);
    sink.mixer().play(voice, false);
    sink.render(10);
    std::vector<std::int16_t> left;
    // Captured samples are interleaved left and right, so every second one is the left side.
    for (std::size_t i = 0; i < sink.captured().size(); i += 2) left.push_back(sink.captured()[i]);
    // The position moves half a source frame at a time: 0.5 lies between 0 and 1000 and gives 500.
    // At 3.5 there is no next frame, so the last one is held and 3000 comes twice before the
    // silence.
    EXPECT_EQ(left, (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0}));

    // At twice the output rate every other frame is skipped, and the sound ends twice as soon.
    sink.clear_captured();
    sink.mixer().set_frequency(voice, 88200);
    // No set_position is needed, because the voice rewound when it ran out. The step is now two
    // source frames, so frames 0 and 2 sound and the third output frame is past the end.
    sink.mixer().play(voice, false);
    sink.render(3);
    EXPECT_EQ(sink.captured(), (std::vector<std::int16_t>{0, 0, 2000, 2000, 0, 0}));

    // A frequency out of range is brought to the nearest limit rather than refused, and the getter
    // reports the limit, not the value asked for.
    sink.mixer().set_frequency(voice, 5);
    EXPECT_EQ(sink.mixer().frequency(voice), platform::kMinVoiceFrequencyHz);
    sink.mixer().set_frequency(voice, 1000000);
    EXPECT_EQ(sink.mixer().frequency(voice), platform::kMaxVoiceFrequencyHz);
}

TEST(AudioMixer, ALoopingVoiceWrapsUntilStoppedAndKeepsItsPosition) {
    HeadlessAudio sink;
    const VoiceId voice = sink.mixer().create_voice(pcm16(1, 44100, {1, 2, 3}));
    sink.mixer().play(voice, true);
    EXPECT_TRUE(sink.mixer().status(voice).looping);
    sink.render(7);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < sink.captured().size(); i += 2) left.push_back(sink.captured()[i]);
    EXPECT_EQ(left, (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
    sink.mixer().stop(voice);
    EXPECT_FALSE(sink.mixer().status(voice).playing);
    // Seven frames through a sound of three leave the position at 7 mod 3 = 1. Stopping keeps it
    // there, unlike running out, which rewinds to 0.
    EXPECT_EQ(sink.mixer().position(voice), 1u);
    sink.mixer().set_position(voice, 99);
    EXPECT_EQ(sink.mixer().position(voice), 3u) << "clamped to the end";
}

TEST(AudioMixer, ThirtyTwoVoicesOfOneBufferMixAndASumPastFullScaleIsLimited) {
    HeadlessAudio sink;
    const VoiceId first = sink.mixer().create_voice(constant_mono(500, 8));
    sink.mixer().set_volume(first, -600);
    std::vector<VoiceId> voices{first};
    // Starts at 1 because the first voice is already in the list, which makes 32 in all.
    for (int i = 1; i < 32; ++i) voices.push_back(sink.mixer().duplicate_voice(first));
    EXPECT_EQ(sink.mixer().voice_count(), 32u);
    for (VoiceId v : voices) {
        EXPECT_EQ(sink.mixer().volume(v), -600) << "a duplicate keeps the volume";
        sink.mixer().play(v, false);
    }
    sink.render(1);
    // Each voice gives about 250.6, so the sum must be formed before rounding: 32 voices rounded
    // to 251 each would give 8032.
    EXPECT_EQ(sink.captured()[0], 8019);  // 32 x 500 x 10^(-0.3)

    sink.clear_captured();
    for (VoiceId v : voices) {
        sink.mixer().set_volume(v, 0);
        sink.mixer().play(v, false);
    }
    sink.mixer().set_position(first, 0);
    // The 32 voices, now at full volume, give 16000, and this one adds 30000.
    const VoiceId loud = sink.mixer().create_voice(constant_mono(30000, 8));
    sink.mixer().play(loud, false);
    sink.render(1);
    // 46,000 on the 16-bit scale comes out turned down to the limiter's ceiling or under it.
    const double ceiling = 32767.0 * std::pow(10.0, platform::kLimiterCeilingDbtp / 20.0);
    EXPECT_LE(sink.captured()[0], std::lround(ceiling));
    // The upper bound alone would let a wrapped sum through, since 46000 - 65536 = -19536 is also
    // under the ceiling. This bound rules that out, along with a limiter that turns down far too
    // much.
    EXPECT_GT(sink.captured()[0], 0.9 * ceiling);
}

TEST(AudioMixer, DestroyedVoiceIdsAreIgnoredEvenWhenTheirPlaceIsReused) {
    HeadlessAudio sink;
    const VoiceId old = sink.mixer().create_voice(constant_mono(100, 4));
    sink.mixer().destroy_voice(old);
    const VoiceId reused = sink.mixer().create_voice(constant_mono(200, 4));
    // The new voice may take the old one's place, but it must not take its id, or a caller still
    // holding the old id would control a stranger's sound.
    EXPECT_NE(old, reused);
    EXPECT_FALSE(sink.mixer().play(old, false));
    sink.mixer().set_volume(old, -10000);
    // Still the default 0, so the change made through the old id was dropped and did not land on
    // the new voice.
    EXPECT_EQ(sink.mixer().volume(reused), 0);
    EXPECT_FALSE(sink.mixer().status(old).exists);
    EXPECT_EQ(sink.mixer().voice_count(), 1u);
}

TEST(AudioMixer, UnplayableFormatsGetNoVoice) {
    HeadlessAudio sink;
    // Each format breaks one rule: three channels, 24 bits, a rate of 0, and a rate that is too
    // high.
    for (const PcmFormat& format : {PcmFormat{3, 44100, 16}, PcmFormat{1, 44100, 24}, PcmFormat{1, 0, 16},
                                    PcmFormat{2, 200000, 8}}) {
        auto buffer = std::make_shared<PcmBuffer>();
        buffer->format = format;
        // Twelve bytes are a whole number of frames in each of these formats (6, 3, 2 and 2 bytes
        // a frame), so the format is the reason for the refusal and not a broken length.
        buffer->bytes.assign(12, 0);
        EXPECT_EQ(sink.mixer().create_voice(buffer), 0u) << format.channels << " " << format.bits_per_sample;
    }
    EXPECT_EQ(sink.mixer().create_voice(nullptr), 0u);
}

// The slow, obvious model of one voice at full volume: a 32.32 fixed-point position advanced by
// frequency / output rate per output frame, linear interpolation towards the next frame (the first
// again when looping, the last again when not), and silence once a sound that does not loop ends.
std::vector<double> model_voice(const std::vector<std::int16_t>& source, int frequency, bool loop, std::size_t frames) {
    // The source must not be empty: the end would be 0, and the remainder taken for a loop would
    // divide by zero.
    const std::uint64_t end = static_cast<std::uint64_t>(source.size()) << 32;
    // The step is cut to a whole number of 2^-32 frames; 22050 Hz gives 2147483648, half a frame.
    const auto step = static_cast<std::uint64_t>(static_cast<double>(frequency) / 44100 * 4294967296.0);
    std::vector<double> out;
    std::uint64_t position = 0;
    bool playing = true;
    for (std::size_t k = 0; k < frames; ++k) {
        if (playing && position >= end) {
            if (loop) {
                // The remainder keeps the overshoot, so the pitch stays even across the seam:
                // position 4 in a sound of three frames goes on at 1. It also holds when one step
                // is longer than the whole sound, where a single subtraction would not be enough.
                position %= end;
            } else {
                playing = false;
            }
        }
        if (!playing) {
            // Silence is still pushed, so the result has one value for each frame asked for and
            // can be indexed beside the captured output.
            out.push_back(0);
            continue;
        }
        // The upper 32 bits are the source frame, the lower 32 the fraction of the way to the
        // next.
        const std::size_t i = static_cast<std::size_t>(position >> 32);
        const std::size_t next = i + 1 < source.size() ? i + 1 : (loop ? 0 : i);
        const double t = static_cast<double>(position & 0xFFFFFFFFu) / 4294967296.0;
        // Left unrounded, so the comparison has to allow for the mixer's rounding to whole
        // samples.
        out.push_back(source[i] + (source[next] - source[i]) * t);
        position += step;
    }
    return out;
}

TEST(AudioMixer, RandomVoicesFollowTheModelWhateverThePeriods) {
    // A fixed seed makes each run draw the same rounds, so the round number in a failure message
    // is enough to find the case again.
    std::uint32_t state = 20261212;
    auto next_random = [&state](std::uint32_t bound) {
        state = state * 214013u + 2531011u;
        // Uses the upper bits, because the low bits of such a generator repeat after very short
        // cycles.
        return ((state >> 16) & 0x7FFF) % bound;
    };
    for (int round = 0; round < 200; ++round) {
        // One to forty frames, never empty, as the model requires. A single frame is a case of its
        // own: its next frame is itself, looping or not.
        std::vector<std::int16_t> source(1 + next_random(40));
        // Values from -10000 to 10000 stay under the limiter's ceiling, so the model needs no
        // limiter.
        for (std::int16_t& s : source) s = static_cast<std::int16_t>(static_cast<int>(next_random(20001)) - 10000);
        const int frequency = static_cast<int>(platform::kMinVoiceFrequencyHz + next_random(120000));
        const bool loop = next_random(2) == 1;
        HeadlessAudio sink;
        const VoiceId voice = sink.mixer().create_voice(pcm16(1, 44100, source));
        sink.mixer().set_frequency(voice, frequency);
        sink.mixer().play(voice, loop);
        std::size_t rendered = 0;
        while (rendered < 300) {
            // Uneven periods of 1 to 64 frames make their borders fall anywhere in the sound, so a
            // position or fraction lost between two renders would drift from the model.
            const std::size_t period = 1 + next_random(64);
            sink.render(period);
            rendered += period;
        }
        // The last period may run past 300, so the model is asked for as many frames as were
        // really rendered.
        const std::vector<double> expected =
            model_voice(source, std::min(frequency, platform::kMaxVoiceFrequencyHz), loop, rendered);
        for (std::size_t k = 0; k < rendered; ++k) {
            ASSERT_NEAR(sink.captured()[2 * k], expected[k], 1.0)
                << "round " << round << " frame " << k << " of " << source.size() << " at " << frequency << " Hz"
                << (loop ? " looping" : "");
        }
    }
}

}  // namespace
