// The engine's byte buffer with bit cursors: demo records of a few bits each, settings files read
// whole, attachments. Its layout is a file format: bits fill each byte from the least significant
// bit, multi-byte values are little-endian, strings carry a 16-bit length and no terminator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lyra {

class Buffer {
public:
    // Cursors and the bit length are 32-bit bit counts, so a buffer holds at most this many bytes.
    // Writes that would pass it write nothing and return false.
    static constexpr int kMaxBytes = 0x7FFFFFFF / 8;

    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    void RewindRead() { mReadBitPos = 0; }
    // Puts the read cursor back where an earlier GetReadBitPos found it; kept within the bits.
    void SetReadBitPos(int bitPos) { mReadBitPos = bitPos < 0 ? 0 : (bitPos > mBitLength ? mBitLength : bitPos); }

    // Writes go at the write cursor, which after writes alone is the end of the bytes.
    bool WriteByte(std::uint8_t value);
    // The low `count` bits of the value, bit 0 first; counts above 32 write 32.
    bool WriteBits(int value, int count);
    bool WriteBool(bool value);  // a whole byte, 1 or 0
    bool WriteInt16(std::int16_t value);
    bool WriteInt32(std::int32_t value);
    // The low 16 bits of the length, then every byte. Readers take the length as signed, so only
    // strings up to 32767 bytes read back.
    bool WriteString(const std::string& text);
    bool WriteBytes(const std::uint8_t* bytes, int count);

    // Replaces the bytes with a copy of `count` bytes and makes all of them valid; the cursors keep
    // their places (callers Clear first). False, and the buffer empty, for a count below 0 or above
    // kMaxBytes or missing bytes.
    bool SetData(const std::uint8_t* bytes, int count);

    // Reads never leave the bytes: past their end ReadByte gives 0 and keeps the cursor, ReadBits
    // stops and leaves the remaining bits 0, and the reads built on them inherit that.
    std::uint8_t ReadByte();
    // Up to 32 bits, bit 0 first; when signed and the last bit read is 1, bits count..31 are set.
    int ReadBits(int count, bool isSigned);
    bool ReadBool();
    std::int16_t ReadInt16();
    std::int32_t ReadInt32();
    // A length of 0 or below gives "" after the two length bytes. A length beyond the bytes that
    // remain reads only the characters that are there.
    std::string ReadString();
    void ReadBytes(std::uint8_t* destination, int count);

    // Valid until the next write, SetData or Clear; null when there are no bytes.
    const std::uint8_t* GetData() const { return mData.empty() ? nullptr : mData.data(); }
    // The bytes that cover the valid bits.
    int GetDataLength() const { return (mBitLength + 7) / 8; }
    bool AtEnd() const { return mReadBitPos >= mBitLength; }

    int GetBitLength() const { return mBitLength; }
    int GetReadBitPos() const { return mReadBitPos; }
    int GetWriteBitPos() const { return mWriteBitPos; }

private:
    bool HasRoomForBits(std::int64_t bits) const;
    // Makes the byte under bit `bitPos` exist, growing with zero bytes.
    void CoverBit(int bitPos);
    void PutBits(std::uint32_t value, int count);
    void RaiseBitLength();
    int BytesReadableWhole() const;

    std::vector<std::uint8_t> mData;
    int mBitLength = 0;    // the highest write cursor reached, or 8 per byte after SetData
    int mReadBitPos = 0;   // from bit 0 of byte 0
    int mWriteBitPos = 0;
};

}  // namespace Lyra
