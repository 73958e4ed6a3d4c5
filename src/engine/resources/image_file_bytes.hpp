// What the image readers share: a whole file read through the archive file system into memory, and
// a little-endian reader over those bytes that refuses to read past their end, so that no size,
// count or offset taken from a file can lead a decoder outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ImageLib {

// The largest image file read; anything bigger is refused before it is read.
constexpr std::size_t kMaxImageFileBytes = std::size_t{256} << 20;

// The file's bytes; false (reason recorded) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    std::size_t Remaining() const { return mSize - mPos; }
    std::size_t Position() const { return mPos; }
    // Each gives false (and leaves the value alone) when too few bytes remain.
    bool U8(std::uint8_t& value);
    bool U16(std::uint16_t& value);
    bool Bytes(std::uint8_t* out, std::size_t count);
    bool Skip(std::size_t count);
    // The next count bytes in place, or null when fewer remain.
    const std::uint8_t* Take(std::size_t count);

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

}  // namespace ImageLib
