// The memory image's store and lifecycle: construction and registration, deep copies, replacing
// and clearing the picture, turning any held form back into 32-bit words, and dropping copies and
// tables when memory or the display asks for it.
#include "engine/graphics/memory_image.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/palette_reduction.hpp"

namespace Lyra {

namespace {

constexpr std::size_t kPaletteSize = 256;

std::uint8_t* CopyBytes(const std::uint8_t* from, std::size_t count) {
    if (from == nullptr) return nullptr;
    auto* to = new std::uint8_t[count];
    std::memcpy(to, from, count);
    return to;
}

std::uint32_t* CopyWords(const std::uint32_t* from, std::size_t count) {
    if (from == nullptr) return nullptr;
    std::uint32_t* to = MemoryImage::NewWords(count);
    std::memcpy(to, from, count * sizeof(std::uint32_t));
    return to;
}

struct AlphaSummary {
    bool mAnyClear;    // some alpha is 0
    bool mAnyPartial;  // some alpha is 1 .. 254
};

// Every loaded picture passes here whole, so the words are taken many at a time, and blocks stop
// early once both answers are known.
AlphaSummary SummarizeAlpha(const std::uint32_t* words, std::size_t count) {
    constexpr std::size_t kBlock = 4096;
    std::uint32_t anyClear = 0;
    std::uint32_t anyPartial = 0;
    std::size_t start = 0;
#if defined(__SSE2__)
    // Byte by byte, the lowest value and the highest value + 1 modulo 256 of every word's bytes;
    // only the alpha bytes are looked at afterwards. The lowest alpha is 0 when a pixel is clear;
    // alpha + 1 turns 255 into 0 and 0 into 1, so it rises above 1 only for alphas 1 .. 254.
    const __m128i alphaOne = _mm_set1_epi32(0x01000000);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i lowest = _mm_set1_epi8(-1);
    __m128i highestNext = _mm_setzero_si128();
    const std::size_t vectorEnd = count / 16 * 16;
    while (start < vectorEnd && (anyClear & anyPartial) == 0) {
        const std::size_t end = std::min(vectorEnd, start + kBlock);
        for (; start < end; start += 16) {
            for (std::size_t k = 0; k < 16; k += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + start + k));
                lowest = _mm_min_epu8(lowest, v);
                highestNext = _mm_max_epu8(highestNext, _mm_add_epi8(v, alphaOne));
            }
        }
        const __m128i clearLanes = _mm_cmpeq_epi32(_mm_and_si128(lowest, alphaBytes), _mm_setzero_si128());
        const __m128i partialLanes = _mm_cmpgt_epi32(_mm_srli_epi32(highestNext, 24), _mm_set1_epi32(1));
        anyClear = _mm_movemask_epi8(clearLanes) != 0;
        anyPartial = _mm_movemask_epi8(partialLanes) != 0;
    }
#endif
    for (; start < count && (anyClear & anyPartial) == 0; start += kBlock) {
        // The inner loop has no branch, so the compiler takes several pixels a step.
        const std::size_t end = std::min(count, start + kBlock);
        for (std::size_t i = start; i < end; ++i) {
            const std::uint32_t alpha = words[i] >> 24;
            anyClear |= static_cast<std::uint32_t>(alpha == 0);
            anyPartial |= static_cast<std::uint32_t>(alpha - 1u < 254u);  // 1 .. 254
        }
    }
    return {anyClear != 0, anyPartial != 0};
}

template <typename T>
void Free(T*& buffer) {
    delete[] buffer;
    buffer = nullptr;
}

}  // namespace

MemoryImage::MemoryImage() : MemoryImage(gApplication) {}

