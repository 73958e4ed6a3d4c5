// links: zarvok_platform PkgConfig::SAMPLERATE
// What mixing 32 playing voices costs our mixer per period of 1024 output frames (48 kHz 16-bit
// stereo) with sources at 48,000, 44,100 and 22,050 Hz, beside libsamplerate's linear converter
// doing the same work: each voice resampled by its own converter, then added with its volume and
// pan, the sum saturated to 16 bits. Both sides mix one period first and their outputs are compared
// (largest and mean difference in 16-bit sample units), so a fast but wrong mix shows it.
// Items are output frames; "audio_s" is seconds of audio mixed per second, so 100 / audio_s is
// the share of one core that playing takes, in percent.
// The same 32 voices also mix a second of audio at 44.1 kHz with the output limiter on, as the game
// plays, and off, at a quiet level the limiter passes untouched (the two outputs, a look-ahead
// apart, are compared: "diff" must be 0) and at a loud one it works on ("peak_dbfs" stays at its
// ceiling where the plain mix is cut off at full scale).
// The menu's song as the game plays it: one mono 22,050 Hz stream doubled to stereo 44.1 kHz by
// make_output_stream and mixed through the limiter, a second in device periods, quiet and loud.
// "hash" is a hash of the first second given out: builds that play the song alike show the same.
#include <benchmark/benchmark.h>

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/audio_mixer.hpp"
#include "platform/audio_stream.hpp"
#include "platform/headless/headless_audio.hpp"

namespace {

constexpr int kVoices = 32;
constexpr std::size_t kPeriodFrames = 1024;
constexpr int kOutputRate = 48000;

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

// The voices' settings, the same on both sides.
int volume_of(int v) { return -300 - 20 * v; }
int pan_of(int v) { return (v % 5 - 2) * 400; }
std::size_t start_of(int v, int rate) { return static_cast<std::size_t>(v) * 997 % static_cast<std::size_t>(rate); }

// Our mixer over one looped second of noise at `rate`.
struct OurSide {
    platform::HeadlessAudio device{kOutputRate};

    explicit OurSide(int rate, bool limiter = false) {
        const auto buffer = noise(rate, rate);
        platform::AudioMixer& mixer = device.mixer();
        // The resampling comparison below is sample for sample, without the limiter's delay.
        mixer.set_output_limiter(limiter);
        for (int v = 0; v < kVoices; ++v) {
            const platform::VoiceId voice = mixer.create_voice(buffer);
            mixer.set_volume(voice, volume_of(v));
            mixer.set_pan(voice, pan_of(v));
            mixer.set_position(voice, start_of(v, rate));
            mixer.play(voice, true);
        }
    }
    void mix(std::int16_t* out) { device.mixer().mix(out, kPeriodFrames); }
};

// The peer: one SRC_LINEAR converter per voice over the same noise, held as floats on the 16-bit
// scale (the library's own sample type, converted once as a program using it would keep its
// sounds). The loop is unrolled twice so a period's input never wraps. The converter's output
// trails its input by one source frame, so each voice reads one frame further on than ours starts.
struct PeerSide {
    struct Voice {
        SRC_STATE* converter = nullptr;
        std::size_t read = 0;  // source frame
        float left = 0.0f;
        float right = 0.0f;
    };
    std::vector<float> source;  // two loops, interleaved stereo
    std::size_t loop_frames;
    double ratio;
    std::vector<Voice> voices;
    std::vector<float> scratch = std::vector<float>(kPeriodFrames * 2);
    std::vector<float> sum = std::vector<float>(kPeriodFrames * 2);

