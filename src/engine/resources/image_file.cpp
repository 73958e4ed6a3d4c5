// The image file front door: the picture type, the codec settings, the choice of reader by
// extension, the merging of separate alpha pictures, and the byte reading every reader shares.
#include "engine/resources/image_file.hpp"

#include <algorithm>
#include <memory>
#include <strings.h>

#include "engine/resources/image_file_bytes.hpp"
#include "engine/resources/pak.hpp"

namespace ImageLib {

// Turns a picture name into one decoded picture and holds the helpers the readers share. LoadNamed
// tries the readers in table order, calls itself once or twice for the alpha picture and merges
// what it finds. Readers leave a reason in a per-thread string, and LoadNamed looks at how that
// text starts to tell an absent file from a damaged one. ReadWholeFile and ByteReader supply the
// bytes.
bool LookForAlphaImages = true;
std::uint32_t AlphaImageColor = 0xFFFFFF;
bool ForceOpaqueJPEG2000 = true;

namespace {

thread_local std::string tLastError;
// The probe of the innermost AlphaSearchScope on this thread; null outside every scope.
thread_local PakMissProbe* tSharedAlphaProbe = nullptr;

using Reader = Image* (*)(const std::string&);

struct ReaderByExtension {
    const char* mExtension;
    Reader mReader;
};

// The order in which a name without an extension is tried.
constexpr ReaderByExtension kReaders[] = {
    {".tga", &LoadTGA}, {".jpg", &LoadJPEG},      {".gif", &LoadGIF},
    {".png", &LoadPNG}, {".j2k", &LoadJPEG2000}, {".jp2", &LoadJPEG2000},
};

// The alpha picture's blue channel becomes the alpha of every pixel.
void MergeAlpha(Image& colour, const Image& alpha) {
    // One index runs over both pictures, so they must have the same size, which LoadNamed checks.
    // The old alpha is replaced, not multiplied: 0xFF102030 with an alpha pixel 0xFF404040 gives
    // 0x40102030.
    const std::size_t count = colour.mBits.size();
    for (std::size_t i = 0; i < count; ++i)
        colour.mBits[i] = (colour.mBits[i] & 0x00FFFFFFu) | (alpha.mBits[i] & 0xFFu) << 24;
}

}  // namespace

Image::Image(int width, int height)
    : mWidth(width), mHeight(height), mBits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

Image::~Image() = default;

// The sides are tested before the 64-bit product, so it cannot overflow. 16384 x 1024 is exactly
// 2^24 pixels and is accepted; 16384 x 1025 is refused.
bool IsAcceptableSize(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

const std::string& GetLastError() { return tLastError; }

void ClearLastError() { tLastError.clear(); }

Image* FailImage(const std::string& reason) {
    tLastError = reason;
    return nullptr;
}

bool FailWrite(const std::string& reason) {
    tLastError = reason;
    return false;
}

namespace {

Image* LoadNamed(const std::string& name, bool lookForAlpha, PakMissProbe* probe);

}  // namespace

Image* LoadImageFile(const std::string& name, bool lookForAlpha) { return LoadNamed(name, lookForAlpha, nullptr); }

// Remembers the outer probe before putting its own in place, so scopes must end in reverse order
// on the thread that made them.
AlphaSearchScope::AlphaSearchScope() : mProbe(std::make_unique<PakMissProbe>()), mOuter(tSharedAlphaProbe) {
    tSharedAlphaProbe = mProbe.get();
}

AlphaSearchScope::~AlphaSearchScope() { tSharedAlphaProbe = mOuter; }

namespace {

// With a probe, names it rules out are not opened: they would fail to open all the same.
Image* LoadNamed(const std::string& name, bool lookForAlpha, PakMissProbe* probe) {
    const std::size_t backslash = name.rfind('\\');
    const std::size_t slash = name.rfind('/');
    // The later of the two separators counts, and a dot before it belongs to a folder:
    // "art.v2/foo" has no extension.
    std::size_t separator = std::string::npos;
    if (backslash != std::string::npos) separator = backslash;
    if (slash != std::string::npos && (separator == std::string::npos || slash > separator)) separator = slash;
    const std::size_t dot = name.rfind('.');
    std::string extension;
    std::string base = name;
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        extension = name.substr(dot);
        base = name.substr(0, dot);
    }

    // A file that opened but did not decode says more than the files that were not there.
    std::string damagedReason;
    std::unique_ptr<Image> colour;
    for (const ReaderByExtension& reader : kReaders) {
        if (colour) break;
        if (!extension.empty() && strcasecmp(extension.c_str(), reader.mExtension) != 0) continue;
        ClearLastError();
        // The table's spelling replaces the name's own, so "Photo.PNG" is opened as "Photo.png".
        const std::string path = base + reader.mExtension;
        if (probe != nullptr && probe->CertainlyMissing(path)) {
            tLastError = "cannot open " + path;
            continue;
        }
        colour.reset(reader.mReader(path));
        // Keeps the first such reason. This relies on absent files being reported with text that
        // starts with "cannot open", so a new reader has to keep that wording.
        if (!colour && damagedReason.empty() && tLastError.rfind("cannot open", 0) != 0) damagedReason = tLastError;
    }
    // Taken now, because the alpha searches below overwrite tLastError.
    std::string colourReason = colour ? std::string() : (damagedReason.empty() ? tLastError : damagedReason);
    if (colourReason.empty() && !colour) colourReason = "no reader for " + name;

    std::unique_ptr<Image> alpha;
    if (LookForAlphaImages && lookForAlpha) {
        // Most pictures have no alpha picture: its up to seven names are ruled out cheaply.
        PakMissProbe ownProbe;
        PakMissProbe* alphaProbe = tSharedAlphaProbe != nullptr ? tSharedAlphaProbe : &ownProbe;
        const std::size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
        // For "art/foo.png" this tries "art/_foo.png", and the next line tries "art/foo_" with the
        // six table extensions. Passing false stops a search for the alpha picture's own alpha
        // picture.
        alpha.reset(LoadNamed(name.substr(0, fileStart) + "_" + name.substr(fileStart), false, alphaProbe));
        if (!alpha) alpha.reset(LoadNamed(base + "_", false, alphaProbe));
    }

    if (colour && alpha) {
        // An alpha picture of another size is dropped, and the colour picture is returned as it
        // was read.
        if (colour->mWidth == alpha->mWidth && colour->mHeight == alpha->mHeight) MergeAlpha(*colour, *alpha);
    } else if (alpha) {
        // Without a colour picture, blue becomes the alpha over one fixed colour: 0xFF808080 turns
        // into 0x80FFFFFF at the default AlphaImageColor.
        const std::uint32_t rgb = AlphaImageColor & 0x00FFFFFFu;
        for (std::uint32_t& pixel : alpha->mBits) pixel = (pixel & 0xFFu) << 24 | rgb;
        colour = std::move(alpha);
    }
    if (colour)
        ClearLastError();
    else
        tLastError = colourReason;
    return colour.release();
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    PakFile* file = PakOpen(path, "rb");
    if (file == nullptr) return FailWrite("cannot open " + path);
    // The size comes from seeking to the end, and the limit is tested before the buffer grows. An
    // empty file succeeds with no bytes; a short read fails.
    bool ok = PakSeek(file, 0, SEEK_END) == 0;
    const int size = ok ? PakTell(file) : -1;
    ok = ok && size >= 0 && PakSeek(file, 0, SEEK_SET) == 0;
    if (ok && static_cast<std::size_t>(size) > kMaxImageFileBytes) {
        PakClose(file);
        return FailWrite(path + " is larger than any picture file");
    }
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = size == 0 || PakRead(bytes.data(), 1, size, file) == size;
    }
    PakClose(file);
    if (!ok) return FailWrite("cannot read " + path);
    return true;
}

bool ByteReader::U8(std::uint8_t& value) {
    if (Remaining() < 1) return false;
    value = mData[mPos++];
    return true;
}

bool ByteReader::U16(std::uint16_t& value) {
    if (Remaining() < 2) return false;
    value = static_cast<std::uint16_t>(mData[mPos] | mData[mPos + 1] << 8);
    mPos += 2;
    return true;
}

bool ByteReader::Bytes(std::uint8_t* out, std::size_t count) {
    const std::uint8_t* from = Take(count);
    if (from == nullptr) return false;
    std::copy(from, from + count, out);
    return true;
}

bool ByteReader::Skip(std::size_t count) { return Take(count) != nullptr; }

const std::uint8_t* ByteReader::Take(std::size_t count) {
    // Comparing with what remains, instead of adding count to mPos, cannot overflow and keeps mPos
    // at or below mSize. A refused request does not move the position.
    if (Remaining() < count) return nullptr;
    const std::uint8_t* from = mData + mPos;
    mPos += count;
    return from;
}

}  // namespace ImageLib
