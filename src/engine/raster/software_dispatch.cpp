// The dispatcher between the rasteriser's entry and its fillers: five option flags and the
// destination format pick one of the 128 slots, resolved once per triangle.
#include "engine/raster/software_triangles.hpp"

namespace Lyra {

void SoftwareDispatchTriangle(bool textured, bool blend, bool vertexColors, bool tinted,
                              const SoftwareFixedVertex* vertices, void* destination, int pitch,
                              const SoftwareTextureInfo* texture, const SoftwareColor* color, int formatCode,
                              bool smooth) {
    const int slot = SoftwareFormatBlockOffset(formatCode) + (smooth ? kSoftwareOptionSmooth : 0) +
                     (tinted ? kSoftwareOptionTint : 0) + (vertexColors ? kSoftwareOptionVertexColors : 0) +
                     (blend ? kSoftwareOptionBlend : 0) + (textured ? kSoftwareOptionTextured : 0);
    if (const SoftwareTriangleFiller filler = gSoftwareTriangleFillers[slot]) {
        filler(vertices, destination, pitch, texture, color);
    }
}

}  // namespace Lyra