    explicit PeerSide(int rate) : loop_frames(static_cast<std::size_t>(rate)), ratio(static_cast<double>(kOutputRate) / rate) {
        const auto buffer = noise(rate, rate);
        const auto* samples = reinterpret_cast<const std::int16_t*>(buffer->bytes.data());
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < loop_frames * 2; ++i) source.push_back(static_cast<float>(samples[i]));
        for (int v = 0; v < kVoices; ++v) {
            int error = 0;
            Voice voice;
            voice.converter = src_new(SRC_LINEAR, 2, &error);
            if (voice.converter == nullptr) throw std::runtime_error(src_strerror(error));
            const double volume = platform::gain_of_hundredths_db(volume_of(v));
            const int pan = pan_of(v);
            voice.left = static_cast<float>(volume * (pan > 0 ? platform::gain_of_hundredths_db(-pan) : 1.0));
            voice.right = static_cast<float>(volume * (pan < 0 ? platform::gain_of_hundredths_db(pan) : 1.0));
            voice.read = (start_of(v, rate) + 1) % loop_frames;
            voices.push_back(voice);
        }
    }
    PeerSide(const PeerSide&) = delete;
    PeerSide& operator=(const PeerSide&) = delete;
    ~PeerSide() {
        for (Voice& voice : voices) src_delete(voice.converter);
    }

    void mix(std::int16_t* out) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const long window = static_cast<long>(static_cast<double>(kPeriodFrames) / ratio) + 4;
        for (Voice& voice : voices) {
            SRC_DATA data{};
            data.data_in = source.data() + voice.read * 2;
            data.input_frames = window;
            data.data_out = scratch.data();
            data.output_frames = static_cast<long>(kPeriodFrames);
            data.src_ratio = ratio;
            if (src_process(voice.converter, &data) != 0 || data.output_frames_gen != static_cast<long>(kPeriodFrames))
                throw std::runtime_error("the converter gave a short period");
            voice.read = (voice.read + static_cast<std::size_t>(data.input_frames_used)) % loop_frames;
            for (std::size_t k = 0; k < kPeriodFrames; ++k) {
                sum[2 * k] += scratch[2 * k] * voice.left;
                sum[2 * k + 1] += scratch[2 * k + 1] * voice.right;
            }
        }
        for (std::size_t i = 0; i < kPeriodFrames * 2; ++i)
            out[i] = static_cast<std::int16_t>(std::lrintf(std::clamp(sum[i], -32768.0f, 32767.0f)));
    }
};

// Both sides mix a first period (the converter settles on its first call), then the second period
// of each is compared.
void compare_once(benchmark::State& state, OurSide& ours, PeerSide& peer) {
    std::vector<std::int16_t> a(kPeriodFrames * 2), b(kPeriodFrames * 2);
    ours.mix(a.data());
    peer.mix(b.data());
    ours.mix(a.data());
    peer.mix(b.data());
    int largest = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int diff = std::abs(a[i] - b[i]);
        largest = std::max(largest, diff);
        total += diff;
    }
    state.counters["max_diff"] = largest;
    state.counters["mean_diff"] = total / static_cast<double>(a.size());
}

void set_counters(benchmark::State& state) {
    const double frames = static_cast<double>(state.iterations()) * kPeriodFrames;
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["audio_s"] = benchmark::Counter(frames / kOutputRate, benchmark::Counter::kIsRate);
}

