// A small synthesiser for the game's sounds and tunes: oscillators, simple FM, noise with a
// fixed seed, envelopes and pitch sweeps, mixed into float samples and written as 16-bit WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvok_content {

inline constexpr int kSampleRate = 22050;

// The levels everything the game plays is made to, as fractions of full scale. The mixer adds its
// voices, and play starts up to seven sounds in one frame (the aiming ball bursting three runs at
// once: three copies of one sound, which add at three times its level, with its own hit, the
// chains' connection and the shot's knock over the rolling chains) on top of the music. With both
// volume sliders at full that sum must stay below full scale, or the mixer clips it: so each part
// is made at a fifth of the level it would have alone (14 dB of headroom), effects, loop and music
// alike, so that their balance stays as it was.
inline constexpr double kMixHeadroom = 0.2;
inline constexpr double kEffectPeak = 0.8 * kMixHeadroom;
inline constexpr double kRollingLoopPeak = 0.5 * kMixHeadroom;
inline constexpr double kMusicPeak = 0.7 * kMixHeadroom;

using Samples = std::vector<float>;

struct Voice {
    double start = 0;       // seconds
    double length = 0.2;    // seconds
    double freq = 440;      // Hz at the start
    double freq_end = 0;    // Hz at the end (0: no sweep)
    double attack = 0.005;  // seconds
    double decay = 0.15;    // seconds of exponential fall after the attack
    double gain = 0.5;
    double fm_ratio = 0;    // modulator frequency / carrier frequency (0: no FM)
    double fm_index = 0;    // modulation depth, falling with the envelope
    double noise = 0;       // 0 pure tone .. 1 pure noise
    int wave = 0;           // 0 sine, 1 triangle, 2 square (soft)
};

// Adds the voice into the buffer, growing it as needed.
void add_voice(Samples& out, const Voice& voice, std::uint32_t seed = 1);
// Scales the buffer so its peak is `peak`, and fades its last milliseconds to silence.
void finish(Samples& samples, double peak = kEffectPeak);
// The RIFF/WAVE bytes of mono 16-bit PCM at kSampleRate.
std::string wave_file(const Samples& samples);
// Signed 16-bit little-endian PCM bytes (for the Ogg encoder), stereo when `stereo`.
std::string pcm_bytes(const Samples& samples, bool stereo);

}  // namespace zarvok_content
