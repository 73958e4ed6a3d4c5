// The stream bodies of the interpolators: version word (or none, in the oldest files), the stored
// key range and the keys. Every value must be finite and every count must fit the bytes left.
#include "a3d/interpolator.hpp"

#include <cmath>
#include <cstring>

#include "a3d/stream_checks.hpp"
#include "base/streams/object_stream.hpp"

namespace tolva::g {
namespace {

using a3d_io::read_finite;

// Writes and reads the interpolators' ranges and keys. The overloads for each value type let one
// template body serve every linear kind, with each key stored as its value and then its time.
// Loading reads the header into locals and checks the stream before changing the object, then
// passes complete keys to the set's insert, which orders them and drops repeated times. After a
// failure among the keys, the new range and the keys read so far remain.
void write_value(io::OStream& s, int v) { s.write_i32(v); }
void write_value(io::OStream& s, float v) { s.write_f32(v); }
void write_value(io::OStream& s, const math::Vector3<float>& v) { a3d_io::write_floats(s, {v.x, v.y, v.z}); }
void write_value(io::OStream& s, const math::Quaternion<float>& q) { a3d_io::write_floats(s, {q.x, q.y, q.z, q.w}); }

void read_value(io::IStream& s, int& v) { v = a3d_io::read_i32(s); }
void read_value(io::IStream& s, float& v) { v = read_finite(s, "Key value"); }
void read_value(io::IStream& s, math::Vector3<float>& v) {
    v.x = read_finite(s, "Key value");
    v.y = read_finite(s, "Key value");
    v.z = read_finite(s, "Key value");
}
void read_value(io::IStream& s, math::Quaternion<float>& q) {
    q.x = read_finite(s, "Key value");
    q.y = read_finite(s, "Key value");
    q.z = read_finite(s, "Key value");
    q.w = read_finite(s, "Key value");
}

// Takes the size in memory as the size in the stream, which holds only while V is exactly its
// stored fields, such as 12 bytes for the three floats of a Vector3.
template <class V>
constexpr std::uint32_t value_bytes() {
    return static_cast<std::uint32_t>(sizeof(V));
}

}  // namespace

template <class V>
void LinearInterpolator<LinearKey<V>>::save(io::OStream& s) const {
    s.write_u32(kVersionReplacing);
    s.write_f32(range_start);
    s.write_f32(range_end);
    s.write_u32(static_cast<std::uint32_t>(keys.size()));
    for (const Key& k : keys.keys()) {
        write_value(s, k.value);
        s.write_f32(k.time);
    }
}

template <class V>
void LinearInterpolator<LinearKey<V>>::load(io::IStream& s) {
    std::uint32_t version = 0;
    float start = 0.0f;
    if (!s.read_u32(version)) return;
    // Both version words are bit patterns of a NaN, so no finite range start can be taken for one.
    // In an unversioned body the word 0x3F800000 is the start 1.0.
    if (version == kVersionAdding || version == kVersionReplacing) {
        start = read_finite(s, "Key range start");
    } else {
        // An unversioned body: the word just read was already the range start.
        std::memcpy(&start, &version, sizeof start);
        if (!std::isfinite(start)) a3d_io::refuse(s, "Key range start is not a finite number.");
        version = kVersionAdding;
    }
    const float end = read_finite(s, "Key range end");
    const std::uint32_t count = a3d_io::read_count(s, value_bytes<V>() + 4, false, "Key");
    if (!s.ok()) return;
    range_start = start;
    range_end = end;
    // When adding, a key already held wins over a loaded one with the same time.
    if (version == kVersionReplacing) keys.clear();
    for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
        Key k;
        read_value(s, k.value);
        k.time = read_finite(s, "Key time");
        if (s.ok()) keys.insert(k);
    }
}

void DiscreteInterpolator<DiscreteKey<int>>::save(io::OStream& s) const {
    s.write_u8(0);
    s.write_f32(range_start);
    s.write_f32(range_end);
    s.write_u32(static_cast<std::uint32_t>(keys.size()));
    for (const Key& k : keys.keys()) {
        s.write_i32(k.value);
        s.write_f32(k.time);
    }
}

// Unlike the linear load, this one drops the old keys whatever the version, once the header has
// been read without failure.
void DiscreteInterpolator<DiscreteKey<int>>::load(io::IStream& s) {
    a3d_io::read_u8(s);  // version, not interpreted
    const float start = read_finite(s, "Key range start");
    const float end = read_finite(s, "Key range end");
    // Four bytes of value and four of time per key.
    const std::uint32_t count = a3d_io::read_count(s, 8, false, "Key");
    if (!s.ok()) return;
    range_start = start;
    range_end = end;
    keys.clear();
    for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
        Key k;
        k.value = a3d_io::read_i32(s);
        k.time = read_finite(s, "Key time");
        if (s.ok()) keys.insert(k);
    }
}

// These match the extern declarations in the header; another value type needs both, plus its own
// write_value and read_value.
template class LinearInterpolator<LinearKey<int>>;
template class LinearInterpolator<LinearKey<float>>;
template class LinearInterpolator<LinearKey<math::Vector3<float>>>;
template class LinearInterpolator<LinearKey<math::Quaternion<float>>>;

}  // namespace tolva::g
