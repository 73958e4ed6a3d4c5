// The synthesiser's voices and the WAV writer.
#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace zarvok_content {

namespace {

// Mixes synthetic voices into a float buffer and encodes the result as 16-bit sound. add_voice()
// may be called many times on one buffer, taking each tone from oscillator(), whose phase is
// counted in cycles so that only its fraction matters. finish() belongs after the last voice,
// since it scales the whole mix and fades its tail. wave_file() puts a header before the bytes
// that pcm_bytes() makes.
double oscillator(int wave, double phase) {
    const double p = phase - std::floor(phase);
    switch (wave) {
    case 1: return 4 * std::fabs(p - 0.5) - 1;
    case 2: return std::tanh(4 * std::sin(2 * M_PI * p)) * 0.8;
    default: return std::sin(2 * M_PI * p);
    }
}

// Lowest byte first: 22050 is 0x5622, so four bytes of it come out as 22 56 00 00.
void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void add_voice(Samples& out, const Voice& v, std::uint32_t seed) {
    const auto first = static_cast<std::size_t>(v.start * kSampleRate);
    const auto count = static_cast<std::size_t>(v.length * kSampleRate);
    // The buffer only grows, so a voice that lies inside it is added to what is there. Start and
    // length must not be negative, as they become unsigned sample counts.
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0, mod_phase = 0;
    std::uint32_t state = seed * 2654435761u + 1;
    double noise_lp = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double k = static_cast<double>(i) / count;
        // The sweep moves by equal ratios, not equal steps: from 440 to 880 Hz it passes about 622
        // Hz halfway.
        const double freq = v.freq_end > 0 ? v.freq * std::pow(v.freq_end / v.freq, k) : v.freq;
        // An attack of 0 never reaches the division, because t < 0 is false from the first sample.
        // The floor under decay keeps a decay of 0 from dividing by zero.
        double env = t < v.attack ? t / v.attack : std::exp(-(t - v.attack) / std::max(v.decay, 1e-3));
        // Every voice ends at silence, so no click is left at its end.
        env *= std::min(1.0, (count - i) / (0.004 * kSampleRate));
        mod_phase += freq * v.fm_ratio / kSampleRate;
        const double fm = v.fm_ratio > 0 ? v.fm_index * env * std::sin(2 * M_PI * mod_phase) : 0.0;
        // Adding up the phase sample by sample keeps the wave continuous while the frequency
        // sweeps.
        phase += freq / kSampleRate;
        const double tone = oscillator(v.wave, phase + fm / (2 * M_PI));
        state = state * 1664525u + 1013904223u;
        const double white = ((state >> 9) / 4194304.0) * 2 - 1;
        // Noise is lightly filtered toward the voice's pitch so noisy sounds keep a colour.
        const double a = std::clamp(freq / kSampleRate * 4, 0.02, 1.0);
        noise_lp += (white - noise_lp) * a;
        const double s = tone * (1 - v.noise) + noise_lp * v.noise * 1.5;
        out[first + i] += static_cast<float>(s * env * v.gain);
    }
}

void finish(Samples& samples, double peak) {
    float top = 0;
    for (float s : samples) top = std::max(top, std::fabs(s));
    // A silent buffer has no peak to divide by and stays as it is.
    if (top > 0) {
        for (float& s : samples) s = static_cast<float>(s * peak / top);
    }
    // The fade covers 220 samples, or the whole buffer if shorter, and the last sample becomes
    // exactly 0. It runs after the scaling, so a peak inside the tail ends up lower than asked.
    const std::size_t fade = std::min<std::size_t>(samples.size(), kSampleRate / 100);
    for (std::size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= static_cast<float>(i) / fade;
}

std::string wave_file(const Samples& samples) {
    const std::string data = pcm_bytes(samples, false);
    std::string out = "RIFF";
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data chunk's head, then the samples.
    put_le(out, static_cast<std::uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    put_le(out, 16, 4);
    put_le(out, 1, 2);  // PCM
    put_le(out, 1, 2);  // mono
    put_le(out, kSampleRate, 4);
    put_le(out, kSampleRate * 2, 4);
    put_le(out, 2, 2);
    put_le(out, 16, 2);
    out += "data";
    put_le(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

std::string pcm_bytes(const Samples& samples, bool stereo) {
    std::string out;
    for (float s : samples) {
        // Clamping comes before the conversion, so loud sums flatten at the limits instead of
        // wrapping round. 1.0 becomes 32767 and -1.0 becomes -32767.
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
        put_le(out, v, 2);
        if (stereo) put_le(out, v, 2);
    }
    return out;
}

}  // namespace zarvok_content
