// Untextured triangles onto 32-bit pictures: vertex colours interpolated across the triangle and
// written opaque above alpha 240, composed between 8 and 240, skipped below. Leans on the shared
// triangle walk (triangle_frame.hpp).
#include <algorithm>
#include <cstdint>

#include "engine/raster/fillers32.hpp"
#include "engine/raster/triangle_frame.hpp"

namespace Lyra {

namespace {

using raster_frame::FillTriangle;
using raster_frame::kFieldAlpha;

// Interpolation can land a hair outside the vertices' range; channels stay 0..255. Values
// below zero read as huge unsigned ones, so one test finds every channel that needs it.
inline std::uint32_t Channel16(std::uint32_t value) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(value), 0, 0xFFFFFF));
}

struct Channels {
    std::uint32_t a, r, g, b;
};

inline Channels Interpolated(const std::uint32_t* c) {
    if (((c[0] | c[1] | c[2] | c[3]) & 0xFF000000u) == 0) [[likely]]
        return {c[0], c[1], c[2], c[3]};
    return {Channel16(c[0]), Channel16(c[1]), Channel16(c[2]), Channel16(c[3])};
}

inline std::uint32_t Opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | ((b >> 16) & 0xFFu);
}

// Composes with the destination's own alpha, so a translucent picture stays translucent.
struct VertexColorStep8888 {
    using Pixel = std::uint32_t;
    void operator()(std::uint32_t* pixel, const std::uint32_t* c) const {
        const auto [a, r, g, b] = Interpolated(c);
        if (a > 0xF00000u) {
            *pixel = Opaque(r, g, b);
        } else if (a > 0x80000u) {
            const std::uint32_t d = *pixel;
            const std::uint32_t sa = a >> 16;
            const std::uint32_t da = d >> 24;
            const std::uint32_t inverse = 256 - sa;
            if (da == 255) {
                // Over an opaque pixel the composite alpha is 256 and the quotients are shifts; red
                // and blue share one word, each lane below 2^16. The source terms keep the
                // general form's truncations channel by channel.
                const std::uint32_t drb = (((d & 0xFF00FFu) * 255) >> 8) & 0xFF00FFu;
                const std::uint32_t dg = (((d >> 8) & 0xFFu) * 255) >> 8;
                const std::uint32_t srb = (((r * sa) >> 24) << 16) | (((b >> 16) * sa) >> 8);
                const std::uint32_t sg = ((g >> 8) * sa) >> 16;
                *pixel = 0xFF000000u | (((inverse * drb + (srb << 8)) >> 8) & 0xFF00FFu) |
                         ((inverse * dg + (sg << 8)) & 0xFF00u);
                return;
            }
            const std::uint32_t sr = (r * sa) & 0xFF000000u;
            const std::uint32_t sg = ((g >> 8) * sa) & 0xFF0000u;
            const std::uint32_t sb = ((b >> 16) * sa) & 0xFF00u;
            const std::uint32_t dr = (((d & 0xFF0000u) * da) >> 8) & 0xFF0000u;
            const std::uint32_t dg = (((d & 0xFF00u) * da) >> 8) & 0xFF00u;
            const std::uint32_t db = (((d & 0xFFu) * da) >> 8) & 0xFFu;
            const std::uint32_t oa = 256 - ((inverse * (256 - da)) >> 8);
            const std::uint32_t red = ((inverse * dr + sr) / oa) & 0xFF0000u;
            const std::uint32_t green = ((inverse * dg + sg) / oa) & 0xFF00u;
            const std::uint32_t blue = ((inverse * db + sb) / oa) & 0xFFu;
            *pixel = ((oa - 1) << 24) | red | green | blue;
        }
    }
};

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
