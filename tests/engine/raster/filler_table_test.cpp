// The filler table: every slot filled, shared routines where the layout says so, and one small
// triangle through each 32-bit slot against hand-worked pixel values, plus the boundary cases of
// each family (thresholds, composites over translucent pixels, the smooth sample).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/raster/fillers16.hpp"
#include "engine/raster/fillers32.hpp"
#include "engine/raster/fillers888.hpp"
#include "raster_test_support.hpp"

namespace Lyra {
namespace {

using raster_test::EnsureFillers;
using raster_test::FixedAt;
using raster_test::Picture;

// Drives the triangle fillers with one small fixed-point triangle and compares the pixels they
// leave with values worked out by hand. A Draw holds the inputs, DrawCorner turns it into a
// texture and three vertices and calls the filler, and DrawOnePixel reduces that to one pixel.
// Tests that need a varied texture or fractional alphas build their own vertices and call a
// routine directly. The filler table is global state and must be filled before a slot is read, so
// the tests that go through it start with EnsureFillers.
constexpr SoftwareColor kWhite{255, 255, 255, 255};

// The triangle (0, 0), (4, 0), (0, 4): row r covers columns 0 .. 3 - r, ten pixels in all.
bool InCornerTriangle(int x, int y) { return y < 4 && x < 4 - y; }

// Inputs shared by all three vertices of a draw. vertexArgb holds whole channel values that
// DrawCorner shifts to 16.16, while u and v are in 16.16 already.
struct Draw {
    std::uint32_t texel = 0;
    SoftwareColor color = kWhite;
    std::array<int, 4> vertexArgb{};  // alpha, red, green, blue
    // Column 4, row 4 of the 8 x 8 texture is a corner where four texels meet, so a smooth filler
    // mixes four equal texels here.
    std::int32_t u = 4 << 16, v = 4 << 16;
};

// An 8 x 8 texture of one texel value, sampled at the same point by every vertex.
void DrawCorner(SoftwareTriangleFiller filler, Picture& picture, const Draw& draw) {
    std::vector<std::uint32_t> texels(64, draw.texel);
    // 13 is 16 minus log2 of the width 8; the other textures keep the same relation (14 for width
    // 4, 15 for width 2). 7 << 16 is the last column or row in 16.16 and 64 is the texel count, so
    // these numbers must change together with the texture size.
    const SoftwareTextureInfo texture{texels.data(), 13, 7 << 16, 7 << 16, 8, 64, 8};
    SoftwareFixedVertex vertices[3] = {FixedAt(0, 0), FixedAt(4, 0), FixedAt(0, 4)};
    // Equal attributes at all three corners leave no gradient across the triangle, so a single
    // expected value holds for each covered pixel.
    for (SoftwareFixedVertex& vertex : vertices) {
        vertex.alpha = draw.vertexArgb[0] << 16;
        vertex.red = draw.vertexArgb[1] << 16;
        vertex.green = draw.vertexArgb[2] << 16;
        vertex.blue = draw.vertexArgb[3] << 16;
        vertex.u = draw.u;
        vertex.v = draw.v;
    }
    // The filler gets the vertices by pointer, so a copy is kept to show that it did not write to
    // them.
    const auto before = std::to_array(vertices);
    filler(vertices, picture.words.data(), picture.pitch(), &texture, &draw.color);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(vertices[k].alpha, before[k].alpha) << "fillers never change the records";
        EXPECT_EQ(vertices[k].red, before[k].red);
    }
}

std::uint32_t DrawOnePixel(SoftwareTriangleFiller filler, std::uint32_t background, const Draw& draw) {
    Picture picture(6, 6, background);
    DrawCorner(filler, picture, draw);
    // Row 1 covers columns 0 to 2, so (1, 1) lies inside the triangle.
    return picture.at(1, 1);
}

TEST(SoftwareFillerTable, EverySlotIsFilledAndSharedRoutinesServeTheirSlots) {
    EnsureFillers();
    // The table has four blocks of 32 slots, starting at 0 (8888), 32 (888), 64 (565) and 96
    // (555).
    for (int slot = 0; slot < kSoftwareFillerCount; ++slot) EXPECT_NE(gSoftwareTriangleFillers[slot], nullptr) << slot;
    // These are the offsets with neither the texture bit (16) nor the vertex colour bit (4). The
    // flat routine has nothing to draw there: the pixel table below expects the background back
    // for slots 0 to 3 and 8 to 11.
    for (int offset : {0, 1, 2, 3, 8, 9, 10, 11}) {
        EXPECT_EQ(gSoftwareTriangleFillers[offset], &SoftwareFillFlat);
        EXPECT_EQ(gSoftwareTriangleFillers[32 + offset], &SoftwareFillFlat);
        EXPECT_EQ(gSoftwareTriangleFillers[64 + offset], &SoftwareFill16Flat);
        EXPECT_EQ(gSoftwareTriangleFillers[96 + offset], &SoftwareFill16Flat);
    }
    // Textured slots without tint, vertex colour or blend never look at the destination, so 8888
    // and 888 can share one routine.
    EXPECT_EQ(gSoftwareTriangleFillers[16], gSoftwareTriangleFillers[48]);
    EXPECT_EQ(gSoftwareTriangleFillers[17], gSoftwareTriangleFillers[49]);
    for (int offset = 4; offset < 16; ++offset) {
        // Skips 8 to 11, the flat slots already checked. For the rest, & 6 keeps vertex colour (4)
        // and tint (2) and drops blend (8) and smooth (1): 13 & 6 = 4, 15 & 6 = 6.
        if ((offset & 4) == 0) continue;
        // Untextured: smooth and blend never change the routine.
        EXPECT_EQ(gSoftwareTriangleFillers[offset], gSoftwareTriangleFillers[offset & 6]);
        EXPECT_EQ(gSoftwareTriangleFillers[32 + offset], gSoftwareTriangleFillers[32 + (offset & 6)]);
    }
    // Slot 31 sets all five option bits: 16 textured, 8 blend, 4 vertex colour, 2 tint, 1 smooth.
    // The slots below decode the same way, for example 54 = 32 + 16 + 4 + 2 and 89 = 64 + 16 + 8 +
    // 1.
    EXPECT_EQ(gSoftwareTriangleFillers[31], &SoftwareFillTexturedSmoothVertexColorTintedBlend8888);
    EXPECT_EQ(gSoftwareTriangleFillers[54], &SoftwareFillTexturedVertexColorTinted888);
    EXPECT_EQ(gSoftwareTriangleFillers[55], &SoftwareFill888_TVCS);
    EXPECT_EQ(gSoftwareTriangleFillers[63], &SoftwareFill888_TBVCS);
    EXPECT_EQ(gSoftwareTriangleFillers[95], &SoftwareFill565_TBVCS);
    EXPECT_EQ(gSoftwareTriangleFillers[127], &SoftwareFill555_TBVCS);
    EXPECT_EQ(gSoftwareTriangleFillers[89], &SoftwareFill565_TBS);
}

// Colour (alpha 200, red 128, green 255, blue 64) where the slot is tinted; untextured vertices
// (160, 200, 100, 50); textured vertices (230, 255, 128, 200); texel 0xB4C86432 (alpha 180).
// The 0x8888 slots are drawn over 0xFF204060 and 0x80204060, the 0x888 slots over 0x00204060.
struct SlotCase {
    int slot;
    std::uint32_t overOpaque;
    // Not read for slots 32 and up, which are drawn over one background, so those rows hold 0.
    std::uint32_t overHalf;
};

// Slot 4 over 0x80204060, red: the source gives 200 * 160 >> 8 = 125, the destination 32 * 128 >>
// 8 = 16, then 16 * 96 >> 8 = 6, in sum 131. The weights add up to 160 + (128 * 96 >> 8) = 208, so
// red is 131 * 256 / 208 = 161 (0xA1) and the alpha is 207 (0xCF). Slot 36 in 888 needs no
// division: 125 + (32 * 95 >> 8) = 136 (0x88).
constexpr SlotCase kSlotCases[] = {
    {0, 0xFF204060u, 0x80204060u},  {1, 0xFF204060u, 0x80204060u},  {2, 0xFF204060u, 0x80204060u},
    {3, 0xFF204060u, 0x80204060u},  {4, 0xFF885542u, 0xCFA15B3Cu},  {5, 0xFF885542u, 0xCFA15B3Cu},
    {6, 0xFF3F5035u, 0xBE4B5627u},  {7, 0xFF3F5035u, 0xBE4B5627u},  {8, 0xFF204060u, 0x80204060u},
    {9, 0xFF204060u, 0x80204060u},  {10, 0xFF204060u, 0x80204060u}, {11, 0xFF204060u, 0x80204060u},
    {12, 0xFF885542u, 0xCFA15B3Cu}, {13, 0xFF885542u, 0xCFA15B3Cu}, {14, 0xFF3F5035u, 0xBE4B5627u},
    {15, 0xFF3F5035u, 0xBE4B5627u}, {16, 0xFFC86432u, 0xFFC86432u}, {17, 0xFF8A4522u, 0xFF8A4522u},
    {18, 0xFF535A1Eu, 0xE35A5D16u}, {19, 0xFF3B431Bu, 0xE33F4312u}, {20, 0xFFB5322Cu, 0xF2BD3129u},
    {21, 0xFF7E2421u, 0xF283231Du}, {22, 0xFF4D3522u, 0xD8553318u}, {23, 0xFF382A20u, 0xD83D2615u},
    {24, 0xFF95583Fu, 0xD9A95D39u}, {25, 0xFF93583Fu, 0xD8A85D39u}, {26, 0xFF445231u, 0xC54F5823u},
    {27, 0xFF435231u, 0xC44E5824u}, {28, 0xFF88363Bu, 0xD0A03433u}, {29, 0xFF86353Au, 0xCF9E3332u},
    {30, 0xFF3F3734u, 0xBE4B3426u}, {31, 0xFF3F3735u, 0xBD4A3526u}, {32, 0x00204060u, 0},
    {33, 0x00204060u, 0},           {34, 0x00204060u, 0},           {35, 0x00204060u, 0},
    {36, 0xFF885542u, 0},           {37, 0xFF885542u, 0},           {38, 0xFF405035u, 0},
    {39, 0xFF405035u, 0},           {40, 0x00204060u, 0},           {41, 0x00204060u, 0},
    {42, 0x00204060u, 0},           {43, 0x00204060u, 0},           {44, 0xFF885542u, 0},
    {45, 0xFF885542u, 0},           {46, 0xFF405035u, 0},           {47, 0xFF405035u, 0},
    {48, 0xFFC86432u, 0},           {49, 0xFF8A4522u, 0},           {50, 0xFF545A1Eu, 0},
    {51, 0xFF3C431Bu, 0},           {52, 0xFFB5322Bu, 0},           {53, 0xFF7E2420u, 0},
    {54, 0xFF4D3522u, 0},
};

TEST(SoftwareFillerTable, EachThirtyTwoBitSlotDrawsItsHandWorkedPixelOverExactlyTheTriangle) {
    EnsureFillers();
    for (const SlotCase& c : kSlotCases) {
        // Removes the layout block, leaving the option bits that choose the inputs.
        const int bits = c.slot % 32;
        Draw draw;
        draw.texel = 0xB4C86432u;
        if (bits & kSoftwareOptionTint) draw.color = {200, 128, 255, 64};
        draw.vertexArgb = (bits & kSoftwareOptionTextured) ? std::array{230, 255, 128, 200} : std::array{160, 200, 100, 50};
        const bool argb = c.slot < 32;
        const std::uint32_t backgrounds[2] = {argb ? 0xFF204060u : 0x00204060u, 0x80204060u};
        for (int b = 0; b < (argb ? 2 : 1); ++b) {
            Picture picture(6, 6, backgrounds[b]);
            DrawCorner(gSoftwareTriangleFillers[c.slot], picture, draw);
            const std::uint32_t expected = b == 0 ? c.overOpaque : c.overHalf;
            // Checks all 36 pixels, so the 26 outside the triangle must still hold the background.
            // The first mismatch ends the test.
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(picture.at(x, y), InCornerTriangle(x, y) ? expected : backgrounds[b])
                        << "slot " << c.slot << " background " << b << " at " << x << "," << y;
        }
    }
}

// The comparison uses the full 16.16 alpha, but the composite uses its whole part: 8.0 plus one
// unit passes the skip test and then weighs 8, giving red 200 * 8 >> 8 = 6. Comparing truncated
// alphas would make both cases of each pair equal.
TEST(SoftwareFillVertexColor, OpacityThresholdsAreOnTheInterpolatedAlpha) {
    struct Case {
        std::int32_t alpha16;
        std::uint32_t expected;
    };
    // Over opaque black: exactly 240.0 composes, one unit more is opaque; 8.0 is skipped.
    const Case cases[] = {
        {240 << 16, 0xFFBB5D2Eu}, {(240 << 16) + 1, 0xFFC86432u}, {8 << 16, 0xFF000000u}, {(8 << 16) + 1, 0xFF060301u}};
    for (const Case& c : cases) {
        Picture picture(6, 6, 0xFF000000u);
        SoftwareFixedVertex vertices[3] = {FixedAt(0, 0), FixedAt(4, 0), FixedAt(0, 4)};
        for (SoftwareFixedVertex& vertex : vertices) {
            vertex.alpha = c.alpha16;
            vertex.red = 200 << 16, vertex.green = 100 << 16, vertex.blue = 50 << 16;
        }
        SoftwareFillVertexColor8888(vertices, picture.words.data(), picture.pitch(), nullptr, &kWhite);
        EXPECT_EQ(picture.at(0, 0), c.expected) << std::hex << c.alpha16;
    }
}

TEST(SoftwareFillVertexColor, ComposesWithTheDestinationAsEachLayoutDoes) {
    Draw draw;
    draw.vertexArgb = {128, 200, 100, 50};
    EXPECT_EQ(DrawOnePixel(SoftwareFillVertexColor8888, 0xFF000000u, draw), 0xFF643219u);
    EXPECT_EQ(DrawOnePixel(SoftwareFillVertexColor888, 0x00000000u, draw), 0xFF643219u);
    EXPECT_EQ(DrawOnePixel(SoftwareFillVertexColor8888, 0xFFFFFFFFu, draw), 0xFFE3B198u);
    // 888 weights the destination by 127, so red is 100 + (255 * 127 >> 8) = 226 (0xE2). 8888
    // first scales it by its own alpha, 255 * 255 >> 8 = 254, and then by 128 / 256, which gives
    // 127 and a result one higher.
    EXPECT_EQ(DrawOnePixel(SoftwareFillVertexColor888, 0x00FFFFFFu, draw), 0xFFE2B097u);
    EXPECT_EQ(DrawOnePixel(SoftwareFillVertexColor8888, 0x00000000u, draw), 0x7FC86432u);
    // (255, 255, 255, 254) scales every channel by 255/256 and alpha by 254/256, once.
    draw.color = {254, 255, 255, 255};
    // Red goes 200 to 199, times alpha 127 >> 8 = 98, and back through 98 * 256 / 127 = 197
    // (0xC5). The stored alpha is one below the weight, 126 (0x7E).
    EXPECT_EQ(DrawOnePixel(SoftwareFillVertexColorTinted8888, 0x00000000u, draw), 0x7EC56230u);
}

// Unlike the vertex colour fillers, which still compose at exactly 240.0, a texel alpha of 240 is
// already opaque. At alpha 9, red is (200 * 9 >> 8) + (31 * 247 >> 8) = 7 + 29 = 36 (0x24).
TEST(SoftwareFillTextured, BlendSkipsAtAlphaEightAndWritesOpaqueFromTwoHundredForty) {
    struct Case {
        std::uint32_t texel;
        std::uint32_t expected;
    };
    const Case cases[] = {{0x08C86432u, 0xFF204060u},
                          {0x09C86432u, 0xFF243F5Cu},
                          {0xEFC86432u, 0xFFBC6134u},
                          {0xF0C86432u, 0xFFC86432u}};
    for (const Case& c : cases) {
        Draw draw;
        draw.texel = c.texel;
        EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedBlend8888, 0xFF204060u, draw), c.expected) << std::hex << c.texel;
    }
    // Without blending the texel's alpha plays no part, even alpha 0.
    Draw clear;
    clear.texel = 0x00C86432u;
    EXPECT_EQ(DrawOnePixel(SoftwareFillTextured, 0x12345678u, clear), 0xFFC86432u);
}

