// The textured triangle fillers for 888 destinations (32-bit pixels whose top byte is no alpha)
// that blend or sample smoothly with vertex colours and the draw colour: slots 55 to 63.
#pragma once

#include "engine/raster/software_triangles.hpp"

namespace Lyra {

#define LYRA_DECLARE_FILLER888(name)                                                                  \
    void SoftwareFill888_##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,   \
                                const SoftwareTextureInfo* texture, const SoftwareColor* color);

LYRA_DECLARE_FILLER888(TVCS)   // slot 55: smooth, vertex colours, colour, no blending
LYRA_DECLARE_FILLER888(TB)     // slot 56
LYRA_DECLARE_FILLER888(TBS)    // slot 57
LYRA_DECLARE_FILLER888(TBC)    // slot 58
LYRA_DECLARE_FILLER888(TBCS)   // slot 59
LYRA_DECLARE_FILLER888(TBV)    // slot 60
LYRA_DECLARE_FILLER888(TBVS)   // slot 61
LYRA_DECLARE_FILLER888(TBVC)   // slot 62
LYRA_DECLARE_FILLER888(TBVCS)  // slot 63

#undef LYRA_DECLARE_FILLER888

}  // namespace Lyra
