// The byte buffer. Every write goes through PutBits and every read through ReadByte or ReadBits,
// whose bounds tests are the only ones that guard memory. Writes overwrite the bits under the
// write cursor; after writes alone those bits are the zero bits past the end, so writing equals
// appending, and a write cursor left elsewhere by SetData still stays inside the bytes.
#include "engine/support/buffer.hpp"

#include <algorithm>

namespace Lyra {

namespace {

constexpr std::int64_t kMaxBits = static_cast<std::int64_t>(Buffer::kMaxBytes) * 8;
constexpr int kMaxBitsPerValue = 32;

}  // namespace

void Buffer::Clear() {
    mData.clear();
    mBitLength = 0;
    mReadBitPos = 0;
    mWriteBitPos = 0;
}

bool Buffer::HasRoomForBits(std::int64_t bits) const { return mWriteBitPos + bits <= kMaxBits; }

void Buffer::CoverBit(int bitPos) {
    const auto byteIndex = static_cast<std::size_t>(bitPos / 8);
    if (byteIndex >= mData.size()) mData.resize(byteIndex + 1, 0);
}

void Buffer::PutBits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        CoverBit(mWriteBitPos);
        std::uint8_t& byte = mData[static_cast<std::size_t>(mWriteBitPos / 8)];
        const auto mask = static_cast<std::uint8_t>(1u << (mWriteBitPos % 8));
        if ((value >> i) & 1u) {
            byte = static_cast<std::uint8_t>(byte | mask);
        } else {
            byte = static_cast<std::uint8_t>(byte & ~mask);
        }
        ++mWriteBitPos;
    }
    RaiseBitLength();
}

void Buffer::RaiseBitLength() {
    if (mWriteBitPos > mBitLength) mBitLength = mWriteBitPos;
}

bool Buffer::WriteByte(std::uint8_t value) {
    if (!HasRoomForBits(8)) return false;
    PutBits(value, 8);
    return true;
}

bool Buffer::WriteBits(int value, int count) {
    count = std::min(count, kMaxBitsPerValue);
    if (count <= 0) return true;
    if (!HasRoomForBits(count)) return false;
    PutBits(static_cast<std::uint32_t>(value), count);
    return true;
}

bool Buffer::WriteBool(bool value) { return WriteByte(value ? 1 : 0); }

bool Buffer::WriteInt16(std::int16_t value) {
    if (!HasRoomForBits(16)) return false;
    PutBits(static_cast<std::uint16_t>(value), 16);
    return true;
}

bool Buffer::WriteInt32(std::int32_t value) {
    if (!HasRoomForBits(32)) return false;
    PutBits(static_cast<std::uint32_t>(value), 32);
    return true;
}

bool Buffer::WriteString(const std::string& text) {
    // Checked whole, so a string is written completely or not at all.
    if (!HasRoomForBits(16 + static_cast<std::int64_t>(text.size()) * 8)) return false;
    PutBits(static_cast<std::uint32_t>(text.size()) & 0xFFFFu, 16);
    for (const char c : text) PutBits(static_cast<unsigned char>(c), 8);
    return true;
}

bool Buffer::WriteBytes(const std::uint8_t* bytes, int count) {
    if (count < 0 || (count > 0 && !bytes)) return false;
    if (!HasRoomForBits(static_cast<std::int64_t>(count) * 8)) return false;
    for (int i = 0; i < count; ++i) PutBits(bytes[i], 8);
    return true;
}

bool Buffer::SetData(const std::uint8_t* bytes, int count) {
    mData.clear();
    mBitLength = 0;
    if (count < 0 || count > kMaxBytes || (count > 0 && !bytes)) return false;
    mData.assign(bytes, bytes + count);
    mBitLength = count * 8;
    return true;
}

std::uint8_t Buffer::ReadByte() {
    const std::int64_t p = mReadBitPos;
    // An aligned read needs the byte at p / 8, an unaligned one the byte after it too.
    if ((p + 7) / 8 >= static_cast<std::int64_t>(mData.size())) return 0;
    const auto index = static_cast<std::size_t>(p / 8);
    const int shift = static_cast<int>(p % 8);
    std::uint32_t value = mData[index];
    if (shift != 0) value = (value >> shift) | (static_cast<std::uint32_t>(mData[index + 1]) << (8 - shift));
    mReadBitPos += 8;
    return static_cast<std::uint8_t>(value);
}

int Buffer::ReadBits(int count, bool isSigned) {
    count = std::min(count, kMaxBitsPerValue);
    std::uint32_t result = 0;
    bool lastBit = false;
    for (int i = 0; i < count; ++i) {
        // Against the bytes, not the bit length: the zero bits above the length can be read.
        const auto index = static_cast<std::size_t>(mReadBitPos / 8);
        if (index >= mData.size()) break;
        lastBit = ((mData[index] >> (mReadBitPos % 8)) & 1u) != 0;
        ++mReadBitPos;
        if (lastBit) result |= 1u << i;
    }
    if (isSigned && lastBit && count < kMaxBitsPerValue) result |= ~0u << count;
    return static_cast<int>(result);
}

bool Buffer::ReadBool() { return ReadByte() != 0; }

std::int16_t Buffer::ReadInt16() {
    const std::uint32_t low = ReadByte();
    const std::uint32_t high = ReadByte();
    return static_cast<std::int16_t>(low | (high << 8));
}

std::int32_t Buffer::ReadInt32() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(ReadByte()) << shift;
    return static_cast<std::int32_t>(value);
}

int Buffer::BytesReadableWhole() const {
    const std::int64_t bitsLeft = static_cast<std::int64_t>(mData.size()) * 8 - mReadBitPos;
    return bitsLeft > 0 ? static_cast<int>(bitsLeft / 8) : 0;
}

std::string Buffer::ReadString() {
    const int length = ReadInt16();
    if (length <= 0) return {};
    // A damaged length must not turn into a run of made-up zero characters.
    const int present = std::min(length, BytesReadableWhole());
    std::string text(static_cast<std::size_t>(present), '\0');
    for (char& c : text) c = static_cast<char>(ReadByte());
    return text;
}

void Buffer::ReadBytes(std::uint8_t* destination, int count) {
    if (!destination) return;
    for (int i = 0; i < count; ++i) destination[i] = ReadByte();
}

}  // namespace Lyra
