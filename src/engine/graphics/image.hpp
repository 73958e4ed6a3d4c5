// The base picture every drawing goes into and every blit reads: path, size, the cel grid of a
// sprite sheet and an optional animation record, with the sixteen drawing operations a destination
// implements. Its own operations draw nothing (outline and spans are built from FillRect), so a
// plain Image is a valid destination that changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/support/matrix3x3.hpp"
#include "engine/support/rect.hpp"
#include "engine/graphics/anim_info.hpp"
#include "engine/graphics/color.hpp"

namespace platform {
struct HiddenSpans;
}

namespace Lyra {

// Covers the pixels mX .. mX + mWidth - 1 of row mY.
struct Span {
    int mY = 0;
    int mX = 0;
    int mWidth = 0;
};

// One vertex of a textured triangle: destination pixels, texture fractions (0 at the left or top
// edge, 1 at the right or bottom), and a packed ARGB colour where 0 means "no colour".
struct TriVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t color = 0;
};

class Image {
public:
    Image() = default;
    // A fresh record for the copy, and a copy that has not been drawn from yet.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image() = default;

    // ---- drawing operations, in their table order ----
    // False: nothing drawn. The final flag is read by no image.
    virtual bool PolyFill3D(const int* points, int pointCount, const Rect* clipRect, const Color& color,
                            int drawMode, int offsetX, int offsetY, bool unused);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    // Covers columns x .. x + width and rows y .. y + height through four FillRect calls.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    // One one-row FillRect per span, in list order.
    virtual void FillSpans(const Span* spans, int spanCount, const Color& color, int drawMode);
    virtual void FillScanLinesWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                           const std::uint8_t* coverage, int coverageX, int coverageY,
                                           int coverageWidth, int coverageHeight);
    virtual void Blt(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode);
    virtual void BltF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                      const Color& color, int drawMode);
    virtual void BltRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                            const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void StretchBlt(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool coarseStretch);
    virtual void BltMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                           const Color& color, int drawMode, const Rect& sourceRect, bool smooth);
    virtual void BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int triangleCount,
                                 const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                                 float offsetY, bool smooth);
    virtual void BltMirror(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode);
    virtual void StretchBltMirror(Image* source, const Rect& destRect, const Rect& sourceRect,
                                  const Rect& clipRect, const Color& color, int drawMode, bool coarseStretch);
    // Pixels of this image that the caller covers with opaque pixels before anything reads them
    // (null for none; a caller that sets them sets null when done): draws until then may leave
    // them as they are. A hint: an image may draw them all the same.
    virtual void SetHiddenPixels(const platform::HiddenSpans* hidden) { (void)hidden; }

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Cel rows and columns must be at least 1 here.
    int GetCellWidth() const { return mWidth / mCelCols; }
    int GetCellHeight() const { return mHeight / mCelRows; }
    // Cels run left to right, then top to bottom; a cel past the last lies below the picture.
    Rect GetCellRect(int cel) const;
    // Cel grid and animation from other (deep copy); path, size and pixels stay.
    void CopyAttributes(const Image* other);

    // Set by every blit on the image it reads from; never reset here.
    bool mUsedAsSource = false;
    std::string mFilePath;
    int mWidth = 0;
    int mHeight = 0;
    int mCelRows = 1;
    int mCelCols = 1;
    std::unique_ptr<AnimInfo> mAnimInfo;
};

}  // namespace Lyra
