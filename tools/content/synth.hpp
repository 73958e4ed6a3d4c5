// A small synthesiser for the game's sounds and tunes: oscillators, simple FM, noise with a
// fixed seed, envelopes and pitch sweeps, mixed into float samples and written as 16-bit WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvok_content {

inline constexpr int kSampleRate = 22050;

// The levels everything the game plays is made to, as fractions of full scale, chosen for how loud
// a player hears the game at the shipped volumes: a track alone, as in the menus, about -24 LUFS,
// and play, the effects and the rolling chains over the music, about -20 LUFS, which is where a
// player expects a game to sound. One level for all keeps their balance. When many sounds start in
// one moment (a bomb bursting several runs starts a sound for each) their sum can pass full scale;
// the mixer's output limiter turns such a moment down, so nothing here is kept quiet for it.
inline constexpr double kContentLevel = 0.575;
inline constexpr double kEffectPeak = 0.8 * kContentLevel;
inline constexpr double kRollingLoopPeak = 0.5 * kContentLevel;
inline constexpr double kMusicPeak = 0.7 * kContentLevel;
// The tracker module's instruments and volume commands (0 to 64 in its own balance) are scaled by
// the same level.
inline constexpr double kModuleLevel = kContentLevel;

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
