// The 128-slot filler table and its one-time fill: slot = format block (0x8888, 0x888, 0x565,
// 0x555) + option bits. Untextured fillers ignore the smooth and blend bits; several routines
// serve more than one slot. Leans on the filler declarations of all four layouts.
#include "engine/raster/fillers16.hpp"
#include "engine/raster/fillers32.hpp"
#include "engine/raster/fillers888.hpp"
#include "engine/raster/software_triangles.hpp"

namespace Lyra {

// Turns a destination format and five drawing options into a direct routine choice, so the
// dispatcher needs only one indexed load and an indirect call per triangle. The fill takes a
// pointer to each format's run of 32 slots, writes the lower 16 through StoreUntextured and copies
// the upper 16 from arrays ordered by option bits. The table starts zeroed and the dispatcher
// skips null slots, so a triangle dispatched before the fill draws nothing. The stores are plain
// and unlocked, so the fill must finish before another thread draws.
SoftwareTriangleFiller gSoftwareTriangleFillers[kSoftwareFillerCount] = {};

namespace {

// The untextured half of a block: offsets 0-15, smooth and blend ignored.
void StoreUntextured(SoftwareTriangleFiller* block, SoftwareTriangleFiller flat, SoftwareTriangleFiller vertexColor,
                     SoftwareTriangleFiller vertexColorTinted) {
    for (int offset = 0; offset < 16; ++offset) {
        const bool hasVertexColors = (offset & kSoftwareOptionVertexColors) != 0;
        const bool tinted = (offset & kSoftwareOptionTint) != 0;
        // Tint counts only together with vertex colours: offset 2 (tint alone) gets flat, offset 6
        // (4 + 2) the tinted filler, and offset 13 (8 + 4 + 1) the plain vertex colour one.
        block[offset] = !hasVertexColors ? flat : tinted ? vertexColorTinted : vertexColor;
    }
}

}  // namespace

void SoftwareInitTriangleFillers() {
    // This block starts at slot 0, which SoftwareFormatBlockOffset also returns for an unknown
    // format code, so these entries serve as the fallback too.
    SoftwareTriangleFiller* const argb = &gSoftwareTriangleFillers[SoftwareFormatBlockOffset(kSoftwareFormat8888)];
    SoftwareTriangleFiller* const rgb = &gSoftwareTriangleFillers[SoftwareFormatBlockOffset(kSoftwareFormat888)];
    SoftwareTriangleFiller* const r565 = &gSoftwareTriangleFillers[SoftwareFormatBlockOffset(kSoftwareFormat565)];
    SoftwareTriangleFiller* const r555 = &gSoftwareTriangleFillers[SoftwareFormatBlockOffset(kSoftwareFormat555)];

    StoreUntextured(argb, SoftwareFillFlat, SoftwareFillVertexColor8888, SoftwareFillVertexColorTinted8888);
    StoreUntextured(rgb, SoftwareFillFlat, SoftwareFillVertexColor888, SoftwareFillVertexColorTinted888);
    StoreUntextured(r565, SoftwareFill16Flat, SoftwareFill565_V, SoftwareFill565_VC);
    StoreUntextured(r555, SoftwareFill16Flat, SoftwareFill555_V, SoftwareFill555_VC);

    // Position is meaning here: entry 5 is smooth 1 + vertex colours 4 and lands in slot 21. The
    // fillers share one signature, so a swapped pair would still compile and draw with the wrong
    // options.
    const SoftwareTriangleFiller textured8888[16] = {
        SoftwareFillTextured,
        SoftwareFillTexturedSmooth,
        SoftwareFillTexturedTinted8888,
        SoftwareFillTexturedSmoothTinted8888,
        SoftwareFillTexturedVertexColor8888,
        SoftwareFillTexturedSmoothVertexColor8888,
        SoftwareFillTexturedVertexColorTinted8888,
        SoftwareFillTexturedSmoothVertexColorTinted8888,
        SoftwareFillTexturedBlend8888,
        SoftwareFillTexturedSmoothBlend8888,
        SoftwareFillTexturedTintedBlend8888,
        SoftwareFillTexturedSmoothTintedBlend8888,
        SoftwareFillTexturedVertexColorBlend8888,
        SoftwareFillTexturedSmoothVertexColorBlend8888,
        SoftwareFillTexturedVertexColorTintedBlend8888,
        SoftwareFillTexturedSmoothVertexColorTintedBlend8888,
    };
    // The first two entries are the same routines as for 0x8888, since they write only opaque
    // pixels. Entry 7 lands in slot 32 + 16 + 7 = 55.
    const SoftwareTriangleFiller textured888[16] = {
        SoftwareFillTextured,
        SoftwareFillTexturedSmooth,
        SoftwareFillTexturedTinted888,
        SoftwareFillTexturedSmoothTinted888,
        SoftwareFillTexturedVertexColor888,
        SoftwareFillTexturedSmoothVertexColor888,
        SoftwareFillTexturedVertexColorTinted888,
        SoftwareFill888_TVCS,
        SoftwareFill888_TB,
        SoftwareFill888_TBS,
        SoftwareFill888_TBC,
        SoftwareFill888_TBCS,
        SoftwareFill888_TBV,
        SoftwareFill888_TBVS,
        SoftwareFill888_TBVC,
        SoftwareFill888_TBVCS,
    };
    // Offsets 16 + option bits: smooth 1, colour 2, vertex colours 4, blend 8.
    const SoftwareTriangleFiller textured565[16] = {
        SoftwareFill565_T,   SoftwareFill565_TS,   SoftwareFill565_TC,   SoftwareFill565_TCS,
        SoftwareFill565_TV,  SoftwareFill565_TVS,  SoftwareFill565_TVC,  SoftwareFill565_TVCS,
        SoftwareFill565_TB,  SoftwareFill565_TBS,  SoftwareFill565_TBC,  SoftwareFill565_TBCS,
        SoftwareFill565_TBV, SoftwareFill565_TBVS, SoftwareFill565_TBVC, SoftwareFill565_TBVCS,
    };
    // Same order as the 565 list; entry 10 (blend 8 + colour 2) lands in slot 96 + 16 + 10 = 122.
    const SoftwareTriangleFiller textured555[16] = {
        SoftwareFill555_T,   SoftwareFill555_TS,   SoftwareFill555_TC,   SoftwareFill555_TCS,
        SoftwareFill555_TV,  SoftwareFill555_TVS,  SoftwareFill555_TVC,  SoftwareFill555_TVCS,
        SoftwareFill555_TB,  SoftwareFill555_TBS,  SoftwareFill555_TBC,  SoftwareFill555_TBCS,
        SoftwareFill555_TBV, SoftwareFill555_TBVS, SoftwareFill555_TBVC, SoftwareFill555_TBVCS,
    };
    // Adding 16 keeps these writes clear of the untextured half, so neither half overwrites the
    // other. The last store, k = 15 in the 555 block, fills slot 127, the table's end.
    for (int k = 0; k < 16; ++k) {
        argb[kSoftwareOptionTextured + k] = textured8888[k];
        rgb[kSoftwareOptionTextured + k] = textured888[k];
        r565[kSoftwareOptionTextured + k] = textured565[k];
        r555[kSoftwareOptionTextured + k] = textured555[k];
    }
}

}  // namespace Lyra
