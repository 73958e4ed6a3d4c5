// The byte buffer's format, bit by bit: golden bytes for each write, values read back across byte
// borders, reads past the end that give zeros and stay inside the bytes, and the size limit.
#include "engine/support/buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/support/mersenne_twister.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An empty buffer hands out a null data pointer, so null becomes an empty vector instead of being
// used as the start of a range. The length counts a partly filled last byte, so 11 bits come back
// as two bytes with the unused high bits included.
Bytes BytesOf(const Lyra::Buffer& buffer) {
    const std::uint8_t* data = buffer.GetData();
    return data ? Bytes(data, data + buffer.GetDataLength()) : Bytes{};
}

// SetData leaves the cursors where they are, so the load goes into a fresh buffer whose read
// cursor is still 0. A refused load is recorded as a failure, but the buffer is returned all the
// same.
Lyra::Buffer BufferHolding(const Bytes& bytes) {
    Lyra::Buffer buffer;
    EXPECT_TRUE(buffer.SetData(bytes.data(), static_cast<int>(bytes.size())));
    return buffer;
}

TEST(Buffer, NewBufferIsEmptyAndReadsZero) {
    Lyra::Buffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetDataLength(), 0);
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_EQ(buffer.ReadBits(32, true), 0);
    EXPECT_EQ(buffer.ReadString(), "");
    // None of the failed reads above may move the cursor, whatever width they asked for.
    EXPECT_EQ(buffer.GetReadBitPos(), 0);
}

// Values go in from their lowest bit, and each byte fills from bit 0 upwards. In the first case 5
// takes bits 0 to 2 as 101, five ones of 0xFF fill bits 3 to 7 to make 0xFD, and the other three
// ones land in the second byte as 0x07.
TEST(Buffer, WritesProduceTheirGoldenBytes) {
    const struct {
        const char* what;
        // The lambdas capture nothing, so each converts to a plain function pointer and the whole
        // table can be a constant aggregate.
        void (*write)(Lyra::Buffer&);
        Bytes bytes;
        // Holds the exact number of bits written; the number of bytes is worked out from it in the
        // loop.
        int bitLength;
    } cases[] = {
        {"5 in 3 bits then 0xFF", [](Lyra::Buffer& b) { b.WriteBits(5, 3); b.WriteByte(0xFF); }, {0xFD, 0x07}, 11},
        {"int16 0x1234", [](Lyra::Buffer& b) { b.WriteInt16(0x1234); }, {0x34, 0x12}, 16},
        {"int16 -2", [](Lyra::Buffer& b) { b.WriteInt16(-2); }, {0xFE, 0xFF}, 16},
        {"int32 -2", [](Lyra::Buffer& b) { b.WriteInt32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}, 32},
        {"int32 0x12345678", [](Lyra::Buffer& b) { b.WriteInt32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}, 32},
        {"string abc", [](Lyra::Buffer& b) { b.WriteString("abc"); }, {0x03, 0x00, 0x61, 0x62, 0x63}, 40},
        {"empty string", [](Lyra::Buffer& b) { b.WriteString(""); }, {0x00, 0x00}, 16},
        {"bools", [](Lyra::Buffer& b) { b.WriteBool(true); b.WriteBool(false); }, {0x01, 0x00}, 16},
        {"bit then int16", [](Lyra::Buffer& b) { b.WriteBits(1, 1); b.WriteInt16(0x1234); }, {0x69, 0x24, 0x00}, 17},
        {"bits 1,0,1,1 one at a time",
         [](Lyra::Buffer& b) { b.WriteBits(1, 1); b.WriteBits(0, 1); b.WriteBits(1, 1); b.WriteBits(1, 1); },
         {0x0D}, 4},
        {"only the low bits of the value", [](Lyra::Buffer& b) { b.WriteBits(-1, 4); }, {0x0F}, 4},
        {"zero bits write nothing", [](Lyra::Buffer& b) { b.WriteBits(7, 0); }, {}, 0},
        {"all 32 bits", [](Lyra::Buffer& b) { b.WriteBits(static_cast<int>(0x89ABCDEFu), 32); },
         {0xEF, 0xCD, 0xAB, 0x89}, 32},
        {"bytes after 2 bits",
         [](Lyra::Buffer& b) {
             // With the value 2 already in the two lowest bits, 0x81 moves up by two: 0x204 plus 2
             // is 0x206, so 0x06 is stored and 0x02 carries over. Then 0x7E moved up is 0x1F8, and
             // with the carry 0x1FA, which gives 0xFA and a last byte of 0x01.
             const std::uint8_t bytes[] = {0x81, 0x7E};
             b.WriteBits(2, 2);
             b.WriteBytes(bytes, 2);
         },
         {0x06, 0xFA, 0x01}, 18},
    };
    for (const auto& c : cases) {
        Lyra::Buffer buffer;
        c.write(buffer);
        // Comparing whole bytes also proves that the unused high bits of the last byte are zero.
        EXPECT_EQ(BytesOf(buffer), c.bytes) << c.what;
        EXPECT_EQ(buffer.GetBitLength(), c.bitLength) << c.what;
        EXPECT_EQ(buffer.GetWriteBitPos(), c.bitLength) << c.what;
        // Rounds up to whole bytes: 11 bits need 2, 17 need 3 and 0 need none.
        EXPECT_EQ(buffer.GetDataLength(), (c.bitLength + 7) / 8) << c.what;
    }
}

