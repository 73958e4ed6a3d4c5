// Reading and writing the ".dmo" file and decoding its records. Every length, count and field is
// checked against what remains before it is used, since a demo is a file from outside.
#include "engine/app/demo_file.hpp"

#include <algorithm>
#include <limits>

#include "platform/messages.hpp"

namespace Lyra {

namespace {

// A little-endian reader over the file's bytes that refuses to pass their end.
class ByteReader {
public:
    // Keeps a bare pointer, so the bytes must outlive the reader. mPos never passes mSize, which
    // keeps Remaining() from wrapping round.
    ByteReader(const std::uint8_t* bytes, std::size_t size) : mBytes(bytes), mSize(size) {}
    std::size_t Remaining() const { return mSize - mPos; }
    std::size_t Position() const { return mPos; }
    bool U16(std::uint32_t& value) { return Le(2, value); }
    bool U32(std::uint32_t& value) { return Le(4, value); }
    bool Text(std::size_t count, std::string& text) {
        if (count > Remaining()) return false;
        text.assign(reinterpret_cast<const char*>(mBytes + mPos), count);
        mPos += count;
        return true;
    }

private:
    // A read that does not fit leaves both value and position alone. Building the number byte by
    // byte, lowest first, makes the bytes 34 12 into 0x1234 on any host and at any alignment.
    bool Le(int count, std::uint32_t& value) {
        if (Remaining() < static_cast<std::size_t>(count)) return false;
        value = 0;
        for (int i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(mBytes[mPos + i]) << (8 * i);
        mPos += static_cast<std::size_t>(count);
        return true;
    }
    const std::uint8_t* mBytes;
    std::size_t mSize;
    std::size_t mPos = 0;
};

constexpr const char* kInvalidDemo = "Invalid demo file.";
// Lengths and update counts are played back as ints; a stored value above this is damage.
constexpr std::uint32_t kMaxDemoCount = static_cast<std::uint32_t>(std::numeric_limits<int>::max());

// Adds markers until count is reached or the block runs out, and fails if it falls short: a count
// of 3 with bytes for two stops at 2 and returns false. Nothing is reserved from count, so a huge
// one costs no memory. Markers read before a failure stay in contents.
bool ReadMarkerBlock(const std::uint8_t* bytes, std::size_t size, DemoFileContents& contents) {
    ByteReader block(bytes, size);
    std::uint32_t count = 0;
    if (!block.U32(count)) return false;
    std::uint32_t found = 0;
    while (found < count && block.Remaining() > 0) {
        std::uint32_t length = 0;
        std::string name;
        std::uint32_t updateCount = 0;
        // The name's length is stored as a signed 16-bit number; below 1 it is an empty name.
        if (!block.U16(length)) return false;
        const auto signedLength = static_cast<std::int16_t>(length);
        if (signedLength > 0 && !block.Text(static_cast<std::size_t>(signedLength), name)) return false;
        if (!block.U32(updateCount) || updateCount > kMaxDemoCount) return false;
        contents.markers.emplace_back(name, static_cast<int>(updateCount));
        ++found;
    }
    return found == count;
}

int BitsLeft(const Buffer& stream) { return stream.GetBitLength() - stream.GetReadBitPos(); }

bool TakeBits(Buffer& stream, int count, bool isSigned, int& value) {
    if (BitsLeft(stream) < count) return false;
    value = stream.ReadBits(count, isSigned);
    return true;
}

// Kept unsigned so that a stored size with its top bit set is a huge number, which TakeBytes
// refuses, and not a negative one.
bool TakeU32(Buffer& stream, std::uint32_t& value) {
    if (BitsLeft(stream) < 32) return false;
    value = static_cast<std::uint32_t>(stream.ReadInt32());
    return true;
}

// Divides the bits left instead of multiplying count, which could wrap: 0x20000000 times 8 is 0 in
// 32 bits. The check stands before resize, so a damaged size cannot ask for memory the stream does
// not back.
bool TakeBytes(Buffer& stream, std::uint32_t count, std::string& bytes) {
    if (count > static_cast<std::uint32_t>(BitsLeft(stream) / 8)) return false;
    bytes.resize(count);
    for (char& c : bytes) c = static_cast<char>(stream.ReadByte());
    return true;
}

}  // namespace

// Reads the fields in the order BuildDemoFile writes them, and each check guards what is read
// next. On false, error is set and contents may hold the fields read so far, so it is not to be
// used.
bool ParseDemoFile(const std::uint8_t* bytes, std::size_t size, const std::string& productVersion,
                   DemoFileContents& contents, std::string& error) {
    contents = DemoFileContents{};
    ByteReader file(bytes, size);
    std::uint32_t magic = 0;
    if (!file.U32(magic) || magic != kDemoMagic) {
        error = kInvalidDemo;
        return false;
    }
    std::uint32_t versionLength = 0;
    if (!file.U32(contents.version) || !file.U32(contents.randomSeed) || !file.U16(versionLength) ||
        !file.Text(std::min<std::size_t>(versionLength, kDemoMaxVersionText), contents.productVersion)) {
        error = kInvalidDemo;
        return false;
    }
    if (contents.productVersion != productVersion) {
        error = "This demo file appears to be for '" + contents.productVersion + "'";
        return false;
    }
    if (contents.version > 1) {
        std::uint32_t blockLength = 0;
        // Equality is refused too, because the demo length and the records must still follow the
        // block.
        if (!file.U32(blockLength) || blockLength >= file.Remaining() ||
            !ReadMarkerBlock(bytes + file.Position(), blockLength, contents)) {
            error = kInvalidDemo;
            return false;
        }
        std::string skipped;
        // ReadMarkerBlock works through a reader of its own, so this one is moved past the block
        // here. It goes by the block's length, so bytes behind the last marker are skipped as
        // well.
        file.Text(blockLength, skipped);
    }
    std::uint32_t demoLength = 0;
    // At least one byte of records is required, and no more than a Buffer may hold; the demo
    // length is bounded before its cast to int.
    if (!file.U32(demoLength) || demoLength > kMaxDemoCount || file.Remaining() == 0 ||
        file.Remaining() > static_cast<std::size_t>(Buffer::kMaxBytes)) {
        error = kInvalidDemo;
        return false;
    }
    contents.demoLength = static_cast<int>(demoLength);
    contents.records.assign(bytes + file.Position(), bytes + size);
    return true;
}

std::vector<std::uint8_t> BuildDemoFile(const DemoFileContents& contents) {
    // The markers go into a buffer of their own because their block's byte length is written ahead
    // of them.
    Buffer markers;
    markers.WriteInt32(static_cast<std::int32_t>(contents.markers.size()));
    for (const auto& [name, updateCount] : contents.markers) {
        markers.WriteString(name);
        markers.WriteInt32(updateCount);
    }
    Buffer file;
    file.WriteInt32(static_cast<std::int32_t>(kDemoMagic));
    file.WriteInt32(static_cast<std::int32_t>(contents.version));
    file.WriteInt32(static_cast<std::int32_t>(contents.randomSeed));
    const std::size_t versionLength = std::min<std::size_t>(contents.productVersion.size(), kDemoMaxVersionText);
    file.WriteInt16(static_cast<std::int16_t>(versionLength));
    file.WriteBytes(reinterpret_cast<const std::uint8_t*>(contents.productVersion.data()),
                    static_cast<int>(versionLength));
    if (contents.version > 1) {
        file.WriteInt32(markers.GetDataLength());
        file.WriteBytes(markers.GetData(), markers.GetDataLength());
    }
    file.WriteInt32(contents.demoLength);
    file.WriteBytes(contents.records.data(), static_cast<int>(contents.records.size()));
    const std::uint8_t* data = file.GetData();
    return std::vector<std::uint8_t>(data, data + file.GetDataLength());
}

// Leaves the stream at the payload, which ReadDemoPayload must consume before the next header can
// be read. The width of kind depends on isShort, so a kind means something only together with that
// flag.
DemoReadStatus ReadDemoHeader(Buffer& stream, DemoRecordHeader& header) {
    // The shortest record (a long one without payload) takes ten bits; fewer than that is the
    // padding of the last byte when they are all zero.
    constexpr int kShortestRecordBits = kDemoDeltaBits + 1 + kDemoLongKindBits;
    const int left = BitsLeft(stream);
    if (left < kShortestRecordBits) {
        const int padding = left > 0 ? stream.ReadBits(left, false) : 0;
        return padding == 0 ? DemoReadStatus::end : DemoReadStatus::damaged;
    }
    header.delta = stream.ReadBits(kDemoDeltaBits, false);
    header.isShort = stream.ReadBits(1, false) != 0;
    header.kind = stream.ReadBits(header.isShort ? kDemoShortKindBits : kDemoLongKindBits, false);
    return DemoReadStatus::ok;
}

// Codes 1 and 2 are the left button, -1 and -2 the right, 3 the middle. A double click's code
// gives the same message whatever down is, and a code outside these gives 0.
std::uint32_t DemoClickMessage(int clickCode, bool down) {
    namespace wm = platform::wm;
    switch (clickCode) {
        case 1: return down ? wm::kLeftButtonDown : wm::kLeftButtonUp;
        case 2: return wm::kLeftButtonDoubleClick;
        case -1: return down ? wm::kRightButtonDown : wm::kRightButtonUp;
        case -2: return wm::kRightButtonDoubleClick;
        case 3: return down ? wm::kMiddleButtonDown : wm::kMiddleButtonUp;
        default: return 0;
    }
}

// The step count is kept as a signed byte, so 255 counts as -1. With a wheel delta of 120 that is
// -120, or 0xFF88, and the result 0xFF880000; the unsigned 16-bit step stops the sign from
// spreading into the bits above.
std::uintptr_t DemoWheelParam(int steps) {
    const int kept = static_cast<std::int8_t>(static_cast<std::uint8_t>(steps & 0xFF));
    const auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(kept * platform::kWheelDelta));
    return static_cast<std::uintptr_t>(delta) << 16;
}

// The payload is reset first, so fields a kind does not use keep their defaults. Reads are chained
// with &&, so the first that does not fit skips the rest and gives damaged; the stream then stands
// inside the record and cannot go on to a next header.
DemoReadStatus ReadDemoPayload(Buffer& stream, const DemoRecordHeader& header, DemoPayload& payload) {
    payload = DemoPayload{};
    bool ok = true;
    int bit = 0;
    if (header.isShort) {
        if (header.kind == DEMO_MOUSE_MOVE_BY) {
            ok = TakeBits(stream, kDemoRelativeBits, true, payload.a) && TakeBits(stream, kDemoRelativeBits, true, payload.b);
        } else {
            ok = TakeBits(stream, 1, false, payload.a) && TakeBits(stream, 3, true, payload.b);
        }
        return ok ? DemoReadStatus::ok : DemoReadStatus::damaged;
    }
    std::uint32_t size = 0;
    switch (header.kind) {
        case DEMO_MOUSE_POSITION:
            // Signed, so that a position left of or above the playfield (a drag outside the
            // window) replays as it was recorded.
            ok = TakeBits(stream, kDemoPositionBits, true, payload.a) && TakeBits(stream, kDemoPositionBits, true, payload.b);
            break;
        case DEMO_ACTIVATION:
            ok = TakeBits(stream, 1, false, payload.a);
            break;
        case DEMO_MINIMISE:
            ok = TakeBits(stream, 8, false, payload.a);
            payload.a = payload.a != 0 ? 1 : 0;
            break;
        case DEMO_KEY_DOWN:
        case DEMO_KEY_UP:
            ok = TakeBits(stream, 8, false, payload.a);
            break;
        case DEMO_CHARACTER:
            // The flag must be read first, as it sets the width of the character: 16 bits when it
            // is 1, otherwise 8.
            ok = TakeBits(stream, 1, false, payload.b) && TakeBits(stream, payload.b != 0 ? 16 : 8, false, payload.a);
            break;
        case DEMO_REGISTRY_READ:
            ok = TakeBits(stream, 1, false, bit);
            payload.success = bit != 0;
            // A failed read is stored as its one flag bit, so no type or size follows it.
            if (ok && payload.success) {
                ok = TakeU32(stream, payload.valueType) && TakeU32(stream, size) && TakeBytes(stream, size, payload.bytes);
            }
            break;
        case DEMO_REGISTRY_WRITE:
            ok = TakeBits(stream, 1, false, bit);
            payload.success = bit != 0;
            break;
        case DEMO_FILE_READ:
            ok = TakeBits(stream, 1, false, bit);
            payload.success = bit != 0;
            if (ok && payload.success) ok = TakeU32(stream, size) && TakeBytes(stream, size, payload.bytes);
            break;
        case DEMO_TRANSFER_RESULT: {
            int length = 0;
            ok = TakeU32(stream, payload.transferId) && TakeBits(stream, 8, false, payload.transferResult) &&
                 TakeBits(stream, 16, true, length);
            // The length is a signed 16-bit number, so the text runs to 32767 bytes at most, and 0
            // or less leaves it empty with no bytes to take.
            if (ok && length > 0) ok = TakeBytes(stream, static_cast<std::uint32_t>(length), payload.text);
            break;
        }
        case DEMO_BUFFER:
            ok = TakeU32(stream, size) && TakeBytes(stream, size, payload.bytes);
            break;
        case DEMO_MOUSE_WHEEL:
            ok = TakeBits(stream, 8, true, payload.a);
            break;
        case DEMO_SCREEN_STATE:
            ok = TakeBits(stream, 8, false, payload.a) && TakeBits(stream, 8, false, payload.b);
            payload.a = payload.a != 0 ? 1 : 0;
            break;
        default:
            // Close, the close question, mouse enter and leave, loading done, filler and the unused
            // kinds carry nothing.
            break;
    }
    return ok ? DemoReadStatus::ok : DemoReadStatus::damaged;
}

}  // namespace Lyra
