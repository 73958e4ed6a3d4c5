// Our software mixer: decoded PCM buffers shared between any number of voices, each voice with its
// own volume and pan in hundredths of a decibel, frequency, loop flag, play position and status,
// all mixed under one master gain and a peak limiter into 16-bit stereo. It knows nothing of
// devices: the SDL back end pulls frames from it on the audio thread, the headless sink pulls them
// into memory for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/output_limiter.hpp"

namespace platform {

// Volumes and pans are attenuations in hundredths of a decibel: 0 is full strength, -10000 (or
// less) is silence. A pan above 0 attenuates the left channel by that much, below 0 the right.
inline constexpr int kSilentHundredthsDb = -10000;
inline constexpr int kFullHundredthsDb = 0;
inline constexpr int kPanFullLeft = -10000;
inline constexpr int kPanFullRight = 10000;
// The playback frequencies a voice accepts; others are clamped into this range.
inline constexpr int kMinVoiceFrequencyHz = 100;
inline constexpr int kMaxVoiceFrequencyHz = 100000;
// What the device is asked for; the mixer's output is always 16-bit interleaved stereo.
inline constexpr int kDefaultOutputRateHz = 44100;
inline constexpr int kOutputChannels = 2;

// Linear gain of an attenuation in hundredths of a decibel; exactly 0 at -10000 and below.
double gain_of_hundredths_db(int hundredths_db);

// The layout of decoded sound: unsigned 8-bit or signed little-endian 16-bit samples, channels
// interleaved. Only mono and stereo are mixed.
struct PcmFormat {
    int channels = 1;
    int sample_rate = 22050;
    int bits_per_sample = 16;

    int block_align() const { return channels * bits_per_sample / 8; }
    // Whether the mixer can play it: 1 or 2 channels, 8 or 16 bits, a rate a voice accepts.
    bool is_playable() const;
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// One decoded sound. Voices share it read-only, so it lives as long as the last voice over it.
struct PcmBuffer {
    PcmFormat format;
    std::vector<std::uint8_t> bytes;  // whole frames only

    std::size_t frames() const {
        const int align = format.block_align();
        return align > 0 ? bytes.size() / static_cast<std::size_t>(align) : 0;
    }
};

using VoiceId = std::uint32_t;  // 0 is "no voice"

class PcmStream;  // audio_stream.hpp

struct VoiceStatus {
    bool exists = false;
    bool playing = false;
    bool looping = false;
};

class AudioMixer {
public:
    explicit AudioMixer(int output_rate_hz = kDefaultOutputRateHz);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int output_rate_hz() const { return output_rate_; }

    // A stopped voice at position 0 over the buffer, at full volume, centred, at the buffer's own
    // frequency. 0 when the buffer is null or its format cannot be played.
    VoiceId create_voice(std::shared_ptr<const PcmBuffer> buffer);
    // Another voice over the same buffer with the same frequency, volume and pan; stopped at 0.
    VoiceId duplicate_voice(VoiceId voice);
    void destroy_voice(VoiceId voice);
    // A stopped voice pulling from a stream of stereo frames at the output rate (see
    // make_output_stream), owned by the mixer until the voice is destroyed. Looping goes back to
    // the stream's loop start when it ends. Positions are the stream's; frequency plays no part.
    // 0 when the stream is null or not in the output layout.
    VoiceId create_stream_voice(std::unique_ptr<PcmStream> stream);
    // Runs `action` on a stream voice's stream under the mixer's lock (the device thread reads it
    // too); false for an unknown voice or one over a buffer.
    bool with_stream(VoiceId voice, const std::function<void(PcmStream&)>& action);
    std::size_t voice_count() const;

    // Plays from the current position; false for an unknown voice.
    bool play(VoiceId voice, bool loop);
    // Stops where it is; the position stays. A voice that plays to its end stops and rewinds.
    void stop(VoiceId voice);
    VoiceStatus status(VoiceId voice) const;

    // The play position in frames of the buffer; beyond the end it is clamped to the end.
    void set_position(VoiceId voice, std::size_t frame);
    std::size_t position(VoiceId voice) const;

    // Clamped to [-10000, 0].
    void set_volume(VoiceId voice, int hundredths_db);
    int volume(VoiceId voice) const;
    // Clamped to [-10000, 10000].
    void set_pan(VoiceId voice, int hundredths_db);
    int pan(VoiceId voice) const;
    // Clamped to [kMinVoiceFrequencyHz, kMaxVoiceFrequencyHz]; 0 for an unknown voice.
    void set_frequency(VoiceId voice, int hz);
    int frequency(VoiceId voice) const;

    // Linear gain over everything mixed, clamped to [0, 1].
    void set_master_gain(double gain);
    double master_gain() const;

    // The limiter on the output is on from the start; off, a sum past full scale is cut off there.
    // Meant to be chosen before the first mix: turning it either way starts it afresh.
    void set_output_limiter(bool on);
    bool output_limiter() const;
    // How far the output lags the voices: the limiter's look-ahead, or 0 without it.
    std::size_t latency_frames() const;

    // Adds every playing voice into `frames` interleaved stereo frames, advances them, and gives
    // the limited mix, latency_frames() behind, into `out` (overwritten). `gains`, when given, gets
    // the limiter's gain for each frame given out. Called from the device's thread.
    void mix(std::int16_t* out, std::size_t frames, float* gains = nullptr);
    // The latency_frames() frames mixed but not given out yet, as they would come out if no voice
    // played any more; changes nothing.
    void preview_pending(std::int16_t* out, float* gains = nullptr) const;

private:
    struct Voice {
        std::shared_ptr<const PcmBuffer> buffer;
        // Set instead of the buffer for a stream voice; shared only so this header need not see
        // the stream's type.
        std::shared_ptr<PcmStream> stream;
        std::uint32_t generation = 0;
        bool in_use = false;
        bool playing = false;
        bool looping = false;
        std::uint64_t position = 0;  // frames in the high 32 bits, the fraction in the low 32
        int volume = kFullHundredthsDb;
        int pan = 0;
        int frequency = 0;
    };

    Voice* find(VoiceId voice);
    const Voice* find(VoiceId voice) const;
    VoiceId add_voice(std::shared_ptr<const PcmBuffer> buffer);
    void mix_voice(Voice& voice, std::size_t frames);
    void mix_stream_voice(Voice& voice, std::size_t frames);

    const int output_rate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    double master_gain_ = 1.0;
    std::vector<float> accumulator_;  // kept between calls, so a steady mix allocates nothing
    std::vector<std::int16_t> stream_scratch_;  // the same for what stream voices read
    OutputLimiter limiter_;
    bool limiting_ = true;
};

// What the engine holds: a place to play sound. The back ends own the mixer they feed.
class AudioDevice {
public:
    explicit AudioDevice(int output_rate_hz = kDefaultOutputRateHz) : mixer_(output_rate_hz) {}
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioMixer& mixer() { return mixer_; }
    const AudioMixer& mixer() const { return mixer_; }
    // One line for the log: which device, at what rate.
    virtual std::string description() const = 0;

private:
    AudioMixer mixer_;
};

// The SDL2 audio device: opened at once with the mixer pulled from SDL's audio thread. Null, with
// the reason in *error, when there is no audio device or it cannot be opened.
std::unique_ptr<AudioDevice> make_sdl_audio_device(std::string* error);

}  // namespace platform
