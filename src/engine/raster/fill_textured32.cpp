// Textured triangles onto 32-bit pictures: one pixel pipeline (fetch, starting alpha, skip,
// modulation by the draw colour and the vertex colours, opaque or translucent write) instantiated
// per option set at build time, so no span loop tests an option. Leans on triangle_frame.hpp.
#include <algorithm>
#include <cstdint>

#include "engine/raster/fillers32.hpp"
#include "engine/raster/triangle_frame.hpp"

namespace Lyra {

namespace {

using raster_frame::FillTriangle;
using raster_frame::kFieldAlpha;
using raster_frame::kFieldU;

enum class Layout { Argb8888, Rgb888 };

struct Sample {
    std::uint32_t a, r, g, b;
};

inline std::uint32_t Channel16(std::uint32_t value) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(value), 0, 0xFFFFFF));
}

// What a pixel step reads of the texture. Sizes are kept wider than a pixel word so that the
// compiler knows a pixel store cannot change them and keeps them in registers.
struct Texels {
    const std::uint32_t* pixels;
    std::uint64_t width;
    std::uint64_t count;

    std::uint32_t At(std::uint32_t index) const { return index < count ? pixels[index] : 0u; }
};

// Nearest texel; coordinates are not wrapped per axis, and an index past the picture reads 0.
inline Sample FetchNearest(const Texels& texture, std::uint32_t u, std::uint32_t v) {
    const std::uint32_t texel = texture.At(static_cast<std::uint32_t>(texture.width) * (v >> 16) + (u >> 16));
    return {texel >> 24, (texel >> 16) & 0xFFu, (texel >> 8) & 0xFFu, texel & 0xFFu};
}

// Bilinear over the four texels around the sample point, weighted by their alphas, so the colour
// comes out premultiplied and a transparent texel lends no colour to its neighbours.
inline Sample FetchSmooth(const Texels& texture, std::uint32_t u, std::uint32_t v) {
    const std::uint32_t width = static_cast<std::uint32_t>(texture.width);
    const std::int32_t su = static_cast<std::int32_t>(u - 0x8000u);
    const std::int32_t sv = static_cast<std::int32_t>(v - 0x8000u);
    const std::int32_t fu = SoftwareFixedFloor(su);
    const std::int32_t fv = SoftwareFixedFloor(sv);
    const std::uint32_t base =
        width * static_cast<std::uint32_t>(fv >> 16) + static_cast<std::uint32_t>(fu >> 16);
    const std::uint32_t t00 = texture.At(base);
    const std::uint32_t t10 = texture.At(base + 1);
    const std::uint32_t t01 = texture.At(base + width);
    const std::uint32_t t11 = texture.At(base + width + 1);
    const std::uint32_t fx = ((static_cast<std::uint32_t>(su) - static_cast<std::uint32_t>(fu)) & 0xFFFEu) + 1;
    const std::uint32_t fy = ((static_cast<std::uint32_t>(sv) - static_cast<std::uint32_t>(fv)) & 0xFFFEu) + 1;
    const std::uint32_t gx = 0x10000u - fx;
    const std::uint32_t gy = 0x10000u - fy;
    const std::uint32_t w00 = ((t00 >> 24) * ((gx * gy) >> 16)) >> 16;
    const std::uint32_t w10 = ((t10 >> 24) * ((fx * gy) >> 16)) >> 16;
    const std::uint32_t w01 = ((t01 >> 24) * ((gx * fy) >> 16)) >> 16;
    const std::uint32_t w11 = ((t11 >> 24) * ((fx * fy) >> 16)) >> 16;
    const auto mix = [&](int shift) {
        return (((t00 >> shift) & 0xFFu) * w00 + ((t10 >> shift) & 0xFFu) * w10 + ((t01 >> shift) & 0xFFu) * w01 +
                ((t11 >> shift) & 0xFFu) * w11) >>
               8;
    };
    return {w00 + w10 + w01 + w11, mix(16), mix(8), mix(0)};
}

inline std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Source over an opaque destination, where the composite alpha is 256 and the division a shift.
// Red and blue share one word (srb: red in bits 16-23, blue in 0-7; sg: green in 8-15): each
// lane's sum stays below 2^16, so neither spills into the other.
inline std::uint32_t ComposeOverOpaque8888(std::uint32_t destination, std::uint32_t a, std::uint32_t srb,
                                           std::uint32_t sg) {
    const std::uint32_t inverse = 256 - a;
    const std::uint32_t prb = (((destination & 0xFF00FFu) * 255) >> 8) & 0xFF00FFu;
    const std::uint32_t pg = (((destination & 0xFF00u) * 255) >> 8) & 0xFF00u;
    const std::uint32_t rb = ((inverse * prb + (srb << 8)) >> 8) & 0xFF00FFu;
    const std::uint32_t g = ((inverse * pg + (sg << 8)) >> 8) & 0xFF00u;
    return 0xFF000000u | rb | g;
}

