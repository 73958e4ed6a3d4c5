// The triangle fillers for 32-bit destinations: 0x8888 pictures, whose alpha they compose with,
// and 0x888 pictures, whose top byte they only ever set to 0xFF. Each is a SoftwareTriangleFiller
// for one option set; the textured 888 members that blend or sample smoothly with both colours
// are in fillers888.hpp.
#pragma once

#include "engine/raster/software_triangles.hpp"

namespace Lyra {

#define LYRA_DECLARE_FILLER32(name)                                                                   \
    void SoftwareFill##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,       \
                            const SoftwareTextureInfo* texture, const SoftwareColor* color);

// Untextured without vertex colours: both layouts; changes no pixel.
LYRA_DECLARE_FILLER32(Flat)
// Untextured with vertex colours, the tinted ones scaled by the draw colour first.
LYRA_DECLARE_FILLER32(VertexColor8888)
LYRA_DECLARE_FILLER32(VertexColor888)
LYRA_DECLARE_FILLER32(VertexColorTinted8888)
LYRA_DECLARE_FILLER32(VertexColorTinted888)

// Textured, nearest or smooth, opaque writes only: both layouts.
LYRA_DECLARE_FILLER32(Textured)
LYRA_DECLARE_FILLER32(TexturedSmooth)

// Textured onto 0x8888, in the order of their slots 18 to 31.
LYRA_DECLARE_FILLER32(TexturedTinted8888)
LYRA_DECLARE_FILLER32(TexturedSmoothTinted8888)
LYRA_DECLARE_FILLER32(TexturedVertexColor8888)
LYRA_DECLARE_FILLER32(TexturedSmoothVertexColor8888)
LYRA_DECLARE_FILLER32(TexturedVertexColorTinted8888)
LYRA_DECLARE_FILLER32(TexturedSmoothVertexColorTinted8888)
LYRA_DECLARE_FILLER32(TexturedBlend8888)
LYRA_DECLARE_FILLER32(TexturedSmoothBlend8888)
LYRA_DECLARE_FILLER32(TexturedTintedBlend8888)
LYRA_DECLARE_FILLER32(TexturedSmoothTintedBlend8888)
LYRA_DECLARE_FILLER32(TexturedVertexColorBlend8888)
LYRA_DECLARE_FILLER32(TexturedSmoothVertexColorBlend8888)
LYRA_DECLARE_FILLER32(TexturedVertexColorTintedBlend8888)
LYRA_DECLARE_FILLER32(TexturedSmoothVertexColorTintedBlend8888)

// Textured onto 0x888, slots 18 to 22.
LYRA_DECLARE_FILLER32(TexturedTinted888)
LYRA_DECLARE_FILLER32(TexturedSmoothTinted888)
LYRA_DECLARE_FILLER32(TexturedVertexColor888)
LYRA_DECLARE_FILLER32(TexturedSmoothVertexColor888)
LYRA_DECLARE_FILLER32(TexturedVertexColorTinted888)

#undef LYRA_DECLARE_FILLER32

}  // namespace Lyra
