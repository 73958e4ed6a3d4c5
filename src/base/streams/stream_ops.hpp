// Stream operators of object streams for values: 1-byte bool and chars, 2-byte shorts, 4-byte
// ints, longs and enums (long is 32 bits in the stored format, whatever it is in memory), 8-byte
// long longs and doubles, floats, points, strings, and containers as a u32 count followed by their
// elements. Pointers have their own operators in base/ptr_io.hpp.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/streams/object_stream.hpp"
#include "base/values/point2.hpp"

namespace tolva::io {

namespace detail {

// Little-endian bytes of a value of N bytes, and back.
template <std::size_t N>
bool write_le(OStream& s, std::uint64_t value) {
    // Shifting makes the byte order independent of the machine: with N = 2, 0x1234 becomes 34 12.
    // Bits above N bytes are dropped.
    unsigned char bytes[N];
    for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return s.write(bytes, N);
}

template <std::size_t N>
bool read_le(IStream& s, std::uint64_t& value) {
    unsigned char bytes[N];
    // A short read leaves value untouched, so callers assign their target only after success.
    if (s.read(bytes, N) != N) return false;
    value = 0;
    for (std::size_t i = 0; i < N; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return true;
}

}  // namespace detail

// --- writing ------------------------------------------------------------------------------------

inline OStream& operator<<(OStream& s, bool v) { s.write_bool(v); return s; }
// Stored as a raw byte, not as text. A char of -1 becomes 255 and the matching reader casts it
// back.
inline OStream& operator<<(OStream& s, char v) { s.write_u8(static_cast<std::uint8_t>(v)); return s; }
inline OStream& operator<<(OStream& s, signed char v) { s.write_u8(static_cast<std::uint8_t>(v)); return s; }
inline OStream& operator<<(OStream& s, unsigned char v) { s.write_u8(v); return s; }
inline OStream& operator<<(OStream& s, int v) { s.write_i32(v); return s; }
inline OStream& operator<<(OStream& s, unsigned v) { s.write_u32(v); return s; }
// The value has to fit 32 bits to survive, since a 64-bit long loses its upper half here.
inline OStream& operator<<(OStream& s, long v) { s.write_i32(static_cast<std::int32_t>(v)); return s; }
inline OStream& operator<<(OStream& s, unsigned long v) { s.write_u32(static_cast<u32>(v)); return s; }
inline OStream& operator<<(OStream& s, float v) { s.write_f32(v); return s; }
// The sign travels in the bit pattern: -2 becomes 65534, stored as FE FF, and the reader's cast
// through uint16_t gives -2 again.
inline OStream& operator<<(OStream& s, short v) { detail::write_le<2>(s, static_cast<std::uint16_t>(v)); return s; }
inline OStream& operator<<(OStream& s, unsigned short v) { detail::write_le<2>(s, v); return s; }
inline OStream& operator<<(OStream& s, long long v) { detail::write_le<8>(s, static_cast<std::uint64_t>(v)); return s; }
inline OStream& operator<<(OStream& s, unsigned long long v) { detail::write_le<8>(s, v); return s; }
inline OStream& operator<<(OStream& s, double v) {
    std::uint64_t bits = 0;
    // Copies the bit pattern without conversion. In the usual IEEE format 1.0 is
    // 0x3FF0000000000000, stored as six zero bytes, then F0 3F.
    std::memcpy(&bits, &v, sizeof bits);
    detail::write_le<8>(s, bits);
    return s;
}
inline OStream& operator<<(OStream& s, const std::string& v) { s.write_string(v); return s; }
inline OStream& operator<<(OStream& s, const math::Point2<float>& v) { s.write_point2(v); return s; }
inline OStream& operator<<(OStream& s, const math::Point2<int>& v) {
    s.write_i32(v.x);
    s.write_i32(v.y);
    return s;
}

// Takes scoped and unscoped enums alike. For an unscoped enum this exact match wins over promotion
// to int. The stored size is 4 bytes even when the underlying type is smaller.
template <class E>
    requires std::is_enum_v<E>
OStream& operator<<(OStream& s, E v) {
    s.write_i32(static_cast<std::int32_t>(v));
    return s;
}

// The two halves follow each other with no marker between them, so the reader must use the same
// types in the same order.
template <class A, class B>
OStream& operator<<(OStream& s, const std::pair<A, B>& v) {
    s << v.first;
    s << v.second;
    return s;
}

// The count goes first because the reader needs it before the elements. A map<int, short> of 2
// entries takes 4 + 2 * (4 + 2) = 16 bytes. Elements go through operator<< again, so containers
// may be nested.
template <class Container>
OStream& write_container(OStream& s, const Container& c) {
    s.write_u32(static_cast<u32>(c.size()));
    for (const auto& element : c) {
        // Stops at the first failure; the count already written then exceeds the elements that
        // follow, so the output is usable only if the stream is still ok.
        if (!s.ok()) break;
        s << element;
    }
    return s;
}

template <class T, class A>
OStream& operator<<(OStream& s, const std::vector<T, A>& c) { return write_container(s, c); }
template <class T, class A>
OStream& operator<<(OStream& s, const std::list<T, A>& c) { return write_container(s, c); }
template <class T, class A>
OStream& operator<<(OStream& s, const std::deque<T, A>& c) { return write_container(s, c); }
// Elements are written in the set's own order, so equal sets with the same ordering give the same
// bytes.
template <class T, class C, class A>
OStream& operator<<(OStream& s, const std::set<T, C, A>& c) { return write_container(s, c); }
template <class K, class V, class C, class A>
OStream& operator<<(OStream& s, const std::map<K, V, C, A>& c) { return write_container(s, c); }

// --- reading ------------------------------------------------------------------------------------

inline IStream& operator>>(IStream& s, bool& v) { s.read_bool(v); return s; }
// The value goes through a temporary, so a failed read leaves v as it was.
inline IStream& operator>>(IStream& s, char& v) {
    std::uint8_t raw = 0;
    if (s.read_u8(raw)) v = static_cast<char>(raw);
    return s;
}
inline IStream& operator>>(IStream& s, signed char& v) {
    std::uint8_t raw = 0;
    if (s.read_u8(raw)) v = static_cast<signed char>(raw);
    return s;
}
inline IStream& operator>>(IStream& s, unsigned char& v) { s.read_u8(v); return s; }
inline IStream& operator>>(IStream& s, int& v) {
    std::int32_t raw = 0;
    if (s.read_i32(raw)) v = raw;
    return s;
}
inline IStream& operator>>(IStream& s, unsigned& v) {
    u32 raw = 0;
    if (s.read_u32(raw)) v = raw;
    return s;
}
// Where long has 64 bits the sign is extended: stored FE FF FF FF gives -2.
inline IStream& operator>>(IStream& s, long& v) {
    std::int32_t raw = 0;
    if (s.read_i32(raw)) v = raw;
    return s;
}
// Read as unsigned, so a wider target is filled with zeros: FF FF FF FF gives 4294967295.
inline IStream& operator>>(IStream& s, unsigned long& v) {
    u32 raw = 0;
    if (s.read_u32(raw)) v = raw;
    return s;
}
inline IStream& operator>>(IStream& s, float& v) { s.read_f32(v); return s; }
inline IStream& operator>>(IStream& s, short& v) {
    std::uint64_t raw = 0;
    if (detail::read_le<2>(s, raw)) v = static_cast<short>(static_cast<std::uint16_t>(raw));
    return s;
}
inline IStream& operator>>(IStream& s, unsigned short& v) {
    std::uint64_t raw = 0;
    if (detail::read_le<2>(s, raw)) v = static_cast<unsigned short>(raw);
    return s;
}
inline IStream& operator>>(IStream& s, long long& v) {
    std::uint64_t raw = 0;
    if (detail::read_le<8>(s, raw)) v = static_cast<long long>(raw);
    return s;
}
inline IStream& operator>>(IStream& s, unsigned long long& v) {
    std::uint64_t raw = 0;
    if (detail::read_le<8>(s, raw)) v = raw;
    return s;
}
inline IStream& operator>>(IStream& s, double& v) {
    std::uint64_t raw = 0;
    if (detail::read_le<8>(s, raw)) std::memcpy(&v, &raw, sizeof v);
    return s;
}
inline IStream& operator>>(IStream& s, std::string& v) { s.read_string(v); return s; }
inline IStream& operator>>(IStream& s, math::Point2<float>& v) { s.read_point2(v); return s; }
inline IStream& operator>>(IStream& s, math::Point2<int>& v) {
    std::int32_t x = 0, y = 0;
    // Assigned only when both coordinates arrived, so a failure never leaves a point with a new x
    // and an old y.
    if (s.read_i32(x) && s.read_i32(y)) v = {x, y};
    return s;
}

template <class E>
    requires std::is_enum_v<E>
IStream& operator>>(IStream& s, E& v) {
    std::int32_t raw = 0;
    // The number is not compared with the enumerators, so v can hold a value that has no name.
    if (s.read_i32(raw)) v = static_cast<E>(raw);
    return s;
}

// A failure in the second half leaves first already replaced. The container readers therefore read
// into a temporary and discard it on failure.
template <class A, class B>
IStream& operator>>(IStream& s, std::pair<A, B>& v) {
    s >> v.first;
    s >> v.second;
    return s;
}

// Elements are added one by one as they are read; the count was checked against the bytes left,
// and reading stops at the first failure.
template <class Container, class Add>
IStream& read_container(IStream& s, Container& c, Add add) {
    // Cleared before the count is read, so old contents are gone even if that read fails.
    c.clear();
    u32 count = 0;
    if (!s.read_count(count)) return s;
    for (u32 i = 0; i < count && s.ok(); ++i) {
        // A fresh element for each round keeps values from the previous one out; the element type
        // must be default-constructible.
        typename Container::value_type element{};
        s >> element;
        // Checked before adding, so a partly read element never gets in. If the third of 5
        // elements fails, the container keeps the first 2.
        if (!s.ok()) break;
        add(c, std::move(element));
    }
    return s;
}

template <class T, class A>
IStream& operator>>(IStream& s, std::vector<T, A>& c) {
    return read_container(s, c, [](auto& to, T&& e) { to.push_back(std::move(e)); });
}
template <class T, class A>
IStream& operator>>(IStream& s, std::list<T, A>& c) {
    return read_container(s, c, [](auto& to, T&& e) { to.push_back(std::move(e)); });
}
template <class T, class A>
IStream& operator>>(IStream& s, std::deque<T, A>& c) {
    return read_container(s, c, [](auto& to, T&& e) { to.push_back(std::move(e)); });
}
template <class T, class C, class A>
IStream& operator>>(IStream& s, std::set<T, C, A>& c) {
    // Repeated elements collapse: a count of 3 with 4, 4, 7 gives a set of two.
    return read_container(s, c, [](auto& to, T&& e) { to.insert(std::move(e)); });
}
// Has its own loop because a map's value_type is a pair with a const key, which could not be read
// into.
template <class K, class V, class C, class A>
IStream& operator>>(IStream& s, std::map<K, V, C, A>& c) {
    c.clear();
    u32 count = 0;
    if (!s.read_count(count)) return s;
    for (u32 i = 0; i < count && s.ok(); ++i) {
        // The key is not const here, so operator>> for pairs can fill both halves before the entry
        // is moved in.
        std::pair<K, V> element{};
        s >> element;
        if (!s.ok()) break;
        // insert does not replace, so for a repeated key the value read first stays.
        c.insert(std::move(element));
    }
    return s;
}

}  // namespace tolva::io