// Source over a destination with its own alpha; s is the source channel already weighted by a.
inline std::uint32_t Compose8888(std::uint32_t destination, std::uint32_t a, std::uint32_t sr, std::uint32_t sg,
                                 std::uint32_t sb) {
    const std::uint32_t d = destination >> 24;
    const std::uint32_t inverse = 256 - a;
    if (d == 255 && a != 0) return ComposeOverOpaque8888(destination, a, (sr << 16) | sb, sg << 8);
    const std::uint32_t pr = (((destination >> 16) & 0xFFu) * d) >> 8;
    const std::uint32_t pg = (((destination >> 8) & 0xFFu) * d) >> 8;
    const std::uint32_t pb = ((destination & 0xFFu) * d) >> 8;
    const std::uint32_t k = 256 - ((inverse * (256 - d)) >> 8);
    if (k == 0) return 0;
    // Rounding in premultiplied samples can make a quotient reach 256; it means full intensity.
    return Pack(k - 1, std::min((inverse * pr + 256 * sr) / k, 255u), std::min((inverse * pg + 256 * sg) / k, 255u),
                std::min((inverse * pb + 256 * sb) / k, 255u));
}

// The destination's top byte is no alpha: never read, always written as 0xFF.
inline std::uint32_t Compose888(std::uint32_t destination, std::uint32_t a, std::uint32_t sr, std::uint32_t sg,
                                std::uint32_t sb) {
    const std::uint32_t inverse = 255 - a;
    return Pack(255, std::min(sr + ((((destination >> 16) & 0xFFu) * inverse) >> 8), 255u),
                std::min(sg + ((((destination >> 8) & 0xFFu) * inverse) >> 8), 255u),
                std::min(sb + (((destination & 0xFFu) * inverse) >> 8), 255u));
}

template <bool kSmooth, bool kTint, bool kVertexColors, bool kBlend, Layout kLayout>
struct TexturedStep {
    using Pixel = std::uint32_t;
    // Vertex colours come first in the record, so with them the attributes are a, r, g, b, u, v.
    static constexpr int kFirst = kVertexColors ? kFieldAlpha : kFieldU;
    static constexpr int kCount = kVertexColors ? 6 : 2;
    static constexpr int kU = kVertexColors ? 4 : 0;
    static constexpr bool kModulated = kTint || kVertexColors;

    Texels texture;
    // The draw colour's channels, alpha first; wide for the same reason as the texel sizes.
    std::uint64_t color[4];

