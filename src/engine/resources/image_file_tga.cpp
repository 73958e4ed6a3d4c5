// The Targa reader: 32-bit true-colour pictures, stored plain or run-length packed, with their
// image id and colour map passed over and either row origin honoured. Every field is checked
// against the file before use.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/resources/image_file.hpp"
#include "engine/resources/image_file_bytes.hpp"

namespace ImageLib {

namespace {

constexpr std::uint8_t kTypeTrueColour = 2;
constexpr std::uint8_t kTypeTrueColourPacked = 10;
// Pixel and the byte counts in both readers assume four bytes a pixel, so LoadTGA refuses any
// other depth before they run.
constexpr std::uint8_t kOnlyPixelDepth = 32;
// Descriptor bits: rows stored from the top (else from the bottom), pixels from the right.
constexpr std::uint8_t kTopOrigin = 0x20;
constexpr std::uint8_t kRightOrigin = 0x10;
// A packet header's top bit marks a run; the low seven bits hold the pixel count less one.
constexpr std::uint8_t kRunPacket = 0x80;

// The fields stand in file order but are filled one by one. The file packs them into 18 bytes,
// while the compiler would pad before mMapFirst, which follows three single bytes, so the struct
// cannot be copied straight over the data.
struct Header {
    std::uint8_t mIdLength = 0;
    std::uint8_t mColourMapType = 0;
    std::uint8_t mImageType = 0;
    std::uint16_t mMapFirst = 0;
    std::uint16_t mMapLength = 0;
    std::uint8_t mMapEntryBits = 0;
    std::uint16_t mOriginX = 0;
    std::uint16_t mOriginY = 0;
    std::uint16_t mWidth = 0;
    std::uint16_t mHeight = 0;
    std::uint8_t mPixelDepth = 0;
    std::uint8_t mDescriptor = 0;
};

// The order of the calls is the file layout, and each one moves the reader on. The chain stops at
// the first field that cannot be read.
bool ReadHeader(ByteReader& in, Header& h) {
    return in.U8(h.mIdLength) && in.U8(h.mColourMapType) && in.U8(h.mImageType) && in.U16(h.mMapFirst) &&
           in.U16(h.mMapLength) && in.U8(h.mMapEntryBits) && in.U16(h.mOriginX) && in.U16(h.mOriginY) &&
           in.U16(h.mWidth) && in.U16(h.mHeight) && in.U8(h.mPixelDepth) && in.U8(h.mDescriptor);
}

// The file stores blue, green, red, alpha; shifting builds the ARGB word whatever the host's byte
// order. Bytes 10 20 30 FF (hex) give 0xFF302010.
inline std::uint32_t Pixel(const std::uint8_t* bgra) {
    return static_cast<std::uint32_t>(bgra[3]) << 24 | static_cast<std::uint32_t>(bgra[2]) << 16 |
           static_cast<std::uint32_t>(bgra[1]) << 8 | bgra[0];
}

// The pixels in file order; false when the data ends early or a packet overruns the picture.
bool ReadPlain(ByteReader& in, std::vector<std::uint32_t>& pixels) {
    const std::uint8_t* data = in.Take(pixels.size() * 4);
    if (data == nullptr) return false;
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Pixel(data + i * 4);
    return true;
}

// Sets reason only for an overrunning packet; when the data ends early the caller's text stands.
bool ReadPacked(ByteReader& in, std::vector<std::uint32_t>& pixels, std::string& reason) {
    // Pixels filled so far. It never exceeds pixels.size(), so the subtraction below cannot wrap.
    std::size_t done = 0;
    while (done < pixels.size()) {
        std::uint8_t packet = 0;
        if (!in.U8(packet)) return false;
        // Header 0x83 is a run of 3 + 1 = 4 pixels. The count is 1 to 128, so every packet makes
        // progress and the loop ends.
        const std::size_t count = static_cast<std::size_t>(packet & 0x7F) + 1;
        // Checked before anything is written: with 10 pixels and 8 done, a packet of 3 is refused.
        // A packet may cross from one row into the next, as only the picture's end limits it.
        if (count > pixels.size() - done) {
            reason = "a run-length packet runs past the end of the picture";
            return false;
        }
        if (packet & kRunPacket) {
            const std::uint8_t* value = in.Take(4);
            if (value == nullptr) return false;
            std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(done), count, Pixel(value));
        } else {
            const std::uint8_t* data = in.Take(count * 4);
            if (data == nullptr) return false;
            for (std::size_t i = 0; i < count; ++i) pixels[done + i] = Pixel(data + i * 4);
        }
        done += count;
    }
    return true;
}

}  // namespace

Image* LoadTGA(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return nullptr;
    ByteReader in(bytes.data(), bytes.size());
    Header header;
    if (!ReadHeader(in, header)) return FailImage(path + ": the Targa header is cut short");
    if (header.mPixelDepth != kOnlyPixelDepth)
        return FailImage(path + ": only 32-bit Targa pictures are read, this one has " +
                         std::to_string(header.mPixelDepth) + " bits per pixel");
    if (header.mImageType != kTypeTrueColour && header.mImageType != kTypeTrueColourPacked)
        return FailImage(path + ": Targa image type " + std::to_string(header.mImageType) + " is not true colour");
    // Must precede the pixel buffer: two 16-bit sides could otherwise ask for about 17 GB.
    if (!IsAcceptableSize(header.mWidth, header.mHeight))
        return FailImage(path + ": a Targa picture of " + std::to_string(header.mWidth) + " x " +
                         std::to_string(header.mHeight) + " pixels");
    // Entry bits round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes. With
    // map type 0 the other map fields are disregarded.
    const std::size_t mapBytes =
        header.mColourMapType != 0 ? static_cast<std::size_t>(header.mMapLength) * ((header.mMapEntryBits + 7) / 8) : 0;
    // The id comes before the map, and passing both leaves the reader at the first pixel byte.
    if (!in.Skip(header.mIdLength) || !in.Skip(mapBytes))
        return FailImage(path + ": the Targa image id or colour map runs past the end of the file");

    // Pixels are held in file order first, so both encodings share the one placement loop below.
    std::vector<std::uint32_t> stored(static_cast<std::size_t>(header.mWidth) * header.mHeight);
    std::string reason = "the Targa pixel data is cut short";
    const bool read = header.mImageType == kTypeTrueColour ? ReadPlain(in, stored) : ReadPacked(in, stored, reason);
    if (!read) return FailImage(path + ": " + reason);

    // Created only after decoding has succeeded, so no failure path has to delete it.
    auto* image = new Image(header.mWidth, header.mHeight);
    const int width = header.mWidth;
    const int height = header.mHeight;
    const bool fromTop = (header.mDescriptor & kTopOrigin) != 0;
    const bool fromRight = (header.mDescriptor & kRightOrigin) != 0;
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* source = stored.data() + static_cast<std::size_t>(row) * width;
        // In a picture of 4 rows stored from the bottom, file row 0 lands in target row 3.
        std::uint32_t* target = image->GetBits() + static_cast<std::size_t>(fromTop ? row : height - 1 - row) * width;
        if (fromRight)
            std::reverse_copy(source, source + width, target);
        else
            std::copy(source, source + width, target);
    }
    return image;
}

}  // namespace ImageLib