// Times one side's periods after both have been compared.
template <typename Timed>
void Mix(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Timed timed(rate);
    {
        OurSide ours(rate);
        PeerSide peer(rate);
        compare_once(state, ours, peer);
    }
    std::vector<std::int16_t> out(kPeriodFrames * 2);
    for (auto _ : state) {
        timed.mix(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    set_counters(state);
}
BENCHMARK(Mix<OurSide>)->Name("BM_OurMixer32Voices")->Arg(48000)->Arg(44100)->Arg(22050);
BENCHMARK(Mix<PeerSide>)->Name("BM_SamplerateLinear32Voices")->Arg(48000)->Arg(44100)->Arg(22050);

constexpr int kSecondRate = 44100;

// 32 looped voices of noise at 22,050 Hz (the rate of the game's sounds) into a 44.1 kHz mix, each
// at `boost` times the level above.
struct SecondOfMix {
    std::unique_ptr<platform::AudioMixer> mixer;

    SecondOfMix(bool limiter, double boost) : mixer(std::make_unique<platform::AudioMixer>(kSecondRate)) {
        const auto buffer = noise(22050, 22050);
        mixer->set_output_limiter(limiter);
        for (int v = 0; v < kVoices; ++v) {
            const platform::VoiceId voice = mixer->create_voice(buffer);
            mixer->set_volume(voice, volume_of(v) + static_cast<int>(std::lround(2000.0 * std::log10(boost))));
            mixer->set_pan(voice, pan_of(v));
            mixer->set_position(voice, start_of(v, 22050));
            mixer->play(voice, true);
        }
    }
    // One second in device periods.
    void mix(std::vector<std::int16_t>& out) {
        for (std::size_t at = 0; at < static_cast<std::size_t>(kSecondRate); at += kPeriodFrames) {
            const std::size_t frames = std::min<std::size_t>(kPeriodFrames, kSecondRate - at);
            mixer->mix(out.data() + 2 * at, frames);
        }
    }
};

// Args: limiter on (1) or off (0), level (0 quiet: the sum about a quarter of full scale, 1 loud:
// about four times full scale).
void BM_OurMixer32VoicesOneSecond(benchmark::State& state) {
    const bool limiter = state.range(0) != 0;
    const double boost = state.range(1) != 0 ? 4.0 : 0.25;
    std::vector<std::int16_t> out(2 * kSecondRate);
    {
        SecondOfMix plain(false, boost);
        SecondOfMix limited(true, boost);
        std::vector<std::int16_t> a(out.size()), b(out.size());
        plain.mix(a);
        limited.mix(b);
        const std::size_t late = 2 * limited.mixer->latency_frames();
        int largest = 0;
        int peak = 0;
        for (std::size_t i = 0; i + late < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i + late]));
        for (std::int16_t s : limiter ? b : a) peak = std::max(peak, std::abs(static_cast<int>(s)));
        state.counters["diff"] = largest;
        state.counters["peak_dbfs"] = 20.0 * std::log10(std::max(peak, 1) / 32767.0);
    }
    SecondOfMix timed(limiter, boost);
    for (auto _ : state) {
        timed.mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSecondRate);
    state.counters["audio_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OurMixer32VoicesOneSecond)->ArgNames({"limiter", "loud"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// A mono 22,050 Hz tune of a few looped tones, at `level` of full scale at its loudest.
std::shared_ptr<platform::PcmBuffer> tune(double level) {
    constexpr int kRate = 22050;
    auto buffer = std::make_shared<platform::PcmBuffer>();
    buffer->format = {1, kRate, 16};
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < kRate; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = 0.5 + 0.5 * std::sin(kTwoPi * 2.0 * t);
        const double v = 0.45 * std::sin(kTwoPi * 110.0 * t) + 0.3 * std::sin(kTwoPi * 277.0 * t + 1.0) +
                         0.25 * swell * std::sin(kTwoPi * 1318.0 * t);
        const auto sample = static_cast<std::int16_t>(std::lround(v * level * 32767.0));
        buffer->bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) & 0xFF));
        buffer->bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
    return buffer;
}

struct MenuSong {
    platform::AudioMixer mixer{kSecondRate};

    explicit MenuSong(double level) {
        const platform::VoiceId voice =
            mixer.create_stream_voice(platform::make_output_stream(platform::PcmBufferStream::make(tune(level)), kSecondRate));
        if (voice == 0 || !mixer.play(voice, true)) throw std::runtime_error("the song does not play");
    }
    void mix(std::vector<std::int16_t>& out) {
        for (std::size_t at = 0; at < static_cast<std::size_t>(kSecondRate); at += kPeriodFrames) {
            const std::size_t frames = std::min<std::size_t>(kPeriodFrames, kSecondRate - at);
            mixer.mix(out.data() + 2 * at, frames);
        }
    }
};

// Arg: level (0 quiet: peaks at a quarter of full scale, 1 loud: peaks past full scale).
void BM_MenuSongOneSecond(benchmark::State& state) {
    const double level = state.range(0) != 0 ? 1.05 : 0.25;
    std::vector<std::int16_t> out(2 * kSecondRate);
    {
        MenuSong song(level);
        song.mix(out);
        std::uint32_t hash = 2166136261u;
        for (std::int16_t s : out) hash = (hash ^ static_cast<std::uint16_t>(s)) * 16777619u;
        state.counters["hash"] = (hash ^ hash >> 16) & 0xFFFF;  // 16 bits, which the table prints whole
    }
    MenuSong timed(level);
    for (auto _ : state) {
        timed.mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSecondRate);
    state.counters["audio_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MenuSongOneSecond)->ArgNames({"loud"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
