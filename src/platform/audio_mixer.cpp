// The mixer's voices and its inner loops. One lock guards every voice, taken by the engine's calls
// and by each mix; a mix of one device period is short, so the engine never waits long. The inner
// loop is chosen once per voice and period by sample size and channel count.
#include "platform/audio_mixer.hpp"

#include "platform/audio_stream.hpp"
#include "platform/sample_rounding.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr int kVoiceIndexBits = 16;
constexpr std::uint32_t kVoiceIndexMask = (1u << kVoiceIndexBits) - 1;
constexpr std::size_t kMaxVoices = kVoiceIndexMask;  // index 0xFFFF is never handed out
constexpr double kFractionScale = 4294967296.0;      // 2^32

int clamp_volume(int value) { return std::clamp(value, kSilentHundredthsDb, kFullHundredthsDb); }

// The sample at an index (frame x channels + channel), as a float on the 16-bit scale.
template <int Bits>
float sample_at(const std::uint8_t* bytes, std::size_t index) {
    if constexpr (Bits == 8) {
        return static_cast<float>((static_cast<int>(bytes[index]) - 128) * 256);
    } else {
        std::int16_t value;
        std::memcpy(&value, bytes + index * 2, sizeof value);
        return static_cast<float>(value);
    }
}

struct VoiceGains {
    float left;
    float right;
};

// Adds `frames` output frames of one voice into the accumulator, from `position` in `step`s;
// returns the new position. The caller guarantees the source frames touched exist: it stops at
// the buffer's end (the next frame wraps only when looping).
// `NearEnd` is set only for the output frames whose source frame is the buffer's last one, where
// the next frame wraps to the start (looping) or repeats; the rest need no such test.
template <int Bits, int Channels, bool NearEnd>
std::uint64_t mix_span(const std::uint8_t* bytes, std::size_t source_frames, bool looping, std::uint64_t position,
                       std::uint64_t step, VoiceGains gains, float* out, std::size_t frames) {
    const std::size_t last = source_frames - 1;
    for (std::size_t k = 0; k < frames; ++k) {
        const std::size_t i = static_cast<std::size_t>(position >> 32);
        std::size_t next = i + 1;
        if constexpr (NearEnd) next = i < last ? i + 1 : (looping ? 0 : last);
        const float t = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        float left;
        float right;
        if constexpr (Channels == 1) {
            const float a = sample_at<Bits>(bytes, i);
            const float v = a + (sample_at<Bits>(bytes, next) - a) * t;
            left = v;
            right = v;
        } else {
            const float a = sample_at<Bits>(bytes, i * 2);
            const float b = sample_at<Bits>(bytes, i * 2 + 1);
            left = a + (sample_at<Bits>(bytes, next * 2) - a) * t;
            right = b + (sample_at<Bits>(bytes, next * 2 + 1) - b) * t;
        }
        out[2 * k] += left * gains.left;
        out[2 * k + 1] += right * gains.right;
        position += step;
    }
    return position;
}

// The same at exactly one source frame per output frame from a whole frame: nothing to
// interpolate, so the loop is a plain scaled add.
template <int Bits, int Channels>
std::uint64_t copy_span(const std::uint8_t* bytes, std::size_t, bool, std::uint64_t position, std::uint64_t,
                        VoiceGains gains, float* out, std::size_t frames) {
    const std::size_t first = static_cast<std::size_t>(position >> 32);
    for (std::size_t k = 0; k < frames; ++k) {
        if constexpr (Channels == 1) {
            const float v = sample_at<Bits>(bytes, first + k);
            out[2 * k] += v * gains.left;
            out[2 * k + 1] += v * gains.right;
        } else {
            out[2 * k] += sample_at<Bits>(bytes, (first + k) * 2) * gains.left;
            out[2 * k + 1] += sample_at<Bits>(bytes, (first + k) * 2 + 1) * gains.right;
        }
    }
    return position + (static_cast<std::uint64_t>(frames) << 32);
}

using SpanMixer = std::uint64_t (*)(const std::uint8_t*, std::size_t, bool, std::uint64_t, std::uint64_t, VoiceGains,
                                    float*, std::size_t);

enum class SpanKind { whole_frames, interpolated, near_end };