TEST(Buffer, ReadsBackAcrossAByteBorderAndStopsAtTheEnd) {
    Lyra::Buffer buffer;
    buffer.WriteBits(5, 3);
    buffer.WriteByte(0xFF);
    EXPECT_EQ(buffer.ReadBits(3, false), 5);
    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    EXPECT_EQ(buffer.GetReadBitPos(), 11);
    // The next byte would need bits of a third byte that does not exist.
    EXPECT_EQ(buffer.ReadByte(), 0);
    // A byte read that cannot be completed gives 0 and consumes nothing, so the cursor stays at 11
    // instead of moving to 16 or 19.
    EXPECT_EQ(buffer.GetReadBitPos(), 11);
    // The end is judged by the bit length of 11, not by the 16 bits that the two bytes hold.
    EXPECT_TRUE(buffer.AtEnd());
    // The zero bits above the bit length in the last byte can still be read one by one.
    EXPECT_EQ(buffer.ReadBits(8, false), 0);
    // Of the eight bits asked for, only bits 11 to 15 exist. Unlike ReadByte, ReadBits takes what
    // is there, so the cursor moves by five and stops at the end of the bytes.
    EXPECT_EQ(buffer.GetReadBitPos(), 16);
}

// The first bit read becomes bit 0 of the result. From 0x0B four bits give 11; as the last of them
// is 1, the signed read fills the bits above with ones, and 11 - 16 = -5. A full 32-bit read has
// no room left to extend, so signed and unsigned results agree.
TEST(Buffer, ReadBitsExtendsTheSignOfTheLastBitRead) {
    const struct {
        Bytes bytes;
        // Bits consumed before the read under test, which lets a case start in the middle of a
        // byte.
        int skip;
        int count;
        bool isSigned;
        // In the cut-short signed case four ones are read out of six bits asked for. The sign fill
        // begins at bit 6, the requested count, and not where the reading stopped, so bits 4 and 5
        // stay 0 and the result ends in 0xCF.
        int value;
    } cases[] = {
        {{0x0B}, 0, 4, true, -5},   // bits 1, 1, 0, 1
        {{0x0B}, 0, 4, false, 11},
        {{0x03}, 0, 4, true, 3},
        {{0x08}, 0, 4, true, -8},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 32, true, -1},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 32, false, -1},
        {{0x00, 0x00, 0x00, 0x80}, 0, 32, true, INT32_MIN},
        {{0xFF}, 0, 0, true, 0},
        // Stopped at the end: the last bit read (bit 3 of the value) decides, bits 4..5 stay 0.
        {{0xF0}, 4, 6, true, static_cast<int>(0xFFFFFFCFu)},
        {{0xF0}, 4, 6, false, 0x0F},
        // Counts above 32 read 32 bits and no more.
        {{0x01, 0x00, 0x00, 0x00, 0xFF}, 0, 40, true, 1},
    };
    for (const auto& c : cases) {
        Lyra::Buffer buffer = BufferHolding(c.bytes);
        // A skip of 0 asks for no bits, so those cases start at the first bit.
        buffer.ReadBits(c.skip, false);
        EXPECT_EQ(buffer.ReadBits(c.count, c.isSigned), c.value) << c.count << (c.isSigned ? " signed" : "");
    }
    // The table compares only values, so the cursor needs a check of its own: a request for 40
    // bits must advance by 32 and leave the fifth byte unread.
    Lyra::Buffer buffer = BufferHolding({0x01, 0x00, 0x00, 0x00, 0xFF});
    buffer.ReadBits(40, false);
    EXPECT_EQ(buffer.GetReadBitPos(), 32);
}