MemoryImage::MemoryImage(LyraAppBase* app) : mApp(app) { AddMemoryImage(mApp, this); }

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      mChangeCount(other.mChangeCount),
      mTextureHints(other.mTextureHints),
      mForced(other.mForced),
      mHasTrans(other.mHasTrans),
      mHasAlpha(other.mHasAlpha),
      mVolatile(other.mVolatile),
      mPurgeWanted(other.mPurgeWanted),
      mPalletizeWanted(other.mPalletizeWanted),
      mFlagsStale(other.mFlagsStale),
      mApp(other.mApp) {
    // The source keeps the form it had: words rebuilt here only for the copy are freed again.
    auto& source = const_cast<MemoryImage&>(other);
    const bool rebuiltWords = source.mBits == nullptr && source.mPalette == nullptr;
    if (rebuiltWords) source.GetBits();
    const std::size_t pixels = PixelCount();
    try {
        mBits = CopyWords(source.mBits, pixels + 1);
        mPalette = CopyWords(source.mPalette, kPaletteSize);
        mPaletteIndices = CopyBytes(source.mPaletteIndices, pixels);
        mNativeAlpha = CopyWords(source.mNativeAlpha, source.NativeAlphaWords());
        mRLAlpha = CopyBytes(source.mRLAlpha, pixels);
        mRLAdditive = CopyBytes(source.mRLAdditive, pixels);
        if (rebuiltWords) Free(source.mBits);
        AddMemoryImage(mApp, this);
    } catch (...) {
        if (rebuiltWords) Free(source.mBits);
        Free(mBits), Free(mPalette), Free(mPaletteIndices), Free(mNativeAlpha), Free(mRLAlpha), Free(mRLAdditive);
        throw;
    }
}

MemoryImage::~MemoryImage() {
    RemoveMemoryImage(mApp, this);
    Free(mBits);
    Free(mNativeAlpha);
    Free(mRLAlpha);
    Free(mRLAdditive);
    Free(mPaletteIndices);
    Free(mPalette);
}

std::uint32_t* MemoryImage::NewWords(std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max() / sizeof(std::uint32_t)) throw std::bad_array_new_length();
    return new std::uint32_t[count];
}

std::size_t MemoryImage::PixelCount() const {
    if (mWidth <= 0 || mHeight <= 0) return 0;
    return static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
}

void MemoryImage::OnPixelsChanged() {
    mFlagsStale = true;
    ++mChangeCount;
    // The texture stays: the texture store sees the new change count and uploads again. A picture
    // drawn into every frame mostly holds no table, and each of its draws ends here.
    Free(mNativeAlpha);
    Free(mRLAlpha);
    Free(mRLAdditive);
    if (HoldsPictureForms()) DropPictureForms();
}

void MemoryImage::UpdateTransparencyFlags() {
    // A forced image keeps its flags, and its stale mark with them.
    if (!mFlagsStale || mForced) return;
    // No form of the picture: GetBits would answer all zero, that is fully transparent.
    AlphaSummary summary{true, false};
    if (mBits != nullptr)
        summary = SummarizeAlpha(mBits, PixelCount());
    else if (mPalette != nullptr)
        summary = SummarizeAlpha(mPalette, kPaletteSize);
    mHasTrans = summary.mAnyClear;
    mHasAlpha = summary.mAnyPartial;
    mFlagsStale = false;
}

std::uint32_t* MemoryImage::GetBits() {
    if (mBits != nullptr) return mBits;
    const std::size_t pixels = PixelCount();
    mBits = NewWords(pixels + 1);
    mBits[pixels] = kPixelGuardWord;
    if (mPalette != nullptr && mPaletteIndices != nullptr) {
        for (std::size_t i = 0; i < pixels; ++i) mBits[i] = mPalette[mPaletteIndices[i]];
        // RLAlpha and RLAdditive still describe the picture; NativeAlpha was per palette entry.
        Free(mPaletteIndices);
        Free(mPalette);
        Free(mNativeAlpha);
        return mBits;
    }
    const DDInterface* display = gApplication != nullptr ? gApplication->mDDInterface.get() : nullptr;
    if (mNativeAlpha != nullptr && display != nullptr) {
        const std::uint32_t masks[3] = {display->mRedMask, display->mGreenMask, display->mBlueMask};
        const int shifts[3] = {display->mRedShift, display->mGreenShift, display->mBlueShift};
        const int counts[3] = {display->mRedBitCount, display->mGreenBitCount, display->mBlueBitCount};
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint32_t word = mNativeAlpha[i];
            const std::uint32_t alpha = word >> 24;
            std::uint32_t pixel = alpha << 24;
            for (int c = 0; c < 3; ++c) {
                // Undoes the premultiplication; lossy by design (low bits of narrow channels are 0).
                const std::uint32_t v = word & masks[c];
                const std::uint32_t channel = ((((v << 8) / (alpha + 1)) & masks[c]) << 8) >> (shifts[c] + counts[c]);
                pixel |= (channel & 0xFF) << (16 - 8 * c);
            }
            mBits[i] = pixel;
        }
        return mBits;
    }
    // The textures may hold the only copy; what they cannot give back stays zero.
    std::fill(mBits, mBits + pixels, 0u);
    if (mTexture != nullptr && mTexture->mOwner != nullptr) mTexture->mOwner->RecoverBits(this);
    return mBits;
}