template <int Bits, int Channels>
SpanMixer span_mixer_of(SpanKind kind) {
    switch (kind) {
        case SpanKind::whole_frames: return &copy_span<Bits, Channels>;
        case SpanKind::interpolated: return &mix_span<Bits, Channels, false>;
        default: return &mix_span<Bits, Channels, true>;
    }
}

SpanMixer span_mixer_for(const PcmFormat& format, SpanKind kind) {
    if (format.bits_per_sample == 8) {
        return format.channels == 1 ? span_mixer_of<8, 1>(kind) : span_mixer_of<8, 2>(kind);
    }
    return format.channels == 1 ? span_mixer_of<16, 1>(kind) : span_mixer_of<16, 2>(kind);
}

}  // namespace

double gain_of_hundredths_db(int hundredths_db) {
    if (hundredths_db <= kSilentHundredthsDb) return 0.0;
    if (hundredths_db >= 0) return 1.0;
    return std::pow(10.0, hundredths_db / 2000.0);
}

bool PcmFormat::is_playable() const {
    return (channels == 1 || channels == 2) && (bits_per_sample == 8 || bits_per_sample == 16) &&
           sample_rate >= 1 && sample_rate <= kMaxVoiceFrequencyHz;
}

AudioMixer::AudioMixer(int output_rate_hz) : output_rate_(std::max(output_rate_hz, 1)), limiter_(output_rate_) {}

AudioMixer::Voice* AudioMixer::find(VoiceId voice) {
    const std::uint32_t index = voice & kVoiceIndexMask;
    if (voice == 0 || index >= voices_.size()) return nullptr;
    Voice& slot = voices_[index];
    return slot.in_use && slot.generation == (voice >> kVoiceIndexBits) ? &slot : nullptr;
}

const AudioMixer::Voice* AudioMixer::find(VoiceId voice) const {
    return const_cast<AudioMixer*>(this)->find(voice);
}

VoiceId AudioMixer::add_voice(std::shared_ptr<const PcmBuffer> buffer) {
    std::size_t index = 0;
    // Index 0 with generation 0 would be the id 0, so slot 0 is never used.
    for (index = 1; index < voices_.size(); ++index) {
        if (!voices_[index].in_use) break;
    }
    if (index >= kMaxVoices) return 0;
    if (index >= voices_.size()) voices_.resize(std::max<std::size_t>(index + 1, 2));
    Voice& slot = voices_[index];
    const std::uint32_t generation = (slot.generation + 1) & 0xFFFFu;
    slot = Voice{};
    slot.generation = generation;
    slot.in_use = true;
    slot.frequency = std::clamp(buffer->format.sample_rate, kMinVoiceFrequencyHz, kMaxVoiceFrequencyHz);
    slot.buffer = std::move(buffer);
    return static_cast<VoiceId>(generation << kVoiceIndexBits | index);
}

VoiceId AudioMixer::create_voice(std::shared_ptr<const PcmBuffer> buffer) {
    if (buffer == nullptr || !buffer->format.is_playable()) return 0;
    std::lock_guard lock(mutex_);
    return add_voice(std::move(buffer));
}

VoiceId AudioMixer::duplicate_voice(VoiceId voice) {
    std::lock_guard lock(mutex_);
    const Voice* source = find(voice);
    if (source == nullptr || source->stream != nullptr) return 0;
    const int frequency = source->frequency;
    const int volume = source->volume;
    const int pan = source->pan;
    const VoiceId copy = add_voice(source->buffer);  // may move the voices: `source` is stale now
    if (Voice* made = find(copy)) {
        made->frequency = frequency;
        made->volume = volume;
        made->pan = pan;
    }
    return copy;
}

void AudioMixer::destroy_voice(VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* slot = find(voice)) {
        slot->in_use = false;
        slot->playing = false;
        slot->buffer.reset();
        slot->stream.reset();  // frees the stream's decoder and buffers now, not at the slot's reuse
    }
}

VoiceId AudioMixer::create_stream_voice(std::unique_ptr<PcmStream> stream) {
    if (stream == nullptr || stream->channels() != kOutputChannels || stream->sample_rate() != output_rate_) return 0;
    std::lock_guard lock(mutex_);
    // The slot search wants a buffer for the frequency; a stream voice keeps none afterwards.
    const VoiceId made = add_voice(std::make_shared<const PcmBuffer>(PcmBuffer{{kOutputChannels, output_rate_, 16}, {}}));
    if (Voice* slot = find(made)) {
        slot->buffer.reset();
        slot->stream = std::move(stream);
    }
    return made;
}