TEST(Buffer, CompositeReadsUndoTheirWrites) {
    Lyra::Buffer buffer;
    buffer.WriteBits(3, 2);  // everything below straddles byte borders
    buffer.WriteBool(true);
    buffer.WriteInt16(-12345);
    buffer.WriteInt32(-2000000000);
    // The last character is a byte above 0x7F; it must come back as the same single byte, neither
    // sign-extended nor converted as text.
    buffer.WriteString("zarvok \xE9");
    const std::uint8_t raw[] = {0x00, 0x80, 0xFF};
    buffer.WriteBytes(raw, 3);

    // The format carries no type marks, so the reads must repeat the order and the widths of the
    // writes exactly.
    EXPECT_EQ(buffer.ReadBits(2, false), 3);
    EXPECT_TRUE(buffer.ReadBool());
    EXPECT_EQ(buffer.ReadInt16(), -12345);
    EXPECT_EQ(buffer.ReadInt32(), -2000000000);
    EXPECT_EQ(buffer.ReadString(), "zarvok \xE9");
    std::uint8_t back[3] = {};
    buffer.ReadBytes(back, 3);
    EXPECT_EQ(Bytes(back, back + 3), Bytes(raw, raw + 3));
    // The writes add up to 2 + 8 + 16 + 32 + 80 + 24 = 162 bits, the string taking 16 for its
    // length and 64 for its eight bytes. The buffer is at its end there, although its 21 bytes
    // have room for 168.
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, RandomMixOfWritesReadsBackExactly) {
    // The fixed seed gives the same mix on every run, so a failure can be repeated.
    Lyra::MersenneTwister random(20240611);
    struct Item {
        // Selects the call: 0 for WriteBits, 1 for a byte, 2 for an int16 and 3 for an int32. The
        // count matters only for kind 0.
        int kind;
        int value;
        int count;
    };
    std::vector<Item> items;
    Lyra::Buffer buffer;
    for (int i = 0; i < 2000; ++i) {
        const int kind = static_cast<int>(random.Next() % 4);
        const int value = static_cast<int>(random.Next());
        // The remainder is 0 to 31, so counts run from 1 to 32 and include the full width.
        const int count = 1 + static_cast<int>(random.Next() % 32);
        // The untrimmed value is kept; the reading loop cuts it down to what each kind of write
        // can store.
        items.push_back({kind, value, count});
        switch (kind) {
            case 0: buffer.WriteBits(value, count); break;
            case 1: buffer.WriteByte(static_cast<std::uint8_t>(value)); break;
            case 2: buffer.WriteInt16(static_cast<std::int16_t>(value)); break;
            default: buffer.WriteInt32(value); break;
        }
    }
    for (const Item& item : items) {
        switch (item.kind) {
            case 0: {
                // Shifting a 32-bit value by 32 is undefined in C++, so the full width gets its
                // own mask. For smaller counts the shift works: a count of 5 gives 32 - 1 = 31,
                // the five low bits.
                const std::uint32_t mask = item.count == 32 ? ~0u : (1u << item.count) - 1;
                // The checks in this loop are fatal because one wrong read can leave the cursor
                // off, and every later item would then fail for no reason of its own.
                ASSERT_EQ(static_cast<std::uint32_t>(buffer.ReadBits(item.count, false)),
                          static_cast<std::uint32_t>(item.value) & mask);
                break;
            }
            case 1: ASSERT_EQ(buffer.ReadByte(), static_cast<std::uint8_t>(item.value)); break;
            case 2: ASSERT_EQ(buffer.ReadInt16(), static_cast<std::int16_t>(item.value)); break;
            default: ASSERT_EQ(buffer.ReadInt32(), item.value); break;
        }
    }
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, ReadBoolIsAnyNonZeroByte) {
    Lyra::Buffer buffer = BufferHolding({0x02, 0x00, 0x80});
    EXPECT_TRUE(buffer.ReadBool());
    EXPECT_FALSE(buffer.ReadBool());
    EXPECT_TRUE(buffer.ReadBool());
    EXPECT_FALSE(buffer.ReadBool());  // past the end
}

