// The settings record of a particle emitter: 128 bytes, little-endian, the same fields in memory
// and in an emitter file (the first 128 bytes of the file). The image slot is an unused word in
// the file and the image to draw in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Lyra {
class Image;
}

namespace tolva::lyra {

struct ParticleEmitterInfo {
    static constexpr std::size_t kRecordBytes = 128;

    Lyra::Image* image = nullptr;
    std::int32_t emission = 0;  // particles per second
    float lifetime = 0.0f;      // seconds; -1 endless
    float life_min = 0.0f;
    float life_max = 0.0f;
    float direction = 0.0f;  // radians
    float spread = 0.0f;
    bool relative = false;
    float speed_min = 0.0f;
    float speed_max = 0.0f;
    float gravity_min = 0.0f;
    float gravity_max = 0.0f;
    float radial_accel_min = 0.0f;
    float radial_accel_max = 0.0f;
    float tangential_accel_min = 0.0f;
    float tangential_accel_max = 0.0f;
    float size_start = 0.0f;
    float size_end = 0.0f;
    float size_variation = 0.0f;
    float spin_start = 0.0f;
    float spin_end = 0.0f;
    float spin_variation = 0.0f;
    std::array<float, 4> color_start{};  // red, green, blue, alpha, each 0..1
    std::array<float, 4> color_end{};
    float color_variation = 0.0f;
    float alpha_variation = 0.0f;
};

// The record read from its bytes; empty (and `error` says why) when there are fewer than 128, or
// a number is not finite, or the emission or a life time is negative.
std::optional<ParticleEmitterInfo> decode_emitter_info(const std::uint8_t* bytes, std::size_t size,
                                                       std::string* error);
// The 128 bytes of a record, as an emitter file starts (the image slot written as 0).
std::string encode_emitter_info(const ParticleEmitterInfo& info);

// The record of an emitter file, read raw; empty, with a message naming the file in `error`, when
// the file cannot be read or is refused.
std::optional<ParticleEmitterInfo> read_emitter_file(const std::string& path, std::string* error);

// The record of an emitter file with its eight speed and acceleration fields divided by 100, as
// the skin hands it out; a file that cannot be used is logged and gives an all-zero record.
ParticleEmitterInfo load_emitter_info(const std::string& path);
ParticleEmitterInfo load_emitter_info(const std::string& path, Lyra::Image* image);

}  // namespace tolva::lyra
