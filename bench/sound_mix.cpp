// links: zarvok_platform PkgConfig::SDL2
// What mixing 32 playing voices costs our mixer per period of 1024 output frames (44.1 kHz 16-bit
// stereo), with sources at the output rate and at half of it (interpolated), beside SDL2's own
// SDL_MixAudioFormat adding 32 ready-made stereo buffers at a volume, which does no pitch or pan.
// Items are output frames; "audio_s" is seconds of audio mixed per second, so 100 / audio_s is
// the share of one core that playing takes, in percent.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/headless/headless_audio.hpp"

namespace {

constexpr int kVoices = 32;
constexpr std::size_t kPeriodFrames = 1024;
constexpr int kOutputRate = 44100;

std::shared_ptr<platform::PcmBuffer> noise(int rate, int frames) {
    auto buffer = std::make_shared<platform::PcmBuffer>();
    buffer->format = {2, rate, 16};
    std::uint32_t state = 12345;
    for (int i = 0; i < frames * 2; ++i) {
        state = state * 214013u + 2531011u;
        const auto sample = static_cast<std::uint16_t>((state >> 16) & 0x0FFF);  // quiet: no clipping
        buffer->bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        buffer->bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    return buffer;
}

void set_counters(benchmark::State& state) {
    const double frames = static_cast<double>(state.iterations()) * kPeriodFrames;
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["audio_s"] = benchmark::Counter(frames / kOutputRate, benchmark::Counter::kIsRate);
}

void OurMixer(benchmark::State& state, int sourceRate) {
    platform::HeadlessAudio device;
    platform::AudioMixer& mixer = device.mixer();
    const auto buffer = noise(sourceRate, sourceRate);  // one second, looped
    for (int v = 0; v < kVoices; ++v) {
        const platform::VoiceId voice = mixer.create_voice(buffer);
        mixer.set_volume(voice, -300 - 20 * v);
        mixer.set_pan(voice, (v % 5 - 2) * 400);
        mixer.set_position(voice, static_cast<std::size_t>(v) * 997);
        mixer.play(voice, true);
    }
    std::vector<std::int16_t> out(kPeriodFrames * 2);
    for (auto _ : state) {
        mixer.mix(out.data(), kPeriodFrames);
        benchmark::DoNotOptimize(out.data());
    }
    set_counters(state);
}

void BM_OurMixer32VoicesAtTheOutputRate(benchmark::State& state) { OurMixer(state, kOutputRate); }
BENCHMARK(BM_OurMixer32VoicesAtTheOutputRate);

void BM_OurMixer32VoicesAtHalfRate(benchmark::State& state) { OurMixer(state, kOutputRate / 2); }
BENCHMARK(BM_OurMixer32VoicesAtHalfRate);

void BM_Sdl2MixAudioFormat32Buffers(benchmark::State& state) {
    const auto buffer = noise(kOutputRate, kOutputRate);
    const std::size_t periodBytes = kPeriodFrames * 4;
    std::vector<std::uint8_t> out(periodBytes);
    std::size_t offset = 0;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0);
        for (int v = 0; v < kVoices; ++v) {
            const std::size_t start = (offset + static_cast<std::size_t>(v) * 997 * 4) % (buffer->bytes.size() - periodBytes);
            SDL_MixAudioFormat(out.data(), buffer->bytes.data() + (start & ~std::size_t{3}), AUDIO_S16SYS,
                               static_cast<Uint32>(periodBytes), 96 - v);
        }
        offset += periodBytes;
        benchmark::DoNotOptimize(out.data());
    }
    set_counters(state);
}
BENCHMARK(BM_Sdl2MixAudioFormat32Buffers);

}  // namespace
