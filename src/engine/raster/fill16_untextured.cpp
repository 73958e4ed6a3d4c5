// Untextured 16-bit fillers: vertex colours interpolated across the triangle, written opaque,
// blended by their own alpha or not at all; with the draw colour the vertex colours are scaled
// by it once per triangle. Leans on the shared frame, the 16-bit packings and the pixel step of
// vertex_color16.hpp.
#include "engine/raster/filler_pixels.hpp"
#include "engine/raster/fillers16.hpp"
#include "engine/raster/vertex_color16.hpp"

namespace Lyra {
namespace {

using raster_pixels::ClampChannel;
using raster_pixels::ClampChannel16;

using raster_vertex_colour::VertexColourStep;

template <class Packing>
void FillVertexColour(const SoftwareFixedVertex* vertices, void* destination, int pitch) {
    raster_frame::FillTriangle<raster_frame::kFieldAlpha, 4>(vertices, destination, pitch,
                                                             VertexColourStep<Packing>{});
}

// The colour scales the filler's own copies: the caller hands the same first record to every
// triangle of a fan, so the records themselves must stay as they were.
template <class Packing>
void FillVertexColourTinted(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                            const SoftwareColor* color) {
    const std::uint32_t ka = ClampChannel(color->alpha);
    const std::uint32_t kr = ClampChannel(color->red);
    const std::uint32_t kg = ClampChannel(color->green);
    const std::uint32_t kb = ClampChannel(color->blue);
    SoftwareFixedVertex scaled[3];
    for (int i = 0; i < 3; ++i) {
        scaled[i] = vertices[i];
        auto scale = [](std::int32_t channel, std::uint32_t k) {
            return static_cast<std::int32_t>((ClampChannel16(static_cast<std::uint32_t>(channel)) * k) >> 8);
        };
        scaled[i].alpha = scale(vertices[i].alpha, ka);
        scaled[i].red = scale(vertices[i].red, kr);
        scaled[i].green = scale(vertices[i].green, kg);
        scaled[i].blue = scale(vertices[i].blue, kb);
    }
    FillVertexColour<Packing>(scaled, destination, pitch);
}

}  // namespace

// An untextured triangle without vertex colours has nothing to draw: neither the draw colour nor
// a texture reaches these slots' pixels, so the walk would change nothing and is not made.
void SoftwareFill16Flat(const SoftwareFixedVertex*, void*, int, const SoftwareTextureInfo*, const SoftwareColor*) {}

void SoftwareFill565_V(const SoftwareFixedVertex* vertices, void* destination, int pitch, const SoftwareTextureInfo*,
                       const SoftwareColor*) {
    FillVertexColour<raster_pixels::Packing565>(vertices, destination, pitch);
}
void SoftwareFill555_V(const SoftwareFixedVertex* vertices, void* destination, int pitch, const SoftwareTextureInfo*,
                       const SoftwareColor*) {
    FillVertexColour<raster_pixels::Packing555>(vertices, destination, pitch);
}
void SoftwareFill565_VC(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                        const SoftwareTextureInfo*, const SoftwareColor* color) {
    FillVertexColourTinted<raster_pixels::Packing565>(vertices, destination, pitch, color);
}
void SoftwareFill555_VC(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                        const SoftwareTextureInfo*, const SoftwareColor* color) {
    FillVertexColourTinted<raster_pixels::Packing555>(vertices, destination, pitch, color);
}

}  // namespace Lyra