TEST(SoftwareFillTextured, TintAlphaDecidesOpaqueOrComposite) {
    Draw draw;
    draw.texel = 0xFFC86432u;
    draw.color = {255, 255, 255, 255};
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedTinted8888, 0xFF000000u, draw), 0xFFC76331u);  // a = 254
    draw.color = {241, 255, 255, 255};
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedTinted8888, 0xFF000000u, draw), 0xFFC76331u);  // a = 240
    draw.color = {240, 255, 255, 255};
    // The tint is applied before the composite: red 200 * 255 >> 8 = 199, then 199 * 239 >> 8 =
    // 185 (0xB9).
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedTinted8888, 0xFF000000u, draw), 0xFFB95C2Du);  // a = 239
    // Alpha 0 still composes: over alpha 255 the alpha drops by one, over nothing it is cleared.
    draw.color = {0, 255, 255, 255};
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedTinted8888, 0xFF204060u, draw), 0xFE1F3F5Fu);
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedTinted8888, 0x00204060u, draw), 0x00000000u);
    // Even at alpha 0 the 888 destination is weighted by 255 / 256, so each channel here drops by
    // one, and the top byte becomes 0xFF.
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedTinted888, 0x00204060u, draw), 0xFF1F3F5Fu);
}

TEST(SoftwareFillTextured, CompositeOverTransparentAndOver888) {
    EnsureFillers();
    Draw draw;
    draw.texel = 0x80C86432u;
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedBlend8888, 0x00000000u, draw), 0x7FC86432u);
    // 888 weights the destination by 255 - a: 100 + (100 * 127) >> 8 = 149.
    draw.texel = 0x80C8C8C8u;
    // Offset 24 is textured (16) plus blend (8) in the 888 block.
    EXPECT_EQ(DrawOnePixel(gSoftwareTriangleFillers[32 + 24], 0x00646464u, draw), 0xFF959595u);
}

