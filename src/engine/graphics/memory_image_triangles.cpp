// Matrix and textured-triangle blits of the memory image: the geometry becomes float vertices for
// the software triangle rasteriser, which draws them into this image's words or into any pixels
// handed in (a surface image's locked surface). Leans on engine/raster for the drawing.
#include <cstdint>

#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"

namespace Lyra {

namespace {

// Opaque images declared so by their image mode get the fillers that ignore destination alpha.
int FormatCodeOf(const MemoryImage& image) {
    return image.mForced && !image.mHasAlpha && !image.mHasTrans ? kSoftwareFormat888 : kSoftwareFormat8888;
}

}  // namespace

void MemoryImage::BltMatrixToPixels(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                                    const Color& color, int drawMode, const Rect& sourceRect, void* pixels, int pitch,
                                    int formatCode, bool smooth) {
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (texture == nullptr || texture->mWidth <= 0 || texture->mHeight <= 0) return;

    const float halfWidth = static_cast<float>(sourceRect.mWidth) / 2.0f;
    const float halfHeight = static_cast<float>(sourceRect.mHeight) / 2.0f;
    const float sourceWidth = static_cast<float>(texture->mWidth);
    const float sourceHeight = static_cast<float>(texture->mHeight);
    const float leftU = static_cast<float>(sourceRect.mX) / sourceWidth;
    const float rightU = static_cast<float>(sourceRect.mX + sourceRect.mWidth) / sourceWidth;
    const float topV = static_cast<float>(sourceRect.mY) / sourceHeight;
    const float bottomV = static_cast<float>(sourceRect.mY + sourceRect.mHeight) / sourceHeight;

    TriVertex strip[4] = {
        {-halfWidth, -halfHeight, leftU, topV, 0xFFFFFFFFu},
        {halfWidth, -halfHeight, rightU, topV, 0xFFFFFFFFu},
        {-halfWidth, halfHeight, leftU, bottomV, 0xFFFFFFFFu},
        {halfWidth, halfHeight, rightU, bottomV, 0xFFFFFFFFu},
    };
    for (TriVertex& vertex : strip) {
        FVector3 moved;
        matrix.TransformPoint3(moved, FVector3{vertex.x, vertex.y, 1.0f});
        // The half-pixel shift puts each pixel's sample point on a texel centre when unturned.
        vertex.x = moved.mX + x - 0.5f;
        vertex.y = moved.mY + y - 0.5f;
    }
    SoftwareDrawTriangles(strip, 4, texture, &color, drawMode, &clipRect, pixels, pitch, formatCode, smooth, false);
}

void MemoryImage::BltTrianglesTexToPixels(Image* texture, const TriVertex (*triangles)[3], int triangleCount,
                                          const Rect& clipRect, const Color& color, int drawMode, void* pixels,
                                          int pitch, int formatCode, float offsetX, float offsetY, bool smooth) {
    if (triangles == nullptr) return;
    auto* memoryTexture = dynamic_cast<MemoryImage*>(texture);
    for (int t = 0; t < triangleCount; ++t) {
        TriVertex moved[3];
        bool hasVertexColors = false;
        for (int k = 0; k < 3; ++k) {
            moved[k] = triangles[t][k];
            moved[k].x += offsetX;
            moved[k].y += offsetY;
            hasVertexColors = hasVertexColors || moved[k].color != 0;
        }
        SoftwareDrawTriangles(moved, 3, memoryTexture, &color, drawMode, &clipRect, pixels, pitch, formatCode,
                              smooth, hasVertexColors);
    }
}

void MemoryImage::BltMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                            const Color& color, int drawMode, const Rect& sourceRect, bool smooth) {
    if (source == nullptr) return;
    source->mUsedAsSource = true;
    // The rasteriser trusts the clip rect to lie inside the pixels it is given.
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (clip.mWidth <= 0 || clip.mHeight <= 0) return;
    BltMatrixToPixels(source, x, y, matrix, clip, color, drawMode, sourceRect, GetBits(), mWidth * 4,
                      FormatCodeOf(*this), smooth);
    OnPixelsChanged();
}

void MemoryImage::BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int triangleCount,
                                  const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                                  float offsetY, bool smooth) {
    if (texture != nullptr) texture->mUsedAsSource = true;
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (clip.mWidth <= 0 || clip.mHeight <= 0) return;
    BltTrianglesTexToPixels(texture, triangles, triangleCount, clip, color, drawMode, GetBits(), mWidth * 4,
                            FormatCodeOf(*this), offsetX, offsetY, smooth);
    OnPixelsChanged();
}

}  // namespace Lyra
