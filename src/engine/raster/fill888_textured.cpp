// Textured 888 fillers of slots 55 to 63: blended point and smooth sampling, tinted by the draw
// colour, the vertex colours or both, written with the top byte 0xff. The shared textured pixel
// step instantiated for the 888 pixel.
#include "engine/raster/filler_pixels.hpp"
#include "engine/raster/fillers888.hpp"

namespace Lyra {

using raster_pixels::Factors;
using raster_pixels::FillTextured;
using raster_pixels::Packing888;

#define LYRA_DEFINE_FILLER888(name, smooth, blend, factors)                                              \
    void SoftwareFill888_##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,      \
                                const SoftwareTextureInfo* texture, const SoftwareColor* color) {       \
        FillTextured<Packing888, smooth, blend, factors>(vertices, destination, pitch, texture, color); \
    }

LYRA_DEFINE_FILLER888(TVCS, true, false, Factors::kVertexAndColour)
LYRA_DEFINE_FILLER888(TB, false, true, Factors::kNone)
LYRA_DEFINE_FILLER888(TBS, true, true, Factors::kNone)
LYRA_DEFINE_FILLER888(TBC, false, true, Factors::kColour)
LYRA_DEFINE_FILLER888(TBCS, true, true, Factors::kColour)
LYRA_DEFINE_FILLER888(TBV, false, true, Factors::kVertex)
LYRA_DEFINE_FILLER888(TBVS, true, true, Factors::kVertex)
LYRA_DEFINE_FILLER888(TBVC, false, true, Factors::kVertexAndColour)
LYRA_DEFINE_FILLER888(TBVCS, true, true, Factors::kVertexAndColour)

#undef LYRA_DEFINE_FILLER888

}  // namespace Lyra