TEST(SoftwareFillTextured, SmoothSampleWhereFourOpaqueTexelsMeet) {
    // Blue 5, 15, 45, 55 around the point (1, 1) of a 4 x 4 texture: weights 63 each, blue 29.
    std::vector<std::uint32_t> texels(16, 0xFF000000u);
    // Indices 0, 1, 4 and 5 form the top left 2 x 2 block. The products are summed before the
    // shift, 120 * 63 >> 8 = 29; shifting each one first would give 1 + 3 + 11 + 13 = 28.
    texels[0] = 0xFF000005u, texels[1] = 0xFF00000Fu, texels[4] = 0xFF00002Du, texels[5] = 0xFF000037u;
    const SoftwareTextureInfo texture{texels.data(), 14, 3 << 16, 3 << 16, 4, 16, 4};
    SoftwareFixedVertex vertices[3] = {FixedAt(0, 0), FixedAt(4, 0), FixedAt(0, 4)};
    for (SoftwareFixedVertex& vertex : vertices) vertex.u = vertex.v = 1 << 16;
    Picture picture(6, 6, 0);
    SoftwareFillTexturedSmooth(vertices, picture.words.data(), picture.pitch(), &texture, &kWhite);
    EXPECT_EQ(picture.at(0, 0), 0xFF00001Du);
    // At the centre of texel (0, 0) the floor is the true floor: texel 0 takes all the weight.
    for (SoftwareFixedVertex& vertex : vertices) vertex.u = vertex.v = 0x8000;
    texels[0] = 0xFF0000FFu;
    SoftwareFillTexturedSmooth(vertices, picture.words.data(), picture.pitch(), &texture, &kWhite);
    EXPECT_EQ(picture.at(0, 0), 0xFF0000FDu);  // sample alpha 254, blue 255 * 254 >> 8
}

