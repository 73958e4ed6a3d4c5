// Untextured 16-bit fillers: vertex colours interpolated across the triangle, written opaque,
// blended by their own alpha or not at all; with the draw colour the vertex colours are scaled
// by it once per triangle. Leans on the shared frame and the 16-bit packings.
#include "engine/raster/filler_pixels.hpp"
#include "engine/raster/fillers16.hpp"

namespace Lyra {
namespace {

using raster_pixels::ClampChannel;
using raster_pixels::ClampChannel16;

// Thresholds on the 16.16 alpha, fraction included: exactly 240.0 still blends.
constexpr std::uint32_t kOpaqueAlpha16 = 0xf00000;
constexpr std::uint32_t kSkipAlpha16 = 0x80000;

template <class Packing>
struct VertexColourStep {
    using Pixel = typename Packing::Pixel;

    void operator()(Pixel* pixel, const std::uint32_t* c) const {
        std::uint32_t v[4] = {c[0], c[1], c[2], c[3]};
        raster_pixels::ClampChannels16(v);
        const std::uint32_t alpha = v[0];
        if (alpha <= kSkipAlpha16) return;
        const std::uint32_t colour = (v[1] & 0xff0000) | ((v[2] >> 8) & 0xff00) | (v[3] >> 16);
        if (alpha > kOpaqueAlpha16) {
            *pixel = Packing::Pack(colour);
        } else {
            const std::uint32_t a = alpha >> 16;
            *pixel = Packing::Blend(*pixel, raster_pixels::Scale(colour, a), a);
        }
    }
};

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
