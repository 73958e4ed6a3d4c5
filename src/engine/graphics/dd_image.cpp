// The surface image: surface creation with its colour key, nested locking, read-back, the
// housekeeping overrides of the memory image and the choice of drawing road per call.
#include "engine/graphics/dd_image.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/dd_interface.hpp"

namespace Lyra {

namespace {

template <typename T>
void Free(T*& buffer) {
    delete[] buffer;
    buffer = nullptr;
}

// Only 16- and 32-bit surfaces are read or written; anything else draws nothing and is reported
// once, so a bad surface cannot flood the log every frame.
bool IsKnownDepth(const platform::PixelFormat& format) {
    if (format.bytes_per_pixel == 2 || format.bytes_per_pixel == 4) return true;
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        OutputDebugFormat(L"DDImage: a surface of %d bits per pixel is neither read nor drawn\n",
                          format.bits_per_pixel);
    }
    return false;
}

std::uint32_t ReadNative(const std::uint8_t* row, int x, int bytes) {
    if (bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
}

void WriteNative(std::uint8_t* row, int x, int bytes, std::uint32_t value) {
    if (bytes == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(row + x * 2, &v, 2);
    } else {
        std::memcpy(row + x * 4, &value, 4);
    }
}

constexpr std::uint32_t kOpaque = 0xFF000000u;

}  // namespace

std::uint32_t NativeFromArgb(const platform::PixelFormat& f, std::uint32_t p) {
    return (((p >> (24 - f.red_bits)) << f.red_shift) & f.red_mask) |
           (((p >> (16 - f.green_bits)) << f.green_shift) & f.green_mask) |
           (((p >> (8 - f.blue_bits)) << f.blue_shift) & f.blue_mask);
}

std::uint32_t OpaqueArgbFromNative(const platform::PixelFormat& f, std::uint32_t v) {
    const std::uint32_t r = ((v >> f.red_shift) << (8 - f.red_bits)) & 0xFF;
    const std::uint32_t g = ((v >> f.green_shift) << (8 - f.green_bits)) & 0xFF;
    const std::uint32_t b = ((v >> f.blue_shift) << (8 - f.blue_bits)) & 0xFF;
    return kOpaque | r << 16 | g << 8 | b;
}

DDImage* WrapDrawSurface(DDInterface& driver) {
    ScopedLock lock(driver.mSurfaceLock);
    driver.mScreenImage = nullptr;
    driver.mScreenImageOwner.reset();
    platform::Surface* drawSurface = driver.GetDrawSurface();
    if (drawSurface == nullptr) return nullptr;
    auto image = std::make_unique<DDImage>(&driver);
    image->SetSurface(drawSurface);
    DDImage* screen = image.get();
    driver.mScreenImageOwner = {image.release(), [](Image* owned) { delete static_cast<DDImage*>(owned); }};
    driver.mScreenImage = screen;
    return screen;
}

DDImage::DDImage(DDInterface* driver)
    : MemoryImage(driver != nullptr ? driver->mApp : nullptr), mDriver(driver) {
    if (mDriver != nullptr) mDriver->AddDDImage(this);
}

DDImage::~DDImage() {
    ReleaseSurface();
    if (mDriver != nullptr) mDriver->RemoveDDImage(this);
}

bool DDImage::Check3D() const {
    return mDriver != nullptr && mDriver->mIs3D && mDriver->mD3DInterface != nullptr && mSurface != nullptr &&
           mSurface == mDriver->GetDrawSurface();
}

void DDImage::SetHiddenPixels(const platform::HiddenSpans* hidden) {
    // Taken back whatever the road is now, so that no device keeps spans past their draw.
    if (hidden != nullptr && !Check3D()) return;
    if (mDriver != nullptr && mDriver->mD3DInterface != nullptr) mDriver->mD3DInterface->SetHiddenPixels(hidden);
}

bool DDImage::Check3D(const Image* image) {
    const auto* surfaceImage = dynamic_cast<const DDImage*>(image);
    return surfaceImage != nullptr && surfaceImage->Check3D();
}

platform::Surface* DDImage::GetSurface() {
    if (mSurface == nullptr) CreateSurfaceForImage();
    return mSurface;
}

bool DDImage::LockSurface() {
    if (Check3D()) return false;
    if (mLockCount == 0) {
        mLockedBits = {};
        platform::Surface* surface = GetSurface();
        if (surface == nullptr || !IsKnownDepth(surface->format())) return false;
        if (surface->lock(mLockedBits) != platform::SurfaceResult::ok) {
            mLockedBits = {};
            return false;
        }
        mLockedFormat = surface->format();
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface() {
    if (Check3D()) return false;
    // An unbalanced unlock leaves the count at zero instead of driving it negative.
    if (mLockCount == 0) return false;
    if (--mLockCount == 0 && mSurface != nullptr) {
        mSurface->unlock();
        mLockedBits = {};
    }
    return true;
}

void DDImage::SetSurface(platform::Surface* surface) {
    // Only a new image is handed a surface; one made before would leak otherwise.
    ReleaseSurface();
    mOutsideSurface = true;
    mSurface = surface;
    if (surface != nullptr) {
        mWidth = surface->width();
        mHeight = surface->height();
    }
}

void DDImage::ReleaseSurface() {
    if (mSurface != nullptr && mLockCount > 0) mSurface->unlock();
    mLockCount = 0;
    mLockedBits = {};
    mSurface = nullptr;
    mOwnedSurface.reset();
    mKeyedSpans = {};
}

void DDImage::StoreBitsInLockedSurface(bool keyed, std::uint32_t key) {
    const platform::PixelFormat& f = mLockedFormat;
    for (int y = 0; y < mHeight; ++y) {
        std::uint8_t* row = mLockedBits.bits + static_cast<std::size_t>(y) * mLockedBits.pitch_bytes;
        const std::uint32_t* from = mBits + static_cast<std::size_t>(y) * mWidth;
        for (int x = 0; x < mWidth; ++x) {
            const std::uint32_t p = from[x];
            const bool opaque = (p >> 24) == 255;
            WriteNative(row, x, f.bytes_per_pixel, !keyed || opaque ? NativeFromArgb(f, p) : key);
        }
    }
}

bool DDImage::CreateSurfaceForImage() {
    if (mSurface != nullptr) return true;
    UpdateTransparencyFlags();
    if (mHasAlpha) return false;
    mSurfaceWanted = true;
    if (mPalette != nullptr && mPaletteIndices != nullptr) MemoryImage::GetBits();
    if (mDriver == nullptr || mWidth <= 0 || mHeight <= 0) return false;
    {
        ScopedLock lock(mDriver->mSurfaceLock);
        // Surfaces take the screen's format; video and system memory are one here, so the
        // video-memory flag only decides when a surface is made again.
        const auto layout = platform::layout_from_masks(mDriver->mPixelBits, mDriver->mRedMask,
                                                        mDriver->mGreenMask, mDriver->mBlueMask, 0);
        if (!layout) return false;
        std::string error;
        mOwnedSurface = platform::Surface::create({mWidth, mHeight, *layout, 0}, &error);
        if (mOwnedSurface == nullptr) return false;
        mSurface = mOwnedSurface.get();
    }
    if (!LockSurface()) {
        // An empty surface must not pass for the picture, which stays in memory.
        ReleaseSurface();
        return false;
    }
    const platform::PixelFormat& f = mLockedFormat;
    const bool sixteen = f.bytes_per_pixel == 2;
    const std::size_t pixels = PixelCount();
    if (mBits == nullptr) {
        if (mHasTrans && sixteen) mSurface->set_source_colour_key(0u);
    } else if (!mHasTrans) {
        StoreBitsInLockedSurface(false, 0);
    } else {
        // A colour key no visible pixel shares: the first see-through pixel's colour, or when an
        // opaque pixel has that colour too, the lowest value no visible pixel uses.
        auto keyOf = [&](std::uint32_t p) { return sixteen ? NativeFromArgb(f, p) : p & 0x00FFFFFFu; };
        std::uint32_t key = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            if ((mBits[i] >> 24) != 255) {
                key = keyOf(mBits[i]);
                break;
            }
        }
        bool collides = false;
        for (std::size_t i = 0; i < pixels && !collides; ++i)
            collides = (mBits[i] >> 24) == 255 && keyOf(mBits[i]) == key;
        if (collides) {
            std::vector<bool> used(sixteen ? (1u << 16) : (1u << 24), false);
            for (std::size_t i = 0; i < pixels; ++i) {
                if ((mBits[i] >> 24) != 0) used[keyOf(mBits[i])] = true;
            }
            // With every value taken the first candidate stays: the surfaces' own keyed copy then loses
            // some pixel.
            const auto unused = std::find(used.begin(), used.end(), false);
            if (unused != used.end()) key = static_cast<std::uint32_t>(unused - used.begin());
        }
        // The spans outlive the words: the keyed copy moves them whole instead of testing every
        // pixel against the key, and loses no pixel even where the key could not be unique.
        mKeyedSpans = KeyedSpans::Find(mBits, mWidth, mHeight);
        StoreBitsInLockedSurface(true, key);
        mSurface->set_source_colour_key(key);
    }
    UnlockSurface();
    return true;
}

std::uint32_t* DDImage::GetBits() {
    if (mBits != nullptr) return mBits;
    if (mSurface == nullptr) return MemoryImage::GetBits();
    if (!LockSurface()) return nullptr;
    const platform::PixelFormat& f = mLockedFormat;
    const std::size_t pixels = PixelCount();
    mBits = NewWords(pixels + 1);
    mBits[pixels] = kPixelGuardWord;
    // A keyed picture's see-through pixels come back see-through: where its spans say it shows
    // when it has them (they outlive the words), else wherever the surface does not hold the key.
    const bool spans = !mKeyedSpans.Empty() && mKeyedSpans.width == mWidth;
    const std::optional<std::uint32_t> key = mOutsideSurface ? std::nullopt : mSurface->source_colour_key();
    for (int y = 0; y < mHeight; ++y) {
        const std::uint8_t* row = mLockedBits.bits + static_cast<std::size_t>(y) * mLockedBits.pitch_bytes;
        std::uint32_t* to = mBits + static_cast<std::size_t>(y) * mWidth;
        for (int x = 0; x < mWidth; ++x) {
            const std::uint32_t native = ReadNative(row, x, f.bytes_per_pixel);
            to[x] = !spans && key && native == *key ? 0u : OpaqueArgbFromNative(f, native);
        }
        if (spans) {
            int x = 0;
            for (const KeyedSpans::Span* k = mKeyedSpans.RowBegin(y); k != mKeyedSpans.RowEnd(y); ++k) {
                std::fill(to + x, to + k->begin, 0u);
                x = k->end;
            }
            std::fill(to + x, to + mWidth, 0u);
        }
    }
    UnlockSurface();
    return mBits;
}

void DDImage::DeleteDDSurface() {
    if (mSurface == nullptr) return;
    if (mPalette == nullptr && mBits == nullptr && mTexture == nullptr) GetBits();
    ReleaseSurface();
}

bool DDImage::Palletize() {
    if (!MemoryImage::Palletize()) return false;
    // An outside surface stays for the image's life, whatever else holds the picture.
    if (!mOutsideSurface) DeleteDDSurface();
    return true;
}

void DDImage::DeleteNonSurfaceData() {
    // Every draw into a surface ends here, and a screen mostly holds nothing else: one look spares
    // a small sprite's blit the frees.
    if (mBits == nullptr && mNativeAlpha == nullptr && mRLAdditive == nullptr && mRLAlpha == nullptr &&
        mPalette == nullptr && mPaletteIndices == nullptr && !HoldsPictureForms())
        return;
    Free(mBits);
    Free(mNativeAlpha);
    Free(mRLAdditive);
    Free(mRLAlpha);
    DropPictureForms();
    Free(mPalette);
    Free(mPaletteIndices);
}

void DDImage::SetVideoMemory(bool videoMemory) {
    if (mVideoMemory == videoMemory) return;
    mVideoMemory = videoMemory;
    // An outside surface is not ours to remake.
    if (mOutsideSurface) return;
    GetBits();
    DeleteDDSurface();
}

void DDImage::ApplyColorKey() {
    CreateSurfaceForImage();
}

void DDImage::OnPixelsChanged() {
    MemoryImage::OnPixelsChanged();
    // The words are now the newer picture; an outside surface stays for the image's life.
    if (!mOutsideSurface) ReleaseSurface();
}

void DDImage::UpdateTransparencyFlags() {
    if (mSurface != nullptr) return;
    MemoryImage::UpdateTransparencyFlags();
}

void DDImage::Create(int width, int height) {
    Free(mBits);
    mWidth = width;
    mHeight = height;
    OnPixelsChanged();
}

void DDImage::ReInit() {
    MemoryImage::ReInit();
    if (mSurfaceWanted) CreateSurfaceForImage();
}

void DDImage::DropPixelCopies() {
    if (mOutsideSurface) return;
    mPurgeWanted = true;
    UpdateTransparencyFlags();
    if (mApp != nullptr && mApp->Is3DAccelerated()) {
        if (mSurface != nullptr) {
            GetBits();
            DeleteDDSurface();
        }
        MemoryImage::DropPixelCopies();
    } else if (mSurfaceWanted && CreateSurfaceForImage()) {
        Free(mBits);
        Free(mPaletteIndices);
        Free(mPalette);
        DropWeighedWords();
    } else {
        MemoryImage::DropPixelCopies();
    }
}

void DDImage::DeleteDerivedBuffers() {
    if (mOutsideSurface) return;
    MemoryImage::DeleteDerivedBuffers();
    DeleteDDSurface();
}

void DDImage::DeleteNativeData() {
    if (mOutsideSurface) return;
    MemoryImage::DeleteNativeData();
    DeleteDDSurface();
}

namespace {

// The 3D draw target's blit of an already clipped picture: an opaque or keyed surface picture
// drawn plainly is copied surface to surface, everything else is drawn from its textures.
void Blt3D(D3DInterface& renderer, Image* source, const Rect& to, const Rect& from, const Color& color, int drawMode) {
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    const bool copy = surfaceSource != nullptr && surfaceSource->mSurface != nullptr &&
                      renderer.mTransformStack.empty() && drawMode == 0 && color == Color::White &&
                      !surfaceSource->mHasAlpha;
    if (copy) {
        renderer.CopyToDrawSurface(*surfaceSource->mSurface, from, to.mX, to.mY, surfaceSource->mHasTrans);
        return;
    }
    renderer.Blt(source, static_cast<float>(to.mX), static_cast<float>(to.mY), from, color, drawMode, false);
}

}  // namespace

bool DDImage::PolyFill3D(const int* points, int pointCount, const Rect* clipRect, const Color& color, int drawMode,
                         int offsetX, int offsetY, bool) {
    if (!Check3D()) return false;
    mDriver->mD3DInterface->FillPoly(points, pointCount, clipRect, color, drawMode, offsetX, offsetY);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
    if (Check3D()) {
        mDriver->mD3DInterface->FillRect(this, rect, color, drawMode);
        return;
    }
    UpdateTransparencyFlags();
    if (mHasAlpha || mHasTrans || mDriver == nullptr || mDriver->mIs3D) {
        DrawInMemory([&] { MemoryImage::FillRect(rect, color, drawMode); });
        return;
    }
    if (drawMode != 0 && drawMode != 1) return;
    // The right and bottom edges are exclusive, so the image's last row and column are drawn.
    const Rect cut = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (cut.mWidth <= 0 || cut.mHeight <= 0) return;
    const bool drawn = drawMode == 0 ? FillRectNormal(cut, color) : FillRectAdditive(cut, color);
    // A call that drew nothing keeps the memory copies: they may hold the only picture.
    if (drawn) DeleteNonSurfaceData();
}

namespace {

// The line rule: a horizontal or vertical line is a one-pixel-wide rectangle; false for others.
bool StraightLineRect(double x1, double y1, double x2, double y2, Rect& out) {
    if (y1 == y2) {
        const int left = static_cast<int>(std::min(x1, x2));
        const int right = static_cast<int>(std::max(x1, x2));
        out = Rect(left, static_cast<int>(y1), right - left + 1, static_cast<int>(y2 - y1 + 1));
        return true;
    }
    if (x1 == x2) {
        const int top = static_cast<int>(std::min(y1, y2));
        const int bottom = static_cast<int>(std::max(y1, y2));
        out = Rect(static_cast<int>(x1), top, static_cast<int>(x2 - x1 + 1), bottom - top + 1);
        return true;
    }
    return false;
}

}  // namespace

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (Check3D()) {
        mDriver->mD3DInterface->DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    UpdateTransparencyFlags();
    if (mHasAlpha || mHasTrans || mDriver == nullptr || mDriver->mIs3D) {
        DrawInMemory([&] { MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode); });
        return;
    }
    Rect straight;
    if (StraightLineRect(x1, y1, x2, y2, straight)) {
        FillRect(straight, color, drawMode);
        return;
    }
    if (drawMode != 0 && drawMode != 1) return;
    const bool drawn =
        drawMode == 0 ? DrawLineNormal(x1, y1, x2, y2, color) : DrawLineAdditive(x1, y1, x2, y2, color);
    if (drawn) DeleteNonSurfaceData();
}

void DDImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (Check3D()) {
        mDriver->mD3DInterface->DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    UpdateTransparencyFlags();
    if (mHasAlpha || mHasTrans || mDriver == nullptr || mDriver->mIs3D) {
        DrawInMemory([&] { MemoryImage::DrawLineAA(x1, y1, x2, y2, color, drawMode); });
        return;
    }
    Rect straight;
    if (StraightLineRect(x1, y1, x2, y2, straight)) {
        FillRect(straight, color, drawMode);
        return;
    }
    // The additive anti-aliased surface line draws nothing by design.
    const bool drawn = drawMode == 0 ? DrawLineAANormal(x1, y1, x2, y2, color)
                                     : DrawLineAAAdditive(x1, y1, x2, y2, color);
    if (drawn) DeleteNonSurfaceData();
}

void DDImage::Blt(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) {
    if (source == nullptr) return;
    const Rect wanted(x, y, sourceRect.mWidth, sourceRect.mHeight);
    const Rect clipped = wanted.Intersection(Rect(0, 0, mWidth, mHeight));
    if (clipped.mWidth <= 0 || clipped.mHeight <= 0) return;
    // The source corner moves with the cut, worked in 64 bits as the placement is: where it lands
    // past the int range, it lies outside every picture.
    using Wide = long long;
    const Wide fromX = Wide{sourceRect.mX} + (Wide{clipped.mX} - x);
    const Wide fromY = Wide{sourceRect.mY} + (Wide{clipped.mY} - y);
    if (fromX > std::numeric_limits<int>::max() || fromY > std::numeric_limits<int>::max()) return;
    source->mUsedAsSource = true;
    const Rect from(static_cast<int>(fromX), static_cast<int>(fromY), clipped.mWidth, clipped.mHeight);
    UpdateTransparencyFlags();
    if (Check3D()) {
        Blt3D(*mDriver->mD3DInterface, source, clipped, from, color, drawMode);
        return;
    }
    // The software cursor's save areas are plain surfaces that the driver's cursor painter draws
    // into, never surface images, so no image here needs the surface road in 3D mode for them.
    const bool surfaceRoad = !mHasAlpha && !mHasTrans && mDriver != nullptr && !mDriver->mIs3D;
    if (!surfaceRoad) {
        DrawInMemory([&] { MemoryImage::Blt(source, clipped.mX, clipped.mY, from, color, drawMode); });
        return;
    }
    bool drawn = false;
    if (drawMode == 0) drawn = BltNormal(source, clipped.mX, clipped.mY, from, color);
    else if (drawMode == 1) drawn = BltAdditive(source, clipped.mX, clipped.mY, from, color);
    else if (drawMode == 2) drawn = BltMultiply(source, clipped.mX, clipped.mY, from, color);
    if (drawn) DeleteNonSurfaceData();
}

void DDImage::BltF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                   const Color& color, int drawMode) {
    if (Check3D()) {
        if (source == nullptr) return;
        source->mUsedAsSource = true;
        const FRect wanted(x, y, sourceRect.mWidth, sourceRect.mHeight);
        const FRect kept = wanted.Intersection(FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
        D3DInterface& renderer = *mDriver->mD3DInterface;
        // Unclipped pictures take the plain road; the clipped road cuts polygons.
        if (kept.mWidth == wanted.mWidth && kept.mHeight == wanted.mHeight) {
            renderer.Blt(source, x, y, sourceRect, color, drawMode, true);
        } else if (kept.mWidth > 0 && kept.mHeight > 0) {
            renderer.BltF(source, x, y, sourceRect, clipRect, color, drawMode);
        }
        return;
    }
    // The rotated blit chooses its own road: the surface loops, or the memory image.
    BltRotated(source, x, y, sourceRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void DDImage::BltMirror(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                        int drawMode) {
    if (Check3D()) {
        if (source == nullptr) return;
        source->mUsedAsSource = true;
        mDriver->mD3DInterface->BltMirror(source, static_cast<float>(x), static_cast<float>(y), sourceRect, color,
                                          drawMode, false);
        return;
    }
    UpdateTransparencyFlags();
    // No memory road: an image that cannot have a surface draws nothing here, and keeps its
    // memory copies, which may hold the only picture.
    bool drawn = false;
    if (drawMode == 0) drawn = BltMirrorNormal(source, x, y, sourceRect, color);
    else if (drawMode == 1) drawn = BltMirrorAdditive(source, x, y, sourceRect, color);
    if (drawn) DeleteNonSurfaceData();
}

}  // namespace Lyra
