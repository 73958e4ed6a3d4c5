// The cursor thread draws with this while it holds the driver's lock, so it touches nothing but
// the picture's words and the target surface: no image registration, no drawing context.
#include "engine/graphics/image_cursor_painter.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

// Composes an ARGB picture onto a locked 16- or 32-bit surface. Draw clips the picture to the
// target, then blends or copies it pixel by pixel. Pixels pass through the target's PixelFormat in
// both directions, so the blending itself works on 8-bit channels whatever the screen layout. The
// painter has no fields, and one shared instance is handed out.
std::uint32_t ReadNative(const std::uint8_t* at, int bytes) {
    if (bytes == 2) {
        std::uint16_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Any size other than 2 writes four bytes, so callers must admit only 2 and 4, as Draw does.
void WriteNative(std::uint8_t* at, int bytes, std::uint32_t value) {
    if (bytes == 2) {
        const auto narrow = static_cast<std::uint16_t>(value);
        std::memcpy(at, &narrow, sizeof narrow);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
}

// Blends one channel and leaves it in place, so three results can be ORed together. The weights
// sum to 255, so the quotient stays within 0 to 255 and cannot spill into a neighbour: 200 over
// 100 at alpha 128 gives 38300 / 255 = 150.
std::uint32_t Mix(std::uint32_t over, std::uint32_t under, std::uint32_t alpha, int shift) {
    const std::uint32_t o = (over >> shift) & 0xFF;
    const std::uint32_t u = (under >> shift) & 0xFF;
    return ((o * alpha + u * (255 - alpha)) / 255) << shift;
}

class PicturePainter final : public CursorPainter {
public:
    platform::Point PictureSize(const Image* picture) const override {
        if (picture == nullptr) return {0, 0};
        return {picture->GetWidth(), picture->GetHeight()};
    }

    void Draw(const Image* picture, platform::Surface& target, platform::Point at) const override {
        // GetBits may rebuild the words from a surface; the picture itself is not changed.
        auto* memory = dynamic_cast<MemoryImage*>(const_cast<Image*>(picture));
        // A null picture ends here too, since dynamic_cast of null yields null.
        if (memory == nullptr) return;
        const std::uint32_t* words = memory->GetBits();
        if (words == nullptr) return;
        const platform::PixelFormat& format = target.format();
        const int bytes = format.bytes_per_pixel;
        if (bytes != 2 && bytes != 4) return;
        // Clipping keeps both indexes in range: with at.x = -3, x starts at 0 and source[x - at.x]
        // at column 3.
        const int left = std::max(at.x, 0);
        const int top = std::max(at.y, 0);
        const int right = std::min(at.x + memory->GetWidth(), target.width());
        const int bottom = std::min(at.y + memory->GetHeight(), target.height());
        if (left >= right || top >= bottom) return;
        platform::LockedBits locked;
        // Every exit comes before the lock succeeds; a return added below must unlock first.
        if (target.lock(locked) != platform::SurfaceResult::ok) return;
        for (int y = top; y < bottom; ++y) {
            // Picture rows lie GetWidth() words apart, while surface rows are pitch_bytes apart.
            const std::uint32_t* source = words + static_cast<std::size_t>(y - at.y) * memory->GetWidth();
            std::uint8_t* row = locked.bits + static_cast<std::size_t>(y) * locked.pitch_bytes;
            for (int x = left; x < right; ++x) {
                const std::uint32_t argb = source[x - at.x];
                const std::uint32_t alpha = argb >> 24;
                if (alpha == 0) continue;
                std::uint8_t* pixel = row + static_cast<std::size_t>(x) * bytes;
                std::uint32_t colour = argb;
                // Opaque pixels skip reading the surface.
                if (alpha < 255) {
                    const std::uint32_t under = format.argb_from_native(ReadNative(pixel, bytes));
                    colour = Mix(argb, under, alpha, 16) | Mix(argb, under, alpha, 8) | Mix(argb, under, alpha, 0);
                }
                WriteNative(pixel, bytes,
                            format.native_from_rgb(static_cast<std::uint8_t>(colour >> 16),
                                                   static_cast<std::uint8_t>(colour >> 8),
                                                   static_cast<std::uint8_t>(colour)));
            }
        }
        target.unlock();
    }
};

}  // namespace

const CursorPainter& ImageCursorPainter() {
    // Built on the first call, and the reference stays valid until static destruction at exit.
    static const PicturePainter painter;
    return painter;
}

}  // namespace Lyra
