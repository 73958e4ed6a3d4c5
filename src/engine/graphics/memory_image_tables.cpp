// The tables the blitters read beside the picture: NativeAlpha (each pixel premultiplied and laid
// out in the display's channels, alpha kept in the top byte) and the run lengths RLAlpha and
// RLAdditive, which let a blitter copy or skip up to 255 pixels of one class in one step.
#include <cstring>

#include "engine/display/native_display.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

std::uint32_t ToNativeAlpha(std::uint32_t pixel, const NativeDisplay& display) {
    const std::uint32_t factor = (pixel >> 24) + 1;
    const std::uint32_t red = (((pixel >> 16) & 0xFF) * factor) >> (16 - display.mRedBitCount);
    const std::uint32_t green = (((pixel >> 8) & 0xFF) * factor) >> (16 - display.mGreenBitCount);
    const std::uint32_t blue = ((pixel & 0xFF) * factor) >> (16 - display.mBlueBitCount);
    return (pixel & 0xFF000000u) | ((red << display.mRedShift) & display.mRedMask) |
           ((green << display.mGreenShift) & display.mGreenMask) | ((blue << display.mBlueShift) & display.mBlueMask);
}

// Writes, per row, each maximal run of one class as min(n, 255), min(n - 1, 255), ..., 1; runs
// end at the row's end. classOf(i) gives the class of pixel i.
template <typename ClassOf>
std::uint8_t* BuildRunLengths(int width, int height, ClassOf classOf) {
    const std::size_t pixels = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    auto* table = new std::uint8_t[pixels];
    if (width == 1) {
        std::memset(table, 1, pixels);
        return table;
    }
    for (std::size_t rowStart = 0; rowStart < pixels; rowStart += static_cast<std::size_t>(width)) {
        const std::size_t rowEnd = rowStart + static_cast<std::size_t>(width);
        std::size_t runStart = rowStart;
        while (runStart < rowEnd) {
            const int runClass = classOf(runStart);
            std::size_t runEnd = runStart + 1;
            while (runEnd < rowEnd && classOf(runEnd) == runClass) ++runEnd;
            for (std::size_t i = runStart; i < runEnd; ++i) {
                const std::size_t left = runEnd - i;
                table[i] = static_cast<std::uint8_t>(left > 255 ? 255 : left);
            }
            runStart = runEnd;
        }
    }
    return table;
}

int AlphaClass(std::uint32_t alpha) { return alpha == 0 ? 0 : (alpha == 255 ? 1 : 2); }

}  // namespace

std::uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* display) {
    // Kept whatever display it was built for: a format change drops it through DeleteNativeData.
    if (mNativeAlpha != nullptr) return mNativeAlpha;
    UpdateTransparencyFlags();
    if (mPalette != nullptr) {
        std::uint32_t* table = NewWords(256);
        for (int k = 0; k < 256; ++k) table[k] = ToNativeAlpha(mPalette[k], *display);
        mNativeAlpha = table;
        return mNativeAlpha;
    }
    const std::uint32_t* bits = GetBits();
    const std::size_t pixels = PixelCount();
    std::uint32_t* table = NewWords(pixels);
    for (std::size_t i = 0; i < pixels; ++i) table[i] = ToNativeAlpha(bits[i], *display);
    mNativeAlpha = table;
    return mNativeAlpha;
}

std::uint8_t* MemoryImage::GetRLAlphaData() {
    UpdateTransparencyFlags();
    if (mRLAlpha != nullptr) return mRLAlpha;
    if (mPalette != nullptr && mPaletteIndices != nullptr) {
        mRLAlpha = BuildRunLengths(mWidth, mHeight, [this](std::size_t i) {
            return AlphaClass(mPalette[mPaletteIndices[i]] >> 24);
        });
    } else if (mNativeAlpha != nullptr) {
        // NativeAlpha keeps the alpha unchanged in its top byte.
        mRLAlpha = BuildRunLengths(mWidth, mHeight, [this](std::size_t i) { return AlphaClass(mNativeAlpha[i] >> 24); });
    } else {
        const std::uint32_t* bits = GetBits();
        mRLAlpha = BuildRunLengths(mWidth, mHeight, [bits](std::size_t i) { return AlphaClass(bits[i] >> 24); });
    }
    return mRLAlpha;
}

std::uint8_t* MemoryImage::GetRLAdditiveData(NativeDisplay* display) {
    if (mRLAdditive != nullptr) return mRLAdditive;
    const std::uint32_t* native = GetNativeAlphaData(display);
    // A pixel whose colour bits are all zero adds nothing.
    if (mPalette != nullptr && mPaletteIndices != nullptr) {
        mRLAdditive = BuildRunLengths(mWidth, mHeight, [this, native](std::size_t i) {
            return (native[mPaletteIndices[i]] & 0x00FFFFFFu) != 0 ? 1 : 0;
        });
    } else {
        mRLAdditive = BuildRunLengths(mWidth, mHeight,
                                      [native](std::size_t i) { return (native[i] & 0x00FFFFFFu) != 0 ? 1 : 0; });
    }
    return mRLAdditive;
}

}  // namespace Lyra
