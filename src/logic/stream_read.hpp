// The primitives through which the logic reads its stream forms. Each answers zero once the stream
// has failed, so a reader that checks the stream's state afterwards never sizes a container by a
// count the stream refused. The checked readers refuse a number outside what play can produce,
// before it reaches any step.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "base/errors/exception.hpp"
#include "base/streams/object_stream.hpp"
#include "logic/point.hpp"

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

// Play keeps to a few screens round the 800 x 600 playfield; a chain rolling back off the start of
// an open-ended way drifts some thousands of pixels in a long sub-level. Ten million pixels is far
// beyond any of that, yet squared distances (1e14) and the products of them that the chord step
// forms (some 1e30) stay far inside float range (3e38), so no step can overflow into a NaN.
inline constexpr float kCoordinateLimit = 1.0e7f;
// Pixels per second (and per second squared): a chain at this speed crosses the playfield a
// thousand times a second.
inline constexpr float kSpeedLimit = 1.0e6f;
// Seconds of game time. A float clock stops advancing long before: ten-millisecond steps stall it
// after some three days, steps of a whole second after some six months.
inline constexpr float kTimeLimit = 1.0e8f;
// The parts of a unit vector, with room for rounding.
inline constexpr float kUnitLimit = 1.5f;

[[noreturn]] inline void refuse(const std::string& what) {
    tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: " + what);
}

inline std::string number_text(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// A number that is not finite would spread through every later step.
inline float finite(io::IStream& s, const char* what) {
    const float v = f32(s);
    if (!std::isfinite(v)) refuse(std::string(what) + " is not a number.");
    return v;
}

inline float within(io::IStream& s, const char* what, float low, float high) {
    const float v = finite(s, what);
    if (v < low || v > high) refuse(std::string(what) + " is out of range (" + number_text(v) + ").");
    return v;
}

inline float coordinate(io::IStream& s, const char* what) { return within(s, what, -kCoordinateLimit, kCoordinateLimit); }

inline Point point(io::IStream& s, const char* what) {
    const float x = coordinate(s, what);
    const float y = coordinate(s, what);
    return Point(x, y);
}

inline float seconds(io::IStream& s, const char* what) { return within(s, what, -kTimeLimit, kTimeLimit); }

// Deadlines the game has not set are stored as +infinity.
inline float seconds_or_unset(io::IStream& s, const char* what) {
    const float v = f32(s);
    if (v == std::numeric_limits<float>::infinity()) return v;
    if (!std::isfinite(v)) refuse(std::string(what) + " is not a number.");
    if (v < -kTimeLimit || v > kTimeLimit) refuse(std::string(what) + " is out of range (" + number_text(v) + ").");
    return v;
}

}  // namespace tolva::orx::logic::stream_read