TEST(SoftwareFillTextured, SmoothModulatedQuotientSaturatesInsteadOfWrapping) {
    // Sample channel 199 at sample alpha 200, colour (alpha 10, red 255): a = 7, channel 7, k = 7:
    // the quotient is 256 and is stored as 255, not 0.
    std::vector<std::uint32_t> texels(64, 0xC9FFFFFFu);
    const SoftwareTextureInfo texture{texels.data(), 13, 7 << 16, 7 << 16, 8, 64, 8};
    SoftwareFixedVertex vertices[3] = {FixedAt(0, 0), FixedAt(4, 0), FixedAt(0, 4)};
    for (SoftwareFixedVertex& vertex : vertices) vertex.u = vertex.v = 4 << 16;
    const SoftwareColor color{10, 255, 255, 255};
    Picture picture(6, 6, 0);
    SoftwareFillTexturedSmoothTintedBlend8888(vertices, picture.words.data(), picture.pitch(), &texture, &color);
    const std::uint32_t pixel = picture.at(0, 0);
    // A weight of 7 over an empty pixel is stored as 6, the same step down by one as in the other
    // 8888 composites.
    EXPECT_EQ(pixel >> 24, 6u);
    EXPECT_EQ((pixel >> 16) & 0xFFu, 255u);
}

