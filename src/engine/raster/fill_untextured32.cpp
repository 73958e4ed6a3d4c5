// Untextured triangles onto 32-bit pictures: vertex colours interpolated across the triangle and
// written opaque above alpha 240, composed between 8 and 240, skipped below. Leans on the shared
// triangle walk (triangle_frame.hpp); the 8888 step is in vertex_color8888.hpp.
#include <algorithm>
#include <cstdint>

#include "engine/raster/fillers32.hpp"
#include "engine/raster/triangle_frame.hpp"
#include "engine/raster/vertex_color8888.hpp"

namespace Lyra {

namespace {

using raster_frame::FillTriangle;
using raster_frame::kFieldAlpha;

using raster_vertex_color::Interpolated;
using raster_vertex_color::Opaque;
using raster_vertex_color::VertexColorStep8888;

// The destination's top byte is no alpha here: it is never read and always written as 0xFF.
struct VertexColorStep888 {
    using Pixel = std::uint32_t;
    void operator()(std::uint32_t* pixel, const std::uint32_t* c) const {
        const auto [a, r, g, b] = Interpolated(c);
        if (a > 0xF00000u) {
            *pixel = Opaque(r, g, b);
        } else if (a > 0x80000u) {
            const std::uint32_t d = *pixel;
            const std::uint32_t sa = a >> 16;
            const std::uint32_t srb = ((((r & 0xFF0000u) | (b >> 16)) * sa) >> 8) & 0xFF00FFu;
            const std::uint32_t sg = (((g & 0xFF0000u) * sa) >> 16) & 0xFF00u;
            const std::uint32_t ia = 255 - sa;
            const std::uint32_t drb = (((d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu;
            const std::uint32_t dg = (((d & 0xFF00u) * ia) >> 8) & 0xFF00u;
            *pixel = ((srb | sg) + (drb | dg)) | 0xFF000000u;
        }
    }
};

template <class Step>
void FillVertexColor(const SoftwareFixedVertex* vertices, void* destination, int pitch) {
    FillTriangle<kFieldAlpha, 4>(vertices, destination, pitch, Step{});
}

// The draw colour scales copies of the vertex channels once per triangle: the caller hands the
// same records again for every triangle of a fan.
template <class Step>
void FillVertexColorTinted(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                           const SoftwareColor* color) {
    SoftwareFixedVertex scaled[3] = {vertices[0], vertices[1], vertices[2]};
    // Channels outside 0..255 are held to it, so a product never leaves 32 bits.
    const auto scale = [](std::int32_t& channel, std::int32_t by) {
        channel = static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(channel) * static_cast<std::uint32_t>(std::clamp(by, 0, 255))) >> 8);
    };
    for (SoftwareFixedVertex& vertex : scaled) {
        scale(vertex.alpha, color->alpha);
        scale(vertex.red, color->red);
        scale(vertex.green, color->green);
        scale(vertex.blue, color->blue);
    }
    FillTriangle<kFieldAlpha, 4>(scaled, destination, pitch, Step{});
}

}  // namespace

// Reached only by untextured triangles whose vertices carry no colour (a triangle list drawn
// without a source picture); there is nothing to draw them with, so no pixel changes.
void SoftwareFillFlat(const SoftwareFixedVertex*, void*, int, const SoftwareTextureInfo*, const SoftwareColor*) {}

void SoftwareFillVertexColor8888(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                                 const SoftwareTextureInfo*, const SoftwareColor*) {
    FillVertexColor<VertexColorStep8888>(vertices, destination, pitch);
}

void SoftwareFillVertexColor888(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                                const SoftwareTextureInfo*, const SoftwareColor*) {
    FillVertexColor<VertexColorStep888>(vertices, destination, pitch);
}

void SoftwareFillVertexColorTinted8888(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                                       const SoftwareTextureInfo*, const SoftwareColor* color) {
    FillVertexColorTinted<VertexColorStep8888>(vertices, destination, pitch, color);
}

void SoftwareFillVertexColorTinted888(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                                      const SoftwareTextureInfo*, const SoftwareColor* color) {
    FillVertexColorTinted<VertexColorStep888>(vertices, destination, pitch, color);
}

}  // namespace Lyra
