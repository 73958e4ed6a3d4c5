// What the surface image's pixel loops share: the three surface layouts as compile-time traits
// (so each loop is instantiated per layout and chosen once per call), row addressing through the
// pitch of a locked surface, the one-time report of a surface no loop can draw into, and the
// locked frame every loop runs in. Internal to the graphics library; leans on DDImage's lock and
// on platform::PixelFormat for the layout of a surface.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/graphics/dd_image.hpp"
#include "platform/display_pixel_format.hpp"

namespace Lyra::surface_pixels {

// Channels are indexed red, green, blue. kSpread is the 16-bit layouts' "spread" mask: green moved
// into the high half beside red and blue, so one multiply scales all three channels.
struct Rgb565 {
    using Pixel = std::uint16_t;
    static constexpr bool kSixteen = true;
    static constexpr std::uint32_t kMask[3] = {0xF800u, 0x07E0u, 0x001Fu};
    static constexpr int kShift[3] = {11, 5, 0};
    static constexpr int kBits[3] = {5, 6, 5};
    static constexpr std::uint32_t kSpread = 0x07E0F81Fu;
};

struct Rgb555 {
    using Pixel = std::uint16_t;
    static constexpr bool kSixteen = true;
    static constexpr std::uint32_t kMask[3] = {0x7C00u, 0x03E0u, 0x001Fu};
    static constexpr int kShift[3] = {10, 5, 0};
    static constexpr int kBits[3] = {5, 5, 5};
    static constexpr std::uint32_t kSpread = 0x03E07C1Fu;
};

struct Xrgb8888 {
    using Pixel = std::uint32_t;
    static constexpr bool kSixteen = false;
    static constexpr std::uint32_t kMask[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    static constexpr int kShift[3] = {16, 8, 0};
    static constexpr int kBits[3] = {8, 8, 8};
    static constexpr std::uint32_t kSpread = 0;
};

// A channel field's largest value: what the additive loops saturate at.
template <typename F>
constexpr std::uint32_t FieldMax(int channel) {
    return (1u << F::kBits[channel]) - 1u;
}

// The 16-bit layouts' one-multiply form: green in the high half, red and blue in the low half.
template <typename F>
inline std::uint32_t Spread(std::uint32_t pixel) {
    return ((pixel << 16) | pixel) & F::kSpread;
}

template <typename F>
inline std::uint32_t Fold(std::uint32_t spread) {
    return (spread >> 16) | spread;
}

// Rows of a locked surface, pitchBytes apart. The loops run only where the pitch is a whole number
// of pixels (see WithLayout), so every row starts aligned.
template <typename F>
struct Rows {
    std::uint8_t* bits;
    std::ptrdiff_t pitchBytes;

    Rows(std::uint8_t* first, int pitch) : bits(first), pitchBytes(pitch) {}

    typename F::Pixel* Row(int y) const {
        return reinterpret_cast<typename F::Pixel*>(bits + y * pitchBytes);
    }
};

// Logs, once per process, that a surface of this format is not drawn into.
void ReportUnsupportedFormat(const platform::PixelFormat& format);

// Calls body with the layout's traits; false (nothing called, reported once) for a layout the
// loops do not draw into, or a pitch that is not a whole number of its pixels.
template <typename Body>
bool WithLayout(const platform::PixelFormat& format, int pitchBytes, Body&& body) {
    // Pixels of 2 and 4 bytes are told by a mask: a division would cost a small blit more than
    // its checks.
    const int bytes = format.bytes_per_pixel;
    const bool wholePixels = bytes > 0 && ((bytes & (bytes - 1)) == 0 ? (pitchBytes & (bytes - 1)) == 0
                                                                       : pitchBytes % bytes == 0);
    if (!wholePixels) {
        ReportUnsupportedFormat(format);
        return false;
    }
    switch (format.layout) {
        case platform::PixelLayout::rgb565:
            body(Rgb565{});
            return true;
        case platform::PixelLayout::rgb555:
            body(Rgb555{});
            return true;
        case platform::PixelLayout::xrgb8888:
            body(Xrgb8888{});
            return true;
        default:
            ReportUnsupportedFormat(format);
            return false;
    }
}

// The locked surface as one layout sees it; width and height are the surface's own.
template <typename F>
struct Target {
    Rows<F> rows;
    int width;
    int height;
};

// Locks the image's surface (making it on first need), runs body(F{}, Target<F>) for its layout
// and unlocks. False when nothing ran: no surface, a failed lock or a layout not drawn into.
template <typename Body>
bool DrawLocked(DDImage& image, Body&& body) {
    if (!image.LockSurface()) return false;
    const bool drawn = WithLayout(image.mLockedFormat, image.mLockedBits.pitch_bytes, [&](auto traits) {
        using F = decltype(traits);
        body(traits, Target<F>{Rows<F>(image.mLockedBits.bits, image.mLockedBits.pitch_bytes),
                               image.mSurface->width(), image.mSurface->height()});
    });
    image.UnlockSurface();
    return drawn;
}

// What a blit from NativeAlpha reads of its source, fetched once per call.
struct NativeSource {
    MemoryImage* image = nullptr;
    const std::uint32_t* native = nullptr;  // one word per pixel, a palettised source's too
    int stride = 0;
};

// The source's NativeAlpha for the destination's driver; false (nothing to draw) for a source that
// is no memory image or whose picture cannot be read (dd_image_blit.cpp).
bool FetchNativeSource(Image* image, NativeDisplay* display, NativeSource& out);

// NativeAlpha is laid out for the driver's screen, so the loops that read it draw only into a
// locked surface of that same layout.
bool MatchesDriver(const DDImage& image);

// DrawLocked for the loops that read NativeAlpha: a surface of another layout than the driver's
// is reported once and not drawn into.
template <typename Body>
bool DrawLockedNative(DDImage& image, Body&& body) {
    if (!image.LockSurface()) return false;
    bool drawn = false;
    if (!MatchesDriver(image)) {
        ReportUnsupportedFormat(image.mLockedFormat);
    } else {
        drawn = WithLayout(image.mLockedFormat, image.mLockedBits.pitch_bytes, [&](auto traits) {
            using F = decltype(traits);
            body(traits, Target<F>{Rows<F>(image.mLockedBits.bits, image.mLockedBits.pitch_bytes),
                                   image.mSurface->width(), image.mSurface->height()});
        });
    }
    image.UnlockSurface();
    return drawn;
}

// The surfaces' own copy (scaled when the rects differ in size) from source's surface into
// dest's, keyed when asked; dest's lock, if held, is let go around it and taken again. False when
// it did not run (no surfaces, a locked source, unlike layouts, or the copy failed).
bool CopySurfaceRect(DDImage& dest, DDImage& source, const Rect& sourceRect, const Rect& destRect,
                     bool keyed);

}  // namespace Lyra::surface_pixels
