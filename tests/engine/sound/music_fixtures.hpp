// What the music tests share: a headless sink to play into, the test module and a short Ogg Vorbis
// tone written into the test's game folder, and measures of what was captured.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "module_maker/module_builder.hpp"
#include "platform/headless/headless_audio.hpp"
#include "sound_fixtures.hpp"

namespace music_test {

// A quarter second (at 44.1 kHz) of two tones one after the other, so positions can be told apart.
inline constexpr int kOggFrames = 11025;
inline std::string make_tone_ogg(int rate = 44100, int channels = 2, double hz = 440.0) {
    std::vector<float> mono = sound_test::sine(kOggFrames * rate / 44100, rate, hz, 0.5);
    for (std::size_t i = mono.size() / 2; i < mono.size(); ++i) {
        mono[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * 1.5 * static_cast<double>(i) / rate));
    }
    return sound_test::encode_ogg(mono, channels, rate);
}

// MPEG-1 Layer III frames of silence written by hand: a header (44.1 kHz, 128 kbit/s, no CRC,
// stereo or mono) and zeroed side information and data, 417 bytes a frame, 1152 samples each.
inline std::string make_silent_mp3(int frames, bool stereo) {
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = stereo ? '\x00' : '\xC0';
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

// Renders `frames` and returns them, leaving the sink's capture empty.
inline std::vector<std::int16_t> render(platform::HeadlessAudio& sink, std::size_t frames) {
    sink.clear_captured();
    sink.render(frames);
    std::vector<std::int16_t> out = sink.captured();
    sink.clear_captured();
    return out;
}

inline double rms(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

inline bool silent(const std::vector<std::int16_t>& samples) {
    for (std::int16_t s : samples) {
        if (s != 0) return false;
    }
    return true;
}

}  // namespace music_test