bool AudioMixer::with_stream(VoiceId voice, const std::function<void(PcmStream&)>& action) {
    std::lock_guard lock(mutex_);
    Voice* slot = find(voice);
    if (slot == nullptr || slot->stream == nullptr) return false;
    action(*slot->stream);
    return true;
}

std::size_t AudioMixer::voice_count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.in_use; }));
}

bool AudioMixer::play(VoiceId voice, bool loop) {
    std::lock_guard lock(mutex_);
    Voice* slot = find(voice);
    if (slot == nullptr) return false;
    slot->playing = slot->stream != nullptr || slot->buffer->frames() > 0;
    slot->looping = loop;
    return true;
}

void AudioMixer::stop(VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* slot = find(voice)) slot->playing = false;
}

VoiceStatus AudioMixer::status(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* slot = find(voice);
    if (slot == nullptr) return {};
    return {true, slot->playing, slot->playing && slot->looping};
}

void AudioMixer::set_position(VoiceId voice, std::size_t frame) {
    std::lock_guard lock(mutex_);
    if (Voice* slot = find(voice)) {
        if (slot->stream != nullptr) {
            slot->stream->seek(frame);
            return;
        }
        slot->position = static_cast<std::uint64_t>(std::min(frame, slot->buffer->frames())) << 32;
    }
}

std::size_t AudioMixer::position(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* slot = find(voice);
    if (slot != nullptr && slot->stream != nullptr) return static_cast<std::size_t>(slot->stream->position());
    return slot != nullptr ? static_cast<std::size_t>(slot->position >> 32) : 0;
}

void AudioMixer::set_volume(VoiceId voice, int hundredths_db) {
    std::lock_guard lock(mutex_);
    if (Voice* slot = find(voice)) slot->volume = clamp_volume(hundredths_db);
}

int AudioMixer::volume(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* slot = find(voice);
    return slot != nullptr ? slot->volume : kSilentHundredthsDb;
}

void AudioMixer::set_pan(VoiceId voice, int hundredths_db) {
    std::lock_guard lock(mutex_);
    if (Voice* slot = find(voice)) slot->pan = std::clamp(hundredths_db, kPanFullLeft, kPanFullRight);
}

int AudioMixer::pan(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* slot = find(voice);
    return slot != nullptr ? slot->pan : 0;
}

void AudioMixer::set_frequency(VoiceId voice, int hz) {
    std::lock_guard lock(mutex_);
    if (Voice* slot = find(voice)) slot->frequency = std::clamp(hz, kMinVoiceFrequencyHz, kMaxVoiceFrequencyHz);
}

int AudioMixer::frequency(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* slot = find(voice);
    return slot != nullptr ? slot->frequency : 0;
}

void AudioMixer::set_master_gain(double gain) {
    std::lock_guard lock(mutex_);
    // NaN compares false both ways and would pass a clamp; it means silence here.
    master_gain_ = gain >= 0.0 ? std::min(gain, 1.0) : 0.0;
}

double AudioMixer::master_gain() const {
    std::lock_guard lock(mutex_);
    return master_gain_;
}

