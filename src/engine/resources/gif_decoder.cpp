// The GIF reader: the first picture of a GIF87a or GIF89a file, with its global or local colour
// table, the transparent colour of its graphic control extension and interlaced rows, through our
// own LZW decoder with fixed tables. Every count, size and code is checked against the file and
// the tables it indexes.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/image_file.hpp"
#include "engine/resources/image_file_bytes.hpp"

namespace ImageLib {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kTablePresent = 0x80;
constexpr std::uint8_t kInterlaced = 0x40;
constexpr std::uint8_t kTableSizeBits = 0x07;
constexpr std::uint8_t kHasTransparentColour = 0x01;
constexpr int kMaxCodes = 4096;
// Larger minimum code sizes would put the clear code past the tables.
constexpr int kMaxMinimumCodeSize = 11;

struct ColourTable {
    std::vector<std::uint32_t> mColours;  // opaque ARGB
};

bool ReadColourTable(ByteReader& in, std::size_t entries, ColourTable& table) {
    const std::uint8_t* rgb = in.Take(entries * 3);
    if (rgb == nullptr) return false;
    table.mColours.resize(entries);
    for (std::size_t i = 0; i < entries; ++i)
        table.mColours[i] = 0xFF000000u | static_cast<std::uint32_t>(rgb[i * 3]) << 16 |
                            static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

// Reads the sub-blocks of an extension up to the empty one; `last` keeps the last non-empty one.
bool ReadSubBlocks(ByteReader& in, std::vector<std::uint8_t>* last) {
    for (;;) {
        std::uint8_t length = 0;
        if (!in.U8(length)) return false;
        if (length == 0) return true;
        const std::uint8_t* data = in.Take(length);
        if (data == nullptr) return false;
        if (last != nullptr) last->assign(data, data + length);
    }
}

// The LZW code stream of one picture, yielding colour indexes one at a time.
class LzwDecoder {
public:
    LzwDecoder(ByteReader& in, int minimumCodeSize) : mIn(in), mMinimumCodeSize(minimumCodeSize) {
        mClear = 1 << minimumCodeSize;
        mEnd = mClear + 1;
        Reset();
        for (int code = 0; code < mClear; ++code) {
            mPrefix[code] = 0;
            mSuffix[code] = static_cast<std::uint8_t>(code);
        }
    }

    // The next index; false once the stream has ended, properly or not.
    bool Next(std::uint8_t& index) {
        if (mStackTop == 0 && !Fill()) return false;
        index = mStack[--mStackTop];
        return true;
    }

private:
    void Reset() {
        mCodeSize = mMinimumCodeSize + 1;
        mMask = (1 << mCodeSize) - 1;
        mAvailable = mClear + 2;
        mPrevious = -1;
    }

    bool ReadCode(int& code) {
        while (mBits < mCodeSize) {
            if (mBlockLeft == 0) {
                std::uint8_t length = 0;
                if (!mIn.U8(length) || length == 0) return false;
                mBlock = mIn.Take(length);
                if (mBlock == nullptr) return false;
                mBlockLeft = length;
            }
            mDatum |= static_cast<std::uint32_t>(*mBlock++) << mBits;
            --mBlockLeft;
            mBits += 8;
        }
        code = static_cast<int>(mDatum & static_cast<std::uint32_t>(mMask));
        mDatum >>= mCodeSize;
        mBits -= mCodeSize;
        return true;
    }

    // Pushes the pixels of the next string onto the stack; false when the stream ends.
    bool Fill() {
        for (;;) {
            int code = 0;
            if (!ReadCode(code)) return false;
            // A code past the dictionary cannot be decoded: the stream is damaged from here on.
            if (code > mAvailable || code == mEnd) return false;
            if (code == mClear) {
                Reset();
                continue;
            }
            if (mPrevious == -1) {
                // The first code after a clear must be a plain index.
                if (code >= mClear) return false;
                mStack[mStackTop++] = mSuffix[code];
                mPrevious = mFirst = code;
                return true;
            }
            const int incoming = code;
            if (code >= mAvailable) {
                mStack[mStackTop++] = static_cast<std::uint8_t>(mFirst);
                code = mPrevious;
            }
            // Every prefix is an older code than its own, so this walk ends within the table.
            while (code >= mClear) {
                mStack[mStackTop++] = mSuffix[code];
                code = mPrefix[code];
            }
            mFirst = mSuffix[code];
            if (mAvailable >= kMaxCodes) return false;
            mStack[mStackTop++] = static_cast<std::uint8_t>(mFirst);
            mPrefix[mAvailable] = static_cast<std::uint16_t>(mPrevious);
            mSuffix[mAvailable] = static_cast<std::uint8_t>(mFirst);
            ++mAvailable;
            if ((mAvailable & mMask) == 0 && mAvailable < kMaxCodes) {
                ++mCodeSize;
                mMask += mAvailable;
            }
            mPrevious = incoming;
            return true;
        }
    }

    ByteReader& mIn;
    int mMinimumCodeSize;
    int mClear = 0;
    int mEnd = 0;
    int mAvailable = 0;
    int mCodeSize = 0;
    int mMask = 0;
    int mPrevious = -1;
    int mFirst = 0;
    std::uint32_t mDatum = 0;
    int mBits = 0;
    const std::uint8_t* mBlock = nullptr;
    int mBlockLeft = 0;
    std::array<std::uint16_t, kMaxCodes> mPrefix{};
    std::array<std::uint8_t, kMaxCodes> mSuffix{};
    std::array<std::uint8_t, kMaxCodes + 1> mStack{};
    int mStackTop = 0;
};

// The next row of an interlaced picture, or -1 when every pass is done.
int NextInterlacedRow(int row, int height, int& pass) {
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    row += kStep[pass];
    while (row >= height) {
        if (++pass == 4) return -1;
        row = kStart[pass];
    }
    return row;
}

}  // namespace

Image* LoadGIF(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return nullptr;
    ByteReader in(bytes.data(), bytes.size());

    std::uint8_t signature[6] = {};
    const bool hasSignature = in.Bytes(signature, 6) && (std::memcmp(signature, "GIF87", 5) == 0 ||
                                                          std::memcmp(signature, "GIF89", 5) == 0);
    if (!hasSignature) return FailImage(path + " is not a GIF file");
    std::uint16_t screenWidth = 0, screenHeight = 0;
    std::uint8_t screenFlags = 0, background = 0, aspect = 0;
    if (!in.U16(screenWidth) || !in.U16(screenHeight) || !in.U8(screenFlags) || !in.U8(background) || !in.U8(aspect))
        return FailImage(path + ": the GIF screen descriptor is cut short");
    ColourTable global;
    if ((screenFlags & kTablePresent) &&
        !ReadColourTable(in, std::size_t{2} << (screenFlags & kTableSizeBits), global))
        return FailImage(path + ": the GIF global colour table is cut short");

    int transparent = -1;
    for (;;) {
        std::uint8_t introducer = 0;
        if (!in.U8(introducer) || introducer == kTrailer) return FailImage(path + ": the GIF file holds no picture");
        if (introducer == kImageDescriptor) break;
        if (introducer != kExtensionIntroducer) continue;
        std::uint8_t label = 0;
        std::vector<std::uint8_t> last;
        if (!in.U8(label) || !ReadSubBlocks(in, label == kGraphicControlLabel ? &last : nullptr))
            return FailImage(path + ": a GIF extension is cut short");
        if (label == kGraphicControlLabel && last.size() >= 4 && (last[0] & kHasTransparentColour))
            transparent = last[3];
    }

    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::uint8_t flags = 0;
    if (!in.U16(left) || !in.U16(top) || !in.U16(width) || !in.U16(height) || !in.U8(flags))
        return FailImage(path + ": the GIF image descriptor is cut short");
    if (!IsAcceptableSize(width, height))
        return FailImage(path + ": a GIF picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels");
    ColourTable local;
    if ((flags & kTablePresent) && !ReadColourTable(in, std::size_t{2} << (flags & kTableSizeBits), local))
        return FailImage(path + ": the GIF local colour table is cut short");
    const ColourTable& table = (flags & kTablePresent) ? local : global;
    if (table.mColours.empty()) return FailImage(path + ": the GIF picture has no colour table");
    std::uint8_t minimumCodeSize = 0;
    if (!in.U8(minimumCodeSize) || minimumCodeSize < 1 || minimumCodeSize > kMaxMinimumCodeSize)
        return FailImage(path + ": the GIF picture data has no valid code size");

    // Pixels the stream does not reach, and indexes past the table, stay transparent black.
    auto* image = new Image(width, height);
    LzwDecoder decoder(in, minimumCodeSize);
    const bool interlaced = (flags & kInterlaced) != 0;
    const std::size_t tableSize = table.mColours.size();
    int pass = 0;
    for (int row = 0; row >= 0;) {
        std::uint32_t* out = image->GetBits() + static_cast<std::size_t>(row) * width;
        for (int x = 0; x < width; ++x) {
            std::uint8_t index = 0;
            if (!decoder.Next(index)) return image;
            out[x] = index == transparent || index >= tableSize ? 0u : table.mColours[index];
        }
        row = interlaced ? NextInterlacedRow(row, height, pass) : (row + 1 < height ? row + 1 : -1);
    }
    return image;
}

}  // namespace ImageLib
