// The image codecs: image files (TGA, JPEG, GIF, PNG, JPEG 2000) read through the archive file
// system into 32-bit ARGB pictures, with separate alpha pictures merged in, and pictures written as
// PNG and JPEG files. PNG, JPEG and JPEG 2000 go through libpng, libjpeg and openjpeg; TGA and GIF
// are read by our own decoders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/image_pixel_words.hpp"

class PakMissProbe;

namespace ImageLib {

// The largest picture any reader makes: a damaged size field must not ask for gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 24;

// A decoded picture: width x height pixels 0xAARRGGBB, row by row from the top row.
class Image {
public:
    Image() = default;
    // Zeroed pixels; the size must already have passed IsAcceptableSize.
    Image(int width, int height);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    std::uint32_t* GetBits() { return mBits.data(); }
    const std::uint32_t* GetBits() const { return mBits.data(); }

    int mWidth = 0;
    int mHeight = 0;
    // mWidth x mHeight words once read; the image made from the picture may take them over.
    PixelWords mBits;
};

// Whether a picture of this size may be made (both sides 1 .. kMaxImageSide, at most
// kMaxImagePixels pixels).
bool IsAcceptableSize(std::int64_t width, std::int64_t height);

// Separate alpha pictures are looked for (on; nothing changes it).
extern bool LookForAlphaImages;
// The colour of a picture that exists only as its alpha picture. The resource manager sets it
// around one entry's load.
extern std::uint32_t AlphaImageColor;
// JPEG 2000 pictures are made opaque (on; nothing changes it).
extern bool ForceOpaqueJPEG2000;

// Reads the picture by its extension, or every known extension in turn when the name has none,
// and merges its alpha picture ("_name" beside it, else "name_") when lookForAlpha is set. Null
// when nothing could be read. The caller owns the result.
Image* LoadImageFile(const std::string& name, bool lookForAlpha);

// While one lives on a thread, the alpha-picture searches of that thread's loads share one look at
// each folder instead of taking one per picture. A group loads as a snapshot of its folders: an
// alpha picture added to one while the group loads is found by the next load. Scopes nest.
class AlphaSearchScope {
public:
    AlphaSearchScope();
    ~AlphaSearchScope();
    AlphaSearchScope(const AlphaSearchScope&) = delete;
    AlphaSearchScope& operator=(const AlphaSearchScope&) = delete;

private:
    std::unique_ptr<::PakMissProbe> mProbe;
    ::PakMissProbe* mOuter;
};

// The readers, each given the full file name; null on any failure, with the reason in
// GetLastError.
Image* LoadTGA(const std::string& path);
Image* LoadJPEG(const std::string& path);
Image* LoadGIF(const std::string& path);
Image* LoadPNG(const std::string& path);
Image* LoadJPEG2000(const std::string& path);

// JPEG 2000 is decoded by a library linked into the program, so opening it only marks it usable
// and closing it makes every later JPEG 2000 read fail, as an absent codec does.
void OpenJPEG2000Codec();
void CloseJPEG2000Codec();
bool IsJPEG2000CodecOpen();

// Write the picture to a real file, replacing it whole; true on success.
bool WriteJPEG(const std::string& path, const Image& image, int quality);
bool WritePNG(const std::string& path, const Image& image);

// Why the last reader or writer on this thread failed ("" after a success).
const std::string& GetLastError();

// For the readers and writers: records the reason and returns null (or false).
Image* FailImage(const std::string& reason);
bool FailWrite(const std::string& reason);
void ClearLastError();

}  // namespace ImageLib