TEST(SoftwareFillTextured, ColourChannelsOutsideTheByteRangeAreHeldToIt) {
    Draw draw;
    draw.texel = 0xFFC86432u;
    draw.color = {255, 300, -5, 255};
    // 300 acts as 255 and gives red 200 * 255 >> 8 = 199 (0xC7); -5 acts as 0 and clears green
    // instead of wrapping to a large factor.
    EXPECT_EQ(DrawOnePixel(SoftwareFillTexturedTinted8888, 0xFF000000u, draw), 0xFFC70031u);
    draw.vertexArgb = {255, 200, 100, 50};
    EXPECT_EQ(DrawOnePixel(SoftwareFillVertexColorTinted8888, 0xFF000000u, draw), 0xFFC70031u);
}

TEST(SoftwareFillTextured, VertexColourAndTintActOnceOnThePixel) {
    // Colour red 128 and vertex red 255: factor (128 * 255 << 16) >> 24 = 127, not 127 * 128 / 256.
    Draw draw;
    draw.texel = 0xFFFFFFFFu;
    draw.color = {255, 128, 255, 255};
    draw.vertexArgb = {255, 255, 255, 255};
    const std::uint32_t pixel = DrawOnePixel(SoftwareFillTexturedVertexColorTinted8888, 0xFF000000u, draw);
    // Applying the tint a second time would bring the factor down to about 63 and halve this
    // channel.
    EXPECT_EQ((pixel >> 16) & 0xFFu, 126u);  // 255 * 127 >> 8
    EXPECT_EQ(pixel >> 24, 0xFFu);
}

