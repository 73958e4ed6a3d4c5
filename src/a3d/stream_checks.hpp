// Checked reading for the mesh-animation records: every number that reaches a matrix must be finite,
// and every count must fit the bytes that are left before anything is sized by it. A refusal fails
// the stream with a reason, which raises the stream's failure under its exception mask.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/streams/object_stream.hpp"

namespace tolva::a3d_io {

// Fails the stream with `reason`; the stream raises when its mask holds failbit.
void refuse(io::IStream& s, const std::string& reason);

std::uint8_t read_u8(io::IStream& s);
std::uint16_t read_u16(io::IStream& s);
std::uint32_t read_u32(io::IStream& s);
std::int32_t read_i32(io::IStream& s);
// A finite float; NaN and infinities are refused.
float read_finite(io::IStream& s, const char* what);
// A float that may also be +infinity (an open range end); NaN and -infinity are refused.
float read_range_end(io::IStream& s, const char* what);

// A count of elements of at least `element_bytes` each that must all fit in what is left.
// `escaped` takes the container escape (0xFFFFFFFE, then the real count).
std::uint32_t read_count(io::IStream& s, std::uint32_t element_bytes, bool escaped, const char* what);

void write_u16(io::OStream& s, std::uint16_t value);
void write_floats(io::OStream& s, std::initializer_list<float> values);

}  // namespace tolva::a3d_io
