// The tables the blitters read beside the picture: NativeAlpha (each pixel premultiplied and laid
// out in the display's channels, alpha kept in the top byte), the run lengths RLAlpha and
// RLAdditive, which let a blitter copy or skip up to 255 pixels of one class in one step, and a
// keyed picture's spans, which let the keyed copy move every visible span of a row whole.
#include <algorithm>
#include <cstring>
#include <memory>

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

// NativeAlpha is kept whatever display it was built for: a format change drops it through
// DeleteNativeData. A palettised picture's table holds each pixel's word after the colours' (see
// NativeAlphaWords): looked up through the indices at every draw, a blend of small rects from a
// palettised strip ran at half the speed of one from words, and only in the one-pixel loops.
std::uint32_t* MemoryImage::BuildNativeAlpha(NativeDisplay* display) {
    UpdateTransparencyFlags();
    if (mPalette != nullptr) {
        std::uint32_t* table = NewWords(NativeAlphaWords());
        for (std::size_t k = 0; k < kPaletteColours; ++k) table[k] = ToNativeAlpha(mPalette[k], *display);
        if (mPaletteIndices != nullptr) {
            std::uint32_t* pixels = table + kPaletteColours;
            for (std::size_t i = 0, count = PixelCount(); i < count; ++i) pixels[i] = table[mPaletteIndices[i]];
        }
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

std::uint8_t* MemoryImage::BuildRLAlpha() {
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

const KeyedPicture* MemoryImage::GetKeyedPicture(NativeDisplay* display) {
    if (display == nullptr) return nullptr;
    const bool palettised = mPalette != nullptr;
    // Pixels of its own stand for the picture in whatever form it is held; without them the copy
    // reads NativeAlpha, which must then be per pixel.
    if (mKeyedPicture != nullptr &&
        mKeyedPicture->MadeFor(display->mPixelBits, display->mRedMask, display->mGreenMask,
                               display->mBlueMask) &&
        (!mKeyedPicture->pixels.empty() || !palettised))
        return mKeyedPicture.get();
    mKeyedPicture.reset();
    if (palettised && mPaletteIndices == nullptr) return nullptr;
    const std::uint32_t* native = GetNativeAlphaData(display);
    if (native == nullptr) return nullptr;
    const std::uint8_t* indices = palettised ? mPaletteIndices : nullptr;
    auto nativeAt = [native, indices](std::size_t i) {
        return indices != nullptr ? native[indices[i]] : native[i];
    };
    auto made = std::make_unique<KeyedPicture>();
    made->pixelBits = display->mPixelBits;
    made->masks[0] = display->mRedMask, made->masks[1] = display->mGreenMask, made->masks[2] = display->mBlueMask;
    made->spans = KeyedSpans::FindWhere(mWidth, mHeight, [&](std::size_t i) { return (nativeAt(i) >> 24) != 0; });
    const int bytes = display->mPixelBits <= 16 ? 2 : 4;
    if (bytes == 2 || palettised) {
        const std::size_t pixels = PixelCount();
        made->pixels.resize(pixels * static_cast<std::size_t>(bytes));
        std::uint8_t* to = made->pixels.data();
        for (std::size_t i = 0; i < pixels; ++i) {
            // NativeAlpha of a shown pixel is the screen's value; a 16-bit one sits in the low half.
            const std::uint32_t word = nativeAt(i);
            if (bytes == 2) {
                const auto half = static_cast<std::uint16_t>(word);
                std::memcpy(to + i * 2, &half, 2);
            } else {
                std::memcpy(to + i * 4, &word, 4);
            }
        }
    }
    mKeyedPicture = std::move(made);
    return mKeyedPicture.get();
}

const KeyedSpans* MemoryImage::GetOpaqueWordSpans() {
    if (mOpaqueWordSpans == nullptr) {
        const std::uint32_t* words = mBits;
        if (words == nullptr) return nullptr;
        const std::size_t pixels = PixelCount();
        const bool opaqueOrClear = std::all_of(words, words + pixels, [](std::uint32_t w) {
            const std::uint32_t alpha = w >> 24;
            return alpha == 0 || alpha == 255;
        });
        mOpaqueWordSpans = std::make_unique<KeyedSpans>(opaqueOrClear ? KeyedSpans::Find(words, mWidth, mHeight)
                                                                      : KeyedSpans{});
    }
    return mOpaqueWordSpans->Empty() ? nullptr : mOpaqueWordSpans.get();
}

const PremultipliedPicture* MemoryImage::GetPremultipliedPicture() {
    if (mPremultiplied == nullptr) {
        if (mBits == nullptr && mPalette != nullptr && mPaletteIndices != nullptr) {
            mPremultiplied = PremultipliedPicture::FromPalette(mPalette, mPaletteIndices, mWidth, mHeight);
        } else {
            const std::uint32_t* words = GetBits();
            if (words == nullptr) return nullptr;
            mPremultiplied = PremultipliedPicture::FromWords(words, mWidth, mHeight);
        }
    }
    return mPremultiplied.get();
}

const WhiteWeighedPicture* MemoryImage::GetWhiteWeighedPicture() {
    if (mWhiteWeighed == nullptr) {
        if (mBits == nullptr) return nullptr;
        mWhiteWeighed = WhiteWeighedPicture::FromWords(mBits, mWidth, mHeight);
    }
    return mWhiteWeighed.get();
}

const TintWeighedPicture* MemoryImage::GetTintWeighedPicture() {
    if (mTintWeighed == nullptr) {
        if (mBits == nullptr) return nullptr;
        mTintWeighed = TintWeighedPicture::FromWords(mBits, mWidth, mHeight);
    }
    return mTintWeighed.get();
}

}  // namespace Lyra