void AudioMixer::mix_voice(Voice& voice, std::size_t frames) {
    const PcmBuffer& buffer = *voice.buffer;
    const std::size_t source_frames = buffer.frames();
    const std::uint64_t end = static_cast<std::uint64_t>(source_frames) << 32;
    if (source_frames == 0) {
        voice.playing = false;
        return;
    }
    const double volume = gain_of_hundredths_db(voice.volume) * master_gain_;
    const VoiceGains gains{
        static_cast<float>(volume * (voice.pan > 0 ? gain_of_hundredths_db(-voice.pan) : 1.0)),
        static_cast<float>(volume * (voice.pan < 0 ? gain_of_hundredths_db(voice.pan) : 1.0)),
    };
    const std::uint64_t step =
        static_cast<std::uint64_t>(static_cast<double>(voice.frequency) / output_rate_ * kFractionScale);
    constexpr std::uint64_t kOneFrame = std::uint64_t{1} << 32;
    const bool whole_frames = step == kOneFrame && (voice.position & (kOneFrame - 1)) == 0;
    // The loops are chosen here, once per span: whole frames copy; otherwise interpolation with
    // the end test only while the last source frame is being played.
    const SpanMixer copy = span_mixer_for(buffer.format, SpanKind::whole_frames);
    const SpanMixer inner = span_mixer_for(buffer.format, SpanKind::interpolated);
    const SpanMixer near_end = span_mixer_for(buffer.format, SpanKind::near_end);
    const std::uint64_t last_start = end - kOneFrame;
    float* out = accumulator_.data();
    std::size_t remaining = frames;
    while (remaining > 0) {
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            voice.position %= end;
        }
        // Output frames until the source runs out (or reaches its last frame): the loops inside
        // need no end test.
        SpanMixer span = near_end;
        std::uint64_t limit = end;
        if (whole_frames) {
            span = copy;
        } else if (voice.position < last_start) {
            span = inner;
            limit = last_start;
        }
        const std::uint64_t until_limit = (limit - voice.position + step - 1) / step;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(until_limit, remaining));
        voice.position = span(buffer.bytes.data(), source_frames, voice.looping, voice.position, step, gains, out, count);
        out += 2 * count;
        remaining -= count;
    }
    if (voice.position >= end && !voice.looping) {
        voice.playing = false;
        voice.position = 0;
    }
}

void AudioMixer::mix_stream_voice(Voice& voice, std::size_t frames) {
    const double volume = gain_of_hundredths_db(voice.volume) * master_gain_;
    const float left = static_cast<float>(volume * (voice.pan > 0 ? gain_of_hundredths_db(-voice.pan) : 1.0));
    const float right = static_cast<float>(volume * (voice.pan < 0 ? gain_of_hundredths_db(voice.pan) : 1.0));
    if (stream_scratch_.size() < frames * kOutputChannels) stream_scratch_.resize(frames * kOutputChannels);
    float* out = accumulator_.data();
    std::size_t remaining = frames;
    bool rewound = false;
    while (remaining > 0) {
        const std::size_t got = voice.stream->read(stream_scratch_.data(), remaining);
        if (got > 0) rewound = false;
        for (std::size_t k = 0; k < got; ++k) {
            out[2 * k] += stream_scratch_[2 * k] * left;
            out[2 * k + 1] += stream_scratch_[2 * k + 1] * right;
        }
        out += 2 * got;
        remaining -= got;
        if (remaining == 0) break;
        // The stream ended. A loop that gives nothing even right after going back would spin
        // forever, so an empty pass stops the voice.
        if (!voice.looping || rewound || !voice.stream->seek(voice.stream->loop_start())) {
            voice.playing = false;
            voice.stream->seek(0);
            return;
        }
        rewound = true;
    }
}

void AudioMixer::set_output_limiter(bool on) {
    std::lock_guard lock(mutex_);
    limiting_ = on;
    limiter_.reset();
}

bool AudioMixer::output_limiter() const {
    std::lock_guard lock(mutex_);
    return limiting_;
}

std::size_t AudioMixer::latency_frames() const {
    std::lock_guard lock(mutex_);
    return limiting_ ? limiter_.latency_frames() : 0;
}

void AudioMixer::preview_pending(std::int16_t* out, float* gains) const {
    std::lock_guard lock(mutex_);
    if (limiting_) limiter_.preview_pending(out, gains);
}

void AudioMixer::mix(std::int16_t* out, std::size_t frames, float* gains) {
    std::lock_guard lock(mutex_);
    if (accumulator_.size() < frames * kOutputChannels) accumulator_.resize(frames * kOutputChannels);
    std::fill_n(accumulator_.begin(), frames * kOutputChannels, 0.0f);
    for (Voice& voice : voices_) {
        if (!voice.in_use || !voice.playing) continue;
        if (voice.stream != nullptr) {
            mix_stream_voice(voice, frames);
        } else {
            mix_voice(voice, frames);
        }
    }
    if (limiting_) {
        limiter_.process(accumulator_.data(), out, frames, gains);
        return;
    }
    for (std::size_t i = 0; i < frames * kOutputChannels; ++i) out[i] = rounded_sample(accumulator_[i]);
    if (gains != nullptr) std::fill_n(gains, frames, 1.0f);
}

}  // namespace platform
