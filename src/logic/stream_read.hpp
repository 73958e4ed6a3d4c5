// The primitives through which the logic reads its stream forms. Each answers zero once the stream
// has failed, so a reader that checks the stream's state afterwards never sizes a container by a
// count the stream refused.
#pragma once

#include <cstdint>

#include "base/object_stream.hpp"

namespace tolva::orx::logic::stream_read {

inline std::uint8_t u8(io::IStream& s) {
    std::uint8_t v = 0;
    return s.read_u8(v) ? v : 0;
}

inline std::int32_t i32(io::IStream& s) {
    std::int32_t v = 0;
    return s.read_i32(v) ? v : 0;
}

inline float f32(io::IStream& s) {
    float v = 0.0f;
    return s.read_f32(v) ? v : 0.0f;
}

inline io::u32 count(io::IStream& s) {
    io::u32 n = 0;
    return s.read_count(n) ? n : 0;
}

}  // namespace tolva::orx::logic::stream_read