// The length field is a signed 16-bit number with its low byte first, so 0x00, 0x80 means -32768.
// A length of zero or less gives an empty text and consumes only the field. A length of 5 with two
// bytes left is cut down to those two, which puts the cursor at 16 + 16 = 32.
TEST(Buffer, StringLengthsAreSignedAndCheckedAgainstTheBytesLeft) {
    const struct {
        const char* what;
        Bytes bytes;
        std::string text;
        // Shows how much was consumed: 16 is the length field alone, and 8 is a field of which
        // only one byte existed.
        int readBitPos;
    } cases[] = {
        {"negative length", {0x00, 0x80, 0x61, 0x62}, "", 16},
        {"length -1", {0xFF, 0xFF, 0x61}, "", 16},
        {"zero length", {0x00, 0x00, 0x61}, "", 16},
        {"length beyond the bytes", {0x05, 0x00, 0x61, 0x62}, "ab", 32},
        {"length field cut short", {0x05}, "", 8},
        {"exact", {0x02, 0x00, 0x61, 0x62, 0x63}, "ab", 32},
    };
    for (const auto& c : cases) {
        Lyra::Buffer buffer = BufferHolding(c.bytes);
        EXPECT_EQ(buffer.ReadString(), c.text) << c.what;
        EXPECT_EQ(buffer.GetReadBitPos(), c.readBitPos) << c.what;
    }
}

TEST(Buffer, ReadBytesPastTheEndFillsZeros) {
    Lyra::Buffer buffer = BufferHolding({0x11, 0x22});
    // The filler is not zero, so the check can tell slots that were set to 0 from slots that were
    // never touched.
    std::uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    buffer.ReadBytes(out, 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x11, 0x22, 0x00, 0x00}));
    // Only the two bytes that exist count towards the cursor, not the four asked for.
    EXPECT_EQ(buffer.GetReadBitPos(), 16);
}

TEST(Buffer, ClearEmptiesAndRewindReadsAgain) {
    Lyra::Buffer buffer;
    buffer.WriteInt32(77);
    // Three more bits leave the write cursor at 32 + 3 = 35, away from a byte border, where a
    // rewind that touched it would show.
    buffer.WriteBits(1, 3);
    EXPECT_EQ(buffer.ReadInt32(), 77);
    buffer.RewindRead();
    EXPECT_EQ(buffer.GetReadBitPos(), 0);
    EXPECT_EQ(buffer.GetWriteBitPos(), 35);
    EXPECT_EQ(buffer.ReadInt32(), 77);

    buffer.Clear();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetDataLength(), 0);
    EXPECT_EQ(buffer.GetBitLength(), 0);
    EXPECT_EQ(buffer.GetReadBitPos(), 0);
    EXPECT_EQ(buffer.GetWriteBitPos(), 0);
    // Had any old bit or cursor position outlived Clear, this byte would be shifted or have other
    // bytes before it.
    buffer.WriteByte(0x42);
    EXPECT_EQ(BytesOf(buffer), Bytes{0x42});
}

