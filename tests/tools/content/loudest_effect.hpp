// The effect of play that sounds loudest in a moment, read from the generated data folder (the
// current folder): the one whose loudest 50 ms holds the most energy. Several copies of it started
// in one frame are the hardest moment play gives the mixer; the rolling chains' loop, which plays
// at a level of its own, is no such effect.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "content/skin_builder.hpp"
#include "engine/sound/sound_files.hpp"

namespace content_test {

// The energy of a sound's loudest 50 ms.
inline double loudest_moment(const platform::PcmBuffer& pcm) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.bytes.data());
    const std::size_t count = pcm.bytes.size() / 2;
    const std::size_t window = static_cast<std::size_t>(pcm.format.sample_rate * pcm.format.channels) / 20;
    double sum = 0;
    double best = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
        if (i >= window) sum -= static_cast<double>(samples[i - window]) * samples[i - window];
        best = best > sum ? best : sum;
    }
    return best;
}

// Its name among the game's sounds; empty when none of their files can be read.
inline std::string loudest_game_effect() {
    std::string loudest;
    double best = 0;
    for (std::size_t i = 0; i < zarvok_content::kGameSoundCount; ++i) {
        const std::string name = zarvok_content::kGameSounds[i];
        if (name == "sequence_roll") continue;
        std::ifstream file("data/sounds/" + name + ".wav", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const Lyra::SoundDecodeResult decoded =
            Lyra::DecodeWaveFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (!decoded.ok) continue;
        const double moment = loudest_moment(decoded.sound.mPcm);
        if (moment > best) {
            best = moment;
            loudest = name;
        }
    }
    return loudest;
}

}  // namespace content_test
