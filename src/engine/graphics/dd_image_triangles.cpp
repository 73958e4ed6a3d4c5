// Matrix and textured-triangle blits of the surface image: off the 3D road, the memory image's
// software rasteriser draws straight into the locked surface in the surface's own layout, after
// which the surface holds the only copy of the picture. Leans on memory_image_triangles.cpp.
#include "engine/display/d3d_interface.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/raster/software_triangles.hpp"

namespace Lyra {

namespace {

// The triangle format code of a locked surface; 0 for a layout the fillers cannot draw into
// (a 32-bit filler on a 16-bit surface would write past its rows).
int FormatCodeOf(const platform::PixelFormat& format) {
    if (format.bits_per_pixel == 32) return kSoftwareFormat888;
    if (format.red_mask == 0xF800u && format.green_mask == 0x07E0u && format.blue_mask == 0x001Fu)
        return kSoftwareFormat565;
    if (format.red_mask == 0x7C00u && format.green_mask == 0x03E0u && format.blue_mask == 0x001Fu)
        return kSoftwareFormat555;
    return 0;
}

}  // namespace

template <typename Draw>
static void DrawIntoLockedSurface(DDImage& image, const Rect& clipRect, Draw&& draw) {
    if (image.GetSurface() == nullptr || !image.LockSurface()) return;
    const int formatCode = FormatCodeOf(image.mLockedFormat);
    const Rect clip = clipRect.Intersection(Rect(0, 0, image.mSurface->width(), image.mSurface->height()));
    const bool drawable = formatCode != 0 && clip.mWidth > 0 && clip.mHeight > 0;
    if (drawable) draw(clip, image.mLockedBits.bits, image.mLockedBits.pitch_bytes, formatCode);
    image.UnlockSurface();
    if (drawable) image.DeleteNonSurfaceData();
}

void DDImage::BltMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                        const Color& color, int drawMode, const Rect& sourceRect, bool smooth) {
    if (source == nullptr) return;
    source->mUsedAsSource = true;
    if (Check3D()) {
        mDriver->mD3DInterface->BltTransformed(source, &clipRect, color, drawMode, sourceRect, matrix, smooth, x, y,
                                               true);
        return;
    }
    DrawIntoLockedSurface(*this, clipRect, [&](const Rect& clip, void* pixels, int pitch, int formatCode) {
        MemoryImage::BltMatrixToPixels(source, x, y, matrix, clip, color, drawMode, sourceRect, pixels, pitch,
                                       formatCode, smooth);
    });
}

void DDImage::BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int triangleCount,
                              const Rect& clipRect, const Color& color, int drawMode, float offsetX, float offsetY,
                              bool smooth) {
    if (texture != nullptr) texture->mUsedAsSource = true;
    if (Check3D()) {
        mDriver->mD3DInterface->DrawTrianglesTex(triangles, triangleCount, color, drawMode, texture, offsetX, offsetY,
                                                 smooth, &clipRect);
        return;
    }
    DrawIntoLockedSurface(*this, clipRect, [&](const Rect& clip, void* pixels, int pitch, int formatCode) {
        MemoryImage::BltTrianglesTexToPixels(texture, triangles, triangleCount, clip, color, drawMode, pixels, pitch,
                                             formatCode, offsetX, offsetY, smooth);
    });
}

}  // namespace Lyra