TEST(Buffer, SetDataMakesEveryByteValidAndKeepsTheCursors) {
    Lyra::Buffer buffer;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(buffer.SetData(bytes, 3));
    EXPECT_EQ(buffer.GetBitLength(), 24);
    EXPECT_EQ(buffer.GetDataLength(), 3);
    EXPECT_EQ(BytesOf(buffer), (Bytes{1, 2, 3}));
    EXPECT_EQ(buffer.ReadByte(), 1);

    // A second SetData replaces the bytes but not the read cursor.
    const std::uint8_t other[] = {9, 8};
    EXPECT_TRUE(buffer.SetData(other, 2));
    // The cursor still stands after the first byte, so the next read takes the second byte of the
    // new data, 8, and skips the 9.
    EXPECT_EQ(buffer.GetReadBitPos(), 8);
    EXPECT_EQ(buffer.ReadByte(), 8);
}

TEST(Buffer, SetDataRefusesCountsItCannotHold) {
    const std::uint8_t bytes[] = {1, 2, 3};
    const struct {
        const std::uint8_t* bytes;
        int count;
    } cases[] = {{bytes, -1}, {nullptr, 3}, {bytes, Lyra::Buffer::kMaxBytes + 1}};
    for (const auto& c : cases) {
        // Starting with two bytes shows that a refused SetData also drops what the buffer held
        // before.
        Lyra::Buffer buffer = BufferHolding({7, 7});
        EXPECT_FALSE(buffer.SetData(c.bytes, c.count)) << c.count;
        EXPECT_EQ(buffer.GetData(), nullptr);
        EXPECT_EQ(buffer.GetDataLength(), 0);
    }
    Lyra::Buffer empty;
    // Null is refused only together with a positive count; no bytes from nowhere is a valid, empty
    // load.
    EXPECT_TRUE(empty.SetData(nullptr, 0));
    EXPECT_EQ(empty.GetDataLength(), 0);
}

TEST(Buffer, WritesAfterSetDataStayInsideTheBytes) {
    // Not a use the engine makes, but a write cursor left past the new bytes must grow them, not
    // write beyond them.
    Lyra::Buffer buffer;
    // Ten bytes put the write cursor at bit 80, far past the 16 bits that SetData supplies below.
    for (int i = 0; i < 10; ++i) buffer.WriteByte(0xEE);
    const std::uint8_t bytes[] = {1, 2};
    buffer.SetData(bytes, 2);
    buffer.WriteBits(1, 1);
    EXPECT_EQ(buffer.GetWriteBitPos(), 81);
    EXPECT_EQ(buffer.GetBitLength(), 81);
    // The new bit is bit 80, the lowest bit of the eleventh byte. The eight bytes between the new
    // data and that bit must read as zero; the 0xEE bytes written earlier must not show up again.
    const Bytes expected = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(BytesOf(buffer), expected);
}

TEST(Buffer, RefusedWritesLeaveTheBufferAlone) {
    Lyra::Buffer buffer;
    EXPECT_FALSE(buffer.WriteBytes(nullptr, 2));
    EXPECT_FALSE(buffer.WriteBytes(nullptr, -1));
    EXPECT_TRUE(buffer.WriteBytes(nullptr, 0));
    // A bit count below zero means there is nothing to write, which counts as success, while a
    // negative byte count is refused.
    EXPECT_TRUE(buffer.WriteBits(5, -3));
    EXPECT_EQ(buffer.GetWriteBitPos(), 0);
    EXPECT_EQ(buffer.GetDataLength(), 0);
}

}  // namespace
