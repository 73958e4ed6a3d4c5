// Textured triangles onto 32-bit pictures: every option set of the pixel step in
// textured_step32.hpp, each in the triangle frame of triangle_frame.hpp.
#include <algorithm>
#include <cstdint>

#include "engine/raster/fillers32.hpp"
#include "engine/raster/textured_step32.hpp"
#include "engine/raster/triangle_frame.hpp"

namespace Lyra {

namespace {

using raster_frame::FillTriangle;
using raster_textured32::Layout;
using raster_textured32::TexturedStep;

// The four switches and the layout are template arguments, so each combination becomes a routine
// of its own with its choices fixed at compile time. Both texture and color are read before the
// walk starts, whatever the switches say, so a caller must pass valid records even for a filler
// that neither tints nor blends.
template <bool kSmooth, bool kTint, bool kVertexColors, bool kBlend, Layout kLayout>
void FillTextured(const SoftwareFixedVertex* vertices, void* destination, int pitch, const SoftwareTextureInfo* texture,
                  const SoftwareColor* color) {
    using Step = TexturedStep<kSmooth, kTint, kVertexColors, kBlend, kLayout>;
    // Channels outside 0..255 would spill into their neighbours' bytes; a broken texture record
    // with a negative size reads nothing.
    const auto channel = [](std::int32_t value) { return static_cast<std::uint64_t>(std::clamp(value, 0, 255)); };
    // Built once per triangle, so the clamping is not repeated for each pixel. It has to come
    // before the widening: a width of -1 cast straight to 64 bits would become an enormous
    // unsigned number, whereas here it becomes 0; likewise a red of 300 becomes 255 and one of -5
    // becomes 0. The values are matched by position, alpha ahead of red, green and blue, and a
    // swapped pair would still compile.
    const Step step{{texture->pixels, static_cast<std::uint64_t>(std::max(texture->width, 0)),
                     static_cast<std::uint64_t>(std::max(texture->pixelCount, 0))},
                    {channel(color->alpha), channel(color->red), channel(color->green), channel(color->blue)}};
    // The step type itself names the vertex fields to walk, so they follow the switches without a
    // second list to maintain. The draw colour travels inside the step, which leaves the caller's
    // vertices unscaled.
    FillTriangle<Step::kFirst, Step::kCount>(vertices, destination, pitch, step);
}

}  // namespace

// The name is only pasted onto SoftwareFill and is not checked against the switches, so a row with
// two of them exchanged still compiles and draws wrongly. For instance, TexturedSmoothTinted888
// with true, true, false, false, Rgb888 defines SoftwareFillTexturedSmoothTinted888, which calls
// FillTextured<true, true, false, false, Layout::Rgb888>.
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