    void operator()(std::uint32_t* pixel, const std::uint32_t* c) const {
        if constexpr (!kSmooth && !kModulated && kBlend && kLayout == Layout::Argb8888) {
            // The plain translucent sprite, the commonest draw: the texel stays packed and red and
            // blue are weighted together; each lane's product stays inside its 16 bits.
            const std::uint32_t texel = texture.At(static_cast<std::uint32_t>(texture.width) * (c[kU + 1] >> 16) +
                                                   (c[kU] >> 16));
            const std::uint32_t a = texel >> 24;
            if (a <= 8) return;
            if (a >= 240) {
                *pixel = texel | 0xFF000000u;
                return;
            }
            const std::uint32_t destination = *pixel;
            if ((destination >> 24) == 255) {
                const std::uint32_t srb = (((texel & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
                const std::uint32_t sg = (((texel & 0xFF00u) * a) >> 8) & 0xFF00u;
                *pixel = ComposeOverOpaque8888(destination, a, srb, sg);
                return;
            }
            *pixel = Compose8888(destination, a, (((texel >> 16) & 0xFFu) * a) >> 8, (((texel >> 8) & 0xFFu) * a) >> 8,
                                 ((texel & 0xFFu) * a) >> 8);
            return;
        }
        Sample s = kSmooth ? FetchSmooth(texture, c[kU], c[kU + 1]) : FetchNearest(texture, c[kU], c[kU + 1]);
        std::uint32_t a = kBlend ? s.a : 255u;
        if constexpr (kBlend) {
            if (a <= 8) return;
        }
        if constexpr (!kModulated && !kBlend) {
            *pixel = Pack(255, s.r, s.g, s.b);
            return;
        } else {
            if constexpr (kModulated) {
                std::uint32_t mA, mR, mG, mB;
                if constexpr (kTint && kVertexColors) {
                    // The draw colour acts once: it scales the vertex factor, not the sample again.
                    mA = (static_cast<std::uint32_t>(color[0]) * Channel16(c[0])) >> 24;
                    mR = (static_cast<std::uint32_t>(color[1]) * Channel16(c[1])) >> 24;
                    mG = (static_cast<std::uint32_t>(color[2]) * Channel16(c[2])) >> 24;
                    mB = (static_cast<std::uint32_t>(color[3]) * Channel16(c[3])) >> 24;
                } else if constexpr (kTint) {
                    mA = static_cast<std::uint32_t>(color[0]);
                    mR = static_cast<std::uint32_t>(color[1]);
                    mG = static_cast<std::uint32_t>(color[2]);
                    mB = static_cast<std::uint32_t>(color[3]);
                } else {
                    mA = Channel16(c[0]) >> 16;
                    mR = Channel16(c[1]) >> 16;
                    mG = Channel16(c[2]) >> 16;
                    mB = Channel16(c[3]) >> 16;
                }
                a = (a * mA) >> 8;
                s.r = (s.r * mR) >> 8;
                s.g = (s.g * mG) >> 8;
                s.b = (s.b * mB) >> 8;
                if constexpr (kSmooth) {
                    s.r = (s.r * mA) >> 8;
                    s.g = (s.g * mA) >> 8;
                    s.b = (s.b * mA) >> 8;
                }
            }
            if (a >= 240) {
                *pixel = Pack(255, s.r, s.g, s.b);
                return;
            }
            // Smooth samples are premultiplied already.
            const std::uint32_t sr = kSmooth ? s.r : (s.r * a) >> 8;
            const std::uint32_t sg = kSmooth ? s.g : (s.g * a) >> 8;
            const std::uint32_t sb = kSmooth ? s.b : (s.b * a) >> 8;
            if constexpr (kLayout == Layout::Argb8888) {
                *pixel = Compose8888(*pixel, a, sr, sg, sb);
            } else {
                *pixel = Compose888(*pixel, a, sr, sg, sb);
            }
        }
    }
};

template <bool kSmooth, bool kTint, bool kVertexColors, bool kBlend, Layout kLayout>
void FillTextured(const SoftwareFixedVertex* vertices, void* destination, int pitch, const SoftwareTextureInfo* texture,
                  const SoftwareColor* color) {
    using Step = TexturedStep<kSmooth, kTint, kVertexColors, kBlend, kLayout>;
    // Channels outside 0..255 would spill into their neighbours' bytes; a broken texture record
    // with a negative size reads nothing.
    const auto channel = [](std::int32_t value) { return static_cast<std::uint64_t>(std::clamp(value, 0, 255)); };
    const Step step{{texture->pixels, static_cast<std::uint64_t>(std::max(texture->width, 0)),
                     static_cast<std::uint64_t>(std::max(texture->pixelCount, 0))},
                    {channel(color->alpha), channel(color->red), channel(color->green), channel(color->blue)}};
    FillTriangle<Step::kFirst, Step::kCount>(vertices, destination, pitch, step);
}

}  // namespace

#define LYRA_DEFINE_TEXTURED(name, smooth, tint, vertexColors, blend, layout)                              \
    void SoftwareFill##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,             \
                            const SoftwareTextureInfo* texture, const SoftwareColor* color) {              \
        FillTextured<smooth, tint, vertexColors, blend, Layout::layout>(vertices, destination, pitch, texture, \
                                                                        color);                            \
    }

// Without modulation or blending every pixel is written opaque, so one routine serves both layouts.
LYRA_DEFINE_TEXTURED(Textured, false, false, false, false, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmooth, true, false, false, false, Argb8888)

LYRA_DEFINE_TEXTURED(TexturedTinted8888, false, true, false, false, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmoothTinted8888, true, true, false, false, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedVertexColor8888, false, false, true, false, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmoothVertexColor8888, true, false, true, false, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedVertexColorTinted8888, false, true, true, false, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmoothVertexColorTinted8888, true, true, true, false, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedBlend8888, false, false, false, true, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmoothBlend8888, true, false, false, true, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedTintedBlend8888, false, true, false, true, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmoothTintedBlend8888, true, true, false, true, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedVertexColorBlend8888, false, false, true, true, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmoothVertexColorBlend8888, true, false, true, true, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedVertexColorTintedBlend8888, false, true, true, true, Argb8888)
LYRA_DEFINE_TEXTURED(TexturedSmoothVertexColorTintedBlend8888, true, true, true, true, Argb8888)

LYRA_DEFINE_TEXTURED(TexturedTinted888, false, true, false, false, Rgb888)
LYRA_DEFINE_TEXTURED(TexturedSmoothTinted888, true, true, false, false, Rgb888)
LYRA_DEFINE_TEXTURED(TexturedVertexColor888, false, false, true, false, Rgb888)
LYRA_DEFINE_TEXTURED(TexturedSmoothVertexColor888, true, false, true, false, Rgb888)
LYRA_DEFINE_TEXTURED(TexturedVertexColorTinted888, false, true, true, false, Rgb888)

#undef LYRA_DEFINE_TEXTURED

}  // namespace Lyra
