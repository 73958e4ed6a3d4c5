// Checked reading for the mesh-animation records.
#include "a3d/stream_checks.hpp"

#include <cmath>

#include "base/errors/exception.hpp"

namespace tolva::a3d_io {

// Each caller below follows a refusal with its own return of 0, because the stream raises only
// when its mask asks for it.
void refuse(io::IStream& s, const std::string& reason) {
    const TextualErrorInfo cause(reason.c_str());
    s.setstate(io::Stream::failbit, &cause);
}

// A failed read gives 0, which looks the same as a stored 0: only the stream's state tells them
// apart.
std::uint8_t read_u8(io::IStream& s) {
    std::uint8_t v = 0;
    return s.read_u8(v) ? v : 0;
}

std::uint16_t read_u16(io::IStream& s) {
    std::uint8_t bytes[2] = {};
    if (s.read(bytes, 2) != 2) return 0;
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t read_u32(io::IStream& s) {
    std::uint32_t v = 0;
    return s.read_u32(v) ? v : 0;
}

std::int32_t read_i32(io::IStream& s) {
    std::int32_t v = 0;
    return s.read_i32(v) ? v : 0;
}

float read_finite(io::IStream& s, const char* what) {
    float v = 0.0f;
    if (!s.read_f32(v)) return 0.0f;
    if (!std::isfinite(v)) {
        refuse(s, std::string(what) + " is not a finite number.");
        return 0.0f;
    }
    return v;
}

float read_range_end(io::IStream& s, const char* what) {
    float v = 0.0f;
    if (!s.read_f32(v)) return 0.0f;
    // Only +infinity gets through here, where read_finite() refuses it too.
    if (std::isnan(v) || v == -INFINITY) {
        refuse(s, std::string(what) + " is not a number.");
        return 0.0f;
    }
    return v;
}

std::uint32_t read_count(io::IStream& s, std::uint32_t element_bytes, bool escaped, const char* what) {
    std::uint32_t n = read_u32(s);
    if (escaped && n == io::kCountEscape) n = read_u32(s);
    if (!s.ok()) return 0;
    // The product is taken in 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits
    // and pass the check. An element size of 0 counts as 1, so that the count stays bounded by the
    // data left.
    const std::uint64_t needed = static_cast<std::uint64_t>(n) * (element_bytes > 0 ? element_bytes : 1);
    if (!s.may_hold(needed)) {
        refuse(s, std::string(what) + " count " + std::to_string(n) + " exceeds the data left.");
        return 0;
    }
    return n;
}

void write_u16(io::OStream& s, std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    s.write(bytes, 2);
}

void write_floats(io::OStream& s, std::initializer_list<float> values) {
    for (float v : values) s.write_f32(v);
}

}  // namespace tolva::a3d_io
