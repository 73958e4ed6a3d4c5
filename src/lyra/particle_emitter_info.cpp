// Reading and writing the emitter settings record field by field, and the file checks that keep a
// short or damaged emitter file from becoming particles with impossible numbers.
#include "lyra/particle_emitter_info.hpp"

#include <cmath>
#include <cstring>

#include "engine/resources/pak.hpp"
#include "lyra/raise.hpp"

namespace tolva::lyra {
namespace {

// Turns a fixed little-endian settings record into a ParticleEmitterInfo and back, and loads one
// from a file. read_emitter_file() bounds the file size and passes the bytes to
// decode_emitter_info(), which refuses a short record or impossible values. load_emitter_info()
// adds the scaling and the image, and falls back to a zero record after logging the error. The
// reader does not check bounds, so the size test must come before its first read.
class RecordReader {
public:
    explicit RecordReader(const std::uint8_t* bytes) : bytes_(bytes) {}
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }
    // A bad value is only noted here and reading goes on, so all_finite() is conclusive only after
    // the last field.
    float f32(std::size_t at) {
        const std::uint32_t bits = u32(at);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) finite_ = false;
        return value;
    }
    bool all_finite() const { return finite_; }

private:
    const std::uint8_t* bytes_;
    bool finite_ = true;
};

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_f32(std::string& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
}

// Emitter files are one record; a file far larger is not one.
constexpr long kMaxEmitterFileBytes = 64 * 1024;

}  // namespace

std::optional<ParticleEmitterInfo> decode_emitter_info(const std::uint8_t* bytes, std::size_t size,
                                                       std::string* error) {
    if (size < ParticleEmitterInfo::kRecordBytes) {
        if (error != nullptr) *error = "the settings record is cut short";
        return std::nullopt;
    }
    RecordReader in(bytes);
    ParticleEmitterInfo info;
    // The four bytes at offset 0 are skipped; encode_emitter_info() writes them as zero.
    info.emission = static_cast<std::int32_t>(in.u32(4));
    info.lifetime = in.f32(8);
    info.life_min = in.f32(12);
    info.life_max = in.f32(16);
    info.direction = in.f32(20);
    info.spread = in.f32(24);
    // One byte holds the flag, any non-zero value meaning true; bytes 29 to 31 are not read, and
    // the next field starts at 32.
    info.relative = bytes[28] != 0;
    info.speed_min = in.f32(32);
    info.speed_max = in.f32(36);
    info.gravity_min = in.f32(40);
    info.gravity_max = in.f32(44);
    info.radial_accel_min = in.f32(48);
    info.radial_accel_max = in.f32(52);
    info.tangential_accel_min = in.f32(56);
    info.tangential_accel_max = in.f32(60);
    info.size_start = in.f32(64);
    info.size_end = in.f32(68);
    info.size_variation = in.f32(72);
    info.spin_start = in.f32(76);
    info.spin_end = in.f32(80);
    info.spin_variation = in.f32(84);
    for (std::size_t i = 0; i < 4; ++i) {
        // Start and end colours are two separate runs of four floats: channel 2 lies at 96 and
        // 112.
        info.color_start[i] = in.f32(88 + 4 * i);
        info.color_end[i] = in.f32(104 + 4 * i);
    }
    info.color_variation = in.f32(120);
    info.alpha_variation = in.f32(124);
    const char* fault = nullptr;
    // Finiteness is tested first because NaN compares false with everything and would pass the
    // sign tests. A negative lifetime is let through, since -1 marks an endless emitter.
    if (!in.all_finite()) {
        fault = "a setting is not a finite number";
    } else if (info.emission < 0) {
        fault = "the emission is negative";
    } else if (info.life_min < 0.0f || info.life_max < 0.0f) {
        fault = "a particle life time is negative";
    }
    if (fault != nullptr) {
        if (error != nullptr) *error = fault;
        return std::nullopt;
    }
    return info;
}

// The order of the writes is the layout, so it must match the offsets decode_emitter_info() reads,
// 128 bytes in all. The image pointer is not stored.
std::string encode_emitter_info(const ParticleEmitterInfo& info) {
    std::string out;
    out.reserve(ParticleEmitterInfo::kRecordBytes);
    put_u32(out, 0);
    put_u32(out, static_cast<std::uint32_t>(info.emission));
    for (float v : {info.lifetime, info.life_min, info.life_max, info.direction, info.spread}) put_f32(out, v);
    out.push_back(info.relative ? '\1' : '\0');
    out.append(3, '\0');
    for (float v : {info.speed_min, info.speed_max, info.gravity_min, info.gravity_max, info.radial_accel_min,
                    info.radial_accel_max, info.tangential_accel_min, info.tangential_accel_max, info.size_start,
                    info.size_end, info.size_variation, info.spin_start, info.spin_end, info.spin_variation}) {
        put_f32(out, v);
    }
    for (float v : info.color_start) put_f32(out, v);
    for (float v : info.color_end) put_f32(out, v);
    put_f32(out, info.color_variation);
    put_f32(out, info.alpha_variation);
    return out;
}

std::optional<ParticleEmitterInfo> read_emitter_file(const std::string& path, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error != nullptr) *error = "Particle emitter file " + path + ": " + why;
        return std::nullopt;
    };
    PakFile* file = PakOpen(path, "rb");
    if (file == nullptr) return refuse("cannot be opened");
    // The size is known before anything is read, so nothing is read past the file's end.
    long size = -1;
    // Whence 2 is the end of the file; if the seek fails, size stays -1 and the file is refused.
    if (PakSeek(file, 0, 2) == 0) size = PakTell(file);
    PakSeek(file, 0, 0);
    if (size < 0 || size > kMaxEmitterFileBytes) {
        PakClose(file);
        return refuse(size < 0 ? "its size cannot be told" : "it is too large to be an emitter file");
    }
    std::uint8_t record[ParticleEmitterInfo::kRecordBytes] = {};
    // A file shorter than a record counts as 0 bytes, so the decoder refuses it; a longer one
    // within the limit is accepted and only its first record is used.
    const std::size_t got = size < static_cast<long>(sizeof record)
                                ? 0
                                : static_cast<std::size_t>(PakRead(record, 1, sizeof record, file));
    PakClose(file);
    std::string why;
    std::optional<ParticleEmitterInfo> info = decode_emitter_info(record, got, &why);
    if (!info) return refuse(why);
    return info;
}

ParticleEmitterInfo load_emitter_info(const std::string& path, Lyra::Image* image) {
    std::string error;
    std::optional<ParticleEmitterInfo> info = read_emitter_file(path, &error);
    if (!info) {
        log_error_(error);
        ParticleEmitterInfo zero;
        zero.image = image;
        return zero;
    }
    // These eight fields come down to a hundredth, so a stored speed of 250 becomes 2.5, which
    // step() adds to the position whole. The ParticleEmitter constructor that takes a path skips
    // this and keeps the stored values; encoding this result would store the reduced ones.
    for (float* field : {&info->speed_min, &info->speed_max, &info->gravity_min, &info->gravity_max,
                         &info->radial_accel_min, &info->radial_accel_max, &info->tangential_accel_min,
                         &info->tangential_accel_max}) {
        *field /= 100.0f;
    }
    info->image = image;
    return *info;
}

ParticleEmitterInfo load_emitter_info(const std::string& path) { return load_emitter_info(path, nullptr); }

}  // namespace tolva::lyra
