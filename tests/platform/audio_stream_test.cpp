// Stream voices of the mixer through the headless sink: frames copied exactly at full volume,
// volume and pan, looping back to the stream's loop start, stopping at its end, freeing the stream
// with the voice, and the converter to the output layout (mono doubled, rate interpolated).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_stream.hpp"
#include "pcm_samples.hpp"
#include "platform/headless/headless_audio.hpp"

namespace {

using platform::HeadlessAudio;
using platform::PcmBuffer;
using platform::PcmBufferStream;
using platform::VoiceId;
using platform_test::pcm16;

VoiceId stream_voice(HeadlessAudio& sink, std::shared_ptr<PcmBuffer> buffer, std::uint64_t loop_start = 0) {
    return sink.mixer().create_stream_voice(
        platform::make_output_stream(PcmBufferStream::make(std::move(buffer), loop_start), 44100));
}

TEST(StreamVoice, CopiesStereoFramesAndStopsAtTheEnd) {
    HeadlessAudio sink;
    const VoiceId voice = stream_voice(sink, pcm16(2, 44100, {1, -2, 300, -400, 25000, -25000}));
    ASSERT_NE(voice, 0u);
    ASSERT_TRUE(sink.mixer().play(voice, false));
    sink.render(5);
    EXPECT_EQ(sink.captured(), (std::vector<std::int16_t>{1, -2, 300, -400, 25000, -25000, 0, 0, 0, 0}));
    EXPECT_FALSE(sink.mixer().status(voice).playing);
    EXPECT_EQ(sink.mixer().position(voice), 0u);  // rewound for the next play
}

TEST(StreamVoice, LoopsBackToTheLoopStart) {
    HeadlessAudio sink;
    // Two intro frames, then a loop part of two frames.
    const VoiceId voice = stream_voice(sink, pcm16(2, 44100, {1, 1, 2, 2, 3, 3, 4, 4}), 2);
    ASSERT_TRUE(sink.mixer().play(voice, true));
    sink.render(7);
    EXPECT_EQ(sink.captured(), (std::vector<std::int16_t>{1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4, 3, 3}));
    EXPECT_TRUE(sink.mixer().status(voice).looping);
}

TEST(StreamVoice, VolumeAndPanInHundredthsOfADecibel) {
    struct Case {
        int volume, pan;
        std::int16_t left, right;
    };
    // -602 is half (to within rounding), -10000 silence; a positive pan lowers the left side.
    const Case cases[] = {{0, 0, 10000, 10000}, {-602, 0, 5000, 5000}, {-10000, 0, 0, 0},
                          {0, 602, 5000, 10000}, {0, -10000, 10000, 0}};
    for (const Case& c : cases) {
        HeadlessAudio sink;
        const VoiceId voice = stream_voice(sink, pcm16(1, 44100, {10000, 10000}));
        sink.mixer().set_volume(voice, c.volume);
        sink.mixer().set_pan(voice, c.pan);
        sink.mixer().play(voice, false);
        sink.render(1);
        EXPECT_NEAR(sink.captured()[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(sink.captured()[1], c.right, 2) << c.volume << " " << c.pan;
    }
}

TEST(StreamVoice, HalfRateMonoIsDoubledAndInterpolated) {
    HeadlessAudio sink;
    const VoiceId voice = stream_voice(sink, pcm16(1, 22050, {0, 1000, 3000}));
    sink.mixer().play(voice, false);
    sink.render(7);
    EXPECT_EQ(sink.captured(),
              (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 2000, 2000, 3000, 3000, 3000, 3000, 0, 0}));
}

// A stream that says when it is destroyed, so freeing can be seen.
class CountingStream final : public platform::PcmStream {
public:
    explicit CountingStream(bool* destroyed) : destroyed_(destroyed) {}
    ~CountingStream() override { *destroyed_ = true; }
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        std::fill_n(out, frames * 2, std::int16_t{7});
        return frames;
    }
    bool seek(std::uint64_t) override { return true; }
    std::uint64_t position() const override { return 0; }
    int sample_rate() const override { return 44100; }
    int channels() const override { return 2; }

private:
    bool* destroyed_;
};

TEST(StreamVoice, DestroyingTheVoiceFreesTheStreamAndOtherLayoutsAreRefused) {
    HeadlessAudio sink;
    bool destroyed = false;
    const VoiceId voice = sink.mixer().create_stream_voice(std::make_unique<CountingStream>(&destroyed));
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(sink.mixer().duplicate_voice(voice), 0u);
    sink.mixer().destroy_voice(voice);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(sink.mixer().with_stream(voice, [](platform::PcmStream&) {}));
    // Mono or another rate must go through the converter first.
    EXPECT_EQ(sink.mixer().create_stream_voice(PcmBufferStream::make(pcm16(1, 44100, {1, 2}))), 0u);
    EXPECT_EQ(sink.mixer().create_stream_voice(PcmBufferStream::make(pcm16(2, 22050, {1, 2}))), 0u);
}

TEST(StreamVoice, AnEmptyLoopingStreamStopsInsteadOfSpinning) {
    HeadlessAudio sink;
    const VoiceId voice = stream_voice(sink, pcm16(2, 44100, {5, 5}), 1);  // the loop part is empty
    sink.mixer().play(voice, true);
    sink.render(3);
    EXPECT_EQ(sink.captured(), (std::vector<std::int16_t>{5, 5, 0, 0, 0, 0}));
    EXPECT_FALSE(sink.mixer().status(voice).playing);
}

}  // namespace
