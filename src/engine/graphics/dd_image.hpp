// The image whose picture can live in a surface of the display driver, in the screen's pixel
// format, instead of (or beside) the memory image's 32-bit words: the surface is made on first
// need, locked with a nesting count, read back into words on demand, and every drawing call picks
// its road anew (the 3D renderer for the 3D draw target, the surface, or the memory image).
// Leans on MemoryImage for the words and on DDInterface for the format and the surface lock.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/keyed_spans.hpp"
#include "engine/graphics/memory_image.hpp"
#include "platform/display_surface.hpp"

namespace Lyra {

class DDInterface;
struct ImagePlace;

class DDImage : public MemoryImage {
public:
    // Registered with the driver's live-image set (and, through the memory image, with the
    // driver's application) for the image's life.
    explicit DDImage(DDInterface* driver);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // ---- drawing: road choice per call ----
    bool PolyFill3D(const int* points, int pointCount, const Rect* clipRect, const Color& color, int drawMode,
                    int offsetX, int offsetY, bool unused) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void Blt(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override;
    void BltF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
              const Color& color, int drawMode) override;
    void BltMirror(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                   int drawMode) override;
    // Blt of each place in order (places already cut to the clip): a normal run of a memory
    // picture, white with partial alpha or in any colour, is drawn under one lock, its checks and
    // tables taken once (dd_image_blit.cpp).
    void BltPlaces(Image* source, const ImagePlace* places, int count, const Color& color, int drawMode) override;
    // On the 3D draw target the spans are filled into a scratch picture of their bounding box,
    // which is then blitted; otherwise straight into the surface, each pixel blended by its
    // coverage byte times the colour's alpha (dd_image_fill.cpp). Images whose picture cannot
    // live in a surface take the memory image's fill.
    void FillScanLinesWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                   const std::uint8_t* coverage, int coverageX, int coverageY, int coverageWidth,
                                   int coverageHeight) override;
    // Coarse stretches sample the nearest source pixel straight into the surface; filtered ones
    // go through a scratch memory image and the plain blit (dd_image_stretch.cpp).
    void StretchBlt(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool coarseStretch) override;
    void StretchBltMirror(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool coarseStretch) override;
    // The memory image's mapping and sampler, written straight into the surface (dd_image_rotate.cpp).
    void BltRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                    const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    // The software rasteriser drawing straight into the locked surface (dd_image_triangles.cpp).
    void BltMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& sourceRect, bool smooth) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int triangleCount, const Rect& clipRect,
                         const Color& color, int drawMode, float offsetX, float offsetY, bool smooth) override;

    // ---- the surface road's loops ----
    // Each locks the surface and draws straight into it; the rectangle or end points are already
    // cut to the image by the caller, source rects to the source. False when nothing was drawn (no
    // surface, a failed lock, a layout the loops do not know), so the memory copies must stay.
    // Fills and lines: dd_image_fill.cpp, dd_image_line.cpp.
    virtual bool FillRectNormal(const Rect& rect, const Color& color);
    virtual bool FillRectAdditive(const Rect& rect, const Color& color);
    virtual bool DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    virtual bool DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual bool DrawLineAANormal(double x1, double y1, double x2, double y2, const Color& color);
    // Draws nothing: an additive anti-aliased line has no surface loop.
    virtual bool DrawLineAAAdditive(double x1, double y1, double x2, double y2, const Color& color);
    // Blitters over the source's NativeAlpha and run tables (dd_image_blit.cpp).
    virtual bool BltNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual bool BltAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    bool BltMultiply(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    // The source runs right to left from x + width - 1.
    virtual bool BltMirrorNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual bool BltMirrorAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);

    // ---- memory-image housekeeping ----
    void DropPixelCopies() override;
    void DeleteDerivedBuffers() override;
    void ReInit() override;
    void OnPixelsChanged() override;
    // Nothing while a surface exists: the flags describe the picture the surface was made from.
    void UpdateTransparencyFlags() override;
    void DeleteNativeData() override;
    void Create(int width, int height) override;
    // Reads a surface-only picture back, every pixel opaque but a keyed picture's see-through ones,
    // which come back as 0; null when the surface cannot be locked.
    std::uint32_t* GetBits() override;
    // The memory image's reduction, reading the surface back first; once the indices hold the
    // picture the surface is released.
    bool Palletize() override;

    // ---- the surface image's own ----
    virtual void SetVideoMemory(bool videoMemory);
    virtual void ApplyColorKey();
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Wraps a surface someone else owns (the driver's draw surface, a cursor save area) for the
    // image's life; the image takes its size.
    virtual void SetSurface(platform::Surface* surface);

    // The image is the 3D renderer's draw target.
    // The screen's draw surface passes them to the 3D device, which alone leaves them out.
    void SetHiddenPixels(const platform::HiddenSpans* hidden) override;

    bool Check3D() const;
    static bool Check3D(const Image* image);

    // Null when the surface cannot be made (partial alpha, no screen format).
    platform::Surface* GetSurface();
    bool CreateSurfaceForImage();
    // Reads the picture back first when the surface holds its only copy.
    void DeleteDDSurface();
    // After a surface-road call the surface holds the only current picture.
    void DeleteNonSurfaceData();

    DDInterface* mDriver = nullptr;
    platform::Surface* mSurface = nullptr;
    // A keyed surface made from words: where the picture shows, for the keyed copy that moves whole
    // spans (dd_image_blit.cpp). Empty otherwise; goes with the surface.
    KeyedSpans mKeyedSpans;
    bool mOutsideSurface = false;
    bool mVideoMemory = false;
    bool mSurfaceWanted = false;
    int mLockCount = 0;
    // Valid while mLockCount > 0: the outermost lock's pointer and pitch, and the surface's format.
    platform::LockedBits mLockedBits;
    platform::PixelFormat mLockedFormat;

private:
    // A call on the memory road; an outside surface then gets the drawn picture written back,
    // since nothing else would show it.
    template <typename Draw>
    void DrawInMemory(Draw&& draw) {
        if (!mOutsideSurface || mSurface == nullptr) {
            draw();
            return;
        }
        // The outside surface may have been drawn by others since the last read-back.
        delete[] mBits;
        mBits = nullptr;
        if (GetBits() == nullptr) return;
        draw();
        if (mBits != nullptr && LockSurface()) {
            StoreBitsInLockedSurface(false, 0);
            UnlockSurface();
            DeleteNonSurfaceData();
        }
    }
    // mBits into the locked surface, opaque pixels converted and the rest as key (when keyed).
    void StoreBitsInLockedSurface(bool keyed, std::uint32_t key);
    void ReleaseSurface();

    std::unique_ptr<platform::Surface> mOwnedSurface;
};

// Makes the driver's screen image: a surface image over its draw surface, owned by the driver and
// returned by GetScreenImage until ReleaseSurfaces; null (and no screen image) without a draw
// surface. Run after every successful DDInterface::Init.
DDImage* WrapDrawSurface(DDInterface& driver);

// ARGB to a surface's native value (alpha dropped) and back (alpha 255, the low bits of a
// widened channel zero), as the surface image converts its pictures.
std::uint32_t NativeFromArgb(const platform::PixelFormat& format, std::uint32_t argb);
std::uint32_t OpaqueArgbFromNative(const platform::PixelFormat& format, std::uint32_t native);

}  // namespace Lyra
