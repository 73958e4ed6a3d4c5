// The triangle fillers for 16-bit destinations (565 and 555): one member per option set and
// packing, each a SoftwareTriangleFiller. The filler table stores them in slots 64 to 127.
#pragma once

#include "engine/raster/software_triangles.hpp"

namespace Lyra {

// Untextured triangles without vertex colours: shared by both packings; changes no pixel.
void SoftwareFill16Flat(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                        const SoftwareTextureInfo* texture, const SoftwareColor* color);

#define LYRA_DECLARE_FILLER16(name)                                                                   \
    void SoftwareFill565_##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,   \
                                const SoftwareTextureInfo* texture, const SoftwareColor* color);     \
    void SoftwareFill555_##name(const SoftwareFixedVertex* vertices, void* destination, int pitch,   \
                                const SoftwareTextureInfo* texture, const SoftwareColor* color);

// Untextured, vertex colours (V), with the draw colour (VC).
LYRA_DECLARE_FILLER16(V)
LYRA_DECLARE_FILLER16(VC)
// Textured, point-sampled: plain, colour, vertex colours, both; then the same with blending.
LYRA_DECLARE_FILLER16(T)
LYRA_DECLARE_FILLER16(TC)
LYRA_DECLARE_FILLER16(TV)
LYRA_DECLARE_FILLER16(TVC)
LYRA_DECLARE_FILLER16(TB)
LYRA_DECLARE_FILLER16(TBC)
LYRA_DECLARE_FILLER16(TBV)
LYRA_DECLARE_FILLER16(TBVC)
// Textured, smooth (2 x 2 filtered) sampling, the same eight option sets.
LYRA_DECLARE_FILLER16(TS)
LYRA_DECLARE_FILLER16(TCS)
LYRA_DECLARE_FILLER16(TVS)
LYRA_DECLARE_FILLER16(TVCS)
LYRA_DECLARE_FILLER16(TBS)
LYRA_DECLARE_FILLER16(TBCS)
LYRA_DECLARE_FILLER16(TBVS)
LYRA_DECLARE_FILLER16(TBVCS)

#undef LYRA_DECLARE_FILLER16

}  // namespace Lyra