void MemoryImage::SetBits(const std::uint32_t* bits, int width, int height, bool commit) {
    if (bits == mBits) return;
    Free(mPaletteIndices);
    Free(mPalette);
    const bool resized = width != mWidth || height != mHeight;
    if (resized) {
        Free(mBits);
        mWidth = width;
        mHeight = height;
    }
    const std::size_t pixels = PixelCount();
    // An image held in another form (dropped, palettised) has no buffer yet at its old size.
    if (mBits == nullptr) mBits = NewWords(pixels + 1);
    if (bits != nullptr) std::memcpy(mBits, bits, pixels * sizeof(std::uint32_t));
    else std::fill(mBits, mBits + pixels, 0u);
    mBits[pixels] = kPixelGuardWord;
    OnPixelsChanged();
    if (commit) UpdateTransparencyFlags();
}

void MemoryImage::AdoptBits(std::uint32_t* words, int width, int height, bool commit) {
    if (words == nullptr) return SetBits(nullptr, width, height, commit);
    if (words == mBits) return;
    Free(mPaletteIndices);
    Free(mPalette);
    Free(mBits);
    mWidth = width;
    mHeight = height;
    mBits = words;
    mBits[PixelCount()] = kPixelGuardWord;
    OnPixelsChanged();
    if (commit) UpdateTransparencyFlags();
}

void MemoryImage::Create(int width, int height) {
    Free(mBits);
    // A palettised form or texture of the old size would be rebuilt at the new one; drop both.
    Free(mPaletteIndices);
    Free(mPalette);
    DeleteTextureBuffers();
    mWidth = width;
    mHeight = height;
    mHasTrans = true;
    mHasAlpha = true;
    OnPixelsChanged();
}

void MemoryImage::Clear() {
    std::uint32_t* bits = GetBits();
    std::fill(bits, bits + PixelCount(), 0u);
    OnPixelsChanged();
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha) {
    mForced = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile) { mVolatile = isVolatile; }

bool MemoryImage::Palletize() { return PalletizeMemoryImage(*this); }

void MemoryImage::DropPixelCopies() {
    mPurgeWanted = true;
    if (mApp != nullptr && mApp->Is3DAccelerated()) {
        if (mTexture == nullptr) return;
    } else {
        if (mBits == nullptr && mPaletteIndices == nullptr) return;
        DDInterface* display = gApplication != nullptr ? gApplication->mDDInterface.get() : nullptr;
        // Without a display there is no NativeAlpha to keep the picture in, so the words stay.
        if (display == nullptr) return;
        GetNativeAlphaData(display);
    }
    Free(mBits);
    // The weighed words go with the words: those that come back from NativeAlpha may differ from
    // the ones they were weighed from.
    DropWeighedWords();
    if (mTexture != nullptr) {
        Free(mPaletteIndices);
        Free(mPalette);
    }
}

void MemoryImage::DeleteSoftwareBuffers() {
    if (mBits == nullptr && mPaletteIndices == nullptr) GetBits();
    Free(mNativeAlpha);
    Free(mRLAdditive);
    Free(mRLAlpha);
    DropPictureForms();
}

void MemoryImage::DeleteNativeData() {
    if (mBits == nullptr && mPaletteIndices == nullptr) GetBits();
    // RLAlpha and the opaque words' spans do not depend on the display format and stay.
    Free(mNativeAlpha);
    Free(mRLAdditive);
    mKeyedPicture.reset();
}

void MemoryImage::DeleteTextureBuffers() { RemoveImageFromDisplay(mApp, this); }

void MemoryImage::DeleteDerivedBuffers() {
    DeleteSoftwareBuffers();
    DeleteTextureBuffers();
}

void MemoryImage::ReInit() {
    if (mPalletizeWanted) Palletize();
    if (mPurgeWanted) DropPixelCopies();
}

}  // namespace Lyra