TEST(SoftwareFillTextured, NearestFetchRunsIntoTheNextRowAndReadsZeroPastTheEnd) {
    std::vector<std::uint32_t> texels = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    const SoftwareTextureInfo texture{texels.data(), 15, 1 << 16, 1 << 16, 2, 4, 2};
    SoftwareFixedVertex vertices[3] = {FixedAt(0, 0), FixedAt(4, 0), FixedAt(0, 4)};
    // Column 2 is one past the width of 2. The index is row * 2 + column = 2, which is the first
    // texel of row 1.
    for (SoftwareFixedVertex& vertex : vertices) vertex.u = 2 << 16, vertex.v = 0;
    Picture picture(6, 6, 0);
    SoftwareFillTextured(vertices, picture.words.data(), picture.pitch(), &texture, &kWhite);
    EXPECT_EQ(picture.at(0, 0), 0xFF000003u);
    // Row 1, column 2 gives index 4, equal to the texel count. The fetch yields 0, and the opaque
    // write still sets alpha to 0xFF.
    for (SoftwareFixedVertex& vertex : vertices) vertex.v = 1 << 16;
    SoftwareFillTextured(vertices, picture.words.data(), picture.pitch(), &texture, &kWhite);
    EXPECT_EQ(picture.at(0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace Lyra
