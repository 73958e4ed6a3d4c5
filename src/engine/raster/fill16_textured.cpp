// Textured 16-bit fillers, point-sampled and smooth: every option set for 565 and 555. Each member
// is the shared textured pixel step instantiated for its options; a 565 member and its 555 twin
// differ only in the packing they are given.
#include "engine/raster/filler_pixels.hpp"
#include "engine/raster/fillers16.hpp"

namespace Lyra {

using raster_pixels::Factors;
using raster_pixels::FillTextured;
using raster_pixels::Packing555;
using raster_pixels::Packing565;

// Defines a 565 and a 555 function for one option set by pasting name onto each prefix. The
// options go in as template arguments, so they are fixed at compile time and each pair gets
// instantiations of its own; the functions only pass their parameters on.
#define LYRA_DEFINE_FILLER16(name, smooth, blend, factors)                                               \
    void SoftwareFill565_##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,      \
                                const SoftwareTextureInfo* texture, const SoftwareColor* color) {       \
        FillTextured<Packing565, smooth, blend, factors>(vertices, destination, pitch, texture, color); \
    }                                                                                                   \
    void SoftwareFill555_##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,      \
                                const SoftwareTextureInfo* texture, const SoftwareColor* color) {       \
        FillTextured<Packing555, smooth, blend, factors>(vertices, destination, pitch, texture, color); \
    }

// The letters after T follow the arguments: S is smooth, B is blend, V and C pick the factors.
// TBVCS thus passes true, true and kVertexAndColour, and gives SoftwareFill565_TBVCS and
// SoftwareFill555_TBVCS. Smooth comes before blend here, though B stands before S in the names;
// both are plain bools, so swapping them still compiles, and TB would then fill as TS does.
LYRA_DEFINE_FILLER16(T, false, false, Factors::kNone)
LYRA_DEFINE_FILLER16(TC, false, false, Factors::kColour)
LYRA_DEFINE_FILLER16(TV, false, false, Factors::kVertex)
LYRA_DEFINE_FILLER16(TVC, false, false, Factors::kVertexAndColour)
LYRA_DEFINE_FILLER16(TB, false, true, Factors::kNone)
LYRA_DEFINE_FILLER16(TBC, false, true, Factors::kColour)
LYRA_DEFINE_FILLER16(TBV, false, true, Factors::kVertex)
LYRA_DEFINE_FILLER16(TBVC, false, true, Factors::kVertexAndColour)

LYRA_DEFINE_FILLER16(TS, true, false, Factors::kNone)
LYRA_DEFINE_FILLER16(TCS, true, false, Factors::kColour)
LYRA_DEFINE_FILLER16(TVS, true, false, Factors::kVertex)
LYRA_DEFINE_FILLER16(TVCS, true, false, Factors::kVertexAndColour)
LYRA_DEFINE_FILLER16(TBS, true, true, Factors::kNone)
LYRA_DEFINE_FILLER16(TBCS, true, true, Factors::kColour)
LYRA_DEFINE_FILLER16(TBVS, true, true, Factors::kVertex)
LYRA_DEFINE_FILLER16(TBVCS, true, true, Factors::kVertexAndColour)

#undef LYRA_DEFINE_FILLER16

}  // namespace Lyra
